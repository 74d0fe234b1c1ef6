// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "link/protocol/serial_link.h"

namespace kelvo {

// Turns a COM number into the device it stands for; empty when the number is unknown.
class ComPortResolver {
public:
    virtual ~ComPortResolver() = default;
    virtual std::string DevicePath(int comNumber) const = 0;
};

// Line settings parsed from a text such as "115200,n,8,1".
struct LineSettings {
    int baud = 0;
    char parity = 'n';  // n, o, e, m, s
    int dataBits = 8;
    int stopBits = 1;
};

bool ParseLineSettings(const std::string& text, LineSettings& settings);

// The settings text that Open builds: baud, parity letter ("noems"[parity % 5]), 8, stop bits.
std::string BuildLineSettings(int baud, int parityIndex, int stopBits);

// The serial port: exclusive, raw, DTR and RTS low, no flow control. Waits use poll() with a
// deadline, so no call blocks past its limit and none spins.
class SerialPort : public ComPort {
public:
    SerialPort() = default;
    explicit SerialPort(const ComPortResolver* resolver) : resolver_(resolver) {}
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    void SetResolver(const ComPortResolver* resolver) { resolver_ = resolver; }
    bool OpenDevice(const std::string& deviceName) override {
        return OpenDevice(deviceName, BuildLineSettings(kLoggerBaud, 0, kLoggerStopBits));
    }
    void SetInterrupt(const std::atomic<bool>* interrupt) override { interrupt_ = interrupt; }

    // Opens COM `portNumber` through the resolver. The data-bits argument is not used: always 8.
    bool Open(int portNumber, int baud, int dataBits, int parityIndex, int stopBits) override;
    bool OpenDevice(const std::string& deviceName, const std::string& settingsText);
    void Close() override;
    bool IsOpen() const { return fd_ >= 0 && open_; }

    int Purge(int receive, int transmit) override;
    int Write(const std::uint8_t* bytes, int count, int limitMs) override;
    int Read(std::uint8_t* buffer, int count, int limitMs) override;

    int PortNumber() const { return portNumber_; }
    std::string DevicePath() const override { return devicePath_; }
    // errno of the last failed open, for telling the user why (0 when none).
    int LastOpenError() const override { return lastOpenError_; }

private:
    bool OpenPath(const std::string& path, const std::string& settingsText, int portNumber);
    bool Configure(const LineSettings& settings);
    void WakeForBytes(int count);

    const ComPortResolver* resolver_ = nullptr;
    const std::atomic<bool>* interrupt_ = nullptr;
    int fd_ = -1;
    bool open_ = false;
    int portNumber_ = 0;
    int lastOpenError_ = 0;
    int vmin_ = 1;
    std::string devicePath_;
};

}  // namespace kelvo

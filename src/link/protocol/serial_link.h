// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace kelvo {

// What the logger commands need of a serial line. SerialPort is the real one; tests script their
// own.
class SerialLink {
public:
    virtual ~SerialLink() = default;
    // Discards pending input and/or output. 0 when nothing is open.
    virtual int Purge(int receive, int transmit) = 0;
    // 1 when the bytes went out within the limit, 0 otherwise.
    virtual int Write(const std::uint8_t* bytes, int count, int limitMs) = 0;
    // Waits at most `limitMs` for `count` bytes; returns how many were placed (0..count).
    virtual int Read(std::uint8_t* buffer, int count, int limitMs) = 0;
};

inline constexpr int kLoggerBaud = 115200;
inline constexpr int kLoggerDataBits = 8;
inline constexpr int kLoggerParity = 0;
inline constexpr int kLoggerStopBits = 1;

// A serial line opened by COM number, as the connection logic uses it.
class ComPort : public SerialLink {
public:
    // True when COM `portNumber` is open with the given line settings.
    virtual bool Open(int portNumber, int baud, int dataBits, int parityIndex, int stopBits) = 0;
    // True when the device path is open with the logger's line settings.
    virtual bool OpenDevice(const std::string& devicePath) = 0;
    // While `interrupt` is raised every wait on the line ends at once (within a few tens of
    // milliseconds), so whoever owns the line can end a transfer in progress.
    virtual void SetInterrupt(const std::atomic<bool>* interrupt) = 0;
    virtual void Close() = 0;
    // errno of the last failed open (0 when none), so the user can be told why.
    virtual int LastOpenError() const = 0;
    // The device of the last open, or "" before the first.
    virtual std::string DevicePath() const = 0;
};

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "port_numbers.h"

namespace kelvo {

// One serial port found on the computer.
struct SerialPortInfo {
    std::string devicePath;
    std::string portName;      // e.g. COM3, from the friendly name, upper-cased
    std::string friendlyName;  // description + " (COMn)"
    int isUsb = 0;
    std::string description;
    int portNumber = 0;  // digits after "COM" in the port name; -1 without "COM"
};
using PortList = std::vector<SerialPortInfo>;

// A serial device as the system reports it, before it has a COM number.
struct SerialDevice {
    std::string path;
    std::string identity;  // its /dev/serial/by-id name where it has one, else its path
    std::string description;
    bool isUsb = false;
};

class SerialDeviceSource {
public:
    virtual ~SerialDeviceSource() = default;
    virtual std::vector<SerialDevice> Devices() const = 0;
};

// The system's serial ports (through udev) followed by device paths named by the user.
class SystemSerialDevices : public SerialDeviceSource {
public:
    explicit SystemSerialDevices(std::vector<std::string> extraPaths = {})
        : extraPaths_(std::move(extraPaths)) {}
    std::vector<SerialDevice> Devices() const override;
    const std::vector<std::string>& ExtraPaths() const { return extraPaths_; }

private:
    std::vector<std::string> extraPaths_;
};

// Device paths from a colon-separated list (the KELVO_PORTS variable) followed by `more`.
std::vector<std::string> ExtraPortPaths(const char* colonSeparated,
                                        const std::vector<std::string>& more = {});

// Keeps COM numbers as they are handed out, so every run and every tool agrees on them.
class PortNumberStore {
public:
    virtual ~PortNumberStore() = default;
    virtual void LoadComPorts(PortNumberTable& table) const = 0;
    virtual void SaveComPort(int number, const std::string& identity) = 0;
};

class PortLister {
public:
    virtual ~PortLister() = default;
    // Rebuilds the list; 1 on success, 0 when the ports cannot be listed (the list is empty).
    virtual int ListSerialPorts(PortList& list, int test) = 0;
};

// Lists the ports and hands out COM numbers. A number handed out is kept by the store at once on
// the thread that made the scanner (the window's, the CLI's); one handed out on another thread
// (the logger session's) waits for that thread's next list, or SaveNewNumbers: the store (the
// settings) belongs to its thread.
class PortScanner : public PortLister {
public:
    PortScanner(const SerialDeviceSource& source, PortNumberTable& numbers, PortNumberStore* store)
        : source_(source), numbers_(numbers), store_(store), owner_(std::this_thread::get_id()) {}
    // With `test` set, ports that cannot be opened right now are left out.
    int ListSerialPorts(PortList& list, int test) override;
    // Keeps the numbers handed out on other threads; call it on the scanner's own thread.
    void SaveNewNumbers();

private:
    const SerialDeviceSource& source_;
    PortNumberTable& numbers_;
    PortNumberStore* store_;
    std::thread::id owner_;
    std::mutex mutex_;
    std::vector<std::pair<int, std::string>> unsaved_;
};

// "Some Device (COM7)" gives COM7; otherwise the whole name. Upper-cased.
std::string PortNameFromFriendlyName(const std::string& friendlyName);

}  // namespace kelvo

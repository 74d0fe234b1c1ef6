#pragma once

#include <string>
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

class PortScanner : public PortLister {
public:
    PortScanner(const SerialDeviceSource& source, PortNumberTable& numbers, PortNumberStore* store)
        : source_(source), numbers_(numbers), store_(store) {}
    // With `test` set, ports that cannot be opened right now are left out.
    int ListSerialPorts(PortList& list, int test) override;

private:
    const SerialDeviceSource& source_;
    PortNumberTable& numbers_;
    PortNumberStore* store_;
};

// "Some Device (COM7)" gives COM7; otherwise the whole name. Upper-cased.
std::string PortNameFromFriendlyName(const std::string& friendlyName);

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "port_list.h"
#include "port_numbers.h"
#include "serial_port.h"

namespace kelvo {

// The one wiring of the serial ports, shared by the window and the CLI: the COM numbers handed
// out before (from the store: the settings), the system's serial devices plus those named with
// --port and KELVO_PORTS, the scanner that numbers new ones and remembers them, and the resolver
// that turns a COM number back into a device.
class LoggerPorts {
public:
    LoggerPorts(PortNumberStore& store, const std::vector<std::string>& namedDevices);
    LoggerPorts(const LoggerPorts&) = delete;
    LoggerPorts& operator=(const LoggerPorts&) = delete;

    // Lets `port` open COM numbers from this table.
    void Attach(SerialPort& port) { port.SetResolver(&numbers_); }

    PortScanner& Scanner() { return scanner_; }
    PortNumberTable& Numbers() { return numbers_; }
    // The device paths named with --port and KELVO_PORTS.
    const std::vector<std::string>& NamedDevices() const { return devices_.ExtraPaths(); }

private:
    PortNumberTable numbers_;
    SystemSerialDevices devices_;
    PortScanner scanner_;
};

}  // namespace kelvo

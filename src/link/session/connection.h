// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include "core/record_set.h"
#include "link/protocol/frame.h"
#include "link/protocol/serial_link.h"
#include "link/serial/port_list.h"

namespace kelvo {

bool PermissionDenied(int openError);

// Opens COM`number` with the logger's line settings.
bool OpenLoggerPort(ComPort& port, int number);

enum class ConnectFault {
    None,
    NoPort,      // no serial port could be listed
    OpenFailed,  // every listed port (or the one named) failed to open
    ReadFailed,  // a port opened but no logger answered on it
};

// How a look for the logger went. The words belong to whoever shows it.
struct ConnectOutcome {
    ConnectFault fault = ConnectFault::None;
    int portNumber = 0;      // the COM number the logger answered on (0: a device path)
    std::string devicePath;  // the device it answered on, or the one named
    DeviceInfo info{};
    int linkResult = 0;           // the last information request's result
    std::vector<int> openFailed;  // COM numbers in the order they were tried
    std::vector<int> readFailed;
    std::string deniedDevice;  // the first port whose rights were missing
    int openError = 0;         // errno of the last failed open

    bool Ok() const { return fault == ConnectFault::None; }
};

// Opens the preferred port or else scans the listed ports for one where the logger answers,
// reading its information. The port stays open on success.
ConnectOutcome ConnectLogger(ComPort& port, PortLister& lister, int preferredPort);

// Opens the port named (COM`comNumber`, or the device path when the number is 0) and reads the
// logger's information.
ConnectOutcome ConnectNamedPort(ComPort& port, const std::string& devicePath, int comNumber);

// How Set Time went, and the computer's offset from UTC the clock was set in.
struct ClockOutcome {
    LinkResult result = LinkResult::Ok;
    int utcOffset = 0;
    bool Ok() const { return result == LinkResult::Ok; }
};

ClockOutcome SetLoggerClock(SerialLink& port);

}  // namespace kelvo

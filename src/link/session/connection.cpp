// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "connection.h"

#include <cerrno>
#include <string>

#include "link/protocol/logger_commands.h"

namespace kelvo {

bool OpenLoggerPort(ComPort& port, int number) {
    return port.Open(number, kLoggerBaud, kLoggerDataBits, kLoggerParity, kLoggerStopBits);
}

// EACCES and EPERM both mean that rights are missing. Other errors, such as ENOENT or EBUSY,
// answer false, so they never fill deniedDevice and the advice about gaining access is not shown
// for them.
bool PermissionDenied(int error) {
    return error == EACCES || error == EPERM;
}

namespace {

// Built by appending: GCC 12 at -O3 warns falsely about "literal" + std::string.
std::string ComPortName(int number) {
    std::string name = "COM";
    name += std::to_string(number);
    return name;
}

}  // namespace

ConnectOutcome ConnectLogger(ComPort& port, PortLister& lister, int preferredPort) {
    ConnectOutcome outcome;
    // A preferredPort of 0 or less skips straight to the scan. A preferred port that fails to open
    // or to answer is not an error yet: it goes into neither failure list, and the scan below
    // decides the outcome.
    if (preferredPort > 0 && OpenLoggerPort(port, preferredPort)) {
        outcome.linkResult = ReadDeviceInfo(port, outcome.info);
        if (outcome.linkResult >= 0) {
            outcome.portNumber = preferredPort;
            outcome.devicePath = port.DevicePath();
            return outcome;
        }
    }

    PortList list;
    if (!lister.ListSerialPorts(list, 0) || list.empty()) {
        outcome.fault = ConnectFault::NoPort;
        return outcome;
    }

    for (const SerialPortInfo& entry : list) {
        const int n = entry.portNumber;
        if (n == 0) continue;
        // Drops the previous port's code, so that linkResult is 0, not a stale failure, when this
        // port does not even open.
        outcome.linkResult = 0;
        if (!OpenLoggerPort(port, n)) {
            outcome.openFailed.push_back(n);
            // Later failures overwrite openError, while deniedDevice keeps the first port refused
            // for lack of rights. The two can therefore come from different ports.
            outcome.openError = port.LastOpenError();
            if (outcome.deniedDevice.empty() && PermissionDenied(outcome.openError))
                outcome.deniedDevice = entry.devicePath.empty() ? ComPortName(n) : entry.devicePath;
            continue;
        }
        outcome.linkResult = ReadDeviceInfo(port, outcome.info);
        if (outcome.linkResult >= 0) {
            outcome.portNumber = n;
            outcome.devicePath = port.DevicePath();
            // Ports that failed earlier in the scan no longer matter once a logger has answered.
            outcome.openFailed.clear();
            outcome.readFailed.clear();
            return outcome;
        }
        outcome.readFailed.push_back(n);
    }
    // One port that opened without an answer is enough for ReadFailed: with three ports listed and
    // two in openFailed, 2 is not 3.
    outcome.fault = outcome.openFailed.size() == list.size() ? ConnectFault::OpenFailed
                                                             : ConnectFault::ReadFailed;
    return outcome;
}

ConnectOutcome ConnectNamedPort(ComPort& port, const std::string& devicePath, int comNumber) {
    ConnectOutcome outcome;
    // Filled in before the attempt, so that a failure can still be reported with the port's name.
    outcome.portNumber = comNumber;
    outcome.devicePath = devicePath;
    const bool opened = comNumber ? OpenLoggerPort(port, comNumber) : port.OpenDevice(devicePath);
    if (!opened) {
        outcome.fault = ConnectFault::OpenFailed;
        outcome.openError = port.LastOpenError();
        if (comNumber) outcome.openFailed.push_back(comNumber);
        if (PermissionDenied(outcome.openError)) outcome.deniedDevice = devicePath;
        return outcome;
    }
    outcome.linkResult = ReadDeviceInfo(port, outcome.info);
    // Only a negative result is a failure; the code stays in linkResult for the message.
    if (outcome.linkResult < 0) {
        outcome.fault = ConnectFault::ReadFailed;
        if (comNumber) outcome.readFailed.push_back(comNumber);
    }
    return outcome;
}

ClockOutcome SetLoggerClock(SerialLink& port) {
    ClockOutcome outcome;
    outcome.result = SetDeviceClock(port, &outcome.utcOffset);
    return outcome;
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "link/serial/logger_ports.h"
#include "link/serial/port_list.h"
#include "link/session/logger_session.h"
#include "settings/settings.h"

namespace kelvo::cli {

// What every logger command shares: the settings, the COM numbers, the logger session and the
// logger's information.
class CliSession {
public:
    // `portArgument`: empty (the preferred port, then a scan), "COMn" or a device path.
    explicit CliSession(std::string portArgument);
    ~CliSession();

    // Connects and reads the logger's information; false after telling the user why.
    bool Connect();
    // Sets the connected logger's clock and says how it went.
    std::optional<ClockOutcome> SetClock();
    // The ports of this computer, with their COM numbers.
    int ListPorts(PortList& list);
    // The device of COM`number`, or "" when this computer has no such port.
    std::string DeviceOf(int number);

    LoggerSession& Session() { return *session_; }
    SessionEventQueue& Events() { return events_; }
    const DeviceInfo& Info() const { return info_; }
    // The port connected to: "COMn", or the device path given.
    std::string PortName() const;
    // The device path connected to.
    std::string DevicePath();

private:
    // Waits for the session's next event of kind `Event`, passing over the others.
    template <class Event>
    Event Await();

    std::string portArgument_;
    SettingsStore settings_;
    AppSettings values_;
    LoggerPorts ports_;
    SessionEventQueue events_;
    std::unique_ptr<LoggerSession> session_;
    DeviceInfo info_{};
    int connectedNumber_ = 0;
    std::string connectedDevice_;
};

// The COM number a "COMn" argument names (any case), or 0.
int ComNumberArgument(const std::string& text);

// Asks an OK/Cancel question on the terminal: true for yes.
bool AskOnTerminal(const std::string& text);

}  // namespace kelvo::cli

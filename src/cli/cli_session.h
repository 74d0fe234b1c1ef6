// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "link/serial/logger_ports.h"
#include "link/serial/port_list.h"
#include "link/session/logger_session.h"
#include "settings/settings.h"

namespace kelvo::cli {

// One thing the logger session said, as the terminal's thread reads it.
struct SessionEvent {
    enum Kind { Connected, ClockSet, TransferBegins, BlockBegins, StopAsked, Finished, Probed };
    Kind kind = Connected;
    int value = 0;
    ConnectOutcome connect;
    ClockOutcome clock;
    DownloadOutcome download;
};

// The session's events queued for the terminal's thread, which waits for them with a limit.
class SessionEvents : public SessionListener {
public:
    void Connected(ConnectPurpose, const ConnectOutcome& outcome) override;
    void ClockSet(const ClockOutcome& outcome) override;
    void TransferBegins(int blocks) override;
    void BlockBegins(int block) override;
    void StopAsked() override;
    void DownloadFinished(const DownloadOutcome& outcome) override;
    void Probed(const ProbeOutcome&) override {}
    // The next event, waiting at most `limitMs`; none when nothing came in that time.
    std::optional<SessionEvent> Next(int limitMs);

private:
    void Push(SessionEvent event);
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<SessionEvent> queue_;
};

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
    SessionEvents& Events() { return events_; }
    const DeviceInfo& Info() const { return info_; }
    // The port connected to: "COMn", or the device path given.
    std::string PortName() const;
    // The device path connected to.
    std::string DevicePath();

private:
    SessionEvent Await(SessionEvent::Kind kind);

    std::string portArgument_;
    SettingsStore settings_;
    AppSettings values_;
    LoggerPorts ports_;
    SessionEvents events_;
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

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli_session.h"

#include <cctype>
#include <cstdio>
#include <iostream>

#include "cli_output.h"
#include "link/serial/com_name.h"
#include "link/serial/serial_port.h"
#include "link_words.h"

namespace kelvo::cli {

namespace {

// Connects a command to one logger and keeps what was learnt about it. The constructor joins
// settings, port numbers, event queue and session; Connect has to succeed before the logger's
// information and port name mean anything. Requests go to the session, and Await takes events from
// the shared queue until the answer's kind arrives. The port argument chooses the way: empty for
// the preferred port and a scan, a COM number to be looked up, or else a device path.
bool IsYes(std::string answer) {
    for (auto& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return answer == "y" || answer == "yes" || answer == "ok";
}

// A device path given with --port joins the port list like one in KELVO_PORTS.
std::vector<std::string> NamedDevice(const std::string& portArgument) {
    if (portArgument.empty() || ComNumberArgument(portArgument) != 0) return {};
    return {portArgument};
}

constexpr int kAwaitStepMs = 1000;

}  // namespace

bool AskOnTerminal(const std::string& text) {
    std::fprintf(stderr, "%s [y/N] ", text.c_str());
    std::fflush(stderr);
    std::string answer;
    // End of input, as with a closed or empty standard input, counts as no; the newline ends the
    // open question line.
    if (!std::getline(std::cin, answer)) {
        std::fprintf(stderr, "\n");
        return false;
    }
    return IsYes(answer);
}

int ComNumberArgument(const std::string& text) {
    return ParseComName(text, ComNameMatch::Whole).value_or(0);
}

CliSession::CliSession(std::string portArgument)
    : portArgument_(std::move(portArgument)), ports_(settings_, NamedDevice(portArgument_)) {
    values_ = settings_.Load();
    auto port = std::make_unique<SerialPort>();
    // The ports object gets its reference to the port before ownership moves into the session; the
    // SerialPort itself stays where it is.
    ports_.Attach(*port);
    session_ = std::make_unique<LoggerSession>(events_.Sink(), std::move(port), ports_.Scanner());
}

CliSession::~CliSession() = default;

template <class Event>
Event CliSession::Await() {
    for (;;) {
        // The step bounds one wait, not the whole: the loop goes on until the wanted event comes,
        // and other events taken meanwhile are dropped.
        auto event = events_.Next(kAwaitStepMs);
        if (event && std::holds_alternative<Event>(*event))
            return std::get<Event>(std::move(*event));
    }
}

int CliSession::ListPorts(PortList& list) {
    return ports_.Scanner().ListSerialPorts(list, 0);
}

std::string CliSession::DeviceOf(int number) {
    PortList list;
    ListPorts(list);  // hands out numbers to ports seen for the first time
    return ports_.Numbers().DevicePath(number);
}

bool CliSession::Connect() {
    const int number = ComNumberArgument(portArgument_);
    if (portArgument_.empty()) {
        session_->Connect(ConnectPurpose::Information, values_.PreferredPort);
    } else if (number == 0) {
        session_->ConnectTo(ConnectPurpose::Information, portArgument_, 0);
    } else {
        const std::string device = DeviceOf(number);
        if (device.empty()) {
            Say("%s\n", NotAPortText(number).c_str());
            return false;
        }
        session_->ConnectTo(ConnectPurpose::Information, device, number);
    }
    const ConnectOutcome outcome = Await<session::Connected>().outcome;
    ports_.Scanner().SaveNewNumbers();  // the ports the scan numbered, kept here
    if (!outcome.Ok()) {
        Say("%s\n",
            (portArgument_.empty() ? ScanFailureText(outcome) : NamedPortFailureText(outcome))
                .c_str());
        return false;
    }
    info_ = outcome.info;
    connectedNumber_ = outcome.portNumber;
    connectedDevice_ = portArgument_.empty() ? std::string() : outcome.devicePath;
    // The preferred port is saved only after a scan found the logger elsewhere; a port named with
    // --port is for this run and leaves the setting alone.
    if (portArgument_.empty() && outcome.portNumber != values_.PreferredPort) {
        values_.PreferredPort = outcome.portNumber;
        settings_.SaveComm(outcome.portNumber);
    }
    return true;
}

std::optional<ClockOutcome> CliSession::SetClock() {
    session_->SetClock();
    const ClockOutcome outcome = Await<session::ClockSet>().outcome;
    if (outcome.Ok())
        std::printf("%s\n", ClockText(outcome).c_str());
    else
        Say("%s\n", ClockText(outcome).c_str());
    std::fflush(stdout);
    if (!outcome.Ok()) return std::nullopt;
    return outcome;
}

std::string CliSession::PortName() const {
    if (connectedNumber_ <= 0) return connectedDevice_;
    std::string name = "COM";
    name += std::to_string(connectedNumber_);
    return name;
}

std::string CliSession::DevicePath() {
    // After a scan only the number was kept, so the device is looked up again; a named port keeps
    // the device path of its connection.
    return connectedDevice_.empty() && connectedNumber_ > 0 ? DeviceOf(connectedNumber_)
                                                            : connectedDevice_;
}

}  // namespace kelvo::cli

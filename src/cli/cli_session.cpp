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
    if (!std::getline(std::cin, answer)) {
        std::fprintf(stderr, "\n");
        return false;
    }
    return IsYes(answer);
}

int ComNumberArgument(const std::string& text) {
    return ParseComName(text, ComNameMatch::Whole).value_or(0);
}

void SessionEvents::Push(SessionEvent event) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(event));
    }
    ready_.notify_one();
}

void SessionEvents::Connected(ConnectPurpose, const ConnectOutcome& outcome) {
    SessionEvent event;
    event.kind = SessionEvent::Connected;
    event.connect = outcome;
    Push(std::move(event));
}

void SessionEvents::ClockSet(const ClockOutcome& outcome) {
    SessionEvent event;
    event.kind = SessionEvent::ClockSet;
    event.clock = outcome;
    Push(std::move(event));
}

void SessionEvents::TransferBegins(int blocks) {
    SessionEvent event;
    event.kind = SessionEvent::TransferBegins;
    event.value = blocks;
    Push(std::move(event));
}

void SessionEvents::BlockBegins(int block) {
    SessionEvent event;
    event.kind = SessionEvent::BlockBegins;
    event.value = block;
    Push(std::move(event));
}

void SessionEvents::StopAsked() {
    SessionEvent event;
    event.kind = SessionEvent::StopAsked;
    Push(std::move(event));
}

void SessionEvents::DownloadFinished(const DownloadOutcome& outcome) {
    SessionEvent event;
    event.kind = SessionEvent::Finished;
    event.value = outcome.result;
    event.download = outcome;
    Push(std::move(event));
}

std::optional<SessionEvent> SessionEvents::Next(int limitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return !queue_.empty(); });
    if (queue_.empty()) return std::nullopt;
    SessionEvent event = std::move(queue_.front());
    queue_.pop_front();
    return event;
}

CliSession::CliSession(std::string portArgument)
    : portArgument_(std::move(portArgument)), ports_(settings_, NamedDevice(portArgument_)) {
    values_ = settings_.Load();
    auto port = std::make_unique<SerialPort>();
    ports_.Attach(*port);
    session_ = std::make_unique<LoggerSession>(events_, std::move(port), ports_.Scanner());
}

CliSession::~CliSession() = default;

SessionEvent CliSession::Await(SessionEvent::Kind kind) {
    for (;;)
        if (auto event = events_.Next(kAwaitStepMs); event && event->kind == kind) return *event;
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
    const ConnectOutcome outcome = Await(SessionEvent::Connected).connect;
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
    if (portArgument_.empty() && outcome.portNumber != values_.PreferredPort) {
        values_.PreferredPort = outcome.portNumber;
        settings_.SaveComm(outcome.portNumber);
    }
    return true;
}

std::optional<ClockOutcome> CliSession::SetClock() {
    session_->SetClock();
    const ClockOutcome outcome = Await(SessionEvent::ClockSet).clock;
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
    return connectedDevice_.empty() && connectedNumber_ > 0 ? DeviceOf(connectedNumber_)
                                                            : connectedDevice_;
}

}  // namespace kelvo::cli

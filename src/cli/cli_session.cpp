#include "cli_session.h"

#include "link/com_name.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "link/frame.h"
#include "link/logger_commands.h"

namespace kelvo::cli {

namespace {

bool IsYes(std::string answer) {
    for (auto& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return answer == "y" || answer == "yes" || answer == "ok";
}

}  // namespace

void TerminalPrompts::ShowWarning(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

void TerminalPrompts::ShowInformation(const std::string& text) {
    std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
}

bool TerminalPrompts::AskOkCancel(const std::string& text) {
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

namespace {

// A device path given with --port joins the port list like one in KELVO_PORTS.
std::vector<std::string> NamedDevice(const std::string& portArgument) {
    if (portArgument.empty() || ComNumberArgument(portArgument) != 0) return {};
    return {portArgument};
}

}  // namespace

CliSession::CliSession(std::string portArgument)
    : portArgument_(std::move(portArgument)), ports_(settings_, NamedDevice(portArgument_)) {
    values_ = settings_.Load();
    ports_.Attach(port_);
}

int CliSession::ListPorts(PortList& list) {
    return ports_.Scanner().ListSerialPorts(list, 0);
}

std::string CliSession::DeviceOf(int number) {
    ListPorts(portList_);  // hands out numbers to ports seen for the first time
    return ports_.Numbers().DevicePath(number);
}

bool CliSession::Connect() {
    if (portArgument_.empty()) {
        int preferred = values_.Comm;
        LoggerLink link{port_, ports_.Scanner(), prompts_,       portList_,
                        info_, preferred,        lastLinkResult_};
        if (!ConnectLogger(link)) return false;
        connectedNumber_ = preferred;
        if (preferred != values_.Comm) {
            values_.Comm = preferred;
            settings_.SaveComm(preferred);
        }
        return true;
    }
    const int number = ComNumberArgument(portArgument_);
    if (number == 0) return ConnectTo(portArgument_, 0);
    const std::string device = DeviceOf(number);
    if (device.empty()) {
        prompts_.ShowWarning("<COM" + std::to_string(number) + "> Open failed!\nCOM" +
                             std::to_string(number) + " is not a serial port of this computer.");
        return false;
    }
    return ConnectTo(device, number);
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

bool CliSession::ConnectTo(const std::string& device, int comNumber) {
    connectedNumber_ = comNumber;
    connectedDevice_ = device;
    const std::string name =
        comNumber ? "COM" + std::to_string(comNumber) + " (" + device + ")" : device;
    const int opened =
        comNumber ? OpenLoggerPort(port_, comNumber)
                  : port_.OpenDevice(
                        device, BuildLineSettings(kLoggerBaud, kLoggerParity, kLoggerStopBits));
    if (!opened) {
        const int error = port_.LastOpenError();
        std::string text = "<" + name + "> Open failed!\n" + device + ": " + std::strerror(error);
        if (PermissionDenied(error)) {
            text += '\n';
            text += PermissionHint(device);
        }
        prompts_.ShowWarning(text);
        return false;
    }
    lastLinkResult_ = ReadDeviceInfo(port_, info_);
    if (lastLinkResult_ < 0) {
        prompts_.ShowWarning("Failed to read information from <" + name + ">! (" +
                             std::to_string(lastLinkResult_) + ": " +
                             LinkResultText(lastLinkResult_) + ")");
        return false;
    }
    return true;
}

}  // namespace kelvo::cli

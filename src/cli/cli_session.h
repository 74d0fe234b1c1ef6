#pragma once

#include <memory>
#include <string>

#include "link/connection.h"
#include "link/port_list.h"
#include "link/serial_port.h"
#include "settings/logger_ports.h"
#include "settings/settings.h"

namespace kelvo::cli {

// Warnings on stderr, information on stdout, questions answered on stdin.
class TerminalPrompts : public UserPrompts {
public:
    void ShowWarning(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
};

// What every logger command shares: the settings, the COM numbers, the port and the logger's
// information.
class CliSession {
public:
    // `portArgument`: empty (the preferred port, then a scan), "COMn" or a device path.
    explicit CliSession(std::string portArgument);

    // Connects and reads the logger's information; false after telling the user why.
    bool Connect();
    // The ports of this computer, with their COM numbers.
    int ListPorts(PortList& list);
    // The device of COM`number`, or "" when this computer has no such port.
    std::string DeviceOf(int number);

    CComm& Port() { return port_; }
    const DeviceInfo& Info() const { return info_; }
    // The port connected to: "COMn", or the device path given.
    std::string PortName() const;
    // The device path connected to.
    std::string DevicePath();
    UserPrompts& Prompts() { return prompts_; }
    int& LastLinkResult() { return lastLinkResult_; }

private:
    bool ConnectTo(const std::string& device, int comNumber);

    std::string portArgument_;
    SettingsStore settings_;
    AppSettings values_;
    LoggerPorts ports_;
    CComm port_;
    TerminalPrompts prompts_;
    PortList portList_;
    DeviceInfo info_{};
    int lastLinkResult_ = 0;
    int connectedNumber_ = 0;
    std::string connectedDevice_;
};

// The COM number a "COMn" argument names (any case), or 0.
int ComNumberArgument(const std::string& text);

}  // namespace kelvo::cli

#pragma once

#include <string>

#include "core/record_set.h"
#include "port_list.h"
#include "prompts.h"
#include "serial_link.h"

namespace kelvo {

inline constexpr int kLoggerBaud = 115200;
inline constexpr int kLoggerDataBits = 8;
inline constexpr int kLoggerParity = 0;
inline constexpr int kLoggerStopBits = 1;

// What follows an open failure caused by missing rights on `device`: what to run for a device
// rule, or for the group. Said, never run: the window does not call sudo.
std::string PermissionHint(const std::string& device);

bool PermissionDenied(int openError);

// Opens COM`number` with the logger's line settings; nonzero on success.
int OpenLoggerPort(ComPort& port, int number);

// What connecting to the logger uses and changes; owned by the application (or the CLI).
struct LoggerLink {
    ComPort& port;
    PortLister& lister;
    UserPrompts& prompts;
    PortList& portList;
    DeviceInfo& deviceInfo;
    int& preferredPort;  // the Comm setting
    int& lastLinkResult;
};

// Opens the preferred port or else scans the listed ports for one where the logger answers,
// reading its information into deviceInfo. 1 on success; 0 after telling the user why.
int ConnectLogger(LoggerLink& link);

// Sets the connected logger's clock to local time and tells the user how it went.
// 1 when the clock was set.
// `utcOffset`, when given, receives the computer's offset from UTC that the clock was set in.
int SetClockAndReport(SerialLink& port, UserPrompts& prompts, int& lastLinkResult,
                      int* utcOffset = nullptr);

}  // namespace kelvo

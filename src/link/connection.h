#pragma once

#include "core/record_set.h"
#include "port_list.h"
#include "prompts.h"
#include "serial_link.h"

namespace kelvo {

inline constexpr int kLoggerBaud = 115200;
inline constexpr int kLoggerDataBits = 8;
inline constexpr int kLoggerParity = 0;
inline constexpr int kLoggerStopBits = 1;

// Second line of an open failure caused by missing rights on the device.
inline constexpr const char* kDialoutHint =
    "You may not use this serial port: add yourself to the \"dialout\" group "
    "(sudo adduser $USER dialout), then log out and in again.";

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
int SetClockAndReport(SerialLink& port, UserPrompts& prompts, int& lastLinkResult);

}  // namespace kelvo

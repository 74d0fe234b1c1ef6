/*
 * Finds the port on which the logger answers and sets the logger's clock, telling the user about
 * failures through UserPrompts. ConnectLogger tries the remembered port first, then walks the
 * listed ports in order until one opens and returns its device information. The outcome is left in
 * the caller's variables that LoggerLink refers to, so a successful scan also changes the
 * preferred port for the next connection.
 */
#include "connection.h"

#include <cerrno>
#include <string>

#include "logger_commands.h"

namespace kelvo {

namespace {

constexpr const char* kNoPortText = "No valid serial port was found, unable to receive!";

}  // namespace

int OpenLoggerPort(ComPort& port, int number) {
    return port.Open(number, kLoggerBaud, kLoggerDataBits, kLoggerParity, kLoggerStopBits);
}

std::string PermissionHint(const std::string& device) {
    return "You may not use this serial port. To let whoever sits at this computer use the "
           "logger, run in a terminal:\n    sudo kelvo-cli udev-rule --port " +
           device +
           " --install\nthen plug the logger in again. Or join the \"dialout\" group (sudo "
           "adduser $USER dialout), then log out and in again.";
}

namespace {

// Built by appending: GCC 12 at -O3 warns falsely about "literal" + std::string.
std::string ComPortName(int number) {
    std::string name = "COM";
    name += std::to_string(number);
    return name;
}

}  // namespace

// Takes an errno value; both codes mean that the port exists but this user lacks the rights.
bool PermissionDenied(int error) {
    return error == EACCES || error == EPERM;
}

int ConnectLogger(LoggerLink& link) {
    link.lastLinkResult = 0;
    // A failure here is not reported: the scan below follows, and the preferred port gets a second
    // try if it is listed.
    if (link.preferredPort > 0 && OpenLoggerPort(link.port, link.preferredPort)) {
        link.lastLinkResult = ReadDeviceInfo(link.port, link.deviceInfo);
        if (link.lastLinkResult >= 0) return 1;
    }

    if (!link.lister.ListSerialPorts(link.portList, 0) || link.portList.empty()) {
        link.prompts.ShowWarning(kNoPortText);
        return 0;
    }

    std::string openFailures = "COM";
    std::string readFailures = "COM";
    std::size_t openFailureCount = 0;
    std::string deniedDevice;  // the first port whose rights were missing
    for (const SSerInfo& entry : link.portList) {
        const int n = entry.portNumber;
        if (n == 0) continue;
        // Clears the code of the previous port, so that a failed open does not leave that port's
        // read error behind.
        link.lastLinkResult = 0;
        if (!OpenLoggerPort(link.port, n)) {
            openFailures += std::to_string(n) + ",";
            ++openFailureCount;
            // Only the first denied port is kept, as the hint names a single device. The error is
            // read before another Open can replace it.
            if (deniedDevice.empty() && PermissionDenied(link.port.LastOpenError()))
                deniedDevice = entry.devicePath.empty() ? ComPortName(n) : entry.devicePath;
            continue;
        }
        link.lastLinkResult = ReadDeviceInfo(link.port, link.deviceInfo);
        if (link.lastLinkResult >= 0) {
            // Remembered only after the logger has answered; a scan that fails leaves the old
            // preference alone.
            link.preferredPort = n;
            return 1;
        }
        readFailures += std::to_string(n) + ",";
    }

    // If ports 3 and 5 both refuse to open, the text is "<COM3,5,> Open failed!", with the hint
    // below it when rights were missing.
    if (openFailureCount == link.portList.size()) {
        std::string text = "<" + openFailures + "> Open failed!";
        if (!deniedDevice.empty()) {
            text += '\n';
            text += PermissionHint(deniedDevice);
        }
        link.prompts.ShowWarning(text);
    } else {
        link.prompts.ShowWarning("Failed to read information from <" + readFailures + ">!");
    }
    return 0;
}

int SetClockAndReport(SerialLink& port, UserPrompts& prompts, int& lastLinkResult, int* utcOffset) {
    const LinkResult result = SetDeviceClock(port, utcOffset);
    // Stored before the outcome is tested, so the caller gets the code for success and failure
    // alike.
    lastLinkResult = LinkCode(result);
    if (result == LinkResult::Ok) {
        prompts.ShowInformation("Set the time OK");
        return 1;
    }
    prompts.ShowWarning("Communication failure,can not set the time!(" +
                        std::to_string(LinkCode(result)) + ")");
    return 0;
}

}  // namespace kelvo

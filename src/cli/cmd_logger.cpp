// Commands that talk to a logger: info and set-time.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli_commands.h"
#include "core/record_set.h"
#include "link/frame.h"
#include "link/logger_commands.h"
#include "link/serial_port.h"

namespace kelvo::cli {

namespace {

constexpr int kLoggerBaud = 115200;
constexpr int kNoParity = 0;
constexpr int kOneStopBit = 1;

const OptionSpec kPortOption{"port", "DEV", "serial device the logger is on (e.g. /dev/ttyUSB0)"};

std::string LineSettingsText() { return BuildLineSettings(kLoggerBaud, kNoParity, kOneStopBit); }

// Opens the device and reads the logger's information, as every logger command begins.
bool ConnectDevice(CComm& port, const std::string& device, DeviceInfo& info) {
    if (!port.OpenDevice(device, LineSettingsText())) {
        const int error = port.LastOpenError();
        std::fprintf(stderr, "<%s> Open failed!\n%s: %s\n", device.c_str(), device.c_str(),
                     std::strerror(error));
        if (error == EACCES || error == EPERM)
            std::fprintf(stderr, "Join the dialout group to use serial ports (sudo adduser $USER "
                                 "dialout), then log in again.\n");
        return false;
    }
    const int result = ReadDeviceInfo(port, info);
    if (result < 0) {
        std::fprintf(stderr, "Failed to read information from <%s>! (%d: %s)\n", device.c_str(),
                     result, LinkResultText(result));
        return false;
    }
    return true;
}

bool RequirePort(const ParsedArgs& args, const char* command, std::string& device) {
    device = args.Value("port");
    if (!device.empty()) return true;
    std::fprintf(stderr, "kelvo-cli %s: --port DEV is required\n", command);
    return false;
}

int RunInfo(const ParsedArgs& args) {
    std::string device;
    if (!RequirePort(args, "info", device)) return kExitUsage;
    CComm port;
    DeviceInfo info{};
    if (!ConnectDevice(port, device, info)) return kExitFailure;
    std::printf("Total Records: %u\nRecord Interval: %u s\nCO2 AlarmV: %u PPM\n",
                unsigned{info.recordCount}, unsigned{info.recordIntervalS},
                unsigned{info.co2AlarmPpm});
    return kExitOk;
}

int RunSetTime(const ParsedArgs& args) {
    std::string device;
    if (!RequirePort(args, "set-time", device)) return kExitUsage;
    CComm port;
    DeviceInfo info{};
    if (!ConnectDevice(port, device, info)) return kExitFailure;
    const int result = SetDeviceClock(port);
    if (result < 0) {
        std::fprintf(stderr, "Communication failure,can not set the time!(%d)\n", result);
        return kExitFailure;
    }
    std::printf("Set the time OK\n");
    return kExitOk;
}

}  // namespace

const Command& InfoCommand() {
    static const Command command{
        {"info", "Reads the logger's record count, record interval and CO2 alarm value.",
         {kPortOption}},
        RunInfo};
    return command;
}

const Command& SetTimeCommand() {
    static const Command command{
        {"set-time", "Sets the logger's clock to this computer's local time.", {kPortOption}},
        RunSetTime};
    return command;
}

}  // namespace kelvo::cli

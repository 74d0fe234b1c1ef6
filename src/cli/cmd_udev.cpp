// udev-rule: a device rule for the adapter the user's logger hangs on, so that the person at the
// seat may open it without the dialout group.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cli_commands.h"
#include "cli_session.h"
#include "core/safe_file.h"
#include "link/serial/usb_adapter.h"
#include "link_words.h"

extern char** environ;

namespace kelvo::cli {

namespace {

// Tests point this at a fixture tree; everyone else reads the real one.
std::string SysfsRoot() {
    const char* root = std::getenv("KELVO_SYSFS");
    return root && *root ? root : "/sys";
}

std::string RulePath() {
    const char* path = std::getenv("KELVO_UDEV_RULE");
    return path && *path ? path : kUdevRulePath;
}

// Runs a fixed command line (no shell); true when it ran and succeeded.
bool Run(std::vector<const char*> argv) {
    argv.push_back(nullptr);
    pid_t child = -1;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()),
                       environ) != 0)
        return false;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The device of --port (a path, or a COM number), else the only USB serial port there is, else
// the one of several that the logger answers on. Opening is not needed for a single port: a rule
// is most wanted where the port cannot be opened yet.
std::string ChooseDevice(CliSession& session, const std::string& portArgument) {
    if (!portArgument.empty()) {
        const int number = ComNumberArgument(portArgument);
        if (number == 0) return portArgument;
        std::string device = session.DeviceOf(number);
        if (device.empty())
            std::fprintf(stderr, "COM%d is not a serial port of this computer.\n", number);
        return device;
    }
    PortList list;
    session.ListPorts(list);
    std::vector<std::string> usb;
    for (const SerialPortInfo& port : list)
        if (port.isUsb) usb.push_back(port.devicePath);
    if (usb.size() == 1) return usb.front();
    if (usb.size() > 1) {
        std::fprintf(stderr,
                     "Several USB serial ports: looking for the one the logger answers on.\n");
        if (session.Connect()) return session.DevicePath();
    }
    if (usb.empty()) {
        std::fprintf(stderr,
                     "No USB serial port was found: plug the logger in, or name its "
                     "port with --port DEV.\n");
    } else {
        std::fprintf(stderr,
                     "Several USB serial ports were found; name the logger's with --port:\n");
        for (const std::string& device : usb) std::fprintf(stderr, "  %s\n", device.c_str());
    }
    return {};
}

int RunUdevRule(const ParsedArgs& args) {
    const std::string portArgument = args.Value("port");
    CliSession session(portArgument);
    const std::string device = ChooseDevice(session, portArgument);
    if (device.empty()) return kExitFailure;
    const bool install = !args.Values("install").empty();
    const std::string target = RulePath();
    const AdapterLookup found = FindUsbAdapter(device, SysfsRoot());
    if (!found.adapter) {
        std::fprintf(stderr, "%s\n", AdapterFaultText(device, found).c_str());
        return kExitFailure;
    }
    const std::string rule = UdevRule(*found.adapter);
    if (install && ::geteuid() != 0 && target == kUdevRulePath) {
        std::fprintf(stderr,
                     "Installing the rule needs root. Run:\n  sudo kelvo-cli udev-rule --port %s "
                     "--install\n",
                     device.c_str());
        return kExitFailure;
    }
    if (!install) {
        std::fputs(rule.c_str(), stdout);
        return kExitOk;
    }
    if (const Result written = WriteFileSafely(target, rule.data(), rule.size()); !written.ok) {
        std::fprintf(stderr, "Cannot write %s: %s\n", target.c_str(), written.Reason().c_str());
        return kExitFailure;
    }
    std::printf("Wrote %s.\n", target.c_str());
    if (target != kUdevRulePath) return kExitOk;  // a test's copy: udev is not asked to read it
    if (Run({"udevadm", "control", "--reload-rules"}) &&
        Run({"udevadm", "trigger", "--action=add", "--subsystem-match=tty"})) {
        std::printf("udev has read it: unplug the logger and plug it in again if it was in use.\n");
    } else {
        std::printf(
            "udev could not be told; run:\n  udevadm control --reload-rules && udevadm "
            "trigger --action=add --subsystem-match=tty\n");
    }
    return kExitOk;
}

}  // namespace

const Command& UdevRuleCommand() {
    static const Command command{
        {"udev-rule",
         "Prints a udev rule for the USB serial adapter of the logger: the person at this\n"
         "computer may open it without the dialout group, ModemManager leaves it alone, and it\n"
         "also appears as /dev/kelvo-logger. With --install (as root) the rule goes to\n"
         "/etc/udev/rules.d/70-kelvo-logger.rules and udev reads it.",
         {{"port", "DEV|COMn",
           "the logger's port; without it, the only USB serial port there is,\n"
           "                          or the one of several that the logger answers on"},
          {"install", nullptr, "install the rule and reload udev (needs root)"}}},
        RunUdevRule};
    return command;
}

}  // namespace kelvo::cli

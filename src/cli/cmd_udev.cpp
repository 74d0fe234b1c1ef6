// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// udev-rule: a device rule for the adapter the user's logger hangs on, so that the person at the
// seat may open it without the dialout group.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cli_commands.h"
#include "cli_output.h"
#include "cli_session.h"
#include "core/safe_file.h"
#include "link/serial/usb_adapter.h"
#include "link_words.h"

// Prints, installs, removes or lists udev rule files, one for each USB serial adapter. RunUdevRule
// picks the action; printing and installing go from a port to its device, from there through sysfs
// to the adapter, and from the adapter's id to a file name. The files in the rules folder are the
// only record of what is installed: ListRuleFiles reads them back for listing, for removal and to
// decide which adapter holds the primary link. Changing the system folder needs root and is
// followed by a call to udev, while any other folder skips both steps.
extern char** environ;

namespace kelvo::cli {

namespace {

// Tests point these at fixture trees; everyone else reads the real ones.
std::string SysfsRoot() {
    const char* root = std::getenv("KELVO_SYSFS");
    // A variable that is set but empty counts as unset, so the path never becomes an empty string.
    return root && *root ? root : "/sys";
}

std::string RulesFolder() {
    const char* folder = std::getenv("KELVO_UDEV_RULES");
    return folder && *folder ? folder : kUdevRulesFolder;
}

// Compares the exact text. The answer decides both whether root is demanded and whether udev is
// told of a change.
bool IsSystemFolder(const std::string& folder) {
    return folder == kUdevRulesFolder;
}

struct RuleFile {
    std::string path;
    std::string adapter;             // from its first comment line
    std::string match;               // what tells the adapter, as AdapterMatch gives it
    std::vector<std::string> links;  // /dev/...
};

// The keys of a rule's line that pick its adapter (ids and serial number, or place): two rules
// with the same ones are for one adapter, whatever their links.
std::string AdapterMatch(const std::string& ruleText) {
    std::istringstream lines(ruleText);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        return line.substr(0, line.find(", TAG+="));
    }
    return {};
}

// The rule files this command wrote, by name, oldest form ("70-kelvo-logger.rules") included.
std::vector<RuleFile> ListRuleFiles(const std::string& folder) {
    std::vector<RuleFile> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kUdevRulePrefix, 0) != 0 || !name.ends_with(".rules")) continue;
        RuleFile file{entry.path().string(), {}, {}, {}};
        std::ifstream in(file.path);
        const std::string adapterTag = "# The KelvoTest logger's adapter: ";
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(adapterTag, 0) == 0) file.adapter = line.substr(adapterTag.size());
            if (line.empty() || line[0] == '#') continue;
            if (file.match.empty()) file.match = AdapterMatch(line);
            const std::string key = "SYMLINK+=\"";
            for (std::size_t at = line.find(key); at != std::string::npos;
                 at = line.find(key, at + 1)) {
                const std::size_t start = at + key.size();
                const std::size_t end = line.find('"', start);
                if (end != std::string::npos)
                    file.links.push_back("/dev/" + line.substr(start, end - start));
            }
        }
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(),
              [](const RuleFile& a, const RuleFile& b) { return a.path < b.path; });
    return files;
}

// Only the whole path matches, so a link with an adapter's id appended does not count as the
// primary one.
bool GivesPrimaryLink(const RuleFile& file) {
    const std::string primary = std::string("/dev/") + kUdevSymlink;
    return std::find(file.links.begin(), file.links.end(), primary) != file.links.end();
}

// Runs a fixed command line (no shell); true when it ran and succeeded.
bool Run(std::vector<const char*> argv) {
    // posix_spawnp finds the end of the arguments by this null pointer. The vector is taken by
    // value, so the caller's list is not changed.
    argv.push_back(nullptr);
    pid_t child = -1;
    // Looks the program up in PATH and returns an error number, not -1, when it fails. In that
    // case there is no child to wait for.
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()),
                       environ) != 0)
        return false;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    // The exit code means something only after a normal exit, so a child killed by a signal counts
    // as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The device of --port (a path, or a COM number), else the only USB serial port there is, else
// the one of several that the logger answers on. Opening is not needed for a single port: a rule
// is most wanted where the port cannot be opened yet.
std::string ChooseDevice(CliSession& session, const std::string& portArgument) {
    if (!portArgument.empty()) {
        const int number = ComNumberArgument(portArgument);
        // Zero means that the argument is not a COM number; it is then used as a path, unchanged
        // and without a check that it exists.
        if (number == 0) return portArgument;
        std::string device = session.DeviceOf(number);
        if (device.empty())
            Say("kelvo-cli udev-rule: COM%d is not a serial port of this computer.\n", number);
        return device;
    }
    PortList list;
    session.ListPorts(list);
    std::vector<std::string> usb;
    for (const SerialPortInfo& port : list)
        if (port.isUsb) usb.push_back(port.devicePath);
    if (usb.size() == 1) return usb.front();
    if (usb.size() > 1) {
        Say("kelvo-cli udev-rule: several USB serial ports: looking for the one the "
            "logger answers on.\n");
        // If no logger answers, control falls through to the list of ports below, so the user can
        // choose one by hand.
        if (session.Connect()) return session.DevicePath();
    }
    if (usb.empty()) {
        Say("kelvo-cli udev-rule: no USB serial port was found: plug the logger in, or name its "
            "port with --port DEV.\n");
    } else {
        Say("kelvo-cli udev-rule: several USB serial ports were found; name the logger's "
            "with --port:\n");
        for (const std::string& device : usb) SayMore("  %s\n", device.c_str());
    }
    // An empty string is the sign of failure. The reason has been printed by then, so callers just
    // return their exit code.
    return {};
}

void TellUdev() {
    // The order matters: the trigger replays "add" for the tty devices already present, and udev
    // must have reloaded its rules by then to apply the new ones. If the reload fails, the trigger
    // is not tried. A failure only prints the commands to run by hand and leaves the exit code
    // alone, since the rule file has already been changed.
    if (Run({"udevadm", "control", "--reload-rules"}) &&
        Run({"udevadm", "trigger", "--action=add", "--subsystem-match=tty"})) {
        std::printf("udev has read it: unplug the logger and plug it in again if it was in use.\n");
    } else {
        std::printf(
            "udev could not be told; run:\n  udevadm control --reload-rules && udevadm "
            "trigger --action=add --subsystem-match=tty\n");
    }
}

// True means stop: the user has been told the command to repeat with sudo. The argument again
// holds the options for that command. A folder other than the system one never asks for root.
bool NeedsRoot(const std::string& folder, const std::string& again) {
    if (!IsSystemFolder(folder) || ::geteuid() == 0) return false;
    Say("kelvo-cli udev-rule: changing the rules needs root. Run:\n  sudo kelvo-cli udev-rule %s\n",
        again.c_str());
    return true;
}

int ListRules(const std::string& folder) {
    const std::vector<RuleFile> files = ListRuleFiles(folder);
    if (files.empty()) std::printf("No rule of kelvo-cli is in %s.\n", folder.c_str());
    for (const RuleFile& file : files) {
        // Someone may have edited a file: what it holds is shown, never acted on by the terminal.
        std::printf("%s\n  %s\n ", WithControlsEscaped(file.path).c_str(),
                    file.adapter.empty() ? "(no adapter named)"
                                         : WithControlsEscaped(file.adapter).c_str());
        for (const std::string& link : file.links)
            std::printf(" %s", WithControlsEscaped(link).c_str());
        std::printf("\n");
    }
    return kExitOk;
}

// The rule file of the adapter on --port: looked up in sysfs while it is plugged in, or named by
// its own link (/dev/kelvo-logger-<id>) when it is not.
int RemoveRule(const std::string& folder, const std::string& portArgument, CliSession& session) {
    const std::vector<RuleFile> files = ListRuleFiles(folder);
    std::string path;
    const std::string linkPrefix = std::string(kUdevSymlink) + "-";
    const std::string base = portArgument.substr(portArgument.rfind('/') + 1);
    if (portArgument.empty()) {
        if (files.size() != 1) {
            Say(files.empty() ? "kelvo-cli udev-rule: no rule of kelvo-cli is in %s.\n"
                              : "kelvo-cli udev-rule: several rules are in %s; name the "
                                "adapter with --port (see --list).\n",
                folder.c_str());
            return kExitFailure;
        }
        path = files.front().path;
    } else if (base.rfind(linkPrefix, 0) == 0 && !std::filesystem::exists(portArgument)) {
        path = folder + "/" + UdevRuleFileName(base.substr(linkPrefix.size()));
    } else {
        const std::string device = ChooseDevice(session, portArgument);
        if (device.empty()) return kExitFailure;
        const AdapterLookup found = FindUsbAdapter(device, SysfsRoot());
        if (!found.adapter) {
            Say("kelvo-cli udev-rule: %s\n", AdapterFaultText(device, found).c_str());
            return kExitFailure;
        }
        path = folder + "/" + UdevRuleFileName(AdapterRuleId(*found.adapter));
        // A rule written under an earlier form of the id is still this adapter's.
        const std::string match = AdapterMatch(UdevRule(*found.adapter, false));
        for (const RuleFile& file : files)
            if (file.match == match && !std::filesystem::exists(path)) path = file.path;
    }
    if (NeedsRoot(folder, "--remove" + (portArgument.empty() ? "" : " --port " + portArgument)))
        return kExitFailure;
    if (::unlink(path.c_str()) != 0) {
        Say("kelvo-cli udev-rule: cannot remove %s: %s\n", path.c_str(), std::strerror(errno));
        return kExitFailure;
    }
    std::printf("Removed %s.\n", path.c_str());
    if (IsSystemFolder(folder)) TellUdev();
    return kExitOk;
}

int RunUdevRule(const ParsedArgs& args) {
    const std::string portArgument = args.Value("port");
    const bool install = args.Has("install");
    const bool remove = args.Has("remove");
    const bool list = args.Has("list");
    if (install + remove + list > 1) {
        Say("kelvo-cli udev-rule: give one of --install, --remove and --list\n%s",
            UsageLines(UdevRuleCommand().spec).c_str());
        return kExitUsage;
    }
    const std::string folder = RulesFolder();
    if (list) return ListRules(folder);
    CliSession session(portArgument);
    if (remove) return RemoveRule(folder, portArgument, session);

    const std::string device = ChooseDevice(session, portArgument);
    if (device.empty()) return kExitFailure;
    const AdapterLookup found = FindUsbAdapter(device, SysfsRoot());
    if (!found.adapter) {
        Say("kelvo-cli udev-rule: %s\n", AdapterFaultText(device, found).c_str());
        return kExitFailure;
    }
    const std::string id = AdapterRuleId(*found.adapter);
    const std::string target = folder + "/" + UdevRuleFileName(id);
    // /dev/kelvo-logger stays with the adapter that has it; the first adapter given a rule gets it.
    const std::string match = AdapterMatch(UdevRule(*found.adapter, false));
    bool primary = true;
    const std::vector<RuleFile> files = ListRuleFiles(folder);
    for (const RuleFile& file : files)
        if (file.path != target && file.match != match && GivesPrimaryLink(file)) primary = false;
    const std::string rule = UdevRule(*found.adapter, primary);
    std::vector<std::string> earlier;  // this adapter's rules under an earlier form of the id
    for (const RuleFile& file : files) {
        if (file.path == target && file.match != match) {
            Say("kelvo-cli udev-rule: %s is the rule of another adapter (%s); it is left as it "
                "is. Remove it first if that adapter is gone.\n",
                target.c_str(), WithControlsEscaped(file.adapter).c_str());
            return kExitFailure;
        }
        if (file.path != target && file.match == match) earlier.push_back(file.path);
    }
    if (!install) {
        std::fputs(rule.c_str(), stdout);
        return kExitOk;
    }
    if (NeedsRoot(folder, "--port " + device + " --install")) return kExitFailure;
    SafeFile file;
    Result written = file.Create(target);
    if (written) {
        file.SetMode(0644);  // udev and every user read it, whatever the umask
        file.Write(rule.data(), rule.size());
        written = file.Commit();
    }
    if (!written) {
        Say("kelvo-cli udev-rule: cannot write %s: %s\n", target.c_str(), written.Reason().c_str());
        return kExitFailure;
    }
    for (const std::string& path : earlier)
        if (::unlink(path.c_str()) == 0)
            std::printf("Removed %s, its earlier rule.\n", path.c_str());
    std::printf("Wrote %s.\n", target.c_str());
    if (IsSystemFolder(folder)) TellUdev();  // a test's folder: udev is not asked to read it
    return kExitOk;
}

}  // namespace

const Command& UdevRuleCommand() {
    static const Command command{
        {"udev-rule",
         "Prints a udev rule for the USB serial adapter of the logger: the person at this\n"
         "computer may open it without the dialout group, ModemManager leaves it alone, and it\n"
         "appears as /dev/kelvo-logger-ID (ID: its serial number, with a short hash of it where\n"
         "it holds other characters than letters, digits, '.' and '-'; else where it is plugged\n"
         "in), the first adapter given a rule also as /dev/kelvo-logger. With --install (as root)\n"
         "the rule goes to /etc/udev/rules.d/70-kelvo-logger-ID.rules, one file per adapter\n"
         "(another adapter's rule there is never replaced), and udev reads it.\n"
         "usage: kelvo-cli udev-rule [--port DEV|COMn] [--install | --remove]\n"
         "       kelvo-cli udev-rule --list",
         {{"port", "DEV|COMn",
           "the logger's port; without it, the only USB serial port there is,\n"
           "                          or the one of several that the logger answers on"},
          {"install", nullptr, "install the rule and reload udev (needs root)"},
          {"remove", nullptr,
           "remove the rule of the adapter on --port (or its link\n"
           "                          /dev/kelvo-logger-ID), or the only rule there is"},
          {"list", nullptr, "list the rules installed, their adapters and links"}}},
        RunUdevRule};
    return command;
}

}  // namespace kelvo::cli

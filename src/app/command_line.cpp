// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "command_line.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "core/about.h"

namespace kelvo {

namespace {

// The options QGuiApplication and QApplication take out of the command line, with one dash or
// two: those that take a value, then those that do not.
constexpr std::array<std::string_view, 15> kQtValued = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "geometry", "qwindowicon",        "qwindowtitle",  "title",  "display",
    "style",    "stylesheet",         "session",       "name",   "qmljsdebugger"};
// These take no value, so the word after one is read on its own and may be the record file.
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                                      "sync"};

template <std::size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Reads the words from left to right. Help, version or the first error returns at once, so
// whichever comes first decides and later words are not looked at.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    const auto usage = [&line](std::string error) {
        line.action = CommandLine::Action::Usage;
        line.error = std::move(error);
        return line;
    };
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // A lone "-" and an empty word count as files, and so does everything after "--": `kelvo
        // -- -x.CRec` names the file "-x.CRec".
        if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
            line.files.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "-h" || word == "--help" || word == "-?" || word == "--help-all") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (word == "-V" || word == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        // --name, --name=value, and Qt's -name.
        const std::string_view bare =
            std::string_view(word).substr(word.rfind("--", 0) == 0 ? 2 : 1);
        // For "--port=/dev/ttyS1" `bare` is "port=/dev/ttyS1", `equals` is 4 and `name` is "port".
        // Without an equals sign the name is all of `bare`. Both are views into `word`, which must
        // stay unchanged while they are used.
        const std::size_t equals = bare.find('=');
        const std::string_view name = bare.substr(0, equals);
        const bool inlineValue = equals != std::string_view::npos;
        const auto value = [&](std::string& into) {
            if (inlineValue) {
                into = std::string(bare.substr(equals + 1));
                return true;
            }
            // The next word is taken as the value even if it starts with a dash; only the end of
            // the line counts as missing. Advancing `i` keeps the loop from reading the value
            // again as a file.
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string taken;
        // The program's own options need two dashes; "-port" falls through to the unknown option
        // error.
        if (word.rfind("--", 0) == 0 && (name == "port" || name == "screenshot")) {
            if (!value(taken)) return usage("option '--" + std::string(name) + "' needs a value");
            if (name == "port")
                line.ports.push_back(taken);
            else
                line.screenshot = taken;
        } else if (Among(kQtValued, name)) {
            // Qt's values are consumed too, or "fusion" in `-style fusion` would pass for the
            // record file. Only the platform and the display are kept, for MissingDisplay.
            if (!value(taken)) return usage("option '" + word + "' needs a value");
            if (name == "platform") line.platform = taken;
            if (name == "display") line.display = taken;
        } else if (Among(kQtFlags, name) && !inlineValue) {
            // Qt's
        } else {
            return usage("unknown option '" + word + "'");
        }
    }
    // Counted after the loop, so an option error anywhere on the line is reported before a surplus
    // file.
    if (line.files.size() > 1) return usage("one record file at a time");
    return line;
}

namespace {

// An unset variable and an empty one both come back as an empty string, and the callers treat them
// alike.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// An X display on this machine (":0", ":1.0") has its socket in /tmp/.X11-unix; one on another
// host is taken on trust.
std::string MissingX(const std::string& display) {
    if (display.empty()) return "DISPLAY is not set";
    // An empty result means nothing is known to be missing. "host:0" ends here, since its server
    // has no socket to look for on this machine.
    if (display[0] != ':') return {};
    // Cuts out the display number without the screen: ":1.0" gives "1", and ":0", which has no
    // point, gives "0".
    const std::string number = display.substr(1, display.find('.') - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return {};
    return Exists("/tmp/.X11-unix/X" + number) ? std::string()
                                               : "no X server answers on display " + display;
}

std::string MissingWayland() {
    const std::string name = Environment("WAYLAND_DISPLAY");
    if (name.empty()) return "WAYLAND_DISPLAY is not set";
    // An absolute name is the socket's path itself; otherwise "wayland-0" with the runtime
    // directory /run/user/1000 gives /run/user/1000/wayland-0.
    const std::string path = name[0] == '/' ? name : Environment("XDG_RUNTIME_DIR") + "/" + name;
    return Exists(path) ? std::string() : "no Wayland compositor at " + path;
}

}  // namespace

// Returns an empty string when a display seems reachable or cannot be judged, otherwise the reason
// to show. Options on the command line go before the environment variables.
std::string MissingDisplay(const CommandLine& line) {
    const std::string platform =
        !line.platform.empty() ? line.platform : Environment("QT_QPA_PLATFORM");
    const std::string display = !line.display.empty() ? line.display : Environment("DISPLAY");
    // With no platform named both systems are candidates. The name is searched, not compared, so
    // "wayland-egl" counts as Wayland and "wayland;xcb" as both.
    const bool x = platform.empty() || platform.find("xcb") != std::string::npos;
    const bool wayland = platform.empty() || platform.find("wayland") != std::string::npos;
    if (!x && !wayland) return {};  // offscreen, vnc, eglfs...: Qt's own to judge
    // The dash marks a system that is not a candidate. It is never shown, because each use below
    // is guarded by `x` or `wayland`.
    const std::string noX = x ? MissingX(display) : std::string("-");
    const std::string noWayland = wayland ? MissingWayland() : std::string("-");
    // One reachable candidate is enough; both reasons are given only when both were tried and
    // failed.
    if ((x && noX.empty()) || (wayland && noWayland.empty())) return {};
    if (x && wayland) return noX + " and " + noWayland;
    return x ? noX : noWayland;
}

std::string CommandLineUsage() {
    return "usage: kelvo [--port DEV]... [--screenshot PNG] [FILE]\n";
}

std::string CommandLineHelp() {
    // The text is written by hand, so an option added to ParseCommandLine must be added here and
    // in the usage line as well.
    return CommandLineUsage() +
           "\n"
           "KelvoTest Communication Tool: finds the logger, downloads its records, and shows\n"
           "a record file (*.CRec) as a record table, a settings summary and a trend chart.\n"
           "\n"
           "options:\n"
           "  --port DEV          add a serial device to the port list (repeatable)\n"
           "  --screenshot PNG    start, open FILE if given, save the window as a picture, exit\n"
           "  -h, --help          show this help\n"
           "  -V, --version       show the version, copyright and licence\n"
           "\n"
           "Qt's own options (-platform, -style, -reverse, ...) are passed on to Qt.\n"
           "\n" +
           std::string(about::kReportProblems) + "\n";
}

}  // namespace kelvo

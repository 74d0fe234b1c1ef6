// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "command_line.h"

#include <algorithm>
#include <array>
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
// These match only without a value: `-sync` is let through, while `-sync=1` ends as an unknown
// option.
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                                      "sync"};

template <std::size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Reads the words once, left to right, filling `line` as it goes. Help and version return at once,
// so a mistake after them goes unreported, while one before them wins: `--bad --help` gives Usage.
// With no words after the program name the result keeps its default action, Run.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    const auto usage = [&line](std::string error) {
        line.action = CommandLine::Action::Usage;
        line.error = std::move(error);
        return line;
    };
    // Once `--` has been seen, a later word is a file even if it starts with a dash, such as
    // `-old.CRec`.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // An empty word and a lone `-` count as files too, so the option code below can rely on a
        // dash followed by something.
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
        // For `--port=/dev/ttyS0` the name is `port` and the value `/dev/ttyS0`. Without `=` the
        // position is npos and the name is the whole of `bare`. Both are views into `word`, good
        // for this turn of the loop.
        const std::size_t equals = bare.find('=');
        const std::string_view name = bare.substr(0, equals);
        const bool inlineValue = equals != std::string_view::npos;
        // An inline value wins and may be empty: `--port=` succeeds with an empty string.
        // Otherwise the next word is taken whatever it looks like, and advancing `i` keeps the
        // loop from reading it again. False means the line ended first.
        const auto value = [&](std::string& into) {
            if (inlineValue) {
                into = std::string(bare.substr(equals + 1));
                return true;
            }
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string taken;
        // These two need both dashes: `-port` matches neither Qt list and is refused. Ports add
        // up, while a repeated screenshot replaces the earlier one.
        if (word.rfind("--", 0) == 0 && (name == "port" || name == "screenshot")) {
            if (!value(taken)) return usage("option '--" + std::string(name) + "' needs a value");
            if (name == "port")
                line.ports.push_back(taken);
            else
                line.screenshot = taken;
        } else if (Among(kQtValued, name)) {
            // The value is read only to step past it. Otherwise `-style fusion` would leave
            // `fusion` behind as a record file.
            if (!value(taken)) return usage("option '" + word + "' needs a value");
        } else if (Among(kQtFlags, name) && !inlineValue) {
            // Qt's
        } else {
            return usage("unknown option '" + word + "'");
        }
    }
    // Counted after the loop, so an unknown option or a missing value is reported ahead of surplus
    // files.
    if (line.files.size() > 1) return usage("one record file at a time");
    return line;
}

std::string CommandLineUsage() {
    return "usage: kelvo [--port DEV]... [--screenshot PNG] [FILE]\n";
}

std::string CommandLineHelp() {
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

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvo {

// The window program's command line, read before anything needs a display: --help, --version
// and a mistaken line are answered on a machine without one. Qt's own options (-platform,
// -style, ...) are let through for the application object to take.
struct CommandLine {
    enum class Action { Run, Help, Version, Usage };
    Action action = Action::Run;
    std::vector<std::string> ports;  // --port DEV, repeatable
    std::optional<std::string> screenshot;
    std::vector<std::string> files;
    std::string error;     // for Usage
    std::string platform;  // Qt's -platform, where given
    std::string display;   // Qt's -display, where given
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
// Why the window system the line asks for (its -platform, else QT_QPA_PLATFORM, else X11 or
// Wayland) cannot be reached, in a few words; empty when it can, or may be. Asked before Qt
// opens one, which would abort the program.
std::string MissingDisplay(const CommandLine& line);
std::string CommandLineHelp();
std::string CommandLineUsage();

}  // namespace kelvo

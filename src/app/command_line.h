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
    std::string error;  // for Usage
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
std::string CommandLineHelp();
std::string CommandLineUsage();

}  // namespace kelvo

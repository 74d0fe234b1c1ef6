// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// What both programs say about themselves in --version and at the end of --help.
namespace kelvo::about {

inline constexpr const char* kReportProblems = "Report problems to <kelvo@tarnwick.example>.";

inline std::string VersionText(const std::string& program, const std::string& version) {
    return program + " " + version +
           "\n"
           "Copyright (C) 2026 Tarnwick\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace kelvo::about

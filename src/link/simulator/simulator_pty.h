// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdio>
#include <string>

#include "simulated_logger.h"

namespace kelvo {

struct SimServeOptions {
    std::string linkPath;  // optional symlink to the device
    bool verbose = false;  // log each request
};

// Serves the simulated logger on a new pseudo-terminal until SIGINT or SIGTERM (or a hang-up
// fault). Prints the device path as the first line of `out`. Returns a process exit code.
int ServeSimulatedLogger(const SimOptions& options, const SimServeOptions& serve, std::FILE* out,
                         std::FILE* log);

}  // namespace kelvo

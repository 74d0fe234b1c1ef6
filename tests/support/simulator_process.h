// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include "support/process.h"

namespace kelvo::test {

inline const std::string kCli = KELVO_CLI_PATH;

// `kelvo-cli simulate` in the background; `device` is the line it serves on.
class SimulatorProcess {
public:
    explicit SimulatorProcess(std::vector<std::string> options)
        : process_(Args(std::move(options))) {
        device = process_.ReadLine(5000);
    }
    int Stop() { return process_.Stop(); }
    std::string Log() const { return process_.Errors(); }

    std::string device;

private:
    static std::vector<std::string> Args(std::vector<std::string> options) {
        std::vector<std::string> args = {kCli, "simulate", "--verbose"};
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }
    BackgroundProcess process_;
};

}  // namespace kelvo::test

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when killed by a signal or not started
    std::string out;
    std::string err;
    double seconds = 0;
};

// Runs a program to its end, capturing both output streams.
ProcessResult RunProcess(const std::vector<std::string>& argv);

// A program left running in the background; its stdout is read line by line.
class BackgroundProcess {
public:
    explicit BackgroundProcess(const std::vector<std::string>& argv);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // The next line of its stdout, or "" when none comes within the limit.
    std::string ReadLine(int limitMs);
    // Sends the signal and waits; returns the exit code (-1 if killed by a signal).
    int Stop(int signal = 15 /* SIGTERM */);
    // Waits up to the limit for it to end by itself: its exit code (-1 if killed by a signal),
    // or nothing while it still runs.
    std::optional<int> WaitForExit(int limitMs);
    // Everything it wrote to stderr so far.
    std::string Errors() const;
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    std::string errPath_;
    std::string buffered_;
};

}  // namespace kelvo::test

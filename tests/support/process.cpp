// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

// Starts programs with posix_spawn and collects their exit code and output, either in one blocking
// run or with the child left running. Stderr goes to a temporary file in both cases. Stdout goes
// to such a file in the blocking run, but through a pipe for the background child, so that its
// lines can be read while it runs. Reaping a background child resets its pid to -1, which turns
// later stops into no-ops.
extern char** environ;

namespace kelvo::test {

namespace {

// The pointers borrow the strings' own storage, so `args` must outlive the returned vector; the
// closing null marks the end of the list for posix_spawn.
std::vector<char*> Argv(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TempPath() {
    char pattern[] = "/tmp/kelvo-proc-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd >= 0) ::close(fd);
    return pattern;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& args) {
    ProcessResult result;
    const std::string outPath = TempPath(), errPath = TempPath();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // No O_CREAT is needed, as TempPath has already created the file. With files instead of pipes,
    // a child that writes a lot to both streams cannot block on a full pipe while the parent sits
    // in waitpid.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_TRUNC, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    auto argv = Argv(args);
    // argv[0] is taken as a path, without a search through PATH. When the start fails, exitCode
    // keeps its -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.exitCode = ExitCode(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return result;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    errPath_ = TempPath();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The duplicate on descriptor 1 does not inherit O_CLOEXEC, so it survives the exec while both
    // original pipe ends close in the child.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_TRUNC, 0);
    auto argv = Argv(args);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    outFd_ = pipeFds[0];
}

BackgroundProcess::~BackgroundProcess() {
    Stop();
    if (outFd_ >= 0) ::close(outFd_);
    if (!errPath_.empty()) ::unlink(errPath_.c_str());
}

// Bytes after the line stay in buffered_ for the next call, as does an unfinished line when time
// runs out. An empty line and the end of the output give the same "" as a timeout.
std::string BackgroundProcess::ReadLine(int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        const auto newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || outFd_ < 0) return {};
        pollfd p{outFd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return {};
        char chunk[256];
        const ssize_t n = ::read(outFd_, chunk, sizeof chunk);
        if (n <= 0) return {};
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
}

int BackgroundProcess::Stop(int signal) {
    // Covers a child never started or already reaped; kill with -1 would signal every process it
    // may reach.
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return ExitCode(status);
}

// Polls every 10 ms without blocking in waitpid. Nothing also comes back when there is no child
// left to wait for.
std::optional<int> BackgroundProcess::WaitForExit(int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (pid_ > 0) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            pid_ = -1;
            return ExitCode(status);
        }
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

std::string BackgroundProcess::Errors() const {
    return ReadFile(errPath_);
}

}  // namespace kelvo::test

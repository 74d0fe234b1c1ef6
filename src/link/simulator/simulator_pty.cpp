// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "simulator_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

namespace kelvo {

namespace {

// Serves the simulated logger over a pseudo-terminal. One loop waits for bytes on the master side,
// hands them to SimulatedLogger::Feed and sends each reply back at the pace of the chosen baud
// rate. A signal handler sets a flag that ends the loop. The terminal and the optional link are
// objects that clean up after themselves on every return path, and the link is declared second so
// that it is removed before the terminal closes.
constexpr long kNanosPerSecond = 1000000000L;
constexpr long kBitsPerByte = 10;  // start, 8 data, stop
constexpr int kStopCheckMs = 200;  // a blocked write looks at the stop flag this often

volatile std::sig_atomic_t gStop = 0;

void OnStopSignal(int) {
    gStop = 1;
}

// Carries whole seconds over so that tv_nsec stays below one second, as clock_nanosleep requires;
// `nanos` must not be negative. 5 s 999000000 ns plus 2000000 ns gives 6 s 1000000 ns.
timespec AddNanos(timespec t, long long nanos) {
    const long long total = t.tv_nsec + nanos;
    t.tv_sec += static_cast<time_t>(total / kNanosPerSecond);
    t.tv_nsec = static_cast<long>(total % kNanosPerSecond);
    return t;
}

// Writes all bytes to the non-blocking master; false when the line is gone or we must stop.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // The master may take only part of the data, so the rest is offered again.
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            if (gStop) return false;
            continue;
        }
        if (n < 0 && errno != EAGAIN) return false;
        // The line's buffer is full: wait for room instead of spinning on EAGAIN.
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kStopCheckMs) < 0 && errno != EINTR) return false;
        if (gStop) return false;
    }
    return true;
}

// Sends the reply no faster than a real line at `baud` would carry it.
bool SendPaced(int fd, const std::vector<std::uint8_t>& bytes, int baud) {
    if (baud <= 0) return WriteAll(fd, bytes.data(), bytes.size());
    // At 115200 baud a byte takes 86805 ns, so a chunk is 11 bytes. At 300 baud a byte takes
    // longer than a millisecond and the division gives 0, hence the minimum of 1.
    const long long nanosPerByte = kNanosPerSecond * kBitsPerByte / baud;
    // Whole milliseconds of bytes at a time: close enough to the line's pace, few wake-ups.
    const std::size_t chunk =
        std::max<std::size_t>(1, static_cast<std::size_t>(1000000 / nanosPerByte));
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (std::size_t sent = 0; sent < bytes.size();) {
        const std::size_t n = std::min(chunk, bytes.size() - sent);
        // Deadlines are absolute and build on each other, so a late wake-up or a slow write does
        // not add to the total time. The wait comes before the write: a chunk arrives when its
        // last bit would have.
        due = AddNanos(due, nanosPerByte * static_cast<long long>(n));
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR)
            if (gStop) return false;
        if (!WriteAll(fd, bytes.data() + sent, n)) return false;
        sent += n;
    }
    return true;
}

// Without raw mode the terminal would echo the replies back to the master as if they were
// requests, and would translate or hold back bytes of the binary frames.
bool MakeRaw(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Owns both ends of the terminal, with -1 for an end that is not open. Open may fail halfway; the
// destructor then closes what was opened.
class PseudoTerminal {
public:
    ~PseudoTerminal() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    bool Open(std::string& error) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // The slave cannot be opened before grantpt and unlockpt have succeeded.
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
            return false;
        }
        char name[128];
        if (::ptsname_r(master, name, sizeof name) != 0) {
            error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
            return false;
        }
        path = name;
        // Holding the device open ourselves keeps the line up between the client's sessions.
        slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0 || !MakeRaw(slave)) {
            error = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        return true;
    }
    void HangUp() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
        // Marks both as closed, so that the destructor does not close descriptor numbers that may
        // be in use again.
        slave = master = -1;
    }

    int master = -1;
    int slave = -1;
    std::string path;
};

class LinkGuard {
public:
    ~LinkGuard() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    bool Create(const std::string& link, const std::string& target, std::string& error) {
        struct stat st {};
        // lstat looks at the link itself, so a stale link whose device is gone is still found and
        // replaced. Anything other than a link is refused.
        if (::lstat(link.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                error = link + " exists and is not a symbolic link";
                return false;
            }
            ::unlink(link.c_str());
        }
        if (::symlink(target.c_str(), link.c_str()) != 0) {
            error = "cannot create " + link + ": " + std::strerror(errno);
            return false;
        }
        // Set only on success: the destructor removes nothing that Create did not make.
        path_ = link;
        return true;
    }

private:
    std::string path_;
};

}  // namespace

int ServeSimulatedLogger(const SimOptions& options, const SimServeOptions& serve, std::FILE* out,
                         std::FILE* log) {
    PseudoTerminal pty;
    std::string error;
    if (!pty.Open(error)) {
        std::fprintf(log, "kelvo-cli simulate: %s\n", error.c_str());
        return 1;
    }
    LinkGuard link;
    if (!serve.linkPath.empty() && !link.Create(serve.linkPath, pty.path, error)) {
        std::fprintf(log, "kelvo-cli simulate: %s\n", error.c_str());
        return 1;
    }

    // Signals arrive only inside ppoll, so the loop never misses one between checks.
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // waitMask receives the earlier mask; with both signals taken out of it, ppoll lets them in
    // while other blocked signals stay blocked.
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // Printed once the link and the handlers are in place, so a reader of this line can connect or
    // send a signal at once. The flush matters when `out` is a pipe, which is fully buffered.
    std::fprintf(out, "%s\n", pty.path.c_str());
    std::fflush(out);

    // One logger for the whole run: its state carries over from one client session to the next.
    SimulatedLogger logger(options);
    std::uint8_t buffer[512];
    while (!gStop) {
        pollfd p{pty.master, POLLIN, 0};
        const int ready = ::ppoll(&p, 1, nullptr, &waitMask);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) break;
        for (const auto& reply : logger.Feed(buffer, static_cast<std::size_t>(n))) {
            if (serve.verbose) std::fprintf(log, "%s\n", reply.note.c_str());
            // A hang-up is a fault the user asked for, so it ends the program with success.
            // Replies after it are dropped.
            if (reply.hangUp) {
                pty.HangUp();
                std::fprintf(log, "kelvo-cli simulate: line closed (hang-up fault)\n");
                return 0;
            }
            if (!reply.bytes.empty() && !SendPaced(pty.master, reply.bytes, options.baud)) break;
        }
    }
    return 0;
}

}  // namespace kelvo

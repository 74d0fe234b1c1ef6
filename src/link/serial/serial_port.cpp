// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "serial_port.h"

#include "com_name.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace kelvo {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kParityLetters[] = "noems";
constexpr int kParityLetterCount = 5;
constexpr int kMaxWakeBytes = 255;  // VMIN is one byte

struct BaudCode {
    int baud;
    speed_t code;
};

constexpr BaudCode kBaudCodes[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool BaudToSpeed(int baud, speed_t& code) {
    for (const auto& entry : kBaudCodes) {
        if (entry.baud == baud) {
            code = entry.code;
            return true;
        }
    }
    return false;
}

// Milliseconds left until the deadline, rounded up so a wait never ends early.
constexpr int kInterruptSliceMs = 50;

int RemainingMs(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, 1 << 30));
}

// Waits for `events` until the deadline. True when the descriptor is ready; false on time-out,
// hang-up or error (a hung-up line can never become ready for us again).
// An interrupt raised by another thread ends the wait within one slice.
bool WaitFor(int fd, short events, Clock::time_point deadline, const std::atomic<bool>* interrupt) {
    for (;;) {
        if (interrupt && interrupt->load()) return false;
        int timeout = RemainingMs(deadline);
        if (timeout == 0) return false;
        if (interrupt) timeout = std::min(timeout, kInterruptSliceMs);
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, timeout);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            if (interrupt) continue;  // a slice ended; the deadline decides
            return false;
        }
        if (p.revents & events) return true;
        return false;  // POLLHUP, POLLERR or POLLNVAL without the event we wait for
    }
}

}  // namespace

bool ParseLineSettings(const std::string& text, LineSettings& settings) {
    int baud = 0, dataBits = 0, stopBits = 0;
    char parity = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d,%c,%d,%d%c", &baud, &parity, &dataBits, &stopBits, &tail) !=
        4)
        return false;
    parity = static_cast<char>(std::tolower(static_cast<unsigned char>(parity)));
    const std::string letters(kParityLetters);
    if (letters.find(parity) == std::string::npos) return false;
    if (dataBits < 5 || dataBits > 8 || (stopBits != 1 && stopBits != 2)) return false;
    speed_t unused;
    if (!BaudToSpeed(baud, unused)) return false;
    settings = {baud, parity, dataBits, stopBits};
    return true;
}

std::string BuildLineSettings(int baud, int parityIndex, int stopBits) {
    const int index =
        ((parityIndex % kParityLetterCount) + kParityLetterCount) % kParityLetterCount;
    return std::to_string(baud) + "," + kParityLetters[index] + ",8," + std::to_string(stopBits);
}

SerialPort::~SerialPort() {
    Close();
}

bool SerialPort::Open(int portNumber, int baud, int /*dataBits*/, int parityIndex, int stopBits) {
    const std::string path = resolver_ ? resolver_->DevicePath(portNumber) : std::string();
    if (path.empty()) {
        Close();
        lastOpenError_ = ENOENT;
        return false;
    }
    return OpenPath(path, BuildLineSettings(baud, parityIndex, stopBits), portNumber);
}

bool SerialPort::OpenDevice(const std::string& deviceName, const std::string& settingsText) {
    // A device path without "COM" counts as port 1, as the logger's tools always did.
    return OpenPath(deviceName, settingsText, ParseComName(deviceName).value_or(1));
}

bool SerialPort::OpenPath(const std::string& path, const std::string& settingsText,
                          int portNumber) {
    Close();
    lastOpenError_ = 0;
    LineSettings settings;
    if (!ParseLineSettings(settingsText, settings)) {
        lastOpenError_ = EINVAL;
        return false;
    }
    // Only a character device is opened: opening a file, FIFO or disk named by mistake must not
    // even begin.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        lastOpenError_ = errno;
        return false;
    }
    if (!S_ISCHR(st.st_mode)) {
        lastOpenError_ = ENOTTY;
        return false;
    }
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        lastOpenError_ = errno;
        return false;
    }
    // Exclusive like a COM port: no second opener, whether it honours locks (flock) or not.
    if (!::isatty(fd_) || ::ioctl(fd_, TIOCEXCL) != 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        lastOpenError_ = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    if (!Configure(settings)) {
        lastOpenError_ = errno;
        Close();
        return false;
    }
    devicePath_ = path;
    portNumber_ = portNumber;
    open_ = true;
    return true;
}

bool SerialPort::Configure(const LineSettings& settings) {
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    speed_t speed;
    if (!BaudToSpeed(settings.baud, speed)) return false;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CRTSCTS | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    tio.c_cflag |= settings.dataBits == 5   ? CS5
                   : settings.dataBits == 6 ? CS6
                   : settings.dataBits == 7 ? CS7
                                            : CS8;
    if (settings.stopBits == 2) tio.c_cflag |= CSTOPB;
    switch (settings.parity) {
        case 'o':
            tio.c_cflag |= PARENB | PARODD;
            break;
        case 'e':
            tio.c_cflag |= PARENB;
            break;
        case 'm':
            tio.c_cflag |= PARENB | PARODD | CMSPAR;
            break;
        case 's':
            tio.c_cflag |= PARENB | CMSPAR;
            break;
        default:
            break;
    }
    tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);  // no parity check, no software flow control
    // With O_NONBLOCK, VMIN 1 makes "no data" EAGAIN and keeps 0 for end of file (hang-up).
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return false;
    vmin_ = 1;
    // DTR and RTS held low; a pseudo-terminal has no modem lines and refuses, which is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(fd_, TIOCMBIC, &lines);
    ::tcflush(fd_, TCIOFLUSH);
    return true;
}

void SerialPort::Close() {
    if (fd_ >= 0) {
        // The exclusive flag belongs to the tty, not to us: leave it clear for the next opener.
        (void)::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    fd_ = -1;
    open_ = false;
}

int SerialPort::Purge(int receive, int transmit) {
    if (!IsOpen()) return 0;
    int queue;
    if (receive && transmit)
        queue = TCIOFLUSH;
    else if (receive)
        queue = TCIFLUSH;
    else if (transmit)
        queue = TCOFLUSH;
    else
        return 1;
    return ::tcflush(fd_, queue) == 0 ? 1 : 0;
}

int SerialPort::Write(const std::uint8_t* bytes, int count, int limitMs) {
    if (!IsOpen() || !bytes || count <= 0) return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(limitMs, 0));
    int written = 0;
    while (written < count) {
        const ssize_t n = ::write(fd_, bytes + written, static_cast<std::size_t>(count - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return 0;
        if (!WaitFor(fd_, POLLOUT, deadline, interrupt_)) return 0;
    }
    return 1;
}

// The terminal reports input ready only once this many bytes wait (VTIME 0, VMIN n), so a reply
// trickling in at line speed wakes the reader once instead of for every few bytes.
void SerialPort::WakeForBytes(int count) {
    const int wanted = std::clamp(count, 1, kMaxWakeBytes);
    if (wanted == vmin_) return;
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) return;
    tio.c_cc[VMIN] = static_cast<cc_t>(wanted);
    if (::tcsetattr(fd_, TCSANOW, &tio) == 0) vmin_ = wanted;
}

int SerialPort::Read(std::uint8_t* buffer, int count, int limitMs) {
    if (!IsOpen() || !buffer || count <= 0) return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(limitMs, 0));
    int got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd_, buffer + got, static_cast<std::size_t>(count - got));
        if (n > 0) {
            got += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // 0 is end of file and anything but EAGAIN is an I/O error: the line is gone.
        if (n == 0 || errno != EAGAIN) break;
        WakeForBytes(count - got);
        if (!WaitFor(fd_, POLLIN, deadline, interrupt_)) break;
    }
    return got;
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "link/serial/com_name.h"
#include "link/serial/port_numbers.h"
#include "link/serial/serial_port.h"

namespace kelvo {
namespace {

using Clock = std::chrono::steady_clock;
// Drives SerialPort through a pseudo-terminal, so line settings, timed reads and hang-ups come
// from the kernel and need no hardware. The fixture opens the device end before each of its tests,
// and the test body plays the far end on the master, so bytes put in at one end must come out at
// the other. Tests outside the fixture cover a port that was never opened, COM numbers looked up
// in a PortNumberTable, and the parsers for names and line settings.
const std::string kLoggerLine = "115200,n,8,1";

// A pseudo-terminal: the test plays the far end on the master, SerialPort opens the device.
class PtyPair {
public:
    // A constructor cannot return a failure, so any failed step leaves device empty and SetUp
    // asserts on that. The device end cannot be opened until grantpt and unlockpt have succeeded
    // on the master.
    PtyPair() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        char name[128];
        if (::ptsname_r(master, name, sizeof name) == 0) device = name;
    }
    ~PtyPair() { CloseMaster(); }
    // Setting master to -1 makes a second call do nothing. The hang-up test closes early, and the
    // destructor must not then close a descriptor number that may have been reused.
    void CloseMaster() {
        if (master >= 0) ::close(master);
        master = -1;
    }
    // A fatal assertion needs a function returning void, and it leaves only Send: after a short
    // write the calling test still goes on.
    void Send(const std::string& bytes) const {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // One read may return only part of the bytes, so the loop goes on until count is reached. It
    // blocks while the far end is silent; end of file or an error gives a shorter string.
    std::string Receive(std::size_t count) const {
        std::string bytes(count, '\0');
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = ::read(master, bytes.data() + got, count - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }

    int master = -1;
    std::string device;
};

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(pty.device.empty());
        ASSERT_TRUE(port.OpenDevice(pty.device, kLoggerLine));
    }
    // Sizes the string for the full request, then trims it to what arrived: 5 of 12 bytes leave
    // five characters. A negative result gives an empty string but is still returned unchanged.
    int Read(std::string& into, int count, int limitMs) {
        into.assign(static_cast<std::size_t>(count), '\0');
        const int n = port.Read(reinterpret_cast<std::uint8_t*>(into.data()), count, limitMs);
        into.resize(static_cast<std::size_t>(std::max(n, 0)));
        return n;
    }

    // Members are destroyed in reverse order, so port closes its device before pty closes the
    // master.
    PtyPair pty;
    SerialPort port;
};

TEST_F(SerialPortTest, OpensRawAt115200With8N1) {
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.PortNumber(), 1);
    // Terminal settings belong to the device, not to one descriptor, so a second plain open can
    // read back what port has set.
    const int fd = ::open(pty.device.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    ::close(fd);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B115200));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // These flags would alter binary frames: ICRNL turns 0x0D into 0x0A on input, and IXON
    // swallows 0x11 and 0x13 as flow control.
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INPCK), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

TEST_F(SerialPortTest, WriteReachesTheFarEnd) {
    const std::uint8_t request[] = {0x5A, 0xA5, 0x03, 0x00, 0x02, 0x2F};
    // Six bytes written give 1, so the result is a success flag and not a byte count.
    EXPECT_EQ(port.Write(request, 6, 400), 1);
    EXPECT_EQ(pty.Receive(6), std::string("\x5A\xA5\x03\x00\x02\x2F", 6));
}

TEST_F(SerialPortTest, PartialReadReturnsAfterItsLimit) {
    pty.Send("12345");
    std::string got;
    const auto start = Clock::now();
    EXPECT_EQ(Read(got, 12, 300), 5);
    // The 10 ms of slack under the 300 ms limit allows for rounding in the timers.
    EXPECT_GE(MsSince(start), 290);
    EXPECT_EQ(got, "12345");
}

TEST_F(SerialPortTest, ExtraBytesStayQueued) {
    pty.Send("abcdefghijklmnopqrst");
    std::string got;
    EXPECT_EQ(Read(got, 12, 1000), 12);
    EXPECT_EQ(got, "abcdefghijkl");
    // Of the 20 bytes sent, the first read took 12, so 8 remain. Asking for 20 makes this read run
    // to its limit and return what it has.
    EXPECT_EQ(Read(got, 20, 100), 8);
    EXPECT_EQ(got, "mnopqrst");
}

TEST_F(SerialPortTest, ReadGathersBytesArrivingInPieces) {
    // The pause splits the 12 bytes into 3 and 9. A read that returned at the first arrival would
    // give 3.
    std::thread sender([&] {
        pty.Send("abc");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty.Send("defghijkl");
    });
    std::string got;
    EXPECT_EQ(Read(got, 12, 5000), 12);
    sender.join();
    EXPECT_EQ(got, "abcdefghijkl");
}

TEST_F(SerialPortTest, PurgeDropsPendingInput) {
    pty.Send("stale");
    // Gives the bytes time to reach the device's input queue; any that arrived after the purge
    // would be read below.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(port.Purge(1, 1), 1);
    std::string got;
    EXPECT_EQ(Read(got, 5, 50), 0);
}

// A hang-up (an unplugged adapter) must end the wait at once, not at the deadline.
TEST_F(SerialPortTest, HangUpEndsAReadAtOnce) {
    pty.Send("abc");
    std::thread unplug([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pty.CloseMaster();
    });
    std::string got;
    const auto start = Clock::now();
    // The limit is twice the 10-second bound checked below, so a read that waited for its deadline
    // would fail the test. The three bytes sent before the hang-up must still be delivered.
    const int n = Read(got, 12, 20000);
    unplug.join();
    EXPECT_EQ(n, 3);
    EXPECT_LT(MsSince(start), 10000);
    EXPECT_EQ(Read(got, 12, 20000), 0);
    EXPECT_LT(MsSince(start), 10000);
}

TEST_F(SerialPortTest, ExclusiveUntilClosed) {
    SerialPort second;
    EXPECT_FALSE(second.OpenDevice(pty.device, kLoggerLine));
    EXPECT_FALSE(second.IsOpen());
    port.Close();
    EXPECT_TRUE(second.OpenDevice(pty.device, kLoggerLine));
}

TEST_F(SerialPortTest, ReopeningClosesTheFirstEvenWhenTheNewOpenFails) {
    EXPECT_FALSE(port.OpenDevice("/dev/kelvo-no-such-device", kLoggerLine));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.LastOpenError(), ENOENT);
    SerialPort other;
    EXPECT_TRUE(other.OpenDevice(pty.device, kLoggerLine)) << "the first port was released";
}

TEST(SerialPortClosed, OperationsReturnZero) {
    SerialPort port;
    std::uint8_t buffer[4] = {1, 2, 3, 4};
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Write(buffer, 4, 10), 0);
    EXPECT_EQ(port.Read(buffer, 4, 10), 0);
    EXPECT_EQ(port.Purge(1, 1), 0);
    EXPECT_FALSE(port.OpenDevice("/etc/hostname", kLoggerLine)) << "not a terminal";
    EXPECT_FALSE(port.OpenDevice("/dev/null", "115200,x,8,1")) << "bad settings text";
}

TEST(SerialPortOpen, ComNumbersResolveThroughTheTable) {
    PtyPair pty;
    PortNumberTable table;
    EXPECT_EQ(table.Assign("usb-Maker_Logger-if00", "/dev/kelvo-none"), 1);
    EXPECT_EQ(table.Assign("sim-logger", pty.device), 2);
    EXPECT_EQ(table.Assign("usb-Maker_Logger-if00", "/dev/kelvo-none"), 1) << "kept";
    SerialPort port(&table);
    EXPECT_TRUE(port.Open(2, 115200, 8, 0, 1));
    EXPECT_EQ(port.PortNumber(), 2);
    EXPECT_EQ(port.DevicePath(), pty.device);
    // Number 1 is in the table but its device does not exist. The failed open must also give up
    // the port held as number 2.
    EXPECT_FALSE(port.Open(1, 115200, 8, 0, 1));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Open(9, 115200, 8, 0, 1));
}

// A COM name typed on the command line must be exactly "COMn"; anything else is a device path.
TEST(ComName, WholeTextForArguments) {
    const struct {
        const char* text;
        std::optional<int> number;
    } cases[] = {{"COM7", 7},
                 {"com12", 12},
                 {"COM0", 0},
                 {"COM", std::nullopt},
                 {"COM7x", std::nullopt},
                 {"/dev/COM7", std::nullopt},
                 {"COM1234567", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseComName(c.text, ComNameMatch::Whole), c.number) << c.text;
}

TEST(SerialPortSettings, TextsAndNames) {
    EXPECT_EQ(BuildLineSettings(115200, 0, 1), "115200,n,8,1");
    EXPECT_EQ(BuildLineSettings(9600, 2, 1), "9600,e,8,1");
    EXPECT_EQ(BuildLineSettings(9600, 5, 2), "9600,n,8,2");
    EXPECT_EQ(BuildLineSettings(9600, 4, 1), "9600,s,8,1");
    struct NameCase {
        const char* name;
        int number;
    } names[] = {{"\\\\.\\COM3", 3}, {"com12", 12}, {"/dev/ttyUSB0", 1}, {"COM", 0}};
    // Without ComNameMatch::Whole the "\\.\" prefix is accepted and "COM" gives 0. The fallback of
    // 1 stands for a name that has no COM number, such as /dev/ttyUSB0.
    for (const auto& c : names) EXPECT_EQ(ParseComName(c.name).value_or(1), c.number) << c.name;
    LineSettings s;
    EXPECT_TRUE(ParseLineSettings("115200,n,8,1", s));
    EXPECT_EQ(s.baud, 115200);
    for (const char* bad :
         {"", "115200", "115200,q,8,1", "115201,n,8,1", "115200,n,8,3", "9600,n,8,1x"})
        EXPECT_FALSE(ParseLineSettings(bad, s)) << bad;
}

}  // namespace
}  // namespace kelvo

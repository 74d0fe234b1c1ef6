// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "link/serial/com_name.h"
#include "link/serial/port_list.h"

namespace kelvo {
namespace {

// Runs the port scanner and its number table against devices a test makes up. A fake source hands
// the scanner the current device list, the table ties a number to an identity, and a map records
// what the scanner asks to have saved. Scanning twice with the same table shows which numbers
// stick when devices move, vanish or appear. The later tests use /dev/null and the machine's own
// ports instead.
class FakeDevices : public SerialDeviceSource {
public:
    // Hands out a copy of the list as it stands, so assigning devices between two scans is enough
    // to simulate replugging.
    std::vector<SerialDevice> Devices() const override { return devices; }
    std::vector<SerialDevice> devices;
};

class MemoryStore : public PortNumberStore {
public:
    // Leaves the table as it is; a test that wants earlier numbers calls Restore itself.
    void LoadComPorts(PortNumberTable&) const override {}
    // Keyed by number, so a second save under the same number replaces the first.
    void SaveComPort(int number, const std::string& identity) override { saved[number] = identity; }
    std::map<int, std::string> saved;
};

// The identity differs from the device path here, which lets a test change the path and still mean
// the same adapter. The board port uses one path for both.
const SerialDevice kAdapter{"/dev/ttyUSB0", "/dev/serial/by-id/usb-Maker_Logger_A1-if00-port0",
                            "USB Serial Converter", true};
const SerialDevice kBoardPort{"/dev/ttyS0", "/dev/ttyS0", "Serial device", false};

// A trailing "(COM7)" gives the short name. The whole text is kept, in capitals, when words follow
// the bracket, nothing precedes it or a stray ")" comes earlier.
TEST(PortNames, FromFriendlyNames) {
    struct Case {
        const char* friendly;
        const char* portName;
        int number;
    } cases[] = {
        {"Some Device (COM7)", "COM7", 7},
        {"usb serial (com12)", "COM12", 12},
        {"Communications Port", "COMMUNICATIONS PORT", 0},
        {"Adapter (COM3) spare", "ADAPTER (COM3) SPARE", 3},
        {"(COM4)", "(COM4)", 4},
        {"Modem (ttyACM0)", "TTYACM0", -1},
        {"Odd) name (COM5)", "ODD) NAME (COM5)", 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PortNameFromFriendlyName(c.friendly), c.portName) << c.friendly;
        // Two kinds of miss stay apart: COM without digits parses as 0, while a name with no COM
        // in it gives no value and becomes -1.
        EXPECT_EQ(ParseComName(c.portName).value_or(-1), c.number) << c.friendly;
    }
}

TEST(PortScanner, NumbersAreHandedOutOnceAndKept) {
    FakeDevices devices;
    devices.devices = {kBoardPort, kAdapter};
    PortNumberTable table;
    MemoryStore store;
    PortScanner scanner(devices, table, &store);
    PortList list;
    // The result is a success flag, not a count: it is 1 although two ports are listed.
    ASSERT_EQ(scanner.ListSerialPorts(list, 0), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].portNumber, 1);
    EXPECT_EQ(list[1].friendlyName, "USB Serial Converter (COM2)");
    EXPECT_EQ(list[1].portName, "COM2");
    EXPECT_EQ(list[1].isUsb, 1);
    EXPECT_EQ(list[1].devicePath, "/dev/ttyUSB0");
    EXPECT_EQ(store.saved, (std::map<int, std::string>{{1, "/dev/ttyS0"}, {2, kAdapter.identity}}));

    // The adapter comes back under another device name, the board port is gone, a new one appears.
    SerialDevice replugged = kAdapter;
    replugged.path = "/dev/ttyUSB1";
    const SerialDevice other{"/dev/ttyACM0", "/dev/serial/by-id/usb-Other-if00", "Other", true};
    devices.devices = {other, replugged};
    // Emptied so that the last check sees the second scan alone: 3 is saved, and the kept number 2
    // is not saved again.
    store.saved.clear();
    ASSERT_EQ(scanner.ListSerialPorts(list, 0), 1);
    // The list follows the order of the source, not the numbers, so the newcomer with 3 comes
    // before the adapter with 2.
    EXPECT_EQ(list[0].portNumber, 3) << "COM1 still belongs to the board port";
    EXPECT_EQ(list[1].portNumber, 2);
    EXPECT_EQ(table.DevicePath(2), "/dev/ttyUSB1");
    EXPECT_EQ(store.saved, (std::map<int, std::string>{{3, other.identity}}));
}

TEST(PortScanner, RestoredNumbersSurviveARestart) {
    PortNumberTable table;
    ASSERT_TRUE(table.Restore(5, kAdapter.identity));
    // Restoring keeps the pairing one to one: a number already taken is refused, and so is an
    // identity that already has a number.
    EXPECT_FALSE(table.Restore(5, "someone else"));
    EXPECT_FALSE(table.Restore(6, kAdapter.identity));
    FakeDevices devices;
    devices.devices = {kAdapter, kBoardPort};
    // A null store is allowed; numbers are then handed out without being saved.
    PortScanner scanner(devices, table, nullptr);
    PortList list;
    scanner.ListSerialPorts(list, 0);
    EXPECT_EQ(list[0].portNumber, 5);
    // The free number 1 is used rather than 6, the one after the restored 5.
    EXPECT_EQ(list[1].portNumber, 1);
}

TEST(PortScanner, TestFlagDropsPortsThatCannotOpen) {
    FakeDevices devices;
    devices.devices = {{"/dev/kelvo-gone", "/dev/kelvo-gone", "Gone", false},
                       {"/dev/null", "/dev/null", "Always there", false}};
    PortNumberTable table;
    PortScanner scanner(devices, table, nullptr);
    PortList list;
    scanner.ListSerialPorts(list, 1);
    // The null device is no terminal and still passes, so the flag asks for no more than a
    // successful open.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].devicePath, "/dev/null");
    scanner.ListSerialPorts(list, 0);
    EXPECT_EQ(list.size(), 2u);
}

TEST(PortScanner, ExtraPathsFromTheEnvironmentAndArguments) {
    // Empty pieces between colons are dropped, and the arguments follow the paths from the text.
    EXPECT_EQ(ExtraPortPaths("/dev/pts/3::/dev/pts/4:", {"/dev/ttyX"}),
              (std::vector<std::string>{"/dev/pts/3", "/dev/pts/4", "/dev/ttyX"}));
    EXPECT_TRUE(ExtraPortPaths(nullptr).empty());
    SystemSerialDevices system({"/dev/null", "/dev/null"});
    int nulls = 0;
    // Counts one path instead of checking the list's size, since the machine's own ports may be
    // listed too.
    for (const auto& d : system.Devices()) nulls += d.path == "/dev/null" ? 1 : 0;
    EXPECT_EQ(nulls, 1) << "a device named twice is listed once";
}

// The system's list holds only ttys with a device behind them: never a virtual console, the
// console or a pseudo-terminal, which every machine has and none of which leads to a logger.
TEST(PortScanner, SystemPortsHaveADeviceBehindThem) {
    // With an error code, exists reports a failed lookup as false instead of throwing.
    std::error_code error;
    for (const SerialDevice& d : SystemSerialDevices().Devices()) {
        const std::string name = std::filesystem::path(d.path).filename().string();
        EXPECT_TRUE(std::filesystem::exists("/sys/class/tty/" + name + "/device", error)) << d.path;
        EXPECT_EQ(d.path.rfind("/dev/pts/", 0), std::string::npos) << d.path;
    }
}

}  // namespace
}  // namespace kelvo

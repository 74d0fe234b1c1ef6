#include "link/serial/usb_adapter.h"

#include <gtest/gtest.h>

#include "support/fake_sysfs.h"

namespace kelvo {
namespace {

const std::map<std::string, std::string> kFtdi = {{"idVendor", "0403"},
                                                  {"idProduct", "6001"},
                                                  {"serial", "A10KXYZ"},
                                                  {"manufacturer", "FTDI"},
                                                  {"product", "FT232R USB UART"}};

TEST(UsbAdapter, RuleForAUsbAdapter) {
    test::FakeSysfs sysfs;
    sysfs.AddTty("ttyUSB0", kFtdi);
    const AdapterLookup found = FindUsbAdapter("/dev/ttyUSB0", sysfs.Root());
    ASSERT_TRUE(found.adapter) << static_cast<int>(found.fault);
    EXPECT_EQ(UdevRule(*found.adapter),
              "# The KelvoTest logger's adapter: FTDI FT232R USB UART (0403:6001, serial "
              "A10KXYZ).\n"
              "# Made by kelvo-cli udev-rule. uaccess: the person at this computer may open it;\n"
              "# ModemManager leaves it alone; it also appears as /dev/kelvo-logger.\n"
              "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", "
              "ATTRS{serial}==\"A10KXYZ\", TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\", "
              "SYMLINK+=\"kelvo-logger\"\n");
}

// What a device reports goes into a rule file: nothing it says may add a line or end a quote.
TEST(UsbAdapter, DeviceTextCannotShapeTheRule) {
    test::FakeSysfs sysfs;
    sysfs.AddTty("ttyACM0", {{"idVendor", "2341"},
                             {"idProduct", "0043"},
                             {"serial", "x\", RUN+=\"/bin/sh"},
                             {"manufacturer", "Evil\rRUN+=\"x\""}});
    const AdapterLookup found = FindUsbAdapter("/dev/ttyACM0", sysfs.Root());
    ASSERT_TRUE(found.adapter) << static_cast<int>(found.fault);
    EXPECT_EQ(found.adapter->serial, "") << "an unsafe serial is not matched on";
    const std::string rule = UdevRule(*found.adapter);
    const std::string matchLine = rule.substr(rule.rfind("SUBSYSTEM"));
    EXPECT_EQ(matchLine.find("RUN"), std::string::npos) << rule;
    std::size_t ruleLines = 0;
    for (std::size_t at = 0; (at = rule.find('\n', at)) != std::string::npos; ++at)
        if (at + 1 < rule.size() && rule[at + 1] != '#') ++ruleLines;
    EXPECT_EQ(ruleLines, 1u) << rule;
    EXPECT_EQ(rule.find('\r'), std::string::npos);
    EXPECT_NE(rule.find("any adapter of this kind matches"), std::string::npos);
    EXPECT_EQ(rule.find("ATTRS{serial}"), std::string::npos);
}

TEST(UsbAdapter, RefusedPorts) {
    test::FakeSysfs sysfs;
    sysfs.AddTty("ttyS0", {});
    sysfs.AddTty("ttyUSB3", {{"idVendor", "zz03"}, {"idProduct", "6001"}});
    const struct {
        const char* device;
        AdapterFault fault;
    } cases[] = {
        {"/dev/pts/7", AdapterFault::PseudoTerminal},
        {"/dev/ttyS0", AdapterFault::NotUsb},
        {"/dev/ttyUSB3", AdapterFault::InvalidIds},
        {"/dev/ttyUSB9", AdapterFault::NotListed},
        {"", AdapterFault::NoName},
    };
    for (const auto& c : cases) {
        const AdapterLookup found = FindUsbAdapter(c.device, sysfs.Root());
        EXPECT_FALSE(found.adapter) << c.device;
        EXPECT_EQ(found.fault, c.fault) << c.device;
    }
}

}  // namespace
}  // namespace kelvo

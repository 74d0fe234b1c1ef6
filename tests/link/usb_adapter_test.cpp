// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/serial/usb_adapter.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <set>

#include <utility>
#include <vector>

#include "support/fake_sysfs.h"

namespace kelvo {
namespace {

// Looks serial devices up in a fake sysfs tree and checks the udev rule, rule id and file name
// made from the adapter found. A lookup yields either an adapter or a fault; only an adapter goes
// on to AdapterRuleId and UdevRule. The rule is compared once as full text and otherwise split
// into keys and values by a small parser, so that hostile serial numbers can be judged by their
// effect on the rule. The id ends up in link and file names, which is why its uniqueness and its
// characters are tested separately.
const std::map<std::string, std::string> kFtdi = {{"idVendor", "0403"},
                                                  {"idProduct", "6001"},
                                                  {"serial", "A10KXYZ"},
                                                  {"manufacturer", "FTDI"},
                                                  {"product", "FT232R USB UART"}};

TEST(UsbAdapter, RuleForAUsbAdapter) {
    test::FakeSysfs sysfs;
    sysfs.AddTty("ttyUSB0", kFtdi);
    // Passing the fake root keeps the result independent of the adapters plugged into the machine
    // running the test.
    const AdapterLookup found = FindUsbAdapter("/dev/ttyUSB0", sysfs.Root());
    ASSERT_TRUE(found.adapter) << static_cast<int>(found.fault);
    EXPECT_EQ(UdevRule(*found.adapter, true),
              "# The KelvoTest logger's adapter: FTDI FT232R USB UART (0403:6001, serial "
              "A10KXYZ).\n"
              "# Made by kelvo-cli udev-rule. uaccess: the person at this computer may open it;\n"
              "# ModemManager leaves it alone; it appears as /dev/kelvo-logger-A10KXYZ and "
              "/dev/kelvo-logger.\n"
              "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", "
              "ATTRS{serial}==\"A10KXYZ\", TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\", "
              "SYMLINK+=\"kelvo-logger-A10KXYZ\", SYMLINK+=\"kelvo-logger\"\n");
    EXPECT_EQ(UdevRuleFileName(AdapterRuleId(*found.adapter)), "70-kelvo-logger-A10KXYZ.rules");
}

// The rule's one line as udev reads it: KEY OP "VALUE" pairs separated by commas, where \" in a
// value stands for a quote. Empty when the line does not parse.
std::vector<std::pair<std::string, std::string>> ParseRuleLine(const std::string& rule) {
    std::vector<std::pair<std::string, std::string>> keys;
    std::string line;
    std::size_t lines = 0;
    for (std::size_t start = 0; start < rule.size();) {
        std::size_t end = rule.find('\n', start);
        // A last line without a newline ends at the end of the text; start then moves past the
        // size and the loop stops.
        if (end == std::string::npos) end = rule.size();
        const std::string one = rule.substr(start, end - start);
        if (!one.empty() && one[0] != '#') {
            line = one;
            ++lines;
        }
        start = end + 1;
    }
    // A newline let through from a serial number would make a second rule line, so any count but
    // one is a parse failure, which the caller sees as an empty list.
    if (lines != 1) return {};
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == ',')) ++at;
        const std::size_t quote = line.find('"', at);
        if (quote == std::string::npos) return {};
        // The key keeps its operator, as it is all the text before the quote: TAG+="uaccess" gives
        // the key TAG+= and the value uaccess. A match and an assignment therefore never compare
        // equal.
        std::string key = line.substr(at, quote - at);
        std::string value;
        std::size_t i = quote + 1;
        for (; i < line.size() && line[i] != '"'; ++i) {
            // Only a backslash before a quote is dropped. Others stay in the value, because the
            // test later hands it to fnmatch, where they escape glob characters.
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"') ++i;
            value += line[i];
        }
        // The line ended before the closing quote.
        if (i >= line.size()) return {};
        keys.emplace_back(key, value);
        at = i + 1;
    }
    return keys;
}

// Whatever a device reports as its serial number, the rule has exactly the keys it should, and its
// match takes the serial number literally or, where udev cannot, the place it is plugged in.
TEST(UsbAdapter, SerialNumbersCannotShapeTheRule) {
    const struct {
        const char* name;
        std::string serial;
        bool matched;  // on the serial number, else on the USB path
        // Characters outside the id's set become underscores, and a suffix is added to an id
        // changed this way: A*1?[x] turns into A_1__x_ and then gets -ac2e7d9c. Serials that
        // cannot be matched use the USB path instead, giving usb-1-1.
        const char* id;
    } cases[] = {
        {"plain", "A10KXYZ", true, "A10KXYZ"},
        {"glob characters", "A*1?[x]", true, "A_1__x_-ac2e7d9c"},
        {"a quote", "x\", RUN+=\"/bin/sh", false, "usb-1-1"},
        {"a comma and a key", "a,RUN+=b", true, "a_RUN__b-ca435605"},
        {"a newline", "A1\nRUN+=\"/bin/sh\"", false, "usb-1-1"},
        {"a backslash", "ab\\", false, "usb-1-1"},
        {"a bar", "a|b", false, "usb-1-1"},
        {"substitution marks", "$kernel%n", false, "usb-1-1"},
        {"empty", "", false, "usb-1-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeSysfs sysfs;
        // The manufacturer is hostile too. It is no part of the match, but the rule's comment
        // names the maker, so a carriage return in it must not reach the text.
        sysfs.AddTty("ttyUSB0", {{"idVendor", "0403"},
                                 {"idProduct", "6001"},
                                 {"serial", c.serial},
                                 {"manufacturer", "Evil\rRUN+=\"x\""}});
        const AdapterLookup found = FindUsbAdapter("/dev/ttyUSB0", sysfs.Root());
        ASSERT_TRUE(found.adapter);
        EXPECT_EQ(AdapterRuleId(*found.adapter), c.id);
        for (const bool primary : {true, false}) {
            const std::string rule = UdevRule(*found.adapter, primary);
            EXPECT_EQ(rule.find('\r'), std::string::npos);
            const auto keys = ParseRuleLine(rule);
            ASSERT_FALSE(keys.empty()) << rule;
            std::vector<std::string> names;
            std::string match;
            for (const auto& [key, value] : keys) {
                names.push_back(key);
                if (key == "ATTRS{serial}==" || key == "KERNELS==") match = value;
            }
            // The order counts as well as the names: an extra, missing or moved key makes the
            // lists differ. Only a primary adapter gets an eighth key, the shared link name.
            std::vector<std::string> expected = {"SUBSYSTEM==",
                                                 "ATTRS{idVendor}==",
                                                 "ATTRS{idProduct}==",
                                                 c.matched ? "ATTRS{serial}==" : "KERNELS==",
                                                 "TAG+=",
                                                 "ENV{ID_MM_DEVICE_IGNORE}=",
                                                 "SYMLINK+="};
            if (primary) expected.push_back("SYMLINK+=");
            EXPECT_EQ(names, expected) << rule;
            const std::string subject = c.matched ? c.serial : "1-1";
            // With flags 0, fnmatch reads a backslash as an escape, so an escaped pattern has to
            // match the raw serial, or the path 1-1 when the place is used.
            EXPECT_EQ(::fnmatch(match.c_str(), subject.c_str(), 0), 0) << match;
            if (c.matched) {
                // One more character must break the match. A star left unescaped at the end of a
                // pattern would still accept it.
                EXPECT_NE(::fnmatch(match.c_str(), (c.serial + "x").c_str(), 0), 0) << match;
            }
            // Index 6 is the first SYMLINK+=, the adapter's own link, which is there whether or
            // not the adapter is primary.
            EXPECT_EQ(keys[6].second, std::string("kelvo-logger-") + c.id);
        }
    }
}

// Serial numbers that read alike, and one in the form of an id by place, keep apart: two
// adapters never share a rule file or a link.
TEST(UsbAdapter, RuleIdsAreUniquePerAdapter) {
    // AB:12 and "AB 12" would both turn into AB_12 by replacement alone. The serial usb-1-1 is
    // also the id that the empty serial gets from its USB path.
    const std::vector<std::string> serials = {"AB:12", "AB_12", "AB 12", "AB-12", "usb-1-1",
                                              "*",     "?",     "]",     "!",     ""};
    std::set<std::string> ids;
    for (const std::string& serial : serials) {
        UsbAdapter adapter;
        adapter.serial = serial;
        // The path is the same for each adapter, so only the serial can keep the ids apart.
        adapter.usbPath = "1-1";
        const std::string id = AdapterRuleId(adapter);
        EXPECT_TRUE(ids.insert(id).second) << serial << " shares " << id;
        // The id becomes part of a file name and a device link, so it may hold no slash, space or
        // quote.
        EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                       "0123456789._-"),
                  std::string::npos)
            << id;
    }
    UsbAdapter plain;
    plain.serial = "A10KXYZ";
    EXPECT_EQ(AdapterRuleId(plain), "A10KXYZ") << "a plain number stays as it was";
}

TEST(UsbAdapter, RefusedPorts) {
    test::FakeSysfs sysfs;
    // A port with no USB attributes is listed but is not a USB device. On the next one, zz03 is
    // not a hexadecimal vendor id.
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
    // Neither /dev/pts/7 nor /dev/ttyUSB9 is in the tree, yet they give different faults: a
    // pseudo-terminal is reported as such and not as NotListed.
    for (const auto& c : cases) {
        const AdapterLookup found = FindUsbAdapter(c.device, sysfs.Root());
        EXPECT_FALSE(found.adapter) << c.device;
        EXPECT_EQ(found.fault, c.fault) << c.device;
    }
}

}  // namespace
}  // namespace kelvo

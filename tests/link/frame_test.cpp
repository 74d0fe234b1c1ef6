// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/protocol/crc16.h"
#include "link/protocol/frame.h"

namespace kelvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 0x4B37 is the published check value of CRC-16/MODBUS for these nine digits. With no input the
// result is the start value 0xFFFF, and a null pointer is fine as long as the length is 0.
TEST(Crc16Modbus, CheckValueAndEmpty) {
    const std::string check = "123456789";
    EXPECT_EQ(Crc16Modbus(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()),
              0x4B37);
    EXPECT_EQ(Crc16Modbus(nullptr, 0), 0xFFFF);
}

// The length byte counts the command, the payload and the two checksum bytes, so payloads of 0, 3
// and 6 bytes give 3, 6 and 9. The checksum goes out low byte first.
TEST(Frame, RequestFramesOnTheWire) {
    struct Case {
        const char* name;
        std::uint8_t command;
        Bytes payload;
        Bytes frame;
    } cases[] = {
        {"read information", 0x00, {}, {0x5A, 0xA5, 0x03, 0x00, 0x02, 0x2F}},
        {"15 records from 0",
         0x01,
         {0x00, 0x00, 0x0F},
         {0x5A, 0xA5, 0x06, 0x01, 0x00, 0x00, 0x0F, 0x30, 0x08}},
        {"15 records from 15",
         0x01,
         {0x00, 0x0F, 0x0F},
         {0x5A, 0xA5, 0x06, 0x01, 0x00, 0x0F, 0x0F, 0x35, 0xF8}},
        {"set clock 2024-03-05 14:07:09",
         0x02,
         {0x18, 0x03, 0x05, 0x0E, 0x07, 0x09},
         {0x5A, 0xA5, 0x09, 0x02, 0x18, 0x03, 0x05, 0x0E, 0x07, 0x09, 0x93, 0x7A}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildFrame(c.command, c.payload.data(), c.payload.size()), c.frame) << c.name;
        EXPECT_TRUE(FrameChecksumOk(c.frame.data(), c.frame.size())) << c.name;
    }
}

// Size is checked before the head, the head before the checksum.
TEST(Frame, ReplyChecksInOrder) {
    // A reply to command 0x00: the command comes back with bit 7 set, as 0x80, and the length 9 is
    // one command byte, six of payload and two of checksum.
    const Bytes good = {0x5A, 0xA5, 0x09, 0x80, 0x01, 0x2C, 0x03, 0xE8, 0x00, 0x3C, 0xC5, 0xE5};
    auto with = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* name;
        Bytes reply;
        // Kept apart from the size of `reply`, so a case can hand over a full buffer and claim
        // that fewer bytes arrived.
        std::size_t received;
        LinkResult result;
    } cases[] = {
        {"good", good, 12, LinkResult::Ok},
        {"cut short, even with a bad head", with(0, 0x00), 11, LinkResult::ShortReply},
        {"nothing", good, 0, LinkResult::ShortReply},
        {"first start byte", with(0, 0x5B), 12, LinkResult::BadHeader},
        {"second start byte", with(1, 0xA4), 12, LinkResult::BadHeader},
        {"length byte", with(2, 0x08), 12, LinkResult::BadHeader},
        {"reply command without bit 7", with(3, 0x00), 12, LinkResult::BadHeader},
        {"checksum bytes swapped",
         [&] {
             Bytes b = good;
             std::swap(b[10], b[11]);
             return b;
         }(),
         12, LinkResult::BadChecksum},
        {"payload changed", with(5, 0x2D), 12, LinkResult::BadChecksum},
    };
    // The rows with a changed head keep their old checksum, which no longer fits either. They must
    // still report BadHeader, which pins the order of the checks.
    for (const auto& c : cases)
        EXPECT_EQ(CheckReply(c.reply.data(), c.received, 12, 0x00), c.result) << c.name;
}

}  // namespace
}  // namespace kelvo

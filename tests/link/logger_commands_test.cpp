// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "link/protocol/crc16.h"
#include "link/protocol/frame.h"
#include "link/protocol/logger_commands.h"
#include "support/fake_links.h"

namespace kelvo {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::ScriptedLink;

// A wire record with readings big-endian, as the logger sends it.
Bytes WireRecord(std::uint8_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                 std::uint8_t minute, std::uint8_t second, std::uint16_t co2, std::uint16_t temp,
                 std::uint16_t hum) {
    // Sixteen bytes: six for the date, then CO2 at 6, four filler bytes at 8, temperature at 12
    // and humidity at 14. A temperature of 2345 (0x0929) goes out as 0x09, 0x29. The filler values
    // differ from each other so that a shifted or swapped copy shows.
    return {year,
            month,
            day,
            hour,
            minute,
            second,
            static_cast<std::uint8_t>(co2 >> 8),
            static_cast<std::uint8_t>(co2),
            0xA1,
            0xA2,
            0xA3,
            0xA4,
            static_cast<std::uint8_t>(temp >> 8),
            static_cast<std::uint8_t>(temp),
            static_cast<std::uint8_t>(hum >> 8),
            static_cast<std::uint8_t>(hum)};
}

// Record k carries second firstSecond + k and CO2 400 + k, so a test can tell from the values
// which record landed where.
Bytes RecordReply(int count, std::uint8_t firstSecond = 0) {
    Bytes payload;
    for (int k = 0; k < count; ++k) {
        const Bytes r = WireRecord(24, 3, 5, 14, 7, static_cast<std::uint8_t>(firstSecond + k),
                                   static_cast<std::uint16_t>(400 + k), 2345, 5012);
        payload.insert(payload.end(), r.begin(), r.end());
    }
    return BuildFrame(0x81, payload.data(), payload.size());
}

std::uint32_t Seconds(int y, int mo, int d, int h, int mi, int s) {
    // Expected times go through the same conversion as the code's own date type, so the tests
    // check the decoded fields and not the conversion.
    return WallClockToSeconds({y, mo, d, h, mi, s, 0, 0});
}

TEST(ReadDeviceInfo, Outcomes) {
    // The length byte 0x09 counts what follows it: command, six payload bytes and two checksum
    // bytes. The payload is high byte first: 0x012C is 300 records, 0x03E8 an alarm at 1000,
    // 0x003C an interval of 60.
    const Bytes good = {0x5A, 0xA5, 0x09, 0x80, 0x01, 0x2C, 0x03, 0xE8, 0x00, 0x3C, 0xC5, 0xE5};
    Bytes swapped = good;
    // The checksum travels low byte first, unlike the payload, so the swapped order must be
    // refused.
    std::swap(swapped[10], swapped[11]);
    struct Case {
        const char* name;
        Bytes reply;
        bool writeFails;
        int result;
    } cases[] = {
        {"worked example", good, false, 300},
        {"checksum bytes swapped", swapped, false, LinkCode(LinkResult::BadChecksum)},
        {"silent logger", {}, false, LinkCode(LinkResult::ShortReply)},
        {"cut short", Bytes(good.begin(), good.begin() + 8), false,
         LinkCode(LinkResult::ShortReply)},
        {"request not written", good, true, LinkCode(LinkResult::WriteFailed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLink link;
        link.nextReply = c.reply;
        link.writeFails = c.writeFails;
        // The start values differ from those in the reply, so a field that was not filled in
        // cannot pass for a decoded one.
        DeviceInfo info{7, 7, 7, 0x11223344};
        EXPECT_EQ(ReadDeviceInfo(link, info), c.result);
        EXPECT_EQ(std::uint32_t{info.startTime}, 0x11223344u)
            << "the start time is not the logger's to set";
        if (c.result >= 0) {
            EXPECT_EQ(info.recordCount, 300);
            EXPECT_EQ(info.co2AlarmPpm, 1000);
            EXPECT_EQ(info.recordIntervalS, 60);
            // A request without payload has length 3: the command and two checksum bytes.
            EXPECT_EQ(link.writes.at(0), (Bytes{0x5A, 0xA5, 0x03, 0x00, 0x02, 0x2F}));
        }
    }
}

TEST(ReadDeviceInfo, StaleInputIsPurgedFirst) {
    ScriptedLink link;
    link.incoming = {0x01, 0x02, 0x03};  // noise from an earlier exchange
    link.nextReply = {0x5A, 0xA5, 0x09, 0x80, 0x01, 0x2C, 0x03, 0xE8, 0x00, 0x3C, 0xC5, 0xE5};
    DeviceInfo info{};
    EXPECT_EQ(ReadDeviceInfo(link, info), 300);
    // Without the purge the three noise bytes would stand in front of the reply and be taken for
    // its header.
    EXPECT_EQ(link.purges, 1);
}

TEST(ReadRecordBlock, RequestAndCount) {
    // Counts above 15 are cut to 15, and the cut count is also what is returned. Zero or less
    // sends nothing and does not even purge. The start index goes out high byte first: 300 becomes
    // 0x01, 0x2C.
    struct Case {
        int count;
        int start;
        int sent;  // records asked for; 0: nothing sent
        Bytes startBytes;
    } cases[] = {{0, 0, 0, {}},
                 {-3, 0, 0, {}},
                 {1, 0, 1, {0x00, 0x00}},
                 {15, 15, 15, {0x00, 0x0F}},
                 {20, 0, 15, {0x00, 0x00}},
                 {5, 300, 5, {0x01, 0x2C}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        ScriptedLink link;
        // The reply holds as many records as should be asked for after the cut, so its length fits
        // the request.
        link.nextReply = RecordReply(c.sent);
        std::uint8_t dest[kWireRecordSize * kMaxBlockRecords];
        EXPECT_EQ(ReadRecordBlock(link, c.count, c.start, dest), c.sent);
        if (c.sent == 0) {
            EXPECT_TRUE(link.writes.empty());
            EXPECT_EQ(link.purges, 0);
            continue;
        }
        const Bytes& request = link.writes.at(0);
        // Two header bytes, length, command, two for the start index, one for the count and two
        // for the checksum.
        ASSERT_EQ(request.size(), 9u);
        EXPECT_EQ(Bytes(request.begin() + 4, request.begin() + 6), c.startBytes);
        EXPECT_EQ(request[6], c.sent);
    }
}

TEST(ReadRecordBlock, ReadingsTurnedToHostOrderRestAsReceived) {
    ScriptedLink link;
    link.nextReply = RecordReply(2);
    std::uint8_t dest[kWireRecordSize * kMaxBlockRecords];
    ASSERT_EQ(ReadRecordBlock(link, 2, 0, dest), 2);
    std::uint16_t co2, temp, hum;
    // The second record, at offset 16, is checked, since a conversion that stopped after the first
    // would leave this one unturned. memcpy reads the values in host order without needing an
    // aligned address.
    std::memcpy(&co2, dest + 16 + wire::kCo2, 2);
    std::memcpy(&temp, dest + 16 + wire::kTemperature, 2);
    std::memcpy(&hum, dest + 16 + wire::kHumidity, 2);
    EXPECT_EQ(co2, 401);
    EXPECT_EQ(temp, 2345);
    EXPECT_EQ(hum, 5012);
    EXPECT_EQ(Bytes(dest + 16, dest + 22), (Bytes{24, 3, 5, 14, 7, 1}));
    EXPECT_EQ(Bytes(dest + 24, dest + 28), (Bytes{0xA1, 0xA2, 0xA3, 0xA4}));
}

TEST(ReadRecordBlock, WrongLengthByteIsABadHeaderEvenWithGoodChecksum) {
    Bytes reply = RecordReply(2);
    // Takes off the old checksum so that a new one can be computed over the changed length byte.
    // The right length is 32 + 1 + 2 = 35; 34 is sent. With the checksum valid again, the length
    // is the one thing left to refuse.
    reply.resize(reply.size() - 2);
    reply[2] = 16 * 2 + 2;
    const std::uint16_t crc = Crc16Modbus(reply.data(), reply.size());
    reply.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    reply.push_back(static_cast<std::uint8_t>(crc >> 8));
    ScriptedLink link;
    link.nextReply = reply;
    std::uint8_t dest[kWireRecordSize * kMaxBlockRecords];
    EXPECT_EQ(ReadRecordBlock(link, 2, 0, dest), LinkCode(LinkResult::BadHeader));
}

TEST(WireRecord, DateBytesBecomePackedDecimal) {
    // Wire dates are plain binary: an hour of 14 (0x0E) must come out as 0x14, its decimal digits
    // in one byte each half.
    const Bytes r = WireRecord(24, 3, 5, 14, 7, 9, 0, 0, 0);
    const BcdDateTime bcd = WireDateToBcd(r.data());
    EXPECT_EQ(bcd.second, 0x09);
    EXPECT_EQ(bcd.minute, 0x07);
    EXPECT_EQ(bcd.hour, 0x14);
    EXPECT_EQ(bcd.day, 0x05);
    EXPECT_EQ(bcd.month, 0x03);
    EXPECT_EQ(bcd.year, 0x24);
    EXPECT_EQ(bcd.century, 0x01);
    // A value of 100 or more does not fit two decimal digits and becomes 0x99, so a damaged date
    // stays recognisable instead of wrapping to a plausible one.
    EXPECT_EQ(WireDateToBcd(WireRecord(24, 150, 5, 14, 7, 9, 0, 0, 0).data()).month, 0x99);
    EXPECT_EQ(WireDateToBcd(WireRecord(24, 3, 5, 14, 7, 200, 0, 0, 0).data()).second, 0x99);
}

class LoadRecordBlockTest : public ::testing::Test {
protected:
    // The set sits in front of a guard zone, so a store past record 19999 shows.
    struct Guarded {
        RecordSet set;
        std::uint8_t guard[kWireRecordSize * kMaxBlockRecords];
    };
    void SetUp() override {
        memory_ = std::make_unique<Guarded>();
        // The fill makes untouched memory recognisable: a 16-bit field nobody wrote reads 0xCCCC.
        // The cast to void* tells the compiler that writing raw bytes over a class type is
        // intended.
        std::memset(static_cast<void*>(memory_.get()), 0xCC, sizeof(Guarded));
    }
    RecordSet& Set() { return memory_->set; }
    bool GuardIntact() const {
        for (std::uint8_t b : memory_->guard)
            if (b != 0xCC) return false;
        return true;
    }
    std::unique_ptr<Guarded> memory_;
};

TEST_F(LoadRecordBlockTest, StoresDecodedRecordsAtTheirLoggerIndex) {
    ScriptedLink link;
    link.nextReply = RecordReply(3, 9);
    // Three records from index 300 fill 300 to 302, with seconds 9, 10 and 11. The neighbours 299
    // and 303 must keep the fill.
    ASSERT_EQ(LoadRecordBlock(link, 3, 300, Set()), LinkResult::Ok);
    for (int k = 0; k < 3; ++k) {
        const MeasurementRecord r = Set().records[300 + k];
        EXPECT_EQ(static_cast<std::uint32_t>(r.time), Seconds(2024, 3, 5, 14, 7, 9 + k));
        EXPECT_EQ(r.co2, 400 + k);
        EXPECT_EQ(r.temperature, 2345);
        EXPECT_EQ(r.humidity, 5012);
    }
    EXPECT_EQ(Set().records[299].co2, 0xCCCC) << "neighbours untouched";
    EXPECT_EQ(Set().records[303].co2, 0xCCCC);
}

TEST_F(LoadRecordBlockTest, FailureKeepsTheCodeAndStoresNothing) {
    ScriptedLink link;
    link.nextReply = RecordReply(15);
    // Spoils one checksum byte and leaves the records themselves intact, so nothing may be stored
    // before the checksum has been verified.
    link.nextReply.back() ^= 0xFF;
    EXPECT_EQ(LoadRecordBlock(link, 15, 0, Set()), LinkResult::BadChecksum);
    EXPECT_EQ(Set().records[0].co2, 0xCCCC);
}

TEST_F(LoadRecordBlockTest, ZeroCountSucceedsWithNothingStored) {
    ScriptedLink link;
    EXPECT_EQ(LoadRecordBlock(link, 0, 0, Set()), LinkResult::Ok);
    EXPECT_TRUE(link.writes.empty());
}

TEST_F(LoadRecordBlockTest, NeverStoresAtIndex20000OrAbove) {
    // From 19995 the first five of the fifteen records fit and the other ten are dropped; from
    // 20000 and 65530 none fit. The result is Ok in all three cases, so a caller cannot learn from
    // it that records were left out.
    for (int start : {19995, 20000, 65530}) {
        SCOPED_TRACE(start);
        ScriptedLink link;
        link.nextReply = RecordReply(15);
        EXPECT_EQ(LoadRecordBlock(link, 15, start, Set()), LinkResult::Ok);
        EXPECT_TRUE(GuardIntact());
    }
    // Index 19999 is the fifth record of the first reply, k = 4, so its CO2 is 400 + 4.
    EXPECT_EQ(Set().records[19999].co2, 404);
}

TEST(SetDeviceClock, SendsBinaryFieldsAndIgnoresReplyPayload) {
    const WallClock when{2024, 3, 5, 14, 7, 9, 0, 0};
    // Six bytes that make no valid date, to show that the reply's command and checksum are what
    // count.
    const std::uint8_t anything[6] = {0xFF, 0x00, 0x12, 0x34, 0x56, 0x78};
    struct Case {
        const char* name;
        Bytes reply;
        int result;
    } cases[] = {
        {"any payload", BuildFrame(0x82, anything, 6), 0},
        {"wrong reply command", BuildFrame(0x80, anything, 6), LinkCode(LinkResult::BadHeader)},
        {"no reply", {}, LinkCode(LinkResult::ShortReply)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLink link;
        link.nextReply = c.reply;
        EXPECT_EQ(LinkCode(SetDeviceClockTo(link, when)), c.result);
        // The request is the same whatever comes back. The year goes out as 24 (0x18) and the hour
        // as 14 (0x0E), in binary and not as packed decimal. The last two fields of the wall clock
        // are not sent.
        EXPECT_EQ(link.writes.at(0),
                  (Bytes{0x5A, 0xA5, 0x09, 0x02, 0x18, 0x03, 0x05, 0x0E, 0x07, 0x09, 0x93, 0x7A}));
    }
}

}  // namespace
}  // namespace kelvo

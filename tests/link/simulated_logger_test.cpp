// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <memory>

#include "link/protocol/frame.h"
#include "link/protocol/logger_commands.h"
#include "support/fake_links.h"

namespace kelvo {
namespace {

using test::SimulatorLink;

// Tests the simulated logger through the command functions, over a SimulatorLink, and directly, by
// feeding it bytes or asking for its readings. Values that come back over the link are compared
// with those link.logger computes for the same index, which covers framing, checksum and decoding
// together. Faults start as text, are parsed into a SimFault and must be in the options before the
// link is built. A logger keeps state between calls, such as a spent fault, half a request or a
// set clock, so tests do not share one.
SimOptions Options(std::vector<SimFault> faults = {}) {
    SimOptions o;
    o.records = 300;
    o.alarmPpm = 1000;
    o.intervalS = 60;
    o.faults = std::move(faults);
    return o;
}

TEST(SimulatedLogger, AnswersTheCommandsWithItsRecords) {
    SimulatorLink link(Options());
    DeviceInfo info{};
    // On success the result is the record count, here the 300 from Options; on failure it is a
    // link code, as the silent-info test shows.
    ASSERT_EQ(ReadDeviceInfo(link, info), 300);
    EXPECT_EQ(info.co2AlarmPpm, 1000);
    EXPECT_EQ(info.recordIntervalS, 60);

    auto set = std::make_unique<RecordSet>();
    int alarms = 0;
    for (int start = 0; start < 300; start += kMaxBlockRecords)
        ASSERT_EQ(LoadRecordBlock(link, kMaxBlockRecords, start, *set), LinkResult::Ok) << start;
    for (int i = 0; i < 300; ++i) {
        // Blocks are stored by absolute record number, so record i of the set matches the logger's
        // record i whichever block brought it.
        const MeasurementRecord r = set->records[i];
        ASSERT_EQ(static_cast<std::uint32_t>(r.time), link.logger.RecordTime(i));
        ASSERT_EQ(r.co2, link.logger.RecordCo2(i));
        ASSERT_EQ(r.temperature, link.logger.RecordTemperature(i));
        ASSERT_EQ(r.humidity, link.logger.RecordHumidity(i));
        alarms += r.co2 > 1000 ? 1 : 0;
    }
    // With the alarm at 1000 ppm, the made-up readings must fall on both sides of it, or tests
    // that rely on alarms would have nothing to tell apart.
    EXPECT_GT(alarms, 0);
    EXPECT_LT(alarms, 300);
    EXPECT_EQ(FormatWallClock(link.logger.RecordTime(0), "%Y-%m-%d %H:%M:%S"),
              "2026-01-05 08:00:00");
    EXPECT_EQ(link.logger.RecordTime(2) - link.logger.RecordTime(1), 60u);
}

TEST(SimulatedLogger, ReadingsFollowTheSeed) {
    SimOptions a = Options(), b = Options(), c = Options();
    c.seed = 2;
    SimulatedLogger one(a), again(b), other(c);
    int differ = 0;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(one.RecordCo2(i), again.RecordCo2(i));
        ASSERT_EQ(one.RecordHumidity(i), again.RecordHumidity(i));
        // Two seeds may give the same reading at some index, so one difference in the 100 records
        // is enough, while equal seeds must agree on each one.
        differ += one.RecordCo2(i) != other.RecordCo2(i) ? 1 : 0;
    }
    EXPECT_GT(differ, 0);
}

// Each injected fault, seen through the commands as the download would see it.
TEST(SimulatedLogger, Faults) {
    struct Case {
        const char* fault;
        int start;
        std::vector<int> results;  // LoadRecordBlock's code on successive tries of the block
    } cases[] = {
        {"crc-once@15", 15, {LinkCode(LinkResult::BadChecksum), LinkCode(LinkResult::Ok)}},
        {"crc-always@15",
         15,
         {LinkCode(LinkResult::BadChecksum), LinkCode(LinkResult::BadChecksum)}},
        {"crc-once@15", 30, {LinkCode(LinkResult::Ok)}},
        // A record inside a block: the block holding it is hit, the one before it is not.
        {"crc-always@20", 15, {LinkCode(LinkResult::BadChecksum)}},
        {"crc-always@20", 0, {LinkCode(LinkResult::Ok)}},
        {"silent@0", 0, {LinkCode(LinkResult::ShortReply), LinkCode(LinkResult::ShortReply)}},
        {"short@0", 0, {LinkCode(LinkResult::ShortReply)}},
        {"garbage", 0, {LinkCode(LinkResult::BadHeader)}},
        {"hangup@0", 0, {LinkCode(LinkResult::ShortReply), LinkCode(LinkResult::WriteFailed)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " at " + std::to_string(c.start));
        SimFault fault{};
        ASSERT_TRUE(ParseSimFault(c.fault, fault));
        // A new link for each case starts with its fault unspent; a link shared between cases
        // would carry over a used crc-once or a hang-up.
        SimulatorLink link(Options({fault}));
        auto set = std::make_unique<RecordSet>();
        // The tries share one link, so crc-once@15 fails and then succeeds, while crc-always@15
        // fails twice. With hangup@0 the first request is still written and only its reply is
        // lost; the next one cannot be written at all.
        for (int expected : c.results) {
            EXPECT_EQ(LinkCode(LoadRecordBlock(link, kMaxBlockRecords, c.start, *set)), expected);
        }
    }
}

TEST(SimulatedLogger, HangUpAfterKBlocks) {
    SimFault fault{};
    ASSERT_TRUE(ParseSimFault("hangup@2", fault));
    SimulatorLink link(Options({fault}));
    auto set = std::make_unique<RecordSet>();
    EXPECT_EQ(LoadRecordBlock(link, 15, 0, *set), LinkResult::Ok);
    EXPECT_EQ(LoadRecordBlock(link, 15, 15, *set), LinkResult::Ok);
    // For hangup the number counts blocks served, not a record: with hangup@2 the blocks at 0 and
    // 15 are answered and the third request ends the link.
    EXPECT_EQ(LoadRecordBlock(link, 15, 30, *set), LinkResult::ShortReply);
    EXPECT_TRUE(link.hungUp);
}

TEST(SimulatedLogger, SilentInfoStillServesRecords) {
    SimFault fault{};
    ASSERT_TRUE(ParseSimFault("silent-info", fault));
    SimulatorLink link(Options({fault}));
    DeviceInfo info{};
    EXPECT_EQ(ReadDeviceInfo(link, info), LinkCode(LinkResult::ShortReply));
    std::uint8_t block[kWireRecordSize * kMaxBlockRecords];
    // The result is the number of records read, so 3 shows that the fault silences the info
    // command alone.
    EXPECT_EQ(ReadRecordBlock(link, 3, 0, block), 3);
}

TEST(SimulatedLogger, SkipsNoiseAndBadFramesAndKeepsPartialOnes) {
    SimulatedLogger logger(Options());
    const auto info = BuildFrame(kCmdReadInfo, nullptr, 0);
    auto corrupt = info;
    // Flipping one bit of the last byte is enough to make the frame fail its check while its
    // length stays right.
    corrupt.back() ^= 1;
    // Noise with a false start: 0x5A is not followed by 0xA5 here, so the logger has to go on
    // looking for a real header.
    std::vector<std::uint8_t> stream = {0x00, 0x5A, 0x13, 0xA5};
    stream.insert(stream.end(), corrupt.begin(), corrupt.end());
    stream.insert(stream.end(), info.begin(), info.end());
    stream.insert(stream.end(), info.begin(), info.begin() + 3);  // the next request, half sent
    // One reply is due, for the intact request. The corrupt one gets none, and the three bytes at
    // the end have to wait inside the logger.
    EXPECT_EQ(logger.Feed(stream.data(), stream.size()).size(), 1u);
    // Sends the request from its fourth byte on. It is answered only if the first three were kept
    // from the previous call.
    const auto rest = logger.Feed(info.data() + 3, info.size() - 3);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].bytes.size(), kInfoReplySize);
}

TEST(SimulatedLogger, RemembersTheClockItWasSetTo) {
    SimulatorLink link(Options());
    EXPECT_EQ(SetDeviceClockTo(link, {2024, 3, 5, 14, 7, 9, 0, 0}), LinkResult::Ok);
    ASSERT_TRUE(link.logger.ClockWasSet());
    EXPECT_EQ(link.logger.ClockSetTo().year, 2024);
    EXPECT_EQ(link.logger.ClockSetTo().second, 9);
}

TEST(SimulatedLogger, OptionTexts) {
    struct FaultCase {
        const char* text;
        bool ok;
        SimFault::Kind kind;
        // The number after the @, or 0 for kinds that take none. In rows with ok false, kind and
        // at are placeholders that are not compared.
        int at;
    } faults[] = {
        {"crc-once@15", true, SimFault::CrcOnce, 15},
        {"crc-always@0", true, SimFault::CrcAlways, 0},
        {"silent@30", true, SimFault::Silent, 30},
        {"short@45", true, SimFault::Short, 45},
        {"hangup@3", true, SimFault::Hangup, 3},
        {"garbage", true, SimFault::Garbage, 0},
        {"silent-info", true, SimFault::SilentInfo, 0},
        {"silent@", false, SimFault::Silent, 0},
        {"hangup-info", true, SimFault::HangupInfo, 0},
        {"crc-once@x", false, SimFault::CrcOnce, 0},
        {"crc@1", false, SimFault::CrcOnce, 0},
        {"garbage@1", false, SimFault::Garbage, 0},
        {"silent@-1", false, SimFault::Silent, 0},
    };
    for (const auto& c : faults) {
        SimFault f{};
        ASSERT_EQ(ParseSimFault(c.text, f), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(f.kind, c.kind) << c.text;
        EXPECT_EQ(f.at, c.at) << c.text;
    }
    std::uint32_t s = 0;
    EXPECT_TRUE(ParseCalendarTime("2024-03-05 14:07:09", s));
    // The text must come back unchanged, so parsing and formatting may not apply different time
    // zones.
    EXPECT_EQ(FormatWallClock(s, "%Y-%m-%d %H:%M:%S"), "2024-03-05 14:07:09");
    // Each text breaks one rule: a day past the end of a leap February, 29 February in a common
    // year, a year that is too early, a missing time, hour 24, and a trailing character.
    for (const char* bad : {"2024-02-30 00:00:00", "2023-02-29 00:00:00", "1999-12-31 00:00:00",
                            "2024-03-05", "2024-03-05 24:00:00", "2024-03-05 14:07:09x"})
        EXPECT_FALSE(ParseCalendarTime(bad, s)) << bad;
}

}  // namespace
}  // namespace kelvo

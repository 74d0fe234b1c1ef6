// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/clock_zone.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/calendar.h"
#include "core/sha256.h"

namespace kelvo {
namespace {

std::uint32_t Wall(int y, int mo, int d, int h, int mi) {
    return WallClockToSeconds({y, mo, d, h, mi, 0, 0, 0});
}

// One download's times placed in their order, as the outputs place them.
struct PlacedTimes {
    std::vector<std::int64_t> unixSeconds;
    std::vector<int> offsets;
};
Result PlaceWallClockTimes(const ClockZone& zone, const std::vector<std::uint32_t>& walls,
                           PlacedTimes& placed, bool allowRepeatedTimes) {
    WallClockPlacer placer(zone, allowRepeatedTimes);
    placed.unixSeconds.assign(walls.size(), 0);
    placed.offsets.assign(walls.size(), 0);
    for (std::size_t i = 0; i < walls.size(); ++i)
        if (Result ok = placer.Place(walls[i], placed.unixSeconds[i], placed.offsets[i]); !ok)
            return ok;
    return Result::Ok();
}

ClockZone Zone(const std::string& name) {
    ClockZone zone;
    Result why;
    EXPECT_TRUE(ClockZone::Parse(name, zone, why)) << why.Reason();
    return zone;
}

// Daylight-saving changes of 2026 in both hemispheres, with the offsets either side, written out
// here rather than read from the library under test.
struct Change {
    const char* zone;
    std::int64_t atUtc;  // the instant of the change
    int before, after;   // offsets, seconds east of UTC
};
const Change kChanges[] = {
    {"Europe/Berlin", 1774746000, 3600, 7200},         // 2026-03-29 01:00 UTC, forward
    {"Europe/Berlin", 1792890000, 7200, 3600},         // 2026-10-25 01:00 UTC, back
    {"America/New_York", 1772953200, -18000, -14400},  // 2026-03-08 07:00 UTC, forward
    {"America/New_York", 1793512800, -14400, -18000},  // 2026-11-01 06:00 UTC, back
    {"Australia/Sydney", 1775318400, 39600, 36000},    // 2026-04-04 16:00 UTC, back
    {"Australia/Sydney", 1791043200, 36000, 39600},    // 2026-10-03 16:00 UTC, forward
};
constexpr std::int64_t kStep = 600;
constexpr int kRecords = 36;  // three hours either side

// A clock that follows the zone: every instant comes back, in both directions of change, though
// the hour the clocks repeat gives the same wall times twice.
TEST(ClockZone, AFollowingClockGivesBackEveryInstant) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.atUtc));
        std::vector<std::int64_t> instants;
        std::vector<std::uint32_t> walls;
        for (int i = -kRecords; i < kRecords; ++i) {
            const std::int64_t instant = c.atUtc + i * kStep;
            instants.push_back(instant);
            walls.push_back(
                static_cast<std::uint32_t>(instant + (instant < c.atUtc ? c.before : c.after)));
        }
        PlacedTimes placed;
        const Result ok = PlaceWallClockTimes(Zone(c.zone), walls, placed, false);
        ASSERT_TRUE(ok.ok) << ok.Reason();
        EXPECT_EQ(placed.unixSeconds, instants);
        EXPECT_EQ(placed.offsets.front(), c.before);
        EXPECT_EQ(placed.offsets.back(), c.after);
    }
}

// A clock set once and never changed: where the zone skips its times the zone is refused, naming
// the first such time; the clock's own offset places every record exactly.
TEST(ClockZone, AClockThatKeptItsOffset) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.atUtc));
        std::vector<std::int64_t> instants;
        std::vector<std::uint32_t> walls;
        for (int i = -kRecords; i < kRecords; ++i) {
            instants.push_back(c.atUtc + i * kStep);
            walls.push_back(static_cast<std::uint32_t>(instants.back() + c.before));
        }
        PlacedTimes placed;
        const Result byZone = PlaceWallClockTimes(Zone(c.zone), walls, placed, false);
        if (c.after > c.before) {
            EXPECT_FALSE(byZone.ok);
            const std::string skipped = FormatWallClock(
                static_cast<std::uint32_t>(c.atUtc + c.before), "%Y-%m-%d %H:%M:%S");
            EXPECT_NE(byZone.Reason().find(skipped + " does not exist"), std::string::npos)
                << byZone.Reason();
            EXPECT_NE(byZone.Reason().find(OffsetText(c.before)), std::string::npos)
                << "it names the offset to give instead: " << byZone.Reason();
        }
        const Result byOffset =
            PlaceWallClockTimes(Zone(OffsetText(c.before)), walls, placed, false);
        ASSERT_TRUE(byOffset.ok) << byOffset.Reason();
        EXPECT_EQ(placed.unixSeconds, instants);
    }
}

// A logger's own repeated time (its clock set back) shares one instant: kept for outputs that
// list rows, refused where rows are keyed by their time.
TEST(ClockZone, ALoggerThatRepeatsItsTimes) {
    const std::vector<std::uint32_t> walls = {Wall(2026, 1, 5, 8, 0), Wall(2026, 1, 5, 8, 10),
                                              Wall(2026, 1, 5, 8, 0), Wall(2026, 1, 5, 8, 10)};
    PlacedTimes placed;
    EXPECT_TRUE(PlaceWallClockTimes(Zone("Europe/Berlin"), walls, placed, true).ok);
    EXPECT_EQ(placed.unixSeconds[0], placed.unixSeconds[2]);
    const Result keyed = PlaceWallClockTimes(Zone("Europe/Berlin"), walls, placed, false);
    EXPECT_FALSE(keyed.ok);
    EXPECT_NE(keyed.Reason().find("2026-01-05 08:00:00 appears twice"), std::string::npos)
        << keyed.Reason();
}

// Every spelling is read by one parser and kept in one form, which is what the archive stores
// and its views read: an offset the server would take with the opposite sign never gets there.
TEST(ClockZone, NamesAndOffsets) {
    const struct {
        const char* text;
        bool ok;
        int offset;  // at 2026-01-05 08:00 on the clock
        const char* canonical;
    } cases[] = {
        {"UTC", true, 0, "UTC"},
        {"Z", true, 0, "UTC"},
        {"utc", true, 0, "UTC"},
        {"+01:00", true, 3600, "+01:00"},
        {"+0100", true, 3600, "+01:00"},
        {"+1", true, 3600, "+01:00"},
        {"+5:30", true, 19800, "+05:30"},
        {"-05:30", true, -19800, "-05:30"},
        {"-0530", true, -19800, "-05:30"},
        {"-5", true, -18000, "-05:00"},
        {"-00:00", true, 0, "+00:00"},
        {"+14:00", true, 50400, "+14:00"},
        {"Europe/Berlin", true, 3600, "Europe/Berlin"},
        {"Australia/Sydney", true, 39600, "Australia/Sydney"},
        {"US/Eastern", true, -18000, "US/Eastern"},
        {"+19:00", false, 0, ""},
        {"+01:60", false, 0, ""},
        {"+530", false, 0, ""},
        {"+", false, 0, ""},
        {"01:00", false, 0, ""},
        {"+01:00:00", false, 0, ""},
        {"Europe/Nowhere", false, 0, ""},
        {"../../etc/passwd", false, 0, ""},
        {"/etc/localtime", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ClockZone zone;
        Result why;
        EXPECT_EQ(ClockZone::Parse(c.text, zone, why), c.ok);
        if (!c.ok) {
            // The refusal names the forms that are taken.
            for (const char* form : {"No time zone", "Europe/Berlin", "UTC", "+HH:MM", "+HHMM"})
                EXPECT_NE(why.Reason().find(form), std::string::npos) << why.Reason();
            continue;
        }
        EXPECT_EQ(zone.Name(), c.canonical);
        int offsets[2];
        ASSERT_EQ(zone.OffsetsAt(Wall(2026, 1, 5, 8, 0), offsets), 1);
        EXPECT_EQ(offsets[0], c.offset);
        // The stored form reads back as the same zone.
        ClockZone again;
        ASSERT_TRUE(ClockZone::Parse(zone.Name(), again, why));
        EXPECT_EQ(again.Name(), zone.Name());
    }
    EXPECT_EQ(OffsetText(-19800), "-05:30");
    EXPECT_EQ(OffsetText(0), "+00:00");
}

// The archive's fingerprint of a download: the standard's own examples, and lengths around the
// block boundary where padding goes wrong.
TEST(Sha256, KnownDigests) {
    const struct {
        std::string input;
        const char* hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Sha256Hex(c.input), c.hex) << c.input.size();
}

}  // namespace
}  // namespace kelvo

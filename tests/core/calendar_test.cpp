// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/calendar.h"

namespace kelvo {
namespace {

// Independent oracle: the C library's UTC conversion.
std::uint32_t Utc(int y, int mo, int d, int h, int mi, int s) {
    // struct tm counts years from 1900 and months from 0, so 2024-03-05 goes in as year 124, month
    // 2. The braces zero the fields not set here, the daylight-saving flag among them.
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    // timegm reads the fields as UTC whatever TZ says, so the zone set by the WallClockFormat
    // fixture cannot shift these values as it would with mktime.
    return static_cast<std::uint32_t>(timegm(&t));
}

// Arguments are already packed, seconds first: 0x24 stands for 24. The century byte is 0 for 19xx
// and 1 for 20xx. The fifth byte gets a filler that must not affect BcdToSeconds.
BcdDateTime Bcd(std::uint8_t s, std::uint8_t mi, std::uint8_t h, std::uint8_t d, std::uint8_t mo,
                std::uint8_t y, std::uint8_t c) {
    return BcdDateTime{s, mi, h, d, 0xEE, mo, y, c};
}

// Leaves out the fifth byte, which SecondsToBcd does not write; WorkedExamples checks it
// separately. EXPECT rather than ASSERT lets one run report all the fields that differ.
void ExpectBcd(const BcdDateTime& got, const BcdDateTime& want) {
    EXPECT_EQ(got.second, want.second);
    EXPECT_EQ(got.minute, want.minute);
    EXPECT_EQ(got.hour, want.hour);
    EXPECT_EQ(got.day, want.day);
    EXPECT_EQ(got.month, want.month);
    EXPECT_EQ(got.year, want.year);
    EXPECT_EQ(got.century, want.century);
}

// Two decimal digits end at 99, so larger values saturate at 0x99 instead of wrapping: 100 does
// not become 0x00.
TEST(Calendar, PackedDecimalBytes) {
    struct Case {
        unsigned value;
        std::uint8_t packed;
    } cases[] = {{0, 0x00}, {9, 0x09}, {23, 0x23}, {99, 0x99}, {100, 0x99}, {255, 0x99}};
    for (const auto& c : cases) EXPECT_EQ(PackBcd(c.value), c.packed) << c.value;
    // Unpacking is high nibble times ten plus low nibble, so 0x1F gives 1 * 10 + 15 = 25.
    EXPECT_EQ(UnpackBcd(0x99), 99);
    EXPECT_EQ(UnpackBcd(0x1F), 25);  // nibbles are not checked
}

// Checks both directions per row. They differ for 2100: its year byte 00 with century 1 reads back
// as 2000. The "day 365" rows count days from zero, so that is 31 December in a leap year but
// already 1 January after a common one.
TEST(Calendar, WorkedExamples) {
    struct Case {
        const char* name;
        std::uint32_t seconds;
        BcdDateTime bcd;
        std::uint32_t back;  // what BcdToSeconds gives for the packed form
    } cases[] = {
        {"epoch", 0, Bcd(0x00, 0x00, 0x00, 0x01, 0x01, 0x70, 0x00), 0},
        {"leap day 2000", Utc(2000, 2, 29, 0, 0, 0), Bcd(0x00, 0x00, 0x00, 0x29, 0x02, 0x00, 0x01),
         Utc(2000, 2, 29, 0, 0, 0)},
        {"2024-03-05 14:07:09", Utc(2024, 3, 5, 14, 7, 9),
         Bcd(0x09, 0x07, 0x14, 0x05, 0x03, 0x24, 0x01), Utc(2024, 3, 5, 14, 7, 9)},
        {"last second of 2099", Utc(2099, 12, 31, 23, 59, 59),
         Bcd(0x59, 0x59, 0x23, 0x31, 0x12, 0x99, 0x01), Utc(2099, 12, 31, 23, 59, 59)},
        {"2100 folds onto 2000", Utc(2100, 1, 1, 0, 0, 0),
         Bcd(0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x01), Utc(2000, 1, 1, 0, 0, 0)},
        {"day 365 of leap 2024", Utc(2024, 12, 31, 12, 0, 0),
         Bcd(0x00, 0x00, 0x12, 0x31, 0x12, 0x24, 0x01), Utc(2024, 12, 31, 12, 0, 0)},
        {"day 365 of 2023", Utc(2024, 1, 1, 0, 0, 1), Bcd(0x01, 0x00, 0x00, 0x01, 0x01, 0x24, 0x01),
         Utc(2024, 1, 1, 0, 0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BcdDateTime got{};
        // A non-zero marker, so that a conversion which cleared or filled the byte would be
        // noticed. BcdToSeconds then runs with the marker still in place.
        got.unused = 0xAB;
        SecondsToBcd(c.seconds, got);
        ExpectBcd(got, c.bcd);
        EXPECT_EQ(got.unused, 0xAB) << "byte 4 belongs to the caller";
        // Compared as unsigned 32-bit, because stamps after January 2038, such as the last second
        // of 2099, do not fit a signed one.
        EXPECT_EQ(static_cast<std::uint32_t>(BcdToSeconds(got)), c.back);
    }
}

TEST(Calendar, UncheckedFieldsAndClampedMonth) {
    const std::uint32_t base = Utc(2024, 3, 5, 14, 7, 0);
    // Seconds 0x99 unpack to 99 and are simply added, so 14:07 plus 99 seconds comes out as
    // 14:08:39.
    EXPECT_EQ(
        static_cast<std::uint32_t>(BcdToSeconds(Bcd(0x99, 0x07, 0x14, 0x05, 0x03, 0x24, 0x01))),
        base + 99);
    // Day 31 of April runs into May.
    EXPECT_EQ(static_cast<std::uint32_t>(BcdToSeconds(Bcd(0, 0, 0, 0x31, 0x04, 0x24, 0x01))),
              Utc(2024, 5, 1, 0, 0, 0));
    // Month 0 adds no months; months past 12 count as December.
    EXPECT_EQ(static_cast<std::uint32_t>(BcdToSeconds(Bcd(0, 0, 0, 0x01, 0x00, 0x24, 0x01))),
              Utc(2024, 1, 1, 0, 0, 0));
    // These unpack to 13, 99 and 15 * 10 + 15 = 165, all above 12.
    for (std::uint8_t month : {0x13, 0x99, 0xFF}) {
        EXPECT_EQ(static_cast<std::uint32_t>(BcdToSeconds(Bcd(0, 0, 0, 0x01, month, 0x24, 0x01))),
                  Utc(2024, 12, 1, 0, 0, 0))
            << int{month};
    }
}

// Every day of the codec's range, at two times of day, against the C library.
// Every day an unsigned stamp can name; the packed form, whose century is 19 or 20, up to 2099.
TEST(Calendar, ExactInverseOverTheWholeRange) {
    // Exclusive bound: from this stamp on the packed form folds back a century, so the round trip
    // no longer holds.
    const std::uint32_t bcdEnd = Utc(2100, 1, 1, 0, 0, 0);
    // The counter is 64-bit because a 32-bit product would wrap and the loop would never end. The
    // last day reached is 49710, which the stamp range covers only up to 06:28:15.
    for (std::uint64_t day = 0; day * 86400u <= 0xFFFFFFFFu; ++day) {
        // Midnight, 01:02:03 and the last second of the day, so both edges of each day are tried.
        for (std::uint64_t offset : {0u, 3723u, 86399u}) {
            // On the last day 23:59:59 is past the range and would wrap to a stamp in 1970 if it
            // were cast.
            if (day * 86400u + offset > 0xFFFFFFFFu) continue;
            const auto s = static_cast<std::uint32_t>(day * 86400u + offset);
            if (s < bcdEnd) {
                BcdDateTime bcd{};
                SecondsToBcd(s, bcd);
                ASSERT_EQ(static_cast<std::uint32_t>(BcdToSeconds(bcd)), s);
            }
            const std::time_t t = s;
            std::tm oracle{};
            gmtime_r(&t, &oracle);
            const WallClock c = SecondsToWallClock(s);
            ASSERT_EQ(c.year, oracle.tm_year + 1900) << s;
            ASSERT_EQ(c.month, oracle.tm_mon + 1) << s;
            ASSERT_EQ(c.day, oracle.tm_mday) << s;
            ASSERT_EQ(c.hour, oracle.tm_hour) << s;
            ASSERT_EQ(c.minute, oracle.tm_min) << s;
            ASSERT_EQ(c.second, oracle.tm_sec) << s;
            ASSERT_EQ(c.weekday, oracle.tm_wday) << s;
            // Weekday and day of the year follow struct tm: Sunday is 0 and 1 January is 0.
            ASSERT_EQ(c.yearDay, oracle.tm_yday) << s;
            ASSERT_EQ(WallClockToSeconds(c), s);
        }
    }
}

// Formatting must not depend on the local zone, so these tests run under one that would expose it.
// TZ belongs to the whole process, so it is put back afterwards.
class WallClockFormat : public ::testing::Test {
protected:
    // A zone with daylight saving, given as a rule so no zone database is needed.
    void SetUp() override {
        const char* old = std::getenv("TZ");
        hadTz_ = old != nullptr;
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (hadTz_) oldTz_ = old;
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
    // Runs after a failed assertion too, so the zone does not leak into later tests. tzset makes
    // the C library take up the restored value.
    void TearDown() override {
        if (hadTz_)
            ::setenv("TZ", oldTz_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Keeps an unset TZ apart from an empty one, which the C library does not treat alike.
    bool hadTz_ = false;
    std::string oldTz_;
};

// Under the fixture's rule, 02:30 on 31 March 2024 does not exist and 02:30 on 27 October comes
// twice; a detour through local time could shift either. %j counts from 1: 31 + 29 + 5 = 065.
TEST_F(WallClockFormat, ShowsTheCalendarFieldsAsRecorded) {
    struct Case {
        const char* name;
        std::uint32_t seconds;
        const char* pattern;
        const char* text;
    } cases[] = {
        {"table form", Utc(2024, 3, 5, 14, 7, 9), "%d/%m/%y %H:%M:%S", "05/03/24 14:07:09"},
        {"summary form", Utc(2024, 3, 5, 14, 7, 9), "%d/%m/%Y %H:%M:%S", "05/03/2024 14:07:09"},
        {"in the spring-forward gap", Utc(2024, 3, 31, 2, 30, 0), "%Y-%m-%d %H:%M",
         "2024-03-31 02:30"},
        {"in the autumn repeat", Utc(2024, 10, 27, 2, 30, 0), "%H:%M", "02:30"},
        {"after 2038", Utc(2040, 6, 1, 12, 0, 0), "%Y-%m-%d %H:%M:%S", "2040-06-01 12:00:00"},
        {"last stamp", 0xFFFFFFFFu, "%Y-%m-%d %H:%M:%S", "2106-02-07 06:28:15"},
        {"weekday", Utc(2024, 3, 5, 0, 0, 0), "%a %j", "Tue 065"},
        {"epoch", 0, "%d/%m/%Y", "01/01/1970"},
        {"empty pattern", 1000, "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatWallClock(c.seconds, c.pattern), c.text) << c.name;
}

// The numeric fields are written without strftime; they must read exactly as strftime writes them.
TEST_F(WallClockFormat, NumericFieldsMatchStrftime) {
    // Besides the numeric fields, these cover an escaped percent, the %p text field and a lone
    // percent at the end, where the expected text is whatever strftime itself gives.
    const char* patterns[] = {
        "%d/%m/%y %H:%M:%S", "%d/%m/%Y %H:%M:%S", "%Y-%m-%d", "100%% %S%%", "%H:%M %p", "%", "x%"};
    // The step is 90 days, 29 minutes and 37 seconds, so samples drift through the time of day as
    // well as the seasons. The 64-bit counter keeps the last addition from wrapping.
    for (std::uint64_t t = 0; t <= 0xFFFFFFFFull; t += 7777777) {
        for (std::uint32_t seconds : {static_cast<std::uint32_t>(t), 0xFFFFFFFFu}) {
            const WallClock c = SecondsToWallClock(seconds);
            std::tm fields{};
            fields.tm_year = c.year - 1900;
            fields.tm_mon = c.month - 1;
            fields.tm_mday = c.day;
            fields.tm_hour = c.hour;
            fields.tm_min = c.minute;
            fields.tm_sec = c.second;
            fields.tm_wday = c.weekday;
            fields.tm_yday = c.yearDay;
            fields.tm_isdst = -1;
            for (const char* pattern : patterns) {
                char expected[200];
                const std::size_t n = std::strftime(expected, sizeof expected, pattern, &fields);
                // Built from the returned length, since the buffer's contents are not defined when
                // strftime returns 0.
                ASSERT_EQ(FormatWallClock(seconds, pattern), std::string(expected, n))
                    << pattern << " at " << seconds;
            }
        }
    }
}

// Each %Y grows from two characters to four. One gives 60 + 4 = 64, which still fits; the long run
// does not, and the result is empty rather than cut short.
TEST_F(WallClockFormat, OverlongResultIsEmpty) {
    const std::string pattern(60, 'x');
    EXPECT_EQ(FormatWallClock(1000, (pattern + "%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y").c_str()),
              "");
    EXPECT_EQ(FormatWallClock(1000, (pattern + "%Y").c_str()).size(), 64u);
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

// Fields have fixed widths, so signs, padding blanks and missing zeros are refused even where a
// lenient number reader would take them. The optional keeps a refusal apart from the epoch, whose
// valid value is 0.
TEST(ParseWallClock, ExactShapeAndExistingDates) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> seconds;
    } cases[] = {
        {"1970-01-01 00:00:00", 0u},
        {"2024-02-29 23:59:59", 1709251199u},
        {"2106-02-07 06:28:15", 0xFFFFFFFFu},
        {"2106-02-07 06:28:16", std::nullopt},  // past what 32 bits hold
        {"1969-12-31 23:59:59", std::nullopt},
        {"2023-02-29 00:00:00", std::nullopt},
        {"2024-04-31 00:00:00", std::nullopt},
        {"2024-03-05 24:00:00", std::nullopt},
        {"2024-03-05 14:60:00", std::nullopt},
        {"2024-3-5 14:07:09", std::nullopt},
        {"2024-03-05 14:07:09x", std::nullopt},
        {"2024-03-05T14:07:09", std::nullopt},
        {"+024-03-05 14:07:09", std::nullopt},
        {"2024-03-05  4:07:09", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseWallClock(c.text), c.seconds) << c.text;
}

// A table's ISO cell read into its parts, so that a window or a document shows it in its own
// form; anything else is left alone.
TEST(ReadIsoCell, DatesTimesAndDays) {
    // Midnight of the cell's day; a time in the cell adds to it, 09:00 being 32400 seconds.
    const std::uint32_t day = WallClockToSeconds({2026, 1, 5, 0, 0, 0, 0, 0});
    // For refused cells the later columns are fillers and are not compared. Without a time, any
    // text after the separator lands in rest, as "Mon" does; a separator with nothing after it is
    // refused.
    const struct {
        const char* cell;
        bool read;
        std::uint32_t seconds;
        bool hasTime, hasSeconds;
        char between;
        const char* rest;
    } cases[] = {
        {"2026-01-05", true, day, false, false, ' ', ""},
        {"2026-01-05 Mon", true, day, false, false, ' ', "Mon"},
        {"2026-01-05 09:00", true, day + 9 * 3600, true, false, ' ', ""},
        {"2026-01-05\n09:00:30", true, day + 9 * 3600 + 30, true, true, '\n', ""},
        {"2026-02-30 09:00", false, 0, false, false, ' ', ""},  // no such day
        {"2026-01-05 25:00", false, 0, false, false, ' ', ""},  // no such hour
        {"2026-01-05T09:00", false, 0, false, false, ' ', ""},  // not the tables' shape
        {"2026-01-05 ", false, 0, false, false, ' ', ""},
        {"05/01/2026 09:00", false, 0, false, false, ' ', ""},
        {"1650", false, 0, false, false, ' ', ""},
        {"", false, 0, false, false, ' ', ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const std::optional<IsoCell> read = ReadIsoCell(c.cell);
        ASSERT_EQ(read.has_value(), c.read);
        // Past the assertion above, an empty result is an expected refusal, and there is nothing
        // to dereference.
        if (!read) continue;
        EXPECT_EQ(read->seconds, c.seconds);
        EXPECT_EQ(read->hasTime, c.hasTime);
        EXPECT_EQ(read->hasSeconds, c.hasSeconds);
        EXPECT_EQ(read->between, c.between);
        EXPECT_EQ(read->rest, c.rest);
    }
}

}  // namespace
}  // namespace kelvo

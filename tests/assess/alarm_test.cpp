// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Alarm rules on their boundaries: the delay passed by one record and not, a threshold touched,
// a return inside the hysteresis, a gap, a stretch still on, time summed over periods, real time
// across a daylight-saving change, and the rules' faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assess/alarms.h"

namespace kelvo {
namespace {

// Midnight exactly, a multiple of 86400, so tests add hours and minutes as plain seconds. The
// weekday matters too: the occupied-hours test needs a day inside Mon-Fri.
constexpr std::uint32_t kMonday = 1767571200;  // 2026-01-05 00:00:00 on the logger's clock

// A minute a record: temperature `runs[k].second` for `runs[k].first` minutes, one run after
// another, from 08:00.
DisplaySampleSet Minutes(const std::vector<std::pair<int, float>>& runs,
                         std::uint32_t start = kMonday + 8 * 3600) {
    // The time runs on from one run to the next, so a set from here has no gap inside it. Humidity
    // 50 and CO2 600 stay fixed; the CO2 alarm test relies on that 600.
    DisplaySampleSet set;
    set.header.recordIntervalS = 60;
    std::uint32_t t = start;
    for (const auto& [minutes, value] : runs)
        for (int m = 0; m < minutes; ++m, t += 60) set.samples.push_back({t, value, 50, 600});
    // The count is 16 bits wide, so runs must add up to at most 65535 records; the longest set
    // here has 1490.
    set.header.recordCount = static_cast<std::uint16_t>(set.samples.size());
    return set;
}

// Callers give the keys after the channel, each ending in a newline so that more can be appended.
// The check is EXPECT because ASSERT cannot be used in a function that returns a value; after a
// failed parse the test goes on with whatever the profile holds.
Profile Rule(const std::string& keys) {
    Profile p;
    const Result read = ParseProfile("[alarm warm]\nchannel = temperature\n" + keys, "t.ini", p);
    EXPECT_TRUE(read.ok) << read.Reason();
    return p;
}

TEST(Alarms, SingleOnItsDelayAndHysteresis) {
    const std::string above8 =
        "compare = above\nthreshold = 8\ntype = single\ndelay_minutes = 30\n";
    // With threshold 8 and hysteresis 0.5 a stretch goes on until the value is down to 7.5. One
    // minute at 7.8 therefore joins its neighbours, 20 + 1 + 20 = 41 minutes, while one at exactly
    // 7.5 splits them into two stretches of 20, neither more than 30.
    const struct {
        const char* what;
        std::string keys;
        std::vector<std::pair<int, float>> runs;
        // An empty list means no alarm. Comparing whole lists checks the number of alarms as well
        // as their lengths.
        std::vector<std::int64_t> durations;  // of the alarms raised, in minutes
    } cases[] = {
        {"30 minutes is not more than 30", above8, {{5, 5}, {30, 9}, {5, 5}}, {}},
        {"31 minutes is", above8, {{5, 5}, {31, 9}, {5, 5}}, {31}},
        {"at the threshold is not above it", above8, {{40, 8}}, {}},
        {"inclusive: at it is", above8 + "inclusive = yes\n", {{40, 8}}, {40}},
        {"two stretches of 20 each raise none", above8, {{20, 9}, {1, 7.8f}, {20, 9}}, {}},
        {"inside the hysteresis it goes on",
         above8 + "hysteresis = 0.5\n",
         {{20, 9}, {1, 7.8f}, {20, 9}, {3, 7}},
         {41}},
        {"past the hysteresis it ends",
         above8 + "hysteresis = 0.5\n",
         {{20, 9}, {1, 7.5f}, {20, 9}},
         {}},
        {"below",
         "compare = below\nthreshold = 2\ntype = single\ndelay_minutes = 30\n",
         {{10, 4}, {45, 1.5f}, {10, 4}},
         {45}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Profile p = Rule(c.keys);
        const std::vector<Alarm> alarms = EvaluateAlarms(Minutes(c.runs), p);
        std::vector<std::int64_t> minutes;
        for (const Alarm& a : alarms) minutes.push_back(a.durationS / 60);
        EXPECT_EQ(minutes, c.durations);
    }
    // What an alarm says: its start, end, when the delay passed, its extreme.
    const Profile p = Rule(above8);
    // One stretch of 10 + 1 + 25 = 36 minutes from 08:05, its peak a single record 10 minutes in.
    std::vector<std::pair<int, float>> runs{{5, 5}, {10, 9}, {1, 9.6f}, {25, 9}, {5, 5}};
    const std::vector<Alarm> alarms = EvaluateAlarms(Minutes(runs), p);
    // Stops the test here if the count is wrong, since the lines below index the first alarm.
    ASSERT_EQ(alarms.size(), 1u);
    const std::uint32_t start = kMonday + 8 * 3600 + 5 * 60;
    EXPECT_EQ(alarms[0].start, start);
    // The end is one interval past the last record beyond the threshold: that record is at minute
    // 35, and its minute runs to 36.
    EXPECT_EQ(alarms[0].end, std::optional<std::uint32_t>(start + 36 * 60));
    EXPECT_EQ(alarms[0].raised, start + 30 * 60);
    // Compared as float because the sample was stored as 9.6f, which is not the double 9.6.
    EXPECT_FLOAT_EQ(static_cast<float>(alarms[0].extreme), 9.6f);
    EXPECT_EQ(alarms[0].extremeAt, start + 10 * 60);
    EXPECT_EQ(alarms[0].Key(), "warm@2026-01-05T08:05:00");
    // Still on at the newest record: no end.
    const std::vector<Alarm> on = EvaluateAlarms(Minutes({{5, 5}, {40, 9}}), p);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_FALSE(on[0].end.has_value());
    // The newest record counts its whole interval, so 40 records make 40 minutes, not 39.
    EXPECT_EQ(on[0].durationS, 40 * 60);
}

TEST(Alarms, AGapEndsAStretch) {
    // The delay is shorter than either stretch of 20 minutes, so each must raise its own alarm;
    // bridging the gap would leave only one.
    const Profile p = Rule("compare = above\nthreshold = 8\ntype = single\ndelay_minutes = 15\n");
    DisplaySampleSet set = Minutes({{20, 9}});
    const DisplaySampleSet later = Minutes({{20, 9}}, kMonday + 10 * 3600);
    set.samples.insert(set.samples.end(), later.samples.begin(), later.samples.end());
    const std::vector<Alarm> alarms = EvaluateAlarms(set, p);
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_TRUE(alarms[0].endedByGap);
    EXPECT_EQ(alarms[0].durationS, 20 * 60);
    // The end is 08:20, a minute after the last record before the gap, not 10:00 when records
    // resume.
    EXPECT_EQ(alarms[0].end, std::optional<std::uint32_t>(kMonday + 8 * 3600 + 20 * 60));
    EXPECT_FALSE(alarms[1].end.has_value());
}

TEST(Alarms, CumulativeOverPeriods) {
    const std::string rule =
        "compare = above\nthreshold = 8\ntype = cumulative\ndelay_minutes = 60\n";
    // In the two-day cases the second stretch starts 40 + 1400 = 1440 minutes after the first, so
    // no 24 hours hold more than 40 minutes beyond. Without a period both count, 80 in all.
    const struct {
        const char* what;
        std::string keys;
        std::vector<std::pair<int, float>> runs;
        std::vector<std::int64_t> durations;
    } cases[] = {
        {"30 and 30 is not more than 60", rule, {{30, 9}, {10, 5}, {30, 9}}, {}},
        {"30 and 31 is", rule, {{30, 9}, {10, 5}, {31, 9}}, {61}},
        {"40 a day for two days: within a day none",
         rule + "period_hours = 24\n",
         {{40, 9}, {1440 - 40, 5}, {40, 9}, {10, 5}},
         {}},
        {"and over the records one", rule, {{40, 9}, {1440 - 40, 5}, {40, 9}, {10, 5}}, {80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int64_t> minutes;
        for (const Alarm& a : EvaluateAlarms(Minutes(c.runs), Rule(c.keys)))
            minutes.push_back(a.durationS / 60);
        EXPECT_EQ(minutes, c.durations);
    }
    // The raised time is on the clock, not in counted minutes: 30 beyond, 10 back and 30 beyond
    // put it 70 minutes after 08:00, though only 60 have counted.
    const std::vector<Alarm> alarms =
        EvaluateAlarms(Minutes({{30, 9}, {10, 5}, {31, 9}}), Rule(rule));
    ASSERT_EQ(alarms.size(), 1u);
    // Raised in the last minute of the second excursion: 30 + 30 minutes beyond by then.
    EXPECT_EQ(alarms[0].raised, kMonday + 8 * 3600 + 70 * 60);
    EXPECT_FALSE(alarms[0].end.has_value());
}

// Spring forward: the logger's wall clock (its zone known) skips 02:00-03:00; the records are a
// minute apart in real time, so 50 minutes beyond are 50 minutes, not 1 h 50.
TEST(Alarms, RealTimeAcrossADaylightSavingChange) {
    const std::uint32_t wall0 = 1774744200;  // 2026-03-29 00:30 on the wall clock
    DisplaySampleSet set;
    set.header.recordIntervalS = 60;
    for (int m = 0; m < 120; ++m) {
        const std::int64_t instant = std::int64_t{wall0} - 3600 + 60 * m;  // UTC+1 until 02:00
        // The offset changes 5400 s after the start, at record 90: record 89 reads 01:59 and
        // record 90 reads 03:00.
        const std::uint32_t wall =
            static_cast<std::uint32_t>(instant + (instant >= wall0 - 3600 + 5400 ? 7200 : 3600));
        // Warm from record 70, 01:40 on the wall clock, to the last record at 03:29.
        set.samples.push_back({wall, m >= 70 ? 9.0f : 5.0f, 50, 600});
        // One instant for each sample, in the same order, gives the real time that the wall clock
        // alone cannot.
        set.instants.push_back(instant);
    }
    const Profile p = Rule("compare = above\nthreshold = 8\ntype = single\ndelay_minutes = 60\n");
    // Wall time would make the stretch 110 minutes and raise this alarm; the 50 real minutes stay
    // under 60. The 45-minute rule below shows that the stretch is still seen.
    EXPECT_TRUE(EvaluateAlarms(set, p).empty());
    const Profile shorter =
        Rule("compare = above\nthreshold = 8\ntype = single\ndelay_minutes = 45\n");
    const std::vector<Alarm> alarms = EvaluateAlarms(set, shorter);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].durationS, 50 * 60);
}

TEST(Alarms, OccupiedHoursOnly) {
    Profile p;
    ASSERT_TRUE(ParseProfile("[timetable]\ndays = Mon-Fri\nhours = 09:00-17:00\n"
                             "[alarm stuffy]\nchannel = co2\ncompare = above\nthreshold = 500\n"
                             "type = single\ndelay_minutes = 30\noccupied_only = yes\n",
                             "t.ini", p)
                    .ok);
    // CO2 600 from 08:00 to 09:40: only the 40 minutes from 09:00 count.
    const std::vector<Alarm> alarms = EvaluateAlarms(Minutes({{100, 5}}), p);
    ASSERT_EQ(alarms.size(), 1u);
    // CO2 is above 500 from the first record at 08:00, yet the alarm starts with the first
    // occupied one; counting from 08:00 would give 100 minutes.
    EXPECT_EQ(alarms[0].start, kMonday + 9 * 3600);
    EXPECT_EQ(alarms[0].durationS, 40 * 60);
}

TEST(Alarms, FaultyRulesAreSaid) {
    // After the first row, each text is a whole rule with a single fault, so the reason can only
    // be about that fault.
    const struct {
        const char* text;
        const char* said;
    } cases[] = {
        {"[alarm]\n", "name the alarm"},
        {"[alarm a]\nchannel = co2\ncompare = above\nthreshold = 1\ntype = single\n",
         "'delay_minutes' is required"},
        {"[alarm a]\nchannel = pressure\ncompare = above\nthreshold = 1\ntype = single\n"
         "delay_minutes = 1\n",
         "channel: expected temperature or humidity"},
        {"[alarm a]\nchannel = co2\ncompare = over\nthreshold = 1\ntype = single\n"
         "delay_minutes = 1\n",
         "compare: expected above or below, not 'over'"},
        {"[alarm a]\nchannel = co2\ncompare = above\nthreshold = 1\ntype = single\n"
         "delay_minutes = -1\n",
         "delay_minutes: expected a number from 0"},
        {"[alarm a]\nchannel = co2\ncompare = above\nthreshold = 1\ntype = single\n"
         "delay_minutes = 1\nperiod_hours = 24\n",
         "'period_hours' goes with a cumulative alarm"},
        {"[alarm a]\nchannel = co2\ncompare = above\nthreshold = 1\ntype = cumulative\n"
         "delay_minutes = 1\nhysteresis = 2\n",
         "'hysteresis' goes with a single alarm"},
        {"[alarm a]\nchannel = co2\ncompare = above\nthreshold = 1\ntype = single\n"
         "delay_minutes = 1\nrepeat = yes\n",
         "repeat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh profile for each text, so nothing read from one reaches the next.
        Profile p;
        const Result read = ParseProfile(c.text, "t.ini", p);
        EXPECT_FALSE(read.ok);
        // Looks for a part of the reason, so the words around it may change without breaking the
        // test.
        EXPECT_NE(read.Reason().find(c.said), std::string::npos) << read.Reason();
    }
}

}  // namespace
}  // namespace kelvo

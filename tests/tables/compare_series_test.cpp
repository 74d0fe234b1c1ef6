// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tables/compare_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvo {
namespace {

// Checks how logged series are laid on one shared time grid, read at a given moment, built from
// raw samples and given a value range. The grid cases write series by hand, pass them to
// BuildCompareGrid and compare start, step and each point. The CompareSource tests begin one stage
// earlier, with samples that go through MakeCompareSource and SeriesOf, and one of them carries
// the result on to the grid. Throughout, NaN marks a place without a value, and the cases spell it
// kNone.
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
constexpr int kMaxSamplesForTests = 65536;  // the chart's capacity

// Times and values pair up by index, so both lists need the same length. The per-record intervals
// stay empty, which leaves the one interval to speak for the whole series.
CompareSeries Series(std::uint32_t interval, std::vector<std::uint32_t> times,
                     std::vector<float> values) {
    return {"s", interval, std::move(times), std::move(values), {}};
}

// A series whose value is its own time: whatever the grid, an exact point reads its time.
CompareSeries Ramp(std::uint32_t interval, std::uint32_t count) {
    // Times begin at 0 and end at (count - 1) * interval. A float holds whole numbers exactly up
    // to 2^24, so the largest ramp used here, ending at 99999, loses nothing in the cast.
    CompareSeries s{"ramp", interval, {}, {}, {}};
    for (std::uint32_t i = 0; i < count; ++i) {
        s.times.push_back(i * interval);
        s.values.push_back(static_cast<float>(i * interval));
    }
    return s;
}

struct GridCase {
    const char* what;
    std::vector<CompareSeries> series;
    std::uint32_t start, step;
    // The length of each inner list is also the expected grid count, so a case whose lists differ
    // in length cannot pass.
    std::vector<std::vector<float>> expected;  // per series, per grid point
};

class CompareGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(CompareGridTest, PlacesEverySeriesOnOneAxis) {
    const GridCase& c = GetParam();
    const CompareGrid grid = BuildCompareGrid(c.series, kMaxSamplesForTests);
    EXPECT_EQ(grid.start, c.start);
    EXPECT_EQ(grid.step, c.step);
    // The sizes are asserted, not just expected, because the loops below index both sides by them.
    ASSERT_EQ(grid.values.size(), c.expected.size());
    for (std::size_t n = 0; n < c.expected.size(); ++n) {
        ASSERT_EQ(grid.values[n].size(), c.expected[n].size()) << "series " << n;
        ASSERT_EQ(grid.count, static_cast<int>(c.expected[n].size()));
        for (std::size_t i = 0; i < c.expected[n].size(); ++i) {
            // NaN is unequal even to itself, so an expected gap has to be tested with isnan; a
            // float comparison would fail on a correct result.
            const float want = c.expected[n][i], got = grid.values[n][i];
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << "series " << n << " point " << i << ": " << got;
            else
                EXPECT_FLOAT_EQ(got, want) << "series " << n << " point " << i;
        }
    }
}

// In "offset", grid point 60 lies halfway between the records at 30 and 90, so 10 and 20 give 15,
// while 0 and 120 lie outside that series and stay empty. In the missing-records case the step
// from 60 to 240 is 180 s, more than the 60 s interval, so 120 and 180 are not filled. A span of 0
// to 100 at step 60 needs a third point at 120, and the lone record at 100 falls on none of the
// three.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareGridTest,
    ::testing::Values(
        GridCase{"aligned",
                 {Series(60, {0, 60, 120}, {1, 2, 3}), Series(60, {0, 60, 120}, {4, 5, 6})},
                 0,
                 60,
                 {{1, 2, 3}, {4, 5, 6}}},
        // Loggers started at different seconds: the later one is read between its records.
        GridCase{"offset",
                 {Series(60, {0, 60, 120}, {0, 6, 12}), Series(60, {30, 90}, {10, 20})},
                 0,
                 60,
                 {{0, 6, 12}, {kNone, 15, kNone}}},
        GridCase{"missing records leave a gap",
                 {Series(60, {0, 60, 240, 300}, {1, 2, 5, 6})},
                 0,
                 60,
                 {{1, 2, kNone, kNone, 5, 6}}},
        GridCase{"the finest interval sets the step",
                 {Series(120, {0, 120, 240}, {0, 12, 24}),
                  Series(60, {0, 60, 120, 180, 240}, {1, 1, 1, 1, 1})},
                 0,
                 60,
                 {{0, 6, 12, 18, 24}, {1, 1, 1, 1, 1}}},
        GridCase{"runs at different times lie side by side",
                 {Series(60, {0, 60}, {1, 2}), Series(60, {240, 300}, {3, 4})},
                 0,
                 60,
                 {{1, 2, kNone, kNone, kNone, kNone}, {kNone, kNone, kNone, kNone, 3, 4}}},
        GridCase{"a missing reading is not interpolated across",
                 {Series(60, {0, 60, 120}, {1, kNone, 3}), Series(30, {0, 30}, {0, 0})},
                 0,
                 30,
                 {{1, kNone, kNone, kNone, 3}, {0, 0, kNone, kNone, kNone}}},
        GridCase{"a span that is not a whole number of steps is still covered",
                 {Series(60, {0, 60}, {0, 6}), Series(60, {100}, {9})},
                 0,
                 60,
                 {{0, 6, kNone}, {kNone, kNone, kNone}}},
        GridCase{"one record", {Series(60, {500}, {7})}, 500, 60, {{7}}},
        GridCase{"an empty series beside one with records",
                 {Series(60, {}, {}), Series(60, {0, 60}, {1, 2})},
                 0,
                 60,
                 {{kNone, kNone}, {1, 2}}}),
    [](const ::testing::TestParamInfo<GridCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a case name, so "one record"
        // becomes "one_record". The names must also stay distinct after this replacement.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(CompareGrid, NothingToShow) {
    EXPECT_EQ(BuildCompareGrid({}, kMaxSamplesForTests).count, 0);
    // A series without records still gets its own, empty, entry in values, so indexes into the
    // grid keep matching indexes into the input.
    const CompareGrid grid = BuildCompareGrid({Series(60, {}, {})}, kMaxSamplesForTests);
    EXPECT_EQ(grid.count, 0);
    ASSERT_EQ(grid.values.size(), 1u);
    EXPECT_TRUE(grid.values[0].empty());
}

// A year of one-second records cannot have a point each: the step widens, the grid still
// covers the whole span within the cap, and a point on a record reads that record.
TEST(CompareGrid, LongSpansWidenTheStepWithinTheCap) {
    // With 100000 records the caps force different steps: two points need a step of at least 99999
    // to reach the last record, and 1000 points need at least 101, since 999 steps of 100 end at
    // 99900.
    for (const int cap : {2, 3, 1000, 65536}) {
        const CompareSeries ramp = Ramp(1, 100000);
        const CompareGrid grid = BuildCompareGrid({ramp}, cap);
        SCOPED_TRACE(cap);
        EXPECT_LE(grid.count, cap);
        EXPECT_GE(
            static_cast<std::uint64_t>(grid.step) * static_cast<std::uint64_t>(grid.count - 1),
            99999u);
        for (int i = 0; i < grid.count; ++i) {
            const float v = grid.values[0][static_cast<std::size_t>(i)];
            // The last grid point may lie past the final record at 99999, where the ramp has
            // nothing to read, so only points up to it are compared.
            if (grid.TimeAt(i) <= 99999) {
                EXPECT_FLOAT_EQ(v, static_cast<float>(grid.TimeAt(i)));
            }
        }
    }
}

TEST(CompareReading, TheNearestRecordWithinAnInterval) {
    const CompareSeries s = Series(60, {100, 160, 220, 900}, {1, 2, 3, 4});
    struct Case {
        std::uint32_t at;
        bool found;
        std::uint32_t time;
    };
    // At 130 the records at 100 and 160 are equally near and the earlier one wins; 131 goes to the
    // later. The reach is one interval, inclusive: 40 is 60 s before the first record and is
    // found, 39 is not. 560 sits midway between 220 and 900, 340 s from both, so it finds nothing.
    for (const Case& c :
         {Case{100, true, 100}, Case{129, true, 100}, Case{130, true, 100}, Case{131, true, 160},
          Case{40, true, 100}, Case{39, false, 0}, Case{280, true, 220}, Case{281, false, 0},
          Case{560, false, 0}, Case{900, true, 900}, Case{961, false, 0}}) {
        const CompareReading r = ReadingAt(s, c.at);
        EXPECT_EQ(r.found, c.found) << c.at;
        if (c.found) {
            EXPECT_EQ(r.time, c.time) << c.at;
        }
    }
    EXPECT_FALSE(ReadingAt(Series(60, {}, {}), 0).found);
}

TEST(CompareSource, SortsAndKeepsTheFirstOfEachTime) {
    // Two samples share time 60. The one with 500 ppm comes first in the input and must survive
    // the sort, so the outcome depends on input order among equal times.
    const CompareSource source = MakeCompareSource(
        "f", kDevType, 60,
        {{120, 20, 50, 400}, {60, 21, 50, 500}, {60, 22, 50, 600}, {180, 23, 50, 700}});
    ASSERT_EQ(source.samples.size(), 3u);
    EXPECT_EQ(source.samples[0].time, 60u);
    EXPECT_FLOAT_EQ(source.samples[0].co2, 500);
    EXPECT_EQ(source.samples[2].time, 180u);
}

// An archive span of a 60 s download and a 300 s one: each stretch is judged by its own records'
// interval, so the slower one is a line and a real gap in the faster one is still a gap.
TEST(CompareSource, EachRecordWithItsOwnInterval) {
    std::vector<DisplaySample> samples;
    std::vector<std::uint16_t> intervals;
    for (std::uint32_t t : {0u, 60u, 120u, 300u, 360u}) {  // a 180 s gap at 60 s
        samples.push_back({t, 20.0f, 50.0f, 400.0f + static_cast<float>(t)});
        intervals.push_back(60);
    }
    for (std::uint32_t t : {660u, 960u, 1260u}) {
        samples.push_back({t, 20.0f, 50.0f, 400.0f + static_cast<float>(t)});
        intervals.push_back(300);
    }
    // Given out of order, as a clock set back leaves them: the intervals follow their samples.
    std::swap(samples[1], samples[6]);
    std::swap(intervals[1], intervals[6]);
    const CompareSource source =
        MakeCompareSource("span", kDevType, 60, std::move(samples), std::move(intervals));
    const CompareSeries co2 = SeriesOf(source, kCurveCo2, Celsius);
    // In time order, index 1 is the record at 60 s and index 6 the one at 960 s. Had only the
    // samples been sorted, the swapped intervals would show here as 300 and 60.
    ASSERT_EQ(co2.intervals.size(), 8u);
    EXPECT_EQ(co2.intervals[1], 60u);
    EXPECT_EQ(co2.intervals[6], 300u);
    EXPECT_EQ(co2.intervalS, 60u) << "the grid takes the finest";
    const CompareGrid grid = BuildCompareGrid({co2}, kMaxSamplesForTests);
    EXPECT_EQ(grid.step, 60u);
    // Point 3 is 180 s, between the records at 120 and 300. Point 13 is 780 s, between 660 and
    // 960: two fifths of the way from 1060 to 1360 ppm gives 1180.
    EXPECT_TRUE(std::isnan(grid.values[0][3])) << "180 s after a 60 s record is a gap";
    EXPECT_FLOAT_EQ(grid.values[0][13], 400.0f + 780.0f) << "within the 300 s stretch, a line";
    EXPECT_TRUE(ReadingAt(co2, 1000).found) << "a 300 s record reads within its interval";
}

TEST(CompareSource, SeriesOfAChannel) {
    const std::vector<DisplaySample> samples = {
        {0, 20, 50, 400}, {60, 25, 0, 500}, {120, 30, 60, 600}, {900, 35, 70, 700}};
    // An interval of 0 means none is known, so it is worked out from the records. Their spacings
    // are 60, 60 and 780 s, and the result has to be 60.
    const CompareSource source = MakeCompareSource("f", kDevType, 0, samples);
    const CompareSeries f = SeriesOf(source, kCurveTemperature, Fahrenheit);
    EXPECT_EQ(f.intervalS, 60u) << "taken from the usual spacing, not the gap";
    EXPECT_FLOAT_EQ(f.values[0], 68.0f);
    const CompareSeries dew = SeriesOf(source, kCurveDewPoint, Celsius);
    EXPECT_TRUE(std::isnan(dew.values[1])) << "no dew point at 0 %RH";
    EXPECT_FALSE(std::isnan(dew.values[0]));
    // A kind that measures nothing gives no values rather than zeros.
    const CompareSeries none = SeriesOf(MakeCompareSource("g", 0, 60, samples), kCurveCo2, Celsius);
    for (float v : none.values) EXPECT_TRUE(std::isnan(v));
    const CompareSeries logged =
        SeriesOf(MakeCompareSource("h", kDevType, 300, samples), kCurveCo2, Celsius);
    EXPECT_EQ(logged.intervalS, 300u) << "the logger's own interval wins";
}

TEST(CompareRange, HoldsEverySeriesOfTheChannel) {
    const std::vector<CompareSeries> series = {Series(60, {0, 60}, {-12.5f, 18}),
                                               Series(60, {0}, {41.25f})};
    for (const Curve channel : {kCurveTemperature, kCurveDewPoint, kCurveCo2}) {
        // The lowest and highest values sit in different series, so a range taken from just one of
        // them fails. Only containment is asked for, which leaves room for rounding the ends
        // outward.
        const CurveRange r = CompareRange(series, channel);
        EXPECT_LE(r.min, -12.5f) << channel;
        EXPECT_GE(r.max, 41.25f) << channel;
    }
    const CurveRange humidity = CompareRange({Series(60, {0}, {73})}, kCurveHumidity);
    EXPECT_EQ(humidity.min, 0);
    EXPECT_EQ(humidity.max, 100);
}

}  // namespace
}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/record_fixtures.h"
#include "tables/display_samples.h"
#include "tables/record_tables.h"

namespace kelvo {
namespace {

using test::MakeRecordSet;

// Checks the path from raw logger records to what the screen draws: conversion to display samples,
// alarm flags and the filter built on them, units and dew point, then the ranges and grid of the
// curves. Expected numbers are mostly literals in case tables, compared as formatted text where
// the last shown digit matters. The dry-air test instead recomputes the dew point rule step by
// step and compares it over a whole grid of readings.
TEST(DisplaySamples, ConversionAndAlarms) {
    // A reading is time, CO2, then temperature and humidity in hundredths, so 2345 becomes 23.45.
    // Taken as a signed 16-bit number, 65000 would come out as -5.36.
    const auto set =
        MakeRecordSet({{100, 1000, 2345, 5012}, {160, 1001, 65000, 0}, {220, 999, 0, 10000}});
    const DisplaySampleSet d = ConvertRecordSet(*set);
    ASSERT_EQ(d.samples.size(), 3u);
    EXPECT_FLOAT_EQ(d.samples[0].co2, 1000.0f);
    EXPECT_FLOAT_EQ(d.samples[0].temperature, 23.45f);
    EXPECT_FLOAT_EQ(d.samples[0].humidity, 50.12f);
    EXPECT_EQ(FormatTwoDecimals(d.samples[1].temperature), "650.00") << "readings are unsigned";
    const AlarmFlags alarms = ComputeAlarmFlags(d);
    EXPECT_EQ(alarms.flags, (std::vector<std::uint8_t>{0, 1, 0}))
        << "equal to the alarm value is no alarm";
    EXPECT_EQ(alarms.count, 1);
    EXPECT_EQ(ShownSamples(alarms, AlarmRecords), std::vector<int>{1});
    EXPECT_EQ(ShownSamples(alarms, AllRecords), (std::vector<int>{0, 1, 2}));
}

TEST(DisplaySamples, CountBeyondTheCapIsCut) {
    auto set = MakeRecordSet({});
    // Only the count is raised; no readings are supplied, so the 20000 samples come from the count
    // and the cap alone.
    set->recordCount = 30000;
    EXPECT_EQ(ConvertRecordSet(*set).samples.size(), 20000u);
}

// For 25 degrees and 50 %RH the sum is log10(50) - 2 + 7.5 * 25 / 262.3 + 0.66077 = 1.0746, and
// (1.0746 - 0.66077) * 237.3 / (8.16077 - 1.0746) gives 13.86, or 56.94 in Fahrenheit.
TEST(DisplaySamples, UnitsAndDewPointToTheLastDigit) {
    struct Case {
        float celsius, humidity;
        TemperatureUnit unit;
        const char* temperature;
        const char* dewPoint;
    } cases[] = {
        {0.0f, 50.0f, Fahrenheit, "32.00", "15.52"},
        {23.45f, 50.12f, Fahrenheit, "74.21", "54.45"},
        {25.0f, 50.0f, Celsius, "25.00", "13.86"},
        {25.0f, 50.0f, Fahrenheit, "77.00", "56.94"},
        {20.0f, 60.0f, Celsius, "20.00", "12.00"},
        {21.5f, 0.0f, Celsius, "21.50", ""},          // log10(0): no dew point, and no "nan" either
        {23.05f, 5.07f, Celsius, "23.05", "-18.42"},  // dry air: one rounding of the sum
    };
    for (const auto& c : cases) {
        // The sample is in Celsius whatever the unit; the unit changes temperature and dew point,
        // while humidity and CO2 must pass through as they are.
        const CurveValues v = DisplayValues({0, c.celsius, c.humidity, 400.0f}, c.unit);
        EXPECT_EQ(FormatTwoDecimals(v[kCurveTemperature]), c.temperature) << c.celsius;
        EXPECT_EQ(FormatTwoDecimals(v[kCurveDewPoint]), c.dewPoint)
            << c.celsius << "/" << c.humidity;
        EXPECT_FLOAT_EQ(v[kCurveHumidity], c.humidity);
        EXPECT_FLOAT_EQ(v[kCurveCo2], 400.0f);
    }
    EXPECT_EQ(FormatWhole(1234), "1234");
    EXPECT_EQ(FormatWhole(999.6f), "1000");
}

// Dry air, where an early rounding shows: every reading pair of the logger below 10 %RH against
// the rule worked in double precision with its two roundings to single precision.
TEST(DisplaySamples, DewPointOfDryAirRoundsOnce) {
    int differing = 0;
    std::string first;
    for (int centiDegrees = -2000; centiDegrees <= 5000; centiDegrees += 5) {
        for (int centiPercent = 1; centiPercent < 1000; ++centiPercent) {
            const float t = static_cast<float>(centiDegrees / 100.0);
            const float rh = static_cast<float>(centiPercent / 100.0);
            const double td = t;
            // The first of the two roundings to float is here, the second is on the finished sum
            // below. Rounding any part of that sum separately could move the last shown digit.
            const float l = static_cast<float>(std::log10(static_cast<double>(rh)));
            const float a = static_cast<float>(static_cast<double>(l) - 2.0 +
                                               (7.5 * td / (td + 237.3) + 0.66077));
            const double rule = (a - 0.66077) * 237.3 / (8.16077 - a);
            const std::string expected = FormatTwoDecimals(static_cast<float>(rule));
            const std::string shown = FormatTwoDecimals(DewPoint(t, rh));
            // The increment sits behind the &&, so only mismatches count, and only the first is
            // described. One check at the end then reports on all 1401 * 999 pairs.
            if (shown != expected && differing++ == 0)
                first = std::to_string(t) + " C, " + std::to_string(rh) + " %RH: " + shown +
                        " instead of " + expected;
        }
    }
    EXPECT_EQ(differing, 0) << first;
}

std::vector<CurveValues> Values(std::initializer_list<CurveValues> v) {
    return v;
}

// Curves are numbered 0 temperature, 1 humidity, 2 dew point, 3 CO2, the order of the values in
// each sample. With three quantities, temperature and humidity share a range: 26.8 and 57.5 both
// end on 0 to 100. With two, 9.5 degrees gets 0 to 10. A CO2 peak of 400 under an alarm of 1000
// still gives 0 to 1000, which keeps the alarm value in range.
TEST(DisplaySamples, CurveRanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<CurveValues> shown;
        int alarm;
        int quantities;
        int curve;
        CurveRange expected;
    } cases[] = {
        // The worked example: temperature and humidity end on one shared range.
        {"example temp",
         Values({{21.3f, 41.0f, 10.0f, 450}, {26.8f, 57.5f, 15.0f, 1380}}),
         1000,
         3,
         0,
         {0, 100}},
        {"example humidity",
         Values({{21.3f, 41.0f, 10.0f, 450}, {26.8f, 57.5f, 15.0f, 1380}}),
         1000,
         3,
         1,
         {0, 100}},
        {"example co2",
         Values({{21.3f, 41.0f, 10.0f, 450}, {26.8f, 57.5f, 15.0f, 1380}}),
         1000,
         3,
         3,
         {0, 1400}},
        {"dew point on the temperature axis",
         Values({{21.3f, 41.0f, 10.0f, 450}}),
         1000,
         3,
         2,
         {0, 100}},
        {"max 9.5", Values({{9.5f, 0, 0, 0}}), 0, 2, 0, {0, 10}},
        {"max 20.05", Values({{20.05f, 0, 0, 0}}), 0, 2, 0, {0, 20}},
        {"min -12.3", Values({{-12.3f, 0, 0, 0}}), 0, 2, 0, {-20, 0}},
        {"min -55", Values({{-55.0f, 0, 0, 0}}), 0, 2, 0, {-50, 0}},
        {"dew point widens temperature", Values({{5.0f, 0, -25.0f, 0}}), 0, 2, 0, {-30, 10}},
        {"co2 below the alarm", Values({{0, 0, 0, 400}}), 1000, 3, 3, {0, 1000}},
        {"humidity below 50", Values({{0, 30.0f, 0, 0}}), 0, 2, 1, {0, 50}},
        {"not a number moves nothing",
         Values({{nan, nan, nan, nan}, {12.0f, 20.0f, 5.0f, 300}}),
         0,
         2,
         0,
         {0, 20}},
        {"nothing shown", {}, 0, 3, 3, {0, 100}},
    };
    for (const auto& c : cases) {
        const auto ranges = ComputeCurveRanges(c.shown, c.alarm, c.quantities);
        EXPECT_FLOAT_EQ(ranges[c.curve].min, c.expected.min) << c.name;
        EXPECT_FLOAT_EQ(ranges[c.curve].max, c.expected.max) << c.name;
    }
}

// The span is one less than the samples shown, but at least 10: 100 samples give 99, 5 give 10.
// The step follows the count, not that minimum, so 5 samples have step 4; it jumps from 10 to 100
// between 100 and 101 samples.
TEST(DisplaySamples, TimeAxis) {
    struct Case {
        int shown;
        float span;
        int step;
    } cases[] = {{0, 10, 1},    {1, 10, 1},      {5, 10, 4},         {11, 10, 10},
                 {100, 99, 10}, {101, 100, 100}, {20000, 19999, 100}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(TimeSpan(c.shown), c.span) << c.shown;
        EXPECT_EQ(InitialTimeGridStep(c.shown), c.step) << c.shown;
    }
}

}  // namespace
}  // namespace kelvo

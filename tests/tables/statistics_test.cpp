// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tables/statistics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/record_fixtures.h"
#include "tables/record_tables.h"

namespace kelvo {
namespace {

using test::At;
using test::MakeRecordSet;
using test::Reading;

// Checks the statistics of a record set: extremes, mean, deviation and mean kinetic temperature
// per channel, the time CO2 spends above given levels, and the panels that show these figures. The
// early tests use evenly spaced readings, where counting records and weighing time agree. The
// later ones fill the sample, interval and alarm lists directly to mix downloads, leave gaps and
// turn the clock back. Expected values are worked out by hand or summed in the test itself, and
// the event list is checked against the totals for the same level.
const std::uint32_t kT0 = At(2024, 3, 5, 14, 7, 9);

// The interval is fixed at 60 s, so readings passed here should be a minute apart unless a gap is
// wanted.
DisplaySampleSet Set(const std::vector<Reading>& readings, std::uint16_t alarm = 1000) {
    return ConvertRecordSet(*MakeRecordSet(readings, alarm, 60));
}

// CO2 runs as the readings' values, one a minute; temperature and humidity steady.
std::vector<Reading> Co2Series(const std::vector<std::uint16_t>& ppm) {
    std::vector<Reading> readings;
    // The value at index i is recorded at kT0 + 60 * i, which lets the cases name an event's start
    // by its index.
    for (std::size_t i = 0; i < ppm.size(); ++i)
        readings.push_back({kT0 + 60u * static_cast<std::uint32_t>(i), ppm[i], 2000, 5000});
    return readings;
}

TEST(Statistics, ChannelsOverEveryRecord) {
    // 20.00, 22.00, 24.00 degrees: mean 22, population deviation sqrt(8/3).
    const DisplaySampleSet set = Set({{kT0, 800, 2000, 5000},
                                      {kT0 + 60, 1200, 2400, 4000},
                                      {kT0 + 120, 900, 2200, 0}});  // humidity 0: no dew point
    // The empty list asks for no extra CO2 levels; the logger's own alarm value is evaluated all
    // the same.
    const RecordStatistics s = ComputeStatistics(set, Celsius, {});
    const ChannelStatistics& t = s.channels[kCurveTemperature];
    EXPECT_EQ(t.count, 3);
    EXPECT_FLOAT_EQ(t.min, 20.0f);
    EXPECT_EQ(t.minTime, kT0);
    EXPECT_FLOAT_EQ(t.max, 24.0f);
    EXPECT_EQ(t.maxTime, kT0 + 60);
    EXPECT_NEAR(t.mean, 22.0, 1e-9);
    // The squared distances from 22 are 4, 4 and 0; dividing by all 3 values, not by 2, gives
    // about 1.633.
    EXPECT_NEAR(t.standardDeviation, std::sqrt(8.0 / 3.0), 1e-6);
    EXPECT_EQ(s.channels[kCurveDewPoint].count, 2);
    // A value that cannot be computed is counted as missing and stays out of count, mean and
    // deviation.
    EXPECT_EQ(s.channels[kCurveDewPoint].missing, 1) << "the dew point at 0 %RH is left out";
    EXPECT_EQ(s.channels[kCurveCo2].maxTime, kT0 + 60);

    const RecordStatistics f = ComputeStatistics(set, Fahrenheit, {});
    EXPECT_NEAR(f.channels[kCurveTemperature].min, 68.0, 1e-4);
    EXPECT_NEAR(f.channels[kCurveTemperature].mean, 71.6, 1e-4);
    // A deviation is a difference, so conversion scales it by 1.8 without adding 32: 1.633 becomes
    // 2.939. The mean takes both steps, 22 * 1.8 + 32 = 71.6.
    EXPECT_NEAR(f.channels[kCurveTemperature].standardDeviation, 1.8 * std::sqrt(8.0 / 3.0), 1e-4);
    EXPECT_NEAR(f.mkt, s.mkt * 1.8 + 32, 1e-4) << "MKT in the chosen unit";
}

TEST(Statistics, SmallAndSteadySets) {
    const RecordStatistics one = ComputeStatistics(Set({{kT0, 500, 2150, 4000}}), Celsius, {});
    EXPECT_EQ(one.channels[kCurveTemperature].count, 1);
    EXPECT_EQ(one.channels[kCurveTemperature].standardDeviation, 0);
    EXPECT_NEAR(one.mkt, 21.5, 1e-9) << "one value: the MKT is that value";
    // The first occurrence of a repeated extreme.
    const RecordStatistics steady =
        ComputeStatistics(Set(Co2Series({700, 700, 700, 700})), Celsius, {});
    EXPECT_EQ(steady.channels[kCurveCo2].minTime, kT0);
    EXPECT_EQ(steady.channels[kCurveCo2].maxTime, kT0);
    EXPECT_EQ(steady.channels[kCurveCo2].standardDeviation, 0);
    // The level asked for equals the logger's alarm value, so it does not get an entry of its own.
    // That entry exists even without records, and its share is 0 instead of a division by zero.
    const RecordStatistics none = ComputeStatistics(Set({}), Celsius, {1000});
    EXPECT_EQ(none.channels[kCurveCo2].count, 0);
    EXPECT_FALSE(none.hasMkt);
    EXPECT_EQ(none.thresholds[0].shareAbove, 0);
    // With no values the cell shows a dash, not a zero that could pass for a measurement.
    EXPECT_EQ(BuildStatisticsTable(none).Cell(0, 1), "-");
}

// The window's panel: the "Left out" row only where something was left out (a dew point at
// 0 %RH), the times on two lines, and the period on one.
TEST(Statistics, PanelRows) {
    // Collects the first column, which holds the row labels, so the rows can be compared as one
    // list.
    auto labels = [](const TextTable& table) {
        std::vector<std::string> out;
        for (std::size_t r = 0; r < table.Rows(); ++r) out.emplace_back(table.Cell(r, 0));
        return out;
    };
    const std::vector<std::string> plain = {"Min",  "Min at", "Max",    "Max at",
                                            "Mean", "SD",     "Values", "MKT"};
    const RecordStatistics whole =
        ComputeStatistics(Set({{kT0, 500, 2150, 4000}, {kT0 + 60, 600, 2200, 4100}}), Celsius, {});
    EXPECT_EQ(labels(BuildStatisticsPanel(whole)), plain);
    // Row 1 is "Min at" and column 1 is the temperature, whose lowest value, 21.50, is the first
    // record.
    EXPECT_EQ(BuildStatisticsPanel(whole).Cell(1, 1),
              FormatWallClock(kT0, "%Y-%m-%d") + "\n" + FormatWallClock(kT0, "%H:%M:%S"));
    const RecordStatistics dry =
        ComputeStatistics(Set({{kT0, 500, 2150, 0}, {kT0 + 60, 600, 2200, 4100}}), Celsius, {});
    std::vector<std::string> withLeftOut = plain;
    // end() - 1 puts the new label before the last one, so "Left out" stands between "Values" and
    // "MKT".
    withLeftOut.insert(withLeftOut.end() - 1, "Left out");
    EXPECT_EQ(labels(BuildStatisticsPanel(dry)), withLeftOut);
    const TextTable window = BuildWindowPanel(whole, kT0, kT0 + 60);
    EXPECT_EQ(window.Cell(0, 0), "Period");
    EXPECT_EQ(window.Cell(0, 3), FormatWallClock(kT0 + 60, "%Y-%m-%d %H:%M:%S"));
    // The window panel has the same rows as the plain one, with the period added on top.
    EXPECT_EQ(window.Rows(), plain.size() + 1);
}

// The worked value: 20 and 30 degrees at 10000 K give ln(2 / (e^(-10000/293.15) +
// e^(-10000/303.15))) and an MKT of 26.26 degrees, above the plain mean of 25.
TEST(Statistics, MeanKineticTemperature) {
    double mkt = 0;
    ASSERT_TRUE(MeanKineticTemperature({20.0f, 30.0f}, Celsius, 10000, mkt));
    // The two exponents are -34.112 and -32.987. The negated logarithm of their mean exponential
    // is 33.399, and 10000 / 33.399 = 299.41 K, or 26.26 degrees. The warmer value dominates the
    // exponential mean, which lifts the result above 25.
    const double expected =
        10000 / -std::log((std::exp(-10000 / 293.15) + std::exp(-10000 / 303.15)) / 2) - 273.15;
    EXPECT_NEAR(mkt, expected, 1e-9);
    EXPECT_NEAR(mkt, 26.26, 0.01);
    // 68 and 86 degrees Fahrenheit are the same 20 and 30 Celsius, so the result must be the same
    // temperature, converted back.
    ASSERT_TRUE(MeanKineticTemperature({68.0f, 86.0f}, Fahrenheit, 10000, mkt));
    EXPECT_NEAR(mkt, expected * 1.8 + 32, 1e-4);
    // A NaN is left out, and with nothing left to average the function reports failure, as it does
    // for an empty list.
    EXPECT_FALSE(MeanKineticTemperature({NAN}, Celsius, 10000, mkt));
    EXPECT_FALSE(MeanKineticTemperature({}, Celsius, 10000, mkt));
}

TEST(Statistics, TimeAboveCo2Levels) {
    // In the second case 1200 is one event and 1100, 1300 another: 3 of 5 records above, a share
    // of 0.6, and the longest run has 2 records from index 3. A start index of -1 marks a case
    // without events.
    const struct {
        const char* name;
        std::vector<std::uint16_t> ppm;
        int level;
        int recordsAbove, events, longestRecords;
        int longestStartIndex;
        float peak;
    } cases[] = {
        {"equal is not above", {1000, 1000, 1000}, 1000, 0, 0, 0, -1, 0},
        {"events at the first and last record",
         {1200, 900, 900, 1100, 1300},
         1000,
         3,
         2,
         2,
         3,
         1300},
        {"one long event", {1001, 1002, 1003, 1004}, 1000, 4, 1, 4, 0, 1004},
        {"equal runs: the first is the longest", {1100, 900, 1100, 900}, 1000, 2, 2, 1, 0, 1100},
        {"never above", {400, 500}, 1400, 0, 0, 0, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The logger alarm of 5000 lies above every value used, so it stays a separate entry at
        // index 0 and the level under test is found at index 1.
        const RecordStatistics s =
            ComputeStatistics(Set(Co2Series(c.ppm), 5000), Celsius, {c.level});
        ASSERT_EQ(s.thresholds.size(), 2u);
        EXPECT_TRUE(s.thresholds[0].loggerAlarm);
        const ThresholdStatistics& t = s.thresholds[1];
        EXPECT_EQ(t.ppm, c.level);
        EXPECT_EQ(t.recordsAbove, c.recordsAbove);
        // Each record stands for the 60 s after it, so even a single record above the level counts
        // as a full minute.
        EXPECT_EQ(t.secondsAbove, 60u * static_cast<unsigned>(c.recordsAbove));
        EXPECT_DOUBLE_EQ(t.shareAbove, static_cast<double>(c.recordsAbove) / c.ppm.size());
        EXPECT_EQ(t.events, c.events);
        EXPECT_EQ(t.longestRecords, c.longestRecords);
        EXPECT_EQ(t.longestSeconds, 60u * static_cast<unsigned>(c.longestRecords));
        // Without an event there is no meaningful start to compare.
        if (c.longestStartIndex >= 0) {
            EXPECT_EQ(t.longestStart, kT0 + 60u * static_cast<unsigned>(c.longestStartIndex));
        }
        EXPECT_FLOAT_EQ(t.peak, c.peak);

        // The report's event list tells the same story, event by event.
        const std::vector<Co2Event> events = Co2Events(Set(Co2Series(c.ppm), 5000), c.level);
        ASSERT_EQ(static_cast<int>(events.size()), c.events);
        int records = 0, longest = 0;
        float peak = 0;
        for (const Co2Event& e : events) {
            // An event ends one interval after its last record, not at that record: two records a
            // minute apart last 120 s.
            EXPECT_EQ(e.end - e.start, 60u * static_cast<unsigned>(e.records));
            EXPECT_EQ(e.seconds, e.end - e.start);
            records += e.records;
            longest = std::max(longest, e.records);
            peak = std::max(peak, e.peak);
        }
        EXPECT_EQ(records, c.recordsAbove);
        EXPECT_EQ(longest, c.longestRecords);
        EXPECT_FLOAT_EQ(peak, c.peak);
        EXPECT_EQ(BuildEventTable(events).Rows(), events.size());
    }
}

TEST(Statistics, LevelsListTheLoggerAlarmFirstAndOnce) {
    // The alarm value leads and its repetition in the list is dropped, as is the second 1400. The
    // others keep the order given, so 1400 stays before 800.
    const std::vector<ThresholdStatistics> levels = ThresholdLevels(1000, {1400, 1000, 800, 1400});
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].ppm, 1000);
    EXPECT_TRUE(levels[0].loggerAlarm);
    EXPECT_EQ(levels[1].ppm, 1400);
    EXPECT_EQ(levels[2].ppm, 800);
}

// Time, not records: gaps end events, a clock set back ends them too, and records from
// downloads of other intervals and alarm values each count with their own. Expected figures
// worked out by hand from the rule.
TEST(Statistics, TimeAboveOverGapsAndMixedDownloads) {
    // Interval and alarm belong to the single sample, because neighbouring samples may come from
    // downloads with different settings.
    struct Sample {
        std::uint32_t offset;  // seconds after kT0
        std::uint16_t co2, interval, alarm;
    };
    // A record stands for its own interval, or until the next record if that comes sooner. In the
    // gap case five records of 60 s make 300 s, and the later run of three is the longest with 180
    // s. In the 3600 s case the first record counts only 60 s, so 3 * 60 = 180 s are above and 240
    // s are covered. A time that repeats or goes back counts as a gap.
    const struct {
        const char* name;
        std::vector<Sample> samples;
        // -1 asks for no level and tests the logger alarm instead, where each record is held
        // against its own alarm value.
        int level;
        std::uint64_t secondsAbove, covered;
        int events, gaps;
        std::uint64_t longest;
        std::uint32_t longestStart;
    } cases[] = {
        {"a four-day gap inside an event: two events",
         {{0, 1500, 60, 1000},
          {60, 1500, 60, 1000},
          {345600, 1500, 60, 1000},
          {345660, 1500, 60, 1000},
          {345720, 1500, 60, 1000}},
         1200,
         300,
         300,
         2,
         1,
         180,
         345600},
        {"one and a half intervals still joins, more does not",
         {{0, 1500, 60, 1000}, {90, 1500, 60, 1000}, {181, 1500, 60, 1000}},
         1200,
         180,
         180,
         2,
         1,
         150,
         0},
        {"the clock set back ends the event",
         {{0, 1500, 60, 1000}, {60, 1500, 60, 1000}, {30, 1500, 60, 1000}, {90, 1500, 60, 1000}},
         1200,
         240,
         240,
         2,
         1,
         120,
         0},
        {"a time twice ends the event",
         {{0, 1500, 60, 1000}, {0, 1500, 60, 1000}},
         1200,
         120,
         120,
         2,
         1,
         60,
         0},
        {"60 s and 300 s downloads: each record its own interval",
         {{0, 1500, 60, 1000},
          {60, 1500, 60, 1000},
          {120, 1500, 300, 1000},
          {420, 1500, 300, 1000},
          {720, 900, 300, 1000}},
         1200,
         720,
         1020,
         1,
         0,
         720,
         0},
        {"a 3600 s record among 60 s ones stands until the next, not for its hour",
         {{0, 1500, 3600, 1000}, {60, 1500, 60, 1000}, {120, 1500, 60, 1000}, {180, 900, 60, 1000}},
         1200,
         180,
         240,
         1,
         0,
         180,
         0},
        {"the logger alarm of each record's own download",
         {{0, 1100, 60, 1000}, {60, 1100, 60, 1000}, {120, 1100, 60, 1200}, {180, 1300, 60, 1200}},
         -1,
         180,
         240,
         2,
         0,
         120,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplaySampleSet set;
        // The header can hold just one alarm and one interval, here those of the first sample; the
        // per-sample lists carry the real ones.
        set.header = {static_cast<std::uint16_t>(c.samples.size()), c.samples.front().alarm,
                      c.samples.front().interval, kT0};
        for (const Sample& s : c.samples) {
            // The three lists run in parallel, so each sample needs exactly one interval and one
            // alarm pushed with it.
            set.samples.push_back({kT0 + s.offset, 20.0f, 50.0f, static_cast<float>(s.co2)});
            set.intervals.push_back(s.interval);
            set.alarms.push_back(s.alarm);
        }
        const RecordStatistics stats = ComputeStatistics(
            set, Celsius, c.level < 0 ? std::vector<int>{} : std::vector{c.level});
        // The logger alarm is always entry 0, and a requested level that differs from it follows
        // at 1.
        const ThresholdStatistics& t = stats.thresholds[c.level < 0 ? 0 : 1];
        EXPECT_EQ(t.secondsAbove, c.secondsAbove);
        EXPECT_EQ(stats.coveredSeconds, c.covered);
        EXPECT_EQ(stats.gaps, c.gaps);
        EXPECT_EQ(t.events, c.events);
        EXPECT_EQ(t.longestSeconds, c.longest);
        EXPECT_EQ(t.longestStart, kT0 + c.longestStart);
        EXPECT_EQ(t.longestEnd - t.longestStart, t.longestSeconds) << "End - Start = Duration";
        // The share is taken of the covered seconds, so time lost in gaps does not dilute it.
        EXPECT_DOUBLE_EQ(t.shareAbove, static_cast<double>(c.secondsAbove) / c.covered);
        if (c.level > 0) {
            std::uint64_t summed = 0;
            for (const Co2Event& e : Co2Events(set, c.level)) {
                EXPECT_EQ(e.end - e.start, e.seconds);
                // An event's duration and its time above can differ. Records at 0 and 90 with 60 s
                // intervals form one event lasting 150 s, of which only 60 + 60 = 120 s are backed
                // by records. With the 60 s of the next event that adds up to the expected 180.
                summed += e.secondsAbove;
            }
            EXPECT_EQ(summed, c.secondsAbove) << "the event list adds up to the time above";
        }
    }
}

// Mean, deviation and MKT over time: each value weighs what its record stands for. Checked
// against the sums written out here, not against the code's own helpers.
TEST(Statistics, MeansWeighTime) {
    struct Part {
        int records;
        std::uint16_t interval;
        // Signed, since the third case goes down to -5.00 degrees.
        std::int16_t hundredths;  // temperature
    };
    const struct {
        const char* name;
        std::vector<Part> parts;  // one after the other, each record its interval after the last
    } cases[] = {
        {"10 at 60 s then 10 at 3600 s", {{10, 60, 2000}, {10, 3600, 3000}}},
        {"3600 s first, then 60 s", {{5, 3600, 1500}, {30, 60, 2500}}},
        {"three downloads", {{4, 300, 1800}, {20, 60, 2200}, {3, 900, -500}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplaySampleSet set;
        std::uint32_t t = kT0;
        std::vector<std::pair<double, double>> weighed;  // value, seconds
        for (const Part& part : c.parts)
            for (int i = 0; i < part.records; ++i) {
                set.samples.push_back({t, part.hundredths / 100.0f, 50.0f, 600.0f});
                set.intervals.push_back(part.interval);
                set.alarms.push_back(1000);
                weighed.emplace_back(part.hundredths / 100.0, part.interval);
                // Stepping by the record's own interval leaves neither gap nor overlap, so each
                // value's weight is exactly that interval.
                t += part.interval;
            }
        set.header = {static_cast<std::uint16_t>(set.samples.size()), 1000, 60, kT0};
        // Three sums in one pass: value times seconds, the seconds, and the weighted exponentials
        // for the MKT.
        double sum = 0, seconds = 0, boltzmann = 0;
        for (const auto& [v, w] : weighed) {
            sum += v * w;
            seconds += w;
            boltzmann += w * std::exp(-10000.0 / (v + 273.15));
        }
        // In the first case 600 s at 20 degrees and 36000 s at 30 give 1092000 / 36600 = 29.84,
        // where counting records would give 25.
        const double mean = sum / seconds;
        double squares = 0;
        // The deviation needs the finished mean, hence a second pass; its squares are weighted by
        // the same seconds.
        for (const auto& [v, w] : weighed) squares += w * (v - mean) * (v - mean);
        const RecordStatistics s = ComputeStatistics(set, Celsius, {});
        EXPECT_NEAR(s.channels[kCurveTemperature].mean, mean, 1e-5);
        EXPECT_NEAR(s.channels[kCurveTemperature].standardDeviation, std::sqrt(squares / seconds),
                    1e-5);
        EXPECT_NEAR(s.mkt, -10000.0 / std::log(boltzmann / seconds) - 273.15, 1e-5);
        EXPECT_EQ(s.coveredSeconds, static_cast<std::uint64_t>(seconds));
    }
    // The issue's own figures: 25.00 by records, 29.84 and an MKT of 29.90 by time.
    const RecordStatistics first = [] {
        DisplaySampleSet set;
        for (int i = 0; i < 20; ++i) {
            const bool hourly = i >= 10;
            // Ten records at 60 s fill 600 s, so the hourly ones start at 600 and the two parts
            // join without a gap.
            set.samples.push_back({kT0 + (hourly ? 600u + 3600u * (i - 10) : 60u * i),
                                   hourly ? 30.0f : 20.0f, 50.0f, 600.0f});
            set.intervals.push_back(hourly ? 3600 : 60);
        }
        set.header = {20, 1000, 60, kT0};
        return ComputeStatistics(set, Celsius, {});
    }();
    EXPECT_EQ(FormatFixed(first.channels[kCurveTemperature].mean, 2), "29.84");
    EXPECT_EQ(FormatFixed(first.mkt, 2), "29.90");
}

// Records of one regular download weigh alike: their figures are the plain ones, to the bit.
TEST(Statistics, ARegularDownloadKeepsItsPlainFigures) {
    // The remainders spread the readings without randomness: CO2 from 400 to 2299, temperature
    // from 15.00 to 25.99, humidity from 30.00 to 69.99. Humidity never reaches 0, so each record
    // has a dew point and all four channels use the same count.
    std::vector<Reading> readings;
    for (int i = 0; i < 997; ++i)
        readings.push_back({kT0 + 60u * static_cast<std::uint32_t>(i),
                            static_cast<std::uint16_t>(400 + (i * 37) % 1900),
                            static_cast<std::uint16_t>(1500 + (i * 13) % 1100),
                            static_cast<std::uint16_t>(3000 + (i * 7) % 4000)});
    const DisplaySampleSet set = Set(readings);
    const RecordStatistics s = ComputeStatistics(set, Celsius, {});
    for (int c = 0; c < kCurveCount; ++c) {
        SCOPED_TRACE(c);
        double sum = 0;
        std::vector<double> values;
        for (const DisplaySample& sample : set.samples) {
            // Takes the values in the units and float precision that are displayed and adds them
            // in record order; another order could change the last bits of the sum.
            const double v = DisplayValues(sample, Celsius, set.kind)[static_cast<std::size_t>(c)];
            values.push_back(v);
            sum += v;
        }
        const double mean = sum / static_cast<double>(values.size());
        double squares = 0;
        for (double v : values) squares += (v - mean) * (v - mean);
        // Deliberately an exact comparison. Multiplying each value by its 60 s and dividing by the
        // total again can round differently, so equal weights must leave the plain sum unchanged.
        EXPECT_EQ(s.channels[static_cast<std::size_t>(c)].mean, mean);
        EXPECT_EQ(s.channels[static_cast<std::size_t>(c)].standardDeviation,
                  std::sqrt(squares / static_cast<double>(values.size())));
    }
    std::vector<float> temperatures;
    for (const DisplaySample& sample : set.samples) temperatures.push_back(sample.temperature);
    double plain = 0;
    // The function taking a bare list gives each value the same weight, which makes it the
    // reference for a regular download.
    ASSERT_TRUE(MeanKineticTemperature(temperatures, Celsius, kDefaultActivationOverR, plain));
    EXPECT_EQ(s.mkt, plain);
}

}  // namespace
}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Calibrations: a correction applied from its valid-from time and not a second before, the newest
// one in force, the raw readings untouched, an overdue one found, and what the stores read back.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "core/calibration.h"
#include "health/calibration_applied.h"

namespace kelvo {
namespace {

constexpr std::uint32_t kMarch1 = 1772323200;  // 2026-03-01 00:00:00

// Every sample has the same values, 20, 50 and 800, so any difference in a result comes from a
// calibration. The count is also stored in 16 bits and must not exceed 65535.
DisplaySampleSet Minutes(std::uint32_t start, int count) {
    DisplaySampleSet set;
    set.header.recordIntervalS = 60;
    for (int i = 0; i < count; ++i)
        set.samples.push_back({start + 60 * static_cast<std::uint32_t>(i), 20.0f, 50.0f, 800.0f});
    set.header.recordCount = static_cast<std::uint16_t>(count);
    return set;
}

// `due` keeps its default here; the tests that need a due day set it themselves.
Calibration Of(CalibratedChannel channel, double offset, double gain, std::uint32_t validFrom,
               long long id) {
    Calibration c;
    c.id = id;
    c.channel = channel;
    c.offset = offset;
    c.gain = gain;
    c.validFrom = validFrom;
    // Cut down to midnight of the same day: a validFrom of kMarch1 + 60 gives kMarch1, so both CO2
    // corrections below carry the same date.
    c.calibrated = validFrom - validFrom % 86400;
    return c;
}

TEST(Calibration, AppliedFromItsTimeAndNotBefore) {
    // 23:58, 23:59, 00:00, 00:01, 00:02: the CO2 correction from midnight, the temperature's
    // (gain and offset) from 00:02, a second one for CO2 from 00:01 that replaces the first.
    const DisplaySampleSet raw = Minutes(kMarch1 - 120, 5);
    const std::vector<Calibration> calibrations{
        Of(CalibratedChannel::Co2, -23, 1, kMarch1, 1),
        Of(CalibratedChannel::Co2, -10, 1, kMarch1 + 60, 2),
        Of(CalibratedChannel::Temperature, 0.5, 1.02, kMarch1 + 120, 3)};
    const CalibratedSamples out = ApplyCalibrations(raw, calibrations);
    // Each correction starts from the raw value: 800 - 23 = 777 at midnight, then 800 - 10 = 790
    // from 00:01. Stacked on the first, the second would give 767.
    const float co2[] = {800, 800, 777, 790, 790};
    // The gain comes before the offset: 20 × 1.02 + 0.5 = 20.9. The other way round it would be
    // 20.91.
    const float temperature[] = {20, 20, 20, 20, 20.0f * 1.02f + 0.5f};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(out.set.samples[i].co2, co2[i]);
        EXPECT_FLOAT_EQ(out.set.samples[i].temperature, temperature[i]);
        EXPECT_FLOAT_EQ(out.set.samples[i].humidity, 50);
        // Set as soon as one channel of the record is corrected, so it begins at midnight with CO2
        // alone.
        EXPECT_EQ(out.corrected[i], i >= 2 ? 1 : 0);
        // The raw set is never touched.
        EXPECT_FLOAT_EQ(raw.samples[i].co2, 800);
    }
    ASSERT_EQ(out.applied.size(), 3u);
    EXPECT_EQ(out.applied[0].calibration.id, 3);  // by channel: temperature first
    // The first CO2 correction covers only the record at 00:00 before the second takes over for
    // 00:01 and 00:02.
    EXPECT_EQ(out.applied[1].samples, 1u);
    EXPECT_EQ(out.applied[2].samples, 2u);
    // A gain of 1 is left out of the text, while the temperature shows its gain as well as its
    // offset.
    EXPECT_EQ(out.Said(),
              "calibration of 2026-03-01 applied: temperature \u00d71.020 +0.5 \u00b0C; "
              "calibration of 2026-03-01 applied: CO2 \u221223 ppm; "
              "calibration of 2026-03-01 applied: CO2 \u221210 ppm");
    // Records that all lie before the first: raw, and nothing said to be applied.
    const CalibratedSamples before = ApplyCalibrations(Minutes(kMarch1 - 600, 3), calibrations);
    // The last of these records lies 480 seconds before midnight, so no calibration is in force
    // yet.
    EXPECT_FALSE(before.Any());
}

TEST(Calibration, OverdueIsTheNewestPastItsDay) {
    Calibration old = Of(CalibratedChannel::Co2, -5, 1, kMarch1 - 400 * 86400, 1);
    old.due = kMarch1 - 35 * 86400;
    // Takes over from `old` 30 days before March 1. The earlier one is past its day, but it no
    // longer counts because a newer one for the same channel is in force.
    Calibration renewed = Of(CalibratedChannel::Co2, -7, 1, kMarch1 - 30 * 86400, 2);
    renewed.due = kMarch1 + 335 * 86400;
    Calibration humidity = Of(CalibratedChannel::Humidity, 1.5, 1, kMarch1 - 400 * 86400, 3);
    humidity.due = kMarch1;
    const std::vector<Calibration> all{old, renewed, humidity};
    // Due on the day itself is not yet overdue; the day after it is.
    EXPECT_TRUE(OverdueCalibrations(all, kMarch1).empty());
    const auto overdue = OverdueCalibrations(all, kMarch1 + 86400);
    ASSERT_EQ(overdue.size(), 1u);
    EXPECT_EQ(overdue[0]->id, 3);
    EXPECT_EQ(OverdueText(*overdue[0]),
              "the humidity calibration of 2025-01-25 was due on 2026-03-01");
}

TEST(Calibration, PointsGiveTheCorrection) {
    double offset = 0, gain = 0;
    // A point is the reference first and the reading second, so 400 against 423 gives an offset of
    // 400 - 423 = -23. One point cannot determine a slope, and the gain stays 1.
    ASSERT_TRUE(FitCalibration({{400, 423}}, true, offset, gain));
    EXPECT_DOUBLE_EQ(offset, -23);
    EXPECT_DOUBLE_EQ(gain, 1);
    // Two points: the line through them.
    ASSERT_TRUE(FitCalibration({{400, 420}, {1000, 1040}}, true, offset, gain));
    // The gain is 600 / 620, about 0.968, and the offset about -6.45. Checking that each reading
    // lands on its reference avoids writing rounded constants here.
    EXPECT_NEAR(gain * 420 + offset, 400, 1e-9);
    EXPECT_NEAR(gain * 1040 + offset, 1000, 1e-9);
    // One reading for two different references leaves no line to draw, as the slope would divide
    // by zero.
    EXPECT_FALSE(FitCalibration({{400, 500}, {600, 500}}, true, offset, gain));
    EXPECT_FALSE(FitCalibration({}, false, offset, gain));
    // Without a gain to fit the same points are accepted: the differences of -100 and +100 cancel
    // out to an offset of 0.
    ASSERT_TRUE(FitCalibration({{400, 500}, {600, 500}}, false, offset, gain));
    EXPECT_DOUBLE_EQ(offset, 0);
}

TEST(Calibration, WhatIsKeptReadsBackOrIsRefused) {
    // Numbers that rounded text would alter, such as a gain with 17 significant digits; the
    // comparison below is exact, so the columns have to keep full precision.
    Calibration c = Of(CalibratedChannel::Temperature, -0.1, 1.0123456789012345, kMarch1, 4);
    c.points = {{20, 20.35}, {-18.5, -18.0000001}};
    c.due = kMarch1 + 86400 * 365;
    Calibration back;
    ASSERT_TRUE(CalibrationOfColumns(ColumnsOfCalibration(c), back));
    EXPECT_EQ(back, c);
    // Each entry spoils a single column. The lambdas capture nothing, which lets them convert to
    // plain function pointers.
    const struct {
        const char* what;
        void (*spoil)(CalibrationColumns&);
    } spoiled[] = {
        {"channel", [](CalibrationColumns& k) { k.channel = "pressure"; }},
        {"gain zero", [](CalibrationColumns& k) { k.gain = "0"; }},
        {"gain negative", [](CalibrationColumns& k) { k.gain = "-1"; }},
        {"gain huge", [](CalibrationColumns& k) { k.gain = "1e300"; }},
        {"gain text", [](CalibrationColumns& k) { k.gain = "one"; }},
        {"offset nan", [](CalibrationColumns& k) { k.offset = "nan"; }},
        {"offset inf", [](CalibrationColumns& k) { k.offset = "inf"; }},
        {"offset beyond the range", [](CalibrationColumns& k) { k.offset = "150"; }},
        {"offset empty", [](CalibrationColumns& k) { k.offset = ""; }},
        {"offset with a tail", [](CalibrationColumns& k) { k.offset = "1.5x"; }},
        {"points", [](CalibrationColumns& k) { k.points = "20:"; }},
        {"negative time", [](CalibrationColumns& k) { k.validFrom = -1; }},
        {"time past 2106", [](CalibrationColumns& k) { k.validFrom = 1LL << 33; }},
        {"due before made", [](CalibrationColumns& k) { k.due = k.calibrated - 86400; }},
    };
    for (const auto& s : spoiled) {
        SCOPED_TRACE(s.what);
        // Made anew from the good calibration each time, so the refusal can only be due to the one
        // column spoiled in this turn.
        CalibrationColumns columns = ColumnsOfCalibration(c);
        s.spoil(columns);
        EXPECT_FALSE(CalibrationOfColumns(columns, back));
    }
    // Points may be separated by a space or by a comma with spaces after it.
    EXPECT_EQ(ParsePointsText("400:412 1000:1019,  2000:2030"),
              (std::vector<CalibrationPoint>{{400, 412}, {1000, 1019}, {2000, 2030}}));
    // A correction that changes nothing is still spelled out, not left empty.
    EXPECT_EQ(CorrectionText(Of(CalibratedChannel::Co2, 0, 1, kMarch1, 1)), "CO2 \u00b10 ppm");
    // The same under a C locale with a decimal comma, as the window runs with the user's.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // Null means that the locale is not installed and nothing was changed, so that turn is
        // skipped instead of failing on such a machine.
        if (!std::setlocale(LC_NUMERIC, locale)) continue;
        SCOPED_TRACE(locale);
        EXPECT_EQ(CorrectionText(Of(CalibratedChannel::Humidity, -1.25, 0.98, kMarch1, 1)),
                  "humidity \u00d70.980 \u22121.25 %RH");
        EXPECT_EQ(CorrectionText(Of(CalibratedChannel::Co2, -23, 1, kMarch1, 1)),
                  "CO2 \u221223 ppm");
    }
    // The locale belongs to the whole process, so later tests would otherwise run under the last
    // one set here.
    std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
}  // namespace kelvo

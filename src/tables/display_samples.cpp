// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "display_samples.h"
#include "core/numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kelvo {

namespace {

// Converts stored records to physical and display units, and works out which samples are shown and
// the axis ranges they need. ConvertRecordSet builds the sample set, SliceSamples cuts a time
// window from it, and ComputeAlarmFlags marks samples for IsShown and ShownSamples. DisplayValues
// then gives the four curve values that ComputeCurveRanges takes as input. KindMask decides
// throughout what a kind measures; an unmeasured curve gets 0. The functions keep no state between
// calls.
constexpr float kFahrenheitFactor = 1.8f;  // single precision on purpose: it decides last digits
constexpr double kFahrenheitOffset = 32.0;
constexpr double kMagnusB = 237.3;
constexpr double kMagnusA = 7.5;
constexpr double kDewOffset = 0.66077;
// The sum of kMagnusA and kDewOffset. DewPoint depends on this: at 100 %RH the terms cancel and
// the air temperature comes back, apart from rounding.
constexpr double kDewDivisor = 8.16077;
constexpr float kEmptyRangeMax = 0.05f;
constexpr float kMinimumSpan = 0.005f;

// Step 5 of the range rule: whole tens with room, the bottom snapped to a tens below zero.
CurveRange RoundToTens(CurveRange r) {
    // Adding 9.9 before the division rounds up unless the value is on a ten already: 20 gives 29.9
    // and then 20, while 20.5 gives 30.4 and then 30.
    int hi = Trunc(r.max + 9.9) / 10 * 10;  // integer division: toward zero
    const int lo = Trunc(r.min - 9.9) / 10 * 10;
    if (hi - lo <= 10) hi = lo + 10;
    float min = 0;
    // A bottom above zero is drawn from 0, and one below -50 stops at -50. A minimum of -12 gives
    // lo = -20 and a bottom of -20.
    if (lo < 0) {
        if (lo < -40)
            min = -50;
        else if (lo < -30)
            min = -40;
        else if (lo < -20)
            min = -30;
        else if (lo < -10)
            min = -20;
        else
            min = -10;
    }
    return {min, static_cast<float>(hi)};
}

CurveRange RoundToHundreds(CurveRange r) {
    // As for tens: 1450 becomes 1549.9 and then 1500. A range that stays within one hundred is
    // opened to a full hundred.
    int hi = Trunc(r.max + 99.9) / 100 * 100;
    const int lo = Trunc(r.min - 99.9) / 100 * 100;
    if (hi - lo <= 100) hi = lo + 100;
    return {static_cast<float>(lo), static_cast<float>(hi)};
}

}  // namespace

int KindMask(int kind) {
    // Another kind measures nothing here, so its values come out as 0 and its quantity count as 0.
    return kind == kDevType ? kKind7Mask : 0;
}

int MeasuredQuantities(int kind) {
    return std::popcount(static_cast<unsigned>(KindMask(kind)));
}

DisplaySampleSet ConvertRecordSet(const RecordSet& set, int kind) {
    DisplaySampleSet out;
    out.header = HeaderInfo(set);
    // The cut comes before the resize, so the header's count, the samples and the reads from
    // set.records agree.
    out.header.recordCount = std::min<std::uint16_t>(out.header.recordCount, kMaxRecords);
    out.downloadTime = set.downloadTime;
    out.kind = kind;
    out.samples.resize(out.header.recordCount);
    for (std::size_t i = 0; i < out.samples.size(); ++i) {
        out.samples[i] = ToDisplaySample(set.records[i]);
    }
    return out;
}

DisplaySample ToDisplaySample(const MeasurementRecord& r) {
    // Temperature and humidity are stored in hundredths: 2345 becomes 23.45. The division is done
    // in double and rounded to float once.
    return {static_cast<std::uint32_t>(r.time), static_cast<float>(r.temperature / 100.0),
            static_cast<float>(r.humidity / 100.0), static_cast<float>(r.co2)};
}

DisplaySampleSet SliceSamples(const DisplaySampleSet& set, std::uint32_t from, std::uint32_t to) {
    DisplaySampleSet out;
    out.header = set.header;
    out.downloadTime = set.downloadTime;
    out.kind = set.kind;
    for (std::size_t i = 0; i < set.samples.size(); ++i) {
        const DisplaySample& s = set.samples[i];
        // Every sample is tested instead of stopping at the first one past `to`, because the clock
        // may have been set back and later records can fall inside the window again.
        if (s.time < from || s.time > to) continue;
        if (out.samples.empty())
            out.firstRecordNumber = set.firstRecordNumber + static_cast<std::uint32_t>(i);
        out.samples.push_back(s);
        // The per-sample vectors may be empty, so each is copied just where it has an entry; those
        // present stay aligned with the kept samples.
        if (i < set.intervals.size()) out.intervals.push_back(set.intervals[i]);
        if (i < set.alarms.size()) out.alarms.push_back(set.alarms[i]);
        if (i < set.instants.size()) out.instants.push_back(set.instants[i]);
    }
    out.header.recordCount = static_cast<std::uint16_t>(out.samples.size());
    return out;
}

AlarmFlags ComputeAlarmFlags(const DisplaySampleSet& set) {
    AlarmFlags alarms;
    alarms.flags.resize(set.samples.size());
    const float threshold = set.header.co2AlarmPpm;
    for (std::size_t i = 0; i < set.samples.size(); ++i) {
        // Strictly above: at an alarm value of 1000, a reading of 1000 is not flagged and 1001 is.
        alarms.flags[i] = set.samples[i].co2 > threshold ? 1 : 0;
        alarms.count += alarms.flags[i];
    }
    return alarms;
}

bool IsShown(const AlarmFlags& alarms, std::size_t sample, RecordFilter filter) {
    // A sample without a flag counts as no alarm, while AllRecords does not look at the flags.
    return filter == AllRecords || (sample < alarms.flags.size() && alarms.flags[sample]);
}

std::vector<int> ShownSamples(const AlarmFlags& alarms, RecordFilter filter) {
    std::vector<int> shown;
    shown.reserve(filter == AllRecords ? alarms.flags.size()
                                       : static_cast<std::size_t>(alarms.count));
    for (std::size_t i = 0; i < alarms.flags.size(); ++i)
        if (IsShown(alarms, i, filter)) shown.push_back(static_cast<int>(i));
    return shown;
}

float ToDisplayTemperature(float celsius, TemperatureUnit unit) {
    if (unit != Fahrenheit) return celsius;
    return static_cast<float>(static_cast<double>(celsius) * kFahrenheitFactor + kFahrenheitOffset);
}

float DewPoint(float t, float rh) {
    const float l = static_cast<float>(std::log10(static_cast<double>(rh)));
    const double td = t;
    // The sum is rounded to single precision once, as a whole: `l - 2` alone in float would round
    // early and move the last digit of dry air's dew point.
    const float a = static_cast<float>(static_cast<double>(l) - 2.0 +
                                       (kMagnusA * td / (td + kMagnusB) + kDewOffset));
    // At 25 °C and 50 %RH, a is about 1.0746 and the result about 13.86 °C. At 0 %RH the logarithm
    // is minus infinity, and the quotient of two infinities is not a number.
    return static_cast<float>((a - kDewOffset) * kMagnusB / (kDewDivisor - a));
}

CurveValues DisplayValues(const DisplaySample& s, TemperatureUnit unit, int kind) {
    CurveValues v{};
    const int mask = KindMask(kind);
    if (mask & kKindTemperature) v[kCurveTemperature] = ToDisplayTemperature(s.temperature, unit);
    if (mask & kKindHumidity) {
        v[kCurveHumidity] = s.humidity;
        if (mask & kKindTemperature)
            v[kCurveDewPoint] = ToDisplayTemperature(DewPoint(s.temperature, s.humidity), unit);
    }
    if (mask & kKindCo2) v[kCurveCo2] = s.co2;
    return v;
}

// Must agree with DisplayValues curve by curve, zeros for unmeasured channels included; an unknown
// curve also gives 0.
float DisplayValue(const DisplaySample& s, TemperatureUnit unit, int kind, int curve) {
    const int mask = KindMask(kind);
    switch (curve) {
        case kCurveTemperature:
            return mask & kKindTemperature ? ToDisplayTemperature(s.temperature, unit) : 0.0f;
        case kCurveHumidity:
            return mask & kKindHumidity ? s.humidity : 0.0f;
        case kCurveDewPoint:
            return (mask & kKindHumidity) && (mask & kKindTemperature)
                       ? ToDisplayTemperature(DewPoint(s.temperature, s.humidity), unit)
                       : 0.0f;
        case kCurveCo2:
            return mask & kKindCo2 ? s.co2 : 0.0f;
        default:
            return 0.0f;
    }
}

std::array<CurveRange, kCurveCount> ComputeCurveRanges(const std::vector<CurveValues>& shown,
                                                       int co2AlarmPpm, int measuredQuantities) {
    std::array<CurveRange, kCurveCount> r;
    // Bounds start around 0, so zero stays within the measured range however high the readings
    // are.
    r.fill({0.0f, kEmptyRangeMax});
    for (const CurveValues& v : shown) {
        for (int c = 0; c < kCurveCount; ++c) {
            // A value that is not a number compares false and never moves a bound.
            if (v[c] > r[c].max) r[c].max = v[c];
            if (v[c] < r[c].min) r[c].min = v[c];
        }
    }
    CurveRange& temp = r[kCurveTemperature];
    CurveRange& hum = r[kCurveHumidity];
    // The dew point widens the temperature range before rounding, since both are drawn against the
    // same axis.
    temp.max = std::max(temp.max, r[kCurveDewPoint].max);
    temp.min = std::min(temp.min, r[kCurveDewPoint].min);
    hum.min = std::clamp(hum.min, 0.0f, 100.0f);
    hum.max = std::clamp(hum.max, 0.0f, 100.0f);
    temp = RoundToTens(temp);
    hum = RoundToTens(hum);
    CurveRange co2 = r[kCurveCo2];
    // Raising the top to the alarm value keeps that level within the range even when the readings
    // stay below it.
    co2.max = std::max(co2.max, static_cast<float>(co2AlarmPpm));
    r[kCurveCo2] = RoundToHundreds(co2);
    // The test sees the rounded top: a highest reading of 40 stays at 40 and gives 0 to 50, while
    // 45 was rounded to 50 and gives 0 to 100.
    hum = {0.0f, hum.max < 50 ? 50.0f : 100.0f};
    if (measuredQuantities >= 3) {
        const CurveRange shared{std::min(temp.min, hum.min), std::max(temp.max, hum.max)};
        temp = hum = shared;
    }
    // Copied after the possible merge, so the dew point follows the shared range too.
    r[kCurveDewPoint] = temp;
    for (CurveRange& range : r)
        if (range.max - range.min < kMinimumSpan) range.max = range.min + 1;
    return r;
}

float TimeSpan(int shownCount) {
    // n points span n - 1 steps, with at least 10: one point gives 10, 101 points give 100.
    return static_cast<float>(std::max(shownCount - 1, 10));
}

int InitialTimeGridStep(int shownCount) {
    // Up to ten points the step covers the whole run, 7 for 8 points, and is never below 1, even
    // for none.
    if (shownCount <= 10) return std::max(shownCount - 1, 1);
    return shownCount <= 100 ? 10 : 100;
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/record_set.h"
#include "core/units.h"

namespace kelvo {

enum RecordFilter : int { AlarmRecords = 0, AllRecords = 1 };

inline constexpr int kCurveCount = 4;
enum Curve : int { kCurveTemperature = 0, kCurveHumidity = 1, kCurveDewPoint = 2, kCurveCo2 = 3 };
inline constexpr const char* kCurveNames[kCurveCount] = {"Temp", "Humi", "DP", "CO2"};

// What a logger kind measures.
inline constexpr int kKindTemperature = 0x01;
inline constexpr int kKindHumidity = 0x02;
inline constexpr int kKindCo2 = 0x40;
inline constexpr int kKind7Mask = kKindTemperature | kKindHumidity | kKindCo2;

// One record in physical units.
struct DisplaySample {
    std::uint32_t time;  // calendar seconds
    float temperature;   // degrees Celsius
    float humidity;      // percent RH
    float co2;           // ppm
};

// The record set as the record view shows it.
struct DisplaySampleSet {
    DeviceInfo header{};  // recordCount, co2AlarmPpm, recordIntervalS, startTime
    std::uint32_t downloadTime = 0;
    int kind = kDevType;
    std::vector<DisplaySample> samples;  // recordCount of them, at most 20000
    // Where the samples come from downloads with other settings (a span of the archive): each
    // sample's own interval and alarm value. Empty when all have the header's.
    std::vector<std::uint16_t> intervals;
    std::vector<std::uint16_t> alarms;
    // The number the first sample has in its file: a time window keeps the file's numbers.
    std::uint32_t firstRecordNumber = 1;
    // Each sample's real instant (UTC seconds) where a zone placed it, resolved once from the
    // whole download's order; empty when no zone is known.
    std::vector<std::int64_t> instants;
};

// Records further apart than this many of the earlier record's intervals (or not apart at all)
// have a gap between them: statistics end a run there, charts of several sets draw no line.
inline constexpr double kGapIntervals = 1.5;
inline bool IsGapAfter(std::uint64_t spacing, std::uint32_t interval) {
    return spacing == 0 || static_cast<double>(spacing) > kGapIntervals * interval;
}

inline std::uint32_t SampleInterval(const DisplaySampleSet& set, std::size_t sample) {
    return sample < set.intervals.size() ? set.intervals[sample] : set.header.recordIntervalS;
}
// The time a record stands for: its own interval, or until the next record where that comes
// sooner, so that records of downloads whose times interleave never count one stretch twice and
// covered time never exceeds the span. The last record, and one the clock went back from, stand
// for their interval.
inline std::uint32_t SampleStandsFor(const DisplaySampleSet& set, std::size_t sample) {
    const std::uint32_t interval = SampleInterval(set, sample);
    if (sample + 1 >= set.samples.size()) return interval;
    const std::uint32_t now = set.samples[sample].time, next = set.samples[sample + 1].time;
    return next > now && next - now < interval ? next - now : interval;
}
inline int SampleAlarm(const DisplaySampleSet& set, std::size_t sample) {
    return sample < set.alarms.size() ? set.alarms[sample] : set.header.co2AlarmPpm;
}

struct AlarmFlags {
    std::vector<std::uint8_t> flags;  // one per sample: 1 when CO2 is above the alarm value
    int count = 0;
};

struct CurveRange {
    float min;
    float max;
};

using CurveValues = std::array<float, kCurveCount>;

int KindMask(int kind);
int MeasuredQuantities(int kind);

// A count above the 20000 records a set can hold is cut to 20000. Every record file is of the one
// kind (kDevType); another is for the tables that show what such a kind would hide.
DisplaySampleSet ConvertRecordSet(const RecordSet& set, int kind = kDevType);
DisplaySample ToDisplaySample(const MeasurementRecord& record);
// The records from `from` to `to` (both inclusive, on the logger's clock), in their order; the
// header counts them and keeps the logger's settings.
DisplaySampleSet SliceSamples(const DisplaySampleSet& set, std::uint32_t from, std::uint32_t to);
AlarmFlags ComputeAlarmFlags(const DisplaySampleSet& set);
bool IsShown(const AlarmFlags& alarms, std::size_t sample, RecordFilter filter);
// Indices of the shown samples, in record order: table row k and chart point k are sample
// ShownSamples(...)[k].
std::vector<int> ShownSamples(const AlarmFlags& alarms, RecordFilter filter);

float ToDisplayTemperature(float celsius, TemperatureUnit unit);
// Not a number when the humidity is 0.
float DewPoint(float celsiusTemperature, float relativeHumidity);
CurveValues DisplayValues(const DisplaySample& sample, TemperatureUnit unit, int kind = kDevType);
// One of them, for a caller that needs one cell: the dew point's logarithm only where it is asked.
float DisplayValue(const DisplaySample& sample, TemperatureUnit unit, int kind, int curve);

// Value ranges of the four curves over the shown samples' display values. The dew point shares
// the temperature's final range, so it is drawn against the axis that is labelled for it.
std::array<CurveRange, kCurveCount> ComputeCurveRanges(const std::vector<CurveValues>& shown,
                                                       int co2AlarmPpm, int measuredQuantities);

float TimeSpan(int shownCount);
int InitialTimeGridStep(int shownCount);

}  // namespace kelvo

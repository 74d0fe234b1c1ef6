// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/clock_zone.h"
#include "display_samples.h"
#include "text_table.h"

namespace kelvo {

// Mean kinetic temperature's activation energy over the gas constant, in kelvin.
inline constexpr double kDefaultActivationOverR = 10000.0;  // ΔH = 83.144 kJ/mol
inline constexpr int kDefaultCo2Thresholds[] = {1000, 1400};
// Decimals of each channel's values, as the record table shows them.
inline constexpr int kChannelDecimals[kCurveCount] = {2, 2, 2, 0};
// The channels' names in machine-readable output.
inline constexpr const char* kChannelKeys[kCurveCount] = {"temperature", "humidity", "dew_point",
                                                          "co2"};

// Channels derived from temperature and humidity, beside the four the table shows: absolute
// humidity (g/m³) and the vapour-pressure deficit (kPa), whatever the temperature unit.
inline constexpr int kDerivedCount = 2;
inline constexpr const char* kDerivedKeys[kDerivedCount] = {"absolute_humidity", "vpd"};
inline constexpr const char* kDerivedUnits[kDerivedCount] = {"g/m3", "kPa"};
inline constexpr int kDerivedDecimals[kDerivedCount] = {2, 3};

// One channel over every record of a set, from the values the table shows.
struct ChannelStatistics {
    int count = 0;    // values taken
    int missing = 0;  // values left out: not a number (a dew point at 0 %RH)
    float min = 0, max = 0;
    std::uint32_t minTime = 0, maxTime = 0;    // first occurrence
    std::size_t minSample = 0, maxSample = 0;  // its sample
    double mean = 0;                           // over time
    double standardDeviation = 0;              // population, over time
};

// Time, not records. Each record stands for the interval of the download it came from, or until
// the next record where that comes sooner (SampleStandsFor); means, deviations and MKT weigh each
// value by that time. A record
// more than kGapIntervals of the previous record's interval after it, or not after it at all (the
// clock went back), ends a run: events never bridge a gap. Time above a level is the sum of the
// intervals of the records above it; an event runs from its first record's time to its last
// record's time plus that record's interval, so End - Start = Duration.

// Records strictly above a CO2 level, as the logger's alarm counts them.
struct ThresholdStatistics {
    int ppm = 0;
    bool loggerAlarm = false;  // the logger's own alarm value (each record's own download's)
    int recordsAbove = 0;
    std::uint64_t secondsAbove = 0;  // the intervals of the records above
    double shareAbove = 0;           // of the time all records stand for
    int events = 0;                  // runs of records above, split at gaps
    int longestRecords = 0;
    std::uint32_t longestStart = 0;
    std::uint32_t longestEnd = 0;
    std::size_t longestFirstSample = 0, longestLastSample = 0;
    std::uint32_t longestLastTime = 0;  // its last record's time
    std::uint64_t longestSeconds = 0;   // End - Start of the longest event
    float peak = 0;                     // the highest value above it; 0 without any
};

struct RecordStatistics {
    TemperatureUnit unit = Celsius;
    std::array<ChannelStatistics, kCurveCount> channels{};
    std::array<ChannelStatistics, kDerivedCount> derived{};  // none without humidity
    bool hasMkt = false;
    double mkt = 0;  // in `unit`
    std::vector<ThresholdStatistics> thresholds;
    std::uint64_t coveredSeconds = 0;  // the time all records stand for
    int gaps = 0;                      // places where a run could not go on
};

// The logger's alarm value first, then the user's levels that differ from it, in their order.
std::vector<ThresholdStatistics> ThresholdLevels(int loggerAlarm, const std::vector<int>& user);

RecordStatistics ComputeStatistics(const DisplaySampleSet& set, TemperatureUnit unit,
                                   const std::vector<int>& userThresholds,
                                   double activationOverR = kDefaultActivationOverR);
// The same from the set's display values in `unit` (DisplayValues of each sample, in order), for
// a caller that has them already.
RecordStatistics ComputeStatistics(const DisplaySampleSet& set,
                                   const std::vector<CurveValues>& values, TemperatureUnit unit,
                                   const std::vector<int>& userThresholds, double activationOverR);

// MKT of temperatures in `unit`, in `unit`; false for none. With weights (the time each value
// stands for), over time; without, each value counts once.
bool MeanKineticTemperature(const std::vector<float>& temperatures, TemperatureUnit unit,
                            double activationOverR, double& mkt);
bool MeanKineticTemperature(const std::vector<float>& temperatures,
                            const std::vector<double>& weights, TemperatureUnit unit,
                            double activationOverR, double& mkt);

// The statistics as two tables for the screen and the CLI: per channel, and per CO2 level.
TextTable BuildStatisticsTable(const RecordStatistics& stats);
TextTable BuildThresholdTable(const RecordStatistics& stats);

// The same for the record window's narrow panel: channels (or levels) as columns, short row
// titles, and each time on two lines, date over time of day, as the record table writes them.
TextTable BuildStatisticsPanel(const RecordStatistics& stats);
// A time window's figures: its period (first and last time, each over two columns), then the
// same rows.
TextTable BuildWindowPanel(const RecordStatistics& window, std::uint32_t from, std::uint32_t to);
TextTable BuildThresholdPanel(const RecordStatistics& stats);

// A run of records with CO2 strictly above a level, split at gaps (kGapIntervals).
struct Co2Event {
    std::uint32_t start = 0;  // the first record's time
    std::uint32_t end = 0;    // the last record's time plus its interval
    int records = 0;
    std::uint64_t seconds = 0;       // end - start
    std::uint64_t secondsAbove = 0;  // the records' intervals
    float peak = 0;
    std::size_t firstSample = 0, lastSample = 0;
    std::uint32_t lastTime = 0;  // the last record's time
};
std::vector<Co2Event> Co2Events(const DisplaySampleSet& set, int ppm);
// The same over CO2 values of the set's samples, in order; `ownAlarm` takes each record's own
// download's alarm value instead of `ppm`.
std::vector<Co2Event> Co2Runs(const DisplaySampleSet& set, const std::vector<float>& co2, int ppm,
                              bool ownAlarm);
// Whether sample `i` goes on the run of sample `i - 1`.
bool ContinuesRun(const DisplaySampleSet& set, std::size_t i);
// "Start", "End", "Duration", "Peak(PPM)": one row per event.
TextTable BuildEventTable(const std::vector<Co2Event>& events);

// A duration as hours:minutes:seconds; hours go past 24 rather than into days.
std::string Duration(std::uint64_t seconds);

// The statistics as JSON: numbers as numbers, times in ISO 8601 on the logger's wall clock, with
// their offset when the clock's zone is known: the one its sample's instant gives where the set
// was placed (`instants`, per sample), else the first the zone has for that time.
std::string StatisticsJson(const RecordStatistics& stats, const ClockZone* zone = nullptr,
                           const std::vector<std::int64_t>* instants = nullptr);

}  // namespace kelvo

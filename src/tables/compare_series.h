// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display_samples.h"

namespace kelvo {

// Several record sets on one chart: each series is one channel of one set (a file or an archive
// span), and all of them are laid on one evenly spaced time grid, because the chart places
// samples by position.
inline constexpr int kMaxCompareSeries = 6;

// The records of one source, as the legend names it.
struct CompareSource {
    std::string name;
    int kind = kDevType;
    std::uint32_t intervalS = 0;  // the logger's record interval; 0 when unknown
    std::vector<DisplaySample> samples;
    // Each sample's own interval, where they came from downloads of other settings (an archive
    // span); empty when all have `intervalS`.
    std::vector<std::uint16_t> intervals;
    // Each sample's instant where the archive placed it by its logger's zone (`zone`); empty
    // otherwise.
    std::vector<std::int64_t> instants;
    std::string zone;
};

// Sorted by time, one sample per time (the first kept); with instants (one per sample), by
// instant, so that both runs through an hour the clocks repeat stay. Times need not be sorted in
// a file whose logger clock was set back while recording.
CompareSource MakeCompareSource(std::string name, int kind, std::uint32_t intervalS,
                                std::vector<DisplaySample> samples,
                                std::vector<std::uint16_t> intervals = {},
                                std::vector<std::int64_t> instants = {}, std::string zone = {});

// Whether every source carries instants: the chart then lays them all on real time, which
// compares loggers in other zones or on either side of a change of the clocks.
bool AllOnInstants(const std::vector<CompareSource>& sources);

// One channel of a source: ascending distinct times and their display values (not a number
// where the source has no reading, or does not measure the channel).
struct CompareSeries {
    std::string name;
    std::uint32_t intervalS = 1;  // the finest; never 0: taken from the times when unknown
    std::vector<std::uint32_t> times;
    std::vector<float> values;
    std::vector<std::uint32_t> intervals;  // per time, when the source has them

    std::uint32_t IntervalAt(std::size_t k) const {
        return k < intervals.size() ? intervals[k] : intervalS;
    }
};

// `onInstants`: the series' times are the samples' instants (UTC seconds), not their wall clock.
CompareSeries SeriesOf(const CompareSource& source, Curve channel, TemperatureUnit unit,
                       bool onInstants = false);

// The common grid: `count` times from `start`, `step` seconds apart, and every series' value at
// each of them. Between two of its records a series is interpolated; where its records are
// further apart than one and a half intervals, or outside its own span, it has no value (not a
// number), which the chart draws as a gap. The step is the finest series interval, widened when
// the whole span would need more than `maxSamples` points.
struct CompareGrid {
    std::uint32_t start = 0;
    std::uint32_t step = 1;
    int count = 0;
    std::vector<std::vector<float>> values;  // per series, `count` values

    std::uint32_t TimeAt(int index) const {
        return start + step * static_cast<std::uint32_t>(index);
    }
};

CompareGrid BuildCompareGrid(const std::vector<CompareSeries>& series, int maxSamples);

// The value range every series is drawn against: one axis, so that they compare.
CurveRange CompareRange(const std::vector<CompareSeries>& series, Curve channel);

// A series' own record nearest to `time`, for the read-out: a recorded value, never an
// interpolated one. None when the nearest record is more than an interval away.
struct CompareReading {
    bool found = false;
    std::uint32_t time = 0;
    float value = 0;
};
CompareReading ReadingAt(const CompareSeries& series, std::uint32_t time);

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "compare_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvo {

namespace {

// Turns the records of several sources into series that can share one chart. MakeCompareSource
// orders a source's samples and drops repeats, SeriesOf takes one channel out of it, and
// BuildCompareGrid resamples the series together onto common times. CompareRange and ReadingAt
// work from the series, not the grid, so axis bounds and read-outs come from recorded values. The
// grid and the read-out need ascending times: they take a series' front and back as its ends. Not
// a number marks a missing value, because 0 can be a real reading.
constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// The usual spacing of the records: the median, so that a gap or a clock change does not count.
std::uint32_t SpacingOf(const std::vector<std::uint32_t>& times) {
    if (times.size() < 2) return 1;
    std::vector<std::uint32_t> gaps;
    gaps.reserve(times.size() - 1);
    for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
    const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
    // Just the middle element has to reach its sorted place, so a full sort is not needed. Gaps of
    // 60, 60 and 3600 give 60; of an even number, the upper middle one is taken.
    std::nth_element(gaps.begin(), middle, gaps.end());
    return std::max<std::uint32_t>(*middle, 1);
}

}  // namespace

CompareSource MakeCompareSource(std::string name, int kind, std::uint32_t intervalS,
                                std::vector<DisplaySample> samples,
                                std::vector<std::uint16_t> intervals,
                                std::vector<std::int64_t> instants, std::string zone) {
    // Intervals and instants count only when they match the samples one to one; otherwise they are
    // left out, and without instants the wall clock decides the order.
    const bool own = intervals.size() == samples.size();
    const bool placed = !instants.empty() && instants.size() == samples.size();
    // The key each sample is ordered and told apart by.
    const auto key = [&](std::size_t i) {
        return placed ? instants[i] : static_cast<std::int64_t>(samples[i].time);
    };
    std::vector<std::size_t> order(samples.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting indices keeps each sample paired with its interval and instant. Stability matters:
    // among equal keys the earliest in the input stays first, and that is the one kept below.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    CompareSource source{
        std::move(name), kind, intervalS, {}, {}, {}, placed ? std::move(zone) : std::string()};
    source.samples.reserve(order.size());
    bool any = false;
    std::int64_t previous = 0;
    for (std::size_t i : order) {
        // Equal keys are neighbours by now, so comparing with the last one kept is enough; `any`
        // lets a first key of 0 through.
        if (any && previous == key(i)) continue;
        any = true;
        previous = key(i);
        source.samples.push_back(samples[i]);
        if (own) source.intervals.push_back(intervals[i]);
        if (placed) source.instants.push_back(instants[i]);
    }
    return source;
}

bool AllOnInstants(const std::vector<CompareSource>& sources) {
    return !sources.empty() &&
           std::all_of(sources.begin(), sources.end(), [](const CompareSource& source) {
               return !source.instants.empty() && source.instants.size() == source.samples.size();
           });
}

CompareSeries SeriesOf(const CompareSource& source, Curve channel, TemperatureUnit unit,
                       bool onInstants) {
    CompareSeries s;
    s.name = source.name;
    s.times.reserve(source.samples.size());
    s.values.reserve(source.samples.size());
    const bool instants = onInstants && source.instants.size() == source.samples.size();
    for (std::size_t i = 0; i < source.samples.size(); ++i) {
        const DisplaySample& sample = source.samples[i];
        // Instants fit the grid's unsigned seconds until 2106, as the loggers' clocks do.
        s.times.push_back(instants ? static_cast<std::uint32_t>(source.instants[i]) : sample.time);
        s.values.push_back(DisplayValues(sample, unit, source.kind)[channel]);
    }
    // Indexed by Curve, so the entries must follow that enum's order. The dew point is calculated
    // from two quantities and needs both.
    constexpr int kNeeds[kCurveCount] = {kKindTemperature, kKindHumidity,
                                         kKindTemperature | kKindHumidity, kKindCo2};
    const bool measured = (KindMask(source.kind) & kNeeds[channel]) == kNeeds[channel];
    // DisplayValues gives 0 for a channel the kind does not measure, which would look like a
    // reading. The times stay, so the source still counts towards the grid's span.
    if (!measured) std::fill(s.values.begin(), s.values.end(), kNoValue);
    s.intervalS = source.intervalS > 0 ? source.intervalS : SpacingOf(s.times);
    if (!source.intervals.empty()) {
        s.intervals.assign(source.intervals.begin(), source.intervals.end());
        // The smallest per-sample interval replaces the one chosen above, so the grid step suits
        // the densest stretch; a smallest of 0 leaves that choice standing.
        const auto finest = *std::min_element(s.intervals.begin(), s.intervals.end());
        if (finest > 0) s.intervalS = finest;
    }
    return s;
}

CompareGrid BuildCompareGrid(const std::vector<CompareSeries>& series, int maxSamples) {
    CompareGrid grid;
    grid.values.resize(series.size());
    bool any = false;
    std::uint32_t first = 0, last = 0, step = 0;
    for (const CompareSeries& s : series) {
        if (s.times.empty()) continue;
        first = any ? std::min(first, s.times.front()) : s.times.front();
        last = any ? std::max(last, s.times.back()) : s.times.back();
        step = any ? std::min(step, s.intervalS) : s.intervalS;
        any = true;
    }
    // With no records or no room for a point the grid has count 0, yet still one empty vector per
    // series.
    if (!any || maxSamples < 1) {
        for (auto& v : grid.values) v.clear();
        return grid;
    }
    const std::uint64_t span = last - first;
    std::uint64_t width = std::max<std::uint32_t>(step, 1);
    if (maxSamples < 2) {
        width = std::max<std::uint64_t>(span, 1);
    } else if ((span + width - 1) / width + 1 > static_cast<std::uint64_t>(maxSamples)) {
        // Rounding the width up keeps the count within the limit: a span of 3600 s at 60 s needs
        // 61 points, so with maxSamples 31 the width becomes 3600 / 30 = 120.
        const auto points = static_cast<std::uint64_t>(maxSamples - 1);
        width = (span + points - 1) / points;
    }
    grid.start = first;
    grid.step = static_cast<std::uint32_t>(width);
    grid.count = static_cast<int>(std::min<std::uint64_t>((span + width - 1) / width + 1,
                                                          static_cast<std::uint64_t>(maxSamples)));

    for (std::size_t n = 0; n < series.size(); ++n) {
        const CompareSeries& s = series[n];
        std::vector<float>& out = grid.values[n];
        out.assign(static_cast<std::size_t>(grid.count), kNoValue);
        if (s.times.empty()) continue;
        // Grid times ascend, so k moves forward and never restarts: one pass serves the whole
        // series.
        std::size_t k = 0;
        for (int i = 0; i < grid.count; ++i) {
            const std::uint64_t t = grid.start + static_cast<std::uint64_t>(i) * width;
            if (t < s.times.front()) continue;
            if (t > s.times.back()) break;
            while (k + 1 < s.times.size() && s.times[k + 1] <= t) ++k;
            // A record exactly on the grid time is taken as it is, even beside a gap. This also
            // catches the last record, so k + 1 exists below.
            if (s.times[k] == t) {
                out[static_cast<std::size_t>(i)] = s.values[k];
                continue;
            }
            const std::uint64_t spacing = s.times[k + 1] - s.times[k];
            const float a = s.values[k], b = s.values[k + 1];
            // At an interval of 60 s, records 90 s apart are still joined, but 91 s apart leave
            // the points between them empty.
            if (IsGapAfter(spacing, s.IntervalAt(k)) || !std::isfinite(a) || !std::isfinite(b))
                continue;
            const double f = static_cast<double>(t - s.times[k]) / static_cast<double>(spacing);
            out[static_cast<std::size_t>(i)] = static_cast<float>(a + (b - a) * f);
        }
    }
    return grid;
}

CurveRange CompareRange(const std::vector<CompareSeries>& series, Curve channel) {
    // The record view's own range rules, with this channel's values in its slot (and, for the dew
    // point, in the temperature's, whose range it takes).
    std::vector<CurveValues> values;
    for (const CompareSeries& s : series)
        for (float v : s.values) {
            CurveValues row;
            row.fill(kNoValue);
            row[channel] = v;
            if (channel == kCurveDewPoint) row[kCurveTemperature] = v;
            values.push_back(row);
        }
    // An alarm value of 0 does not raise the CO2 range, and a quantity count of 1 keeps the
    // temperature axis from merging with humidity's, which spans 0 to 50 even without values.
    return ComputeCurveRanges(values, 0, 1)[channel];
}

CompareReading ReadingAt(const CompareSeries& s, std::uint32_t time) {
    if (s.times.empty()) return {};
    const auto at = std::lower_bound(s.times.begin(), s.times.end(), time);
    std::size_t k = static_cast<std::size_t>(at - s.times.begin());
    // The one before wins a tie: the reading taken, not the one to come.
    if (k == s.times.size() || (k > 0 && time - s.times[k - 1] <= s.times[k] - time)) --k;
    const std::uint32_t distance = s.times[k] > time ? s.times[k] - time : time - s.times[k];
    // The chosen record's own interval is the limit, itself included. A found reading can still
    // hold not a number.
    if (distance > s.IntervalAt(k)) return {};
    return {true, s.times[k], s.values[k]};
}

}  // namespace kelvo

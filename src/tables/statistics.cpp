// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "statistics.h"

#include "core/json_writer.h"

#include "core/text_formats.h"
#include "derived_channels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "core/calendar.h"
#include "record_tables.h"

namespace kelvo {

namespace {

// Reduces a sample set to figures per channel and per CO2 level, and presents them as tables,
// window panels and JSON. ComputeStatistics turns samples into display values, weighs each by the
// time its record stands for, and fills one RecordStatistics with extremes, means, mean kinetic
// temperature, coverage, gaps and threshold figures. The threshold figures sum up the runs that
// Co2Runs finds, and ContinuesRun decides for both runs and gaps where the record breaks off. The
// Build functions and StatisticsJson only read the finished structure, so they can be called in
// any order after it.
constexpr int kSummaryDecimals = 2;
constexpr const char* kIsoTime = "%Y-%m-%dT%H:%M:%S";
constexpr const char* kPanelTime = "%Y-%m-%d\n%H:%M:%S";
constexpr const char* kPanelPeriodTime = "%Y-%m-%d %H:%M:%S";
constexpr const char* kNone = "-";

// Fahrenheit goes through Celsius first: 212 becomes 100, and then the offset is added. FromKelvin
// undoes the same steps in reverse.
double ToKelvin(double t, TemperatureUnit unit) {
    return (unit == Fahrenheit ? (t - 32.0) * 5.0 / 9.0 : t) + kKelvinOffset;
}
double FromKelvin(double k, TemperatureUnit unit) {
    const double c = k - kKelvinOffset;
    return unit == Fahrenheit ? c * 9.0 / 5.0 + 32.0 : c;
}

// Where the sample was placed, its own offset; else the zone's first for that wall time.
std::string JsonTime(std::uint32_t seconds, const ClockZone* zone,
                     const std::vector<std::int64_t>* instants = nullptr, std::size_t sample = 0,
                     std::uint32_t sampleWall = 0) {
    std::string text = FormatWallClock(seconds, kIsoTime);
    // A known sample's offset is its wall time less its instant: 7200 against 3600 gives 3600
    // seconds ahead. `sampleWall` is separate from `seconds` because an event's end lies after its
    // last sample but takes that sample's offset. With no zone, or no offset found, the text has
    // none.
    int offset = 0;
    if (zone && instants && sample < instants->size())
        text += OffsetText(static_cast<int>(std::int64_t{sampleWall} - (*instants)[sample]));
    else if (zone && zone->OffsetOf(seconds, offset))
        text += OffsetText(offset);
    return JsonQuoted(text);
}

}  // namespace

// Hours are not carried into days, so 90061 seconds give "25:01:01".
std::string Duration(std::uint64_t seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02u:%02u",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    return text;
}

// The logger's own alarm is always the first level, and a user level equal to one already listed
// is dropped: alarm 1000 with user levels 800, 1000, 800 gives 1000 and 800.
std::vector<ThresholdStatistics> ThresholdLevels(int loggerAlarm, const std::vector<int>& user) {
    std::vector<ThresholdStatistics> levels;
    ThresholdStatistics alarm;
    alarm.ppm = loggerAlarm;
    alarm.loggerAlarm = true;
    levels.push_back(alarm);
    for (int ppm : user) {
        bool known = false;
        for (const ThresholdStatistics& level : levels) known = known || level.ppm == ppm;
        if (known) continue;
        ThresholdStatistics level;
        level.ppm = ppm;
        levels.push_back(level);
    }
    return levels;
}

// An empty weight list makes every temperature count as 1 in the weighted form.
bool MeanKineticTemperature(const std::vector<float>& temperatures, TemperatureUnit unit,
                            double activationOverR, double& mkt) {
    return MeanKineticTemperature(temperatures, {}, unit, activationOverR, mkt);
}

// Averages exp(-activationOverR / T) over the absolute temperatures and turns the mean back into a
// temperature, so warm spells count for more than in a plain mean, while a constant temperature
// gives itself. Values that are not finite are skipped along with their weights.
bool MeanKineticTemperature(const std::vector<float>& temperatures,
                            const std::vector<double>& weights, TemperatureUnit unit,
                            double activationOverR, double& mkt) {
    double sum = 0, total = 0;
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
        const float t = temperatures[i];
        if (!std::isfinite(t)) continue;
        const double w = i < weights.size() ? weights[i] : 1.0;
        sum += w * std::exp(-activationOverR / ToKelvin(t, unit));
        total += w;
    }
    // Without a usable temperature or with no positive activation value there is nothing to divide
    // by, and `mkt` is left untouched.
    if (total <= 0 || activationOverR <= 0) return false;
    mkt = FromKelvin(activationOverR / -std::log(sum / total), unit);
    // By now `mkt` has been written, so callers must go by the returned flag and not by the value.
    return std::isfinite(mkt);
}

namespace {

// Gives each of the first n samples the time it stands for. Weights of 60, 60, 60 become 1, 1, 1,
// while 60, 60, 300 stay as they are, so a record taken at a longer interval counts for more.
std::vector<double> TimeWeights(const DisplaySampleSet& set, std::size_t n) {
    std::vector<double> weights(n);
    bool uniform = true;
    for (std::size_t i = 0; i < n; ++i) {
        weights[i] = SampleStandsFor(set, i);
        uniform = uniform && weights[i] == weights[0];
    }
    // Equal weights are the plain mean; weighing them by 1 keeps it to the last digit.
    if (uniform) std::fill(weights.begin(), weights.end(), 1.0);
    return weights;
}

}  // namespace

// Works out the display values, one entry per sample, for the form below; a caller that has them
// already can pass them there directly.
RecordStatistics ComputeStatistics(const DisplaySampleSet& set, TemperatureUnit unit,
                                   const std::vector<int>& userThresholds, double activationOverR) {
    std::vector<CurveValues> values(set.samples.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = DisplayValues(set.samples[i], unit, set.kind);
    return ComputeStatistics(set, values, unit, userThresholds, activationOverR);
}

// `values` must already be in `unit`: the unit is stored with the result and used to convert
// temperatures to kelvin, but the values themselves are not converted here.
RecordStatistics ComputeStatistics(const DisplaySampleSet& set,
                                   const std::vector<CurveValues>& values, TemperatureUnit unit,
                                   const std::vector<int>& userThresholds, double activationOverR) {
    RecordStatistics stats;
    stats.unit = unit;
    // If the two lists differ in length, only the samples that have values are counted, which
    // keeps every index below within both.
    const std::size_t n = std::min(set.samples.size(), values.size());

    // Minimum, maximum with their first times, and the mean and deviation over time of one
    // channel's values: each value weighs the time its record stands for.
    const std::vector<double> weights = TimeWeights(set, n);
    // Takes the value as a function of the sample index, so stored curves and channels computed on
    // the fly share one path. For 10 over 60 s and 20 over 180 s the mean is 17.5 and the
    // deviation the root of 18.75, about 4.33.
    auto describe = [&](ChannelStatistics& ch, auto valueOf) {
        double sum = 0, total = 0, low = 0, high = 0;  // compared unrounded: the first of equal
        for (std::size_t i = 0; i < n; ++i) {
            const double v = valueOf(i);
            if (!std::isfinite(v)) {
                ++ch.missing;
                continue;
            }
            // The count is raised only after both comparisons, so the first finite value sets
            // minimum and maximum alike. The strict comparison keeps the earliest of equal values.
            if (ch.count == 0 || v < low) {
                low = v;
                ch.min = static_cast<float>(v);
                ch.minTime = set.samples[i].time;
                ch.minSample = i;
            }
            if (ch.count == 0 || v > high) {
                high = v;
                ch.max = static_cast<float>(v);
                ch.maxTime = set.samples[i].time;
                ch.maxSample = i;
            }
            sum += weights[i] * v;
            total += weights[i];
            ++ch.count;
        }
        // Without values, or with weights that add up to nothing, the mean and deviation are not
        // set; this also guards the division below.
        if (ch.count == 0 || total <= 0) return;
        ch.mean = sum / total;
        double squares = 0;  // a second pass: no cancellation on large, steady values
        for (std::size_t i = 0; i < n; ++i) {
            const double v = valueOf(i);
            if (std::isfinite(v)) squares += weights[i] * (v - ch.mean) * (v - ch.mean);
        }
        // Divides by the whole weight, so this is the deviation of the recorded values themselves,
        // not an estimate with one less.
        ch.standardDeviation = std::sqrt(squares / total);
    };
    for (int c = 0; c < kCurveCount; ++c)
        describe(stats.channels[static_cast<std::size_t>(c)], [&](std::size_t i) {
            return static_cast<double>(values[i][static_cast<std::size_t>(c)]);
        });
    // Both derived channels need temperature and humidity together, so both bits of the kind must
    // be set; otherwise their counts are not touched.
    if ((KindMask(set.kind) & (kKindTemperature | kKindHumidity)) ==
        (kKindTemperature | kKindHumidity)) {
        // Reads the samples' own fields, not the converted `values`, so the result does not change
        // with the display unit.
        describe(stats.derived[0], [&](std::size_t i) {
            return AbsoluteHumidity(set.samples[i].temperature, set.samples[i].humidity);
        });
        describe(stats.derived[1], [&](std::size_t i) {
            return VapourPressureDeficit(set.samples[i].temperature, set.samples[i].humidity);
        });
    }

    std::vector<float> temperatures(n);
    for (std::size_t i = 0; i < n; ++i) temperatures[i] = values[i][kCurveTemperature];
    // Gets the same weights as the channel means, so the two describe the same stretch of time.
    stats.hasMkt = MeanKineticTemperature(temperatures, weights, unit, activationOverR, stats.mkt);

    std::vector<float> co2(n);
    for (std::size_t i = 0; i < n; ++i) {
        co2[i] = values[i][kCurveCo2];
        stats.coveredSeconds += SampleStandsFor(set, i);
        // The first sample has no predecessor to compare with, and ContinuesRun reads sample i -
        // 1, so the test for i comes first.
        if (i > 0 && !ContinuesRun(set, i)) ++stats.gaps;
    }
    stats.thresholds = ThresholdLevels(set.header.co2AlarmPpm, userThresholds);
    for (ThresholdStatistics& level : stats.thresholds) {
        // For the logger's alarm, level.ppm serves as the label only: Co2Runs then compares each
        // sample with the alarm that applies to that sample.
        for (const Co2Event& run : Co2Runs(set, co2, level.ppm, level.loggerAlarm)) {
            ++level.events;
            level.recordsAbove += run.records;
            level.secondsAbove += run.secondsAbove;
            level.peak = std::max(level.peak, run.peak);
            // The strict comparison keeps the earliest of equally long events. The test for no
            // records yet lets the first event in even if it lasts 0 seconds, so longestRecords is
            // 0 only when there was no event.
            if (run.seconds > level.longestSeconds || level.longestRecords == 0) {
                level.longestRecords = run.records;
                level.longestStart = run.start;
                level.longestEnd = run.end;
                level.longestFirstSample = run.firstSample;
                level.longestLastSample = run.lastSample;
                level.longestLastTime = run.lastTime;
                level.longestSeconds = run.seconds;
            }
        }
        // A fraction, not a percentage: 1800 s above out of 7200 s covered gives 0.25, which the
        // tables multiply by 100. With no time covered it is 0 instead of a division by zero.
        level.shareAbove = stats.coveredSeconds ? static_cast<double>(level.secondsAbove) /
                                                      static_cast<double>(stats.coveredSeconds)
                                                : 0;
    }
    return stats;
}

namespace {

// The rows per channel, as the files and the CLI write them or as the window's panel shows them.
struct ChannelRowWords {
    const char* min;
    const char* minAt;
    const char* max;
    const char* maxAt;
    const char* standardDeviation;
    // A plain function pointer, so that both sets of words below can be constants.
    std::string (*time)(std::uint32_t);
    // The panel leaves out a row of noughts (it would cost the panel its room) and shows a
    // channel without values as such there too.
    bool leftOutOnlyWhenAny;
};

std::string FullTime(std::uint32_t time) {
    return FormatWallClock(time, kStartTimeFormat);
}

// The panel's times are ISO, the date over the time: the window shows them in its language's form.
std::string TwoLineTime(std::uint32_t time) {
    return FormatWallClock(time, kPanelTime);
}

constexpr ChannelRowWords kTableWords{"Minimum",        "Minimum at", "Maximum", "Maximum at",
                                      "Std. deviation", FullTime,     false};
constexpr ChannelRowWords kPanelWords{"Min", "Min at", "Max", "Max at", "SD", TwoLineTime, true};

// Appends whole rows of a label and one cell per curve, which has to match the number of titles
// from ChannelTitles, because the cells are a flat list without row marks.
void AddChannelRows(TextTable& table, const RecordStatistics& stats, const ChannelRowWords& w) {
    auto row = [&](const char* label, auto cell) {
        table.cells.push_back(label);
        for (int c = 0; c < kCurveCount; ++c) {
            const ChannelStatistics& ch = stats.channels[static_cast<std::size_t>(c)];
            // A channel without values shows a dash, since its extremes, times and mean were never
            // set.
            table.cells.push_back(ch.count ? cell(ch, c) : std::string(kNone));
        }
    };
    row(w.min, [](const ChannelStatistics& ch, int c) {
        return FormatFixed(ch.min, kChannelDecimals[c]);
    });
    row(w.minAt, [&](const ChannelStatistics& ch, int) { return w.time(ch.minTime); });
    row(w.max, [](const ChannelStatistics& ch, int c) {
        return FormatFixed(ch.max, kChannelDecimals[c]);
    });
    row(w.maxAt, [&](const ChannelStatistics& ch, int) { return w.time(ch.maxTime); });
    row("Mean",
        [](const ChannelStatistics& ch, int) { return FormatFixed(ch.mean, kSummaryDecimals); });
    row(w.standardDeviation, [](const ChannelStatistics& ch, int) {
        return FormatFixed(ch.standardDeviation, kSummaryDecimals);
    });
    row("Values", [](const ChannelStatistics& ch, int) { return std::to_string(ch.count); });
    // The files' row bypasses `row`, which would put a dash for a channel without values; there
    // the number left out is what a reader needs.
    if (!w.leftOutOnlyWhenAny) {
        table.cells.push_back("Left out");
        for (const ChannelStatistics& ch : stats.channels)
            table.cells.push_back(std::to_string(ch.missing));
    } else if (std::any_of(stats.channels.begin(), stats.channels.end(),
                           [](const ChannelStatistics& ch) { return ch.missing > 0; })) {
        row("Left out",
            [](const ChannelStatistics& ch, int) { return std::to_string(ch.missing); });
    }
    table.cells.push_back("MKT");
    // The single value stands in the temperature column, and the loop below fills the other
    // columns with empty cells to complete the row.
    table.cells.push_back(stats.hasMkt ? FormatFixed(stats.mkt, kSummaryDecimals) : kNone);
    for (int c = 1; c < kCurveCount; ++c) table.cells.push_back("");
}

// The corner title and four channels make the five columns that AddChannelRows fills.
std::vector<std::string> ChannelTitles(const RecordStatistics& stats, const char* corner) {
    const std::string u = TemperatureUnitText(stats.unit);
    return {corner, "Temp(" + u + ")", "Humi(%RH)", "DP(" + u + ")", "CO2(PPM)"};
}

// The corner stays empty: the panel's tab names the table, and the label column keeps its room.
TextTable ChannelPanel(const RecordStatistics& stats) {
    TextTable table;
    table.titles = ChannelTitles(stats, "");
    table.widths = {0, 0, 0, 0, 0};  // fitted to the cells
    return table;
}

}  // namespace

TextTable BuildStatisticsTable(const RecordStatistics& stats) {
    TextTable table;
    table.titles = ChannelTitles(stats, "Statistics");
    table.widths = {110, 150, 150, 150, 150};  // room for a time
    AddChannelRows(table, stats, kTableWords);
    return table;
}

TextTable BuildThresholdTable(const RecordStatistics& stats) {
    TextTable table;
    table.titles = {"CO2 above(PPM)", "Time above",   "Share",    "Events",
                    "Longest event",  "Longest from", "Peak(PPM)"};
    table.widths = {110, 90, 70, 60, 100, 150, 80};
    // Each level adds seven cells in the order of the titles above; a cell added or dropped would
    // shift all the rows after it.
    for (const ThresholdStatistics& level : stats.thresholds) {
        table.cells.push_back(std::to_string(level.ppm) + (level.loggerAlarm ? " (alarm)" : ""));
        table.cells.push_back(Duration(level.secondsAbove));
        table.cells.push_back(FormatFixed(level.shareAbove * 100, kSummaryDecimals) + " %");
        table.cells.push_back(std::to_string(level.events));
        // No records in the longest event means no event at all, so a dash is shown and not a
        // duration of 0:00:00.
        table.cells.push_back(level.longestRecords ? Duration(level.longestSeconds) : kNone);
        table.cells.push_back(
            level.longestRecords ? FormatWallClock(level.longestStart, kStartTimeFormat) : kNone);
        table.cells.push_back(level.recordsAbove ? FormatFixed(level.peak, 0) : kNone);
    }
    return table;
}

TextTable BuildStatisticsPanel(const RecordStatistics& stats) {
    TextTable table = ChannelPanel(stats);
    AddChannelRows(table, stats, kPanelWords);
    return table;
}

TextTable BuildWindowPanel(const RecordStatistics& window, std::uint32_t from, std::uint32_t to) {
    TextTable table = ChannelPanel(window);
    // One line: the first time over the first two channels' columns, the last over the others'.
    for (const std::string& cell :
         {std::string("Period"), FormatWallClock(from, kPanelPeriodTime), std::string(),
          FormatWallClock(to, kPanelPeriodTime), std::string()})
        table.cells.push_back(cell);
    // Comes after the period's cells, so that the period is the panel's first row.
    AddChannelRows(table, window, kPanelWords);
    return table;
}

TextTable BuildThresholdPanel(const RecordStatistics& stats) {
    TextTable table;
    table.titles = {"CO2(PPM)"};
    // Levels are columns here and rows in BuildThresholdTable, so the number of titles depends on
    // how many thresholds there are.
    for (const ThresholdStatistics& level : stats.thresholds)
        table.titles.push_back(std::to_string(level.ppm) + (level.loggerAlarm ? " (alarm)" : ""));
    // One width per title, however many levels there are; 0 leaves the width to be fitted to the
    // cells.
    table.widths.assign(table.titles.size(), 0);
    auto row = [&](const char* label, auto cell) {
        table.cells.push_back(label);
        for (const ThresholdStatistics& level : stats.thresholds)
            table.cells.push_back(cell(level));
    };
    row("Time above", [](const ThresholdStatistics& l) { return Duration(l.secondsAbove); });
    row("Share", [](const ThresholdStatistics& l) {
        return FormatFixed(l.shareAbove * 100, kSummaryDecimals) + " %";
    });
    row("Events", [](const ThresholdStatistics& l) { return std::to_string(l.events); });
    row("Longest", [](const ThresholdStatistics& l) {
        return l.longestRecords ? Duration(l.longestSeconds) : std::string(kNone);
    });
    row("Longest from", [](const ThresholdStatistics& l) {
        return l.longestRecords ? TwoLineTime(l.longestStart) : std::string(kNone);
    });
    row("Peak", [](const ThresholdStatistics& l) {
        return l.recordsAbove ? FormatFixed(l.peak, 0) : std::string(kNone);
    });
    return table;
}

// `i` must be at least 1. A time that repeats or goes back ends the run, and testing that first
// also keeps the unsigned difference from wrapping. The allowed step is kGapIntervals times the
// interval of the earlier sample, so a change of interval at `i` does not affect it.
bool ContinuesRun(const DisplaySampleSet& set, std::size_t i) {
    const std::uint32_t before = set.samples[i - 1].time, now = set.samples[i].time;
    return now > before && static_cast<double>(now - before) <=
                               kGapIntervals * static_cast<double>(SampleInterval(set, i - 1));
}

// Groups neighbouring samples above the level into events, in sample order. `co2` is matched to
// the samples by index, and the shorter of the two lists sets the end.
std::vector<Co2Event> Co2Runs(const DisplaySampleSet& set, const std::vector<float>& co2, int ppm,
                              bool ownAlarm) {
    std::vector<Co2Event> events;
    bool inEvent = false;
    const std::size_t n = std::min(set.samples.size(), co2.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float level = static_cast<float>(ownAlarm ? SampleAlarm(set, i) : ppm);
        // Written as a negation so that a value that is not a number ends the event too. A value
        // equal to the level is not above it.
        if (!(co2[i] > level)) {
            inEvent = false;
            continue;
        }
        const std::uint32_t time = set.samples[i].time, interval = SampleStandsFor(set, i);
        // A gap splits an event even when the values on both sides are above the level. The new
        // event starts with zero counts, and the lines below add its first record like any other.
        if (!inEvent || !ContinuesRun(set, i))
            events.push_back({time, time, 0, 0, 0, co2[i], i, i, time});
        inEvent = true;
        // Taken after the push, which may move the events in memory.
        Co2Event& event = events.back();
        // An event lasts until the end of its last record's interval: records at 0, 60 and 120
        // that stand for 60 s each give an end of 180 and 180 seconds.
        event.end = time + interval;
        ++event.records;
        event.seconds = event.end - event.start;
        // Sums the records' own intervals, which can differ from event.seconds: with the third
        // record at 130 instead of 120, and no gap, the event spans 190 s but has 180 s above.
        event.secondsAbove += interval;
        event.peak = std::max(event.peak, co2[i]);
        event.lastSample = i;
        event.lastTime = time;
    }
    return events;
}

// Uses the given level for every sample, even if it equals the logger's alarm. The unit passed on
// does not matter, as only the CO2 value is read.
std::vector<Co2Event> Co2Events(const DisplaySampleSet& set, int ppm) {
    std::vector<float> co2(set.samples.size());
    for (std::size_t i = 0; i < co2.size(); ++i)
        co2[i] = DisplayValues(set.samples[i], Celsius, set.kind)[kCurveCo2];
    return Co2Runs(set, co2, ppm, false);
}

TextTable BuildEventTable(const std::vector<Co2Event>& events) {
    TextTable table;
    table.titles = {"Start", "End", "Duration", "Peak(PPM)"};
    table.widths = {150, 150, 90, 80};
    for (const Co2Event& event : events) {
        table.cells.push_back(FormatWallClock(event.start, kStartTimeFormat));
        table.cells.push_back(FormatWallClock(event.end, kStartTimeFormat));
        table.cells.push_back(Duration(event.seconds));
        table.cells.push_back(FormatFixed(event.peak, 0));
    }
    return table;
}

std::string StatisticsJson(const RecordStatistics& stats, const ClockZone* zone,
                           const std::vector<std::int64_t>* instants) {
    std::string out;
    JsonWriter json(out, JsonLayout::Indented);
    // The text of a time is plain ASCII in quotes already.
    auto time = [&](std::uint32_t wall, std::size_t sample, std::uint32_t sampleWall) {
        // Raw adds no quotes of its own; JsonTime has already quoted the text.
        json.Raw(JsonTime(wall, zone, instants, sample, sampleWall));
    };
    auto channel = [&](const ChannelStatistics& ch, int decimals, const char* unit) {
        json.BeginObject();
        // The measured curves pass null and get no unit of their own; the derived channels each
        // name theirs.
        if (unit) json.Key("unit").String(unit);
        json.Key("count").Integer(ch.count).Key("missing").Integer(ch.missing);
        // A channel without values writes its two counts only, so readers must expect the keys
        // from "min" to "stddev" to be absent.
        if (ch.count) {
            json.Key("min").Number(FormatFixed(ch.min, decimals)).Key("min_time");
            time(ch.minTime, ch.minSample, ch.minTime);
            json.Key("max").Number(FormatFixed(ch.max, decimals)).Key("max_time");
            time(ch.maxTime, ch.maxSample, ch.maxTime);
            // Six decimals are more than FormatFixed's integer path covers, so mean and deviation
            // are formatted by the library.
            json.Key("mean").Number(FormatFixed(ch.mean, 6));
            json.Key("stddev").Number(FormatFixed(ch.standardDeviation, 6));
        }
        json.EndObject();
    };
    json.BeginObject().Key("unit").String(stats.unit == Fahrenheit ? "F" : "C");
    json.Key("channels").BeginObject();
    for (int c = 0; c < kCurveCount; ++c) {
        json.Key(kChannelKeys[c]);
        channel(stats.channels[static_cast<std::size_t>(c)], kChannelDecimals[c], nullptr);
    }
    for (int d = 0; d < kDerivedCount; ++d) {
        json.Key(kDerivedKeys[d]);
        channel(stats.derived[static_cast<std::size_t>(d)], kDerivedDecimals[d], kDerivedUnits[d]);
    }
    json.EndObject();
    json.Key("mkt").Number(stats.hasMkt ? FormatFixed(stats.mkt, 6) : "");
    json.Key("thresholds").BeginArray();
    for (const ThresholdStatistics& t : stats.thresholds) {
        json.BeginObject()
            .Key("ppm")
            .Integer(t.ppm)
            .Key("logger_alarm")
            .Bool(t.loggerAlarm)
            .Key("records_above")
            .Integer(t.recordsAbove)
            .Key("seconds_above")
            .Integer(static_cast<long long>(t.secondsAbove))
            .Key("share_above")
            .Number(FormatFixed(t.shareAbove, 6))
            .Key("events")
            .Integer(t.events)
            .Key("longest_seconds")
            .Integer(static_cast<long long>(t.longestSeconds))
            .Key("longest_start");
        // The key before this is still waiting for its value, so each branch must write exactly
        // one.
        if (t.longestRecords)
            time(t.longestStart, t.longestFirstSample, t.longestStart);
        else
            json.Null();
        json.Key("peak").Number(t.recordsAbove ? FormatFixed(t.peak, 0) : "");
        // The end is the last record's time plus its interval and belongs to no sample, so its
        // offset is worked out from the last sample's index and wall time.
        json.Key("longest_end");
        if (t.longestRecords)
            time(t.longestEnd, t.longestLastSample, t.longestLastTime);
        else
            json.Null();
        json.Key("longest_records").Integer(t.longestRecords).EndObject();
    }
    json.EndArray();
    json.Key("covered_seconds").Integer(static_cast<long long>(stats.coveredSeconds));
    json.Key("gaps").Integer(stats.gaps).EndObject();
    // Added to the string directly, once the outermost object is closed, so the text ends with a
    // line break.
    out += '\n';
    return out;
}

}  // namespace kelvo

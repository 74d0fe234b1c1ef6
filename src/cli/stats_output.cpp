// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats_output.h"

#include <cstdio>

#include "tables/record_tables.h"

namespace kelvo::cli {

namespace {

// One row per channel, then one per CO2 level, under one set of columns (blank where a row has
// no such value), for CSV and NDJSON.
std::vector<OutputRow> StatisticsRows(const RecordStatistics& stats,
                                      const std::vector<std::int64_t>* instants) {
    // A time of a sample the set placed carries that sample's instant.
    auto timeOf = [instants](const char* key, std::uint32_t wall, std::size_t sample,
                             std::uint32_t sampleWall) {
        // The offset comes from the sample's own wall time and instant, and is then applied to
        // `wall`, which may be another time than the sample's. With a sample at wall 7200 and
        // instant 3600 the offset is 3600, so an end at wall 7260 gets the instant 3660. Without
        // instants, or with an index past their end, the field stays unplaced.
        OutputField field = TimeField(key, wall);
        if (instants && sample < instants->size()) {
            field.offset = static_cast<int>(std::int64_t{sampleWall} - (*instants)[sample]);
            field.instant = std::int64_t{wall} - field.offset;
            field.placed = true;
        }
        return field;
    };
    const std::string unit = stats.unit == Fahrenheit ? "F" : "C";
    // Starts a row with the full set of columns, all blank after the name, in the order they are
    // printed. Each kind of row starts here, which is what keeps the CSV columns aligned. The
    // order of this list is the column order.
    auto row = [&](const char* kind, const std::string& name) {
        OutputRow r{TextField("kind", kind), TextField("name", name), TextField("unit", "")};
        for (const char* key :
             {"count", "missing", "min", "min_time", "max", "max_time", "mean", "stddev", "ppm",
              "logger_alarm", "records_above", "seconds_above", "share_above", "events",
              "longest_seconds", "longest_start", "peak", "longest_end"})
            r.push_back(NumberField(key, ""));
        return r;
    };
    // Replaces the whole field, so a blank made as a number can become a time or a boolean. A key
    // that the row lacks is dropped without a word: a new figure must also be added to the list of
    // columns above.
    auto set = [](OutputRow& r, const OutputField& field) {
        for (OutputField& f : r)
            if (f.key == field.key) f = field;
    };
    std::vector<OutputRow> rows;
    // The measured channels come first, in the order of the curve numbers, which also index the
    // key and decimal tables. Humidity and CO2 have fixed units; the others take the temperature
    // unit of the statistics.
    for (int c = 0; c < kCurveCount; ++c) {
        const ChannelStatistics& ch = stats.channels[static_cast<std::size_t>(c)];
        OutputRow r = row("channel", kChannelKeys[c]);
        set(r, TextField("unit", c == kCurveHumidity ? "%RH" : c == kCurveCo2 ? "ppm" : unit));
        set(r, IntegerField("count", ch.count));
        set(r, IntegerField("missing", ch.missing));
        // A channel without values still gets its row with a count of 0, but its figures stay
        // blank, as a printed zero would look like a reading.
        if (ch.count) {
            set(r, NumberField("min", FormatFixed(ch.min, kChannelDecimals[c])));
            set(r, timeOf("min_time", ch.minTime, ch.minSample, ch.minTime));
            set(r, NumberField("max", FormatFixed(ch.max, kChannelDecimals[c])));
            set(r, timeOf("max_time", ch.maxTime, ch.maxSample, ch.maxTime));
            set(r, NumberField("mean", FormatFixed(ch.mean, 6)));
            set(r, NumberField("stddev", FormatFixed(ch.standardDeviation, 6)));
        }
        rows.push_back(std::move(r));
    }
    // The derived channels share the kind "channel" and the columns of the measured ones, but take
    // their keys, units and decimals from tables of their own.
    for (int d = 0; d < kDerivedCount; ++d) {
        const ChannelStatistics& ch = stats.derived[static_cast<std::size_t>(d)];
        OutputRow r = row("channel", kDerivedKeys[d]);
        set(r, TextField("unit", kDerivedUnits[d]));
        set(r, IntegerField("count", ch.count));
        set(r, IntegerField("missing", ch.missing));
        if (ch.count) {
            set(r, NumberField("min", FormatFixed(ch.min, kDerivedDecimals[d])));
            set(r, timeOf("min_time", ch.minTime, ch.minSample, ch.minTime));
            set(r, NumberField("max", FormatFixed(ch.max, kDerivedDecimals[d])));
            set(r, timeOf("max_time", ch.maxTime, ch.maxSample, ch.maxTime));
            set(r, NumberField("mean", FormatFixed(ch.mean, 6)));
            set(r, NumberField("stddev", FormatFixed(ch.standardDeviation, 6)));
        }
        rows.push_back(std::move(r));
    }
    // This row is written even when there is no such value, so the number of rows does not depend
    // on the data. The figure goes in the "mean" column, which is blank without one.
    OutputRow mkt = row("mkt", "temperature");
    set(mkt, TextField("unit", unit));
    if (stats.hasMkt) set(mkt, NumberField("mean", FormatFixed(stats.mkt, 6)));
    rows.push_back(std::move(mkt));
    // The level itself goes in the "ppm" column, since the name is "co2" for each of these rows
    // and cannot tell them apart.
    for (const ThresholdStatistics& t : stats.thresholds) {
        OutputRow r = row("threshold", "co2");
        set(r, TextField("unit", "ppm"));
        set(r, IntegerField("ppm", t.ppm));
        set(r, BoolField("logger_alarm", t.loggerAlarm));
        set(r, IntegerField("records_above", t.recordsAbove));
        set(r, IntegerField("seconds_above", static_cast<long long>(t.secondsAbove)));
        set(r, NumberField("share_above", FormatFixed(t.shareAbove, 6)));
        set(r, IntegerField("events", t.events));
        set(r, IntegerField("longest_seconds", static_cast<long long>(t.longestSeconds)));
        // With no longest event its times and sample numbers describe nothing, so both of its time
        // columns stay blank.
        if (t.longestRecords)
            set(r, timeOf("longest_start", t.longestStart, t.longestFirstSample, t.longestStart));
        // The end is passed apart from the last sample's time: the sample gives the offset, and
        // the end is the time shown.
        if (t.longestRecords)
            set(r, timeOf("longest_end", t.longestEnd, t.longestLastSample, t.longestLastTime));
        // Depends on the records above the level rather than on the longest event, and is rounded
        // to whole ppm.
        if (t.recordsAbove) set(r, NumberField("peak", FormatFixed(t.peak, 0)));
        rows.push_back(std::move(r));
    }
    return rows;
}

// The statistics as one line-protocol point at the last record's time: fields named after the
// channel and the figure, and after each CO2 level.
OutputRow StatisticsLine(const RecordStatistics& stats, std::uint32_t lastTime) {
    // The time is still unplaced here; WriteStatistics places it before the line is written.
    OutputRow line{TimeField("time", lastTime)};
    for (int c = 0; c < kCurveCount; ++c) {
        const ChannelStatistics& ch = stats.channels[static_cast<std::size_t>(c)];
        const std::string key = kChannelKeys[c];
        // The count is written even when it is 0, so a channel without values can be told from one
        // that is not reported.
        line.push_back(IntegerField(key + "_count", ch.count));
        // Fields without a value are left out of the line, where the CSV rows have blank columns
        // instead.
        if (!ch.count) continue;
        line.push_back(NumberField(key + "_min", FormatFixed(ch.min, kChannelDecimals[c])));
        line.push_back(NumberField(key + "_max", FormatFixed(ch.max, kChannelDecimals[c])));
        line.push_back(NumberField(key + "_mean", FormatFixed(ch.mean, 6)));
        line.push_back(NumberField(key + "_stddev", FormatFixed(ch.standardDeviation, 6)));
    }
    // Shorter than for the measured channels: no count and no standard deviation, and nothing at
    // all when the channel has no values.
    for (int d = 0; d < kDerivedCount; ++d) {
        const ChannelStatistics& ch = stats.derived[static_cast<std::size_t>(d)];
        if (!ch.count) continue;
        const std::string key = kDerivedKeys[d];
        line.push_back(NumberField(key + "_min", FormatFixed(ch.min, kDerivedDecimals[d])));
        line.push_back(NumberField(key + "_max", FormatFixed(ch.max, kDerivedDecimals[d])));
        line.push_back(NumberField(key + "_mean", FormatFixed(ch.mean, 6)));
    }
    if (stats.hasMkt) line.push_back(NumberField("mkt", FormatFixed(stats.mkt, 6)));
    for (const ThresholdStatistics& t : stats.thresholds) {
        // The level becomes part of the field name: 1000 ppm gives "co2_above_1000_seconds" and
        // "co2_above_1000_events". Levels must differ, or two fields of the point would share a
        // name.
        std::string key = "co2_above_";
        key += std::to_string(t.ppm);
        line.push_back(IntegerField(key + "_seconds", static_cast<long long>(t.secondsAbove)));
        line.push_back(IntegerField(key + "_events", t.events));
    }
    return line;
}

}  // namespace

// `instants` serves the JSON, CSV and NDJSON forms; the line-protocol point and the tables do not
// use it. `lastTime`, `logger` and `command` matter just for the line-protocol point, the one form
// that can return false.
bool WriteStatistics(const OutputChoice& choice, const RecordStatistics& stats,
                     std::uint32_t lastTime, const std::string& logger, const char* command,
                     const std::vector<std::int64_t>* instants) {
    switch (choice.format) {
        case OutputForm::Json:
            // A null zone tells the JSON writer that none was chosen.
            std::fputs(
                StatisticsJson(stats, choice.hasZone ? &choice.zone : nullptr, instants).c_str(),
                stdout);
            return true;
        case OutputForm::Csv:
        case OutputForm::Ndjson: {
            // Each time stands alone (minimum, maximum, longest event), as in the JSON.
            std::vector<OutputRow> rows = StatisticsRows(stats, instants);
            // Done for the complete set of rows before the first is written, since the writer
            // takes them as they stand.
            for (OutputRow& row : rows) PlaceLoneTimes(row, choice);
            if (choice.format == OutputForm::Csv)
                WriteRows(stdout, OutputForm::Csv, rows);
            else
                WriteRows(stdout, OutputForm::Ndjson, rows);
            return true;
        }
        case OutputForm::Influx: {
            // A list of one row, because the placer and the writer both work on lists.
            std::vector<OutputRow> line{StatisticsLine(stats, lastTime)};
            // Placing comes before writing, so a failure leaves nothing on standard output.
            if (!TimePlacer(choice).Place(line, command)) return false;
            WriteRows(stdout, OutputForm::Influx, line,
                      {{"logger", logger}, {"kind", "statistics"}});
            return true;
        }
        default:  // the table
            break;
    }
    // The channels' table and the CO2 levels' table have different columns, so they are aligned
    // separately, with an empty line between them.
    PrintAligned(BuildStatisticsTable(stats), true);
    std::puts("");
    PrintAligned(BuildThresholdTable(stats), true);
    return true;
}

}  // namespace kelvo::cli

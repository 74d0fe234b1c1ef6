// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "health_output.h"

#include <cstdio>

#include "core/calendar.h"
#include "tables/record_tables.h"

namespace kelvo::cli {

namespace {

// The unit of what a finding found, by its test.
const char* FoundUnit(HealthTest test, HealthChannel channel) {
    // Only the gross range test can find a value on different channels, so only there does the
    // channel choose the unit. Tests not named here fall to minutes, so a new test that finds
    // another quantity needs its own case.
    switch (test) {
        case HealthTest::GrossRange:
            return channel == HealthChannel::Temperature ? "°C"
                   : channel == HealthChannel::Humidity  ? "%RH"
                                                         : "ppm";
        case HealthTest::Spike:
        case HealthTest::Co2ReadsLow:
        case HealthTest::Co2BaselineJump:
            return "ppm";
        default:
            return "min";
    }
}

// A record's time, with its instant where the set has one.
OutputField TimeOf(const char* key, const DisplaySampleSet& set, std::size_t sample) {
    // An index past the samples gives time 0 instead of a bad read; WriteHealth relies on this
    // when it builds a row for a set that may be empty.
    OutputField field = TimeField(key, sample < set.samples.size() ? set.samples[sample].time : 0);
    if (sample < set.instants.size()) {
        field.instant = set.instants[sample];
        // The offset is the record's own time less its instant: 7200 against 3600 gives 3600. The
        // time is widened first so that the subtraction is done in 64 bits. Without an instant the
        // field is not marked as placed.
        field.offset = static_cast<int>(std::int64_t{field.time} - field.instant);
        field.placed = true;
    }
    return field;
}

OutputRow FindingRow(const HealthFinding& f, const DisplaySampleSet& set) {
    // Findings hold indexes from 0, while the row shows record numbers: with firstRecordNumber 1,
    // index 4 becomes record 5. These rows serve JSON and the row formats alike, so a field added
    // here appears in both.
    OutputRow row{
        TextField("test", HealthTestKey(f.test)),
        TextField("channel", HealthChannelKey(f.channel)),
        TextField("flag", HealthFlagKey(f.flag)),
        IntegerField("first_record", static_cast<long long>(f.first) + set.firstRecordNumber),
        IntegerField("last_record", static_cast<long long>(f.last) + set.firstRecordNumber),
        TimeOf("from", set, f.first),
        TimeOf("to", set, f.last),
        NumberField("found", FormatFixed(f.found, 2)),
        TextField("unit", FoundUnit(f.test, f.channel))};
    return row;
}

}  // namespace

void WriteHealth(const OutputChoice& choice, const SensorHealth& health,
                 const DisplaySampleSet& set, const std::string& logger, const Profile& profile) {
    std::vector<OutputRow> rows;
    rows.reserve(health.findings.size());
    for (const HealthFinding& f : health.findings) rows.push_back(FindingRow(f, set));
    const long long records = static_cast<long long>(set.samples.size());
    if (choice.format == OutputForm::Json) {
        std::string out;
        JsonWriter json(out, JsonLayout::Indented);
        // The counts and the profile stand once around the findings; with no finding the array is
        // still written, empty. The text is printed only after EndObject has closed it.
        json.BeginObject()
            .Key("logger")
            .String(logger)
            .Key("profile")
            .String(profile.id)
            .Key("records")
            .Integer(records)
            .Key("flagged_records")
            .Integer(health.FlaggedRecords())
            .Key("suspect_records")
            .Integer(health.suspectRecords)
            .Key("failed_records")
            .Integer(health.failedRecords)
            .Key("findings")
            .BeginArray();
        for (const OutputRow& row : rows) AppendJsonObject(json, row);
        json.EndArray().EndObject();
        out += '\n';
        std::fputs(out.c_str(), stdout);
        return;
    }
    if (choice.format != OutputForm::Table) {
        RowWriter writer(stdout, choice.format, {{"logger", logger}});
        for (const OutputRow& row : rows) writer.Write(row);
        // The row passed here comes from a default finding, not from the results, so it has the
        // same fields as the real rows even when there were none to write.
        writer.Finish(FindingRow(HealthFinding{}, set));
        return;
    }
    TextTable table;
    table.titles = {"Check", "Channel", "Flag", "From", "To", "Records", "Found"};
    // The cells form one flat list, so each finding must add exactly seven, in the order of the
    // titles, or later rows shift. Here first and last index the samples without the bounds test
    // of TimeOf, so they must lie within the set.
    for (const HealthFinding& f : health.findings) {
        table.cells.push_back(HealthTestKey(f.test));
        table.cells.push_back(HealthChannelKey(f.channel));
        table.cells.push_back(HealthFlagKey(f.flag));
        table.cells.push_back(FormatWallClock(set.samples[f.first].time, "%Y-%m-%d %H:%M:%S"));
        table.cells.push_back(FormatWallClock(set.samples[f.last].time, "%Y-%m-%d %H:%M:%S"));
        // Both ends belong to the finding: first 10 and last 14 make 5 records.
        table.cells.push_back(std::to_string(f.last - f.first + 1));
        table.cells.push_back(FormatFixed(f.found, 2) + " " + FoundUnit(f.test, f.channel));
    }
    std::printf("%lld records: %d flagged (%d suspect, %d failed), %zu finding(s)\n", records,
                health.FlaggedRecords(), health.suspectRecords, health.failedRecords,
                health.findings.size());
    // Without findings the summary line stands alone, with no empty table under it.
    if (!health.findings.empty()) {
        std::puts("");
        PrintAligned(table, true);
    }
}

}  // namespace kelvo::cli

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "health_tables.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/colour.h"

#include "core/calendar.h"
#include "core/text_formats.h"
#include "tables/record_tables.h"

namespace kelvo {

namespace {

// The record view's date order, to the minute: the panel is narrow.
constexpr const char* kPanelTime = "%d/%m/%y %H:%M";
constexpr const char* kReportTime = "%d/%m/%Y %H:%M:%S";
constexpr RgbColour kPlainRow{0xFFFFFF}, kSuspectRow{0xFFF2B0}, kFailedRow{0xFFD8D8};

// A reading out of range names its channel; the other checks are of one channel each.
std::string CheckWords(const HealthFinding& f) {
    if (f.test != HealthTest::GrossRange) return HealthTestWords(f.test);
    switch (f.channel) {
        case HealthChannel::Temperature:
            return "Temperature range";
        case HealthChannel::Humidity:
            return "Humidity range";
        default:
            return "CO2 range";
    }
}

// One row per check: a sensor that spikes all day is one line, not thousands.
struct Group {
    // Points into health.findings, so a group is good only while that vector is left unchanged.
    const HealthFinding* first;
    // Sum of the findings' lengths, both ends counted: findings over records 3 to 5 and 10 to 10
    // give 3 + 1 = 4.
    std::size_t records;
    std::size_t last;  // the last record of the check's findings
};

// Gathers findings that share test, channel and flag, in the order each combination first turns
// up. CheckSensorHealth sorts its findings by first record, so the one that opens a group is also
// its earliest. The same check with two flags, say Suspect and Fail, makes two groups.
std::vector<Group> Groups(const SensorHealth& health, const DisplaySampleSet& set) {
    std::vector<Group> groups;
    for (const HealthFinding& f : health.findings) {
        // The callers index set.samples with a group's first and last without a test of their own,
        // so a finding that reaches past this set is dropped here.
        if (f.last >= set.samples.size()) continue;
        auto same = std::find_if(groups.begin(), groups.end(), [&f](const Group& g) {
            return g.first->test == f.test && g.first->channel == f.channel &&
                   g.first->flag == f.flag;
        });
        if (same == groups.end()) {
            groups.push_back({&f, f.last - f.first + 1, f.last});
        } else {
            same->records += f.last - f.first + 1;
            same->last = std::max(same->last, f.last);
        }
    }
    return groups;
}

}  // namespace

// Only NewestRecord leaves the switch for the return at the end. With no default label, a compiler
// that checks enum switches can point out a test added without words.
const char* HealthTestWords(HealthTest test) {
    switch (test) {
        case HealthTest::GrossRange:
            return "Out of range";
        case HealthTest::HumidityHeld:
            return "Humidity held";
        case HealthTest::FlatLine:
            return "Flat line";
        case HealthTest::Spike:
            return "Spike";
        case HealthTest::Co2ReadsLow:
            return "Reads low";
        case HealthTest::Co2BaselineJump:
            return "Baseline jump";
        case HealthTest::Co2Clamped:
            return "Clamped";
        case HealthTest::TimeBackwards:
            return "Time back";
        case HealthTest::NewestRecord:
            break;
    }
    return "Far from download";
}

TextTable BuildHealthPanel(const SensorHealth& health, const DisplaySampleSet& set) {
    // Three columns, to fit beside the records: the check, how many records it flagged, from
    // when; a failed check's row red, a suspect one's yellow.
    TextTable table;
    table.titles = {"Check", "Records", "First"};
    table.widths.assign(table.titles.size(), 0);
    auto row = [&table](const std::string& check, const std::string& records,
                        const std::string& first, RgbColour background) {
        // The cells are one flat list, row after row, so a row has to add exactly as many cells as
        // there are titles, and one background.
        table.cells.push_back(check);
        table.cells.push_back(records);
        table.cells.push_back(first);
        table.rowBackground.push_back(background);
    };
    // This row is there even when nothing was flagged. Its count can differ from the sum of the
    // rows below, where a record caught by two checks counts in both.
    row("Flagged records", std::to_string(health.FlaggedRecords()), "", kPlainRow);
    if (health.findings.empty()) row("No finding", "", "", kPlainRow);
    for (const Group& g : Groups(health, set))
        row(CheckWords(*g.first), std::to_string(g.records),
            FormatWallClock(set.samples[g.first->first].time, kPanelTime),
            g.first->flag == HealthFlag::Fail ? kFailedRow : kSuspectRow);
    return table;
}

TextTable BuildHealthTable(const SensorHealth& health, const DisplaySampleSet& set,
                           TableWords words) {
    const auto W = [words](const std::string& english) {
        return words ? words(english.c_str()) : english;
    };
    TextTable table;
    table.titles = {W("Check"), W("Flag"), W("Records"), W("First"), W("Last")};
    table.widths.assign(table.titles.size(), 0);
    for (const Group& g : Groups(health, set)) {
        // Five cells in the order of the titles. Only the check and the flag go through W; counts
        // and times hold no words to translate.
        for (const std::string& cell :
             {W(CheckWords(*g.first)), W(HealthFlagKey(g.first->flag)), std::to_string(g.records),
              FormatWallClock(set.samples[g.first->first].time, kReportTime),
              FormatWallClock(set.samples[g.last].time, kReportTime)})
            table.cells.push_back(cell);
        table.rowBackground.push_back(g.first->flag == HealthFlag::Fail ? kFailedRow : kSuspectRow);
    }
    return table;
}

std::string HealthLine(const SensorHealth& health, const DisplaySampleSet& set, TableWords words) {
    // The whole sentence is looked up with its places still open, so a translation can order the
    // two numbers as its grammar needs.
    const std::string pattern =
        words ? words("%1 of %2 records flagged") : "%1 of %2 records flagged";
    return FillPlaces(
        pattern, {std::to_string(health.FlaggedRecords()), std::to_string(set.samples.size())});
}

}  // namespace kelvo

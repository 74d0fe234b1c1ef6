// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "assessment.h"
#include "tables/text_table.h"

namespace kelvo {

// The assessment as tables for the screen, the report and the CLI; numbers plain. Sentences go
// through `words` (English when null): the window passes its translation of each.
using TableWords = std::string (*)(const char* english);

// A sentence in the reader's language with %1, %2, ... filled in.
std::string SayInWords(TableWords words, const char* english,
                       std::initializer_list<std::string> args);
// Column widths after the longest text of each (characters, not bytes), so that a page or a
// list gives each column its share.
TextTable Fitted(TextTable table);
// "Mon 12 Jan": a day as a reader finds it in a week.
std::string ShortDay(std::uint32_t seconds, TableWords words = nullptr);

// "pass", "fail", "info", "no data".
// A figure beside a verdict decided against `limit`, with as many decimals (from `decimals`, up to
// four more) as keep the shown figure on the value's side of the limit: 1499.6 against 1500 shows
// as "1499.6", not "1500".
std::string DecidingFigure(double value, int decimals, double limit);

const char* VerdictText(Verdict verdict);
// "I", "II", ...
std::string CategoryName(int category);
// "below 1000", "1000-2000", "above 2000" with the unit after.
std::string BandName(const BandShare& band, const char* unit, TableWords words = nullptr);
// A decay's reason for rejection, or "".
std::string RejectionText(const DecayFit& fit, double minRSquared, TableWords words = nullptr);

// One line per criterion: "Criterion", "Result", "Figures".
TextTable BuildCriteriaTable(const Assessment& assessment, TableWords words = nullptr);
// "Date", "Occupied", "Mean CO2 (ppm)", "Longest run above" (the rule's level), "Result".
TextTable BuildDayTable(const DailyCo2Result& daily);
// "Channel", "Side", "Start", "End", "Duration", "Extreme", "Excess" (unit·h).
TextTable BuildExcursionTable(const Assessment& assessment);
// "Start", "End", "Records", "Peak (ppm)", "End (ppm)", "Air changes/h", "±", "R²", "Result".
TextTable BuildDecayTable(const Assessment& assessment, TableWords words = nullptr);
// A row per alarm: its name, start, end ("still on" at the newest record), duration, extreme.
TextTable BuildAlarmTable(const Assessment& assessment, TableWords words = nullptr);
// Hours down, weekdays Monday first across: the mean CO2 of each.
// Each hour's cell shaded by its mean (Co2Shade), so that the week's pattern shows at a glance.
TextTable BuildHeatMapTable(const Co2HeatMap& map);
// The shade of a mean CO2: white at outdoor air, through yellow and orange to red at 2000 ppm and
// above, light enough throughout for black text and in steps a grey printer keeps apart.
RgbColour Co2Shade(double ppm);
// The values the scale under the map names, each with its shade.
struct ShadeStop {
    int ppm;
    RgbColour colour;
};
const std::vector<ShadeStop>& Co2ShadeStops();

// The answer of a criterion that gives a verdict, in sentences for a reader who does not know
// the rule: what was found and why it passes or fails, and the rule itself.
struct VerdictLine {
    std::string criterion;  // "Daily CO2"
    Verdict verdict = Verdict::NoData;
    std::string reason;  // "2 of 9 school days failed: Mon 12 Jan mean CO2 1623 ppm; ..."
    std::string rule;    // "School hours Monday to Friday 09:00-15:30. A day passes when ..."
};
// One line per criterion that passes or fails (figures-only criteria stay in the tables).
std::vector<VerdictLine> BuildVerdictLines(const Assessment& assessment,
                                           TableWords words = nullptr);
// "Monday 5 January to Thursday 15 January 2026" (the year once where both share it), in
// wall-clock days; one day alone is "Monday 5 January 2026".
std::string PeriodInWords(std::uint32_t first, std::uint32_t last, TableWords words = nullptr);
// "Monday to Friday 09:00-15:30", or "all the time" without a timetable.
std::string TimetableInWords(const Timetable& timetable, TableWords words = nullptr);

}  // namespace kelvo

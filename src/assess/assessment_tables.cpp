// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "assessment_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/calendar.h"
#include "core/text_formats.h"
#include "tables/record_tables.h"
#include "tables/statistics.h"

namespace kelvo {

// Turns a finished Assessment into text: tables of figures, and sentences that explain a verdict.
// Verdicts, shares and fits are taken as given; the code here rounds them, words them and lays
// them out. English patterns go through this function, which asks `words` for the reader's version
// and then fills the places, so the English text doubles as the lookup key and rewording a pattern
// changes that key. Table builders append cells to one flat list, row after row, and hand the full
// table to Fitted, which can size columns only once the cells are in. BuildVerdictLines takes its
// sentences from the reason helpers, which share the number and limit formatting with the tables.
std::string SayInWords(TableWords words, const char* english,
                       std::initializer_list<std::string> args) {
    return FillPlaces(words ? words(english) : std::string(english), args);
}

namespace {

constexpr const char* kTime = "%Y-%m-%d %H:%M";
constexpr const char* kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Takes a fraction, not a percentage: 0.954 gives "95.4 %". NaN means that no time was considered,
// which must not read as 0 %.
std::string Percent(double share) {
    return std::isnan(share) ? std::string("no data") : FormatFixed(share * 100, 1) + " %";
}

// A share beside a verdict decided on it against `requiredPercent`.
std::string DecidingPercent(double share, double requiredPercent) {
    // The share is scaled to percent first because the limit is in percent. With 95 required,
    // 0.9496 would round to "95.0" beside a fail; DecidingFigure adds a decimal and shows "94.96".
    return std::isnan(share) ? std::string("no data")
                             : DecidingFigure(share * 100, 1, requiredPercent) + " %";
}

// For figures that may be infinite or NaN, such as a quotient of sums; these show as a dash.
std::string Plain(double value, int decimals) {
    return std::isfinite(value) ? FormatFixed(value, decimals) : std::string("-");
}

// The rule must carry at least one limit: when `min` is absent, `max` is read without a check.
std::string Limits(const RangeRule& rule, TableWords words) {
    const char* unit = ChannelUnit(rule.channel);
    if (rule.min && rule.max)
        return SayInWords(words, "%1 to %2 %3",
                          {FormatFixed(*rule.min, 2), FormatFixed(*rule.max, 2), unit});
    if (rule.min) return SayInWords(words, "at least %1 %2", {FormatFixed(*rule.min, 2), unit});
    return SayInWords(words, "at most %1 %2", {FormatFixed(*rule.max, 2), unit});
}

std::string ChannelTitle(AssessChannel channel) {
    // Indexed by the enumerator's value, so the titles must stand in the order of AssessChannel. A
    // channel added to the count without a title here would leave a null pointer, from which no
    // std::string can be built.
    static const char* const kTitles[kAssessChannelCount] = {
        "Temperature", "Humidity", "Dew point", "CO2", "Absolute humidity", "VPD"};
    return kTitles[static_cast<int>(channel)];
}

// Appends cells only; where a row ends follows from the number of titles. One row may therefore be
// built by several calls, as BuildDecayTable does, but its cells must add up to exactly one per
// title, or all later rows shift.
void Row(TextTable& table, std::initializer_list<std::string> cells) {
    for (const std::string& cell : cells) table.cells.push_back(cell);
}

}  // namespace

// Works on its own copy and sets one width per title, replacing widths set before. Call it after
// the last cell is added, since a longer text added later would not be counted.
TextTable Fitted(TextTable table) {
    auto length = [](std::string_view text) {
        int characters = 0;
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Counting the
        // other bytes counts characters: "R²" is three bytes but two characters.
        for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return characters;
    };
    table.widths.assign(table.Columns(), 0);
    for (std::size_t c = 0; c < table.Columns(); ++c) {
        // Starting from the title keeps a heading readable over short cells, and gives a table
        // without rows its widths too.
        int longest = length(table.titles[c]);
        for (std::size_t r = 0; r < table.Rows(); ++r)
            longest = std::max(longest, length(table.Cell(r, c)));
        // Eight units a character with two characters to spare, plus a fixed 12: a longest text of
        // 14 characters gives 8 * 16 + 12 = 140.
        table.widths[c] = 8 * (longest + 2) + 12;
    }
    return table;
}

// Formats, reads the text back and compares that with the limit, so the test is on the figure the
// reader sees. For 1499.97 against 1500 with no decimals, "1500" and "1500.0" both land on the
// wrong side and "1499.97" ends the loop. A value still nearer to the limit than the last decimal
// can show keeps the longest form.
std::string DecidingFigure(double value, int decimals, double limit) {
    constexpr int kMoreDecimals = 4;
    std::string text = FormatFixed(value, decimals);
    for (int more = 1; more <= kMoreDecimals; ++more) {
        const double shown = std::strtod(text.c_str(), nullptr);
        // Both sides use a strict "below", so a value equal to the limit counts as not below it.
        // This works in either direction: 95.241 against 95.24 first shows as "95.2", which is
        // below the limit, and becomes "95.24".
        if ((shown < limit) == (value < limit)) break;
        text = FormatFixed(value, decimals + more);
    }
    return text;
}

const char* VerdictText(Verdict verdict) {
    // There is no default case, so a compiler that checks enum switches can point out a new
    // verdict. NoData shares the return after the switch with values outside the enum.
    switch (verdict) {
        case Verdict::Pass:
            return "pass";
        case Verdict::Fail:
            return "fail";
        case Verdict::Info:
            return "info";
        case Verdict::NoData:
            break;
    }
    return "no data";
}

std::string CategoryName(int category) {
    static const char* const kNames[] = {"I",  "II",  "III",  "IV", "V",
                                         "VI", "VII", "VIII", "IX", "X"};
    // Categories count from 1. Anything outside 1 to 10 falls back to digits, so 0 gives "0" and
    // 11 gives "11", without reading past the names.
    return category >= 1 && category <= 10 ? kNames[category - 1] : std::to_string(category);
}

// NaN marks an open end, so at least one end must be a number. A closed band holds no words to
// translate and skips `words`: 1000 and 2000 with "ppm" give "1000-2000 ppm".
std::string BandName(const BandShare& band, const char* unit, TableWords words) {
    if (std::isnan(band.low))
        return SayInWords(words, "below %1 %2", {FormatFixed(band.high, 0), unit});
    if (std::isnan(band.high))
        return SayInWords(words, "above %1 %2", {FormatFixed(band.low, 0), unit});
    return FormatFixed(band.low, 0) + "-" + FormatFixed(band.high, 0) + " " + unit;
}

// `minRSquared` matters only for LowRSquared, where it is quoted beside the fit's own figure. An
// accepted fit gives an empty text, which the caller replaces with its own word.
std::string RejectionText(const DecayFit& fit, double minRSquared, TableWords words) {
    switch (fit.rejection) {
        case DecayRejection::None:
            return {};
        case DecayRejection::NotFalling:
            return SayInWords(words, "CO2 does not fall over the period", {});
        case DecayRejection::LowRSquared:
            return SayInWords(words, "R² %1 is below %2: not one exponential decay",
                              {FormatFixed(fit.rSquared, 3), FormatFixed(minRSquared, 2)});
    }
    return {};
}

// Adds a row only for what the assessment holds, in a fixed order, so an absent criterion leaves
// no blank line. Titles and verdict words stay in English here; the sentences among the figures go
// through `words`.
TextTable BuildCriteriaTable(const Assessment& a, TableWords words) {
    TextTable table;
    table.titles = {"Criterion", "Result", "Figures"};
    if (a.dailyCo2) {
        const DailyCo2Result& d = *a.dailyCo2;
        // The passing days are found by subtraction: 9 days with 2 failed show as "7 of 9". This
        // relies on `failed` counting days from the same list, as the subtraction is unsigned and
        // would wrap if it were larger.
        Row(table,
            {"Daily CO2", VerdictText(d.verdict),
             SayInWords(words,
                        "%1 of %2 days pass (mean below %3 ppm, no run above %4 ppm over %5 min)",
                        {std::to_string(d.days.size() - static_cast<std::size_t>(d.failed)),
                         std::to_string(d.days.size()), FormatFixed(d.rule.meanBelow, 0),
                         FormatFixed(d.rule.runAbove, 0), FormatFixed(d.rule.runMaxMinutes, 0)})});
    }
    // Bands describe and do not judge, so their row is marked info whatever the shares are.
    if (a.co2Bands) {
        std::string figures;
        for (const BandShare& band : *a.co2Bands)
            figures += (figures.empty() ? "" : ", ") + BandName(band, "ppm", words) + " " +
                       Percent(band.share);
        Row(table, {"CO2 bands (occupied)", VerdictText(Verdict::Info), figures});
    }
    // Depends on the profile having asked, not on a value being there: a fraction that could not
    // be computed still gets its row, with "no data" and a dash.
    if (a.profile.rebreathed)
        Row(table, {"Rebreathed fraction (occupied)",
                    VerdictText(a.rebreathedFraction ? Verdict::Info : Verdict::NoData),
                    a.rebreathedFraction ? Percent(*a.rebreathedFraction) : "-"});
    if (a.co2Categories) {
        const CategoryResult& c = *a.co2Categories;
        std::string figures;
        // The first category's share is the one a verdict is read from: its digits decide.
        for (std::size_t k = 0; k < c.shares.size(); ++k)
            figures += (figures.empty() ? "" : ", ") + CategoryName(static_cast<int>(k) + 1) + " " +
                       (k == 0 ? DecidingPercent(c.shares[k].share, c.rule.compliancePercent)
                               : Percent(c.shares[k].share));
        // A best category of 0 means no data, so the clause is left out instead of naming a
        // category "0".
        if (c.best)
            figures += SayInWords(words, "; category %1 met for %2 % of occupied time",
                                  {CategoryName(c.best), FormatFixed(c.rule.compliancePercent, 0)});
        // A target of 0 means that none was set, and the title then names none.
        Row(table, {c.rule.target ? SayInWords(words, "CO2 category (target %1)",
                                               {CategoryName(c.rule.target)})
                                  : std::string("CO2 category"),
                    VerdictText(c.verdict), figures});
    }
    for (const RangeResult& r : a.ranges) {
        // Extra decimals are spent only where a required share makes the figure decide something;
        // otherwise one decimal is enough.
        const std::string within = r.rule.requiredPercent
                                       ? DecidingPercent(r.shareWithin, *r.rule.requiredPercent)
                                       : Percent(r.shareWithin);
        std::string figures = SayInWords(
            words,
            r.excursions.size() == 1 ? "%1 within, %2 excursion" : "%1 within, %2 excursions",
            {within, std::to_string(r.excursions.size())});
        // The MKT is the highest over any window. Where the records do not fill one window, the
        // figure is kept but marked, since it then stands for less time than the hours named.
        if (r.hasMkt)
            figures +=
                SayInWords(words, "; highest MKT of %1 h %2 °C",
                           {FormatFixed(r.rule.mktWindowHours, 0), FormatFixed(r.worstMkt, 2)}) +
                (r.mktWindowComplete ? "" : SayInWords(words, " (the records span less)", {}));
        Row(table, {ChannelTitle(r.rule.channel), VerdictText(r.verdict),
                    Limits(r.rule, words) + ": " + figures});
    }
    if (a.preservation) {
        // A result can be present and yet rest on no records; it then reads "no data", and its
        // zero figures are not shown as if measured.
        const PreservationResult& p = *a.preservation;
        Row(table, {"Preservation", VerdictText(p.records ? Verdict::Info : Verdict::NoData),
                    p.records ? SayInWords(words, "TWPI %1 years, lifetime multiplier %2",
                                           {Plain(p.twpi, 1), Plain(p.lifetime, 2)})
                              : "-"});
    }
    if (a.decays) {
        // Rejected fits count towards the total but stay out of the mean, as their rate describes
        // no decay. Three decays, two accepted at 1.2 and 1.8, give "2 of 3 decays fitted, mean
        // 1.50 air changes/h". With none accepted the mean is left out, which also avoids dividing
        // by zero.
        int accepted = 0;
        double sum = 0;
        for (const DecayFit& fit : *a.decays)
            if (fit.Accepted()) {
                ++accepted;
                sum += fit.airChangesPerHour;
            }
        Row(table, {"CO2 decays", VerdictText(accepted ? Verdict::Info : Verdict::NoData),
                    SayInWords(words, "%1 of %2 decays fitted",
                               {std::to_string(accepted), std::to_string(a.decays->size())}) +
                        (accepted ? SayInWords(words, ", mean %1 air changes/h",
                                               {FormatFixed(sum / accepted, 2)})
                                  : std::string())});
    }
    return Fitted(std::move(table));
}

TextTable BuildDayTable(const DailyCo2Result& daily) {
    TextTable table;
    table.titles = {"Date", "Occupied", "Mean CO2 (ppm)", "Longest run above", "Result"};
    for (const AssessedDay& day : daily.days) {
        // The day number becomes seconds at midnight of the logger's clock: day 20465 * 86400 =
        // 1768176000, shown as "2026-01-12 Mon". The product is formed in 64 bits and then
        // narrowed to the 32 bits the clock functions take.
        Row(table,
            {FormatWallClock(static_cast<std::uint32_t>(day.day * 86400), "%Y-%m-%d %a"),
             Duration(day.occupiedSeconds), DecidingFigure(day.meanCo2, 0, daily.rule.meanBelow),
             Duration(day.longestRunSeconds), day.Passes() ? "pass" : "FAIL"});
        // One colour per row, pushed in step with the cells; skipping a row here would move later
        // colours up onto the wrong days.
        table.rowBackground.push_back(day.Passes() ? RgbColour(0xFFFFFF) : RgbColour(0xFFD8D8));
    }
    return Fitted(std::move(table));
}

// Rows follow the order of the ranges and then of each range's excursions, so times start over
// with each range. As an example of the last column, 2 units beyond the limit for 1800 s is 2 *
// 1800 / 3600 = 1.000.
TextTable BuildExcursionTable(const Assessment& a) {
    TextTable table;
    table.titles = {"Channel", "Side", "Start", "End", "Duration", "Extreme", "Excess"};
    // The excess beyond the limit times its hours, in the channel's own unit: degree-hours for
    // a temperature, ppm-hours for CO2.
    for (const RangeResult& r : a.ranges)
        for (const Excursion& e : r.excursions)
            Row(table, {ChannelTitle(r.rule.channel), e.above ? "above" : "below",
                        FormatWallClock(e.start, kTime), FormatWallClock(e.end, kTime),
                        Duration(e.seconds), FormatFixed(e.extreme, 2),
                        FormatFixed(e.degreeHours, 3) + " " + ChannelUnit(r.rule.channel) + "·h"});
    return Fitted(std::move(table));
}

// Keeps the order of `alarms`. An alarm without an end is still running, but its duration and
// extreme are shown like those of the others.
TextTable BuildAlarmTable(const Assessment& a, TableWords words) {
    TextTable table;
    table.titles = {"Alarm", "Start", "End", "Duration", "Extreme"};
    for (const Alarm& alarm : a.alarms)
        Row(table,
            {alarm.rule.name, FormatWallClock(alarm.start, kTime),
             alarm.end ? FormatWallClock(*alarm.end, kTime) : SayInWords(words, "still on", {}),
             Duration(static_cast<std::uint64_t>(alarm.durationS)),
             FormatFixed(alarm.extreme, 2) + " " + ChannelUnit(alarm.rule.channel)});
    return Fitted(std::move(table));
}

TextTable BuildDecayTable(const Assessment& a, TableWords words) {
    TextTable table;
    table.titles = {"Start",         "End", "Records", "Peak (ppm)", "End (ppm)",
                    "Air changes/h", "±",   "R²",      "Result"};
    // The outdoor air the room took in, where the profile gives the room's volume.
    const bool flow = a.profile.volumeM3 > 0;
    // Goes in before the last title so that "Result" stays at the end. The loop below must add the
    // flow cell at the same place, between R² and the result, and under the same condition.
    if (flow) table.titles.insert(table.titles.end() - 1, "Outdoor air (m³/h)");
    // No decay result at all gives the headings alone. An empty list of decays goes on and gets
    // its widths as usual.
    if (!a.decays) return table;
    // Used only to word a rejection; 0 stands in where the profile has no decay settings.
    const double minR2 = a.profile.decay ? a.profile.decay->minRSquared : 0;
    for (const DecayFit& fit : *a.decays) {
        // Eight cells here, the flow if there is a volume, and then the result make up the 9 or 10
        // titles. Rejected fits keep their figures, so the reader can see what was turned down.
        Row(table, {FormatWallClock(fit.start, kTime), FormatWallClock(fit.end, kTime),
                    std::to_string(fit.records), FormatFixed(fit.peakCo2, 0),
                    FormatFixed(fit.endCo2, 0), FormatFixed(fit.airChangesPerHour, 2),
                    FormatFixed(fit.standardError, 2), FormatFixed(fit.rSquared, 3)});
        if (flow) Row(table, {FormatFixed(fit.outdoorFlowM3h, 0)});
        Row(table, {fit.Accepted() ? "fitted" : RejectionText(fit, minR2, words)});
    }
    return Fitted(std::move(table));
}

// Shared by Co2Shade and the scale under the map, so the two cannot drift apart. The stops must
// rise strictly in ppm: Co2Shade takes the first one not exceeded and divides by the distance to
// the stop before it. The list is built on first use and lives until the program ends, so the
// reference stays valid.
const std::vector<ShadeStop>& Co2ShadeStops() {
    static const std::vector<ShadeStop> stops = {{400, RgbColour(0xFFFFFF)},
                                                 {800, RgbColour(0xFFF2B0)},
                                                 {1000, RgbColour(0xFED976)},
                                                 {1400, RgbColour(0xFDA35A)},
                                                 {2000, RgbColour(0xF4694A)}};
    return stops;
}

RgbColour Co2Shade(double ppm) {
    const std::vector<ShadeStop>& stops = Co2ShadeStops();
    // Written as "not greater" because every comparison with NaN is false; an hour without data
    // thus gets the first colour, and so does any value up to the first stop.
    if (!(ppm > stops.front().ppm)) return stops.front().colour;  // NaN too
    for (std::size_t k = 1; k < stops.size(); ++k) {
        if (ppm > stops[k].ppm) continue;
        // How far the value lies between two stops, from 0 to 1. For 900 ppm, between 800 and
        // 1000, it is 0.5, and mixing 0xFFF2B0 with 0xFED976 gives 0xFFE693.
        const double f = (ppm - stops[k - 1].ppm) / (stops[k].ppm - stops[k - 1].ppm);
        // Mixes one colour component at a time and puts it back in its place. Mixing the packed
        // numbers directly would carry from one component into the next.
        auto channel = [&](int shift) {
            const double a = (stops[k - 1].colour.rgb >> shift) & 0xFF;
            const double b = (stops[k].colour.rgb >> shift) & 0xFF;
            return static_cast<std::uint32_t>(std::lround(a + (b - a) * f)) << shift;
        };
        return RgbColour(channel(16) | channel(8) | channel(0));
    }
    // Reached only above the last stop; a value equal to it is still handled in the loop.
    return stops.back().colour;
}

// Each row is an hour label and seven means. `cells` and `cellBackground` run in parallel, so each
// cell pushed needs its colour pushed as well, the white label included, or the shades shift
// against the figures.
TextTable BuildHeatMapTable(const Co2HeatMap& map) {
    TextTable table;
    table.titles.push_back("Hour");
    for (int k = 0; k < 7; ++k) table.titles.push_back(kDayNames[(k + 1) % 7]);  // Monday first
    for (int h = 0; h < 24; ++h) {
        char hour[8];
        std::snprintf(hour, sizeof hour, "%02d", h);
        table.cells.push_back(hour);
        table.cellBackground.push_back(RgbColour(0xFFFFFF));
        for (int k = 0; k < 7; ++k) {
            // The map counts weekdays from Sunday while the columns start on Monday. The same (k +
            // 1) % 7 as in the titles keeps each mean under its own day: k = 0 reads Monday (1)
            // and k = 6 reads Sunday (0).
            const double mean =
                map.mean[static_cast<std::size_t>((k + 1) % 7)][static_cast<std::size_t>(h)];
            // An hour without records stays blank, as a 0 would read as a measured mean.
            table.cells.push_back(std::isnan(mean) ? std::string("") : FormatFixed(mean, 0));
            table.cellBackground.push_back(Co2Shade(mean));
        }
    }
    return Fitted(std::move(table));
}

namespace {

// Sunday first, to match the weekday numbers of the clock and of the timetable's days.
constexpr const char* kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
// Looked up by their English text like other words, so "May" here and in the full names is one key
// and gets one translation.
constexpr const char* kMonthShortNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// For single words without places to fill; unlike SayInWords it leaves the text as `words` returns
// it.
std::string Word(TableWords words, const char* english) {
    return words ? words(english) : std::string(english);
}

std::string Times(std::size_t count, TableWords words) {
    return count == 1   ? SayInWords(words, "once", {})
           : count == 2 ? SayInWords(words, "twice", {})
                        : SayInWords(words, "%1 times", {std::to_string(count)});
}

// "2 h 30 min", "45 min", "3 d 2 h": a length of time as a sentence gives it.
std::string DurationInWords(std::uint64_t seconds, TableWords words) {
    // Rounds to the nearest minute before splitting, so no part can show 60: 8980 s becomes 150
    // minutes, "2 h 30 min".
    const std::uint64_t minutes = (seconds + 30) / 60;
    const std::uint64_t days = minutes / 1440, hours = minutes / 60 % 24, rest = minutes % 60;
    std::string text;
    auto part = [&](std::uint64_t value, const char* pattern) {
        // Parts of zero are dropped, so a full day is "1 d" and not "1 d 0 h".
        if (value == 0) return;
        if (!text.empty()) text += ' ';
        text += SayInWords(words, pattern, {std::to_string(value)});
    };
    part(days, "%1 d");
    part(hours, "%1 h");
    // From one day up the minutes are left out as needless detail: 3 days, 2 hours and 50 minutes
    // read "3 d 2 h".
    if (days == 0) part(rest, "%1 min");
    // Nothing was added when the length rounds to 0 minutes, that is below 30 s.
    return text.empty() ? SayInWords(words, "under a minute", {}) : text;
}

// Takes minutes since midnight: 930 gives "15:30". The hour wraps at 24, so an end of 1440 shows
// as "00:00".
std::string HourMinute(int minute) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 24, minute % 60);
    return text;
}

// Words the outcome from `failed` and the days' own flags. No days is tested first, since zero
// failures would otherwise read as a pass; days that passed are left out of the list of reasons.
std::string DailyReason(const DailyCo2Result& d, TableWords words) {
    const std::size_t days = d.days.size();
    if (days == 0) return SayInWords(words, "No occupied day lies in the records.", {});
    if (d.failed == 0)
        return SayInWords(
            words,
            "All %1 occupied days had a mean CO2 below %2 ppm and no run above %3 ppm "
            "longer than %4 min.",
            {std::to_string(days), FormatFixed(d.rule.meanBelow, 0),
             FormatFixed(d.rule.runAbove, 0), FormatFixed(d.rule.runMaxMinutes, 0)});
    // Singular or plural follows the total number of days, the noun's own count, and not the
    // number that failed.
    std::string reason = SayInWords(
        words, days == 1 ? "%1 of %2 occupied day failed: " : "%1 of %2 occupied days failed: ",
        {std::to_string(d.failed), std::to_string(days)});
    bool first = true;
    for (const AssessedDay& day : d.days) {
        if (day.Passes()) continue;
        reason += first ? "" : "; ";
        first = false;
        reason += ShortDay(static_cast<std::uint32_t>(day.day * 86400), words);
        // A day can fail on its mean, on its run or on both. Both together are joined by a comma,
        // while days are parted by semicolons: "Mon 12 Jan mean CO2 1623 ppm, 45 min above 2000
        // ppm from 10:20".
        if (!day.meanPasses)
            reason += SayInWords(words, " mean CO2 %1 ppm",
                                 {DecidingFigure(day.meanCo2, 0, d.rule.meanBelow)});
        if (!day.runPasses)
            reason += std::string(day.meanPasses ? "" : ",") +
                      SayInWords(words, " %1 min above %2 ppm from %3",
                                 {FormatFixed(static_cast<double>(day.longestRunSeconds) / 60, 0),
                                  FormatFixed(d.rule.runAbove, 0),
                                  FormatWallClock(day.longestRunStart, "%H:%M")});
    }
    return reason + ".";
}

// Builds up to three sentences: how the values stayed within or left the limits, the share of time
// within, and the MKT where there is one.
std::string RangeReason(const RangeResult& r, TableWords words) {
    const std::string channel = Word(words, ChannelTitle(r.rule.channel).c_str());
    const char* unit = ChannelUnit(r.rule.channel);
    std::string reason;
    if (r.excursions.empty()) {
        reason =
            SayInWords(words, "%1 stayed within %2 all the time", {channel, Limits(r.rule, words)});
    } else {
        std::uint64_t seconds = 0;
        const Excursion* worst = nullptr;
        for (const Excursion& e : r.excursions) {
            seconds += e.seconds;
            // Picks the one excursion to name. One above the limits outranks any below, however
            // far the latter went; on the same side the more extreme wins, and a tie keeps the
            // earlier in the list. Of 17.0 below, 26.1 above and 27.4 above, the 27.4 is named.
            // The list is not empty here, so `worst` is set after the first pass.
            const bool worse = !worst || (e.above && !worst->above) ||
                               (e.above == worst->above && (e.above ? e.extreme > worst->extreme
                                                                    : e.extreme < worst->extreme));
            if (worse) worst = &e;
        }
        // The count and the total time cover excursions on both sides, while the figure and the
        // day belong to the worst one alone; the day is the one it started on.
        reason = SayInWords(words,
                            worst->above ? "%1 was outside %2 %3, %4 in all; highest %5 %6 on %7"
                                         : "%1 was outside %2 %3, %4 in all; lowest %5 %6 on %7",
                            {channel, Limits(r.rule, words), Times(r.excursions.size(), words),
                             DurationInWords(seconds, words), FormatFixed(worst->extreme, 2), unit,
                             ShortDay(worst->start, words)});
    }
    reason += ". ";
    reason +=
        SayInWords(words, "%1 of the time was within",
                   {r.rule.requiredPercent ? DecidingPercent(r.shareWithin, *r.rule.requiredPercent)
                                           : Percent(r.shareWithin)});
    if (r.rule.requiredPercent)
        reason +=
            SayInWords(words, "; %1 % is required", {FormatFixed(*r.rule.requiredPercent, 1)});
    reason += ".";
    if (r.hasMkt) {
        reason +=
            SayInWords(words, " The highest %1-hour MKT, %2 %3",
                       {FormatFixed(r.rule.mktWindowHours, 0), FormatFixed(r.worstMkt, 2), unit});
        // An MKT equal to its limit still counts as within.
        if (r.rule.mktLimit)
            reason += SayInWords(
                words, r.worstMkt <= *r.rule.mktLimit ? ", is within %1 %2" : ", is above %1 %2",
                {FormatFixed(*r.rule.mktLimit, 2), unit});
        // The note for a short record ends in its own full stop, so either branch closes the
        // sentence.
        reason += r.mktWindowComplete
                      ? "."
                      : SayInWords(words, " (the records span less than that).", {});
    }
    return reason;
}

}  // namespace

// The pattern of three places goes through `words` as well as the names, so a translation can put
// day and month in its own order. Months count from 1 and the names from 0, hence the subtraction.
std::string ShortDay(std::uint32_t seconds, TableWords words) {
    const WallClock c = SecondsToWallClock(seconds);
    return SayInWords(words, "%1 %2 %3",
                      {Word(words, kDayNames[c.weekday]), std::to_string(c.day),
                       Word(words, kMonthShortNames[c.month - 1])});
}

std::string TimetableInWords(const Timetable& t, TableWords words) {
    if (!t.given) return SayInWords(words, "all the time", {});
    // Runs of days, Monday first: "Monday to Friday", "Monday, Wednesday".
    std::vector<std::string> runs;
    // `k` is the place in a week that starts on Monday and `day` the same day counted from Sunday.
    // The loop has no step of its own: a free day moves `k` on by one and a run moves it past its
    // end. Monday to Wednesday plus Friday gives "Monday to Wednesday, Friday".
    for (int k = 0; k < 7;) {
        const int day = (k + 1) % 7;
        if (!t.days[static_cast<std::size_t>(day)]) {
            ++k;
            continue;
        }
        // Extends the run while the next day is chosen; end + 2 is the place after `end`, counted
        // from Sunday. It stops at Sunday and does not wrap, so Saturday, Sunday and Monday read
        // "Monday, Saturday, Sunday".
        int end = k;
        while (end + 1 < 7 && t.days[static_cast<std::size_t>((end + 2) % 7)]) ++end;
        std::string run = Word(words, kWeekdayNames[day]);
        // Two days in a row are listed with a comma, as "to" would suggest days between them.
        if (end == k + 1)
            run += ", " + Word(words, kWeekdayNames[(end + 1) % 7]);
        else if (end > k)
            run = SayInWords(words, "%1 to %2", {run, Word(words, kWeekdayNames[(end + 1) % 7])});
        runs.push_back(std::move(run));
        k = end + 1;
    }
    std::string days;
    for (const std::string& run : runs) days += (days.empty() ? "" : ", ") + run;
    return days + " " + HourMinute(t.startMinute) + "-" + HourMinute(t.endMinute);
}

// Only the calendar days count, not the hours, so two times on one day give a single date. `first`
// is expected not to be later than `last`, as the two are not put in order.
std::string PeriodInWords(std::uint32_t first, std::uint32_t last, TableWords words) {
    const WallClock a = SecondsToWallClock(first), b = SecondsToWallClock(last);
    auto day = [&](const WallClock& c, bool year) {
        const std::string weekday = Word(words, kWeekdayNames[c.weekday]);
        const std::string month = Word(words, kMonthNames[c.month - 1]);
        return year ? SayInWords(words, "%1 %2 %3 %4",
                                 {weekday, std::to_string(c.day), month, std::to_string(c.year)})
                    : SayInWords(words, "%1 %2 %3", {weekday, std::to_string(c.day), month});
    };
    if (a.year == b.year && a.month == b.month && a.day == b.day) return day(a, true);
    // The end always carries its year; the start carries one only when it differs, as in a period
    // over New Year.
    return SayInWords(words, "%1 to %2", {day(a, a.year != b.year), day(b, true)});
}

// Each line pairs what was found with the rule in general terms, and takes its verdict unchanged
// from the assessment. The order is daily CO2, category, then the ranges in the profile's order.
std::vector<VerdictLine> BuildVerdictLines(const Assessment& a, TableWords words) {
    std::vector<VerdictLine> lines;
    const std::string hours = TimetableInWords(a.profile.timetable, words);
    if (a.dailyCo2) {
        const DailyCo2Result& d = *a.dailyCo2;
        lines.push_back(
            {Word(words, "Daily CO2"), d.verdict, DailyReason(d, words),
             SayInWords(
                 words,
                 "Occupied: %1. A day passes when its mean CO2 is below %2 ppm and no run above "
                 "%3 ppm lasts longer than %4 min.",
                 {hours, FormatFixed(d.rule.meanBelow, 0), FormatFixed(d.rule.runAbove, 0),
                  FormatFixed(d.rule.runMaxMinutes, 0)})});
    }
    // Without a target the categories are figures only, so they get no line here though the
    // criteria table still shows them.
    if (a.co2Categories && a.co2Categories->rule.target) {
        const CategoryResult& c = *a.co2Categories;
        const std::string compliance = FormatFixed(c.rule.compliancePercent, 0);
        lines.push_back(
            {Word(words, "CO2 category"), c.verdict,
             c.best ? SayInWords(words,
                                 "Category %1 was met for %2 % of the occupied time; the target is "
                                 "category %3.",
                                 {CategoryName(c.best), compliance, CategoryName(c.rule.target)})
                    : SayInWords(words, "The records do not show enough occupied time.", {}),
             SayInWords(
                 words,
                 "Occupied: %1. Categories by CO2 above outdoor air (%2 ppm); a category is met "
                 "when %3 % of the occupied time is within it.",
                 {hours, FormatFixed(a.profile.outdoorCo2, 0), compliance})});
    }
    for (const RangeResult& r : a.ranges) {
        if (!r.rule.requiredPercent && !r.rule.mktLimit) continue;  // figures only
        const std::string channel = Word(words, ChannelTitle(r.rule.channel).c_str());
        std::string rule = SayInWords(words, "%1 within %2", {channel, Limits(r.rule, words)});
        // The rule's sentence grows by the parts that are set. The wording of the MKT part depends
        // on whether a share came before it, so that "and" appears only when it joins two demands.
        if (r.rule.requiredPercent)
            rule += SayInWords(
                words,
                r.rule.occupiedOnly ? " for %1 % of the occupied time" : " for %1 % of the time",
                {FormatFixed(*r.rule.requiredPercent, 1)});
        if (r.rule.mktLimit)
            rule +=
                SayInWords(words,
                           r.rule.requiredPercent ? ", and the highest %1-hour MKT at most %2 %3"
                                                  : ", the highest %1-hour MKT at most %2 %3",
                           {FormatFixed(r.rule.mktWindowHours, 0), FormatFixed(*r.rule.mktLimit, 2),
                            ChannelUnit(r.rule.channel)});
        lines.push_back({channel, r.verdict, RangeReason(r, words), rule + "."});
    }
    return lines;
}

}  // namespace kelvo

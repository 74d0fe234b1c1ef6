// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "room_ranking.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "tables/record_tables.h"

namespace kelvo {

namespace {

// Turns each room's assessment into one row, sorts the rows worst first and lays them out as a
// text table. AssessRooms assesses a room's samples, hands the result to SumUpRoom and ranks the
// finished rows with RankRooms; BuildRankingTable then works from the rows alone. A figure a room
// lacks stays an empty optional all the way: ranking places it after the real figures, and the
// table shows "-" or drops the column.
std::string Percent(double share) {
    return FormatFixed(share * 100, 1) + " %";
}

// How far a range's excursion went past the limit it broke.
double Beyond(const Excursion& e, const RangeRule& rule) {
    // A maximum of 25 and an extreme of 27.5 give 2.5. Without the limit in question there is
    // nothing to measure from, so the result is 0.
    if (e.above) return rule.max ? e.extreme - *rule.max : 0;
    return rule.min ? *rule.min - e.extreme : 0;
}

// Assessed CO2 days come first; the excursions of the ranges are searched only when there are
// none. With neither, the text is empty, which BuildRankingTable reads as no worst day.
std::string WorstDay(const Assessment& a, TableWords words) {
    if (a.dailyCo2 && !a.dailyCo2->days.empty()) {
        const auto& days = a.dailyCo2->days;
        // Of days with equal means the first one is kept.
        const AssessedDay& worst = *std::max_element(
            days.begin(), days.end(),
            [](const AssessedDay& x, const AssessedDay& y) { return x.meanCo2 < y.meanCo2; });
        // ShortDay takes seconds, so the day number is multiplied up: day 20000 becomes
        // 1728000000. The product fits 32 bits up to day 49710.
        return SayInWords(words, "%1: %2 ppm",
                          {ShortDay(static_cast<std::uint32_t>(worst.day * 86400), words),
                           FormatFixed(worst.meanCo2, 0)});
    }
    // Both pointers are set together, so `of` may be read whenever `worst` is set. The strict
    // comparison keeps the first of equally large excursions.
    const Excursion* worst = nullptr;
    const RangeResult* of = nullptr;
    for (const RangeResult& r : a.ranges)
        for (const Excursion& e : r.excursions)
            if (!worst || Beyond(e, r.rule) > Beyond(*worst, of->rule)) {
                worst = &e;
                of = &r;
            }
    if (!worst) return {};
    return SayInWords(words, "%1: %2 %3",
                      {ShortDay(worst->start, words), FormatFixed(worst->extreme, 2),
                       ChannelUnit(of->rule.channel)});
}

// 0 for a room that fails, 1 for one without a verdict, 2 for one that passes.
int Standing(Verdict verdict) {
    return verdict == Verdict::Fail ? 0 : verdict == Verdict::Pass ? 2 : 1;
}

// Real shares run from 0 to 1, as 3 of 5 days gives 0.6, so 2 sorts behind them. Testing for more
// than 0 days also avoids a division by zero. SumUpRoom sets both day counts together, which is
// why only one is tested.
double DaysShare(const RoomResult& r) {
    return r.daysAssessed && *r.daysAssessed > 0
               ? static_cast<double>(*r.daysPassed) / *r.daysAssessed
               : 2;  // after every room with days
}

}  // namespace

RoomResult SumUpRoom(const RoomRecords& records, const Assessment& a, std::uint64_t periodSeconds,
                     TableWords words) {
    RoomResult room;
    room.logger = records.logger;
    room.room = records.room;
    room.building = records.building;
    room.hasRecords = a.records > 0;
    if (!room.hasRecords) return room;  // no figures, rather than figures of nothing
    room.verdict = a.Overall();
    if (a.dailyCo2) {
        room.daysAssessed = static_cast<int>(a.dailyCo2->days.size());
        room.daysPassed = *room.daysAssessed - a.dailyCo2->failed;
    }
    // The lowest share counts: 0.97 and 0.91 give 0.91. A NaN share is skipped, since it would
    // upset both the minimum and the ordering in RankRooms; if every share is NaN the field stays
    // empty.
    for (const RangeResult& r : a.ranges)
        if (!std::isnan(r.shareWithin))
            room.shareInRange = std::min(room.shareInRange.value_or(1.0), r.shareWithin);
    room.co2 = a.occupiedCo2;
    if (a.decays) {
        std::vector<double> rates;
        for (const DecayFit& fit : *a.decays)
            if (fit.Accepted()) rates.push_back(fit.airChangesPerHour);
        if (!rates.empty()) {
            std::sort(rates.begin(), rates.end());
            // The median: 0.4, 0.9 and 1.5 give the middle 0.9, while 0.4, 0.6, 1.0 and 1.5 give
            // the mean of 0.6 and 1.0, 0.8.
            const std::size_t half = rates.size() / 2;
            room.medianAirChanges =
                rates.size() % 2 ? rates[half] : (rates[half - 1] + rates[half]) / 2;
        }
    }
    // An empty period gives 0 instead of a division by zero, and the cap keeps the share at 100 %
    // when the records cover more than the period.
    room.coverage = periodSeconds == 0 ? 0
                                       : std::min(1.0, static_cast<double>(a.coveredSeconds) /
                                                           static_cast<double>(periodSeconds));
    room.worstDay = WorstDay(a, words);
    return room;
}

void RankRooms(std::vector<RoomResult>& rooms) {
    const auto key = [](const RoomResult& r) {
        // Compared from left to right, smaller first, and false sorts before true. The mean CO2 is
        // negated so that 1400 ppm comes before 1100 ppm; a room without CO2 gets 0 and follows
        // both. Rooms without records hold only default figures, so their names decide.
        return std::make_tuple(!r.hasRecords, Standing(r.verdict), DaysShare(r),
                               r.shareInRange.value_or(2.0), r.co2 ? -r.co2->mean : 0.0, r.Name(),
                               r.logger);
    };
    std::stable_sort(rooms.begin(), rooms.end(),
                     [&](const RoomResult& a, const RoomResult& b) { return key(a) < key(b); });
}

std::vector<RoomResult> AssessRooms(const std::vector<RoomRecords>& rooms, const Profile& profile,
                                    std::uint64_t periodSeconds, TableWords words) {
    std::vector<RoomResult> ranking;
    ranking.reserve(rooms.size());
    for (const RoomRecords& room : rooms) {
        // Every room by its timetable alike, decays after occupied periods only.
        ranking.push_back(SumUpRoom(room, Assess(room.samples, profile), periodSeconds, words));
    }
    RankRooms(ranking);
    return ranking;
}

TextTable BuildRankingTable(const std::vector<RoomResult>& rooms, TableWords words) {
    // A column appears as soon as one room has a figure for it.
    bool days = false, range = false, co2 = false, decays = false, worst = false;
    for (const RoomResult& r : rooms) {
        days = days || r.daysAssessed.has_value();
        range = range || r.shareInRange.has_value();
        co2 = co2 || r.co2.has_value();
        decays = decays || r.medianAirChanges.has_value();
        worst = worst || !r.worstDay.empty();
    }
    const auto W = [&](const char* english) { return SayInWords(words, english, {}); };
    TextTable table;
    // The cells form one flat list, so each row must add its cells in the order of these titles
    // and under the same flags; a cell too few would shift the rows after it.
    table.titles = {W("Room"), W("Result")};
    if (days) table.titles.push_back(W("Days passed"));
    if (range) table.titles.push_back(W("In range"));
    if (co2) {
        table.titles.push_back(W("Mean CO2 (ppm)"));
        table.titles.push_back(W("95th percentile CO2 (ppm)"));
        table.titles.push_back(W("Above 1500 ppm"));
    }
    if (decays) table.titles.push_back(W("Air changes/h"));
    table.titles.push_back(W("Coverage"));
    if (worst) table.titles.push_back(W("Worst day"));
    for (const RoomResult& r : rooms) {
        table.cells.push_back(r.Name());
        table.cells.push_back(!r.hasRecords                ? W("no records in the period")
                              : r.verdict == Verdict::Pass ? W("PASS")
                              : r.verdict == Verdict::Fail ? W("FAIL")
                                                           : W(VerdictText(r.verdict)));
        // The text is built before the call even when it goes unused, so the callers below test
        // each optional before reading it.
        const auto cell = [&](bool column, bool has, const std::string& text) {
            if (column) table.cells.push_back(has ? text : std::string("-"));
        };
        cell(days, r.daysAssessed.has_value(),
             r.daysAssessed
                 ? SayInWords(words, "%1 of %2",
                              {std::to_string(*r.daysPassed), std::to_string(*r.daysAssessed)})
                 : "");
        cell(range, r.shareInRange.has_value(), r.shareInRange ? Percent(*r.shareInRange) : "");
        cell(co2, r.co2.has_value(), r.co2 ? FormatFixed(r.co2->mean, 0) : "");
        cell(co2, r.co2.has_value(), r.co2 ? FormatFixed(r.co2->p95, 0) : "");
        cell(co2, r.co2.has_value(), r.co2 ? Percent(r.co2->shareAbove1500) : "");
        cell(decays, r.medianAirChanges.has_value(),
             r.medianAirChanges ? FormatFixed(*r.medianAirChanges, 2) : "");
        table.cells.push_back(r.hasRecords ? Percent(r.coverage) : Percent(0));
        cell(worst, !r.worstDay.empty(), r.worstDay);
    }
    return Fitted(std::move(table));
}

}  // namespace kelvo

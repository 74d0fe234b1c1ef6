// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assessment.h"
#include "assessment_tables.h"
#include "tables/text_table.h"

namespace kelvo {

// The rooms of a building side by side: each room's assessment by one profile over one period,
// summed up in a row, so that the rooms that fail are found first.
struct RoomResult {
    std::string logger;          // as the archive names it
    std::string room, building;  // as described; empty when not
    bool hasRecords = false;     // false: listed as such, never left out
    Verdict verdict = Verdict::NoData;
    std::optional<int> daysAssessed, daysPassed;  // with a daily CO2 rule
    std::optional<double> shareInRange;           // the lowest share within of its ranges
    std::optional<OccupiedCo2> co2;               // over occupied time
    std::optional<double> medianAirChanges;       // per hour, of the accepted decays
    double coverage = 0;                          // the share of the period its records cover
    std::string worstDay;                         // "Mon 12 Jan: 1623 ppm"; empty when none

    // The name a reader knows the room by: its room, else the logger's name.
    std::string Name() const { return room.empty() ? logger : room; }
};

// A room's records over the period; none for a room without.
struct RoomRecords {
    std::string logger, room, building;
    DisplaySampleSet samples;
};

// The row of a room, from the assessment of its records over the period; `periodSeconds` is the
// length of the period all rooms are judged over.
RoomResult SumUpRoom(const RoomRecords& room, const Assessment& assessment,
                     std::uint64_t periodSeconds, TableWords words = nullptr);

// Each room judged by the profile over the period (`periodSeconds` long), ranked as RankRooms.
std::vector<RoomResult> AssessRooms(const std::vector<RoomRecords>& rooms, const Profile& profile,
                                    std::uint64_t periodSeconds, TableWords words = nullptr);

// Worst first: failing rooms before the others, the fewest days passed (or the least time in
// range) first, then the highest occupied mean CO2; rooms without records last, by name.
void RankRooms(std::vector<RoomResult>& rooms);

// "Room", "Result", "Days passed", "In range", "Mean CO2 (ppm)", "95th percentile CO2 (ppm)",
// "Above 1500 ppm", "Air changes/h", "Coverage", "Worst day": the columns a profile has figures
// for, in that order.
TextTable BuildRankingTable(const std::vector<RoomResult>& rooms, TableWords words = nullptr);

}  // namespace kelvo

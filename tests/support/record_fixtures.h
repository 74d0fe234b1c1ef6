// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "core/calendar.h"
#include "core/record_set.h"

namespace kelvo::test {

// Builds record sets in memory from short lists of readings. At turns a calendar date and time
// into the seconds a reading carries, and MakeRecordSet copies the readings in order into a new
// set, with the header fields filled to match.
struct Reading {
    std::uint32_t time;
    std::uint16_t co2;
    std::uint16_t temperature;  // hundredths of a degree
    std::uint16_t humidity;     // hundredths of a percent
};

inline std::uint32_t At(int y, int mo, int d, int h, int mi, int s) {
    return WallClockToSeconds({y, mo, d, h, mi, s, 0, 0});
}

// A record set holding exactly these readings.
inline std::unique_ptr<RecordSet> MakeRecordSet(const std::vector<Reading>& readings,
                                                std::uint16_t alarmPpm = 1000,
                                                std::uint16_t intervalS = 60) {
    auto set = std::make_unique<RecordSet>();
    // Zeroes the header fields not set below and the unused record slots, so equal readings give
    // equal sets.
    std::memset(static_cast<void*>(set.get()), 0, sizeof(RecordSet));
    set->magic = kRecordMagic;
    set->recordCount = static_cast<std::uint16_t>(readings.size());
    set->co2AlarmPpm = alarmPpm;
    set->recordIntervalS = intervalS;
    // front() needs an element, so an empty set starts at 0.
    set->startTime = readings.empty() ? 0 : readings.front().time;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const Reading& r = readings[i];
        set->records[i] = {static_cast<std::int32_t>(r.time), r.co2, r.temperature, r.humidity};
    }
    return set;
}

}  // namespace kelvo::test

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "result.h"

namespace kelvo {

// How a logger's wall clock relates to real time: a fixed offset ("UTC", "+01:00") or a zone of
// the system's time-zone database ("Europe/Berlin") whose daylight-saving changes it follows.
class ClockZone {
public:
    // "UTC", "Z", "+01:00", "-05:30", "+0100", "+1", or a zone name. False after saying why.
    static bool Parse(const std::string& text, ClockZone& zone, Result& why);
    static ClockZone Fixed(int offsetSeconds);

    // The one form it is stored and compared in: "UTC", "+HH:MM", or the database's name of the
    // zone, whatever spelling was parsed.
    const std::string& Name() const { return name_; }
    bool IsFixed() const { return zone_ == nullptr; }

    // The offsets (seconds east of UTC) at which the wall-clock time occurs, earliest instant
    // first: none in a gap of the clocks going forward, two in an hour they repeat.
    int OffsetsAt(std::int64_t wallClock, int offsets[2]) const;
    // The offset of a time placed on its own, outside any order of records (a minimum's time):
    // the first where the clocks repeat it; false where they skip it.
    bool OffsetOf(std::uint32_t wallClock, int& offset) const;
    // The offset in force at a real instant.
    int OffsetAtInstant(std::int64_t unixSeconds) const;

private:
    std::string name_;
    int fixedOffset_ = 0;
    const void* zone_ = nullptr;  // the database's zone; null for a fixed offset
};

// "+01:00", "-05:30", "+00:00".
std::string OffsetText(int offsetSeconds);

// Real instants of one download's (or one history's) wall-clock times, taken in their order. A
// time the clocks repeat is its first offset, and its later offset once the clock has passed it
// in that offset (the second run through the hour); a time that does not exist in the zone, or
// two records that would share one instant, are refused with a message naming the time. A wall
// time the logger itself gives twice (its clock set back) keeps one instant for both when
// `allowRepeatedTimes`, for outputs that list rows rather than key them by time.
class WallClockPlacer {
public:
    WallClockPlacer(const ClockZone& zone, bool allowRepeatedTimes)
        : zone_(zone), allowRepeats_(allowRepeatedTimes) {}
    // The next record's instant and offset, or why it has none.
    Result Place(std::uint32_t wallClock, std::int64_t& unixSeconds, int& offset);
    // The same, never refusing, for a history that must hold every reading: a time the zone skips
    // takes the offset in force a day before (the clock had not gone forward), and says so in
    // `skipped`; records that meet on one instant share it.
    std::int64_t PlaceAlways(std::uint32_t wallClock, int& offset, bool& skipped);

private:
    // The instant the order gives a time the zone has (the second run through a repeated hour
    // takes the later offset); false for a time it skips.
    bool Resolve(std::int64_t wall, std::int64_t& instant, int& offset);

    ClockZone zone_;
    bool allowRepeats_;
    bool havePrevious_ = false;
    std::int64_t previous_ = 0;
    std::set<std::int64_t> taken_;  // instants given, and the wall times they came from
    std::set<std::int64_t> wallSeen_;
};

}  // namespace kelvo

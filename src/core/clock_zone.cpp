// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clock_zone.h"

#include <date/tz.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "calendar.h"

namespace kelvo {

namespace {

constexpr int kMaxOffsetMinutes = 18 * 60;  // as ISO 8601 and every zone database allow
constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";
constexpr std::int64_t kDay = 86400;
// 40 hours is more than the 36 by which two offsets of up to 18 hours either way can differ.
constexpr std::int64_t kCloseEnough = 40 * 3600;
// The number of instants above which Place starts to forget old ones.
constexpr std::size_t kKeptInstants = 100000;

// The header holds the zone as a plain pointer and so needs no date library; this cast is the one
// way back. It must not be used for a fixed offset, whose pointer is null.
const date::time_zone* DatabaseZone(const void* zone) {
    return static_cast<const date::time_zone*>(zone);
}

// "+01:00", "-0530", "+1": the offset in seconds, or false.
bool ParseOffset(const std::string& text, int& seconds) {
    // "-0530" reads two hour digits, then 30 minutes: 330 minutes, so -19800 seconds. "+1:30" is
    // accepted, but "+130" takes 13 as its hours and is refused for the single digit left. The
    // seconds are written only on success, and Parse relies on that to keep its offset at 0.
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return false;
    int hours = 0, minutes = 0;
    std::size_t at = 1, digits = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 2;
         ++at, ++digits)
        hours = hours * 10 + (text[at] - '0');
    if (digits == 0) return false;
    if (at < text.size()) {
        if (text[at] == ':') ++at;
        // Whatever follows the hours must be exactly two digits, so "+01:" is refused too.
        if (text.size() - at != 2 || !std::isdigit(static_cast<unsigned char>(text[at])) ||
            !std::isdigit(static_cast<unsigned char>(text[at + 1])))
            return false;
        minutes = (text[at] - '0') * 10 + (text[at + 1] - '0');
        if (minutes > 59) return false;
    }
    const int total = hours * 60 + minutes;
    if (total > kMaxOffsetMinutes) return false;
    seconds = (text[0] == '-' ? -total : total) * 60;
    return true;
}

std::string WallText(std::int64_t wallClock) {
    // The cast loses nothing: the wall times passed in began as 32-bit values.
    return FormatWallClock(static_cast<std::uint32_t>(wallClock), kTimeFormat);
}

}  // namespace

std::string OffsetText(int offsetSeconds) {
    const int minutes = std::abs(offsetSeconds) / 60;
    char text[16];
    // The sign comes from the seconds, not from the hours, so -1800 gives "-00:30" although its
    // hour part is 0.
    std::snprintf(text, sizeof text, "%c%02d:%02d", offsetSeconds < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

// Takes its name from the offset as Parse does, so an offset of 3600 and the text "+01:00" give
// zones of the same name. Zero is named "+00:00", not "UTC".
ClockZone ClockZone::Fixed(int offsetSeconds) {
    ClockZone zone;
    zone.fixedOffset_ = offsetSeconds;
    zone.name_ = OffsetText(offsetSeconds);
    return zone;
}

bool ClockZone::Parse(const std::string& text, ClockZone& zone, Result& why) {
    // Starts from a blank zone, so nothing of the caller's old value survives, even when the text
    // is refused.
    zone = ClockZone();
    // Stored and compared in one form: whatever spelling was typed, an offset is "+HH:MM".
    if (text == "UTC" || text == "Z" || text == "utc") {
        zone.name_ = "UTC";
        return true;
    }
    if (ParseOffset(text, zone.fixedOffset_)) {
        zone.name_ = OffsetText(zone.fixedOffset_);
        return true;
    }
    const Result refused = Result::Failure(
        "No time zone or offset '" + text +
        "': give a zone of the time-zone database (Europe/Berlin), UTC or Z, or an offset "
        "+HH:MM, +HHMM or +H (+01:00, -05:30, -0530, +1)");
    // Names only: a path or a relative climb never reaches the database's loader.
    if (text.empty() || text.front() == '/' || text.find("..") != std::string::npos ||
        text.front() == '+' || text.front() == '-') {
        why = refused;
        return false;
    }
    try {
        // Throws when the database has no such zone, which becomes the same refusal as above. The
        // zone found belongs to the library's database and is not freed here.
        const date::time_zone* found = date::locate_zone(text);
        zone.zone_ = found;
        zone.name_ = std::string(found->name());
    } catch (const std::exception&) {
        why = refused;
        return false;
    }
    return true;
}

// The caller provides room for two offsets, and only as many as the returned count are written.
int ClockZone::OffsetsAt(std::int64_t wallClock, int offsets[2]) const {
    if (IsFixed()) {
        offsets[0] = fixedOffset_;
        return 1;
    }
    const date::local_info info =
        DatabaseZone(zone_)->get_info(date::local_seconds{std::chrono::seconds{wallClock}});
    switch (info.result) {
        case date::local_info::nonexistent:
            return 0;
        case date::local_info::ambiguous:
            // The earlier instant is the one with the larger offset.
            offsets[0] = static_cast<int>(info.first.offset.count());
            offsets[1] = static_cast<int>(info.second.offset.count());
            return 2;
        default:
            offsets[0] = static_cast<int>(info.first.offset.count());
            return 1;
    }
}

bool ClockZone::OffsetOf(std::uint32_t wallClock, int& offset) const {
    int offsets[2];
    // The first offset belongs to the earlier instant, so in a repeated hour this takes the first
    // run.
    if (OffsetsAt(wallClock, offsets) == 0) return false;
    offset = offsets[0];
    return true;
}

int ClockZone::OffsetAtInstant(std::int64_t unixSeconds) const {
    if (IsFixed()) return fixedOffset_;
    const date::sys_info info =
        DatabaseZone(zone_)->get_info(date::sys_seconds{std::chrono::seconds{unixSeconds}});
    return static_cast<int>(info.offset.count());
}

bool WallClockPlacer::Resolve(std::int64_t wall, std::int64_t& instant, int& offset) {
    int offsets[2];
    const int count = zone_.OffsetsAt(wall, offsets);
    if (count == 0) return false;
    int chosen = 0;
    if (count == 2 && havePrevious_) {
        // The second run through a repeated hour: the clock has been at or past this time in
        // the earlier offset, and not yet past it in the later one.
        const std::int64_t earlier = wall - offsets[0], later = wall - offsets[1];
        // Say 02:30 occurs at +02:00 and again at +01:00. After a record at 02:20 of the first
        // run, the previous instant is still before the earlier candidate, and the first offset is
        // taken. After one at 02:50 of the first run it lies between the two candidates, so the
        // clock must have gone back and the later offset is taken.
        if (previous_ >= earlier && previous_ < later) chosen = 1;
    }
    offset = offsets[chosen];
    instant = wall - offset;
    return true;
}

// Leaves the sets of given instants alone, so it neither detects nor records a shared instant;
// only the previous instant is carried on to the next call.
std::int64_t WallClockPlacer::PlaceAlways(std::uint32_t wallClock, int& offset, bool& skipped) {
    const std::int64_t wall = wallClock;
    std::int64_t instant = 0;
    skipped = !Resolve(wall, instant, offset);
    if (skipped) {
        // The wall time less a day is used as if it were an instant; a full day outweighs the
        // zone's own offset, so it lands before the change. A skipped 02:30 with +01:00 in force
        // before becomes 01:30 UTC, which the zone's clocks show as 03:30.
        offset = zone_.OffsetAtInstant(wall - kDay);
        instant = wall - offset;
    }
    previous_ = instant;
    havePrevious_ = true;
    return instant;
}

Result WallClockPlacer::Place(std::uint32_t wallClock, std::int64_t& unixSeconds, int& offset) {
    const std::int64_t wall = wallClock;
    std::int64_t instant = 0;
    int chosenOffset = 0;
    if (!Resolve(wall, instant, chosenOffset))
        return Result::Failure(WallText(wall) + " does not exist in " + zone_.Name() +
                               " (the clocks went forward): the logger's clock does not follow "
                               "that zone; give its offset, such as " +
                               OffsetText(zone_.OffsetAtInstant(wall - kDay)));
    // A wall time seen before is no error in itself: both runs of a repeated hour give 02:30, at
    // two different instants. It only decides which message a shared instant gets.
    const bool repeatsWallTime = !wallSeen_.insert(wall).second;
    if (!taken_.insert(instant).second) {
        if (!repeatsWallTime)
            return Result::Failure(WallText(wall) + " falls on an instant another record has in " +
                                   zone_.Name() + ": give the logger's offset, such as " +
                                   OffsetText(chosenOffset));
        if (!allowRepeats_)
            return Result::Failure(WallText(wall) +
                                   " appears twice (the logger's clock was set back): its records "
                                   "would share one instant");
    }
    // Two records can share an instant only within a day and a half of each other (offsets
    // differ by less): a long history keeps only what is that close.
    if (taken_.size() > kKeptInstants) {
        // Both sets are cut by the same margin, one by instant and one by wall time, so the two
        // checks above keep looking back equally far.
        taken_.erase(taken_.begin(), taken_.lower_bound(instant - kCloseEnough));
        wallSeen_.erase(wallSeen_.begin(), wallSeen_.lower_bound(wall - kCloseEnough));
    }
    unixSeconds = instant;
    offset = chosenOffset;
    // Set only once the record is accepted, so a refused one does not influence how the next
    // repeated hour is resolved.
    previous_ = instant;
    havePrevious_ = true;
    return Result::Ok();
}

}  // namespace kelvo

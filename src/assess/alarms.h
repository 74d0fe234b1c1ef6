// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "profile.h"
#include "tables/display_samples.h"

// A profile's alarm rules over records: when a channel was beyond a threshold for too long.
namespace kelvo {

struct Alarm {
    AlarmRule rule;  // of the profile evaluated, as it was
    // On the logger's clock: the first record beyond, and the end of the last one (the time it
    // stands for over); none when the alarm is still on at the newest record.
    std::uint32_t start = 0;
    std::optional<std::uint32_t> end;
    // When the delay was passed: the alarm is raised then (on the logger's clock).
    std::uint32_t raised = 0;
    // The time beyond, in seconds: from start to end for a single alarm (to the newest record's
    // end while still on), the sum over its period for a cumulative one. Real time where the
    // logger's zone placed the records, across a daylight-saving change too.
    std::int64_t durationS = 0;
    // The farthest value beyond (the highest above, the lowest below) and its record's time.
    double extreme = 0;
    std::uint32_t extremeAt = 0;
    // A gap in the records (or the clock set back) ended it: the records cannot say when the
    // value returned.
    bool endedByGap = false;
    // Its identity across downloads: the rule and the start, "warm@2026-01-05T08:00:00".
    std::string Key() const;
};

// Every alarm of the profile's rules over `set`, by start, then by the rules' order. Each record
// stands for its own interval, or until the next where that comes sooner; a record more than 1.5
// intervals after the one before it, or not after it, ends a stretch.
std::vector<Alarm> EvaluateAlarms(const DisplaySampleSet& set, const Profile& profile);

// "temperature above 8 °C for more than 30 min", "... in all within 24 h": the rule in words.
std::string AlarmRuleText(const AlarmRule& rule);

}  // namespace kelvo

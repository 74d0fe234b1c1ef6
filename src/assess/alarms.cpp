// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "alarms.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "assessment.h"
#include "core/calendar.h"

namespace kelvo {

namespace {

// Where each record lies on a line of real time: its instant where a zone placed it, else its
// wall-clock time.
std::int64_t PlaceOf(const DisplaySampleSet& set, std::size_t i) {
    // The index is checked for each record, so a set with no instants, or fewer instants than
    // samples, falls back to wall-clock time. Widening to 64 bits first lets the difference of two
    // places go negative instead of wrapping.
    return i < set.instants.size() ? set.instants[i] : std::int64_t{set.samples[i].time};
}

// The time a record stands for, on the places' line: its interval, or until the next record
// where that comes sooner.
std::int64_t StandsFor(const DisplaySampleSet& set, std::size_t i) {
    const std::int64_t interval = SampleInterval(set, i);
    // The newest record has no follower to cut it short, so it stands for its whole interval.
    if (i + 1 >= set.samples.size()) return interval;
    const std::int64_t next = PlaceOf(set, i + 1) - PlaceOf(set, i);
    // With an interval of 600 s, a next record 240 s later leaves 240, and one 900 s later leaves
    // 600. A step of zero or less says nothing about the time covered, so the interval stands.
    return next > 0 && next < interval ? next : interval;
}

// Needs a record after i; callers check that first. A step of zero or below is tested before the
// cast to unsigned, where a negative one would turn into a huge number.
bool GapAfter(const DisplaySampleSet& set, std::size_t i) {
    const std::int64_t step = PlaceOf(set, i + 1) - PlaceOf(set, i);
    return step <= 0 || IsGapAfter(static_cast<std::uint64_t>(step), SampleInterval(set, i));
}

bool Beyond(const AlarmRule& r, double v) {
    // A missing value is never beyond, so it can neither start a stretch nor add to a sum.
    if (std::isnan(v)) return false;
    if (r.comparison == AlarmComparison::Above)
        return r.inclusive ? v >= r.threshold : v > r.threshold;
    return r.inclusive ? v <= r.threshold : v < r.threshold;
}

// Back from beyond: past the threshold by the hysteresis, or simply no longer beyond.
bool Back(const AlarmRule& r, double v) {
    // A missing value ends a stretch instead of carrying the alarm across it.
    if (std::isnan(v)) return true;
    // Without hysteresis this is the exact opposite of Beyond, so `inclusive` is honoured. With
    // it, a rule above 8 with hysteresis 1 stays on at 7.5 and is back at 7.
    if (r.hysteresis <= 0) return !Beyond(r, v);
    return r.comparison == AlarmComparison::Above ? v <= r.threshold - r.hysteresis
                                                  : v >= r.threshold + r.hysteresis;
}

// Strict, so among equal extremes the first record keeps its time.
bool Farther(const AlarmRule& r, double v, double than) {
    return r.comparison == AlarmComparison::Above ? v > than : v < than;
}

// A wall-clock time `seconds` of real time after record `i`'s place.
std::uint32_t WallAfter(const DisplaySampleSet& set, std::size_t i, std::int64_t seconds) {
    // Summed in 64 bits and then held to the 32-bit range, so a late time stops at the end of the
    // clock instead of wrapping to its beginning.
    const std::int64_t wall = std::int64_t{set.samples[i].time} + seconds;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(wall, 0, 0xFFFFFFFFLL));
}

// Finds each stretch by its first record beyond, follows it until something ends it, and keeps it
// only if it outlasted the delay. `values` must run parallel to the samples.
void Single(const DisplaySampleSet& set, const std::vector<double>& values, const AlarmRule& rule,
            const Timetable* timetable, std::vector<Alarm>& out) {
    const auto delay = static_cast<std::int64_t>(std::llround(rule.delayMinutes * 60));
    const std::size_t n = set.samples.size();
    std::size_t i = 0;
    while (i < n) {
        // A null timetable means that every record counts.
        const bool counted = !timetable || timetable->Occupied(set.samples[i].time);
        if (!counted || !Beyond(rule, values[i])) {
            ++i;
            continue;
        }
        // A stretch from record i: on while not back, unbroken and occupied where asked.
        Alarm a;
        a.rule = rule;
        a.start = set.samples[i].time;
        a.extreme = values[i];
        a.extremeAt = set.samples[i].time;
        // The duration is measured between places, not wall-clock times, so a clock change within
        // the stretch does not alter it.
        const std::int64_t from = PlaceOf(set, i);
        std::size_t last = i;
        bool open = true;  // still on at the newest record
        std::size_t j = i;
        for (;;) {
            if (Farther(rule, values[j], a.extreme)) {
                a.extreme = values[j];
                a.extremeAt = set.samples[j].time;
            }
            last = j;
            if (j + 1 >= n) break;
            // Tested before the next value is looked at: whatever follows a gap cannot prolong
            // this stretch, but it may start one of its own.
            if (GapAfter(set, j)) {
                a.endedByGap = true;
                open = false;
                break;
            }
            const bool next = !timetable || timetable->Occupied(set.samples[j + 1].time);
            // Back, not the opposite of Beyond, decides here, so values inside the hysteresis keep
            // the stretch going though they could not have started it.
            if (!next || Back(rule, values[j + 1])) {
                open = false;
                break;
            }
            ++j;
        }
        const std::int64_t through = PlaceOf(set, last) + StandsFor(set, last);
        a.durationS = through - from;
        // Strictly longer: with a 30 min delay, three 10 min records give 1800 s and raise
        // nothing; a fourth makes 2400 s, raised 1800 s after the start.
        if (a.durationS > delay) {
            if (!open) a.end = WallAfter(set, last, StandsFor(set, last));
            a.raised = WallAfter(set, i, delay);
            out.push_back(a);
        }
        // Resumes at the record that ended the stretch, which may itself begin the next. `last` is
        // at least i, so the loop moves on.
        i = last + 1;
    }
}

// Adds up the time beyond within each period, giving at most one alarm for each group of
// neighbouring records in the same period. Gaps and hysteresis play no part: a record adds its
// time or is passed over.
void Cumulative(const DisplaySampleSet& set, const std::vector<double>& values,
                const AlarmRule& rule, const Timetable* timetable, std::vector<Alarm>& out) {
    const auto delay = static_cast<std::int64_t>(std::llround(rule.delayMinutes * 60));
    const auto period = static_cast<std::int64_t>(std::llround(rule.periodHours * 3600));
    const std::size_t n = set.samples.size();
    if (n == 0) return;
    // Periods from the first record's midnight, on the logger's clock.
    const std::int64_t origin = std::int64_t{set.samples[0].time} - set.samples[0].time % 86400;
    // A period of zero puts all records into one. With 24 h and a first record at 08:00, the first
    // period still ends at the following midnight.
    auto periodOf = [&](std::size_t i) {
        return period > 0 ? (std::int64_t{set.samples[i].time} - origin) / period : 0;
    };
    std::size_t i = 0;
    while (i < n) {
        const std::int64_t current = periodOf(i);
        Alarm a;
        a.rule = rule;
        bool raised = false, any = false;
        std::int64_t total = 0;
        std::size_t j = i;
        for (; j < n && periodOf(j) == current; ++j) {
            const bool counted = !timetable || timetable->Occupied(set.samples[j].time);
            if (!counted || !Beyond(rule, values[j])) continue;
            const std::int64_t stands = StandsFor(set, j);
            // `any` guards the first value, since the initial extreme of 0 would otherwise beat,
            // say, −5 under a rule for values above −10.
            if (!any || Farther(rule, values[j], a.extreme)) {
                a.extreme = values[j];
                a.extremeAt = set.samples[j].time;
            }
            if (!any) a.start = set.samples[j].time;
            any = true;
            // The delay is passed inside this record: with a delay of 1800 s, 1200 s summed and
            // 900 s to add, the alarm is raised 600 s after the record's time.
            if (!raised && total + stands > delay) {
                raised = true;
                a.raised = WallAfter(set, j, delay - total);
            }
            total += stands;
        }
        if (raised) {
            a.durationS = total;
            // A period past the newest record is still being summed.
            if (period > 0 && j < n)
                a.end = static_cast<std::uint32_t>(origin + (current + 1) * period);
            out.push_back(a);
        }
        i = j;
    }
}

// The shortest text of the number, with a point whatever the C locale.
std::string Number(double value) {
    char text[32];
    // to_chars writes no terminating zero, so the string is built from the start and the returned
    // end.
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

}  // namespace

// Leaves out the end and the duration, so an alarm still on keeps its key when later records
// prolong it.
std::string Alarm::Key() const {
    return rule.name + "@" + FormatWallClock(start, "%Y-%m-%dT%H:%M:%S");
}

std::vector<Alarm> EvaluateAlarms(const DisplaySampleSet& set, const Profile& profile) {
    std::vector<Alarm> alarms;
    for (const AlarmRule& rule : profile.alarms) {
        const std::vector<double> values = ChannelValues(set, rule.channel);
        const Timetable* timetable = rule.occupiedOnly ? &profile.timetable : nullptr;
        if (rule.kind == AlarmKind::Single)
            Single(set, values, rule, timetable, alarms);
        else
            Cumulative(set, values, rule, timetable, alarms);
    }
    // Rules are evaluated in their order, and the stable sort keeps that order among alarms with
    // the same start.
    std::stable_sort(alarms.begin(), alarms.end(),
                     [](const Alarm& a, const Alarm& b) { return a.start < b.start; });
    return alarms;
}

std::string AlarmRuleText(const AlarmRule& r) {
    std::string text = ChannelKey(r.channel);
    text += r.comparison == AlarmComparison::Above ? (r.inclusive ? " at or above " : " above ")
                                                   : (r.inclusive ? " at or below " : " below ");
    text += Number(r.threshold) + " " + ChannelUnit(r.channel);
    text += r.kind == AlarmKind::Single ? " for more than " : " in all for more than ";
    text += Number(r.delayMinutes) + " min";
    if (r.kind == AlarmKind::Cumulative)
        text += r.periodHours > 0 ? " within " + Number(r.periodHours) + " h" : " over the records";
    // The same arithmetic as in Back, so the text names the value at which a single alarm ends:
    // above 8 with hysteresis 1 reads "back past 7".
    if (r.hysteresis > 0)
        text += ", back past " + Number(r.comparison == AlarmComparison::Above
                                            ? r.threshold - r.hysteresis
                                            : r.threshold + r.hysteresis);
    if (r.occupiedOnly) text += ", occupied hours only";
    return text;
}

}  // namespace kelvo

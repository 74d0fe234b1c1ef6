// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sensor_health.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "core/calendar.h"

namespace kelvo {

namespace {

// Judges how far a logger's records can be believed, by the limits of a profile. CheckSensorHealth
// builds a one-use Checker, which gives every record its starting flags, runs the checks for the
// channels measured and then the time checks, sorts the findings and counts records by their worst
// flag. The checks report through Raise, which keeps findings, flags and test bits in step. The
// result is addressed by sample index, so it belongs with the set it was made from; WithoutFlagged
// relies on that to drop flagged records.
constexpr double kSecondsPerMinute = 60;
constexpr std::uint32_t kSecondsPerDay = 86400, kSecondsPerHour = 3600;
// Without a timetable the baseline is looked for at night, before this hour.
constexpr std::uint32_t kNightEndHour = 6;
// A day's baseline needs this many unoccupied hours with records.
constexpr std::size_t kBaselineHours = 3;
constexpr double kBaselinePercentile = 0.05;

// The rank used wherever two flags compete, kept apart from the enum's own numbering. Missing
// ranks below Suspect, so a real complaint about a channel is not hidden by a missing value.
int Severity(HealthFlag flag) {
    switch (flag) {
        case HealthFlag::Fail:
            return 4;
        case HealthFlag::Suspect:
            return 3;
        case HealthFlag::Missing:
            return 2;
        case HealthFlag::NotEvaluated:
            return 1;
        case HealthFlag::Pass:
            break;
    }
    return 0;
}

std::size_t Index(HealthChannel channel) {
    return static_cast<std::size_t>(channel);
}

// Holds references to the set and the profile, so both must outlive it. Run moves the result out,
// so an object serves for one run.
class Checker {
public:
    Checker(const DisplaySampleSet& set, const Profile& profile,
            std::optional<std::uint32_t> downloadWall)
        : set_(set), rules_(profile.health), profile_(profile), downloadWall_(downloadWall) {
        const int mask = KindMask(set.kind);
        // The starting row for every record: Pass, except Missing for a channel this kind of
        // logger does not measure. Checks can only raise it from there.
        RecordFlags pass{};
        pass.fill(HealthFlag::Pass);
        if (!(mask & kKindTemperature))
            pass[Index(HealthChannel::Temperature)] = HealthFlag::Missing;
        if (!(mask & kKindHumidity)) pass[Index(HealthChannel::Humidity)] = HealthFlag::Missing;
        if (!(mask & kKindCo2)) pass[Index(HealthChannel::Co2)] = HealthFlag::Missing;
        health_.flags.assign(set.samples.size(), pass);
        health_.tests.assign(set.samples.size(), 0);
        measures_ = mask;
    }

    SensorHealth Run() {
        // Times takes size() - 1 as the newest record, which would wrap round on an empty set, so
        // that case ends here.
        if (set_.samples.empty()) return std::move(health_);
        if (measures_ & kKindTemperature) GrossTemperature();
        if (measures_ & kKindHumidity) HumidityHeld();
        if (measures_ & kKindCo2) {
            GrossCo2();
            EqualRuns(HealthTest::FlatLine, rules_.flatLineMinutes, std::nullopt);
            EqualRuns(HealthTest::Co2Clamped, rules_.clampedMinutes, rules_.clampedPpm);
            Spikes();
            Baseline();
        }
        Times();
        // Checks append in their own order; readers get findings by first record, then by test.
        // The stable sort leaves ties, such as two channels out of range from the same record, in
        // the order they were raised.
        std::stable_sort(health_.findings.begin(), health_.findings.end(),
                         [](const HealthFinding& a, const HealthFinding& b) {
                             return a.first != b.first ? a.first < b.first : a.test < b.test;
                         });
        // Counted from the worst flag after all checks have run, so a record caught by several
        // checks counts once, as failed or as suspect but not both.
        for (std::size_t i = 0; i < health_.flags.size(); ++i) {
            const HealthFlag worst = health_.Worst(i);
            health_.failedRecords += worst == HealthFlag::Fail ? 1 : 0;
            health_.suspectRecords += worst == HealthFlag::Suspect ? 1 : 0;
        }
        return std::move(health_);
    }

private:
    // Records one finding over first to last, both included, and marks each record in it. `found`
    // is what the check measured, so its unit depends on the test: a reading, minutes or ppm.
    void Raise(HealthTest test, HealthChannel channel, HealthFlag flag, std::size_t first,
               std::size_t last, double found) {
        health_.findings.push_back({test, channel, flag, first, last, found});
        for (std::size_t i = first; i <= last; ++i) {
            HealthFlag& kept = health_.flags[i][Index(channel)];
            // A flag only goes up: a Suspect raised after a Fail leaves the Fail in place, though
            // the test's bit is still set below.
            if (Severity(flag) > Severity(kept)) kept = flag;
            // The bit is the test's enum value, so the values must stay below 16 to fit the mask.
            health_.tests[i] |= static_cast<std::uint16_t>(1u << static_cast<unsigned>(test));
        }
    }

    const DisplaySample& At(std::size_t i) const { return set_.samples[i]; }
    bool GapBefore(std::size_t i) const {
        // Times are unsigned, so the order is tested before subtracting; a record no later than
        // the one before also counts as a break. Needs i of at least 1.
        const std::uint32_t now = At(i).time, before = At(i - 1).time;
        return now <= before || IsGapAfter(now - before, SampleInterval(set_, i - 1));
    }
    double Minutes(std::size_t first, std::size_t last) const {
        // The time between the two records, not the number of records times the interval: 13
        // records 5 minutes apart span 60 minutes. Converting to double first lets a backward step
        // come out negative instead of wrapping.
        return (static_cast<double>(At(last).time) - At(first).time) / kSecondsPerMinute;
    }

    // Each record out of range on its own: a finding per stretch of the same flag.
    template <class Value, class Judge>
    void PerRecord(HealthChannel channel, Value value, Judge judge) {
        std::size_t i = 0;
        while (i < set_.samples.size()) {
            const HealthFlag flag = judge(value(At(i)));
            if (flag == HealthFlag::Pass) {
                ++i;
                continue;
            }
            std::size_t last = i;
            // Keeps the reading farthest from zero, with its sign: -50 followed by -60 reports
            // -60. In a stretch that begins with NaN the comparison is never true, so NaN stays.
            double extreme = value(At(i));
            // The stretch ends where the flag changes, so a Suspect stretch that turns into Fail
            // gives two findings. Gaps in time do not end it.
            while (last + 1 < set_.samples.size() && judge(value(At(last + 1))) == flag) {
                ++last;
                extreme =
                    std::fabs(value(At(last))) > std::fabs(extreme) ? value(At(last)) : extreme;
            }
            Raise(HealthTest::GrossRange, channel, flag, i, last, extreme);
            i = last + 1;
        }
    }

    void GrossTemperature() {
        const HealthRules& r = rules_;
        PerRecord(
            HealthChannel::Temperature,
            [](const DisplaySample& s) { return double{s.temperature}; },
            [&r](double t) {
                // Tested first because NaN compares false with every limit and would otherwise
                // come out as Pass.
                if (!std::isfinite(t)) return HealthFlag::Missing;
                // The wider limits come before the sensor's own, so an impossible value fails
                // instead of being merely suspect. A reading equal to a limit is within it.
                if (t < r.temperaturePossibleMin || t > r.temperaturePossibleMax)
                    return HealthFlag::Fail;
                if (t < r.temperatureSensorMin || t > r.temperatureSensorMax)
                    return HealthFlag::Suspect;
                return HealthFlag::Pass;
            });
        PerRecord(
            HealthChannel::Humidity, [](const DisplaySample& s) { return double{s.humidity}; },
            [](double h) {
                if (!std::isfinite(h)) return HealthFlag::Missing;
                return h < 0 || h > 100 ? HealthFlag::Fail : HealthFlag::Pass;
            });
    }

    void GrossCo2() {
        const HealthRules& r = rules_;
        PerRecord(
            HealthChannel::Co2, [](const DisplaySample& s) { return double{s.co2}; },
            [&r](double c) {
                if (!std::isfinite(c)) return HealthFlag::Missing;
                if (c < 0 || c > r.co2PossibleMax) return HealthFlag::Fail;
                return c > r.co2SensorMax ? HealthFlag::Suspect : HealthFlag::Pass;
            });
    }

    // Runs of records without a gap whose `value` stays the same, `from` the first of them.
    template <class Value, class Each>
    void Runs(Value value, Each each) const {
        std::size_t first = 0;
        // Goes one step past the end so that the last run is closed too: 400, 400, 410 gives runs
        // 0 to 1 and 2 to 2. A lone record is a run of zero minutes, and NaN never joins a run
        // because it does not equal itself.
        for (std::size_t i = 1; i <= set_.samples.size(); ++i) {
            if (i < set_.samples.size() && !GapBefore(i) && value(At(i)) == value(At(first)))
                continue;
            each(first, i - 1);
            first = i;
        }
    }

    void HumidityHeld() {
        Runs([](const DisplaySample& s) { return s.humidity; },
             [this](std::size_t first, std::size_t last) {
                 // The run's values are all equal, so its first record speaks for the whole run.
                 const float h = At(first).humidity;
                 if ((h == 0.0f || h == 100.0f) &&
                     Minutes(first, last) >= rules_.humidityHeldMinutes)
                     Raise(HealthTest::HumidityHeld, HealthChannel::Humidity, HealthFlag::Suspect,
                           first, last, Minutes(first, last));
             });
    }

    // CO2 the same for `minutes` or more: a flat line where the others vary, or any run at the
    // clamping value.
    void EqualRuns(HealthTest test, double minutes, std::optional<double> at) {
        Runs([](const DisplaySample& s) { return s.co2; },
             [&, this](std::size_t first, std::size_t last) {
                 const double held = Minutes(first, last);
                 if (held < minutes) return;
                 // With `at` set, only runs at exactly that value count, whatever the other
                 // channels do. The two uses are independent: a long run at the clamping value
                 // while temperature varies is raised as both FlatLine and Co2Clamped.
                 if (at && At(first).co2 != *at) return;
                 // Steady CO2 is only suspicious if something else moved; when temperature and
                 // humidity stand still as well, the room itself may be unchanged.
                 if (!at && !OthersVary(first, last)) return;
                 Raise(test, HealthChannel::Co2, HealthFlag::Suspect, first, last, held);
             });
    }

    bool OthersVary(std::size_t first, std::size_t last) const {
        // Comparing with the first record is enough: if any two records differ, at least one of
        // them differs from the first.
        for (std::size_t i = first + 1; i <= last; ++i)
            if (At(i).temperature != At(first).temperature || At(i).humidity != At(first).humidity)
                return true;
        return false;
    }

    void Spikes() {
        for (std::size_t i = 1; i < set_.samples.size(); ++i) {
            const std::uint32_t now = At(i).time, before = At(i - 1).time;
            // Skips backward and equal times before the unsigned subtraction, and pairs too far
            // apart, where a large change may be genuine.
            if (now <= before || (now - before) > rules_.spikeMinutes * kSecondsPerMinute) continue;
            const double step = double{At(i).co2} - At(i - 1).co2;
            // The later record of the pair is flagged, with the signed step. With a limit of 1000,
            // 500, 3000, 500 flags the peak with +2500 and the record after it with -2500.
            if (std::fabs(step) > rules_.spikePpm)
                Raise(HealthTest::Spike, HealthChannel::Co2, HealthFlag::Suspect, i, i, step);
        }
    }

    bool Unoccupied(std::uint32_t wall) const {
        if (profile_.timetable.given) return !profile_.timetable.Occupied(wall);
        // Second 21599 of the day, 05:59:59, gives hour 5 and counts as night; 06:00:00 gives hour
        // 6 and does not.
        return (wall % kSecondsPerDay) / kSecondsPerHour < kNightEndHour;
    }

    struct Day {
        std::int64_t day;
        double baseline;
        std::size_t first, last;  // the day's records
    };

    // Each day's baseline: the 5th percentile (nearest rank) of the means of its unoccupied
    // hours.
    std::vector<Day> Baselines() const {
        std::map<std::int64_t, Day> days;
        std::map<std::int64_t, std::map<std::uint32_t, std::pair<double, int>>> hours;
        for (std::size_t i = 0; i < set_.samples.size(); ++i) {
            const DisplaySample& s = At(i);
            // Samples carry wall-clock seconds, so the division numbers calendar days, and
            // neighbouring days differ by exactly 1; Baseline tests for that.
            const std::int64_t day = s.time / kSecondsPerDay;
            // NAN only holds the place: a day leaves this method only once its baseline has been
            // worked out.
            auto [at, made] = days.try_emplace(day, Day{day, NAN, i, i});
            at->second.first = std::min(at->second.first, i);
            at->second.last = std::max(at->second.last, i);
            // Skipped records add nothing to the baseline but have already widened the day's
            // range, so a finding about the day covers its occupied hours too.
            if (!Unoccupied(s.time) || !std::isfinite(s.co2)) continue;
            auto& hour = hours[day][(s.time % kSecondsPerDay) / kSecondsPerHour];
            hour.first += s.co2;
            ++hour.second;
        }
        std::vector<Day> out;
        for (auto& [day, d] : days) {
            std::vector<double> means;
            // An hour's entry exists only once a reading was added, so the count is not zero.
            // Taking means first gives each hour the same weight, however many records it has.
            for (const auto& [hour, sum] : hours[day]) means.push_back(sum.first / sum.second);
            // A day with too few hours is left out altogether, which leaves a break in the day
            // numbers that ends a run in Baseline.
            if (means.size() < kBaselineHours) continue;
            std::sort(means.begin(), means.end());
            // Nearest rank counts from 1: 6 hours give ceil(0.3) = 1, the lowest mean, and 24
            // hours give ceil(1.2) = 2, the second lowest.
            const auto rank = static_cast<std::size_t>(
                std::ceil(kBaselinePercentile * static_cast<double>(means.size())));
            d.baseline = means[std::max<std::size_t>(rank, 1) - 1];
            out.push_back(d);
        }
        return out;
    }

    void Baseline() {
        const std::vector<Day> days = Baselines();
        // Low for `baselineDays` days running, one calendar day after the other.
        std::size_t run = 0;
        // The extra step at days.size() is never low, so it closes a run that lasts to the final
        // day.
        for (std::size_t k = 0; k <= days.size(); ++k) {
            // The test k == run lets the first day of a run stand without a day before it, and
            // keeps k - 1 from being read when k is 0.
            const bool low = k < days.size() &&
                             profile_.outdoorCo2 - days[k].baseline > rules_.baselineLowPpm &&
                             (k == run || days[k].day == days[k - 1].day + 1);
            if (low) continue;
            // The run is days run to k - 1. With baselineDays 3, low days 0 to 3 and a normal day
            // 4 give 4 - 0 = 4 days and one finding, from the first record of day 0 to the last of
            // day 3, carrying the average shortfall.
            if (k - run >= static_cast<std::size_t>(rules_.baselineDays)) {
                double shortfall = 0;
                for (std::size_t j = run; j < k; ++j)
                    shortfall += profile_.outdoorCo2 - days[j].baseline;
                Raise(HealthTest::Co2ReadsLow, HealthChannel::Co2, HealthFlag::Suspect,
                      days[run].first, days[k - 1].last, shortfall / static_cast<double>(k - run));
            }
            // A day that is not low starts no run; one low day after a break starts the next.
            run = k < days.size() && profile_.outdoorCo2 - days[k].baseline > rules_.baselineLowPpm
                      ? k
                      : k + 1;
        }
        // A step from one day to the next that lasts: the day and the next both lie beyond the
        // two days before (where there are two), all on one side.
        auto consecutive = [&](std::size_t a, std::size_t b) {
            // Neighbours in the list need not be neighbours in the calendar, since days without a
            // baseline are missing from it.
            return days[b].day == days[a].day + 1;
        };
        // Needs a day on each side, so a step on the last day is not judged until a further day
        // exists.
        for (std::size_t k = 1; k + 1 < days.size(); ++k) {
            if (!consecutive(k - 1, k) || !consecutive(k, k + 1)) continue;
            double beforeLow = days[k - 1].baseline, beforeHigh = beforeLow;
            // The second day before keeps a single odd day from looking like a step. It also means
            // a step that then stays level is raised for its first day only, as that day is among
            // the days before the next one.
            if (k >= 2 && consecutive(k - 2, k - 1)) {
                beforeLow = std::min(beforeLow, days[k - 2].baseline);
                beforeHigh = std::max(beforeHigh, days[k - 2].baseline);
            }
            const double afterLow = std::min(days[k].baseline, days[k + 1].baseline);
            const double afterHigh = std::max(days[k].baseline, days[k + 1].baseline);
            // Measured between the nearest edges of the two pairs: 420 and 430 before, 520 and 510
            // after give up = 510 - 430 = 80 and down = 420 - 520 = -100. The finding itself
            // reports the change from the day before, 520 - 430 = 90.
            const double up = afterLow - beforeHigh, down = beforeLow - afterHigh;
            if (up >= rules_.baselineJumpPpm || down >= rules_.baselineJumpPpm)
                Raise(HealthTest::Co2BaselineJump, HealthChannel::Co2, HealthFlag::Suspect,
                      days[k].first, days[k].last, days[k].baseline - days[k - 1].baseline);
        }
    }

    void Times() {
        // Each record is compared only with the one just before it, so a clock set back flags the
        // record where it happens and not those that follow. A repeated time counts too, with 0
        // minutes found.
        for (std::size_t i = 1; i < set_.samples.size(); ++i)
            if (At(i).time <= At(i - 1).time)
                Raise(HealthTest::TimeBackwards, HealthChannel::Time, HealthFlag::Suspect, i, i,
                      (static_cast<double>(At(i).time) - At(i - 1).time) / kSecondsPerMinute);
        if (!downloadWall_) return;
        const std::size_t newest = set_.samples.size() - 1;
        const double off =
            (static_cast<double>(*downloadWall_) - At(newest).time) / kSecondsPerMinute;
        // The newest record may be almost one interval old at download, so an interval is added to
        // the tolerance: 10 minutes and a 300 s interval allow 15.
        const double allowed =
            rules_.newestRecordMinutes + SampleInterval(set_, newest) / kSecondsPerMinute;
        // Both directions count: `off` is positive when the newest record lies before the download
        // and negative when it lies after.
        if (std::fabs(off) > allowed)
            Raise(HealthTest::NewestRecord, HealthChannel::Time, HealthFlag::Suspect, newest,
                  newest, off);
    }

    const DisplaySampleSet& set_;
    const HealthRules& rules_;
    const Profile& profile_;
    std::optional<std::uint32_t> downloadWall_;
    int measures_ = 0;
    SensorHealth health_;
};

}  // namespace

const char* HealthTestKey(HealthTest test) {
    switch (test) {
        case HealthTest::GrossRange:
            return "gross_range";
        case HealthTest::HumidityHeld:
            return "humidity_held";
        case HealthTest::FlatLine:
            return "flat_line";
        case HealthTest::Spike:
            return "spike";
        case HealthTest::Co2ReadsLow:
            return "co2_reads_low";
        case HealthTest::Co2BaselineJump:
            return "co2_baseline_jump";
        case HealthTest::Co2Clamped:
            return "co2_clamped";
        case HealthTest::TimeBackwards:
            return "time_backwards";
        case HealthTest::NewestRecord:
            break;
    }
    return "newest_record";
}

const char* HealthChannelKey(HealthChannel channel) {
    switch (channel) {
        case HealthChannel::Temperature:
            return "temperature";
        case HealthChannel::Humidity:
            return "humidity";
        case HealthChannel::Co2:
            return "co2";
        case HealthChannel::Time:
            break;
    }
    return "time";
}

// BuildHealthTable also passes these keys through its translation, so a changed key changes the
// word looked up there.
const char* HealthFlagKey(HealthFlag flag) {
    switch (flag) {
        case HealthFlag::Pass:
            return "pass";
        case HealthFlag::NotEvaluated:
            return "not_evaluated";
        case HealthFlag::Suspect:
            return "suspect";
        case HealthFlag::Fail:
            return "fail";
        case HealthFlag::Missing:
            break;
    }
    return "missing";
}

// Can return Missing for a sound record when the logger lacks a channel, which is why Flagged asks
// for Suspect or Fail by name. An index past the end gives Pass.
HealthFlag SensorHealth::Worst(std::size_t sample) const {
    HealthFlag worst = HealthFlag::Pass;
    if (sample >= flags.size()) return worst;
    for (const HealthFlag flag : flags[sample])
        if (Severity(flag) > Severity(worst)) worst = flag;
    return worst;
}

// The download time is turned into wall-clock form first, because sample times are wall-clock and
// Times subtracts one from the other.
SensorHealth CheckDownloadHealth(const DisplaySampleSet& set, const Profile& profile) {
    return CheckSensorHealth(set, profile, ComputerWallClock(set.downloadTime));
}

bool SensorHealth::Flagged(std::size_t sample) const {
    const HealthFlag worst = Worst(sample);
    return worst == HealthFlag::Suspect || worst == HealthFlag::Fail;
}

std::string SensorHealth::TestsOf(std::size_t sample) const {
    std::string names;
    if (sample >= tests.size()) return names;
    // The loop stops at NewestRecord, so it must stay the highest value in the enum for every
    // test's bit to be named.
    for (unsigned t = 0; t <= static_cast<unsigned>(HealthTest::NewestRecord); ++t) {
        if (!(tests[sample] & (1u << t))) continue;
        if (!names.empty()) names += '+';
        names += HealthTestKey(static_cast<HealthTest>(t));
    }
    return names;
}

SensorHealth CheckSensorHealth(const DisplaySampleSet& set, const Profile& profile,
                               std::optional<std::uint32_t> downloadWallClock) {
    return Checker(set, profile, downloadWallClock).Run();
}

DisplaySampleSet WithoutFlagged(const DisplaySampleSet& set, const SensorHealth& health,
                                int& leftOut) {
    // The copy keeps whatever describes the set as a whole; the lists that run per sample are
    // emptied and refilled together so their indexes still agree.
    DisplaySampleSet kept = set;
    kept.samples.clear();
    kept.intervals.clear();
    kept.alarms.clear();
    kept.instants.clear();
    leftOut = 0;
    // Every kept record carries its own interval and alarm, so that none stands for the time
    // of a record left out beside it.
    for (std::size_t i = 0; i < set.samples.size(); ++i) {
        if (health.Flagged(i)) {
            ++leftOut;
            continue;
        }
        kept.samples.push_back(set.samples[i]);
        kept.intervals.push_back(static_cast<std::uint16_t>(SampleInterval(set, i)));
        kept.alarms.push_back(static_cast<std::uint16_t>(SampleAlarm(set, i)));
        if (i < set.instants.size()) kept.instants.push_back(set.instants[i]);
    }
    // The header came over with the old count, so it is set to the number of records kept.
    kept.header.recordCount = static_cast<std::uint16_t>(kept.samples.size());
    // Instants are all or nothing: if the source had fewer than its samples and some kept record
    // lacks one, the list is cleared so that no index points at another record's instant.
    if (kept.instants.size() != kept.samples.size()) kept.instants.clear();
    return kept;
}

}  // namespace kelvo

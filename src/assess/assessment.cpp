// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "assessment.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/calendar.h"
#include "preservation.h"
#include "tables/derived_channels.h"
#include "tables/statistics.h"

namespace kelvo {

namespace {

// Stands for "no data" in shares and means, and for an open side in the bounds of a band.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint32_t kDaySeconds = 86400;

// What every criterion reads of a record.
struct Frame {
    // All five vectors are parallel, with one entry per record, so an index found in one is valid
    // in the others and in the sample set.
    std::vector<std::uint32_t> times;
    std::vector<std::uint32_t> intervals;  // the time each record stands for (SampleStandsFor)
    std::vector<std::uint8_t> continues;   // goes on the run of the record before it
    std::vector<std::uint8_t> occupied;
    std::vector<double> co2;
};

// Reads the timetable, the gaps and the record lengths once, so that the criteria taking a Frame
// agree on which records count and for how long.
Frame MakeFrame(const DisplaySampleSet& set, const Timetable& timetable) {
    Frame frame;
    const std::size_t n = set.samples.size();
    frame.times.resize(n);
    frame.intervals.resize(n);
    frame.continues.resize(n);
    frame.occupied.resize(n);
    frame.co2.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        frame.times[i] = set.samples[i].time;
        frame.intervals[i] = SampleStandsFor(set, i);
        // The first record has none before it and so never continues a run; the test on i also
        // keeps ContinuesRun from being asked about it.
        frame.continues[i] = i > 0 && ContinuesRun(set, i);
        frame.occupied[i] = timetable.Occupied(set.samples[i].time);
        frame.co2[i] = set.samples[i].co2;
    }
    return frame;
}

// Not a number where there is no time to share: "no data", never 0 %.
double Share(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? kNaN : static_cast<double>(part) / static_cast<double>(whole);
}

// Shares of the weighted time in the bands between `edges`: below the first, from each edge to
// the next, the last of these including its upper edge, and above the last ("below 1000,
// 1000-2000, above 2000").
std::vector<BandShare> Bands(const Frame& frame, const std::vector<double>& values,
                             const std::vector<double>& edges, bool occupiedOnly) {
    // `edges` must be ascending and hold at least one value: its front and back are read below and
    // it is searched by bisection.
    const std::size_t count = edges.size();
    std::vector<BandShare> bands(count + 1);
    for (std::size_t b = 0; b <= count; ++b) {
        bands[b].low = b == 0 ? kNaN : edges[b - 1];
        bands[b].high = b == count ? kNaN : edges[b];
    }
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (occupiedOnly && !frame.occupied[i]) continue;
        const double value = values[i];
        // Missing values stay out of the total as well, so the shares are of the time with data
        // and add up to 1.
        if (std::isnan(value)) continue;
        std::size_t band = 0;
        if (value > edges.back()) {
            band = count;
        } else if (value >= edges.front()) {
            // With edges 1000 and 2000, a value of 1000 finds index 1, the middle band. Exactly
            // 2000 finds index 2 and is brought back to 1 by the cut below, while 2000.1 has
            // already gone to the last band.
            band = static_cast<std::size_t>(std::upper_bound(edges.begin(), edges.end(), value) -
                                            edges.begin());
            band = std::min(band, count - 1);
        }
        bands[band].seconds += frame.intervals[i];
        total += frame.intervals[i];
    }
    for (BandShare& band : bands) band.share = Share(band.seconds, total);
    return bands;
}

// Takes the occupied records in one pass, building the days and the run above the limit side by
// side, then judges each day once its figures are final. A day without occupied time gets no
// entry, so it neither passes nor fails.
DailyCo2Result DailyCo2(const Frame& frame, const DailyCo2Rule& rule) {
    DailyCo2Result result;
    result.rule = rule;
    const std::size_t n = frame.times.size();
    // Points into result.days, whose growth may move the elements, so it is set anew after each
    // push_back. The run keeps an index for the same reason.
    AssessedDay* day = nullptr;
    double weighted = 0;
    bool inRun = false;
    std::uint32_t runStart = 0;
    std::size_t runDay = 0;    // the day a run began
    // n means none yet: n + 1 matches no index, so the first record taken never follows another.
    std::size_t previous = n;  // the last occupied record taken
    // A run that goes on over midnight is one run, and counts, whole, against every day it
    // touches: none of them passes on a share of it.
    auto closeRun = [&](std::size_t last) {
        if (!inRun) return;
        const std::uint64_t seconds =
            static_cast<std::uint64_t>(frame.times[last]) + frame.intervals[last] - runStart;
        // Reaches to the newest day so far, so a run must be closed before a day it did not touch
        // is added.
        for (std::size_t d = runDay; d < result.days.size(); ++d) {
            AssessedDay& touched = result.days[d];
            if (seconds > touched.longestRunSeconds) {
                touched.longestRunSeconds = seconds;
                touched.longestRunStart = runStart;
            }
        }
        inRun = false;
    };
    // A day is created only for a record with time in it, so its occupied seconds are above zero
    // by the time this divides.
    auto closeDay = [&]() {
        if (day) day->meanCo2 = weighted / static_cast<double>(day->occupiedSeconds);
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (!frame.occupied[i] || frame.intervals[i] == 0) continue;
        // A run goes on only over records that follow each other with no gap and no
        // unoccupied record between them, across midnight too.
        const bool follows = previous + 1 == i && frame.continues[i];
        // Closed before the day changes below, so that a run which ended yesterday is not charged
        // to today. After a gap, a record above the limit closes the old run here and opens a new
        // one further down.
        if (inRun && (!follows || frame.co2[i] <= rule.runAbove)) closeRun(previous);
        const std::int64_t date = frame.times[i] / kDaySeconds;
        // The old day's mean must be stored before the push_back, which may move that day, and
        // before the sum is cleared.
        if (!day || day->day != date) {
            closeDay();
            result.days.push_back({});
            day = &result.days.back();
            day->day = date;
            weighted = 0;
        }
        if (frame.co2[i] > rule.runAbove && !inRun) {
            inRun = true;
            runStart = frame.times[i];
            runDay = result.days.size() - 1;
        }
        ++day->records;
        day->occupiedSeconds += frame.intervals[i];
        // Weighted by time, so uneven records count fairly: 800 for 600 s and 1400 for 300 s give
        // a mean of 1000.
        weighted += frame.co2[i] * frame.intervals[i];
        previous = i;
    }
    // The last run and the last day have no later record to close them. Both must be done before
    // the days are judged.
    if (previous < n) closeRun(previous);
    closeDay();
    for (AssessedDay& d : result.days) {
        // The mean has to be strictly below its limit, while a run of exactly the allowed length
        // passes; the tiny allowance absorbs rounding in the minutes.
        d.meanPasses = d.meanCo2 < rule.meanBelow;
        d.runPasses = static_cast<double>(d.longestRunSeconds) <= rule.runMaxMinutes * 60 + 1e-9;
        if (!d.Passes()) ++result.failed;
    }
    result.verdict = result.days.empty()  ? Verdict::NoData
                     : result.failed == 0 ? Verdict::Pass
                                          : Verdict::Fail;
    return result;
}

// Sorts occupied time by its CO2 excess over outdoors, then finds the best category whose time,
// together with that of the better ones, meets the required percentage. The limits must be
// ascending, because the search stops at the first one not exceeded.
CategoryResult Categories(const Frame& frame, const Co2CategoryRule& rule, double outdoor) {
    CategoryResult result;
    result.rule = rule;
    // Category k holds excesses up to limit k inclusive: the bands' edges sit just above each.
    result.shares.resize(rule.limits.size() + 1);
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < frame.co2.size(); ++i) {
        if (!frame.occupied[i]) continue;
        // A reading below the outdoor value gives a negative excess, which falls into the first
        // category.
        const double excess = frame.co2[i] - outdoor;
        std::size_t category = 0;
        while (category < rule.limits.size() && excess > rule.limits[category]) ++category;
        result.shares[category].seconds += frame.intervals[i];
        total += frame.intervals[i];
    }
    // The bounds are excesses over outdoors, not CO2 readings; NaN marks the open side of the
    // first and the last category.
    for (std::size_t c = 0; c < result.shares.size(); ++c) {
        result.shares[c].low = c == 0 ? kNaN : rule.limits[c - 1];
        result.shares[c].high = c == rule.limits.size() ? kNaN : rule.limits[c];
        result.shares[c].share = Share(result.shares[c].seconds, total);
    }
    // Without this return the test below would read 0 >= 0 and name the first category the best
    // with no time assessed.
    if (total == 0) return result;
    std::uint64_t cumulative = 0;
    for (std::size_t c = 0; c < result.shares.size(); ++c) {
        // With shares of 70, 20 and 10 % and 95 % required, the running sum is 70, 90, then 100,
        // so the best category is the third.
        cumulative += result.shares[c].seconds;
        // Whole seconds compared, so 95 % of 100 minutes is met by exactly 95 minutes.
        if (static_cast<double>(cumulative) * 100 >=
            rule.compliancePercent * static_cast<double>(total) - 1e-6) {
            result.best = static_cast<int>(c) + 1;
            break;
        }
    }
    // A target of 0 asks for no particular category, so the result only informs.
    result.verdict = rule.target == 0             ? Verdict::Info
                     : result.best <= rule.target ? Verdict::Pass
                                                  : Verdict::Fail;
    return result;
}

// The highest time-weighted mean kinetic temperature of any window of `seconds`, from each
// record's start: Σw·exp(−a/T) over the window through prefix sums, scaled near the limit so
// that the sums neither underflow nor lose the small terms.
void WorstMkt(const Frame& frame, const std::vector<double>& celsius, RangeResult& result) {
    const RangeRule& rule = result.rule;
    const double a = rule.activationOverR;
    const double reference = (rule.mktLimit ? *rule.mktLimit : 20.0) + kKelvinOffset;
    // Holds the records with a value. From here k counts within this list, and frame rows are
    // reached through index[k].
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < celsius.size(); ++i)
        if (!std::isnan(celsius[i])) index.push_back(i);
    if (index.empty()) return;
    const std::size_t m = index.size();
    std::vector<double> weight(m + 1, 0), term(m + 1, 0);
    for (std::size_t k = 0; k < m; ++k) {
        const std::size_t i = index[k];
        const double w = frame.intervals[i];
        const double t = celsius[i] + kKelvinOffset;
        weight[k + 1] = weight[k] + w;
        // Each exponential is taken relative to the reference, where it equals 1. The prefix sums
        // give any window's total by one subtraction.
        term[k + 1] = term[k] + w * std::exp(-a / t + a / reference);
    }
    auto mkt = [&](std::size_t from, std::size_t to) {  // records [from, to)
        const double w = weight[to] - weight[from];
        const double s = term[to] - term[from];
        if (w <= 0 || s <= 0) return kNaN;
        // Undoes the scaling: ln(s/w) is a/reference − a/T, so T is a divided by a/reference −
        // ln(s/w). At a constant temperature this gives back that temperature.
        return a / (a / reference - std::log(s / w)) - kKelvinOffset;
    };
    const auto window = static_cast<std::uint64_t>(std::llround(rule.mktWindowHours * 3600));
    const std::uint64_t lastEnd =
        static_cast<std::uint64_t>(frame.times[index.back()]) + frame.intervals[index.back()];
    // Moves only forward while the window's start advances, so all windows together take one pass
    // over the records. A record belongs to a window by its start time and counts with its full
    // weight.
    std::size_t end = 0;
    bool any = false;
    for (std::size_t k = 0; k < m; ++k) {
        const std::uint64_t from = frame.times[index[k]];
        // Only windows wholly covered by the span of the records compete: 30 h of records and a 24
        // h window allow starts in the first 6 h.
        if (from + window > lastEnd) break;  // the window runs past the records
        if (end < k) end = k;
        while (end < m && frame.times[index[end]] < from + window) ++end;
        const double value = mkt(k, end);
        if (!std::isnan(value) && (!any || value > result.worstMkt)) {
            any = true;
            result.worstMkt = value;
            result.worstMktStart = static_cast<std::uint32_t>(from);
            result.worstMktEnd = static_cast<std::uint32_t>(from + window);
        }
    }
    // Stored before the fallback sets `any`, so a result can have a mean kinetic temperature and
    // still say that it does not cover a full window.
    result.mktWindowComplete = any;
    if (!any) {  // fewer records than one window: all of them
        result.worstMkt = mkt(0, m);
        result.worstMktStart = frame.times[index.front()];
        result.worstMktEnd = static_cast<std::uint32_t>(lastEnd);
        any = !std::isnan(result.worstMkt);
    }
    result.hasMkt = any;
}

// Splits the time into below, within and above, and gathers neighbouring records beyond the same
// limit into excursions. The verdict comes last, as it needs both the shares and the mean kinetic
// temperature.
RangeResult Range(const Frame& frame, const std::vector<double>& values, const RangeRule& rule) {
    RangeResult result;
    result.rule = rule;
    const std::size_t n = values.size();
    std::size_t previous = n;
    // Points at the newest excursion. The list grows only while this is null, so growth cannot
    // leave it pointing at a moved element.
    Excursion* open = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        // Records skipped here or for a missing value do not update `previous`, so the next one
        // taken does not follow and an excursion cannot reach across them.
        if (rule.occupiedOnly && !frame.occupied[i]) continue;
        const double value = values[i];
        if (std::isnan(value)) continue;
        const std::uint32_t interval = frame.intervals[i];
        // A value exactly at a limit is within, and a limit that is not set cannot be broken.
        const bool below = rule.min && value < *rule.min;
        const bool above = rule.max && value > *rule.max;
        (below ? result.below : above ? result.above : result.within) += interval;
        const bool follows = previous + 1 == i && frame.continues[i];
        // A jump straight from above the maximum to below the minimum also starts a new excursion,
        // so each has one direction and one limit.
        if (open && (!follows || (!below && !above) || open->above != above)) open = nullptr;
        if (below || above) {
            if (!open) {
                result.excursions.push_back({});
                open = &result.excursions.back();
                open->above = above;
                open->start = frame.times[i];
                open->extreme = value;
            }
            open->records += 1;
            // Added in 64 bits and capped, so an excursion near the end of the 32-bit clock cannot
            // end before it starts.
            open->end = static_cast<std::uint32_t>(std::min<std::uint64_t>(
                static_cast<std::uint64_t>(frame.times[i]) + interval, UINT32_MAX));
            open->seconds = open->end - open->start;
            open->extreme = above ? std::max(open->extreme, value) : std::min(open->extreme, value);
            const double limit = above ? *rule.max : *rule.min;
            // Distance beyond the limit times hours: 10 against a maximum of 8 for 1800 s adds 1.
            open->degreeHours += std::fabs(value - limit) * interval / 3600.0;
        }
        previous = i;
    }
    const std::uint64_t total = result.below + result.within + result.above;
    result.shareWithin = Share(result.within, total);
    // Done before the early returns, so a rule that only informs still gets the figure.
    if (rule.mktWindowHours > 0) WorstMkt(frame, values, result);
    if (total == 0) return result;
    if (!rule.requiredPercent && !rule.mktLimit) {
        result.verdict = Verdict::Info;
        return result;
    }
    // Exactly the required percentage passes; the small allowance covers rounding in the share.
    bool pass = !rule.requiredPercent || result.shareWithin * 100 >= *rule.requiredPercent - 1e-9;
    if (rule.mktLimit && result.hasMkt && result.worstMkt > *rule.mktLimit) pass = false;
    result.verdict = pass ? Verdict::Pass : Verdict::Fail;
    return result;
}

// Averages reciprocals weighted by time, so poor conditions pull harder than good ones: an index
// of 40 and one of 120 for equal times give 60, not 80.
PreservationResult Preservation(const Frame& frame, const DisplaySampleSet& set) {
    PreservationResult result;
    double weight = 0, inversePi = 0, inverseLm = 0;
    bool first = true;
    for (std::size_t i = 0; i < set.samples.size(); ++i) {
        const double t = set.samples[i].temperature, rh = set.samples[i].humidity;
        const double w = frame.intervals[i];
        const double pi = PreservationIndex(t, rh);
        const double lm = LifetimeMultiplier(t, rh);
        // An index that is not finite or not positive cannot go into the sum of reciprocals. The
        // whole record is left out, including its weight in the lifetime figure.
        if (!std::isfinite(pi) || pi <= 0) continue;
        weight += w;
        inversePi += w / pi;
        inverseLm += w / lm;  // 0 where the multiplier is infinite
        result.seconds += frame.intervals[i];
        result.records += 1;
        result.minPi = first ? pi : std::min(result.minPi, pi);
        result.maxPi = first ? pi : std::max(result.maxPi, pi);
        first = false;
    }
    if (result.records > 0) {
        // Divides the same total time by each sum of reciprocals. The lifetime is infinite when no
        // record added to its sum, which would otherwise mean dividing by zero.
        result.twpi = weight / inversePi;
        result.lifetime =
            inverseLm > 0 ? weight / inverseLm : std::numeric_limits<double>::infinity();
    }
    return result;
}

// Walks through the CO2 values looking for a peak, follows the fall to its lowest value and passes
// that stretch to FitDecay. Stretches too short are dropped, while fits that are rejected stay in
// the list with their reason.
std::vector<DecayFit> Decays(const Frame& frame, const DecayRule& rule, double outdoor,
                             double volume, bool afterOccupiedOnly) {
    std::vector<DecayFit> fits;
    const std::vector<double>& c = frame.co2;
    const std::size_t n = c.size();
    std::size_t i = 0;
    while (i + 1 < n) {
        // A decay starts where CO2 begins to fall from high enough: the last record of a level
        // the next record is below.
        std::size_t peak = i;
        while (peak + 1 < n && frame.continues[peak + 1] && c[peak + 1] == c[peak]) ++peak;
        // Refuses a peak at the end of the records, one too little above outdoors, or one followed
        // by a gap or a rise. The search then resumes after the whole level, not at its second
        // record.
        if (peak + 1 >= n || c[peak] - outdoor < rule.minPeakExcess || !frame.continues[peak + 1] ||
            c[peak + 1] >= c[peak]) {
            i = peak + 1;
            continue;
        }
        double lowest = c[peak];
        std::size_t last = peak;  // the record of the lowest value so far
        std::size_t j = peak + 1;
        for (; j < n; ++j) {
            if (!frame.continues[j]) break;
            // The peak itself is not tested, so the last occupied record can be the start of the
            // decay that follows it.
            if (afterOccupiedOnly && frame.occupied[j]) break;
            // An endExcess above zero keeps each fitted value above outdoors, which the logarithm
            // in FitDecay needs.
            if (c[j] - outdoor < rule.endExcess) break;
            // Measured from the lowest value so far, not from the record before: with a lowest of
            // 800 and noise of 20, 815 is tolerated and 821 ends the fall.
            if (c[j] > lowest + rule.noisePpm) break;  // it rises again
            // Equal lows move the end on, while higher values within the noise do not. Those at
            // the tail are left out of the fit; those before a later low are in it.
            if (c[j] <= lowest) {
                lowest = c[j];
                last = j;
            }
        }
        const int records = static_cast<int>(last - peak + 1);
        const double minutes = (static_cast<double>(frame.times[last]) - frame.times[peak]) / 60;
        if (records >= rule.minRecords && minutes >= rule.minMinutes - 1e-9) {
            DecayFit fit = FitDecay(frame.times, c, peak, last, outdoor);
            // Only an accepted fit is tested, so a reason already given by FitDecay is not
            // overwritten.
            if (fit.Accepted() && fit.rSquared < rule.minRSquared)
                fit.rejection = DecayRejection::LowRSquared;
            // Air changes per hour times the room's volume: 0.5 in 60 m³ is 30 m³/h. A volume of
            // zero leaves the flow unset.
            if (volume > 0) fit.outdoorFlowM3h = fit.airChangesPerHour * volume;
            fits.push_back(fit);
        }
        // Continues after the lowest record, not where the loop stopped, so the records in between
        // can form a peak of their own.
        i = std::max(last, peak) + 1;
    }
    return fits;
}

}  // namespace

// Gives one value per record in the samples' order, so callers may index the result like the set.
// Dew point, absolute humidity and vapour pressure deficit are worked out from the record's
// temperature and humidity.
std::vector<double> ChannelValues(const DisplaySampleSet& set, AssessChannel channel) {
    std::vector<double> values(set.samples.size());
    for (std::size_t i = 0; i < set.samples.size(); ++i) {
        const DisplaySample& s = set.samples[i];
        switch (channel) {
            case AssessChannel::Temperature:
                values[i] = s.temperature;
                break;
            case AssessChannel::Humidity:
                values[i] = s.humidity;
                break;
            case AssessChannel::DewPoint:
                values[i] = DewPoint(s.temperature, s.humidity);
                break;
            case AssessChannel::Co2:
                values[i] = s.co2;
                break;
            case AssessChannel::AbsoluteHumidity:
                values[i] = AbsoluteHumidity(s.temperature, s.humidity);
                break;
            case AssessChannel::Vpd:
                values[i] = VapourPressureDeficit(s.temperature, s.humidity);
                break;
        }
    }
    return values;
}

// Fits a straight line by least squares to ln(CO2 − outdoor) over hours, where an exponential
// decay becomes linear. All values from `first` to `last` must lie above `outdoor`, or the
// logarithm is not finite.
DecayFit FitDecay(const std::vector<std::uint32_t>& times, const std::vector<double>& co2,
                  std::size_t first, std::size_t last, double outdoor) {
    DecayFit fit;
    fit.start = times[first];
    fit.end = times[last];
    fit.records = static_cast<int>(last - first + 1);
    fit.peakCo2 = co2[first];
    fit.endCo2 = co2[last];
    const double n = fit.records;
    double sx = 0, sy = 0;
    for (std::size_t i = first; i <= last; ++i) {
        sx += (static_cast<double>(times[i]) - times[first]) / 3600;
        sy += std::log(co2[i] - outdoor);
    }
    const double mx = sx / n, my = sy / n;
    double sxx = 0, sxy = 0, syy = 0;
    for (std::size_t i = first; i <= last; ++i) {
        const double x = (static_cast<double>(times[i]) - times[first]) / 3600 - mx;
        const double y = std::log(co2[i] - outdoor) - my;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
    }
    // The standard error divides by n − 2, so three records are the least; sxx is zero when all
    // times are equal. A fit returned here has its times and CO2 ends, but no rate.
    if (sxx <= 0 || n < 3) {
        fit.rejection = DecayRejection::NotFalling;
        return fit;
    }
    // An excess falling from 1000 to 368 in one hour lowers its logarithm by about 1, so the slope
    // is −1 and the rate one air change per hour.
    const double slope = sxy / sxx;
    // Rounding can bring the residual of a perfect fit just below zero, which would make the
    // square root below NaN.
    const double residual = std::max(0.0, syy - slope * sxy);
    fit.airChangesPerHour = -slope;
    // The logarithm of the fitted excess at the first record, since hours count from there.
    // FittedCo2 relies on the same zero point.
    fit.intercept = my - slope * mx;
    fit.outdoorCo2 = outdoor;
    fit.standardError = std::sqrt(residual / (n - 2) / sxx);
    fit.rSquared = syy > 0 ? 1 - residual / syy : 0;
    if (slope >= 0) fit.rejection = DecayRejection::NotFalling;
    return fit;
}

// Turns the fitted line back into CO2. Times before the start give negative hours, thanks to the
// conversion to double, and so extend the curve backwards.
double DecayFit::FittedCo2(std::uint32_t time) const {
    const double hours = (static_cast<double>(time) - start) / 3600;
    return outdoorCo2 + std::exp(intercept - airChangesPerHour * hours);
}

// One failure outweighs everything, then one pass is enough, then information. The alarms are not
// consulted.
Verdict Assessment::Overall() const {
    bool anyPass = false, anyInfo = false;
    // Notes passes and information on the side and returns whether the verdict fails. With |= it
    // is called for each result even after a failure.
    auto take = [&](Verdict verdict) {
        if (verdict == Verdict::Pass) anyPass = true;
        if (verdict == Verdict::Info) anyInfo = true;
        return verdict == Verdict::Fail;
    };
    bool fail = false;
    if (dailyCo2) fail |= take(dailyCo2->verdict);
    if (co2Categories) fail |= take(co2Categories->verdict);
    for (const RangeResult& range : ranges) fail |= take(range.verdict);
    // A range result counts as information even when its own verdict is NoData; the count of
    // records at the end decides whether that is enough.
    if (!ranges.empty()) anyInfo = true;
    if (co2Bands || rebreathedFraction || preservation || decays) anyInfo = true;
    if (fail) return Verdict::Fail;
    if (anyPass) return Verdict::Pass;
    return anyInfo && records > 0 ? Verdict::Info : Verdict::NoData;
}

// `occupiedSeconds` must be above zero and equal the summed intervals of the occupied records,
// since it divides the sums and sets the 95 % mark.
OccupiedCo2 OccupiedFigures(const Frame& frame, std::uint64_t occupiedSeconds) {
    OccupiedCo2 figures;
    std::vector<std::pair<double, std::uint32_t>> weighted;
    double sum = 0;
    std::uint64_t above = 0;
    for (std::size_t i = 0; i < frame.co2.size(); ++i) {
        if (!frame.occupied[i] || frame.intervals[i] == 0) continue;
        weighted.emplace_back(frame.co2[i], frame.intervals[i]);
        sum += frame.co2[i] * frame.intervals[i];
        if (frame.co2[i] > 1500) above += frame.intervals[i];
    }
    const auto whole = static_cast<double>(occupiedSeconds);
    figures.mean = sum / whole;
    figures.shareAbove1500 = static_cast<double>(above) / whole;
    // Sorted by value, so adding up the seconds gives a percentile of time, not of records: 900
    // for 5700 s and 2000 for 300 s reach 95 % at 900.
    std::sort(weighted.begin(), weighted.end());
    std::uint64_t reached = 0;
    for (const auto& [value, seconds] : weighted) {
        reached += seconds;
        figures.p95 = value;
        // In whole seconds, so that 95 % of a time held exactly is reached, never passed by a
        // rounding.
        if (reached * 100 >= occupiedSeconds * 95) break;
    }
    return figures;
}

// Builds one frame, then fills in only the criteria the profile names. The totals come first
// because later steps divide by the occupied seconds or are skipped when there are none.
Assessment Assess(const DisplaySampleSet& set, const Profile& profile,
                  const AssessOptions& options) {
    Assessment result;
    result.profile = profile;
    const Frame frame = MakeFrame(set, profile.timetable);
    result.records = static_cast<int>(set.samples.size());
    result.hasCo2 = (KindMask(set.kind) & kKindCo2) != 0;
    for (std::size_t i = 0; i < frame.times.size(); ++i) {
        result.coveredSeconds += frame.intervals[i];
        if (frame.occupied[i]) {
            result.occupiedSeconds += frame.intervals[i];
            ++result.occupiedRecords;
        }
    }
    if (profile.dailyCo2) result.dailyCo2 = DailyCo2(frame, *profile.dailyCo2);
    result.alarms = EvaluateAlarms(set, profile);
    // Needs occupied time as well as a CO2 channel, because OccupiedFigures divides by that time.
    if (result.hasCo2 && profile.NamesCo2() && result.occupiedSeconds > 0)
        result.occupiedCo2 = OccupiedFigures(frame, result.occupiedSeconds);
    if (profile.co2Bands) result.co2Bands = Bands(frame, frame.co2, profile.co2Bands->edges, true);
    // The time-weighted mean of the excess over outdoors divided by 38000: a steady excess of 380
    // gives 0.01.
    if (profile.rebreathed && result.occupiedSeconds > 0) {
        double sum = 0;
        for (std::size_t i = 0; i < frame.co2.size(); ++i)
            if (frame.occupied[i])
                sum += (frame.co2[i] - profile.outdoorCo2) / 38000 * frame.intervals[i];
        result.rebreathedFraction = sum / static_cast<double>(result.occupiedSeconds);
    }
    if (profile.co2Categories)
        result.co2Categories = Categories(frame, *profile.co2Categories, profile.outdoorCo2);
    for (const RangeRule& rule : profile.ranges)
        result.ranges.push_back(Range(frame, ChannelValues(set, rule.channel), rule));
    if (profile.preservation) result.preservation = Preservation(frame, set);
    // Decays are held to unoccupied time only when the profile gives a timetable and the user has
    // not chosen the window.
    if (profile.decay)
        result.decays = Decays(frame, *profile.decay, profile.outdoorCo2, profile.volumeM3,
                               profile.timetable.given && !options.userWindow);
    // The heat map: every record, by the hour it starts in.
    std::array<std::array<double, 24>, 7> sums{};
    // Occupied or not, a record adds its whole interval to one cell, even if it runs into the next
    // hour.
    for (std::size_t i = 0; i < frame.times.size(); ++i) {
        const WallClock clock = SecondsToWallClock(frame.times[i]);
        const auto d = static_cast<std::size_t>(clock.weekday);
        const auto h = static_cast<std::size_t>(clock.hour);
        sums[d][h] += frame.co2[i] * frame.intervals[i];
        result.heatMap.seconds[d][h] += frame.intervals[i];
    }
    // A cell without time becomes NaN, so an hour with no records is not mistaken for a mean of 0.
    for (std::size_t d = 0; d < 7; ++d)
        for (std::size_t h = 0; h < 24; ++h)
            result.heatMap.mean[d][h] =
                result.heatMap.seconds[d][h] == 0
                    ? kNaN
                    : sums[d][h] / static_cast<double>(result.heatMap.seconds[d][h]);
    return result;
}

}  // namespace kelvo

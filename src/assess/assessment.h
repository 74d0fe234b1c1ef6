// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "alarms.h"
#include "profile.h"
#include "tables/display_samples.h"

namespace kelvo {

// A profile's criteria judged over a record set. Time, not records: each record stands for its
// own interval, and runs end at gaps as the statistics' do. Temperatures in °C.

enum class Verdict { Pass, Fail, Info, NoData };

// One school day (or any occupied day) of the daily CO2 rule.
struct AssessedDay {
    std::int64_t day = 0;  // days since 1970-01-01 on the logger's clock
    int records = 0;
    std::uint64_t occupiedSeconds = 0;
    double meanCo2 = 0;                   // time-weighted over the occupied records
    std::uint64_t longestRunSeconds = 0;  // above the rule's level
    std::uint32_t longestRunStart = 0;
    bool meanPasses = false;
    bool runPasses = false;
    bool Passes() const { return meanPasses && runPasses; }
};
struct DailyCo2Result {
    DailyCo2Rule rule;
    std::vector<AssessedDay> days;
    int failed = 0;
    Verdict verdict = Verdict::NoData;
};

// Time in one band of values: [low, high], either end open where it is not a number.
struct BandShare {
    double low = 0, high = 0;
    std::uint64_t seconds = 0;
    double share = 0;  // of the time considered
};

struct CategoryResult {
    Co2CategoryRule rule;
    std::vector<BandShare> shares;  // category I first
    int best = 0;                   // the best category met for the share asked; 0: no data
    Verdict verdict = Verdict::NoData;
};

// A run of records beyond one limit of a range, split at gaps.
struct Excursion {
    bool above = false;
    std::uint32_t start = 0;  // the first record's time
    std::uint32_t end = 0;    // the last record's time plus its interval
    std::uint64_t seconds = 0;
    int records = 0;
    double extreme = 0;      // the highest above, the lowest below
    double degreeHours = 0;  // beyond the limit: Σ |value − limit| · interval / 3600 s
};

struct RangeResult {
    RangeRule rule;
    std::uint64_t below = 0, within = 0, above = 0;  // seconds
    double shareWithin = 0;
    std::vector<Excursion> excursions;
    bool hasMkt = false;
    double worstMkt = 0;  // °C, the highest over any window
    std::uint32_t worstMktStart = 0, worstMktEnd = 0;
    bool mktWindowComplete = false;  // false: the records span less than one window
    Verdict verdict = Verdict::NoData;
};

struct PreservationResult {
    std::uint64_t seconds = 0;
    int records = 0;
    double twpi = 0;      // years: Σw / Σ(w / PI)
    double lifetime = 0;  // Σw / Σ(w / LM)
    double minPi = 0, maxPi = 0;
};

enum class DecayRejection { None, LowRSquared, NotFalling };
struct DecayFit {
    std::uint32_t start = 0, end = 0;  // the peak's time, the last record's time
    int records = 0;
    double peakCo2 = 0, endCo2 = 0;
    double airChangesPerHour = 0;  // λ
    double intercept = 0;          // a: ln(C − outdoor) at the start
    double outdoorCo2 = 0;         // the outdoor level it was fitted against
    double standardError = 0;      // of λ
    double rSquared = 0;
    double outdoorFlowM3h = 0;  // λ · V when the volume is known
    DecayRejection rejection = DecayRejection::None;
    bool Accepted() const { return rejection == DecayRejection::None; }
    // The fitted CO2 at `time`: outdoor + exp(a − λ·t), t in hours from the start.
    double FittedCo2(std::uint32_t time) const;
};

// Mean CO2 by weekday (0 = Sunday) and hour of the logger's clock; not a number where empty.
struct Co2HeatMap {
    std::array<std::array<double, 24>, 7> mean{};
    std::array<std::array<std::uint64_t, 24>, 7> seconds{};
};

// CO2 over occupied time, each record weighted by the time it stands for.
struct OccupiedCo2 {
    double mean = 0;
    double p95 = 0;             // the lowest value at or below which 95 % of the time lies
    double shareAbove1500 = 0;  // of occupied time, above 1500 ppm
};

struct Assessment {
    Profile profile;
    int records = 0;
    std::uint64_t coveredSeconds = 0;
    std::uint64_t occupiedSeconds = 0;
    int occupiedRecords = 0;
    bool hasCo2 = false;
    std::optional<DailyCo2Result> dailyCo2;
    std::optional<std::vector<BandShare>> co2Bands;  // over occupied time
    std::optional<double> rebreathedFraction;        // mean over occupied time
    std::optional<CategoryResult> co2Categories;
    std::vector<RangeResult> ranges;
    std::optional<PreservationResult> preservation;
    std::optional<std::vector<DecayFit>> decays;
    std::optional<OccupiedCo2> occupiedCo2;  // where the profile asks about CO2
    Co2HeatMap heatMap;
    std::vector<Alarm> alarms;  // by the profile's alarm rules, by start
    // Records the caller left out before the assessment (those the sensor health flagged).
    int recordsLeftOut = 0;

    // Fail if any criterion fails, else Pass if any passes, else Info or NoData.
    Verdict Overall() const;
};

struct AssessOptions {
    // A window the user chose: decays are looked for everywhere in it, not only after
    // occupied periods.
    bool userWindow = false;
};

Assessment Assess(const DisplaySampleSet& set, const Profile& profile,
                  const AssessOptions& options = {});

// Least squares of ln(C − outdoor) = a − λ·t over records first..last of the CO2 values.
DecayFit FitDecay(const std::vector<std::uint32_t>& times, const std::vector<double>& co2,
                  std::size_t first, std::size_t last, double outdoor);

// The channel's value of each sample, in °C where a temperature; not a number where it has none.
std::vector<double> ChannelValues(const DisplaySampleSet& set, AssessChannel channel);

}  // namespace kelvo

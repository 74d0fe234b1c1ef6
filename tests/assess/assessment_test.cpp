// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The assessment's criteria on small sets that sit on their boundaries, against figures worked
// out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "assess/assessment.h"
#include "assess/assessment_tables.h"
#include "assess/preservation.h"
#include "support/profile_fixtures.h"
#include "support/record_fixtures.h"
#include "tables/derived_channels.h"

using namespace kelvo;

namespace {

constexpr std::uint32_t kMinute = 60;

// Records one minute apart from `start`, one value of CO2 each, at 21 °C and 45 %RH.
DisplaySampleSet Co2Minutes(std::uint32_t start, const std::vector<double>& co2) {
    DisplaySampleSet set;
    set.header.recordIntervalS = kMinute;
    for (std::size_t i = 0; i < co2.size(); ++i)
        set.samples.push_back({start + static_cast<std::uint32_t>(i) * kMinute, 21.0f, 45.0f,
                               static_cast<float>(co2[i])});
    set.header.recordCount = static_cast<std::uint16_t>(set.samples.size());
    return set;
}

Profile Classroom() {
    return test::ClassroomProfile();
}

const std::uint32_t kMonday9 = test::At(2024, 3, 4, 9, 0, 0);

}  // namespace

// A day passes with a mean below 1500 ppm and no run above 2000 ppm of more than 20 minutes.
TEST(DailyCo2, BoundariesOfMeanAndRun) {
    struct Case {
        const char* name;
        double base;
        int minutesAbove;  // at 2100 ppm, from 10:00
        bool meanPasses, runPasses;
    };
    // 390 occupied minutes; the runs' 2100 ppm lifts the mean, so the base makes up for it.
    auto baseFor = [](double mean, int above) {
        return (mean * 390 - 2100.0 * above) / (390 - above);
    };
    const Case cases[] = {
        {"20 minutes above", 800, 20, true, true},
        {"21 minutes above", 800, 21, true, false},
        {"mean 1499", baseFor(1499, 0), 0, true, true},
        {"mean 1500", baseFor(1500, 0), 0, false, true},
        {"mean 1499 with a run of 20", baseFor(1499, 20), 20, true, true},
    };
    for (const Case& c : cases) {
        std::vector<double> co2(390, c.base);
        for (int m = 60; m < 60 + c.minutesAbove; ++m) co2[static_cast<std::size_t>(m)] = 2100;
        const Assessment a = Assess(Co2Minutes(kMonday9, co2), Classroom());
        ASSERT_TRUE(a.dailyCo2) << c.name;
        ASSERT_EQ(a.dailyCo2->days.size(), 1u) << c.name;
        const AssessedDay& day = a.dailyCo2->days[0];
        EXPECT_EQ(day.meanPasses, c.meanPasses) << c.name << ": mean " << day.meanCo2;
        EXPECT_EQ(day.runPasses, c.runPasses) << c.name;
        EXPECT_EQ(day.longestRunSeconds, static_cast<std::uint64_t>(c.minutesAbove) * kMinute)
            << c.name;
        EXPECT_EQ(a.dailyCo2->verdict, c.meanPasses && c.runPasses ? Verdict::Pass : Verdict::Fail);
    }
}

// Only occupied records count: a run goes on over occupied records only, and each weekday of a
// timetable is its own day; weekends, evenings and holidays are not judged.
TEST(DailyCo2, OccupiedTimeOnly) {
    Profile p = Classroom();
    const std::int64_t tuesday = (kMonday9 + 86400) / 86400;
    p.timetable.holidays.push_back({tuesday, tuesday});
    // Monday 08:00 to Wednesday 08:00, all at 2500 ppm.
    const DisplaySampleSet set = Co2Minutes(kMonday9 - 3600, std::vector<double>(48 * 60, 2500));
    const Assessment a = Assess(set, p);
    ASSERT_EQ(a.dailyCo2->days.size(), 1u);  // Tuesday is a holiday
    EXPECT_EQ(a.occupiedSeconds, 390u * kMinute);
    EXPECT_EQ(a.dailyCo2->days[0].longestRunSeconds, 390u * kMinute);  // 09:00 to 15:30
    EXPECT_EQ(a.dailyCo2->days[0].longestRunStart, kMonday9);
}

// A run above the level inside occupied time is not cut at midnight: 23:50 to 00:15 is one run
// of 25 minutes, and it fails both days it touches, neither passing on its share of it.
TEST(DailyCo2, ARunOverMidnightIsOneRun) {
    Profile p = Classroom();
    p.timetable.days.fill(true);
    p.timetable.startMinute = 0;
    p.timetable.endMinute = 24 * 60;
    // Monday 23:30 to Tuesday 00:30, above 2000 ppm from 23:50 to 00:14 (its last record's
    // minute ends at 00:15).
    std::vector<double> co2(60, 800);
    for (int m = 20; m < 45; ++m) co2[static_cast<std::size_t>(m)] = 2100;
    const std::uint32_t start = test::At(2024, 3, 4, 23, 30, 0);
    const Assessment a = Assess(Co2Minutes(start, co2), p);
    ASSERT_EQ(a.dailyCo2->days.size(), 2u);
    for (const AssessedDay& day : a.dailyCo2->days) {
        EXPECT_EQ(day.longestRunSeconds, 25u * kMinute);
        EXPECT_EQ(day.longestRunStart, start + 20 * kMinute);
        EXPECT_FALSE(day.runPasses);
    }
    EXPECT_EQ(a.dailyCo2->failed, 2);
    // A record missing at midnight is a gap: two runs, 10 and 14 minutes, both days pass.
    DisplaySampleSet gap = Co2Minutes(start, co2);
    gap.samples.erase(gap.samples.begin() + 30);
    const Assessment split = Assess(gap, p);
    EXPECT_EQ(split.dailyCo2->failed, 0);
}

// Where nothing was occupied there is no share to give: "no data", never 0 %.
TEST(Co2Shares, NoOccupiedTimeIsNoData) {
    Profile p = Classroom();
    p.co2Bands = Co2BandsRule{{1000, 2000}};
    Co2CategoryRule rule;
    rule.limits = {550, 800};
    p.co2Categories = rule;
    // Saturday: not in the timetable.
    const Assessment a = Assess(Co2Minutes(kMonday9 + 5 * 86400, std::vector<double>(30, 900)), p);
    for (const BandShare& band : *a.co2Bands) EXPECT_TRUE(std::isnan(band.share));
    for (const BandShare& share : a.co2Categories->shares) EXPECT_TRUE(std::isnan(share.share));
    EXPECT_EQ(a.co2Categories->verdict, Verdict::NoData);
    const TextTable criteria = BuildCriteriaTable(a);
    for (std::size_t r = 0; r < criteria.Rows(); ++r) {
        EXPECT_EQ(criteria.Cell(r, 2).find("0.0 %"), std::string::npos) << criteria.Cell(r, 2);
        if (criteria.Cell(r, 0).rfind("CO2 ", 0) == 0) {
            EXPECT_NE(criteria.Cell(r, 2).find("no data"), std::string::npos)
                << criteria.Cell(r, 2);
        }
    }
}

// A figure beside its verdict never says the other side of the limit.
// The rule and the period in the words a report's first page gives them.
TEST(Words, TimetablesAndPeriods) {
    const auto days = [](std::initializer_list<int> on) {
        Timetable t;
        t.given = true;
        for (int d : on) t.days[static_cast<std::size_t>(d)] = true;
        t.startMinute = 9 * 60;
        t.endMinute = 15 * 60 + 30;
        return t;
    };
    const struct {
        Timetable timetable;
        const char* words;
    } timetables[] = {
        {days({1, 2, 3, 4, 5}), "Monday to Friday 09:00-15:30"},
        {days({1, 3}), "Monday, Wednesday 09:00-15:30"},
        {days({1, 2}), "Monday, Tuesday 09:00-15:30"},
        {days({6, 0}), "Saturday, Sunday 09:00-15:30"},  // the week ends on Sunday
        {days({0, 1, 2, 3, 4, 5, 6}), "Monday to Sunday 09:00-15:30"},
        {Timetable{}, "all the time"},
    };
    for (const auto& t : timetables) EXPECT_EQ(TimetableInWords(t.timetable), t.words);

    const struct {
        std::uint32_t first, last;
        const char* words;
    } periods[] = {
        {test::At(2026, 1, 5, 8, 0, 0), test::At(2026, 1, 15, 17, 0, 0),
         "Monday 5 January to Thursday 15 January 2026"},
        {test::At(2026, 1, 5, 8, 0, 0), test::At(2026, 1, 5, 17, 0, 0), "Monday 5 January 2026"},
        {test::At(2025, 12, 29, 8, 0, 0), test::At(2026, 1, 2, 8, 0, 0),
         "Monday 29 December 2025 to Friday 2 January 2026"},
    };
    for (const auto& p : periods) EXPECT_EQ(PeriodInWords(p.first, p.last), p.words);
}

// The weekday-hour map's shades: white at outdoor air, darker with every stop up to 2000 ppm,
// each cell of the map shaded by its mean and an empty hour left white.
TEST(Words, Co2ShadesDarkenWithTheMean) {
    auto lightness = [](RgbColour c) {
        return 0.299 * (c.rgb >> 16 & 0xFF) + 0.587 * (c.rgb >> 8 & 0xFF) + 0.114 * (c.rgb & 0xFF);
    };
    EXPECT_EQ(Co2Shade(350), RgbColour(0xFFFFFF));
    EXPECT_EQ(Co2Shade(std::nan("")), RgbColour(0xFFFFFF));
    EXPECT_EQ(Co2Shade(5000), Co2ShadeStops().back().colour);
    double previous = 256;
    for (int ppm = 400; ppm <= 2000; ppm += 50) {
        const double l = lightness(Co2Shade(ppm));
        EXPECT_LE(l, previous) << ppm;
        EXPECT_GT(l, 128) << ppm << " ppm: too dark for black text";
        previous = l;
    }
    for (const ShadeStop& stop : Co2ShadeStops()) EXPECT_EQ(Co2Shade(stop.ppm), stop.colour);
    Co2HeatMap map;
    for (auto& day : map.mean) day.fill(std::nan(""));
    map.mean[2][9] = 1650;  // Tuesday 09:00
    const TextTable table = BuildHeatMapTable(map);
    ASSERT_EQ(table.cellBackground.size(), table.cells.size());
    EXPECT_EQ(table.Cell(9, 2), "1650");  // Monday first: Tuesday is the second day
    EXPECT_EQ(table.cellBackground[9 * table.Columns() + 2], Co2Shade(1650));
    EXPECT_EQ(table.cellBackground[9 * table.Columns() + 1], RgbColour(0xFFFFFF));
}

TEST(Figures, DigitsThatDecide) {
    const struct {
        double value;
        int decimals;
        double limit;
        const char* shown;
    } cases[] = {
        {1499.6, 0, 1500, "1499.6"},    {1499.96, 0, 1500, "1499.96"}, {1500.0, 0, 1500, "1500"},
        {1500.4, 0, 1500, "1500"},      {1200.4, 0, 1500, "1200"},     {94.99, 1, 95, "94.99"},
        {94.96, 1, 95, "94.96"},        {95.0, 1, 95, "95.0"},         {99.96, 1, 100, "99.96"},
        {99.99996, 1, 100, "99.99996"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecidingFigure(c.value, c.decimals, c.limit), c.shown);
}

// Bands over occupied time: below 1000, 1000 to 2000 inclusive, above 2000; each record counts
// its interval. Categories by CO2 above outdoor: 550 is still I, 551 is II.
TEST(Co2Shares, BandAndCategoryEdges) {
    Profile p;
    p.co2Bands = Co2BandsRule{{1000, 2000}};
    Co2CategoryRule rule;
    rule.limits = {550, 800, 1350};
    p.co2Categories = rule;
    p.outdoorCo2 = 420;
    const std::vector<double> co2 = {999, 1000, 2000, 2001, 970, 971, 1220, 1221, 1770, 1771};
    const Assessment a = Assess(Co2Minutes(kMonday9, co2), p);
    ASSERT_TRUE(a.co2Bands);
    const std::vector<double> bands = {3, 6, 1};  // records in each band, of 10
    for (std::size_t b = 0; b < 3; ++b)
        EXPECT_DOUBLE_EQ((*a.co2Bands)[b].share, bands[b] / 10) << b;
    // 970 is 550 above outdoor, I; 971 is II; 1220 (800) II; 1221 III; 1770 (1350) III; 1771 IV.
    const std::vector<double> categories = {0.1, 0.4, 0.2, 0.3};
    const CategoryResult& c = *a.co2Categories;
    for (std::size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(c.shares[k].share, categories[k]) << k;
    EXPECT_EQ(c.best, 4);  // III covers only 70 %
    EXPECT_EQ(c.verdict, Verdict::Info);
}

// An excursion that crosses midnight is one; a clock set back an hour (a daylight-saving change
// in an archive of downloads) is a gap, so it is two, and no degree-hour is lost.
TEST(Range, ExcursionsAcrossMidnightAndAClockChange) {
    Profile p;
    RangeRule rule;
    rule.min = 2;
    rule.max = 8;
    rule.requiredPercent = 100;
    p.ranges.push_back(rule);
    DisplaySampleSet set;
    set.header.recordIntervalS = 600;
    const std::uint32_t t0 = test::At(2024, 10, 26, 23, 0, 0);
    // 23:00 to 01:50: 10 °C from 23:30 to 00:20 (six records), else 5 °C.
    for (int k = 0; k < 18; ++k) {
        const float t = (k >= 3 && k <= 8) ? 10.0f : 5.0f;
        set.samples.push_back({t0 + static_cast<std::uint32_t>(k) * 600, t, 50, 400});
    }
    // Then the clock goes back an hour in the middle of another excursion at 9 °C.
    const std::uint32_t t1 = set.samples.back().time + 600;
    for (int k = 0; k < 3; ++k) set.samples.push_back({t1 + k * 600u, 9.0f, 50, 400});
    for (int k = 0; k < 3; ++k) set.samples.push_back({t1 - 3600 + k * 600u, 9.0f, 50, 400});
    const Assessment assessed = Assess(set, p);
    const RangeResult& r = assessed.ranges.at(0);
    ASSERT_EQ(r.excursions.size(), 3u);
    const Excursion& night = r.excursions[0];
    EXPECT_EQ(night.start, test::At(2024, 10, 26, 23, 30, 0));
    EXPECT_EQ(night.end, test::At(2024, 10, 27, 0, 30, 0));
    EXPECT_EQ(night.seconds, 3600u);
    EXPECT_DOUBLE_EQ(night.extreme, 10);
    EXPECT_NEAR(night.degreeHours, 6 * 2.0 / 6, 1e-12);  // six tenths of an hour 2 K above
    EXPECT_NEAR(r.excursions[1].degreeHours + r.excursions[2].degreeHours, 6 * 1.0 / 6, 1e-12);
    EXPECT_EQ(r.above, 12u * 600);
    EXPECT_EQ(r.within, 12u * 600);
    EXPECT_DOUBLE_EQ(r.shareWithin, 0.5);
    EXPECT_EQ(r.verdict, Verdict::Fail);
}

// Words agree with their numbers: one excursion, two excursions.
TEST(Range, ExcursionsCountedInWords) {
    Profile p;
    RangeRule rule;
    rule.min = 2;
    rule.max = 8;
    p.ranges.push_back(rule);
    for (const int runs : {1, 2}) {
        DisplaySampleSet set;
        set.header.recordIntervalS = 600;
        const std::uint32_t t0 = test::At(2024, 3, 1, 0, 0, 0);
        for (int k = 0; k < 30; ++k) {
            const bool out = k == 5 || (runs == 2 && k == 20);
            set.samples.push_back(
                {t0 + static_cast<std::uint32_t>(k) * 600, out ? 9.0f : 5.0f, 50, 400});
        }
        const TextTable criteria = BuildCriteriaTable(Assess(set, p));
        const std::string figures(criteria.Cell(0, 2));
        EXPECT_NE(figures.find(runs == 1 ? ", 1 excursion" : ", 2 excursions"), std::string::npos)
            << figures;
        if (runs == 1) {
            EXPECT_EQ(figures.find("1 excursions"), std::string::npos) << figures;
        }
    }
}

// The highest mean kinetic temperature of any 24 hours: a warm day within a cold week.
TEST(Range, WorstMktWindow) {
    Profile p;
    RangeRule rule;
    rule.min = 2;
    rule.max = 8;
    rule.mktWindowHours = 24;
    rule.mktLimit = 8;
    p.ranges.push_back(rule);
    DisplaySampleSet set;
    set.header.recordIntervalS = 3600;
    const std::uint32_t t0 = test::At(2024, 1, 1, 0, 0, 0);
    for (int h = 0; h < 24 * 5; ++h) {
        const float t = (h >= 48 && h < 72) ? (h % 2 ? 10.0f : 6.0f) : 4.0f;
        set.samples.push_back({t0 + static_cast<std::uint32_t>(h) * 3600, t, 50, 400});
    }
    const Assessment assessed = Assess(set, p);
    const RangeResult& r = assessed.ranges.at(0);
    ASSERT_TRUE(r.hasMkt);
    EXPECT_TRUE(r.mktWindowComplete);
    // Half the day at 6 °C, half at 10 °C: MKT = a / -ln(mean(exp(-a/T))).
    const double a = 10000, k6 = 279.15, k10 = 283.15;
    const double expected = a / -std::log((std::exp(-a / k6) + std::exp(-a / k10)) / 2) - 273.15;
    EXPECT_NEAR(r.worstMkt, expected, 1e-9);
    EXPECT_EQ(r.worstMktStart, t0 + 48 * 3600);
    EXPECT_EQ(r.verdict, Verdict::Fail);  // 10 °C records are excursions
    // Shorter than a window: all records, said so.
    set.samples.resize(10);
    const Assessment shorter = Assess(set, p);
    const RangeResult& short_ = shorter.ranges.at(0);
    EXPECT_FALSE(short_.mktWindowComplete);
    EXPECT_NEAR(short_.worstMkt, 4.0, 1e-9);
}

// A decay of known rate, rounded to whole ppm as the sensor gives it, fitted back; a decay that
// is not one exponential is rejected with its R²; one too short is not fitted at all.
TEST(Decay, KnownRateAndRejections) {
    Profile p;
    p.outdoorCo2 = 420;
    p.volumeM3 = 180;
    p.decay = DecayRule{};
    struct Case {
        const char* name;
        std::function<double(int)> co2;  // minute from the peak
        int minutes;
        std::size_t fits;
        bool accepted;
        double lambda;
    };
    const Case cases[] = {
        {"2.5/h rounded", [](int m) { return std::round(420 + 1500 * std::exp(-2.5 * m / 60.0)); },
         90, 1, true, 2.5},
        {"0.7/h rounded", [](int m) { return std::round(420 + 900 * std::exp(-0.7 * m / 60.0)); },
         150, 1, true, 0.7},
        // Falls in a straight line, then steps: not one exponential.
        {"steps", [](int m) { return m < 30   ? 1400 - m
                                     : m < 60 ? 1000.0
                                              : 560.0 - (m - 60); }, 70,
         1, false, 0},
        {"25 minutes", [](int m) { return std::round(420 + 1500 * std::exp(-3.0 * m / 60.0)); }, 25,
         0, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<double> co2 = {700, 1000};
        for (int m = 0; m <= c.minutes; ++m) co2.push_back(c.co2(m));
        co2.push_back(co2.back() + 50);  // it rises again
        const Assessment a = Assess(Co2Minutes(kMonday9, co2), p);
        ASSERT_TRUE(a.decays) << c.name;
        ASSERT_EQ(a.decays->size(), c.fits) << c.name;
        if (!c.fits) continue;
        const DecayFit& fit = a.decays->front();
        EXPECT_EQ(fit.Accepted(), c.accepted) << c.name << ": R² " << fit.rSquared;
        EXPECT_EQ(fit.start, kMonday9 + 2 * kMinute) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(fit.rejection, DecayRejection::LowRSquared) << c.name;
            continue;
        }
        EXPECT_NEAR(fit.airChangesPerHour, c.lambda, 0.02 * c.lambda) << c.name;
        EXPECT_GT(fit.rSquared, 0.99) << c.name;
        EXPECT_LT(fit.standardError, 0.05) << c.name;
        EXPECT_NEAR(fit.outdoorFlowM3h, fit.airChangesPerHour * 180, 1e-9) << c.name;
        // It ends at the last record with at least 100 ppm above outdoor.
        EXPECT_GE(fit.endCo2 - 420, 100) << c.name;
    }
}

// Published reference values of the derived quantities.
TEST(Derived, ReferenceValues) {
    EXPECT_NEAR(PreservationIndex(20, 45), 51, 0.5);
    EXPECT_NEAR(VapourPressureDeficit(25, 60), 1.267, 0.001);
    EXPECT_NEAR(AbsoluteHumidity(20, 50), 8.6, 0.05);
    EXPECT_NEAR(LifetimeMultiplier(20, 50), 1.0, 1e-12);
    EXPECT_TRUE(std::isinf(LifetimeMultiplier(20, 0)));
}

// TWPI is the time-weighted harmonic mean of PI; LM likewise.
TEST(Preservation, HarmonicMeansOverTime) {
    Profile p;
    p.preservation = true;
    DisplaySampleSet set;
    set.header.recordIntervalS = 60;
    set.samples = {{0, 20, 45, 400}, {60, 25, 60, 400}, {120, 25, 60, 400}};
    const Assessment assessed = Assess(set, p);
    const PreservationResult& r = *assessed.preservation;
    const double a = PreservationIndex(20, 45), b = PreservationIndex(25, 60);
    EXPECT_NEAR(r.twpi, 3 / (1 / a + 2 / b), 1e-9);
    const double la = LifetimeMultiplier(20, 45), lb = LifetimeMultiplier(25, 60);
    EXPECT_NEAR(r.lifetime, 3 / (1 / la + 2 / lb), 1e-9);
    EXPECT_DOUBLE_EQ(r.minPi, b);
}

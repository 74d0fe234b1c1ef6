// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The sensor health checks on their boundaries: a fixture per check just over and just under its
// threshold, and a clean week that raises nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "health/sensor_health.h"

namespace kelvo {
namespace {

constexpr std::uint32_t kMonday = 1767571200;  // 2026-01-05 00:00:00 on the logger's clock

// `count` records `step` seconds apart from `start`, each made by `make(i)`; downloaded one
// step after the last.
DisplaySampleSet Records(int count, std::uint32_t step,
                         const std::function<DisplaySample(int)>& make,
                         std::uint32_t start = kMonday + 8 * 3600) {
    DisplaySampleSet set;
    set.header.recordIntervalS = static_cast<std::uint16_t>(step);
    for (int i = 0; i < count; ++i) {
        DisplaySample s = make(i);
        s.time = start + step * static_cast<std::uint32_t>(i);
        set.samples.push_back(s);
    }
    set.header.recordCount = static_cast<std::uint16_t>(count);
    set.downloadTime = set.samples.back().time + step;
    return set;
}

// A room that breathes: temperature and humidity drift, CO2 never holds still.
DisplaySample Lively(int i) {
    return {0, 21.0f + 0.01f * static_cast<float>(i % 200),
            45.0f + 0.1f * static_cast<float>(i % 50), static_cast<float>(600 + (i * 37) % 300)};
}

std::vector<std::string> Tests(const SensorHealth& health) {
    std::vector<std::string> tests;
    for (const HealthFinding& f : health.findings)
        tests.push_back(std::string(HealthTestKey(f.test)) + " " + HealthChannelKey(f.channel) +
                        " " + HealthFlagKey(f.flag));
    return tests;
}

TEST(SensorHealth, EachCheckOnItsBoundary) {
    struct Case {
        const char* name;
        DisplaySampleSet set;
        std::vector<std::string> raised;
    };
    auto held = [](int minutes, float co2) {
        return Records(300, 60, [=](int i) {
            DisplaySample s = Lively(i);
            if (i >= 10 && i <= 10 + minutes) s.co2 = co2;  // minutes + 1 equal records
            return s;
        });
    };
    auto step = [](float ppm, std::uint32_t apart) {
        return Records(20, apart, [=](int i) {
            DisplaySample s = Lively(i);
            s.co2 = i < 10 ? 1500.0f : 1500.0f + ppm;
            return s;
        });
    };
    auto temperature = [](float celsius) {
        return Records(20, 60, [=](int i) {
            DisplaySample s = Lively(i);
            if (i == 5) s.temperature = celsius;
            return s;
        });
    };
    auto humidity = [](int minutes, float rh) {
        return Records(200, 60, [=](int i) {
            DisplaySample s = Lively(i);
            if (i >= 10 && i <= 10 + minutes) s.humidity = rh;
            return s;
        });
    };
    const Case cases[] = {
        {"flat for 2 h", held(120, 800), {"flat_line co2 suspect"}},
        {"flat for 1 h 59 min", held(119, 800), {}},
        {"a step of 1001 ppm", step(1001, 60), {"spike co2 suspect"}},
        {"a step of 1000 ppm", step(1000, 60), {}},
        {"a step of 1001 ppm in 6 minutes", step(1001, 360), {}},
        {"a step down of 1001 ppm", step(-1001, 300), {"spike co2 suspect"}},
        {"a raw 65336 for a temperature", temperature(653.36f), {"gross_range temperature fail"}},
        {"beyond the sensor's range", temperature(90.0f), {"gross_range temperature suspect"}},
        {"at the sensor's limit", temperature(85.0f), {}},
        {"100 %RH held an hour", humidity(60, 100.0f), {"humidity_held humidity suspect"}},
        {"100 %RH held 59 minutes", humidity(59, 100.0f), {}},
        {"0 %RH held an hour", humidity(60, 0.0f), {"humidity_held humidity suspect"}},
        {"400 ppm held 4 hours",
         held(240, 400),
         {"flat_line co2 suspect", "co2_clamped co2 suspect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tests(CheckSensorHealth(c.set, Profile{})), c.raised);
    }
}

// A flat line where nothing else moves either is a still room, not a stuck sensor.
TEST(SensorHealth, AFlatLineNeedsTheOthersToVary) {
    const DisplaySampleSet still = Records(200, 60, [](int) {
        return DisplaySample{0, 20, 40, 800};
    });
    EXPECT_EQ(Tests(CheckSensorHealth(still, Profile{})), std::vector<std::string>{});
}

// Nights of records every 10 minutes, each night hour a little higher than the one before, so
// the baseline (the lowest hourly mean) is the night's first hour; the day between varies.
DisplaySampleSet Nights(int days, const std::function<float(int day)>& baseline) {
    return Records(
        days * 144, 600,
        [&](int i) {
            const int day = i / 144, minute = (i % 144) * 10, hour = minute / 60;
            DisplaySample s = Lively(i);
            if (hour < 6) s.co2 = baseline(day) + static_cast<float>(hour);
            return s;
        },
        kMonday);
}

TEST(SensorHealth, TheBaseline) {
    struct Case {
        const char* name;
        DisplaySampleSet set;
        std::vector<std::string> raised;
    } cases[] = {
        {"51 ppm below outdoor for a week",
         Nights(7, [](int) { return 369.0f; }),
         {"co2_reads_low co2 suspect"}},
        {"49 ppm below outdoor for a week", Nights(7, [](int) { return 371.0f; }), {}},
        {"51 ppm below for six days", Nights(6, [](int) { return 369.0f; }), {}},
        {"a step of 50 ppm that lasts",
         Nights(5, [](int d) { return d < 2 ? 420.0f : 470.0f; }),
         {"co2_baseline_jump co2 suspect"}},
        {"a step of 49 ppm", Nights(5, [](int d) { return d < 2 ? 420.0f : 469.0f; }), {}},
        {"a step that comes back", Nights(5, [](int d) { return d == 2 ? 480.0f : 420.0f; }), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tests(CheckSensorHealth(c.set, Profile{})), c.raised);
    }
}

TEST(SensorHealth, Times) {
    DisplaySampleSet back = Records(20, 60, Lively);
    back.samples[10].time = back.samples[9].time - 3600;  // the clock set back an hour
    EXPECT_EQ(Tests(CheckSensorHealth(back, Profile{})),
              std::vector<std::string>{"time_backwards time suspect"});
    const DisplaySampleSet late = Records(20, 60, Lively);
    const std::uint32_t newest = late.samples.back().time;
    EXPECT_EQ(Tests(CheckSensorHealth(late, Profile{}, newest + 60 + 3601)),
              std::vector<std::string>{"newest_record time suspect"});
    EXPECT_EQ(Tests(CheckSensorHealth(late, Profile{}, newest + 60 + 3599)),
              std::vector<std::string>{});
    EXPECT_EQ(Tests(CheckSensorHealth(late, Profile{}, newest - 3661)),
              std::vector<std::string>{"newest_record time suspect"})
        << "a clock ahead of the computer's";
}

// A week of a lived-in room: nights at outdoor level, days that rise and fall; nothing raised.
TEST(SensorHealth, ACleanWeekRaisesNothing) {
    const DisplaySampleSet week = Records(
        7 * 1440, 60,
        [](int i) {
            const int minute = i % 1440;
            DisplaySample s = Lively(i);
            const double day = std::sin(3.14159 * (minute - 360) / 720.0);
            s.co2 = static_cast<float>(430 + (i % 9) + (day > 0 ? 900 * day : 0));
            return s;
        },
        kMonday);
    const SensorHealth health = CheckSensorHealth(week, Profile{});
    EXPECT_EQ(Tests(health), std::vector<std::string>{});
    EXPECT_EQ(health.FlaggedRecords(), 0);
    ASSERT_EQ(health.flags.size(), week.samples.size());
    EXPECT_EQ(health.Worst(5000), HealthFlag::Pass);
}

// The flags stand beside the records: every record keeps its place, each stretch is flagged and
// counted once, and the worst of a record's channels is its flag.
TEST(SensorHealth, FlagsPerRecord) {
    DisplaySampleSet set = Records(40, 60, Lively);
    set.samples[3].temperature = 653.36f;
    set.samples[20].co2 = set.samples[19].co2 + 1500;
    const SensorHealth health = CheckSensorHealth(set, Profile{});
    ASSERT_EQ(health.flags.size(), 40u);
    EXPECT_EQ(health.Worst(3), HealthFlag::Fail);
    EXPECT_EQ(health.flags[3][static_cast<std::size_t>(HealthChannel::Co2)], HealthFlag::Pass);
    EXPECT_EQ(health.Worst(20), HealthFlag::Suspect);
    EXPECT_EQ(health.Worst(4), HealthFlag::Pass);
    EXPECT_EQ(health.failedRecords, 1);
    EXPECT_EQ(health.suspectRecords, 2);  // the step up at 20 and the step back at 21
}

}  // namespace
}  // namespace kelvo

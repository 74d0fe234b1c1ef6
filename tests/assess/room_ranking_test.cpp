// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// A building's rooms ranked worst first, against figures worked out by hand.
#include <gtest/gtest.h>

#include <functional>
#include "assess/room_ranking.h"

#include "support/profile_fixtures.h"
#include "support/record_fixtures.h"

using namespace kelvo;

namespace {

const std::uint32_t kMonday = test::At(2024, 3, 4, 0, 0, 0);
constexpr std::uint32_t kStep = 600;

// A school week, Monday to Friday, a record every ten minutes: `occupied(day)` CO2 in school
// hours (09:00-15:30), 450 ppm outside.
DisplaySampleSet Week(const std::function<double(int day, int minute)>& occupied) {
    DisplaySampleSet set;
    set.header.recordIntervalS = kStep;
    for (int day = 0; day < 5; ++day)
        for (int minute = 0; minute < 24 * 60; minute += kStep / 60) {
            const bool school = minute >= 9 * 60 && minute < 15 * 60 + 30;
            set.samples.push_back({kMonday + static_cast<std::uint32_t>(day * 86400 + minute * 60),
                                   21.0f, 45.0f,
                                   static_cast<float>(school ? occupied(day, minute) : 450)});
        }
    set.header.recordCount = static_cast<std::uint16_t>(set.samples.size());
    return set;
}

Profile Classroom() {
    return test::ClassroomProfile();
}

constexpr std::uint64_t kWeekSeconds = 5 * 86400;

}  // namespace

// Over occupied time alone, each record by the time it stands for: the mean, the value below
// which 95 % of that time lies, and the share strictly above 1500 ppm.
TEST(OccupiedCo2, WeightedByTime) {
    // 39 school records a day: 37 at 1000 ppm, then 1500 and 1600 (the last two of the day).
    const DisplaySampleSet set = Week([](int, int minute) {
        return minute == 15 * 60 + 10 ? 1500.0 : minute == 15 * 60 + 20 ? 1600.0 : 1000.0;
    });
    const Assessment a = Assess(set, Classroom());
    ASSERT_TRUE(a.occupiedCo2);
    EXPECT_NEAR(a.occupiedCo2->mean, (37 * 1000.0 + 1500 + 1600) / 39, 1e-9);
    // 37 of 39 records (94.9 %) lie at 1000 ppm: the 95th percentile is the next value.
    EXPECT_DOUBLE_EQ(a.occupiedCo2->p95, 1500);
    EXPECT_NEAR(a.occupiedCo2->shareAbove1500, 1.0 / 39, 1e-12);

    // Exactly 95 % of the time at one value: that value, never the next.
    DisplaySampleSet exact;
    exact.header.recordIntervalS = 60;
    for (int i = 0; i < 20; ++i)
        exact.samples.push_back(
            {kMonday + 60u * static_cast<std::uint32_t>(i), 21, 45, i == 19 ? 2000.0f : 800.0f});
    Profile always;  // no timetable: every record counts as occupied
    always.dailyCo2 = DailyCo2Rule{};
    const Assessment b = Assess(exact, always);
    ASSERT_TRUE(b.occupiedCo2);
    EXPECT_DOUBLE_EQ(b.occupiedCo2->p95, 800);

    // No occupied time: no figures, rather than figures of nothing.
    DisplaySampleSet night;
    night.header.recordIntervalS = 60;
    night.samples.push_back({kMonday + 3600, 21, 45, 900});
    EXPECT_FALSE(Assess(night, Classroom()).occupiedCo2);
}

// Failing rooms first, the fewest days passed first, then the highest mean; a room without
// records is listed last, as such, with no figures.
TEST(RoomRanking, WorstFirstAndNoRoomLeftOut) {
    std::vector<RoomRecords> rooms;
    rooms.push_back({"logger-a", "Room 1", "North", Week([](int, int) { return 900.0; })});
    rooms.push_back({"logger-b", "Room 2", "North",
                     Week([](int day, int) { return day == 1 ? 1700.0 : 1000.0; })});
    rooms.push_back({"logger-c", "", "North", Week([](int, int) { return 1600.0; })});
    rooms.push_back({"logger-d", "Room 4", "North", {}});
    rooms.push_back({"logger-e", "Room 5", "North",
                     Week([](int day, int) { return day == 1 ? 1700.0 : 1200.0; })});
    const std::vector<RoomResult> ranked = AssessRooms(rooms, Classroom(), kWeekSeconds);
    ASSERT_EQ(ranked.size(), 5u);
    std::vector<std::string> order;
    for (const RoomResult& r : ranked) order.push_back(r.Name());
    // c fails every day; b and e fail one day each, e with the higher mean; a passes.
    EXPECT_EQ(order,
              (std::vector<std::string>{"logger-c", "Room 5", "Room 2", "Room 1", "Room 4"}));
    const RoomResult& worst = ranked[0];
    EXPECT_EQ(worst.verdict, Verdict::Fail);
    EXPECT_EQ(*worst.daysPassed, 0);
    EXPECT_EQ(*worst.daysAssessed, 5);
    EXPECT_NEAR(worst.co2->mean, 1600, 1e-9);
    EXPECT_DOUBLE_EQ(worst.co2->shareAbove1500, 1);
    EXPECT_NEAR(worst.coverage, 1, 1e-12);
    EXPECT_EQ(worst.worstDay, "Mon 4 Mar: 1600 ppm");
    EXPECT_EQ(ranked[1].worstDay, "Tue 5 Mar: 1700 ppm");
    EXPECT_EQ(*ranked[1].daysPassed, 4);
    const RoomResult& empty = ranked[4];
    EXPECT_FALSE(empty.hasRecords);
    EXPECT_FALSE(empty.daysAssessed);
    EXPECT_FALSE(empty.co2);

    const TextTable table = BuildRankingTable(ranked);
    EXPECT_EQ(table.titles, (std::vector<std::string>{"Room", "Result", "Days passed",
                                                      "Mean CO2 (ppm)", "95th percentile CO2 (ppm)",
                                                      "Above 1500 ppm", "Coverage", "Worst day"}));
    ASSERT_EQ(table.Rows(), 5u);
    EXPECT_EQ(table.Cell(0, 1), "FAIL");
    EXPECT_EQ(table.Cell(0, 2), "0 of 5");
    EXPECT_EQ(table.Cell(3, 1), "PASS");
    EXPECT_EQ(table.Cell(4, 1), "no records in the period");
    EXPECT_EQ(table.Cell(4, 2), "-");
    EXPECT_EQ(table.Cell(4, 6), "0.0 %");
}

// A cold store's rooms: time in range ranks them, the worst excursion is the worst day, and the
// table carries no CO2 columns; half a period recorded is half covered.
TEST(RoomRanking, RangesRankByTimeWithin) {
    Profile fridge;
    RangeRule rule;
    rule.min = 2;
    rule.max = 8;
    rule.requiredPercent = 100;
    fridge.ranges.push_back(rule);
    const auto hours = [](std::vector<float> temperatures) {
        DisplaySampleSet set;
        set.header.recordIntervalS = 3600;
        for (std::size_t i = 0; i < temperatures.size(); ++i)
            set.samples.push_back(
                {kMonday + 3600u * static_cast<std::uint32_t>(i), temperatures[i], 50, 400});
        return set;
    };
    std::vector<RoomRecords> rooms;
    rooms.push_back({"f1", "Store 1", "", hours({5, 5, 9.5f, 5})});
    rooms.push_back({"f2", "Store 2", "", hours({5, 9, 9, 5})});
    rooms.push_back({"f3", "Store 3", "", hours({5, 5, 5, 5})});
    // The fridges' CO2 is never asked: no CO2 figures, however the logger measured it.
    const std::vector<RoomResult> ranked = AssessRooms(rooms, fridge, 8 * 3600);
    ASSERT_EQ(ranked.size(), 3u);
    EXPECT_EQ(ranked[0].logger, "f2");
    EXPECT_NEAR(*ranked[0].shareInRange, 0.5, 1e-12);
    EXPECT_EQ(ranked[1].logger, "f1");
    EXPECT_EQ(ranked[1].worstDay, "Mon 4 Mar: 9.50 °C");
    EXPECT_EQ(ranked[2].verdict, Verdict::Pass);
    EXPECT_NEAR(ranked[2].coverage, 0.5, 1e-12);
    const TextTable table = BuildRankingTable(ranked);
    for (const std::string& title : table.titles) EXPECT_EQ(title.find("CO2"), std::string::npos);
}

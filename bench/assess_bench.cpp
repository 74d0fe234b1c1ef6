// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The assessment beside the statistics it must not outweigh: 20000 records (a full logger) and a
// year of one-minute history (525600 records, as the archive gives it), for each shipped profile.
#include <benchmark/benchmark.h>

#include <cmath>

#include "assess/assessment.h"
#include "tables/statistics.h"

namespace {

using namespace kelvo;

// Minute records from a Monday: a school-day CO2 curve with decays at night, a fridge-like
// temperature and a humidity that wanders.
DisplaySampleSet Minutes(int count) {
    DisplaySampleSet set;
    set.header.recordIntervalS = 60;
    const std::uint32_t monday = 1709510400;  // 2024-03-04 00:00
    set.samples.reserve(static_cast<std::size_t>(count));
    double co2 = 450;
    for (int i = 0; i < count; ++i) {
        const int minute = i % 1440, day = i / 1440 % 7;
        const bool occupied = day < 5 && minute >= 540 && minute < 930;
        co2 = occupied ? co2 + (1300 - co2) * 0.1 + (i * 7919 % 31 - 15)
                       : 420 + (co2 - 420) * 0.97 + (i * 104729 % 7 - 3);
        set.samples.push_back({static_cast<std::uint32_t>(monday + 60 * i),
                               static_cast<float>(5 + 2 * std::sin(i / 300.0)),
                               static_cast<float>(50 + 12 * std::sin(i / 900.0)),
                               static_cast<float>(std::round(co2))});
    }
    set.header.recordCount = static_cast<std::uint16_t>(std::min(count, 20000));
    return set;
}

Profile Shipped(const char* id) {
    Profile profile;
    ProfileFolders folders;
    folders.shipped = {KELVO_SOURCE_DIR "/res/profiles"};
    if (!FindProfile(id, folders, profile)) std::abort();
    return profile;
}

void BM_Statistics(benchmark::State& state) {
    const DisplaySampleSet set = Minutes(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ComputeStatistics(set, Celsius, {1000, 1400}));
}
BENCHMARK(BM_Statistics)->Arg(20000)->Arg(525600)->Unit(benchmark::kMillisecond);

void BM_Assess(benchmark::State& state, const char* id) {
    const DisplaySampleSet set = Minutes(static_cast<int>(state.range(0)));
    const Profile profile = Shipped(id);
    for (auto _ : state) benchmark::DoNotOptimize(Assess(set, profile));
}
#define KELVO_ASSESS_BENCH(name, id) \
    BENCHMARK_CAPTURE(BM_Assess, name, id)->Arg(20000)->Arg(525600)->Unit(benchmark::kMillisecond)
KELVO_ASSESS_BENCH(classroom, "classroom");
KELVO_ASSESS_BENCH(office, "office");
KELVO_ASSESS_BENCH(cold_chain, "cold-chain");
KELVO_ASSESS_BENCH(room_temperature, "room-temperature");
KELVO_ASSESS_BENCH(collection, "collection");
KELVO_ASSESS_BENCH(grow_room, "grow-room");

}  // namespace

BENCHMARK_MAIN();

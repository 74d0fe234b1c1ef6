// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// What the record view and the exports cost for a full logger of 20000 records.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "export/exporter.h"
#include "export/record_output.h"
#include "health/sensor_health.h"
#include "support/record_fixtures.h"
#include "tables/record_tables.h"

namespace kelvo {
namespace {

const DisplaySampleSet& FullSet() {
    static const DisplaySampleSet set = [] {
        std::vector<test::Reading> readings;
        const std::uint32_t t0 = test::At(2026, 1, 5, 8, 0, 0);
        for (int i = 0; i < kMaxRecords; ++i)
            readings.push_back({t0 + 60u * static_cast<std::uint32_t>(i),
                                static_cast<std::uint16_t>(420 + (i * 7) % 900),
                                static_cast<std::uint16_t>(1900 + (i * 13) % 700),
                                static_cast<std::uint16_t>(3500 + (i * 17) % 3000)});
        return ConvertRecordSet(*test::MakeRecordSet(readings));
    }();
    return set;
}

void BM_ConvertAlarmsRanges(benchmark::State& state) {
    auto records = test::MakeRecordSet({});
    records->recordCount = kMaxRecords;
    for (auto _ : state) {
        const DisplaySampleSet set = ConvertRecordSet(*records);
        const AlarmFlags alarms = ComputeAlarmFlags(set);
        std::vector<CurveValues> values;
        values.reserve(set.samples.size());
        for (const auto& s : set.samples) values.push_back(DisplayValues(s, Celsius));
        benchmark::DoNotOptimize(ComputeCurveRanges(values, set.header.co2AlarmPpm, 3));
    }
}

void BM_BuildTables(benchmark::State& state) {
    // The order must match the Args pairs below: filter first, then unit.
    const auto filter = static_cast<RecordFilter>(state.range(0));
    const auto unit = static_cast<TemperatureUnit>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(BuildViewTables(FullSet(), filter, unit));
    state.SetLabel(std::string(filter == AllRecords ? "all" : "alarms") +
                   (unit == Celsius ? " C" : " F"));
}

void BM_Export(benchmark::State& state, const char* name) {
    // Built before the loop, so only the export is timed. Each iteration writes to the same path,
    // and the folder is removed once the loop ends.
    const ViewTables tables = BuildViewTables(FullSet(), AllRecords, Celsius);
    const auto dir = std::filesystem::temp_directory_path() / "kelvo-bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    for (auto _ : state)
        if (!ExportTables(path, tables.summary, tables.records))
            state.SkipWithError("export failed");
    std::filesystem::remove_all(dir);
}

// The records as JSON or NDJSON, as `export -o x.json` and the window's Export write them.
void BM_ExportRows(benchmark::State& state, OutputForm form, const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / "kelvo-bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    RecordOutput output;
    output.set = &FullSet();
    output.logger = "full";
    // Each record with its health flag, as the CLI and the window write them.
    for (auto _ : state) {
        const SensorHealth health = CheckSensorHealth(FullSet(), Profile{});
        output.health = &health;
        if (!ExportRecordOutput(path, form, output)) state.SkipWithError("export failed");
    }
    std::filesystem::remove_all(dir);
}

// The same rows to /dev/null: the making of the text alone, without the disk.
void BM_RowsToNowhere(benchmark::State& state) {
    std::FILE* out = std::fopen("/dev/null", "w");
    RecordOutput output;
    output.set = &FullSet();
    output.logger = "full";
    for (auto _ : state) {
        const SensorHealth health = CheckSensorHealth(FullSet(), Profile{});
        output.health = &health;
        WriteRecordOutput(out, OutputForm::Json, output);
    }
    std::fclose(out);
}

// The sensor health of a full logger, as every machine form of it carries.
void BM_SensorHealth(benchmark::State& state) {
    const Profile profile;
    for (auto _ : state) benchmark::DoNotOptimize(CheckSensorHealth(FullSet(), profile));
}

BENCHMARK(BM_ConvertAlarmsRanges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTables)
    ->Args({AllRecords, Celsius})
    ->Args({AllRecords, Fahrenheit})
    ->Args({AlarmRecords, Celsius})
    ->Args({AlarmRecords, Fahrenheit})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, txt, "full.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, xls, "full.xls")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, xlsx, "full.xlsx")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SensorHealth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsToNowhere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportRows, json, OutputForm::Json, "full.json")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportRows, ndjson, OutputForm::Ndjson, "full.ndjson")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo

BENCHMARK_MAIN();

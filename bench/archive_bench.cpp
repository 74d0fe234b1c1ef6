// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The archive's queries: a 20000-record span out of 1 000 000 (50 downloads of one logger), and
// the logger list of 2 000 000 records (100 loggers of 20000), which reads kept figures and must
// not grow with the records.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "archive/record_archive.h"
#include "support/record_fixtures.h"

namespace kelvo {
namespace {

constexpr int kDownloads = 50;
const std::uint32_t kT0 = test::At(2026, 1, 5, 8, 0, 0);

// A new archive in its own folder, filled with `downloads` downloads of 20000 records: download
// `d` is logger `loggerOf(d)`, its records starting `startOf(d)` records after kT0.
template <typename LoggerOf, typename StartOf>
std::unique_ptr<RecordArchive> FilledArchive(const char* folder, int downloads, LoggerOf loggerOf,
                                             StartOf startOf) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / folder;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Result why;
    auto archive = OpenRecordArchive((dir / "archive.sqlite").string(), ArchiveAccess::Write, why);
    for (int d = 0; archive && d < downloads; ++d) {
        std::vector<test::Reading> readings;
        for (int i = 0; i < kMaxRecords; ++i)
            readings.push_back({kT0 + 60u * static_cast<std::uint32_t>(startOf(d) + i),
                                static_cast<std::uint16_t>(400 + (i + d) % 900),
                                static_cast<std::uint16_t>(1900 + i % 700),
                                static_cast<std::uint16_t>(3500 + i % 3000)});
        ImportReport report;
        if (!archive->Import(loggerOf(d), *test::MakeRecordSet(readings), {}, report)) break;
    }
    return archive;
}

RecordArchive& FullArchive() {
    static std::unique_ptr<RecordArchive> archive = FilledArchive(
        "kelvo-archive-bench", kDownloads, [](int) { return std::string("lab"); },
        [](int d) { return d * kMaxRecords; });
    return *archive;
}

void BM_Span20000(benchmark::State& state) {
    RecordArchive& archive = FullArchive();
    // A span across two downloads, in the middle of the history.
    const std::uint32_t from = kT0 + 60u * 25 * kMaxRecords - 60u * kMaxRecords / 2;
    const std::uint32_t to = from + 60u * (kMaxRecords - 1);
    for (auto _ : state) {
        ArchiveSpan span;
        if (!archive.Span("lab", from, to, kMaxRecords, span) || span.records.size() != kMaxRecords)
            state.SkipWithError("span query failed");
        benchmark::DoNotOptimize(span.records.data());
    }
}

BENCHMARK(BM_Span20000)->Unit(benchmark::kMillisecond);

RecordArchive& ManyLoggers() {
    static std::unique_ptr<RecordArchive> archive = FilledArchive(
        "kelvo-archive-bench-loggers", 100, [](int d) { return "logger " + std::to_string(d); },
        [](int) { return 0; });
    return *archive;
}

void BM_ListOf2MillionRecords(benchmark::State& state) {
    RecordArchive& archive = ManyLoggers();
    for (auto _ : state) {
        std::vector<ArchivedLogger> loggers;
        if (!archive.Loggers(loggers) || loggers.size() != 100) state.SkipWithError("list failed");
        benchmark::DoNotOptimize(loggers.data());
    }
}

BENCHMARK(BM_ListOf2MillionRecords)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo

BENCHMARK_MAIN();

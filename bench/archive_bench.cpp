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

RecordArchive& FullArchive() {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "kelvo-archive-bench";
    static std::unique_ptr<RecordArchive> archive = [] {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Result why;
        auto opened =
            OpenRecordArchive((dir / "archive.sqlite").string(), ArchiveAccess::Write, why);
        for (int d = 0; opened && d < kDownloads; ++d) {
            std::vector<test::Reading> readings;
            for (int i = 0; i < kMaxRecords; ++i)
                readings.push_back({kT0 + 60u * static_cast<std::uint32_t>(d * kMaxRecords + i),
                                    static_cast<std::uint16_t>(400 + i % 900),
                                    static_cast<std::uint16_t>(1900 + i % 700),
                                    static_cast<std::uint16_t>(3500 + i % 3000)});
            ImportReport report;
            if (!opened->Import("lab", *test::MakeRecordSet(readings), {}, report)) return opened;
        }
        return opened;
    }();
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
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "kelvo-archive-bench-loggers";
    static std::unique_ptr<RecordArchive> archive = [] {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Result why;
        auto opened =
            OpenRecordArchive((dir / "archive.sqlite").string(), ArchiveAccess::Write, why);
        for (int l = 0; opened && l < 100; ++l) {
            std::vector<test::Reading> readings;
            for (int i = 0; i < kMaxRecords; ++i)
                readings.push_back({kT0 + 60u * static_cast<std::uint32_t>(i),
                                    static_cast<std::uint16_t>(400 + (i + l) % 900),
                                    static_cast<std::uint16_t>(1900 + i % 700),
                                    static_cast<std::uint16_t>(3500 + i % 3000)});
            ImportReport report;
            if (!opened->Import("logger " + std::to_string(l), *test::MakeRecordSet(readings), {},
                                report))
                return opened;
        }
        return opened;
    }();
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

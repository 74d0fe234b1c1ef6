#include <gtest/gtest.h>

#include <sqlite3.h>

#include <thread>

#include "archive/record_archive.h"
#include "archive/sqlite_archive.h"
#include "core/record_file.h"
#include "support/record_fixtures.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

using test::MakeRecordSet;
using test::Reading;
using test::TempDir;

const std::uint32_t kT0 = test::At(2026, 3, 2, 9, 0, 0);

// Records `first`..`first + count - 1` of one steady series, a minute apart.
std::vector<Reading> Series(int first, int count, std::uint16_t co2Offset = 0) {
    std::vector<Reading> readings;
    for (int i = first; i < first + count; ++i)
        readings.push_back({kT0 + 60u * static_cast<std::uint32_t>(i),
                            static_cast<std::uint16_t>(400 + i % 700 + co2Offset),
                            static_cast<std::uint16_t>(2000 + i % 300),
                            static_cast<std::uint16_t>(4000 + i % 900)});
    return readings;
}

std::unique_ptr<RecordArchive> Open(const std::string& path) {
    Result why;
    auto archive = OpenRecordArchive(path, why);
    EXPECT_TRUE(archive) << why.Reason();
    return archive;
}

long long Held(RecordArchive& archive, const std::string& logger) {
    std::vector<ArchivedLogger> loggers;
    EXPECT_TRUE(archive.Loggers(loggers).ok);
    for (const auto& l : loggers)
        if (l.name == logger) return l.records;
    return 0;
}

// Downloads added one after another: what each import reports, and what the archive then holds.
TEST(Archive, OverlapsMergeAndConflictsAreCounted) {
    struct Import {
        int first, count;
        std::uint16_t co2Offset;
        int added, unchanged, conflicts;
        long long heldAfter;
    };
    const struct {
        const char* name;
        std::vector<Import> imports;
    } cases[] = {
        {"the same download twice", {{0, 100, 0, 100, 0, 0, 100}, {0, 100, 0, 0, 100, 0, 100}}},
        {"an overlapping later download",
         {{0, 100, 0, 100, 0, 0, 100}, {60, 100, 0, 60, 40, 0, 160}}},
        {"a download that differs where they overlap",
         {{0, 100, 0, 100, 0, 0, 100}, {90, 20, 5, 10, 0, 10, 110}}},
        {"an earlier download after a later one",
         {{50, 50, 0, 50, 0, 0, 50}, {0, 60, 0, 50, 10, 0, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto archive = Open(dir.File("a.sqlite"));
        for (const Import& i : c.imports) {
            ImportReport report;
            ASSERT_TRUE(
                archive
                    ->Import("room", *MakeRecordSet(Series(i.first, i.count, i.co2Offset)), report)
                    .ok);
            EXPECT_EQ(report.records, i.count);
            EXPECT_EQ(report.added, i.added);
            EXPECT_EQ(report.unchanged, i.unchanged);
            EXPECT_EQ(report.conflicts, i.conflicts);
            EXPECT_EQ(Held(*archive, "room"), i.heldAfter);
        }
    }
}

// A span written back as a record file gives the downloaded file's bytes; loggers stay apart;
// a span bigger than a record set says so.
TEST(Archive, SpansRoundTripToTheSameFile) {
    TempDir dir;
    auto archive = Open(dir.File("a.sqlite"));
    auto download = MakeRecordSet(Series(0, 500), 900, 60);
    download->downloadTime = 1774000000;
    ASSERT_TRUE(WriteRecordFile(dir.File("source.CRec"), download.get()).ok);
    ImportReport report;
    ASSERT_TRUE(archive->Import("room", *download, report).ok);
    ASSERT_TRUE(archive->Import("hall", *MakeRecordSet(Series(0, 30, 50)), report).ok);

    ArchiveSpan span;
    ASSERT_TRUE(archive->Span("room", kArchiveEarliest, kArchiveLatest, kMaxRecords, span).ok);
    EXPECT_EQ(span.records.size(), 500u);
    EXPECT_FALSE(span.more);
    ASSERT_TRUE(WriteRecordFile(dir.File("back.CRec"), SpanRecordSet(span).get()).ok);
    EXPECT_EQ(test::ReadBytes(dir.File("back.CRec")), test::ReadBytes(dir.File("source.CRec")));

    ASSERT_TRUE(archive->Span("room", kT0 + 60 * 10, kT0 + 60 * 19, kMaxRecords, span).ok);
    ASSERT_EQ(span.records.size(), 10u) << "both bounds are inclusive";
    EXPECT_EQ(span.startTime, kT0 + 60 * 10);
    EXPECT_EQ(span.alarmPpm, 900);
    ASSERT_TRUE(archive->Span("room", kArchiveEarliest, kArchiveLatest, 100, span).ok);
    EXPECT_EQ(span.records.size(), 100u);
    EXPECT_TRUE(span.more);
    ASSERT_TRUE(archive->Span("nobody", kArchiveEarliest, kArchiveLatest, 100, span).ok);
    EXPECT_TRUE(span.records.empty());
    EXPECT_EQ(Held(*archive, "hall"), 30);
}

// An import that fails part-way leaves the archive as it was; so does one that cannot start.
TEST(Archive, AFailedImportChangesNothing) {
    TempDir dir;
    const std::string path = dir.File("a.sqlite");
    auto archive = Open(path);
    ImportReport report;
    ASSERT_TRUE(archive->Import("room", *MakeRecordSet(Series(0, 50)), report).ok);
    {
        // Another program's fault, half-way through the next download.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const std::string trigger =
            "CREATE TRIGGER fault BEFORE INSERT ON records WHEN NEW.time = " +
            std::to_string(kT0 + 60 * 120) + " BEGIN SELECT RAISE(ABORT, 'disk fault'); END";
        ASSERT_EQ(sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const Result failed = archive->Import("room", *MakeRecordSet(Series(40, 200, 3)), report);
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.Reason().find("disk fault"), std::string::npos) << failed.Reason();
    EXPECT_EQ(report.added + report.conflicts, 0);
    EXPECT_EQ(Held(*archive, "room"), 50);
    ArchiveSpan span;
    ASSERT_TRUE(archive->Span("room", kArchiveEarliest, kArchiveLatest, kMaxRecords, span).ok);
    EXPECT_EQ(span.records.back().co2, Series(49, 1)[0].co2) << "the conflicts were undone too";
}

// Two programs importing at once: each waits for the other, and both downloads are kept.
TEST(Archive, TwoWritersAtOnce) {
    TempDir dir;
    const std::string path = dir.File("a.sqlite");
    Open(path);  // created before the race
    Result results[2];
    std::thread writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = std::thread([&, w] {
            Result why;
            auto archive = OpenRecordArchive(path, why);
            if (!archive) {
                results[w] = why;
                return;
            }
            for (int round = 0; round < 10 && results[w].ok; ++round) {
                ImportReport report;
                results[w] = archive->Import(w ? "hall" : "room",
                                             *MakeRecordSet(Series(round * 1000, 1000)), report);
            }
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_TRUE(results[0].ok) << results[0].Reason();
    EXPECT_TRUE(results[1].ok) << results[1].Reason();
    auto archive = Open(path);
    EXPECT_EQ(Held(*archive, "room"), 10000);
    EXPECT_EQ(Held(*archive, "hall"), 10000);
}

// An archive of the first schema is brought up to date and keeps its records.
TEST(Archive, MigratesFromTheFirstSchema) {
    TempDir dir;
    const std::string path = dir.File("old.sqlite");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const std::string old = std::string(SqliteArchiveSchema(1)) +
                                "PRAGMA user_version = 1;"
                                "INSERT INTO loggers(id, name) VALUES(1, 'room');"
                                "INSERT INTO records VALUES(1, " +
                                std::to_string(kT0) + ", 812, 2345, 5012);";
        ASSERT_EQ(sqlite3_exec(db, old.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    auto archive = Open(path);
    EXPECT_EQ(archive->SchemaVersion(), kArchiveSchemaVersion);
    EXPECT_EQ(Held(*archive, "room"), 1);
    ImportReport report;
    ASSERT_TRUE(archive
                    ->Import("room",
                             *MakeRecordSet({{kT0, 812, 2345, 5012}, {kT0 + 60, 900, 2300, 5000}}),
                             report)
                    .ok);
    EXPECT_EQ(report.unchanged, 1);
    EXPECT_EQ(report.added, 1);

    // A newer program's archive is refused rather than misread.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Result why;
    EXPECT_FALSE(OpenRecordArchive(path, why));
    EXPECT_NE(why.Reason().find("newer"), std::string::npos) << why.Reason();
}

}  // namespace
}  // namespace kelvo

#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "archive/postgres_archive.h"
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

// Where a test's archive lives, and a way to change it behind the archive's back, for each
// backend. PostgreSQL runs only beside a server of the test's own (tests/support/with_postgres.sh).
class Backend {
public:
    virtual ~Backend() = default;
    // A new, empty archive location.
    virtual std::string Fresh() = 0;
    // Runs SQL on the location directly, as another program would.
    virtual bool Exec(const std::string& location, const std::string& sql) = 0;
    virtual std::string FaultTrigger(std::uint32_t time) = 0;
    virtual std::string FirstSchema(std::uint32_t time) = 0;
    virtual std::string FutureVersion() = 0;
};

class SqliteBackend final : public Backend {
public:
    std::string Fresh() override { return dir_.File("a" + std::to_string(next_++) + ".sqlite"); }
    bool Exec(const std::string& location, const std::string& sql) override {
        sqlite3* db = nullptr;
        const bool ok = sqlite3_open(location.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }
    std::string FaultTrigger(std::uint32_t time) override {
        return "CREATE TRIGGER fault BEFORE INSERT ON records WHEN NEW.time = " +
               std::to_string(time) + " BEGIN SELECT RAISE(ABORT, 'disk fault'); END";
    }
    std::string FirstSchema(std::uint32_t time) override {
        return std::string(SqliteArchiveSchema(1)) +
               "PRAGMA user_version = 1; INSERT INTO loggers(id, name) VALUES(1, 'room');"
               "INSERT INTO records VALUES(1, " +
               std::to_string(time) + ", 812, 2345, 5012);";
    }
    std::string FutureVersion() override { return "PRAGMA user_version = 99"; }

private:
    TempDir dir_;
    int next_ = 0;
};

class PostgresBackend final : public Backend {
public:
    static bool Available() { return std::getenv("KELVO_TEST_PG_HOST") != nullptr; }
    std::string Fresh() override {
        static std::atomic<int> next{0};
        const std::string name =
            "archive_" + std::to_string(::getpid()) + "_" + std::to_string(next++);
        EXPECT_TRUE(Exec(Uri("postgres"), "CREATE DATABASE " + name));
        return Uri(name);
    }
    bool Exec(const std::string& location, const std::string& sql) override {
        PGconn* db = PQconnectdb(location.c_str());
        PGresult* result = PQexec(db, sql.c_str());
        const bool ok =
            PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        if (!ok) ADD_FAILURE() << PQerrorMessage(db);
        PQclear(result);
        PQfinish(db);
        return ok;
    }
    std::string FaultTrigger(std::uint32_t time) override {
        return "CREATE FUNCTION fault() RETURNS trigger AS $$ BEGIN IF NEW.time = " +
               std::to_string(time) +
               " THEN RAISE EXCEPTION 'disk fault'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
               "CREATE TRIGGER fault BEFORE INSERT ON records FOR EACH ROW EXECUTE FUNCTION "
               "fault()";
    }
    std::string FirstSchema(std::uint32_t time) override {
        return std::string(PostgresArchiveSchema(1)) +
               "CREATE TABLE kelvo_schema(version integer NOT NULL);"
               "INSERT INTO kelvo_schema VALUES(1);"
               "INSERT INTO loggers(id, name) VALUES(1, 'room');"
               "INSERT INTO records VALUES(1, " +
               std::to_string(time) + ", 812, 2345, 5012);";
    }
    std::string FutureVersion() override { return "UPDATE kelvo_schema SET version = 99"; }

private:
    static std::string Uri(const std::string& database) {
        return "postgresql://kelvo@/" + database + "?host=" + std::getenv("KELVO_TEST_PG_HOST") +
               "&port=" + std::getenv("KELVO_TEST_PG_PORT");
    }
};

class Archive : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (std::string(GetParam()) == "PostgreSQL") {
            if (!PostgresBackend::Available())
                GTEST_SKIP() << "runs beside its own server: tests/support/with_postgres.sh";
            backend_ = std::make_unique<PostgresBackend>();
        } else {
            backend_ = std::make_unique<SqliteBackend>();
        }
    }
    std::unique_ptr<Backend> backend_;
};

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
TEST_P(Archive, OverlapsMergeAndConflictsAreCounted) {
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
        auto archive = Open(backend_->Fresh());
        ASSERT_TRUE(archive);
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
TEST_P(Archive, SpansRoundTripToTheSameFile) {
    TempDir dir;
    auto archive = Open(backend_->Fresh());
    ASSERT_TRUE(archive);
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
TEST_P(Archive, AFailedImportChangesNothing) {
    const std::string path = backend_->Fresh();
    auto archive = Open(path);
    ASSERT_TRUE(archive);
    ImportReport report;
    ASSERT_TRUE(archive->Import("room", *MakeRecordSet(Series(0, 50)), report).ok);
    // Another program's fault, half-way through the next download.
    ASSERT_TRUE(backend_->Exec(path, backend_->FaultTrigger(kT0 + 60 * 120)));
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
TEST_P(Archive, TwoWritersAtOnce) {
    const std::string path = backend_->Fresh();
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
                // Both write "lab" too, over the same times: one waits, then merges with it.
                if (results[w].ok)
                    results[w] =
                        archive->Import("lab", *MakeRecordSet(Series(round * 1000, 1000)), report);
            }
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_TRUE(results[0].ok) << results[0].Reason();
    EXPECT_TRUE(results[1].ok) << results[1].Reason();
    auto archive = Open(path);
    EXPECT_EQ(Held(*archive, "room"), 10000);
    EXPECT_EQ(Held(*archive, "hall"), 10000);
    EXPECT_EQ(Held(*archive, "lab"), 10000);
}

// An archive of the first schema is brought up to date and keeps its records.
TEST_P(Archive, MigratesFromTheFirstSchema) {
    const std::string path = backend_->Fresh();
    ASSERT_TRUE(backend_->Exec(path, backend_->FirstSchema(kT0)));
    auto archive = Open(path);
    ASSERT_TRUE(archive);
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
    archive.reset();
    ASSERT_TRUE(backend_->Exec(path, backend_->FutureVersion()));
    Result why;
    EXPECT_FALSE(OpenRecordArchive(path, why));
    EXPECT_NE(why.Reason().find("newer"), std::string::npos) << why.Reason();
}

// A local archive pushed to the backend: everything arrives, a second push adds nothing, and a
// push broken off by a fault is finished by pushing again.
TEST_P(Archive, PushIsIdempotentAndResumes) {
    TempDir dir;
    auto local = Open(dir.File("local.sqlite"));
    ImportReport report;
    ASSERT_TRUE(local->Import("room", *MakeRecordSet(Series(0, kMaxRecords)), report).ok);
    ASSERT_TRUE(local->Import("room", *MakeRecordSet(Series(kMaxRecords, 15000)), report).ok);
    ASSERT_TRUE(local->Import("hall", *MakeRecordSet(Series(0, 10, 9)), report).ok);
    const std::string target = backend_->Fresh();
    auto server = Open(target);
    ASSERT_TRUE(server);
    // The second record-set-sized part of "room" fails half-way.
    ASSERT_TRUE(backend_->Exec(target, backend_->FaultTrigger(kT0 + 60u * (kMaxRecords + 7000))));
    std::vector<PushedLogger> pushed;
    EXPECT_FALSE(PushArchive(*local, *server, pushed).ok);
    EXPECT_EQ(Held(*server, "hall"), 10);
    EXPECT_EQ(Held(*server, "room"), kMaxRecords) << "the first part stays pushed";

    ASSERT_TRUE(backend_->Exec(
        target, "DROP TRIGGER fault" +
                    std::string(GetParam() == std::string("PostgreSQL") ? " ON records" : "")));
    ASSERT_TRUE(PushArchive(*local, *server, pushed).ok);
    EXPECT_EQ(Held(*server, "room"), kMaxRecords + 15000);
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed[1].name, "room");
    EXPECT_EQ(pushed[1].report.added, 15000);
    EXPECT_EQ(pushed[1].report.unchanged, kMaxRecords);

    ASSERT_TRUE(PushArchive(*local, *server, pushed).ok);
    for (const PushedLogger& p : pushed) EXPECT_EQ(p.report.added + p.report.conflicts, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, Archive, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

// A server that is not there is said at once, with its reason and without the password.
TEST(ArchiveLocation, AnAbsentServerIsSaid) {
    TempDir dir;
    Result why;
    EXPECT_FALSE(OpenRecordArchive(
        "postgresql://team:s3cr3t@/kelvo?host=" + dir.Path().string() + "&port=1", why));
    EXPECT_NE(why.Reason().find("cannot be reached"), std::string::npos) << why.Reason();
    EXPECT_EQ(why.Reason().find("s3cr3t"), std::string::npos) << why.Reason();
}

// What may be shown of a location: never a password.
TEST(ArchiveLocation, PasswordsAreNeverShown) {
    const struct {
        const char* location;
        const char* shown;
    } cases[] = {
        {"/home/a/.local/share/kelvo/archive.sqlite", "/home/a/.local/share/kelvo/archive.sqlite"},
        {"postgresql://team@db.lab/kelvo", "postgresql://team@db.lab/kelvo"},
        {"postgresql://team:s3cr3t@db.lab:5432/kelvo", "postgresql://team:***@db.lab:5432/kelvo"},
        {"postgres://db.lab/kelvo?user=t&password=s3cr3t&sslmode=require",
         "postgres://db.lab/kelvo?user=t&password=***&sslmode=require"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownLocation(c.location), c.shown);
}

}  // namespace
}  // namespace kelvo

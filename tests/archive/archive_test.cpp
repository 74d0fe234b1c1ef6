// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "archive/collected_download.h"
#include "archive/pending_downloads.h"
#include "archive/postgres_archive.h"
#include "archive/record_archive.h"
#include "archive/sqlite_archive.h"
#include "core/record_file.h"
#include "support/record_fixtures.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace kelvo {
namespace {

using test::MakeRecordSet;
using test::Reading;
using test::TempDir;

const std::uint32_t kT0 = test::At(2026, 3, 2, 9, 0, 0);
constexpr std::uint32_t kDownloadedAt = 1774000000;  // UTC seconds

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

// A download as a logger gives it: its readings, settings and the computer's time of it.
std::unique_ptr<RecordSet> Download(const std::vector<Reading>& readings, std::uint32_t at,
                                    std::uint16_t intervalS = 60, std::uint16_t alarmPpm = 1000) {
    auto set = MakeRecordSet(readings, alarmPpm, intervalS);
    set->downloadTime = at;
    return set;
}

// A clock set back an hour after `before` records: the same wall times come again, with other
// values, as a battery change or a careless Set Time leaves them.
std::vector<Reading> ClockReset(int before, int after) {
    std::vector<Reading> readings = Series(0, before);
    for (const Reading& r : Series(before - 60, after, 37)) readings.push_back(r);
    return readings;
}

// Where a test's archive lives, and a way to change it behind the archive's back, for each
// backend. PostgreSQL runs only beside a server of the test's own (tests/support/with_postgres.sh).
class Backend {
public:
    virtual ~Backend() = default;
    // A new, empty archive location.
    virtual std::string Fresh() = 0;
    // Runs SQL on the location directly, as another program would; a failure fails the test.
    bool Exec(const std::string& location, const std::string& sql) {
        std::string error;
        const bool ok = Run(location, sql, error);
        if (!ok) ADD_FAILURE() << error;
        return ok;
    }
    // The same where the SQL may be refused: the refusal's words, "" when it ran.
    std::string Refusal(const std::string& location, const std::string& sql) {
        std::string error;
        return Run(location, sql, error) ? std::string() : error;
    }
    virtual bool Run(const std::string& location, const std::string& sql, std::string& error) = 0;
    virtual std::string FaultTrigger(std::uint32_t time) = 0;
    virtual std::string DropFault() = 0;
    virtual std::string Schema(int version) = 0;
    virtual std::string SetVersion(int version) = 0;
    // The first column of a query's rows, one per line.
    virtual std::string Column(const std::string& location, const std::string& sql) = 0;
    // SQL that turns an archive of this version back into one of version 3, as it was kept: the
    // readings by wall-clock time, no count announced.
    virtual std::string BackToVersion3() = 0;
    // Version 4 kept no room or building.
    std::string BackToVersion4() {
        return "DROP TABLE calibrations; DROP TABLE notes; DROP TABLE audit; ALTER TABLE loggers "
               "DROP COLUMN room;"
               " ALTER TABLE loggers DROP COLUMN building;" +
               SetVersion(4) + ";";
    }
};

class SqliteBackend final : public Backend {
public:
    std::string Fresh() override { return dir_.File("a" + std::to_string(next_++) + ".sqlite"); }
    bool Run(const std::string& location, const std::string& sql, std::string& error) override {
        sqlite3* db = nullptr;
        const bool ok = sqlite3_open(location.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) error = sqlite3_errmsg(db);
        sqlite3_close(db);
        return ok;
    }
    std::string FaultTrigger(std::uint32_t time) override {
        return "CREATE TRIGGER fault BEFORE INSERT ON readings WHEN NEW.time = " +
               std::to_string(time) + " BEGIN SELECT RAISE(ABORT, 'disk fault'); END";
    }
    std::string DropFault() override { return "DROP TRIGGER fault"; }
    std::string Schema(int version) override {
        if (version == 3) return std::string(SqliteArchiveSchema(3)) + SetVersion(version);
        return std::string(SqliteArchiveSchema(1)) + (version >= 2 ? SqliteArchiveSchema(2) : "") +
               SetVersion(version);
    }
    std::string SetVersion(int version) override {
        return "PRAGMA user_version = " + std::to_string(version) + ";";
    }
    std::string Column(const std::string& location, const std::string& sql) override {
        sqlite3* db = nullptr;
        std::string out;
        sqlite3_open(location.c_str(), &db);
        char* error = nullptr;
        sqlite3_exec(
            db, sql.c_str(),
            [](void* text, int, char** values, char**) {
                *static_cast<std::string*>(text) += std::string(values[0] ? values[0] : "") + "\n";
                return 0;
            },
            &out, &error);
        if (error) ADD_FAILURE() << error;
        sqlite3_free(error);
        sqlite3_close(db);
        return out;
    }
    std::string BackToVersion3() override {
        return "ALTER TABLE readings RENAME TO r4;"
               "CREATE TABLE readings(logger_id INTEGER NOT NULL, time INTEGER NOT NULL,"
               " co2 INTEGER NOT NULL, temperature INTEGER NOT NULL, humidity INTEGER NOT NULL,"
               " rank INTEGER NOT NULL, import_id INTEGER NOT NULL, chosen INTEGER NOT NULL,"
               " PRIMARY KEY(logger_id, time, co2, temperature, humidity)) WITHOUT ROWID;"
               "INSERT INTO readings SELECT logger_id, time, co2, temperature, humidity, rank,"
               " import_id, chosen FROM r4;"
               "DROP TABLE r4; ALTER TABLE imports DROP COLUMN announced; ALTER TABLE imports DROP "
               "COLUMN assumed;" +
               BackToVersion4() + SetVersion(3);
    }
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
    int next_ = 0;
};

std::string PgUri(const std::string& database, const std::string& user = "kelvo") {
    return "postgresql://" + user + "@/" + database + "?host=" + std::getenv("KELVO_TEST_PG_HOST") +
           "&port=" + std::getenv("KELVO_TEST_PG_PORT");
}

class PostgresBackend final : public Backend {
public:
    static bool Available() { return std::getenv("KELVO_TEST_PG_HOST") != nullptr; }
    std::string Fresh() override {
        static std::atomic<int> next{0};
        const std::string name =
            "archive_" + std::to_string(::getpid()) + "_" + std::to_string(next++);
        EXPECT_TRUE(Exec(PgUri("postgres"), "CREATE DATABASE " + name));
        return PgUri(name);
    }
    bool Run(const std::string& location, const std::string& sql, std::string& error) override {
        PGconn* db = PQconnectdb(location.c_str());
        PGresult* result = PQexec(db, sql.c_str());
        const bool ok =
            PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        if (!ok) error = PQerrorMessage(db);
        PQclear(result);
        PQfinish(db);
        return ok;
    }
    std::string FaultTrigger(std::uint32_t time) override {
        return "CREATE FUNCTION fault() RETURNS trigger AS $$ BEGIN IF NEW.time = " +
               std::to_string(time) +
               " THEN RAISE EXCEPTION 'disk fault'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
               "CREATE TRIGGER fault BEFORE INSERT ON readings FOR EACH ROW EXECUTE FUNCTION "
               "fault()";
    }
    std::string DropFault() override { return "DROP TRIGGER fault ON readings"; }
    std::string Schema(int version) override {
        const std::string tables = version == 3
                                       ? std::string(PostgresArchiveSchema(3))
                                       : std::string(PostgresArchiveSchema(1)) +
                                             (version >= 2 ? PostgresArchiveSchema(2) : "");
        return tables +
               "CREATE TABLE kelvo_schema(version integer NOT NULL);"
               "INSERT INTO kelvo_schema VALUES(" +
               std::to_string(version) + ");";
    }
    std::string SetVersion(int version) override {
        return "UPDATE kelvo_schema SET version = " + std::to_string(version);
    }
    std::string BackToVersion3() override {
        return "DROP VIEW IF EXISTS team_view; DROP VIEW kelvo_readings; ALTER TABLE readings "
               "RENAME TO r4;"
               "ALTER TABLE r4 RENAME CONSTRAINT readings_pkey TO r4_pkey;"
               "DROP INDEX readings_at;"
               "CREATE TABLE readings(logger_id bigint NOT NULL, time bigint NOT NULL,"
               " co2 integer NOT NULL, temperature integer NOT NULL, humidity integer NOT NULL,"
               " rank bigint NOT NULL, import_id bigint NOT NULL, chosen boolean NOT NULL,"
               " PRIMARY KEY(logger_id, time, co2, temperature, humidity));"
               "CREATE INDEX readings_chosen ON readings(logger_id, time) WHERE chosen;"
               "INSERT INTO readings SELECT logger_id, time, co2, temperature, humidity, rank,"
               " import_id, chosen FROM r4;"
               "DROP TABLE r4; ALTER TABLE imports DROP COLUMN announced; ALTER TABLE imports DROP "
               "COLUMN assumed;" +
               BackToVersion4() +
               // Version 3's view, and a team's own view over it, which an upgrade keeps.
               "CREATE VIEW kelvo_readings AS SELECT l.name AS logger,"
               " to_timestamp(r.time) AT TIME ZONE 'UTC' AS wall_clock,"
               " kelvo_instant(r.time, l.zone) AS at, round(r.temperature / 100.0, 2) AS"
               " temperature_c, round(r.humidity / 100.0, 2) AS humidity_rh, r.co2 AS co2_ppm,"
               " kelvo_dew_point(r.temperature / 100.0, r.humidity / 100.0) AS dew_point_c,"
               " i.interval_s, i.alarm_ppm, r.import_id AS download_id FROM readings r"
               " JOIN loggers l ON l.id = r.logger_id JOIN imports i ON i.id = r.import_id"
               " WHERE r.chosen;"
               "CREATE VIEW team_view AS SELECT logger, at FROM kelvo_readings;" +
               SetVersion(3);
    }
    std::string Column(const std::string& location, const std::string& sql) override {
        PGconn* db = PQconnectdb(location.c_str());
        PGresult* result = PQexec(db, sql.c_str());
        std::string out;
        if (PQresultStatus(result) != PGRES_TUPLES_OK) ADD_FAILURE() << PQerrorMessage(db);
        for (int i = 0; i < PQntuples(result); ++i)
            out += std::string(PQgetvalue(result, i, 0)) + "\n";
        PQclear(result);
        PQfinish(db);
        return out;
    }
};

class Archive : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (IsPostgres()) {
            if (!PostgresBackend::Available())
                GTEST_SKIP() << "runs beside its own server: tests/support/with_postgres.sh";
            backend_ = std::make_unique<PostgresBackend>();
        } else {
            backend_ = std::make_unique<SqliteBackend>();
        }
    }
    bool IsPostgres() const { return std::string(GetParam()) == "PostgreSQL"; }
    std::unique_ptr<Backend> backend_;
};

std::unique_ptr<RecordArchive> Open(const std::string& path,
                                    ArchiveAccess access = ArchiveAccess::Write) {
    Result why;
    auto archive = OpenRecordArchive(path, access, why);
    EXPECT_TRUE(archive) << why.Reason();
    return archive;
}

ArchivedLogger Figures(RecordArchive& archive, const std::string& logger) {
    std::vector<ArchivedLogger> loggers;
    EXPECT_TRUE(archive.Loggers(loggers).ok);
    for (const auto& l : loggers)
        if (l.name == logger) return l;
    return {};
}

long long Held(RecordArchive& archive, const std::string& logger) {
    return Figures(archive, logger).records;
}

ArchiveSpan Whole(RecordArchive& archive, const std::string& logger) {
    ArchiveSpan span;
    EXPECT_TRUE(archive.Span(logger, kArchiveEarliest, kArchiveLatest, 1000000, span).ok);
    return span;
}

ImportReport Add(RecordArchive& archive, const std::string& logger, const RecordSet& set) {
    ImportReport report;
    const Result added = archive.Import(logger, set, {}, report);
    EXPECT_TRUE(added.ok) << added.Reason();
    return report;
}

// What an archive shows of a logger, to compare archives with each other and with the model.
struct View {
    std::vector<std::tuple<std::int32_t, int, int, int, int>> records;  // time, values, interval
    std::vector<std::tuple<std::int32_t, int, bool>> alternatives;      // time, CO2, shown
    long long times = 0, alternativeTimes = 0, imports = 0;
    bool operator==(const View&) const = default;
};

View Look(RecordArchive& archive, const std::string& logger) {
    View view;
    const ArchiveSpan span = Whole(archive, logger);
    for (std::size_t i = 0; i < span.records.size(); ++i) {
        const MeasurementRecord& r = span.records[i];
        // Copies of the packed fields: a reference to one may be misaligned.
        view.records.emplace_back(std::int32_t{r.time}, int{r.co2}, int{r.temperature},
                                  int{r.humidity}, int{span.intervals[i]});
    }
    std::vector<AlternativeReading> alternatives;
    EXPECT_TRUE(archive.Alternatives(logger, alternatives).ok);
    for (const AlternativeReading& a : alternatives)
        view.alternatives.emplace_back(std::int32_t{a.record.time}, int{a.record.co2}, a.chosen);
    std::sort(view.alternatives.begin(), view.alternatives.end());
    const ArchivedLogger figures = Figures(archive, logger);
    view.times = figures.records;
    view.alternativeTimes = figures.alternatives;
    view.imports = figures.imports;
    return view;
}

// The rule, computed without the archive: at each time the reading of the newest download, and
// within one download the later record.
std::map<std::int32_t, MeasurementRecord> Model(const std::vector<const RecordSet*>& downloads) {
    std::map<std::int32_t, std::pair<std::pair<std::uint32_t, int>, MeasurementRecord>> newest;
    for (const RecordSet* set : downloads)
        for (int i = 0; i < set->recordCount; ++i) {
            const MeasurementRecord& r = set->records[i];
            const std::pair<std::uint32_t, int> rank{set->downloadTime, i};
            auto [at, isNew] = newest.try_emplace(std::int32_t{r.time}, rank, r);
            if (!isNew && rank > at->second.first) at->second = {rank, r};
        }
    std::map<std::int32_t, MeasurementRecord> model;
    for (const auto& [time, entry] : newest) model[time] = entry.second;
    return model;
}

// Downloads added one after another: what each import reports, and what the archive then holds.
TEST_P(Archive, DownloadsMergeAndNothingIsReplaced) {
    struct Import {
        int first, count;
        std::uint16_t co2Offset;
        std::uint32_t at;
        int added, unchanged, conflicts;
        bool alreadyHeld;
        long long timesAfter, alternativesAfter;
    };
    const struct {
        const char* name;
        std::vector<Import> imports;
    } cases[] = {
        {"the same download twice",
         {{0, 100, 0, 100, 100, 0, 0, false, 100, 0}, {0, 100, 0, 100, 0, 100, 0, true, 100, 0}}},
        {"an overlapping later download",
         {{0, 100, 0, 100, 100, 0, 0, false, 100, 0}, {60, 100, 0, 200, 60, 40, 0, false, 160, 0}}},
        {"a download that differs where they overlap: both kept",
         {{0, 100, 0, 100, 100, 0, 0, false, 100, 0}, {90, 20, 5, 200, 10, 0, 10, false, 110, 10}}},
        {"an earlier download after a later one",
         {{50, 50, 0, 200, 50, 0, 0, false, 50, 0}, {0, 60, 0, 100, 50, 10, 0, false, 100, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto archive = Open(backend_->Fresh());
        ASSERT_TRUE(archive);
        for (const Import& i : c.imports) {
            const ImportReport report =
                Add(*archive, "room", *Download(Series(i.first, i.count, i.co2Offset), i.at));
            EXPECT_EQ(report.records, i.count);
            EXPECT_EQ(report.added, i.added);
            EXPECT_EQ(report.unchanged, i.unchanged);
            EXPECT_EQ(report.conflicts, i.conflicts);
            EXPECT_EQ(report.alreadyHeld, i.alreadyHeld);
            EXPECT_EQ(Held(*archive, "room"), i.timesAfter);
            EXPECT_EQ(Figures(*archive, "room").alternatives, i.alternativesAfter);
        }
    }
}

// Downloads that overlap, disagree and repeat their own times, added in every order: the same
// archive each time, and the one the rule gives.
TEST_P(Archive, AnyOrderGivesTheSameArchive) {
    std::vector<std::unique_ptr<RecordSet>> downloads;
    downloads.push_back(Download(Series(0, 300), kDownloadedAt));
    downloads.push_back(Download(ClockReset(250, 120), kDownloadedAt + 86400));
    downloads.push_back(Download(Series(200, 200, 11), kDownloadedAt + 2 * 86400, 60, 900));
    downloads.push_back(Download(Series(100, 50, 3), kDownloadedAt - 86400));
    std::vector<const RecordSet*> all;
    for (const auto& d : downloads) all.push_back(d.get());
    const auto model = Model(all);

    std::vector<int> order{0, 1, 2, 3};
    std::optional<View> first;
    int tried = 0;
    do {
        SCOPED_TRACE(::testing::PrintToString(order));
        auto archive = Open(backend_->Fresh());
        ASSERT_TRUE(archive);
        for (int d : order) Add(*archive, "room", *downloads[static_cast<std::size_t>(d)]);
        const View view = Look(*archive, "room");
        if (!first) {
            first = view;
            ASSERT_EQ(view.records.size(), model.size());
            std::size_t i = 0;
            for (const auto& [time, r] : model) {
                const auto& [t, co2, temperature, humidity, interval] = view.records[i++];
                EXPECT_EQ(t, time);
                EXPECT_EQ(co2, r.co2) << "at record " << i;
                EXPECT_EQ(temperature, r.temperature);
                EXPECT_EQ(humidity, r.humidity);
            }
            EXPECT_EQ(view.times, static_cast<long long>(model.size()));
            EXPECT_GT(view.alternativeTimes, 0);
            EXPECT_EQ(view.imports, 4);
        } else {
            EXPECT_TRUE(view == *first);
        }
        // PostgreSQL makes a database per order: a few orders are enough there.
    } while (std::next_permutation(order.begin(), order.end()) && (++tried < 6 || !IsPostgres()));
}

// A download whose clock went back keeps every reading, and comes back out byte for byte.
TEST_P(Archive, AClockResetKeepsEveryReading) {
    TempDir dir;
    const std::string path = backend_->Fresh();
    auto archive = Open(path);
    ASSERT_TRUE(archive);
    auto reset = Download(ClockReset(89, 31), kDownloadedAt);
    ASSERT_TRUE(WriteRecordFile(dir.File("reset.CRec"), reset.get()).ok);
    const std::string bytes = test::ReadBytes(dir.File("reset.CRec"));
    ImportReport report;
    ASSERT_TRUE(archive->Import("room", *reset, bytes, report).ok);
    EXPECT_EQ(report.records, 120);
    EXPECT_EQ(report.added, 89);
    EXPECT_EQ(report.conflicts, 31);
    EXPECT_EQ(Held(*archive, "room"), 89);
    std::vector<AlternativeReading> alternatives;
    ASSERT_TRUE(archive->Alternatives("room", alternatives).ok);
    EXPECT_EQ(alternatives.size(), 62u) << "both readings of each repeated time";
    const ArchiveSpan span = Whole(*archive, "room");
    EXPECT_EQ(span.alternatives, 31);
    // The later record of the download is the one shown at a repeated time.
    EXPECT_EQ(span.records[29].co2, reset->records[89].co2);

    std::string back;
    ASSERT_TRUE(archive->Original(report.importId, back).ok);
    EXPECT_EQ(back, bytes);
    // Again, in another session: nothing changes, and it says so.
    archive = Open(path);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(archive->Import("room", *reset, bytes, report).ok);
    EXPECT_TRUE(report.alreadyHeld);
    EXPECT_EQ(report.added + report.conflicts, 0);
    EXPECT_EQ(Figures(*archive, "room").imports, 1);
}

// Two loggers on one adapter are two loggers; a download named wrongly can be moved, and a
// logger renamed onto another joins it.
TEST_P(Archive, LoggersAreTheUsersToName) {
    auto archive = Open(backend_->Fresh());
    ASSERT_TRUE(archive);
    // Both came through the same adapter, at overlapping times with other values.
    const ImportReport first = Add(*archive, "adapter", *Download(Series(0, 100), kDownloadedAt));
    const ImportReport second =
        Add(*archive, "adapter", *Download(Series(0, 100, 50), kDownloadedAt + 60));
    EXPECT_EQ(second.conflicts, 100);
    ASSERT_TRUE(archive->Move(second.importId, "cellar").ok);
    EXPECT_EQ(Look(*archive, "adapter").alternativeTimes, 0);
    EXPECT_EQ(Held(*archive, "cellar"), 100);
    EXPECT_EQ(Whole(*archive, "cellar").records[0].co2, Series(0, 1, 50)[0].co2);
    EXPECT_EQ(Whole(*archive, "adapter").records[0].co2, Series(0, 1)[0].co2);

    ASSERT_TRUE(archive->Rename("adapter", "office").ok);
    EXPECT_EQ(Held(*archive, "office"), 100);
    EXPECT_EQ(Held(*archive, "adapter"), 0);
    // Renamed onto an existing logger: its downloads join, and the times now hold two readings.
    ASSERT_TRUE(archive->Rename("cellar", "office").ok);
    EXPECT_EQ(Figures(*archive, "office").imports, 2);
    EXPECT_EQ(Figures(*archive, "office").alternatives, 100);
    EXPECT_FALSE(archive->Rename("nobody", "x").ok);
    EXPECT_FALSE(archive->Move(first.importId + 1000, "x").ok);
}

// A logger's room and building are kept with it: listed with or without downloads, never made for
// a name the archive does not hold, carried over a merge where the other logger has none, and
// added, empty, to an archive of the version before.
TEST_P(Archive, ARoomGoesWithItsLogger) {
    const std::string path = backend_->Fresh();
    auto archive = Open(path);
    ASSERT_TRUE(archive);
    Add(*archive, "a", *Download(Series(0, 10), kDownloadedAt));
    Add(*archive, "b", *Download(Series(20, 10), kDownloadedAt));
    const auto place = [&](const std::string& name) {
        std::vector<ArchivedLogger> loggers;
        EXPECT_TRUE(archive->Loggers(loggers).ok);
        for (const ArchivedLogger& l : loggers)
            if (l.name == name) return LoggerPlace{l.room, l.building};
        return LoggerPlace{"(not listed)", ""};
    };
    ASSERT_TRUE(archive->Describe("a", {"Room 12", "North"}).ok);
    EXPECT_EQ(place("a"), (LoggerPlace{"Room 12", "North"}));
    EXPECT_EQ(place("b"), LoggerPlace{});
    const Result unknown = archive->Describe("nobody", {"Room 1", ""});
    EXPECT_FALSE(unknown.ok);
    EXPECT_NE(unknown.Reason().find("no logger 'nobody'"), std::string::npos) << unknown.Reason();
    EXPECT_EQ(place("nobody").room, "(not listed)");
    ASSERT_TRUE(archive->Rename("a", "b").ok);
    EXPECT_EQ(place("b"), (LoggerPlace{"Room 12", "North"}));
    ASSERT_TRUE(archive->Describe("b", {"", ""}).ok);
    EXPECT_EQ(place("b"), LoggerPlace{});

    ASSERT_TRUE(archive->Describe("b", {"Room 12", "North"}).ok);
    archive.reset();
    ASSERT_TRUE(backend_->Exec(path, backend_->BackToVersion4()));
    archive = Open(path);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->SchemaVersion(), kArchiveSchemaVersion);
    EXPECT_EQ(place("b"), LoggerPlace{});
    EXPECT_EQ(Held(*archive, "b"), 20);
    ASSERT_TRUE(archive->Describe("b", {"Room 7", ""}).ok);
    EXPECT_EQ(place("b").room, "Room 7");
}

// Each record keeps the interval and alarm value of the download it came from.
TEST_P(Archive, SettingsTravelWithTheirRecords) {
    auto archive = Open(backend_->Fresh());
    ASSERT_TRUE(archive);
    Add(*archive, "room", *Download(Series(0, 10), kDownloadedAt, 60, 1000));
    std::vector<Reading> slow;
    for (int i = 0; i < 10; ++i)
        slow.push_back({kT0 + 600u + 300u * static_cast<std::uint32_t>(i), 800, 2100, 4500});
    Add(*archive, "room", *Download(slow, kDownloadedAt + 100, 300, 1400));
    const ArchiveSpan span = Whole(*archive, "room");
    ASSERT_EQ(span.records.size(), 20u);
    EXPECT_EQ(span.intervals.front(), 60);
    EXPECT_EQ(span.alarms.front(), 1000);
    EXPECT_EQ(span.intervals.back(), 300);
    EXPECT_EQ(span.alarms.back(), 1400);
    EXPECT_EQ(span.intervalS, 60) << "the header is the first record's download's";
}

// A span written back as a record file gives the downloaded file's bytes; loggers stay apart;
// a span bigger than asked says so.
TEST_P(Archive, SpansRoundTripToTheSameFile) {
    TempDir dir;
    auto archive = Open(backend_->Fresh());
    ASSERT_TRUE(archive);
    auto download = Download(Series(0, 500), kDownloadedAt, 60, 900);
    ASSERT_TRUE(WriteRecordFile(dir.File("source.CRec"), download.get()).ok);
    Add(*archive, "room", *download);
    Add(*archive, "hall", *MakeRecordSet(Series(0, 30, 50)));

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

// An import that fails part-way leaves the archive as it was.
TEST_P(Archive, AFailedImportChangesNothing) {
    const std::string path = backend_->Fresh();
    auto archive = Open(path);
    ASSERT_TRUE(archive);
    Add(*archive, "room", *Download(Series(0, 50), kDownloadedAt));
    const View before = Look(*archive, "room");
    // Another program's fault, half-way through the next download.
    ASSERT_TRUE(backend_->Exec(path, backend_->FaultTrigger(kT0 + 60 * 120)));
    ImportReport report;
    const Result failed =
        archive->Import("room", *Download(Series(40, 200, 3), kDownloadedAt + 1), {}, report);
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.Reason().find("disk fault"), std::string::npos) << failed.Reason();
    EXPECT_EQ(report.added + report.conflicts, 0);
    EXPECT_TRUE(Look(*archive, "room") == before) << "the newer readings' choice was undone too";
}

// Programs adding at once, to an archive nobody has made yet: each waits for the others, and every
// download is kept.
TEST_P(Archive, ProgramsAtOnceLoseNothing) {
    const std::string path = backend_->Fresh();
    constexpr int kWriters = 3, kRounds = 6;
    Result results[kWriters];
    std::thread writers[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        writers[w] = std::thread([&, w] {
            for (int round = 0; round < kRounds && results[w].ok; ++round) {
                // A new connection each round, as separate programs are.
                Result why;
                auto archive = OpenRecordArchive(path, ArchiveAccess::Write, why);
                if (!archive) {
                    results[w] = why;
                    return;
                }
                ImportReport report;
                results[w] = archive->Import(
                    "own" + std::to_string(w),
                    *Download(Series(round * 1000, 1000), kDownloadedAt + round), {}, report);
                // All write "lab" too, over the same times: one waits, then merges with it.
                if (results[w].ok)
                    results[w] = archive->Import(
                        "lab", *Download(Series(round * 1000, 1000, w), kDownloadedAt + w), {},
                        report);
            }
        });
    }
    for (auto& writer : writers) writer.join();
    for (const Result& r : results) EXPECT_TRUE(r.ok) << r.Reason();
    auto archive = Open(path);
    for (int w = 0; w < kWriters; ++w) EXPECT_EQ(Held(*archive, "own" + std::to_string(w)), 6000);
    EXPECT_EQ(Held(*archive, "lab"), 6000);
    EXPECT_EQ(Figures(*archive, "lab").imports, kWriters * kRounds);
    EXPECT_EQ(Figures(*archive, "lab").alternatives, 6000);
}

// Every change appends one entry to the trail; an entry changed or removed behind the program's
// back, a download's bytes changed, a reading edited with plain SQL: verify names each.
TEST_P(Archive, TheAuditTrailProvesTheRecord) {
    const auto made = [&](std::string& path) {
        path = backend_->Fresh();
        auto archive = Open(path);
        EXPECT_TRUE(archive);
        Add(*archive, "room", *Download(Series(0, 100), kDownloadedAt));
        archive->SetReason("it hangs in the hall now");
        EXPECT_TRUE(archive->Rename("room", "hall").ok);
        archive->SetReason("");
        EXPECT_TRUE(archive->SetZone("hall", "Europe/Berlin").ok);
        EXPECT_TRUE(archive->Describe("hall", {"Hall", "North"}).ok);
        Add(*archive, "hall", *Download(Series(0, 100), kDownloadedAt));  // held: no change
        return archive;
    };
    std::string path;
    auto archive = made(path);
    std::vector<AuditEntry> trail;
    ASSERT_TRUE(archive->AuditTrail(trail).ok);
    std::vector<std::string> actions;
    for (const AuditEntry& e : trail) actions.push_back(e.action);
    EXPECT_EQ(actions, (std::vector<std::string>{"trail begun", "download added", "logger renamed",
                                                 "zone set", "logger described"}));
    ASSERT_EQ(trail.size(), 5u);
    EXPECT_EQ(trail[2].why, "it hangs in the hall now");
    EXPECT_EQ(trail[2].before, "room");
    EXPECT_EQ(trail[2].after, "hall");
    EXPECT_FALSE(trail[1].who.empty());
    EXPECT_EQ(trail[1].prev, trail[0].hash);
    ArchiveVerification clean;
    ASSERT_TRUE(archive->Verify(clean).ok);
    EXPECT_TRUE(clean.Ok());
    EXPECT_EQ(clean.head, trail.back().hash);
    archive.reset();

    // The trail only grows: its own triggers refuse a change or a removal.
    for (const char* sql :
         {"UPDATE audit SET why = 'other' WHERE seq = 3", "DELETE FROM audit WHERE seq = 2"})
        EXPECT_NE(backend_->Refusal(path, sql).find("the audit trail only grows"),
                  std::string::npos)
            << sql;

    const std::string dropTriggers =
        IsPostgres()
            ? "DROP TRIGGER audit_only_grows ON audit;"
            : "DROP TRIGGER audit_only_grows_update; DROP TRIGGER audit_only_grows_delete;";
    const struct {
        const char* name;
        std::string sql;
        long long badEntry;
        std::vector<long long> badDownloads;
        std::vector<std::string> badLoggers;
    } tampered[] = {
        {"a reading edited",
         "UPDATE readings SET co2 = co2 + 1 WHERE place = (SELECT MIN(place) FROM readings)",
         0,
         {},
         {"hall"}},
        {"a download's bytes changed",
         IsPostgres() ? "UPDATE originals SET bytes = overlay(bytes placing '\\xff'::bytea from 20"
                        " for 1)"
                      : "UPDATE originals SET bytes = substr(bytes, 1, 19) || X'FF' ||"
                        " substr(bytes, 21)",
         0,
         {1},
         {}},
        {"an entry removed", dropTriggers + "DELETE FROM audit WHERE seq = 2", 3, {}, {}},
        {"an entry changed",
         dropTriggers + "UPDATE audit SET why = 'no reason' WHERE seq = 3",
         3,
         {},
         {}},
    };
    for (const auto& t : tampered) {
        SCOPED_TRACE(t.name);
        made(path).reset();
        ASSERT_TRUE(backend_->Exec(path, t.sql));
        auto reopened = Open(path, ArchiveAccess::Read);
        ASSERT_TRUE(reopened);
        ArchiveVerification found;
        ASSERT_TRUE(reopened->Verify(found).ok);
        EXPECT_FALSE(found.Ok());
        EXPECT_EQ(found.firstBadEntry, t.badEntry) << found.badEntryWhy;
        EXPECT_EQ(found.badDownloads, t.badDownloads);
        EXPECT_EQ(found.badLoggers, t.badLoggers);
    }
}

// Any name a logger may have reads back from the trail's readings field: one with the field's
// own separators verifies clean, and its readings edited are still found.
TEST_P(Archive, TheTrailKeepsAnyLoggerName) {
    const std::string path = backend_->Fresh();
    {
        auto archive = Open(path);
        ASSERT_TRUE(archive);
        Add(*archive, "lab;2=b%3B", *Download(Series(0, 50), kDownloadedAt));
        Add(*archive, "b%3B", *Download(Series(0, 50, 7), kDownloadedAt));
        ArchiveVerification clean;
        ASSERT_TRUE(archive->Verify(clean).ok);
        EXPECT_TRUE(clean.Ok()) << (clean.badLoggers.empty() ? "" : clean.badLoggers.front());
    }
    ASSERT_TRUE(backend_->Exec(path,
                               "UPDATE readings SET co2 = co2 + 1 WHERE logger_id = (SELECT"
                               " id FROM loggers WHERE name = 'lab;2=b%3B')"));
    auto archive = Open(path, ArchiveAccess::Read);
    ArchiveVerification found;
    ASSERT_TRUE(archive->Verify(found).ok);
    EXPECT_EQ(found.badLoggers, std::vector<std::string>{"lab;2=b%3B"});
}

// Notes stay on their logger's timeline: listed by the span they reach into, carried by a rename
// onto another logger, kept when the logger's last download moves away, each in the trail.
TEST_P(Archive, NotesOnTheTimeline) {
    auto archive = Open(backend_->Fresh());
    ASSERT_TRUE(archive);
    Add(*archive, "room", *Download(Series(0, 100), kDownloadedAt));
    Add(*archive, "hall", *Download(Series(200, 100), kDownloadedAt + 1));
    long long window = 0, swap = 0, none = 0;
    ASSERT_TRUE(archive->AddNote("room", kT0 + 600, kT0 + 1200, "window opened", window).ok);
    ASSERT_TRUE(archive->AddNote("room", kT0 + 3000, kT0 + 3000, "sensor swapped", swap).ok);
    EXPECT_FALSE(archive->AddNote("nobody", kT0, kT0, "x", none).ok);
    EXPECT_FALSE(archive->AddNote("room", kT0 + 10, kT0, "backwards", none).ok);
    EXPECT_FALSE(archive->AddNote("room", kT0, kT0, "", none).ok);
    const auto texts = [&](const std::string& logger, std::uint32_t from, std::uint32_t to) {
        std::vector<ArchivedNote> notes;
        EXPECT_TRUE(archive->Notes(logger, from, to, notes).ok);
        std::vector<std::string> out;
        for (const ArchivedNote& n : notes) out.push_back(n.logger + ": " + n.text);
        return out;
    };
    EXPECT_EQ(texts("room", kT0 + 1100, kT0 + 1100),
              std::vector<std::string>{"room: window opened"})
        << "a span reaches into the time asked";
    EXPECT_EQ(texts("", 0, 0xFFFFFFFFu),
              (std::vector<std::string>{"room: window opened", "room: sensor swapped"}));
    ASSERT_TRUE(archive->Rename("room", "hall").ok);  // onto a logger that exists
    EXPECT_EQ(texts("hall", 0, 0xFFFFFFFFu),
              (std::vector<std::string>{"hall: window opened", "hall: sensor swapped"}));
    // Every download of hall moved away: the logger stays, with its notes.
    std::vector<ArchivedImport> imports;
    ASSERT_TRUE(archive->Imports("hall", imports).ok);
    for (const ArchivedImport& i : imports) ASSERT_TRUE(archive->Move(i.id, "attic").ok);
    EXPECT_EQ(texts("hall", 0, 0xFFFFFFFFu).size(), 2u);
    std::vector<AuditEntry> trail;
    ASSERT_TRUE(archive->AuditTrail(trail).ok);
    EXPECT_EQ(std::count_if(trail.begin(), trail.end(),
                            [](const AuditEntry& e) { return e.action == "note added"; }),
              2);
    ArchiveVerification verified;
    ASSERT_TRUE(archive->Verify(verified).ok);
    EXPECT_TRUE(verified.Ok());
}

// Calibrations are kept per logger, each in the trail with what it was; a rename carries them,
// a logger without downloads keeps them, and one changed behind the program's back is refused
// rather than applied.
TEST_P(Archive, CalibrationsAreKeptAndTraced) {
    const std::string path = backend_->Fresh();
    auto archive = Open(path);
    ASSERT_TRUE(archive);
    Add(*archive, "room", *Download(Series(0, 100), kDownloadedAt));
    Calibration co2;
    co2.channel = CalibratedChannel::Co2;
    co2.offset = -23;
    co2.calibrated = kT0 - kT0 % 86400;
    co2.validFrom = kT0 + 600;
    co2.due = co2.calibrated + 365 * 86400;
    co2.reference = "reference \"A\"; 'quoted'";
    co2.points = {{400, 423}, {1000, 1023.5}};
    Calibration temperature;
    temperature.channel = CalibratedChannel::Temperature;
    temperature.gain = 1.0123456789012345;
    temperature.offset = -0.1;
    temperature.validFrom = kT0;
    long long first = 0, second = 0, none = 0;
    archive->SetReason("yearly check");
    ASSERT_TRUE(archive->AddCalibration("room", co2, first).ok);
    ASSERT_TRUE(archive->AddCalibration("room", temperature, second).ok);
    EXPECT_FALSE(archive->AddCalibration("nobody", co2, none).ok);
    Calibration faulty = co2;
    faulty.gain = 0;
    EXPECT_EQ(archive->AddCalibration("room", faulty, none).error, EINVAL);
    std::vector<ArchivedCalibration> kept;
    ASSERT_TRUE(archive->Calibrations("room", kept).ok);
    ASSERT_EQ(kept.size(), 2u);
    // By channel: temperature first; every number exactly as given.
    EXPECT_EQ(kept[0].calibration.gain, temperature.gain);
    EXPECT_EQ(kept[1].calibration.points, co2.points);
    EXPECT_EQ(kept[1].calibration.reference, co2.reference);
    EXPECT_EQ(kept[1].calibration.validFrom, co2.validFrom);
    EXPECT_FALSE(kept[1].calibration.author.empty());
    ASSERT_TRUE(archive->Rename("room", "hall").ok);
    ASSERT_TRUE(archive->Calibrations("hall", kept).ok);
    EXPECT_EQ(kept.size(), 2u);
    std::vector<ArchivedImport> imports;
    ASSERT_TRUE(archive->Imports("hall", imports).ok);
    for (const ArchivedImport& i : imports) ASSERT_TRUE(archive->Move(i.id, "attic").ok);
    ASSERT_TRUE(archive->Calibrations("hall", kept).ok);
    EXPECT_EQ(kept.size(), 2u) << "a logger's calibrations outlive its downloads";
    ASSERT_TRUE(archive->RemoveCalibration(first).ok);
    EXPECT_EQ(archive->RemoveCalibration(first).error, ENOENT);
    ASSERT_TRUE(archive->Calibrations("", kept).ok);
    EXPECT_EQ(kept.size(), 1u);
    std::vector<AuditEntry> trail;
    ASSERT_TRUE(archive->AuditTrail(trail).ok);
    std::vector<std::string> actions;
    for (const AuditEntry& e : trail)
        if (e.action.rfind("calibration", 0) == 0) actions.push_back(e.action + "/" + e.why);
    EXPECT_EQ(actions, (std::vector<std::string>{"calibration added/yearly check",
                                                 "calibration added/yearly check",
                                                 "calibration removed/yearly check"}));
    // What was removed stays readable in the trail.
    const auto removed = std::find_if(trail.begin(), trail.end(), [](const AuditEntry& e) {
        return e.action == "calibration removed";
    });
    ASSERT_NE(removed, trail.end());
    EXPECT_NE(removed->before.find("\"offset\":-23"), std::string::npos) << removed->before;
    ArchiveVerification verified;
    ASSERT_TRUE(archive->Verify(verified).ok);
    EXPECT_TRUE(verified.Ok()) << verified.badEntryWhy;
    archive.reset();
    ASSERT_TRUE(backend_->Exec(path, "UPDATE calibrations SET gain = 'lots'"));
    archive = Open(path);
    ASSERT_TRUE(archive);
    EXPECT_FALSE(archive->Calibrations("hall", kept).ok);
    // An archive of the notes' version comes up with its notes and room for calibrations.
    archive.reset();
    ASSERT_TRUE(backend_->Exec(path, "DROP TABLE calibrations; " + backend_->SetVersion(7)));
    archive = Open(path);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->SchemaVersion(), kArchiveSchemaVersion);
    EXPECT_TRUE(archive->AddCalibration("hall", co2, none).ok);
}

// Archives of the earlier schemas come up to date in one step and keep every reading they held;
// a newer program's archive is refused rather than misread.
TEST_P(Archive, MigratesFromEarlierSchemas) {
    const std::string wall = std::to_string(kT0);
    const struct {
        int version;
        std::string rows;
        long long times, imports;
    } cases[] = {
        {1,
         "INSERT INTO loggers(id, name) VALUES(1, 'room');"
         "INSERT INTO records VALUES(1, " +
             wall +
             ", 812, 2345, 5012);"
             "INSERT INTO records VALUES(1, " +
             std::to_string(kT0 + 120) + ", 820, 2345, 5012);",
         2, 1},
        {2,
         "INSERT INTO loggers(id, name) VALUES(1, 'room');"
         "INSERT INTO imports(id, logger_id, imported_at, download_time, start_time, interval_s,"
         " alarm_ppm, records) VALUES(7, 1, 0, 1770000000, " +
             wall +
             ", 60, 900, 2);"
             "INSERT INTO records VALUES(1, " +
             wall +
             ", 812, 2345, 5012, 7);"
             "INSERT INTO records VALUES(1, " +
             std::to_string(kT0 + 60) +
             ", 813, 2345, 5012, 7);"
             "INSERT INTO records VALUES(1, " +
             std::to_string(kT0 + 120) +
             ", 814, 2345, 5012, NULL);"
             // A download whose readings a later one replaced: no record names it any more.
             "INSERT INTO imports(id, logger_id, imported_at, download_time, start_time, "
             "interval_s,"
             " alarm_ppm, records) VALUES(8, 1, 0, 1760000000, " +
             wall + ", 300, 1400, 5);",
         3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string path = backend_->Fresh();
        ASSERT_TRUE(backend_->Exec(path, backend_->Schema(c.version) + c.rows));
        // A reader who may write brings it up to date, as a write would.
        Result why;
        auto archive = Open(path, ArchiveAccess::Read);
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->SchemaVersion(), kArchiveSchemaVersion);
        EXPECT_EQ(Held(*archive, "room"), c.times);
        EXPECT_EQ(Figures(*archive, "room").imports, c.imports);
        EXPECT_EQ(Whole(*archive, "room").records.front().co2, 812);
        // The trail begins with the upgrade, with the readings the archive held then.
        ArchiveVerification migrated;
        ASSERT_TRUE(archive->Verify(migrated).ok);
        EXPECT_TRUE(migrated.Ok()) << migrated.badEntryWhy;
        EXPECT_EQ(migrated.entries, 1);
        if (c.version == 2) {
            EXPECT_EQ(Whole(*archive, "room").alarms.front(), 900);
            // Every download row is kept, with its times and settings.
            std::vector<ArchivedImport> imports;
            ASSERT_TRUE(archive->Imports("room", imports).ok);
            const auto emptied =
                std::find_if(imports.begin(), imports.end(),
                             [](const ArchivedImport& i) { return i.downloadTime == 1760000000; });
            ASSERT_NE(emptied, imports.end());
            EXPECT_EQ(emptied->intervalS, 300);
            EXPECT_EQ(emptied->alarmPpm, 1400);
            EXPECT_EQ(emptied->records, 0);
            EXPECT_EQ(emptied->first, kT0);
        }
        archive = Open(path);
        ASSERT_TRUE(archive);
        const ImportReport report =
            Add(*archive, "room",
                *Download({{kT0, 812, 2345, 5012}, {kT0 + 180, 900, 2300, 5000}}, kDownloadedAt));
        EXPECT_EQ(report.unchanged, 1);
        EXPECT_EQ(report.added, 1);
        archive.reset();
        ASSERT_TRUE(backend_->Exec(path, backend_->SetVersion(99)));
        EXPECT_FALSE(OpenRecordArchive(path, ArchiveAccess::Write, why));
        EXPECT_NE(why.Reason().find("newer"), std::string::npos) << why.Reason();
    }
}

// Every spelling of a zone is kept in one form, and the server's view places a reading by it
// with the sign ISO 8601 gives (10:00 at +01:00 is 09:00 UTC), whatever was typed.
TEST_P(Archive, ZonesAreKeptInOneForm) {
    const struct {
        const char* typed;
        const char* stored;
        const char* utc;  // of a reading at 2025-01-10 10:00 on the clock
    } cases[] = {
        {"+0100", "+01:00", "2025-01-10 09:00"},
        {"+1", "+01:00", "2025-01-10 09:00"},
        {"+5:30", "+05:30", "2025-01-10 04:30"},
        {"-5", "-05:00", "2025-01-10 15:00"},
        {"-0530", "-05:30", "2025-01-10 15:30"},
        {"Z", "UTC", "2025-01-10 10:00"},
        {"-00:00", "+00:00", "2025-01-10 10:00"},
        {"Europe/Berlin", "Europe/Berlin", "2025-01-10 09:00"},
        {"US/Eastern", "US/Eastern", "2025-01-10 15:00"},
        {"Australia/Sydney", "Australia/Sydney", "2025-01-09 23:00"},
    };
    const std::string path = backend_->Fresh();
    auto archive = Open(path);
    ASSERT_TRUE(archive);
    const std::uint32_t wall = test::At(2025, 1, 10, 10, 0, 0);
    std::string stored, utc;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string logger = "z" + std::to_string(10 + i);
        Add(*archive, logger, *Download({{wall, 800, 2000, 5000}}, kDownloadedAt));
        const Result set = archive->SetZone(logger, cases[i].typed);
        EXPECT_TRUE(set.ok) << cases[i].typed << ": " << set.Reason();
        EXPECT_EQ(Figures(*archive, logger).zone, cases[i].stored) << cases[i].typed;
        stored += std::string(cases[i].stored) + "\n";
        utc += std::string(cases[i].utc) + "\n";
    }
    // A spelling no parser takes is refused and leaves the zone as it was.
    for (const char* refused : {"+0530x", "+530", "Mars/Olympus", "../etc/localtime"}) {
        const Result set = archive->SetZone("z10", refused);
        EXPECT_FALSE(set.ok) << refused;
        EXPECT_NE(set.Reason().find("+HH:MM"), std::string::npos) << set.Reason();
    }
    EXPECT_EQ(Figures(*archive, "z10").zone, "+01:00");
    EXPECT_EQ(backend_->Column(path, "SELECT zone FROM loggers ORDER BY name"), stored);
    if (IsPostgres()) {
        EXPECT_EQ(backend_->Column(path,
                                   "SELECT to_char(at AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI')"
                                   " FROM kelvo_readings ORDER BY logger"),
                  utc);
    }
}

// An archive of version 3 holds zones as they were typed: brought up to date, each is in its one
// form, one no parser takes is forgotten, and the server's view reads every logger again.
TEST_P(Archive, UpgradeKeepsZonesInOneForm) {
    const std::string path = backend_->Fresh();
    ASSERT_TRUE(backend_->Exec(
        path,
        backend_->Schema(3) +
            "INSERT INTO loggers(id, name, zone) VALUES(1, 'a', '+0100'), (2, 'b', '-0530'),"
            " (3, 'c', 'Z'), (4, 'd', 'Mars/Olympus'), (5, 'e', 'Europe/Berlin'), (6, 'f', '')"));
    auto archive = Open(path, ArchiveAccess::Read);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->SchemaVersion(), kArchiveSchemaVersion);
    EXPECT_EQ(backend_->Column(path, "SELECT zone FROM loggers ORDER BY id"),
              "+01:00\n-05:30\nUTC\n\nEurope/Berlin\n\n");
    if (IsPostgres()) {
        EXPECT_EQ(backend_->Column(path,
                                   "SELECT to_char(kelvo_instant(1736503200, zone) AT TIME ZONE"
                                   " 'UTC', 'HH24:MI') FROM loggers ORDER BY id"),
                  "09:00\n15:30\n10:00\n\n09:00\n\n");
    }
}

// A push carries every download the server lacks, with its settings, bytes and alternatives;
// pushing again sends nothing; a push broken off is finished by pushing again.
TEST_P(Archive, PushSendsWhatIsNewAndResumes) {
    TempDir dir;
    auto local = Open(dir.File("local.sqlite"));
    Add(*local, "room", *Download(Series(0, kMaxRecords), kDownloadedAt, 60, 1000));
    Add(*local, "room", *Download(Series(kMaxRecords, 15000), kDownloadedAt + 1, 300, 1400));
    Add(*local, "hall", *Download(ClockReset(20, 10), kDownloadedAt));
    const std::string target = backend_->Fresh();
    auto server = Open(target);
    ASSERT_TRUE(server);
    // The second download of "room" fails half-way.
    ASSERT_TRUE(backend_->Exec(target, backend_->FaultTrigger(kT0 + 60u * (kMaxRecords + 7000))));
    std::vector<PushedLogger> pushed;
    EXPECT_FALSE(PushArchive(*local, *server, pushed).ok);
    EXPECT_EQ(Held(*server, "room"), kMaxRecords) << "the first download stays pushed";

    ASSERT_TRUE(backend_->Exec(target, backend_->DropFault()));
    ASSERT_TRUE(PushArchive(*local, *server, pushed).ok);
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_TRUE(Look(*server, "room") == Look(*local, "room"));
    EXPECT_TRUE(Look(*server, "hall") == Look(*local, "hall"));
    std::vector<ArchivedImport> sent, kept;
    ASSERT_TRUE(server->Imports({}, sent).ok);
    ASSERT_TRUE(local->Imports({}, kept).ok);
    ASSERT_EQ(sent.size(), kept.size());
    for (const ArchivedImport& s : sent) {
        const auto same = std::find_if(kept.begin(), kept.end(), [&](const ArchivedImport& k) {
            return k.sha256 == s.sha256;
        });
        ASSERT_NE(same, kept.end());
        std::string a, b;
        ASSERT_TRUE(server->Original(s.id, a).ok);
        ASSERT_TRUE(local->Original(same->id, b).ok);
        EXPECT_EQ(a, b);
        EXPECT_EQ(s.intervalS, same->intervalS);
    }
    ASSERT_TRUE(PushArchive(*local, *server, pushed).ok);
    EXPECT_TRUE(pushed.empty()) << "nothing new to send";

    // A zone travels ahead of its logger's downloads, and the server places them as the archive
    // that sends them does; a zone the server keeps for a logger stays.
    const std::uint32_t autumn = test::At(2025, 10, 26, 1, 30, 0);
    std::vector<Reading> runs;
    for (const std::uint32_t offset : {0u, 1800u, 3600u, 1800u, 3600u, 5400u})
        runs.push_back(
            {autumn + offset, static_cast<std::uint16_t>(700 + runs.size()), 2000, 5000});
    ASSERT_TRUE(local->SetZone("attic", "Europe/Berlin").ok);
    Add(*local, "attic", *Download(runs, kDownloadedAt, 1800));
    ASSERT_TRUE(local->SetZone("cellar", "+01:00").ok);
    Add(*local, "cellar", *Download(runs, kDownloadedAt, 1800));
    ASSERT_TRUE(server->SetZone("cellar", "+02:00").ok);
    ASSERT_TRUE(PushArchive(*local, *server, pushed).ok);
    EXPECT_EQ(Whole(*server, "attic").places, Whole(*local, "attic").places);
    EXPECT_EQ(Whole(*server, "attic").records.size(), 6u);
    std::string zone;
    ASSERT_TRUE(server->Zone("cellar", zone).ok);
    EXPECT_EQ(zone, "+02:00");
}

// A name that is not UTF-8 is stored in a form every backend takes, and blocks nothing after it.
TEST_P(Archive, NamesThatAreNotUtf8AreStoredSafely) {
    TempDir dir;
    auto local = Open(dir.File("local.sqlite"));
    const std::string odd = std::string("lab\xff\xfe") + '\0' + "x";
    Add(*local, odd, *Download(Series(0, 10), kDownloadedAt));
    Add(*local, "zz after", *Download(Series(0, 10), kDownloadedAt));
    auto server = Open(backend_->Fresh());
    std::vector<PushedLogger> pushed;
    ASSERT_TRUE(PushArchive(*local, *server, pushed).ok);
    EXPECT_EQ(Held(*server, "lab\\xFF\\xFE\\x00x"), 10);
    EXPECT_EQ(Held(*server, odd), 0) << "listed under the stored form";
    EXPECT_EQ(Whole(*server, odd).records.size(), 10u) << "asked for by the name as given";
    EXPECT_EQ(Held(*server, "zz after"), 10);
}

// Someone who may only read lists, exports and computes, and is told plainly what needs more.
TEST_P(Archive, AReaderReadsAndIsToldAboutWriting) {
    const std::string path = backend_->Fresh();
    {
        auto archive = Open(path);
        ASSERT_TRUE(archive);
        Add(*archive, "room", *Download(Series(0, 100), kDownloadedAt));
    }
    std::string location = path;
    if (IsPostgres()) {
        backend_->Exec(path,
                       "DO $$ BEGIN CREATE ROLE reader LOGIN; EXCEPTION WHEN duplicate_object THEN"
                       " NULL; END $$; GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader");
        location.replace(location.find("kelvo@"), 6, "reader@");
    } else {
        ::chmod(path.c_str(), 0644);
        ::chmod(static_cast<SqliteBackend&>(*backend_).Dir().Path().c_str(), 0755);
    }
    const bool read = test::AsOrdinaryUser([&] {
        for (ArchiveAccess access : {ArchiveAccess::Read, ArchiveAccess::Write}) {
            Result why;
            auto archive = OpenRecordArchive(location, access, why);
            if (!archive) {
                std::fprintf(stderr, "cannot open: %s\n", why.Reason().c_str());
                return false;
            }
            std::vector<ArchivedLogger> loggers;
            if (!archive->Loggers(loggers) || loggers.size() != 1 || loggers[0].records != 100)
                return false;
            ArchiveSpan span;
            if (!archive->Span("room", 0, kArchiveLatest, 1000, span) || span.records.size() != 100)
                return false;
            if (archive->Writable()) return false;
            ImportReport report;
            const Result wrote =
                archive->Import("room", *Download(Series(0, 5, 9), kDownloadedAt + 5), {}, report);
            // Said as a lack of rights (the push does not then ask to be run again).
            if (wrote || wrote.Reason().find("write access") == std::string::npos ||
                wrote.error != EACCES) {
                std::fprintf(stderr, "wrote: %s\n", wrote.Reason().c_str());
                return false;
            }
        }
        return true;
    });
    EXPECT_TRUE(read);
}

// An older archive its reader may not write stays as it is, and the reader is told what brings it
// up to date and who may run it; a server role without the grants a reader needs is told which.
TEST_P(Archive, AReaderOfAnOlderArchiveIsToldWhoUpgradesIt) {
    const std::string path = backend_->Fresh();
    ASSERT_TRUE(backend_->Exec(
        path, backend_->Schema(3) + "INSERT INTO loggers(id, name, zone) VALUES(1, 'a', '+1')"));
    std::string location = path, viewer = path;
    if (IsPostgres()) {
        backend_->Exec(path,
                       "DO $$ BEGIN CREATE ROLE reader LOGIN; EXCEPTION WHEN duplicate_object THEN"
                       " NULL; END $$; GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader;"
                       "DO $$ BEGIN CREATE ROLE viewer LOGIN; EXCEPTION WHEN duplicate_object THEN"
                       " NULL; END $$; GRANT SELECT ON kelvo_readings TO viewer");
        location.replace(location.find("kelvo@"), 6, "reader@");
        viewer.replace(viewer.find("kelvo@"), 6, "viewer@");
    } else {
        ::chmod(path.c_str(), 0644);
        ::chmod(static_cast<SqliteBackend&>(*backend_).Dir().Path().c_str(), 0755);
    }
    const bool postgres = IsPostgres();
    const std::string owner = postgres ? std::string("role kelvo")
                                       : "user " + std::string(::getpwuid(::geteuid())->pw_name);
    const bool told = test::AsOrdinaryUser([&] {
        Result why;
        if (OpenRecordArchive(location, ArchiveAccess::Read, why)) return false;
        const std::string& reason = why.Reason();
        std::fprintf(stderr, "older: %s\n", reason.c_str());
        if (reason.find("older version") == std::string::npos ||
            reason.find("kelvo-cli archive list") == std::string::npos ||
            reason.find(owner) == std::string::npos)
            return false;
        if (!postgres) return true;
        if (OpenRecordArchive(viewer, ArchiveAccess::Read, why)) return false;
        std::fprintf(stderr, "viewer: %s\n", why.Reason().c_str());
        return why.Reason().find("needs SELECT on kelvo_schema") != std::string::npos &&
               why.Reason().find("older") == std::string::npos;
    });
    EXPECT_TRUE(told);
    EXPECT_EQ(backend_->Column(path, "SELECT zone FROM loggers"), "+1\n");
}

// Where the clocks go back, a download runs through an hour twice: each run keeps its own
// instant, from the download's order, whether the zone was known when it was added or set after;
// forgetting the zone makes the second run alternatives again. The server's view gives the same
// instants.
TEST_P(Archive, AnHourTheClocksRepeatKeepsBothRuns) {
    const struct {
        const char* zone;
        int y, mo, d, h;  // the first wall hour of the repeated hour's day that the download holds
        std::vector<std::int64_t> utc;  // each record's instant, worked out by hand
    } cases[] = {
        // 01:30 02:00 02:30 | 02:00 02:30 03:00: CEST, then CET from 01:00 UTC.
        {"Europe/Berlin",
         2025,
         10,
         26,
         1,
         {1761435000, 1761436800, 1761438600, 1761440400, 1761442200, 1761444000}},
        // 00:30 01:00 01:30 | 01:00 01:30 02:00: EDT, then EST from 06:00 UTC.
        {"America/New_York",
         2025,
         11,
         2,
         0,
         {1762057800, 1762059600, 1762061400, 1762063200, 1762065000, 1762066800}},
        // 01:30 02:00 02:30 | 02:00 02:30 03:00: AEDT, then AEST from 16:00 UTC the day before.
        {"Australia/Sydney",
         2025,
         4,
         6,
         1,
         {1743863400, 1743865200, 1743867000, 1743868800, 1743870600, 1743872400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const std::uint32_t base = test::At(c.y, c.mo, c.d, c.h, 30, 0);
        const std::uint32_t walls[] = {base,        base + 1800, base + 3600,
                                       base + 1800, base + 3600, base + 5400};
        std::vector<Reading> readings;
        for (int i = 0; i < 6; ++i)
            readings.push_back({walls[i], static_cast<std::uint16_t>(800 + i), 2000, 5000});
        // Runs with the same values too: a reading at each run, never one for both.
        readings[3].co2 = readings[1].co2;
        const auto download = Download(readings, kDownloadedAt, 1800);
        for (const bool zoneFirst : {true, false}) {
            SCOPED_TRACE(zoneFirst ? "zone, then the download" : "the download, then the zone");
            const std::string path = backend_->Fresh();
            auto archive = Open(path);
            ASSERT_TRUE(archive);
            if (zoneFirst) {
                ASSERT_TRUE(archive->SetZone("room", c.zone).ok);
            }
            const ImportReport report = Add(*archive, "room", *download);
            if (!zoneFirst) {
                ASSERT_TRUE(archive->SetZone("room", c.zone).ok);
            }
            if (zoneFirst) {
                EXPECT_EQ(report.added, 6);
                EXPECT_EQ(report.conflicts, 0);
            }
            const ArchiveSpan span = Whole(*archive, "room");
            ASSERT_EQ(span.records.size(), 6u);
            EXPECT_TRUE(span.instants);
            EXPECT_EQ(span.places, c.utc);
            for (int i = 0; i < 6; ++i) EXPECT_EQ(span.records[i].co2, readings[i].co2);
            EXPECT_EQ(span.alternatives, 0);
            EXPECT_EQ(Figures(*archive, "room").records, 6);
            EXPECT_EQ(Figures(*archive, "room").alternatives, 0);
            if (IsPostgres()) {
                std::string utc;
                for (std::int64_t t : c.utc) utc += std::to_string(t) + "\n";
                EXPECT_EQ(backend_->Column(path,
                                           "SELECT extract(epoch FROM at)::bigint FROM"
                                           " kelvo_readings ORDER BY at"),
                          utc);
            }
            // Without the zone the runs meet on their wall times again, and nothing is lost.
            ASSERT_TRUE(archive->SetZone("room", "").ok);
            const ArchiveSpan wall = Whole(*archive, "room");
            EXPECT_FALSE(wall.instants);
            EXPECT_EQ(wall.records.size(), 4u);
            EXPECT_EQ(Figures(*archive, "room").alternatives, 1) << "02:00 holds two readings";
        }
    }
}

// A time the zone skips is placed by a stated rule, the offset in force before the change, and
// counted; a page boundary inside a repeated hour loses and repeats nothing.
TEST_P(Archive, SkippedTimesAreCountedAndPagesFollowPlaces) {
    const std::string path = backend_->Fresh();
    auto archive = Open(path);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(archive->SetZone("room", "Europe/Berlin").ok);
    // 2025-03-30 02:30 does not exist in Berlin; a clock that kept +01:00 still gives it.
    const std::uint32_t spring = test::At(2025, 3, 30, 1, 30, 0);
    const ImportReport skipped = Add(
        *archive, "room",
        *Download({{spring, 800, 2000, 5000}, {spring + 3600, 810, 2000, 5000}}, kDownloadedAt));
    EXPECT_EQ(skipped.skipped, 1);
    EXPECT_EQ(Whole(*archive, "room").places.back(), std::int64_t{spring} + 3600 - 3600);

    const std::uint32_t autumn = test::At(2025, 10, 26, 0, 0, 0);
    std::vector<Reading> readings;
    std::vector<std::int64_t> instants;
    for (int i = 0; i < 24; ++i) {  // 00:00 .. 05:45 UTC+2/+1 every quarter of an hour of real time
        const std::int64_t instant = 1761429600 + 900 * i;  // 2025-10-25 22:00 UTC
        const int offset = instant < 1761440400 ? 7200 : 3600;
        readings.push_back({static_cast<std::uint32_t>(instant + offset),
                            static_cast<std::uint16_t>(900 + i), 2000, 5000});
        instants.push_back(instant);
    }
    Add(*archive, "room", *Download(readings, kDownloadedAt + 1, 900));
    std::vector<std::int64_t> paged;
    for (std::int64_t after = kBeforeEveryPlace;;) {
        ArchiveSpan page;
        ASSERT_TRUE(archive->Span("room", autumn, autumn + 86400, 5, page, after).ok);
        paged.insert(paged.end(), page.places.begin(), page.places.end());
        if (!page.more) break;
        after = page.places.back();
    }
    EXPECT_EQ(paged, instants);
}

// An archive of version 3 kept an autumn hour's two runs as alternatives at one wall time, and a
// zone as typed: brought up to date, the logger's readings take their places from its downloads
// again, both runs kept, every download row and byte as it was.
TEST_P(Archive, UpgradePlacesTheReadingsOfZonedLoggers) {
    const std::string path = backend_->Fresh();
    const std::uint32_t base = test::At(2025, 10, 26, 1, 30, 0);
    std::vector<Reading> readings;
    for (const std::uint32_t offset : {0u, 1800u, 3600u, 1800u, 3600u, 5400u})
        readings.push_back(
            {base + offset, static_cast<std::uint16_t>(800 + readings.size()), 2000, 5000});
    {
        auto archive = Open(path);
        ASSERT_TRUE(archive);
        Add(*archive, "room", *Download(readings, kDownloadedAt, 1800));
        Add(*archive, "hall", *Download(readings, kDownloadedAt, 1800));
        EXPECT_EQ(Whole(*archive, "room").records.size(), 4u);
    }
    ASSERT_TRUE(backend_->Exec(path, backend_->BackToVersion3() +
                                         ";UPDATE loggers SET zone = 'Europe/Berlin' WHERE name"
                                         " = 'room'"));
    const std::string imports = backend_->Column(path, "SELECT sha256 FROM imports ORDER BY id");
    auto archive = Open(path, ArchiveAccess::Read);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->SchemaVersion(), kArchiveSchemaVersion);
    const ArchiveSpan room = Whole(*archive, "room");
    EXPECT_TRUE(room.instants);
    EXPECT_EQ(room.places, (std::vector<std::int64_t>{1761435000, 1761436800, 1761438600,
                                                      1761440400, 1761442200, 1761444000}));
    EXPECT_EQ(Figures(*archive, "room").alternatives, 0);
    EXPECT_EQ(Whole(*archive, "hall").records.size(), 4u) << "a logger without a zone as it was";
    EXPECT_EQ(Figures(*archive, "hall").alternatives, 2);
    EXPECT_EQ(backend_->Column(path, "SELECT sha256 FROM imports ORDER BY id"), imports);
    if (IsPostgres()) {
        // A team's own view over the readings stays, and reads the instants.
        EXPECT_EQ(backend_->Column(path, "SELECT count(*) FROM team_view WHERE at IS NOT NULL"),
                  "6\n");
    }
}

// Records an archive of version 1 kept without their download: the median step between them
// stands for their interval (not the shortest, which a single close pair would set), and what was
// not kept is marked as such, on every backend and on a server they are pushed to.
TEST_P(Archive, AnOldArchivesGuessesAreMarked) {
    const std::string path = backend_->Fresh();
    std::string rows = "INSERT INTO loggers(id, name) VALUES(1, 'room');";
    for (const std::uint32_t offset : {0u, 30u, 90u, 150u, 210u, 4000u})
        rows +=
            "INSERT INTO records VALUES(1, " + std::to_string(kT0 + offset) + ", 900, 2100, 5000);";
    ASSERT_TRUE(backend_->Exec(path, backend_->Schema(1) + rows));
    auto archive = Open(path);
    ASSERT_TRUE(archive);
    std::vector<ArchivedImport> imports;
    ASSERT_TRUE(archive->Imports("room", imports).ok);
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].intervalS, 60);
    EXPECT_EQ(imports[0].assumed, kIntervalFromSteps | kAlarmNotKept | kDownloadTimeNotKept);
    const ArchiveSpan span = Whole(*archive, "room");
    EXPECT_EQ(span.assumedRecords, 6);
    EXPECT_EQ(span.assumedIntervals, std::vector<std::uint16_t>{60});
    TempDir dir;
    auto other = Open(dir.File("other.sqlite"));
    std::vector<PushedLogger> pushed;
    ASSERT_TRUE(PushArchive(*archive, *other, pushed).ok);
    ASSERT_TRUE(other->Imports("room", imports).ok);
    EXPECT_EQ(imports[0].assumed, kIntervalFromSteps | kAlarmNotKept | kDownloadTimeNotKept);
}

INSTANTIATE_TEST_SUITE_P(Backends, Archive, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

// The server's processes, to freeze them as a hung machine would.
std::vector<pid_t> ServerProcesses() {
    std::vector<pid_t> pids;
    std::ifstream pidFile(std::string(std::getenv("KELVO_TEST_PG_HOST")) + "/data/postmaster.pid");
    pid_t postmaster = 0;
    if (!(pidFile >> postmaster)) return pids;
    pids.push_back(postmaster);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string comm, state;
        pid_t pid = 0, parent = 0;
        if (stat >> pid >> comm >> state >> parent && parent == postmaster) pids.push_back(pid);
    }
    return pids;
}

// A server that stops answering ends the work with a message that names it, in bounded time,
// and nothing half-written.
// A dashboard's role, granted as the schema document says, reads what the program reads and runs
// the document's queries; a filter on the instant is served by an index, not a scan of every
// reading.
TEST(ArchiveServer, ADashboardReadsWhatTheDocumentPromises) {
    if (!PostgresBackend::Available())
        GTEST_SKIP() << "runs beside its own server: tests/support/with_postgres.sh";
    PostgresBackend backend;
    const std::string path = backend.Fresh();
    {
        auto archive = Open(path);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(archive->SetZone("room", "Europe/Berlin").ok);
        for (int d = 0; d < 10; ++d)
            Add(*archive, "room", *Download(Series(d * 2000, 2000), kDownloadedAt + d));
    }
    const std::string database =
        path.substr(path.find("@/") + 2, path.find('?') - path.find("@/") - 2);
    ASSERT_TRUE(backend.Exec(
        path,
        "DO $$ BEGIN CREATE ROLE dashboard LOGIN; EXCEPTION WHEN duplicate_object THEN NULL;"
        " END $$; GRANT CONNECT ON DATABASE " +
            database +
            " TO dashboard;"
            "GRANT USAGE ON SCHEMA public TO dashboard;"
            "GRANT SELECT ON kelvo_schema, loggers, imports, originals, readings,"
            " kelvo_readings, kelvo_downloads TO dashboard; ANALYZE readings"));
    std::string role = path;
    role.replace(role.find("kelvo@"), 6, "dashboard@");
    // The document's queries, as the dashboard.
    const std::uint32_t last = kT0 + 60u * 19999u;
    const std::string since = "to_timestamp(" + std::to_string(last - 3600 - 3600) + ")";
    EXPECT_EQ(backend.Column(role,
                             "SELECT count(*) FROM kelvo_readings WHERE logger = 'room' AND"
                             " at > " +
                                 since),
              "60\n");
    EXPECT_EQ(backend.Column(role,
                             "SELECT DISTINCT ON (logger) co2_ppm FROM kelvo_readings"
                             " ORDER BY logger, wall_clock DESC"),
              std::to_string(400 + 19999 % 700) + "\n");
    EXPECT_FALSE(backend
                     .Column(role,
                             "SELECT date_trunc('hour', at), avg(co2_ppm) FROM"
                             " kelvo_readings WHERE at > " +
                                 since + " GROUP BY 1")
                     .empty());
    const std::string plan =
        backend.Column(path, "EXPLAIN SELECT * FROM kelvo_readings WHERE at > " + since);
    EXPECT_NE(plan.find("readings_at"), std::string::npos) << plan;
    // And the program, as the dashboard: it lists, exports and computes.
    Result why;
    auto reader = OpenRecordArchive(role, ArchiveAccess::Read, why);
    ASSERT_TRUE(reader) << why.Reason();
    EXPECT_EQ(Held(*reader, "room"), 20000);
    EXPECT_EQ(Whole(*reader, "room").records.size(), 20000u);
    std::string bytes;
    EXPECT_TRUE(reader->Original(1, bytes).ok);
}

TEST(ArchiveServer, AFrozenServerEndsTheWork) {
    if (!PostgresBackend::Available())
        GTEST_SKIP() << "runs beside its own server: tests/support/with_postgres.sh";
    PostgresBackend backend;
    const std::string path = backend.Fresh();
    ::setenv("KELVO_ARCHIVE_TIMEOUT", "2", 1);
    auto archive = Open(path);
    ASSERT_TRUE(archive);
    Add(*archive, "room", *Download(Series(0, 10), kDownloadedAt));
    const std::vector<pid_t> server = ServerProcesses();
    ASSERT_FALSE(server.empty());
    for (pid_t pid : server) ::kill(pid, SIGSTOP);
    const auto start = std::chrono::steady_clock::now();
    ImportReport report;
    const Result added =
        archive->Import("room", *Download(Series(5, 100), kDownloadedAt + 1), {}, report);
    std::vector<ArchivedLogger> loggers;
    const Result listed = archive->Loggers(loggers);
    const auto took = std::chrono::steady_clock::now() - start;
    for (pid_t pid : server) ::kill(pid, SIGCONT);
    ::unsetenv("KELVO_ARCHIVE_TIMEOUT");
    EXPECT_FALSE(added.ok);
    EXPECT_NE(added.Reason().find("did not answer"), std::string::npos) << added.Reason();
    EXPECT_FALSE(listed.ok) << "a connection given up stays given up";
    EXPECT_LT(took, std::chrono::seconds(10));
    auto again = Open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(Held(*again, "room"), 10) << "nothing half-written";
}

// Where the archive is: a server in any of libpq's forms, a file never made where nobody asked.
// A file that is no archive of ours, or one that is damaged, is refused for reading and for
// writing with what it is, never taken over, never waited on and never called "older".
TEST(SqliteArchiveFile, WhatIsNotAnArchiveIsRefused) {
    namespace fs = std::filesystem;
    const auto foreign = [](const std::string& path, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;      // for reading and writing alike
        const char* readReason;  // when reading says otherwise
    } cases[] = {
        {"another program's database",
         [&](const std::string& p) {
             foreign(p, "CREATE TABLE people(name TEXT); INSERT INTO people VALUES('x')");
         },
         "is not an archive of this program: it is another program's database (its tables: "
         "people)",
         nullptr},
        {"another program's database with a version of its own",
         [&](const std::string& p) {
             foreign(p, "CREATE TABLE people(name TEXT); PRAGMA user_version = 7");
         },
         "another program's database (its tables: people)", nullptr},
        {"random bytes",
         [](const std::string& p) { test::WriteBytes(p, std::string(8192, '\x5a')); },
         "is not an archive (it is no database)", nullptr},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "is a FIFO, not a file", nullptr},
        {"a device", [](const std::string& p) { fs::create_symlink("/dev/null", p); },
         "is a device, not a file", nullptr},
        {"a link loop", [](const std::string& p) { fs::create_symlink(p, p); },
         "cannot be opened: Too many levels of symbolic links", nullptr},
        {"an empty file", [](const std::string& p) { test::WriteBytes(p, ""); }, nullptr,
         "There is no archive at"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("archive.sqlite");
        c.make(path);
        const auto names = dir.Names();
        std::error_code error;
        const std::string bytes = fs::is_regular_file(path, error) ? test::ReadBytes(path) : "";
        for (ArchiveAccess access : {ArchiveAccess::Read, ArchiveAccess::Write}) {
            const char* reason =
                access == ArchiveAccess::Read && c.readReason ? c.readReason : c.reason;
            if (!reason) continue;  // an empty file is an archive being begun
            Result why;
            EXPECT_FALSE(OpenRecordArchive(path, access, why));
            EXPECT_NE(why.Reason().find(reason), std::string::npos) << why.Reason();
            EXPECT_EQ(why.Reason().find("version"), std::string::npos) << why.Reason();
            EXPECT_EQ(dir.Names(), names) << "nothing made beside it";
            if (!bytes.empty()) {
                EXPECT_EQ(test::ReadBytes(path), bytes) << "nothing written";
            }
        }
    }
}

// A WAL beside the archive that another database left, and pages of the archive damaged: nothing
// of the archive is lost or written over, and the message says what to do.
TEST(SqliteArchiveFile, AForeignWalAndDamagedPagesAreNotWrittenInto) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string path = dir.File("archive.sqlite");
    for (int i = 0; i < 5; ++i) {
        auto archive = Open(path);
        ASSERT_TRUE(archive);
        Add(*archive, "room", *Download(Series(i * 500, 500), kDownloadedAt + i));
    }
    const std::string whole = test::ReadBytes(path);
    ASSERT_FALSE(fs::exists(path + "-wal"));

    // Another database's WAL, as its writer left it when it was stopped.
    const std::string other = dir.File("other.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; CREATE TABLE notes(x); WITH RECURSIVE n(v) AS "
                           "(SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 3000) INSERT INTO "
                           "notes SELECT v FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    fs::copy_file(other + "-wal", path + "-wal");
    sqlite3_close(db);
    const std::string wal = test::ReadBytes(path + "-wal");
    for (ArchiveAccess access : {ArchiveAccess::Write, ArchiveAccess::Read}) {
        Result why;
        EXPECT_FALSE(OpenRecordArchive(path, access, why));
        EXPECT_NE(why.Reason().find("-wal beside the archive belongs to another database"),
                  std::string::npos)
            << why.Reason();
        EXPECT_EQ(test::ReadBytes(path), whole);
        EXPECT_EQ(test::ReadBytes(path + "-wal"), wal);
    }
    fs::remove(path + "-wal");
    fs::remove(path + "-shm");
    {
        auto archive = Open(path, ArchiveAccess::Read);
        ASSERT_TRUE(archive);
        EXPECT_EQ(Figures(*archive, "room").imports, 5);
    }

    // A page of the readings' tree zeroed: reading goes on as far as it can, writing is refused.
    // (A zeroed page of a download's kept bytes passes the file's own check: archive verify,
    // which hashes the bytes again, finds that one.)
    std::string damaged = whole;
    const std::size_t page = 4096;
    std::size_t middle = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* pages = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT pageno FROM dbstat WHERE name = 'readings' AND"
                                     " pagetype = 'leaf' ORDER BY pageno",
                                     -1, &pages, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        std::vector<long long> leaves;
        while (sqlite3_step(pages) == SQLITE_ROW) leaves.push_back(sqlite3_column_int64(pages, 0));
        sqlite3_finalize(pages);
        sqlite3_close(db);
        ASSERT_FALSE(leaves.empty());
        middle = static_cast<std::size_t>(leaves[leaves.size() / 2] - 1) * page;
    }
    std::fill(damaged.begin() + static_cast<long>(middle),
              damaged.begin() + static_cast<long>(middle + page), '\0');
    test::WriteBytes(path, damaged);
    Result why;
    EXPECT_FALSE(OpenRecordArchive(path, ArchiveAccess::Write, why));
    EXPECT_NE(why.Reason().find("is damaged"), std::string::npos) << why.Reason();
    EXPECT_NE(why.Reason().find("archive export"), std::string::npos) << why.Reason();
    EXPECT_EQ(test::ReadBytes(path), damaged);
    EXPECT_TRUE(OpenRecordArchive(path, ArchiveAccess::Read, why)) << why.Reason();
}

// Commits a stopped writer left in the WAL: a reader who may not write the folder is told, not
// shown older data; one who may writes them in, and then every reader sees them.
TEST(SqliteArchiveFile, AReaderIsNeverShownOlderDataSilently) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string first = dir.File("first.sqlite");
    const std::string shared = dir.File("shared");
    fs::create_directory(shared);
    const std::string path = shared + "/archive.sqlite";
    {
        auto archive = Open(first);
        ASSERT_TRUE(archive);
        Add(*archive, "room", *Download(Series(0, 100), kDownloadedAt));
        sqlite3* db = nullptr;  // keeps the WAL from being written in when the archive closes
        ASSERT_EQ(sqlite3_open(first.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "SELECT COUNT(*) FROM loggers", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        Add(*archive, "room", *Download(Series(100, 100), kDownloadedAt + 1));
        archive.reset();
        fs::copy_file(first, path);
        fs::copy_file(first + "-wal", path + "-wal");
        sqlite3_close(db);
    }
    ASSERT_GT(fs::file_size(path + "-wal"), 0u);
    ::chmod(path.c_str(), 0644);
    ::chmod(shared.c_str(), 0755);
    ::chmod(dir.Path().c_str(), 0755);
    const auto readsAs = [&](long long records, const char* refused) {
        return test::AsOrdinaryUser([&] {
            Result why;
            auto archive = OpenRecordArchive(path, ArchiveAccess::Read, why);
            if (refused) {
                std::fprintf(stderr, "refused: %s\n", why.Reason().c_str());
                return !archive && why.Reason().find(refused) != std::string::npos;
            }
            std::vector<ArchivedLogger> loggers;
            return archive && archive->Loggers(loggers).ok && loggers.size() == 1 &&
                   loggers[0].records == records;
        });
    };
    if (::geteuid() == 0) {
        EXPECT_TRUE(readsAs(0, "wait in")) << "the newest commits cannot be read: said";
    }
    {
        auto archive = Open(path, ArchiveAccess::Read);
        ASSERT_TRUE(archive);
        EXPECT_EQ(Held(*archive, "room"), 200);
    }
    EXPECT_FALSE(fs::exists(path + "-wal") && fs::file_size(path + "-wal") > 0)
        << "written into the archive by a reader who may";
    EXPECT_TRUE(readsAs(200, nullptr));
}

TEST(ArchiveLocation, ServersFilesAndFolders) {
    const struct {
        const char* location;
        bool server;
    } kinds[] = {
        {"postgresql://team@db.lab/kelvo", true},
        {"postgres://db.lab/kelvo", true},
        {"host=db.lab dbname=kelvo", true},
        {"service=lab", true},
        {"  dbname = kelvo", true},
        {"/home/a/archive.sqlite", false},
        {"archive=old.sqlite", false},
        {"hostname.sqlite", false},
    };
    for (const auto& k : kinds) EXPECT_EQ(IsServerLocation(k.location), k.server) << k.location;

    TempDir dir;
    Result why;
    const std::string missing = dir.File("share/kelvo/archive.sqlite");
    EXPECT_FALSE(OpenRecordArchive(missing, ArchiveAccess::Write, why));
    EXPECT_NE(why.Reason().find("does not exist"), std::string::npos) << why.Reason();
    EXPECT_FALSE(std::filesystem::exists(dir.File("share")));
    EXPECT_FALSE(OpenRecordArchive(dir.File("new.sqlite"), ArchiveAccess::Read, why));
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.sqlite"))) << "reading never creates";
    EXPECT_FALSE(OpenRecordArchive(dir.Path().string(), ArchiveAccess::Write, why));
    // The keyword form names a server: no file of that name appears.
    const std::string keywords = "host=" + dir.Path().string() + " port=1 password=s3cr3t";
    EXPECT_FALSE(OpenRecordArchive(keywords, ArchiveAccess::Read, why));
    EXPECT_TRUE(dir.Names().empty());
    EXPECT_EQ(why.Reason().find("s3cr3t"), std::string::npos) << why.Reason();
}

// No password in any form, mistyped or not, reaches what is shown.
TEST(ArchiveLocation, PasswordsAreNeverShown) {
    TempDir dir;
    const std::string host = dir.Path().string();
    const char* secret = "50%off";
    const std::string locations[] = {
        "postgresql://team:50%off@db.lab/kelvo",
        "postgresql://team:50%off@[::1/kelvo",
        "postgresql://team:50%off@db.lab:5432/kelvo?sslmode=bogus",
        "postgresql://db.lab/kelvo?user=t&password=50%off&sslmode=require",
        "postgresql://db.lab/kelvo?PASSWORD=50%off",
        "postgresql://db.lab/kelvo?password=50%off&bogus=1",
        "postgresql://team:50%off@/kelvo?host=" + host + "&port=1",
        "host=" + host + " port=1 user=team password=50%off",
        "host=" + host + " password='50%off' port=x",
        "service=nosuchservice password=50%off",
        "postgresql://team:50%25off@/kelvo?host=" + host + "&port=1",
    };
    for (const std::string& location : locations) {
        SCOPED_TRACE(location);
        EXPECT_EQ(ShownLocation(location).find(secret), std::string::npos)
            << ShownLocation(location);
        Result why;
        EXPECT_FALSE(OpenRecordArchive(location, ArchiveAccess::Read, why));
        EXPECT_EQ(why.Reason().find(secret), std::string::npos) << why.Reason();
        EXPECT_EQ(why.Reason().find("50%25off"), std::string::npos) << why.Reason();
        EXPECT_TRUE(dir.Names().empty()) << "no file made of it";
    }
    EXPECT_EQ(ShownLocation("postgresql://team:s3cr3t@db.lab:5432/kelvo"),
              "postgresql://***@db.lab:5432/kelvo");
    EXPECT_EQ(ShownLocation("/home/a/.local/share/kelvo/archive.sqlite"),
              "/home/a/.local/share/kelvo/archive.sqlite");
}

// Mistyped server locations are servers, never files, and no part of a password in them shows:
// keywords in any case, a scheme misspelt, a '?', '&' or '@' inside the password.
TEST(ArchiveLocation, MistypedServersKeepTheirPasswords) {
    TempDir dir;
    const std::string host = dir.Path().string();
    const struct {
        std::string location;
        std::vector<std::string> secret;  // none of these may show
    } cases[] = {
        {"PASSWORD=Xq9Sec host=" + host, {"Xq9Sec"}},
        {"Host=" + host + " password=Xq9Sec", {"Xq9Sec"}},
        {"pghost=" + host + " password=Xq9Sec", {"Xq9Sec"}},
        {"postgresql:kelvo:Xq9Sec@" + host, {"Xq9Sec"}},
        {"postgresq://kelvo:Xq9Sec@" + host + "/kelvo", {"Xq9Sec"}},
        {"postgresql:/kelvo:Xq9Sec@" + host, {"Xq9Sec"}},
        {"postgres//kelvo:Xq9Sec@" + host, {"Xq9Sec"}},
        {"postgresql://kelvo:Xq9Sec?ret7zz@/kelvo?host=" + host, {"Xq9Sec", "ret7zz"}},
        {"postgresql://kelvo:Xq9@Sec@/kelvo?host=" + host, {"Xq9", "Sec"}},
        {"postgresql:///kelvo?host=" + host + "&password=Xq9Sec&ret7zz", {"Xq9Sec", "ret7zz"}},
        {"postgresql:///kelvo?password=Xq9Sec&ret7zz&host=" + host, {"Xq9Sec", "ret7zz"}},
        {"host=" + host + " password=Xq9 Sec port=1", {"Xq9", "Sec"}},
        {"host=" + host + " PassWord = 'Xq9 Sec'", {"Xq9", "Sec"}},
    };
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_TRUE(IsServerLocation(c.location));
        Result why;
        for (const ArchiveAccess access : {ArchiveAccess::Read, ArchiveAccess::Write})
            EXPECT_FALSE(OpenRecordArchive(c.location, access, why));
        for (const std::string& part : c.secret) {
            EXPECT_EQ(ShownLocation(c.location).find(part), std::string::npos)
                << ShownLocation(c.location);
            EXPECT_EQ(why.Reason().find(part), std::string::npos) << why.Reason();
        }
    }
    std::filesystem::current_path(before);
    EXPECT_TRUE(dir.Names().empty()) << "no file made of any of them";
    // A name holding '=' that names no server is no file to make either.
    Result why;
    EXPECT_FALSE(OpenRecordArchive(dir.File("archive=old.sqlite"), ArchiveAccess::Write, why));
    EXPECT_NE(why.Reason().find("holds '='"), std::string::npos) << why.Reason();
    EXPECT_TRUE(dir.Names().empty());
}

// A download the archive cannot take now waits whole, and goes in at the next chance.
TEST(PendingDownloads, WaitAndGoInLater) {
    TempDir dir;
    ::setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    const std::string unreachable = dir.File("unmounted/archive.sqlite");
    auto set = Download(Series(0, 40), kDownloadedAt);
    const ArchivedDownload failed = ArchiveDownload(unreachable, "room", *set);
    EXPECT_FALSE(failed.result.ok);
    EXPECT_TRUE(failed.queued);
    EXPECT_EQ(PendingDownloadCount(), 1);
    // The same download failing again waits once.
    EXPECT_TRUE(ArchiveDownload(unreachable, "room", *set).queued);
    EXPECT_EQ(PendingDownloadCount(), 1);

    const std::string reachable = dir.File("archive.sqlite");
    const ArchivedDownload later =
        ArchiveDownload(reachable, "hall", *Download(Series(0, 5), kDownloadedAt));
    ASSERT_TRUE(later.result.ok) << later.result.Reason();
    EXPECT_EQ(later.earlier.added, 1);
    EXPECT_EQ(PendingDownloadCount(), 0);
    auto archive = Open(reachable);
    EXPECT_EQ(Held(*archive, "room"), 40);
    EXPECT_EQ(Held(*archive, "hall"), 5);
    ::unsetenv("XDG_DATA_HOME");
}

// The program may be ended at any moment once a download is kept; so `kept` comes only when it is
// on disk (saved or rescued, and queued when it is to be archived), and before the archive, which
// may not answer, is asked.
TEST(PendingDownloads, KeptBeforeTheArchiveIsAsked) {
    const struct {
        const char* name;
        bool archive;
        bool folderMissing;  // the record file cannot be written
    } cases[] = {
        {"saved and archived", true, false},
        {"saved, no archive", false, false},
        {"rescued", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
        std::filesystem::create_directories(dir.File("REC"));
        CollectPlan plan;
        plan.folder = dir.File(c.folderMissing ? "REC/gone" : "REC");
        plan.pattern = "{logger}";
        plan.logger = "room";
        plan.archive = c.archive;
        plan.archiveLocation = dir.File("archive.sqlite");
        auto set = Download(Series(0, 40), kDownloadedAt);
        int calls = 0;
        std::string seen;
        const CollectedDownload done = CollectDownload(*set, plan, [&] {
            ++calls;
            seen = std::filesystem::exists(plan.archiveLocation) ? "archive asked" : "";
            seen += PendingDownloadCount() == (c.archive && !c.folderMissing ? 1 : 0)
                        ? ""
                        : " queue wrong";
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen, "");
        if (c.folderMissing) {
            EXPECT_FALSE(done.saved.ok);
            EXPECT_TRUE(done.rescue.ok) << done.rescue.Reason();
        } else {
            ASSERT_TRUE(done.saved.ok) << done.saved.Reason();
            EXPECT_TRUE(std::filesystem::exists(done.path));
        }
        EXPECT_EQ(PendingDownloadCount(), 0);
    }
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace kelvo

#include "postgres_archive.h"

#include <libpq-fe.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "core/shared_library.h"

namespace kelvo {

namespace {

// libpq is loaded when a server is named, not at start: it brings TLS, Kerberos and LDAP
// libraries that no start-up without a server should pay for.
struct LibPq {
    decltype(&::PQexecParams) execParams = nullptr;
    decltype(&::PQexec) exec = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    decltype(&::PQgetResult) getResult = nullptr;
    decltype(&::PQfinish) finish = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQputCopyEnd) putCopyEnd = nullptr;
    decltype(&::PQputCopyData) putCopyData = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQconnectdb) connectdb = nullptr;
    decltype(&::PQcmdTuples) cmdTuples = nullptr;
};

LibPq gLibPq;

const LibPq& Pq() {
    return gLibPq;
}

bool LoadLibPq(Result& why) {
    // Once per process, and safely if two threads open archives at once.
    static const Result loaded =
        SharedLibrary::Load("libpq.so.5", "The PostgreSQL client library", gLibPq,
                            [](SharedLibrary& library, LibPq& lib) {
                                library.Find(lib.execParams, "PQexecParams");
                                library.Find(lib.exec, "PQexec");
                                library.Find(lib.getvalue, "PQgetvalue");
                                library.Find(lib.getResult, "PQgetResult");
                                library.Find(lib.finish, "PQfinish");
                                library.Find(lib.errorMessage, "PQerrorMessage");
                                library.Find(lib.clear, "PQclear");
                                library.Find(lib.status, "PQstatus");
                                library.Find(lib.resultStatus, "PQresultStatus");
                                library.Find(lib.putCopyEnd, "PQputCopyEnd");
                                library.Find(lib.putCopyData, "PQputCopyData");
                                library.Find(lib.ntuples, "PQntuples");
                                library.Find(lib.connectdb, "PQconnectdb");
                                library.Find(lib.cmdTuples, "PQcmdTuples");
                            });
    if (!loaded) why = loaded;
    return loaded.ok;
}

constexpr long long kMigrationLock = 0x6B656C766FLL;  // "kelvo": one migration at a time
constexpr int kConnectTimeoutS = 10;

// The records carry no foreign keys: checked row by row they cost a COPY of a million records
// twenty times its time, and only this program writes them, inside one transaction per download.
constexpr const char* kSchemaV1 =
    "CREATE TABLE loggers(id bigserial PRIMARY KEY, name text NOT NULL UNIQUE);"
    "CREATE TABLE records(logger_id bigint NOT NULL,"
    " time bigint NOT NULL, co2 integer NOT NULL, temperature integer NOT NULL,"
    " humidity integer NOT NULL, PRIMARY KEY(logger_id, time));";
constexpr const char* kMigrateV1ToV2 =
    "CREATE TABLE imports(id bigserial PRIMARY KEY, logger_id bigint NOT NULL REFERENCES"
    " loggers(id), imported_at bigint NOT NULL, download_time bigint NOT NULL,"
    " start_time bigint NOT NULL, interval_s integer NOT NULL, alarm_ppm integer NOT NULL,"
    " records integer NOT NULL, added integer NOT NULL DEFAULT 0,"
    " conflicts integer NOT NULL DEFAULT 0);"
    "ALTER TABLE records ADD COLUMN import_id bigint;";

// A result, cleared with its scope.
class Reply {
public:
    explicit Reply(PGresult* result) : result_(result) {}
    ~Reply() { Pq().clear(result_); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    bool Ok() const {
        const ExecStatusType s = Pq().resultStatus(result_);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_COPY_IN;
    }
    int Rows() const { return Pq().ntuples(result_); }
    long long Int(int row, int column) const {
        return std::atoll(Pq().getvalue(result_, row, column));
    }
    std::string Text(int row, int column) const { return Pq().getvalue(result_, row, column); }
    long long Affected() const { return std::atoll(Pq().cmdTuples(result_)); }

private:
    PGresult* result_;
};

class PostgresArchive final : public RecordArchive {
public:
    explicit PostgresArchive(PGconn* db) : db_(db) {}
    ~PostgresArchive() override { Pq().finish(db_); }

    Result Open() {
        Exec("SET client_min_messages = warning");
        return Migrate();
    }

    int SchemaVersion() override {
        Reply version(Pq().exec(db_, "SELECT version FROM kelvo_schema"));
        return version.Ok() && version.Rows() == 1 ? static_cast<int>(version.Int(0, 0)) : 0;
    }

    Result Import(const std::string& logger, const RecordSet& set, ImportReport& report) override {
        report = {};
        report.records = set.recordCount;
        if (!Exec("BEGIN")) return Error("cannot be written");
        Result done = ImportInTransaction(logger, set, report);
        if (done && !Exec("COMMIT")) done = Error("cannot be written");
        if (!done) {
            Exec("ROLLBACK");
            const int records = report.records;
            report = {};
            report.records = records;
        }
        return done;
    }

    Result Loggers(std::vector<ArchivedLogger>& loggers) override {
        loggers.clear();
        Reply rows(
            Pq().exec(db_,
                      "SELECT l.name, MIN(r.time), MAX(r.time), COUNT(*) FROM records r JOIN"
                      " loggers l ON l.id = r.logger_id GROUP BY l.id, l.name ORDER BY l.name"));
        if (!rows.Ok()) return Error("cannot be read");
        for (int i = 0; i < rows.Rows(); ++i)
            loggers.push_back({rows.Text(i, 0), static_cast<std::uint32_t>(rows.Int(i, 1)),
                               static_cast<std::uint32_t>(rows.Int(i, 2)), rows.Int(i, 3)});
        return Result::Ok();
    }

    Result Span(const std::string& logger, std::uint32_t from, std::uint32_t to, std::size_t limit,
                ArchiveSpan& span) override {
        span = {};
        Reply rows(
            Query("SELECT r.time, r.co2, r.temperature, r.humidity, COALESCE(i.download_time,"
                  " 0), COALESCE(i.start_time, 0), COALESCE(i.interval_s, 0),"
                  " COALESCE(i.alarm_ppm, 0) FROM records r JOIN loggers l ON l.id ="
                  " r.logger_id LEFT JOIN imports i ON i.id = r.import_id WHERE l.name = $1"
                  " AND r.time BETWEEN $2 AND $3 ORDER BY r.time LIMIT $4",
                  {logger, std::to_string(from), std::to_string(to), std::to_string(limit + 1)}));
        if (!rows.Ok()) return Error("cannot be read");
        const int count = rows.Rows();
        span.more = static_cast<std::size_t>(count) > limit;
        for (int i = 0; i < count && static_cast<std::size_t>(i) < limit; ++i)
            span.records.push_back({static_cast<std::int32_t>(rows.Int(i, 0)),
                                    static_cast<std::uint16_t>(rows.Int(i, 1)),
                                    static_cast<std::uint16_t>(rows.Int(i, 2)),
                                    static_cast<std::uint16_t>(rows.Int(i, 3))});
        if (count > 0) {
            span.downloadTime = static_cast<std::uint32_t>(rows.Int(0, 4));
            span.startTime = static_cast<std::uint32_t>(rows.Int(0, 5));
            span.intervalS = static_cast<std::uint16_t>(rows.Int(0, 6));
            span.alarmPpm = static_cast<std::uint16_t>(rows.Int(0, 7));
            // A span that starts inside a download starts at its own first record.
            if (span.startTime != static_cast<std::uint32_t>(span.records.front().time))
                span.startTime = static_cast<std::uint32_t>(span.records.front().time);
        }
        return Result::Ok();
    }

private:
    bool Exec(const char* sql) { return Reply(Pq().exec(db_, sql)).Ok(); }

    PGresult* Query(const char* sql, const std::vector<std::string>& params) {
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const std::string& p : params) values.push_back(p.c_str());
        return Pq().execParams(db_, sql, static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0);
    }

    Result Error(const char* what) const {
        std::string message = Pq().errorMessage(db_);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        return Result::Failure(std::string("The archive ") + what + ": " + message);
    }

    Result Migrate() {
        if (!Exec("BEGIN")) return Error("cannot be opened");
        Reply lock(Query("SELECT pg_advisory_xact_lock($1)", {std::to_string(kMigrationLock)}));
        Reply table(Pq().exec(db_, "SELECT to_regclass('kelvo_schema') IS NOT NULL"));
        if (!lock.Ok() || !table.Ok()) {
            Result why = Error("cannot be opened");
            Exec("ROLLBACK");
            return why;
        }
        const bool versioned = table.Text(0, 0) == "t";
        const int version = versioned ? SchemaVersion() : 0;
        if (version > kArchiveSchemaVersion) {
            Exec("ROLLBACK");
            return Result::Failure("The archive was made by a newer version of this program");
        }
        bool ok = true;
        if (!versioned)
            ok = Exec(
                "CREATE TABLE kelvo_schema(version integer NOT NULL);"
                "INSERT INTO kelvo_schema VALUES(0)");
        if (ok && version < 1) ok = Exec(kSchemaV1);
        if (ok && version < 2) ok = Exec(kMigrateV1ToV2);
        ok = ok && Exec("UPDATE kelvo_schema SET version = 2") && Exec("COMMIT");
        if (!ok) {
            Result why = Error("cannot be brought up to date");
            Exec("ROLLBACK");
            return why;
        }
        return Result::Ok();
    }

    Result ImportInTransaction(const std::string& logger, const RecordSet& set,
                               ImportReport& report) {
        // Imports of one logger take turns, as they do in SQLite: the second then sees what the
        // first added and merges with it.
        Reply turn(
            Query("SELECT pg_advisory_xact_lock(hashtext('kelvo logger ' || $1))", {logger}));
        if (!turn.Ok()) return Error("is busy");
        Reply added(
            Query("INSERT INTO loggers(name) VALUES($1) ON CONFLICT (name) DO NOTHING", {logger}));
        Reply found(Query("SELECT id FROM loggers WHERE name = $1", {logger}));
        if (!added.Ok() || !found.Ok() || found.Rows() != 1) return Error("cannot be written");
        const std::string loggerId = found.Text(0, 0);
        Reply import(
            Query("INSERT INTO imports(logger_id, imported_at, download_time, start_time,"
                  " interval_s, alarm_ppm, records) VALUES($1, $2, $3, $4, $5, $6, $7)"
                  " RETURNING id",
                  {loggerId, std::to_string(std::time(nullptr)), std::to_string(set.downloadTime),
                   std::to_string(set.startTime), std::to_string(set.recordIntervalS),
                   std::to_string(set.co2AlarmPpm), std::to_string(set.recordCount)}));
        if (!import.Ok() || import.Rows() != 1) return Error("cannot be written");
        const std::string importId = import.Text(0, 0);

        const int count = std::min<int>(set.recordCount, kMaxRecords);
        std::uint32_t first = kArchiveLatest, last = kArchiveEarliest;
        for (int i = 0; i < count; ++i) {
            const auto t = static_cast<std::uint32_t>(set.records[i].time);
            first = std::min(first, t);
            last = std::max(last, t);
        }
        const std::string from = std::to_string(first), to = std::to_string(last);
        // A download that overlaps nothing held (a logger's first, or one after a clearing) and
        // has each time once goes straight into the records by COPY.
        Reply held(
            Query("SELECT EXISTS(SELECT 1 FROM records WHERE logger_id = $1 AND time"
                  " BETWEEN $2 AND $3)",
                  {loggerId, from, to}));
        if (!held.Ok()) return Error("cannot be written");
        if (held.Text(0, 0) == "f" && DistinctTimes(set, count)) {
            if (!Copy("COPY records(time, co2, temperature, humidity, logger_id, import_id) FROM"
                      " STDIN",
                      set, count, "\t" + loggerId + "\t" + importId))
                return Error("cannot be written");
            report.added = count;
            return CountImport(importId, report);
        }

        // Else by COPY into a scratch table, then merged in two statements. Without figures the
        // planner guesses the scratch table large and scans every record held; with them it
        // looks each time up by the key, within the download's own time range.
        if (!Exec("CREATE TEMP TABLE incoming(time bigint NOT NULL, co2 integer NOT NULL,"
                  " temperature integer NOT NULL, humidity integer NOT NULL) ON COMMIT DROP") ||
            !Copy("COPY incoming FROM STDIN", set, count, "") || !Exec("ANALYZE incoming"))
            return Error("cannot be written");
        // A time already held with a different record: the newest is kept, and counted.
        Reply replaced(
            Query("UPDATE records r SET co2 = i.co2, temperature = i.temperature,"
                  " humidity = i.humidity, import_id = $2 FROM incoming i WHERE"
                  " r.logger_id = $1 AND r.time BETWEEN $3 AND $4 AND r.time = i.time"
                  " AND (r.co2, r.temperature, r.humidity) IS DISTINCT FROM (i.co2,"
                  " i.temperature, i.humidity)",
                  {loggerId, importId, from, to}));
        if (!replaced.Ok()) return Error("cannot be written");
        Reply inserted(
            Query("INSERT INTO records(logger_id, time, co2, temperature, humidity,"
                  " import_id) SELECT $1, time, co2, temperature, humidity, $2 FROM"
                  " incoming ON CONFLICT DO NOTHING",
                  {loggerId, importId}));
        if (!inserted.Ok()) return Error("cannot be written");
        report.conflicts = static_cast<int>(replaced.Affected());
        report.added = static_cast<int>(inserted.Affected());
        report.unchanged = count - report.added - report.conflicts;
        return CountImport(importId, report);
    }

    Result CountImport(const std::string& importId, const ImportReport& report) {
        Reply counts(
            Query("UPDATE imports SET added = $2, conflicts = $3 WHERE id = $1",
                  {importId, std::to_string(report.added), std::to_string(report.conflicts)}));
        return counts.Ok() ? Result::Ok() : Error("cannot be written");
    }

    static bool DistinctTimes(const RecordSet& set, int count) {
        std::vector<std::int32_t> times(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) times[static_cast<std::size_t>(i)] = set.records[i].time;
        std::sort(times.begin(), times.end());
        return std::adjacent_find(times.begin(), times.end()) == times.end();
    }

    // Sends the records as COPY text rows: time, CO2, temperature, humidity, then `tail`.
    bool Copy(const char* sql, const RecordSet& set, int count, const std::string& tail) {
        {
            Reply copy(Pq().exec(db_, sql));
            if (!copy.Ok()) return false;
        }
        std::string rows;
        rows.reserve(static_cast<std::size_t>(count) * (24 + tail.size()));
        for (int i = 0; i < count; ++i) {
            const MeasurementRecord& r = set.records[i];
            rows += std::to_string(static_cast<std::uint32_t>(r.time));
            rows += '\t';
            rows += std::to_string(r.co2);
            rows += '\t';
            rows += std::to_string(r.temperature);
            rows += '\t';
            rows += std::to_string(r.humidity);
            rows += tail;
            rows += '\n';
        }
        if (Pq().putCopyData(db_, rows.data(), static_cast<int>(rows.size())) != 1 ||
            Pq().putCopyEnd(db_, nullptr) != 1)
            return false;
        Reply copied(Pq().getResult(db_));
        while (PGresult* more = Pq().getResult(db_)) Pq().clear(more);
        return copied.Ok();
    }

    PGconn* db_;
};

}  // namespace

const char* PostgresArchiveSchema(int version) {
    return version == 1 ? kSchemaV1 : version == 2 ? kMigrateV1ToV2 : "";
}

std::unique_ptr<RecordArchive> OpenPostgresArchive(const std::string& uri, Result& why) {
    // A server that does not answer must not hold the window: give up after a while.
    std::string bounded = uri;
    if (bounded.find("connect_timeout=") == std::string::npos) {
        bounded += bounded.find('?') == std::string::npos ? '?' : '&';
        bounded += "connect_timeout=";
        bounded += std::to_string(kConnectTimeoutS);
    }
    if (!LoadLibPq(why)) return nullptr;
    PGconn* db = Pq().connectdb(bounded.c_str());
    if (!db || Pq().status(db) != CONNECTION_OK) {
        std::string message = db ? Pq().errorMessage(db) : "out of memory";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        why = Result::Failure("The archive server cannot be reached: " + message);
        Pq().finish(db);
        return nullptr;
    }
    auto archive = std::make_unique<PostgresArchive>(db);
    why = archive->Open();
    if (!why) return nullptr;
    return archive;
}

}  // namespace kelvo

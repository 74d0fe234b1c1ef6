// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "postgres_archive.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

#include "core/record_file.h"
#include "core/shared_library.h"

namespace kelvo {

namespace {

// libpq is loaded when a server is named, not at start: it brings TLS, Kerberos and LDAP
// libraries that no start-up without a server should pay for.
struct LibPq {
    // Types come from libpq's header through decltype, which evaluates nothing and so asks the
    // linker for no library; the pointers stay null until LoadLibPq has filled them. A function
    // added here needs its own Find line there.
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQcmdTuples) cmdTuples = nullptr;
    decltype(&::PQconnectdb) connectdb = nullptr;
    // consumeInput, isBusy and getResult work together in Send: take in what arrived, ask whether
    // a result is complete, fetch it without blocking.
    decltype(&::PQconsumeInput) consumeInput = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;
    decltype(&::PQfinish) finish = nullptr;
    decltype(&::PQflush) flush = nullptr;
    decltype(&::PQgetResult) getResult = nullptr;
    decltype(&::PQgetisnull) getisnull = nullptr;
    decltype(&::PQgetlength) getlength = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    decltype(&::PQisBusy) isBusy = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQputCopyData) putCopyData = nullptr;
    decltype(&::PQputCopyEnd) putCopyEnd = nullptr;
    decltype(&::PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQsendQuery) sendQuery = nullptr;
    decltype(&::PQsendQueryParams) sendQueryParams = nullptr;
    // Lets flush and putCopyData return before the socket has taken everything, which the
    // deadlines in Wait depend on.
    decltype(&::PQsetnonblocking) setnonblocking = nullptr;
    decltype(&::PQsocket) socket = nullptr;
    decltype(&::PQstatus) status = nullptr;
};

// One table for the process, written during the first LoadLibPq and read through Pq() afterwards.
LibPq gLibPq;

// Valid only after LoadLibPq returned true, which OpenPostgresArchive makes sure of before it
// connects.
const LibPq& Pq() {
    return gLibPq;
}

bool LoadLibPq(Result& why) {
    // Once per process, and safely if two threads open archives at once.
    static const Result loaded =
        SharedLibrary::Load("libpq.so.5", "The PostgreSQL client library (Debian package libpq5)",
                            gLibPq, [](SharedLibrary& library, LibPq& lib) {
                                // The text is looked up at run time, so it must spell the exported
                                // symbol exactly and stand beside the member declared from the
                                // same function.
                                library.Find(lib.clear, "PQclear");
                                library.Find(lib.cmdTuples, "PQcmdTuples");
                                library.Find(lib.connectdb, "PQconnectdb");
                                library.Find(lib.consumeInput, "PQconsumeInput");
                                library.Find(lib.errorMessage, "PQerrorMessage");
                                library.Find(lib.finish, "PQfinish");
                                library.Find(lib.flush, "PQflush");
                                library.Find(lib.getResult, "PQgetResult");
                                library.Find(lib.getisnull, "PQgetisnull");
                                library.Find(lib.getlength, "PQgetlength");
                                library.Find(lib.getvalue, "PQgetvalue");
                                library.Find(lib.isBusy, "PQisBusy");
                                library.Find(lib.ntuples, "PQntuples");
                                library.Find(lib.putCopyData, "PQputCopyData");
                                library.Find(lib.putCopyEnd, "PQputCopyEnd");
                                library.Find(lib.resultErrorMessage, "PQresultErrorMessage");
                                library.Find(lib.resultStatus, "PQresultStatus");
                                library.Find(lib.sendQuery, "PQsendQuery");
                                library.Find(lib.sendQueryParams, "PQsendQueryParams");
                                library.Find(lib.setnonblocking, "PQsetnonblocking");
                                library.Find(lib.socket, "PQsocket");
                                library.Find(lib.status, "PQstatus");
                            });
    // The outcome is kept with the static: after a failed load, later calls report the same reason
    // and do not try again.
    if (!loaded) why = loaded;
    return loaded.ok;
}

// The key is shared by everything that takes advisory locks in this database; programs must keep
// the same number to exclude each other during an upgrade.
constexpr long long kMigrationLock = 0x6B656C766FLL;  // "kelvo": one migration at a time
// Passed to libpq as connect_timeout, since PQconnectdb blocks and runs outside the deadlines of
// Send and Wait.
constexpr int kConnectTimeoutS = 10;
// How long one statement may take before the server is taken for gone. The server ends its own
// statements and lock waits earlier; this bounds a server that answers nothing at all.
constexpr int kDefaultAnswerTimeoutS = 60;
// Below the 60 s the client waits by default, so a slow statement comes back as a server error on
// a connection still usable; a lock wait ends sooner still, at 20 s.
constexpr int kStatementTimeoutS = 45;
constexpr int kLockTimeoutS = 20;

int AnswerTimeoutS() {
    // Tests of a frozen server shorten it; nobody else needs to.
    const char* named = std::getenv("KELVO_ARCHIVE_TIMEOUT");
    // atoi gives 0 for text that is no number, so a missing, unreadable, zero or negative setting
    // falls back to 60.
    const int seconds = named ? std::atoi(named) : 0;
    return seconds > 0 ? seconds : kDefaultAnswerTimeoutS;
}

// The records carry no foreign keys: checked row by row they cost a COPY of a million records
// twenty times its time, and only this program writes them, inside one transaction per download.
constexpr const char* kSchemaV1 =
    "CREATE TABLE loggers(id bigserial PRIMARY KEY, name text NOT NULL UNIQUE);"
    "CREATE TABLE records(logger_id bigint NOT NULL,"
    " time bigint NOT NULL, co2 integer NOT NULL, temperature integer NOT NULL,"
    " humidity integer NOT NULL, PRIMARY KEY(logger_id, time));";
// Applied to a version 1 database, or to the tables kSchemaV1 has just made. Records added before
// this step keep a null import_id, which kLegacyRecordsQuery reads as 0.
constexpr const char* kMigrateV1ToV2 =
    "CREATE TABLE imports(id bigserial PRIMARY KEY, logger_id bigint NOT NULL REFERENCES"
    " loggers(id), imported_at bigint NOT NULL, download_time bigint NOT NULL,"
    " start_time bigint NOT NULL, interval_s integer NOT NULL, alarm_ppm integer NOT NULL,"
    " records integer NOT NULL, added integer NOT NULL DEFAULT 0,"
    " conflicts integer NOT NULL DEFAULT 0);"
    "ALTER TABLE records ADD COLUMN import_id bigint;";
// Expects `loggers` to exist and the names `imports` and `readings` to be free. UNIQUE(logger_id,
// sha256) keeps one copy of a download per logger. In kelvo_instant the offset is subtracted: for
// zone '+02:00' a wall time of 7200 gives 7200 - 2 * 3600 = 0. kelvo_dew_point returns null for a
// humidity of 0 or less, where the logarithm has no value; at 100 % it gives back the temperature
// itself, since log(100) - 2 is 0.
constexpr const char* kTablesV3 =
    "ALTER TABLE loggers ADD COLUMN zone text NOT NULL DEFAULT '',"
    " ADD COLUMN times bigint NOT NULL DEFAULT 0,"
    " ADD COLUMN alternatives bigint NOT NULL DEFAULT 0,"
    " ADD COLUMN imports bigint NOT NULL DEFAULT 0,"
    " ADD COLUMN first_time bigint, ADD COLUMN last_time bigint;"
    "CREATE TABLE imports(id bigserial PRIMARY KEY, logger_id bigint NOT NULL REFERENCES"
    " loggers(id), imported_at bigint NOT NULL, download_time bigint NOT NULL,"
    " start_time bigint NOT NULL, interval_s integer NOT NULL, alarm_ppm integer NOT NULL,"
    " records integer NOT NULL, first_time bigint NOT NULL, last_time bigint NOT NULL,"
    " added integer NOT NULL DEFAULT 0, unchanged integer NOT NULL DEFAULT 0,"
    " conflicts integer NOT NULL DEFAULT 0, sha256 text NOT NULL,"
    " rebuilt boolean NOT NULL DEFAULT false, UNIQUE(logger_id, sha256));"
    "CREATE TABLE originals(import_id bigint PRIMARY KEY REFERENCES imports(id),"
    " bytes bytea NOT NULL);"
    "CREATE TABLE readings(logger_id bigint NOT NULL, time bigint NOT NULL,"
    " co2 integer NOT NULL, temperature integer NOT NULL, humidity integer NOT NULL,"
    " rank bigint NOT NULL, import_id bigint NOT NULL, chosen boolean NOT NULL,"
    " PRIMARY KEY(logger_id, time, co2, temperature, humidity));"
    "CREATE INDEX readings_chosen ON readings(logger_id, time) WHERE chosen;"
    // Times as instants and values in their units, for psql and Grafana. A logger without a
    // known zone has no instant; a fixed offset is read by sign, as ISO 8601 writes it.
    "CREATE FUNCTION kelvo_instant(wall bigint, zone text) RETURNS timestamptz"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT CASE"
    " WHEN zone = '' THEN NULL"
    " WHEN zone IN ('UTC', 'Z') THEN to_timestamp(wall)"
    " WHEN zone ~ '^[+-][0-9]{2}:[0-9]{2}$' THEN to_timestamp(wall - (CASE WHEN left(zone, 1)"
    " = '-' THEN -1 ELSE 1 END) * (substr(zone, 2, 2)::int * 3600 + substr(zone, 5, 2)::int"
    " * 60))"
    " ELSE (to_timestamp(wall) AT TIME ZONE 'UTC') AT TIME ZONE zone END $$;"
    "CREATE FUNCTION kelvo_dew_point(celsius numeric, rh numeric) RETURNS numeric"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN rh <= 0 THEN NULL ELSE round(((log(rh)"
    " - 2 + 7.5 * celsius / (celsius + 237.3) + 0.66077) - 0.66077) * 237.3 / (8.16077 -"
    " (log(rh) - 2 + 7.5 * celsius / (celsius + 237.3) + 0.66077)), 2) END $$;"
    "CREATE VIEW kelvo_readings AS SELECT l.name AS logger,"
    " to_timestamp(r.time) AT TIME ZONE 'UTC' AS wall_clock,"
    " kelvo_instant(r.time, l.zone) AS at, round(r.temperature / 100.0, 2) AS temperature_c,"
    " round(r.humidity / 100.0, 2) AS humidity_rh, r.co2 AS co2_ppm,"
    " kelvo_dew_point(r.temperature / 100.0, r.humidity / 100.0) AS dew_point_c,"
    " i.interval_s, i.alarm_ppm, r.import_id AS download_id FROM readings r"
    " JOIN loggers l ON l.id = r.logger_id JOIN imports i ON i.id = r.import_id WHERE r.chosen;"
    "CREATE VIEW kelvo_downloads AS SELECT i.id AS download_id, l.name AS logger,"
    " to_timestamp(i.download_time) AS downloaded_at, to_timestamp(i.imported_at) AS added_at,"
    " i.interval_s, i.alarm_ppm, i.records, to_timestamp(i.first_time) AT TIME ZONE 'UTC' AS"
    " first_wall_clock, to_timestamp(i.last_time) AT TIME ZONE 'UTC' AS last_wall_clock,"
    " i.added, i.unchanged, i.conflicts, i.sha256, i.rebuilt FROM imports i"
    " JOIN loggers l ON l.id = i.logger_id;";

// Version 4: offsets in every spelling a parser takes are read by their sign, as ISO 8601
// writes them; AT TIME ZONE, which reads an offset the POSIX way round, sees only zone names, and
// an offset-shaped text it cannot read is no instant rather than a failed query. The program
// stores "+HH:MM" alone; the other spellings are for rows another program may have written.
constexpr const char* kInstantFunctionV4 =
    "CREATE OR REPLACE FUNCTION kelvo_instant(wall bigint, zone text) RETURNS timestamptz"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT CASE"
    " WHEN zone = '' THEN NULL"
    " WHEN zone IN ('UTC', 'Z', 'utc') THEN to_timestamp(wall)"
    " WHEN zone ~ '^[+-]([0-9]{1,2}|[0-9]{2}:?[0-9]{2}|[0-9]:[0-9]{2})$' THEN to_timestamp(wall"
    " - (CASE WHEN left(zone, 1) = '-' THEN -1 ELSE 1 END) * (CASE"
    " WHEN strpos(zone, ':') > 0 THEN split_part(substr(zone, 2), ':', 1)::int * 3600"
    " + split_part(substr(zone, 2), ':', 2)::int * 60"
    " WHEN length(zone) <= 3 THEN substr(zone, 2)::int * 3600"
    " ELSE substr(zone, 2, 2)::int * 3600 + substr(zone, 4, 2)::int * 60 END))"
    " WHEN zone ~ '^[+-]' THEN NULL"
    " ELSE (to_timestamp(wall) AT TIME ZONE 'UTC') AT TIME ZONE zone END $$;";

// Version 4: each reading at its place in time order, its instant where its logger's zone is
// known (kept in `at`, which the view shows and an index serves), else its wall-clock time: two
// runs through a repeated hour are two places. A download keeps what its header announced.
constexpr const char* kTablesV4 =
    "ALTER TABLE imports ADD COLUMN announced integer;"
    "ALTER TABLE imports ADD COLUMN assumed integer NOT NULL DEFAULT 0;"
    // A download's bytes are small and kept once: storing them as they are saves compressing
    // them on every push.
    "ALTER TABLE originals ALTER COLUMN bytes SET STORAGE EXTERNAL;"
    "ALTER TABLE readings RENAME TO readings_v3;"
    "ALTER TABLE readings_v3 RENAME CONSTRAINT readings_pkey TO readings_v3_pkey;"
    "DROP INDEX readings_chosen;"
    "CREATE TABLE readings(logger_id bigint NOT NULL, place bigint NOT NULL, time bigint NOT NULL,"
    " co2 integer NOT NULL, temperature integer NOT NULL, humidity integer NOT NULL, at bigint,"
    " rank bigint NOT NULL, import_id bigint NOT NULL, chosen boolean NOT NULL,"
    " shared boolean NOT NULL, PRIMARY KEY(logger_id, place, co2, temperature, humidity));"
    "INSERT INTO readings SELECT r.logger_id, r.time, r.time, r.co2, r.temperature, r.humidity,"
    " NULL, r.rank, r.import_id, r.chosen, count(*) OVER (PARTITION BY r.logger_id, r.time) > 1"
    " FROM readings_v3 r;"
    // The key's order serves spans (their places lie within a day of their wall times); the
    // instant's index serves dashboards, and costs nothing for loggers without a zone.
    "CREATE INDEX readings_at ON readings(to_timestamp(at)) WHERE chosen AND at IS NOT NULL;"
    // Replaced in place, with the same columns: a team's own views over it stay as they are.
    "CREATE OR REPLACE VIEW kelvo_readings AS SELECT l.name AS logger,"
    " to_timestamp(r.time) AT TIME ZONE 'UTC' AS wall_clock,"
    " to_timestamp(r.at) AS at, round(r.temperature / 100.0, 2) AS temperature_c,"
    " round(r.humidity / 100.0, 2) AS humidity_rh, r.co2 AS co2_ppm,"
    " kelvo_dew_point(r.temperature / 100.0, r.humidity / 100.0) AS dew_point_c,"
    " i.interval_s, i.alarm_ppm, r.import_id AS download_id FROM readings r"
    " JOIN loggers l ON l.id = r.logger_id JOIN imports i ON i.id = r.import_id WHERE r.chosen;"
    "DROP TABLE readings_v3;";

// Version 5: where each logger stands.
constexpr const char* kPlacesV5 =
    "ALTER TABLE loggers ADD COLUMN room text NOT NULL DEFAULT '',"
    " ADD COLUMN building text NOT NULL DEFAULT '';";

// Version 6: the audit trail, which only grows: a trigger refuses to change, remove or truncate
// an entry, and no role but the table's owner is given more than to read and add to it.
constexpr const char* kAuditV6 =
    "CREATE TABLE audit(seq bigint PRIMARY KEY, at bigint NOT NULL, who text NOT NULL,"
    " action text NOT NULL, object text NOT NULL, before text NOT NULL, after text NOT NULL,"
    " why text NOT NULL, readings text NOT NULL, prev text NOT NULL, hash text NOT NULL);"
    "CREATE OR REPLACE FUNCTION kelvo_audit_only_grows() RETURNS trigger LANGUAGE plpgsql AS"
    " $$BEGIN RAISE EXCEPTION 'the audit trail only grows'; END$$;"
    "CREATE TRIGGER audit_only_grows BEFORE UPDATE OR DELETE OR TRUNCATE ON audit"
    " FOR EACH STATEMENT EXECUTE FUNCTION kelvo_audit_only_grows();"
    "REVOKE UPDATE, DELETE, TRUNCATE ON audit FROM PUBLIC;";

// Version 7: notes on a logger's timeline.
constexpr const char* kNotesV7 =
    "CREATE TABLE notes(id bigserial PRIMARY KEY, logger_id bigint NOT NULL REFERENCES"
    " loggers(id), from_time bigint NOT NULL, to_time bigint NOT NULL, text text NOT NULL,"
    " author text NOT NULL, written bigint NOT NULL);";

// Version 8: calibrations, their numbers as the exact texts they were given as.
constexpr const char* kCalibrationsV8 =
    "CREATE TABLE calibrations(id bigserial PRIMARY KEY, logger_id bigint NOT NULL REFERENCES"
    " loggers(id), channel text NOT NULL, calibrated bigint NOT NULL, reference text NOT NULL,"
    " certificate text NOT NULL, points text NOT NULL, \"offset\" text NOT NULL,"
    " gain text NOT NULL, valid_from bigint NOT NULL, due bigint NOT NULL, author text NOT NULL,"
    " written bigint NOT NULL);";

// A result, cleared with its scope.
class Reply {
public:
    // Holds nothing and is not Ok(): what Send returns when no answer came.
    Reply() = default;
    explicit Reply(PGresult* result) : result_(result) {}
    // PQclear takes null without harm, so empty and moved-from replies need no test.
    ~Reply() { Pq().clear(result_); }
    Reply(Reply&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    // Swapping hands the old result to `other`, whose destructor clears it; Send relies on this
    // when a later answer replaces an earlier one.
    Reply& operator=(Reply&& other) noexcept {
        std::swap(result_, other.result_);
        return *this;
    }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    // COPY IN counts as success because Copy starts by running its COPY statement through Exec;
    // PGRES_COPY_IN then means that the server waits for rows.
    bool Ok() const {
        if (!result_) return false;
        const ExecStatusType s = Pq().resultStatus(result_);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_COPY_IN;
    }
    int Rows() const { return result_ ? Pq().ntuples(result_) : 0; }
    // A null column reads as an empty string and so as 0. The row must exist: callers test Ok()
    // first, and Rows() where a query may find nothing.
    long long Int(int row, int column) const {
        return std::atoll(Pq().getvalue(result_, row, column));
    }
    bool Null(int row, int column) const { return Pq().getisnull(result_, row, column) != 0; }
    std::string Text(int row, int column) const { return Pq().getvalue(result_, row, column); }
    // The length is asked for because binary data may contain zero bytes. This fits a result
    // requested in binary form, as Original does; in text form bytea would arrive in its escaped
    // spelling.
    std::string Bytes(int row, int column) const {
        return {Pq().getvalue(result_, row, column),
                static_cast<std::size_t>(Pq().getlength(result_, row, column))};
    }
    long long Affected() const { return std::atoll(Pq().cmdTuples(result_)); }
    std::string Error() const { return result_ ? Pq().resultErrorMessage(result_) : std::string(); }

private:
    PGresult* result_ = nullptr;
};

using Clock = std::chrono::steady_clock;

// time, CO2, temperature and humidity from the columns at `at`.
MeasurementRecord Record(const Reply& rows, int row, int at) {
    // Times are held as unsigned seconds in a bigint but fill a signed 32-bit field, so 2147483648
    // turns negative here; casting back to uint32_t restores it, as CopyRows does.
    return {static_cast<std::int32_t>(rows.Int(row, at)),
            static_cast<std::uint16_t>(rows.Int(row, at + 1)),
            static_cast<std::uint16_t>(rows.Int(row, at + 2)),
            static_cast<std::uint16_t>(rows.Int(row, at + 3))};
}

// Reads the thirteen columns of KELVO_IMPORT_COLUMNS in that order, starting at `at`; a query that
// puts a column before them passes 1. The logger's name is not among them, so Imports fills it in.
ArchivedImport ImportRow(const Reply& rows, int row, int at) {
    ArchivedImport import;
    import.id = rows.Int(row, at);
    import.importedAt = rows.Int(row, at + 1);
    import.downloadTime = static_cast<std::uint32_t>(rows.Int(row, at + 2));
    import.startTime = static_cast<std::uint32_t>(rows.Int(row, at + 3));
    import.intervalS = static_cast<std::uint16_t>(rows.Int(row, at + 4));
    import.alarmPpm = static_cast<std::uint16_t>(rows.Int(row, at + 5));
    import.records = static_cast<int>(rows.Int(row, at + 6));
    import.first = static_cast<std::uint32_t>(rows.Int(row, at + 7));
    import.last = static_cast<std::uint32_t>(rows.Int(row, at + 8));
    import.sha256 = rows.Text(row, at + 9);
    import.rebuilt = rows.Text(row, at + 10) == "t";
    import.announced = static_cast<int>(rows.Int(row, at + 11));
    import.assumed = static_cast<int>(rows.Int(row, at + 12));
    return import;
}
// Spliced into queries that name the table i; the order must match ImportRow. Rows from before the
// announced column hold null there and report their own record count.
#define KELVO_IMPORT_COLUMNS                                                                    \
    "i.id, i.imported_at, i.download_time, i.start_time, i.interval_s, i.alarm_ppm, i.records," \
    " i.first_time, i.last_time, i.sha256, i.rebuilt, COALESCE(i.announced, i.records),"        \
    " i.assumed"

// Supplies the SQL behind RecordArchive over one libpq connection. Statements reach the server
// through Send, mostly by way of Query, Exec or Copy, and Error turns a failure into words. The
// connection carries one command at a time, so an object must not be used by two threads at once.
class PostgresArchive final : public RecordArchive {
public:
    // Takes ownership of `db`, which the destructor closes. `writable` is what the caller asked
    // for; Open may lower it. Open has to succeed before the archive is used.
    PostgresArchive(PGconn* db, bool writable, std::string location)
        : db_(db), writable_(writable), location_(std::move(location)) {}
    ~PostgresArchive() override { Pq().finish(db_); }

    Result Open() {
        // Without this mode PQflush could block on a server that stopped reading, out of reach of
        // the deadline.
        Pq().setnonblocking(db_, 1);
        // In milliseconds: 45000 for a statement, 20000 for a lock and, by default, 120000 for a
        // transaction left idle, after which the server ends the session and so frees the locks of
        // a client that vanished.
        const std::string limits = "SET client_min_messages = warning; SET statement_timeout = " +
                                   std::to_string(kStatementTimeoutS * 1000) +
                                   "; SET lock_timeout = " + std::to_string(kLockTimeoutS * 1000) +
                                   "; SET idle_in_transaction_session_timeout = " +
                                   std::to_string(AnswerTimeoutS() * 2000);
        if (!Exec(limits.c_str())) return Error("cannot be opened");
        // Before the privilege test below, which fails on a database without a readings table.
        if (Result migrated = Migrate(); !migrated) return migrated;
        if (writable_) {
            // A role that may only read lists, exports and computes; writing says so.
            Reply may(Query("SELECT has_table_privilege('readings', 'INSERT')", {}));
            if (!may.Ok()) return Error("cannot be opened");
            // This only lowers the access: an archive opened for reading is never raised to
            // writing here.
            writable_ = may.Text(0, 0) == "t";
        }
        return Result::Ok();
    }

    int SchemaVersion() override {
        int version = 0;
        // Zero is a version the upgrade starts from, so a version that cannot be read is given as
        // -1.
        return ReadSchemaVersion(version) ? version : -1;
    }
    bool Writable() const override { return writable_; }

    Result Loggers(std::vector<ArchivedLogger>& loggers) override {
        loggers.clear();
        // Comes from the figures kept in the row, so its cost does not grow with the readings. A
        // row without downloads, zone, room or building is left out, such as one LoggerId created
        // and nothing filled.
        Reply rows(
            Query("SELECT name, first_time, last_time, times, imports, alternatives, zone, room,"
                  " building FROM loggers WHERE imports > 0 OR zone <> '' OR room <> '' OR"
                  " building <> '' ORDER BY name",
                  {}));
        if (!rows.Ok()) return Error("cannot be read");
        // first_time and last_time are null for a logger without readings and arrive as 0.
        for (int i = 0; i < rows.Rows(); ++i)
            loggers.push_back({rows.Text(i, 0), static_cast<std::uint32_t>(rows.Int(i, 1)),
                               static_cast<std::uint32_t>(rows.Int(i, 2)), rows.Int(i, 3),
                               rows.Int(i, 4), rows.Int(i, 5), rows.Text(i, 6), rows.Text(i, 7),
                               rows.Text(i, 8)});
        return Result::Ok();
    }

    Result Imports(const std::string& logger, std::vector<ArchivedImport>& imports) override {
        imports.clear();
        // An empty name selects the downloads of all loggers. Another name is first put into its
        // storable form, as a text parameter cannot carry NUL or invalid UTF-8.
        Reply rows(Query("SELECT l.name, " KELVO_IMPORT_COLUMNS
                         " FROM imports i JOIN loggers l ON l.id = i.logger_id"
                         " WHERE $1 = '' OR l.name = $1 ORDER BY i.id",
                         {StorableLoggerName(logger)}));
        if (!rows.Ok()) return Error("cannot be read");
        for (int i = 0; i < rows.Rows(); ++i) {
            // Column 0 is the logger's name, so the import starts at column 1.
            imports.push_back(ImportRow(rows, i, 1));
            imports.back().logger = rows.Text(i, 0);
        }
        return Result::Ok();
    }

    Result Original(long long importId, std::string& bytes) override {
        // Asked for in binary, so that Bytes gets the stored bytes as they are.
        Reply rows(Query("SELECT bytes FROM originals WHERE import_id = $1",
                         {std::to_string(importId)}, true));
        if (!rows.Ok()) return Error("cannot be read");
        // An unknown id is a failure here, unlike in the lookups that answer with id 0.
        if (rows.Rows() != 1)
            return Result::Failure("The archive holds no download " + std::to_string(importId));
        bytes = rows.Bytes(0, 0);
        return Result::Ok();
    }

protected:
    // The advisory locks taken by LoggerId, when it may create, and by LastAudit last until the
    // transaction ends, so both count on an open transaction.
    Result BeginWrite() override {
        return Exec("BEGIN") ? Result::Ok() : Error("cannot be written");
    }
    Result EndWrite(bool commit) override {
        if (commit && Exec("COMMIT")) return Result::Ok();
        // The reason is taken before ROLLBACK, whose own outcome would replace the connection's
        // error message. Asked to roll back, the result is Ok whatever ROLLBACK answers.
        Result why = commit ? Error("cannot be written") : Result::Ok();
        // On a connection given up nothing can be sent; the server undoes the open transaction
        // when the session ends.
        if (!lost_) Exec("ROLLBACK");
        return why;
    }

    Result LoggerId(const std::string& name, bool create, long long& id) override {
        // Zero means no such logger; with `create` false that is an answer and not a failure.
        id = 0;
        if (create) {
            // Writers of one logger take turns, as they do in SQLite: the second then sees
            // what the first added and merges with it.
            if (!Query("SELECT pg_advisory_xact_lock(hashtext('kelvo logger ' || $1))", {name})
                     .Ok())
                return Error("is busy");
            // DO NOTHING returns no row for a name already there, so the id is read by the SELECT
            // below in both cases.
            if (!Query("INSERT INTO loggers(name) VALUES($1) ON CONFLICT (name) DO NOTHING", {name})
                     .Ok())
                return Error("cannot be written");
        }
        Reply found(Query("SELECT id FROM loggers WHERE name = $1", {name}));
        if (!found.Ok()) return Error("cannot be read");
        if (found.Rows() == 1) id = found.Int(0, 0);
        return Result::Ok();
    }

    Result FindImport(long long loggerId, const std::string& sha256, long long& id) override {
        id = 0;
        // At most one row can match, since the table is unique over logger and digest; 0 means
        // these bytes are new to this logger.
        Reply found(Query("SELECT id FROM imports WHERE logger_id = $1 AND sha256 = $2",
                          {std::to_string(loggerId), sha256}));
        if (!found.Ok()) return Error("cannot be read");
        if (found.Rows() == 1) id = found.Int(0, 0);
        return Result::Ok();
    }

    Result AddImport(long long loggerId, const ArchivedImport& row, std::string_view original,
                     long long& id) override {
        // added, unchanged and conflicts start at their default of 0 and are set by
        // SetImportFigures; imported_at is this machine's clock, not the server's.
        Reply added(
            Query("INSERT INTO imports(logger_id, imported_at, download_time,"
                  " start_time, interval_s, alarm_ppm, records, first_time, last_time,"
                  " sha256, rebuilt, announced, assumed) VALUES($1, $2, $3, $4, $5, $6, $7, $8,"
                  " $9, $10, $11, $12, $13) RETURNING id",
                  {std::to_string(loggerId), std::to_string(std::time(nullptr)),
                   std::to_string(row.downloadTime), std::to_string(row.startTime),
                   std::to_string(row.intervalS), std::to_string(row.alarmPpm),
                   std::to_string(row.records), std::to_string(row.first), std::to_string(row.last),
                   row.sha256, row.rebuilt ? "t" : "f", std::to_string(row.announced),
                   std::to_string(row.assumed)}));
        if (!added.Ok() || added.Rows() != 1) return Error("cannot be written");
        // The id made by the server ties the row to its bytes: originals references it, so this
        // row has to come first.
        id = added.Int(0, 0);
        // The bytes as a binary parameter: no escaping, no size growth.
        const std::string idText = std::to_string(id);
        const char* values[2] = {idText.c_str(), original.data()};
        // libpq ignores the length of a text parameter, hence the 0; the binary one needs it, as
        // the bytes may contain zeros.
        const int lengths[2] = {0, static_cast<int>(original.size())};
        const int formats[2] = {0, 1};
        // Goes to Send directly because Query passes text parameters only. The arrays live until
        // Send returns.
        if (!Send([&] {
                 return Pq().sendQueryParams(
                     db_, "INSERT INTO originals(import_id, bytes) VALUES($1, $2)", 2, nullptr,
                     values, lengths, formats, 0);
             }).Ok())
            return Error("cannot be written");
        return Result::Ok();
    }

    Result SetImportFigures(long long importId, const ImportReport& report) override {
        // An UPDATE that matches no row still succeeds, so an unknown id is not reported here.
        return Query("UPDATE imports SET added = $2, unchanged = $3, conflicts = $4 WHERE id = $1",
                     {std::to_string(importId), std::to_string(report.added),
                      std::to_string(report.unchanged), std::to_string(report.conflicts)})
                       .Ok()
                   ? Result::Ok()
                   : Error("cannot be written");
    }

    Result SetImportLogger(long long importId, long long loggerId) override {
        // Fails when the target logger already has a download with the same digest, because of
        // UNIQUE(logger_id, sha256); such a duplicate has to be dealt with before the move.
        return Query("UPDATE imports SET logger_id = $2 WHERE id = $1",
                     {std::to_string(importId), std::to_string(loggerId)})
                       .Ok()
                   ? Result::Ok()
                   : Error("cannot be written");
    }

    Result ImportById(long long importId, ArchivedImport& import, long long& loggerId) override {
        // loggerId stays 0 and `import` is left untouched when there is no such download.
        loggerId = 0;
        Reply rows(Query("SELECT i.logger_id, " KELVO_IMPORT_COLUMNS
                         " FROM imports i WHERE i.id = $1",
                         {std::to_string(importId)}));
        if (!rows.Ok()) return Error("cannot be read");
        if (rows.Rows() == 1) {
            loggerId = rows.Int(0, 0);
            import = ImportRow(rows, 0, 1);
        }
        return Result::Ok();
    }

    Result DropImport(long long importId) override {
        const std::string id = std::to_string(importId);
        // The bytes go first, as originals references imports and the server would refuse the
        // other order. Readings that name this download are not touched.
        return Query("DELETE FROM originals WHERE import_id = $1", {id}).Ok() &&
                       Query("DELETE FROM imports WHERE id = $1", {id}).Ok()
                   ? Result::Ok()
                   : Error("cannot be written");
    }

    Result RenameLogger(long long loggerId, const std::string& name) override {
        // Names are unique, so renaming to one already taken fails; it does not merge two loggers.
        return Query("UPDATE loggers SET name = $2 WHERE id = $1", {std::to_string(loggerId), name})
                       .Ok()
                   ? Result::Ok()
                   : Error("cannot be written");
    }

    Result SetLoggerZone(long long loggerId, const std::string& zone) override {
        // Changes the zone's text alone: `place` and `at` of the readings held stay as computed
        // before and have to be rewritten separately.
        return Query("UPDATE loggers SET zone = $2 WHERE id = $1", {std::to_string(loggerId), zone})
                       .Ok()
                   ? Result::Ok()
                   : Error("cannot be written");
    }

    Result LoggerZones(std::vector<std::pair<long long, std::string>>& zones) override {
        zones.clear();
        // Loggers with an empty zone, whose readings stand at wall-clock places, are left out.
        Reply rows(Query("SELECT id, zone FROM loggers WHERE zone <> ''", {}));
        if (!rows.Ok()) return Error("cannot be read");
        for (int i = 0; i < rows.Rows(); ++i) zones.emplace_back(rows.Int(i, 0), rows.Text(i, 1));
        return Result::Ok();
    }

    Result SetLoggerPlace(long long loggerId, const LoggerPlace& place) override {
        return Query("UPDATE loggers SET room = $2, building = $3 WHERE id = $1",
                     {std::to_string(loggerId), place.room, place.building})
                       .Ok()
                   ? Result::Ok()
                   : Error("cannot be written");
    }

    Result LoggerPlaceOf(long long loggerId, LoggerPlace& place) override {
        place = {};
        Reply row(
            Query("SELECT room, building FROM loggers WHERE id = $1", {std::to_string(loggerId)}));
        if (!row.Ok()) return Error("cannot be read");
        // A missing logger gives empty texts, the same as one whose place was never set.
        if (row.Rows() == 1) place = {row.Text(0, 0), row.Text(0, 1)};
        return Result::Ok();
    }

    Result LoggerZone(long long loggerId, std::string& zone) override {
        zone.clear();
        Reply row(Query("SELECT zone FROM loggers WHERE id = $1", {std::to_string(loggerId)}));
        if (!row.Ok()) return Error("cannot be read");
        // No row leaves the zone empty, which reads as not known.
        if (row.Rows() == 1) zone = row.Text(0, 0);
        return Result::Ok();
    }

    Result ChosenReadings(long long loggerId, std::uint32_t from, std::uint32_t to,
                          std::int64_t after, std::size_t limit,
                          std::vector<HeldReading>& readings) override {
        // Returns one page in order of place: pass the last place received as `after` for the next
        // page. With from 1000000 and to 1003600 the key is searched from 913600 to 1090000, and
        // the test on time then drops what lies outside the asked span.
        readings.clear();
        // The place lies within a day of the wall time: bounding it lets the key's order serve.
        Reply rows(Query(
            "SELECT time, co2, temperature, humidity, import_id, place, at IS NOT NULL, shared"
            " FROM readings WHERE logger_id = $1 AND place > $5 AND place BETWEEN $2::bigint - $6"
            " AND $3::bigint + $6 AND time BETWEEN $2 AND $3 AND chosen ORDER BY place"
            " LIMIT $4",
            {std::to_string(loggerId), std::to_string(from), std::to_string(to),
             std::to_string(limit), std::to_string(after), std::to_string(kPlaceFromWallClock)}));
        if (!rows.Ok()) return Error("cannot be read");
        readings.reserve(static_cast<std::size_t>(rows.Rows()));
        // rank is not selected and is given as 0, and chosen is true by the query's condition;
        // such rows are for showing, not for writing back.
        for (int i = 0; i < rows.Rows(); ++i)
            readings.push_back({Record(rows, i, 0), rows.Int(i, 5), rows.Text(i, 6) == "t", 0,
                                rows.Int(i, 4), true, rows.Text(i, 7) == "t"});
        return Result::Ok();
    }

    Result AlternativeReadings(long long loggerId,
                               std::vector<AlternativeReading>& readings) override {
        // The inner query finds places holding a reading that was not chosen; the outer one
        // returns the whole group, including the chosen one, newest rank first.
        Reply rows(
            Query("SELECT r.time, r.co2, r.temperature, r.humidity, r.chosen, r.import_id,"
                  " i.download_time FROM readings r JOIN imports i ON i.id = r.import_id"
                  " WHERE r.logger_id = $1 AND r.place IN (SELECT place FROM readings WHERE"
                  " logger_id = $1 AND NOT chosen) ORDER BY r.place, r.rank DESC",
                  {std::to_string(loggerId)}));
        if (!rows.Ok()) return Error("cannot be read");
        for (int i = 0; i < rows.Rows(); ++i)
            readings.push_back({Record(rows, i, 0), rows.Text(i, 4) == "t", rows.Int(i, 5),
                                static_cast<std::uint32_t>(rows.Int(i, 6))});
        return Result::Ok();
    }

    Result ImportsOfLogger(long long loggerId, std::vector<ArchivedImport>& imports) override {
        imports.clear();
        // Ids ascend in the order of adding, which need not be the order of download times.
        Reply rows(Query("SELECT " KELVO_IMPORT_COLUMNS
                         " FROM imports i WHERE i.logger_id = $1 ORDER BY i.id",
                         {std::to_string(loggerId)}));
        if (!rows.Ok()) return Error("cannot be read");
        for (int i = 0; i < rows.Rows(); ++i) imports.push_back(ImportRow(rows, i, 0));
        return Result::Ok();
    }

    Result HeldReadings(long long loggerId, std::int64_t first, std::int64_t last,
                        std::vector<HeldReading>& held) override {
        // Both ends are included and readings not chosen come along, since a merge must see the
        // alternatives at a place. The rows have no set order.
        held.clear();
        Reply rows(Query(
            "SELECT time, co2, temperature, humidity, rank, import_id, chosen, place, at IS NOT"
            " NULL, shared FROM readings WHERE logger_id = $1 AND place BETWEEN $2 AND $3",
            {std::to_string(loggerId), std::to_string(first), std::to_string(last)}));
        if (!rows.Ok()) return Error("cannot be read");
        held.reserve(static_cast<std::size_t>(rows.Rows()));
        for (int i = 0; i < rows.Rows(); ++i)
            held.push_back({Record(rows, i, 0), rows.Int(i, 7), rows.Text(i, 8) == "t",
                            rows.Int(i, 4), rows.Int(i, 5), rows.Text(i, 6) == "t",
                            rows.Text(i, 9) == "t"});
        return Result::Ok();
    }

    Result WriteReadings(long long loggerId, const std::vector<HeldReading>& readings,
                         bool allNew) override {
        // Nothing to write also means no scratch table and no round trip.
        if (readings.empty()) return Result::Ok();
        // Nothing held in their span (a logger's first download, a new stretch of time): straight
        // in by COPY.
        if (allNew)
            return Copy(
                       "COPY readings(place, time, co2, temperature, humidity, at, rank,"
                       " import_id, chosen, shared, logger_id) FROM STDIN",
                       CopyRows(readings, LoggerColumn(loggerId)))
                       ? Result::Ok()
                       : Error("cannot be written");
        // Else by COPY into a scratch table, then one statement: row-by-row statements to a
        // server cost a round trip each.
        if (!Exec("CREATE TEMP TABLE IF NOT EXISTS incoming(place bigint NOT NULL, time bigint"
                  " NOT NULL, co2 integer NOT NULL, temperature integer NOT NULL, humidity"
                  " integer NOT NULL, at bigint, rank bigint NOT NULL, import_id bigint NOT NULL,"
                  " chosen boolean NOT NULL, shared boolean NOT NULL) ON COMMIT DELETE ROWS;"
                  " TRUNCATE incoming"))
            return Error("cannot be written");
        // The columns of incoming must stand in the order CopyRows writes them; with the empty
        // tail logger_id is left out and supplied by the statement below. TRUNCATE has removed
        // rows left by an earlier call in this transaction.
        if (!Copy("COPY incoming FROM STDIN", CopyRows(readings, "")))
            return Error("cannot be written");
        // A reading already held keeps its row and takes the new rank, download and flags; `time`
        // and `at` stay as first written. `readings` may contain a key only once: DO UPDATE
        // refuses to change one row twice in a statement.
        if (!Query("INSERT INTO readings(logger_id, place, time, co2, temperature, humidity, at,"
                   " rank, import_id, chosen, shared) SELECT $1, place, time, co2, temperature,"
                   " humidity, at, rank, import_id, chosen, shared FROM incoming ON CONFLICT"
                   " (logger_id, place, co2, temperature, humidity) DO UPDATE SET rank ="
                   " excluded.rank, import_id = excluded.import_id, chosen = excluded.chosen,"
                   " shared = excluded.shared",
                   {std::to_string(loggerId)})
                 .Ok())
            return Error("cannot be written");
        return Result::Ok();
    }

    Result DropReadings(long long loggerId) override {
        // The figures in the logger's row are not touched, so they no longer fit until they are
        // reset or changed as well.
        return Query("DELETE FROM readings WHERE logger_id = $1", {std::to_string(loggerId)}).Ok()
                   ? Result::Ok()
                   : Error("cannot be written");
    }

    Result DropLogger(long long loggerId) override {
        // Downloads, notes and calibrations that still reference the logger make this fail.
        // Readings carry no foreign key: any left would stay behind without an owner, so they must
        // be moved or dropped first.
        return Query("DELETE FROM loggers WHERE id = $1", {std::to_string(loggerId)}).Ok()
                   ? Result::Ok()
                   : Error("cannot be written");
    }

    Result LastAudit(long long& seq, std::string& hash) override {
        // An empty trail gives 0 and the genesis hash, so that the first entry can start at 1 and
        // chain like the others.
        seq = 0;
        hash = kAuditGenesis;
        // One chain for all writers: each appends in turn, to the end the one before left.
        if (!Query("SELECT pg_advisory_xact_lock(hashtext('kelvo audit trail'))", {}).Ok())
            return Error("cannot be written");
        // Read after the lock is granted, and the lock is held to the end of the transaction: the
        // entry returned stays the last until this writer commits.
        Reply last(Query("SELECT seq, hash FROM audit ORDER BY seq DESC LIMIT 1", {}));
        if (!last.Ok()) return Error("cannot be read");
        if (last.Rows() > 0) {
            seq = last.Int(0, 0);
            hash = last.Text(0, 1);
        }
        return Result::Ok();
    }

    Result InsertAudit(const AuditEntry& e) override {
        // Stores the entry as given: seq, prev and hash are already worked out. The primary key on
        // seq refuses a second entry with the same number.
        return Query(
                   "INSERT INTO audit(seq, at, who, action, object, before, after, why,"
                   " readings, prev, hash) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
                   {std::to_string(e.seq), std::to_string(e.at), e.who, e.action, e.object,
                    e.before, e.after, e.why, e.readings, e.prev, e.hash})
                       .Ok()
                   ? Result::Ok()
                   : Error("cannot be written");
    }

    Result AuditTrail(std::vector<AuditEntry>& entries) override {
        entries.clear();
        // Oldest first, the order VerifyAuditChain and LatestReadingDigests need. The columns
        // follow the order of AuditEntry's fields, which the braces below fill by position.
        Reply all(
            Query("SELECT seq, at, who, action, object, before, after, why, readings, prev,"
                  " hash FROM audit ORDER BY seq",
                  {}));
        if (!all.Ok()) return Error("cannot be read");
        for (int r = 0; r < all.Rows(); ++r)
            entries.push_back({all.Int(r, 0), all.Int(r, 1), all.Text(r, 2), all.Text(r, 3),
                               all.Text(r, 4), all.Text(r, 5), all.Text(r, 6), all.Text(r, 7),
                               all.Text(r, 8), all.Text(r, 9), all.Text(r, 10)});
        return Result::Ok();
    }

    Result InsertNote(long long loggerId, const ArchivedNote& n, long long& id) override {
        Reply added(
            Query("INSERT INTO notes(logger_id, from_time, to_time, text, author, written)"
                  " VALUES($1, $2, $3, $4, $5, $6) RETURNING id",
                  {std::to_string(loggerId), std::to_string(n.from), std::to_string(n.to), n.text,
                   n.author, std::to_string(n.written)}));
        if (!added.Ok() || added.Rows() != 1) return Error("cannot be written");
        id = added.Int(0, 0);
        return Result::Ok();
    }

    Result NotesIn(long long loggerId, std::uint32_t from, std::uint32_t to,
                   std::vector<ArchivedNote>& notes) override {
        // Finds notes that overlap the span, ends included: for 100 to 200, a note from 50 to 100
        // counts and one from 201 does not. Logger 0 asks for all loggers.
        Reply rows(
            Query("SELECT n.id, l.name, n.from_time, n.to_time, n.text, n.author, n.written"
                  " FROM notes n JOIN loggers l ON l.id = n.logger_id WHERE ($1 = 0 OR"
                  " n.logger_id = $1) AND n.to_time >= $2 AND n.from_time <= $3"
                  " ORDER BY n.from_time, n.id",
                  {std::to_string(loggerId), std::to_string(from), std::to_string(to)}));
        if (!rows.Ok()) return Error("cannot be read");
        for (int r = 0; r < rows.Rows(); ++r)
            notes.push_back({rows.Int(r, 0), rows.Text(r, 1),
                             static_cast<std::uint32_t>(rows.Int(r, 2)),
                             static_cast<std::uint32_t>(rows.Int(r, 3)), rows.Text(r, 4),
                             rows.Text(r, 5), rows.Int(r, 6)});
        return Result::Ok();
    }

    Result MoveNotes(long long fromId, long long toId) override {
        // Calibrations move together with the notes: both reference loggers, and rows left behind
        // would keep DropLogger from removing the old one.
        for (const char* sql : {"UPDATE notes SET logger_id = $2 WHERE logger_id = $1",
                                "UPDATE calibrations SET logger_id = $2 WHERE logger_id = $1"})
            if (!Query(sql, {std::to_string(fromId), std::to_string(toId)}).Ok())
                return Error("cannot be written");
        return Result::Ok();
    }

    Result InsertCalibration(long long loggerId, const CalibrationColumns& c,
                             long long& id) override {
        // offset is quoted because it is a reserved word in PostgreSQL. Points, offset and gain
        // are sent as the texts they came in, so no rounding takes place.
        Reply added(
            Query("INSERT INTO calibrations(logger_id, channel, calibrated, reference, certificate,"
                  " points, \"offset\", gain, valid_from, due, author, written)"
                  " VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) RETURNING id",
                  {std::to_string(loggerId), c.channel, std::to_string(c.calibrated), c.reference,
                   c.certificate, c.points, c.offset, c.gain, std::to_string(c.validFrom),
                   std::to_string(c.due), c.author, std::to_string(c.written)}));
        if (!added.Ok() || added.Rows() != 1) return Error("cannot be written");
        id = added.Int(0, 0);
        return Result::Ok();
    }

    Result CalibrationsIn(long long loggerId, std::vector<CalibrationColumns>& out) override {
        // Logger 0 selects the calibrations of all loggers. Rows are appended to `out` in the
        // order of their ids.
        Reply rows(Query(
            "SELECT c.id, l.name, c.channel, c.calibrated, c.reference, c.certificate, c.points,"
            " c.\"offset\", c.gain, c.valid_from, c.due, c.author, c.written FROM calibrations c"
            " JOIN loggers l ON l.id = c.logger_id WHERE $1 = 0 OR c.logger_id = $1"
            " ORDER BY c.id",
            {std::to_string(loggerId)}));
        if (!rows.Ok()) return Error("cannot be read");
        for (int r = 0; r < rows.Rows(); ++r)
            out.push_back({rows.Int(r, 0), rows.Text(r, 1), rows.Text(r, 2), rows.Int(r, 3),
                           rows.Text(r, 4), rows.Text(r, 5), rows.Text(r, 6), rows.Text(r, 7),
                           rows.Text(r, 8), rows.Int(r, 9), rows.Int(r, 10), rows.Text(r, 11),
                           rows.Int(r, 12)});
        return Result::Ok();
    }

    Result DeleteCalibration(long long id) override {
        // Deleting an id that does not exist succeeds too.
        return Query("DELETE FROM calibrations WHERE id = $1", {std::to_string(id)}).Ok()
                   ? Result::Ok()
                   : Error("cannot be written");
    }

    // The server's role: who the server lets make the change.
    std::string Actor() override {
        if (role_.empty()) {
            Reply who(Query("SELECT current_user", {}));
            // If the server does not answer, the local user's name stands in and is kept for the
            // rest of the connection.
            role_ = who.Ok() && who.Rows() > 0 ? who.Text(0, 0) : OperatingSystemUser();
        }
        return role_;
    }

    Result AddLoggerFigures(long long loggerId, const LoggerFigures& change) override {
        // Adds differences, so a negative count takes away. The span can only widen: with
        // first_time 500 a change of 300 gives 300 and one of 700 leaves 500; to shrink it,
        // ResetLoggerFigures comes first. COALESCE covers a logger whose span is still null. When
        // `any` is false the first and last sent are ignored.
        return Query(
                   "UPDATE loggers SET times = times + $2, alternatives = alternatives + $3,"
                   " imports = imports + $4,"
                   " first_time = CASE WHEN $5 THEN LEAST(COALESCE(first_time, $6::bigint),"
                   " $6::bigint) ELSE first_time END,"
                   " last_time = CASE WHEN $5 THEN GREATEST(COALESCE(last_time, $7::bigint),"
                   " $7::bigint) ELSE last_time END WHERE id = $1",
                   {std::to_string(loggerId), std::to_string(change.times),
                    std::to_string(change.alternatives), std::to_string(change.imports),
                    change.any ? "t" : "f", std::to_string(change.first),
                    std::to_string(change.last)})
                       .Ok()
                   ? Result::Ok()
                   : Error("cannot be written");
    }

    Result ResetLoggerFigures(long long loggerId) override {
        // The span goes to null, not 0, so that the next AddLoggerFigures starts it afresh rather
        // than reaching back to 0.
        return Query(
                   "UPDATE loggers SET times = 0, alternatives = 0, imports = 0,"
                   " first_time = NULL, last_time = NULL WHERE id = $1",
                   {std::to_string(loggerId)})
                       .Ok()
                   ? Result::Ok()
                   : Error("cannot be written");
    }

private:
    // Sends with `send`, then waits for the answer within the deadline. A server that does not
    // answer in time is given up for this connection: nothing more is sent on it.
    template <typename SendFunction>
    Reply Send(SendFunction send) {
        // Once an answer was missed, a late one could be taken for the answer to a later command,
        // so nothing more is sent.
        if (lost_) return Reply();
        if (!send() || !Flush()) return Reply();
        // One deadline for the whole answer, counted from the moment the command has left; Flush
        // has used its own before.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(AnswerTimeoutS());
        Reply first;
        bool have = false;
        for (;;) {
            // PQgetResult would block while a result is incomplete, so input is taken in under the
            // deadline until libpq has enough.
            while (Pq().isBusy(db_)) {
                if (!Wait(POLLIN, deadline)) return Reply();
                if (!Pq().consumeInput(db_)) return Reply();
            }
            PGresult* next = Pq().getResult(db_);
            // Null marks the end of the command. libpq accepts no new command before it was
            // fetched, which is why the loop reads on after an error.
            if (!next) break;
            Reply reply(next);
            const ExecStatusType status = Pq().resultStatus(next);
            // Must leave before the null result: the server now waits for rows, and Copy sends
            // them and collects the rest.
            if (status == PGRES_COPY_IN) return reply;
            // Of several statements, the first failure or else the last answer counts.
            if (!have || (first.Ok() && !reply.Ok())) {
                // For answers Ok, Ok, failure the first two replace each other and the failure
                // stays; whatever follows a failure is cleared with its scope.
                first = std::move(reply);
                have = true;
            } else if (first.Ok()) {
                first = std::move(reply);
            }
        }
        return first;
    }

    // Runs one statement: the parameter form of libpq takes no more. Parameters travel apart from
    // the SQL, so names and notes need no quoting.
    Reply Query(const char* sql, const std::vector<std::string>& params, bool binary = false) {
        std::vector<const char*> values;
        values.reserve(params.size());
        // These point into `params`, which has to outlive the send; a NUL would end a value early.
        for (const std::string& p : params) values.push_back(p.c_str());
        return Send([&] {
            // No types are given, so the server infers them from their use, and the SQL casts
            // where that needs help, as in $2::bigint. The last argument asks for binary results.
            return Pq().sendQueryParams(db_, sql, static_cast<int>(values.size()), nullptr,
                                        values.data(), nullptr, nullptr, binary ? 1 : 0);
        });
    }

    bool Exec(const char* sql) {
        // The simple form accepts several statements split by semicolons, which the schema scripts
        // need. Outside a BEGIN the server runs such a batch as one transaction.
        return Send([&] { return Pq().sendQuery(db_, sql); }).Ok();
    }

    // Waits for the socket; false (and the connection given up) when the deadline passes.
    bool Wait(short events, Clock::time_point deadline) {
        // May be zero or negative once the deadline has passed; poll would take a negative number
        // as no limit at all, so that case is caught below before the call.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd{Pq().socket(db_), events, 0};
        if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0) {
            if (fd.revents == 0) lost_ = true;
            return !lost_;
        }
        return true;
    }

    bool Flush() {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(AnswerTimeoutS());
        for (;;) {
            const int left = Pq().flush(db_);
            // 0 means that everything has gone to the socket, 1 that some is left and -1 an error.
            if (left == 0) return true;
            // Waits for reading as well: a server busy sending to us may take nothing until its
            // output is drained, and both sides would wait for each other.
            if (left < 0 || !Wait(POLLOUT | POLLIN, deadline)) return false;
            if (!Pq().consumeInput(db_)) return false;
        }
    }

    // The logger's id as a last column of COPY rows. Appended: GCC 12 at -O3 warns falsely about
    // a literal joined to a temporary.
    static std::string LoggerColumn(long long loggerId) {
        // Begins with the separator, as CopyRows puts the tail straight after the last field; the
        // COPY for new rows lists logger_id last to match.
        std::string column = "\t";
        column += std::to_string(loggerId);
        return column;
    }

    // Readings as COPY text rows: place, time, values, instant, rank, download, choice, shared,
    // then `tail`. Numbers go straight into the text: no string per field.
    static std::string CopyRows(const std::vector<HeldReading>& readings, const std::string& tail) {
        std::string rows;
        // An estimate of 80 characters per row, to avoid growing the text again and again; longer
        // rows still fit by growth.
        rows.reserve(readings.size() * (80 + tail.size()));
        // Room for any 64-bit number: the longest, -9223372036854775808, takes 20 characters.
        // to_chars adds no terminator, so the end pointer marks the length.
        char field[24];
        const auto put = [&](auto value, char after) {
            const auto end = std::to_chars(field, field + sizeof field, value).ptr;
            rows.append(field, end);
            rows += after;
        };
        for (const HeldReading& r : readings) {
            put(r.place, '\t');
            // Unsigned, so that times past 2147483647 do not go in as negative numbers; Record
            // turns them back.
            put(static_cast<std::uint32_t>(r.record.time), '\t');
            put(r.record.co2, '\t');
            put(r.record.temperature, '\t');
            put(r.record.humidity, '\t');
            // `at` repeats the place where that is an instant; \N is null in COPY's text format,
            // and keeps the row out of the readings_at index.
            if (r.hasInstant)
                put(r.place, '\t');
            else
                rows += "\\N\t";
            put(r.rank, '\t');
            put(r.importId, '\t');
            // No tab follows the last flag: `tail` brings its own, or is empty for the scratch
            // table.
            rows += r.chosen ? 't' : 'f';
            rows += r.shared ? "\tt" : "\tf";
            rows += tail;
            rows += '\n';
        }
        return rows;
    }

    // Sends COPY text rows.
    bool Copy(const char* sql, const std::string& rows) {
        // Exec returns as soon as the server is ready for rows.
        if (!Exec(sql)) return false;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(AnswerTimeoutS());
        int sent;
        // 0 means that the rows could not be queued yet and the same call has to be repeated once
        // the socket can be written; 1 means queued, -1 an error.
        while ((sent = Pq().putCopyData(db_, rows.data(), static_cast<int>(rows.size()))) == 0)
            if (!Wait(POLLOUT, deadline)) return false;
        if (sent < 0) return false;
        // A null message ends the data normally; a text here would make the server fail the COPY.
        while ((sent = Pq().putCopyEnd(db_, nullptr)) == 0)
            if (!Wait(POLLOUT, deadline)) return false;
        if (sent < 0) return false;
        // Sends nothing itself: Send then flushes what is queued and reads the COPY's outcome up
        // to the null result, which is where a duplicate key shows.
        return Send([] { return 1; }).Ok();
    }

    Result Error(const char* what) const {
        // Checked first: after a timeout libpq has no message that tells of it.
        if (lost_)
            return Result::Failure(std::string("The archive ") + what + ": the server " +
                                   "did not answer within " + std::to_string(AnswerTimeoutS()) +
                                   " s (is it running, and is the network up?)");
        // The message belongs to the connection's latest operation, so Error has to be called
        // before another statement is sent.
        std::string message = Pq().errorMessage(db_);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        // Such a refusal also carries EACCES, so that it can be told from other failures without
        // reading the text.
        const bool denied = message.find("permission denied") != std::string::npos;
        if (denied) message += " (this needs write access to the archive)";
        return Result::Failure(
            std::string("The archive ") + what + ": " + MaskSecrets(message, location_),
            denied ? EACCES : 0);
    }

    Result Migrate() {
        // to_regclass gives null for a missing table instead of an error, so a fresh database is
        // told apart from one that cannot be read.
        Reply versioned(Query("SELECT to_regclass('kelvo_schema') IS NOT NULL", {}));
        if (!versioned.Ok()) return Error("cannot be opened");
        // Stays 0 without a version table, which sends an empty database down the same path as an
        // old one.
        int seen = 0;
        if (versioned.Text(0, 0) == "t" && !ReadSchemaVersion(seen)) return Unreadable();
        // Refused before anything is written, as the layout of a later version is not known here.
        if (seen > kArchiveSchemaVersion)
            return Result::Failure("The archive was made by a newer version of this program");
        if (seen == kArchiveSchemaVersion) return Result::Ok();  // nothing written: a reader may
        // A reader whose role may write brings it up to date as a write would.
        if (!writable_ && !MayUpgrade()) {
            // Only to name someone who can help: if the owner cannot be found, the message goes
            // without.
            Reply owner(
                Query("SELECT tableowner FROM pg_catalog.pg_tables WHERE tablename ="
                      " 'kelvo_schema' AND schemaname = current_schema()",
                      {}));
            const std::string who = owner.Ok() && owner.Rows() == 1
                                        ? " (such as its owner, role " + owner.Text(0, 0) + ")"
                                        : std::string();
            return Result::Failure(
                "The archive was made by an older version of this program and is brought up to "
                "date by the first kelvo-cli archive command (such as kelvo-cli archive list) "
                "that a role which may write it runs" +
                who);
        }
        // DDL is transactional in PostgreSQL, so a failure at any step takes back the tables, the
        // moved records and the version together.
        if (!Exec("BEGIN")) return Error("cannot be opened");
        Result done = UpgradeUnderLock();
        if (done && !Exec("COMMIT")) done = Error("cannot be brought up to date");
        if (!done && !lost_) Exec("ROLLBACK");
        return done;
    }

    bool ReadSchemaVersion(int& version) {
        Reply row(Query("SELECT version FROM kelvo_schema", {}));
        // One row is expected; none or several count as unreadable, since neither tells a version.
        if (!row.Ok() || row.Rows() != 1) return false;
        version = static_cast<int>(row.Int(0, 0));
        return true;
    }

    // A role that may read the tables but not the schema's version is missing a grant: saying so
    // beats reading it as an archive of version 0.
    Result Unreadable() {
        std::string message = Pq().errorMessage(db_);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        return Result::Failure(
            "The archive cannot be read: " + MaskSecrets(message, location_) +
            " (a role that reads it needs SELECT on kelvo_schema, loggers, imports, readings and "
            "originals; the archive's schema document gives the grants)");
    }

    bool MayUpgrade() {
        // UPDATE on the version table stands for the right to upgrade, as the last step of an
        // upgrade writes there. Without that table the query fails and the answer is no.
        Reply may(Query("SELECT has_table_privilege('kelvo_schema', 'UPDATE')", {}));
        return may.Ok() && may.Rows() == 1 && may.Text(0, 0) == "t";
    }

    Result UpgradeUnderLock() {
        // Held until the transaction ends, so a second program waits here until the first has
        // committed, then finds the version current and leaves below.
        if (!Query("SELECT pg_advisory_xact_lock($1)", {std::to_string(kMigrationLock)}).Ok())
            return Error("cannot be opened");
        // Read again under the lock: another program may have brought it up to date meanwhile.
        // From pg_class itself: the name lookup of to_regclass may not have seen that yet.
        Reply table(
            Query("SELECT EXISTS(SELECT 1 FROM pg_catalog.pg_class WHERE relname ="
                  " 'kelvo_schema' AND relnamespace = current_schema()::regnamespace)",
                  {}));
        if (!table.Ok()) return Error("cannot be opened");
        const bool versioned = table.Text(0, 0) == "t";
        int version = 0;
        if (versioned && !ReadSchemaVersion(version)) return Unreadable();
        if (version > kArchiveSchemaVersion)
            return Result::Failure("The archive was made by a newer version of this program");
        if (version == kArchiveSchemaVersion) return Result::Ok();
        // The row starts at 0 so that the UPDATE at the end has something to change.
        if (!versioned && !Exec("CREATE TABLE kelvo_schema(version integer NOT NULL);"
                                "INSERT INTO kelvo_schema VALUES(0)"))
            return Error("cannot be brought up to date");
        // UpgradeToV3 runs kTablesV4 itself, so that script runs here only for a database at
        // exactly version 3; running it twice would fail at its first ADD COLUMN.
        if (version < 3) {
            if (Result tables = UpgradeToV3(version); !tables) return tables;
        } else if (version < 4 && !Exec(kTablesV4)) {
            return Error("cannot be brought up to date");
        }
        if (version < 5 && !Exec(kPlacesV5)) return Error("cannot be brought up to date");
        // These steps use the tables of version 4 and run for versions 0 to 3; the function
        // replaces the one kTablesV3 made.
        if (version < 4) {
            if (!Exec(kInstantFunctionV4)) return Error("cannot be brought up to date");
            if (Result zones = PlaceZonedLoggers(); !zones) return zones;
        }
        if (version < 6) {
            // The table must exist before BeginAuditTrail runs, and both come after the steps that
            // move readings.
            if (!Exec(kAuditV6)) return Error("cannot be brought up to date");
            if (Result begun = BeginAuditTrail(); !begun) return begun;
        }
        if (version < 7 && !Exec(kNotesV7)) return Error("cannot be brought up to date");
        if (version < 8 && !Exec(kCalibrationsV8)) return Error("cannot be brought up to date");
        // Stamped last, in the same transaction: a database is never marked with a version whose
        // tables it lacks.
        const std::string stamp =
            "UPDATE kelvo_schema SET version = " + std::to_string(kArchiveSchemaVersion);
        if (!Exec(stamp.c_str())) return Error("cannot be brought up to date");
        return Result::Ok();
    }

    // Builds the old layout step by step even for an empty database, then moves it: version 0 runs
    // kSchemaV1 and kMigrateV1ToV2, version 1 the second alone, version 2 neither. From there one
    // path serves them all.
    Result UpgradeToV3(int version) {
        bool ok = true;
        if (version < 1) ok = Exec(kSchemaV1);
        if (ok && version < 2) ok = Exec(kMigrateV1ToV2);
        // The old tables step aside because kTablesV3 creates `imports` again. The names of their
        // primary keys and sequence are freed too, since PostgreSQL keeps indexes and sequences in
        // the same namespace as tables. kTablesV4 follows before the records are moved, so these
        // are written once, in the later form.
        if (ok)
            ok = Exec(
                     "ALTER TABLE imports RENAME TO imports_v2; ALTER TABLE records RENAME TO"
                     " records_v2; ALTER TABLE imports_v2 RENAME CONSTRAINT imports_pkey TO"
                     " imports_v2_pkey; ALTER TABLE records_v2 RENAME CONSTRAINT records_pkey TO"
                     " records_v2_pkey; ALTER SEQUENCE imports_id_seq RENAME TO"
                     " imports_v2_id_seq") &&
                 Exec(kTablesV3) && Exec(kTablesV4);
        if (!ok) return Error("cannot be brought up to date");
        if (Result moved = ImportLegacy(); !moved) return moved;
        // Dropped only once their rows are carried over; imports_v2 takes its sequence with it.
        if (!Exec("DROP TABLE records_v2; DROP TABLE imports_v2"))
            return Error("cannot be brought up to date");
        return Result::Ok();
    }

    Result ImportLegacy() {
        // Read whole into memory in the query's order, on which the grouping of rows into
        // downloads depends.
        Reply rows(Query(kLegacyRecordsQuery, {}));
        if (!rows.Ok()) return Error("cannot be brought up to date");
        std::vector<LegacyDownload> downloads;
        for (int i = 0; i < rows.Rows(); ++i) {
            long long row[9];
            // The count must match the nine columns of kLegacyRecordsQuery; the columns a missing
            // download leaves null are wrapped in COALESCE there.
            for (int c = 0; c < 9; ++c) row[c] = rows.Int(i, c);
            AddLegacyRow(downloads, row);
        }
        // Downloads without records do not show up in the query above, so they are fetched
        // separately; their rows have six numbers.
        Reply empty(Query(kLegacyEmptyDownloadsQuery, {}));
        if (!empty.Ok()) return Error("cannot be brought up to date");
        for (int i = 0; i < empty.Rows(); ++i) {
            long long row[6];
            for (int c = 0; c < 6; ++c) row[c] = empty.Int(i, c);
            AddLegacyEmptyDownload(downloads, row);
        }
        return ImportLegacyDownloads(downloads);
    }

    // Owned; closed by the destructor.
    PGconn* db_;
    // Set from the access asked for and lowered by Open.
    bool writable_;
    // Set by Wait and never cleared: going on takes a new connection, and so a new object.
    bool lost_ = false;
    // Kept for MaskSecrets, which gets it together with the server's messages.
    std::string location_;
    std::string role_;  // current_user, read once
};

// The location with the limits every connection has, unless it names its own.
std::string Bounded(const std::string& location, bool uri) {
    // With 10 s idle, probes 5 s apart and 3 probes, a dead peer is noticed after about 10 + 3 * 5
    // = 25 s of silence. tcp_user_timeout is in milliseconds: 60 s gives 60000.
    const std::pair<const char*, std::string> limits[] = {
        {"connect_timeout", std::to_string(kConnectTimeoutS)},
        {"keepalives", "1"},
        {"keepalives_idle", "10"},
        {"keepalives_interval", "5"},
        {"keepalives_count", "3"},
        {"tcp_user_timeout", std::to_string(AnswerTimeoutS() * 1000)},
    };
    std::string bounded = location;
    for (const auto& [key, value] : limits) {
        // The '=' is part of the search, so a location naming keepalives_idle=30 does not pass for
        // one that names keepalives.
        if (location.find(std::string(key) + "=") != std::string::npos) continue;
        // A URI takes parameters after one '?' and then after '&'; the key=value form takes them
        // after spaces. A URI without parameters goes on with ?connect_timeout=10&keepalives=1.
        if (uri)
            bounded += bounded.find('?') == std::string::npos ? '?' : '&';
        else
            bounded += ' ';
        bounded += key;
        bounded += '=';
        bounded += value;
    }
    return bounded;
}

}  // namespace

// Versions 1 and 3 are complete schemas for an empty database; version 2 is the step to run on top
// of 1. Other numbers, 4 and up included, give an empty text.
const char* PostgresArchiveSchema(int version) {
    // Static, because the pointer returned has to stay valid. kTablesV3 alters `loggers`, so the
    // table is made in front of it.
    static const std::string v3 =
        std::string("CREATE TABLE loggers(id bigserial PRIMARY KEY, name text NOT NULL UNIQUE);") +
        kTablesV3;
    return version == 1   ? kSchemaV1
           : version == 2 ? kMigrateV1ToV2
           : version == 3 ? v3.c_str()
                          : "";
}

std::unique_ptr<RecordArchive> OpenPostgresArchive(const std::string& location,
                                                   ArchiveAccess access, Result& why) {
    // First of all: the calls below go through pointers that this fills.
    if (!LoadLibPq(why)) return nullptr;
    // libpq takes a URI or key=value pairs; Bounded needs to know which, as they add parameters
    // differently.
    const bool uri =
        location.rfind("postgres", 0) == 0 && location.find("://") != std::string::npos;
    PGconn* db = Pq().connectdb(Bounded(location, uri).c_str());
    // PQconnectdb returns null only when memory runs out; a failed connection still gives an
    // object, which holds the reason.
    if (!db || Pq().status(db) != CONNECTION_OK) {
        std::string message = db ? Pq().errorMessage(db) : "out of memory";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        why = Result::Failure("The archive server cannot be reached: " +
                              MaskSecrets(message, location));
        // Needed after a failed connection as well, since the object still has memory; the message
        // was copied before, as this frees it.
        Pq().finish(db);
        return nullptr;
    }
    // From here the archive owns the connection, so the early return below closes it too.
    auto archive = std::make_unique<PostgresArchive>(db, access == ArchiveAccess::Write, location);
    why = archive->Open();
    if (!why) return nullptr;
    return archive;
}

}  // namespace kelvo

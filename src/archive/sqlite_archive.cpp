#include "sqlite_archive.h"

#include <sqlite3.h>

#include <cerrno>
#include <ctime>

#include "core/shared_library.h"

namespace kelvo {

namespace {

constexpr int kBusyTimeoutMs = 10000;  // another writer's import takes well under this

// Version 1 kept the records alone; version 2 adds the downloads they came from, whose headers
// let a span be written back as the record file it was.
constexpr const char* kSchemaV1 =
    "CREATE TABLE loggers(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);"
    "CREATE TABLE records(logger_id INTEGER NOT NULL REFERENCES loggers(id),"
    " time INTEGER NOT NULL, co2 INTEGER NOT NULL, temperature INTEGER NOT NULL,"
    " humidity INTEGER NOT NULL, PRIMARY KEY(logger_id, time)) WITHOUT ROWID;";
constexpr const char* kMigrateV1ToV2 =
    "CREATE TABLE imports(id INTEGER PRIMARY KEY, logger_id INTEGER NOT NULL REFERENCES "
    "loggers(id), imported_at INTEGER NOT NULL, download_time INTEGER NOT NULL,"
    " start_time INTEGER NOT NULL, interval_s INTEGER NOT NULL, alarm_ppm INTEGER NOT NULL,"
    " records INTEGER NOT NULL, added INTEGER NOT NULL DEFAULT 0,"
    " conflicts INTEGER NOT NULL DEFAULT 0);"
    "ALTER TABLE records ADD COLUMN import_id INTEGER REFERENCES imports(id);";

// libsqlite3 is opened with the first archive, not at start: most runs of the window never
// touch the archive.
struct LibSqlite {
    decltype(&::sqlite3_bind_int64) bind_int64 = nullptr;
    decltype(&::sqlite3_bind_text) bind_text = nullptr;
    decltype(&::sqlite3_busy_timeout) busy_timeout = nullptr;
    decltype(&::sqlite3_changes) changes = nullptr;
    decltype(&::sqlite3_clear_bindings) clear_bindings = nullptr;
    decltype(&::sqlite3_close_v2) close_v2 = nullptr;
    decltype(&::sqlite3_column_int64) column_int64 = nullptr;
    decltype(&::sqlite3_column_text) column_text = nullptr;
    decltype(&::sqlite3_errmsg) errmsg = nullptr;
    decltype(&::sqlite3_exec) exec = nullptr;
    decltype(&::sqlite3_finalize) finalize = nullptr;
    decltype(&::sqlite3_last_insert_rowid) last_insert_rowid = nullptr;
    decltype(&::sqlite3_open_v2) open_v2 = nullptr;
    decltype(&::sqlite3_prepare_v2) prepare_v2 = nullptr;
    decltype(&::sqlite3_reset) reset = nullptr;
    decltype(&::sqlite3_step) step = nullptr;
};

LibSqlite gSqlite;

const LibSqlite& Sql() {
    return gSqlite;
}

Result LoadLibSqlite() {
    static const Result loaded =
        SharedLibrary::Load("libsqlite3.so.0", "The SQLite library", gSqlite,
                            [](SharedLibrary& library, LibSqlite& lib) {
                                library.Find(lib.bind_int64, "sqlite3_bind_int64");
                                library.Find(lib.bind_text, "sqlite3_bind_text");
                                library.Find(lib.busy_timeout, "sqlite3_busy_timeout");
                                library.Find(lib.changes, "sqlite3_changes");
                                library.Find(lib.clear_bindings, "sqlite3_clear_bindings");
                                library.Find(lib.close_v2, "sqlite3_close_v2");
                                library.Find(lib.column_int64, "sqlite3_column_int64");
                                library.Find(lib.column_text, "sqlite3_column_text");
                                library.Find(lib.errmsg, "sqlite3_errmsg");
                                library.Find(lib.exec, "sqlite3_exec");
                                library.Find(lib.finalize, "sqlite3_finalize");
                                library.Find(lib.last_insert_rowid, "sqlite3_last_insert_rowid");
                                library.Find(lib.open_v2, "sqlite3_open_v2");
                                library.Find(lib.prepare_v2, "sqlite3_prepare_v2");
                                library.Find(lib.reset, "sqlite3_reset");
                                library.Find(lib.step, "sqlite3_step");
                            });
    return loaded;
}

Result SqliteError(sqlite3* db, const char* what) {
    return Result::Failure(std::string("The archive ") + what + ": " +
                           (db ? Sql().errmsg(db) : "out of memory"));
}

// A prepared statement, finalized with its scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { Sql().prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { Sql().finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* operator*() const { return stmt_; }
    Statement& Bind(int index, long long value) {
        Sql().bind_int64(stmt_, index, value);
        return *this;
    }
    Statement& Bind(int index, const std::string& text) {
        Sql().bind_text(stmt_, index, text.c_str(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
        return *this;
    }
    int Step() { return Sql().step(stmt_); }
    void Reset() {
        Sql().reset(stmt_);
        Sql().clear_bindings(stmt_);
    }
    long long Int(int column) const { return Sql().column_int64(stmt_, column); }
    std::string Text(int column) const {
        const auto* text = Sql().column_text(stmt_, column);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteArchive final : public RecordArchive {
public:
    explicit SqliteArchive(sqlite3* db) : db_(db) {}
    ~SqliteArchive() override { Sql().close_v2(db_); }

    Result Open() {
        Sql().busy_timeout(db_, kBusyTimeoutMs);
        if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"))
            return SqliteError(db_, "cannot be opened");
        return Migrate();
    }

    int SchemaVersion() override {
        Statement version(db_, "PRAGMA user_version");
        return version && version.Step() == SQLITE_ROW ? static_cast<int>(version.Int(0)) : -1;
    }

    Result Import(const std::string& logger, const RecordSet& set, ImportReport& report) override {
        report = {};
        report.records = set.recordCount;
        if (!Exec("BEGIN IMMEDIATE")) return SqliteError(db_, "is busy or cannot be written");
        Result done = ImportInTransaction(logger, set, report);
        if (done && !Exec("COMMIT")) done = SqliteError(db_, "cannot be written");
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
        Statement query(db_,
                        "SELECT l.name, MIN(r.time), MAX(r.time), COUNT(*) FROM records r JOIN "
                        "loggers l ON l.id = r.logger_id GROUP BY l.id ORDER BY l.name");
        if (!query) return SqliteError(db_, "cannot be read");
        int step;
        while ((step = query.Step()) == SQLITE_ROW)
            loggers.push_back({query.Text(0), static_cast<std::uint32_t>(query.Int(1)),
                               static_cast<std::uint32_t>(query.Int(2)), query.Int(3)});
        return step == SQLITE_DONE ? Result::Ok() : SqliteError(db_, "cannot be read");
    }

    Result Span(const std::string& logger, std::uint32_t from, std::uint32_t to, std::size_t limit,
                ArchiveSpan& span) override {
        span = {};
        Statement query(
            db_,
            "SELECT r.time, r.co2, r.temperature, r.humidity, r.import_id FROM records r"
            " JOIN loggers l ON l.id = r.logger_id WHERE l.name = ?1 AND r.time"
            " BETWEEN ?2 AND ?3 ORDER BY r.time LIMIT ?4");
        if (!query) return SqliteError(db_, "cannot be read");
        query.Bind(1, logger).Bind(2, from).Bind(3, to).Bind(4, static_cast<long long>(limit) + 1);
        long long firstImport = -1;
        int step;
        while ((step = query.Step()) == SQLITE_ROW) {
            if (span.records.size() == limit) {
                span.more = true;
                break;
            }
            if (span.records.empty()) firstImport = query.Int(4);
            span.records.push_back({static_cast<std::int32_t>(query.Int(0)),
                                    static_cast<std::uint16_t>(query.Int(1)),
                                    static_cast<std::uint16_t>(query.Int(2)),
                                    static_cast<std::uint16_t>(query.Int(3))});
        }
        if (step != SQLITE_ROW && step != SQLITE_DONE) return SqliteError(db_, "cannot be read");
        Statement header(db_,
                         "SELECT download_time, start_time, interval_s, alarm_ppm FROM imports"
                         " WHERE id = ?1");
        if (header && header.Bind(1, firstImport).Step() == SQLITE_ROW) {
            span.downloadTime = static_cast<std::uint32_t>(header.Int(0));
            span.startTime = static_cast<std::uint32_t>(header.Int(1));
            span.intervalS = static_cast<std::uint16_t>(header.Int(2));
            span.alarmPpm = static_cast<std::uint16_t>(header.Int(3));
        }
        // A span that starts inside a download starts at its own first record.
        if (!span.records.empty() &&
            span.startTime != static_cast<std::uint32_t>(span.records.front().time))
            span.startTime = static_cast<std::uint32_t>(span.records.front().time);
        return Result::Ok();
    }

private:
    bool Exec(const char* sql) {
        return Sql().exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    Result Migrate() {
        const int version = SchemaVersion();
        if (version > kArchiveSchemaVersion)
            return Result::Failure("The archive was made by a newer version of this program");
        if (version == kArchiveSchemaVersion) return Result::Ok();
        if (!Exec("BEGIN IMMEDIATE")) return SqliteError(db_, "is busy");
        bool ok = true;
        if (version < 1) ok = Exec(kSchemaV1);
        if (ok && version < 2) ok = Exec(kMigrateV1ToV2);
        ok = ok && Exec("PRAGMA user_version = 2") && Exec("COMMIT");
        if (!ok) {
            Result why = SqliteError(db_, "cannot be brought up to date");
            Exec("ROLLBACK");
            return why;
        }
        return Result::Ok();
    }

    Result ImportInTransaction(const std::string& logger, const RecordSet& set,
                               ImportReport& report) {
        Statement addLogger(db_, "INSERT INTO loggers(name) VALUES(?1) ON CONFLICT DO NOTHING");
        Statement findLogger(db_, "SELECT id FROM loggers WHERE name = ?1");
        if (!addLogger || !findLogger) return SqliteError(db_, "cannot be written");
        if (addLogger.Bind(1, logger).Step() != SQLITE_DONE ||
            findLogger.Bind(1, logger).Step() != SQLITE_ROW)
            return SqliteError(db_, "cannot be written");
        const long long loggerId = findLogger.Int(0);
        Statement addImport(db_,
                            "INSERT INTO imports(logger_id, imported_at, download_time, start_time,"
                            " interval_s, alarm_ppm, records) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        if (!addImport) return SqliteError(db_, "cannot be written");
        addImport.Bind(1, loggerId)
            .Bind(2, static_cast<long long>(std::time(nullptr)))
            .Bind(3, set.downloadTime)
            .Bind(4, set.startTime)
            .Bind(5, set.recordIntervalS)
            .Bind(6, set.co2AlarmPpm)
            .Bind(7, set.recordCount);
        if (addImport.Step() != SQLITE_DONE) return SqliteError(db_, "cannot be written");
        const long long importId = Sql().last_insert_rowid(db_);

        // New times are inserted; a time already held is replaced only when its record differs.
        Statement insert(db_,
                         "INSERT INTO records(logger_id, time, co2, temperature, humidity,"
                         " import_id) VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT DO NOTHING");
        Statement replace(db_,
                          "UPDATE records SET co2 = ?3, temperature = ?4, humidity = ?5,"
                          " import_id = ?6 WHERE logger_id = ?1 AND time = ?2 AND (co2 <> ?3 OR"
                          " temperature <> ?4 OR humidity <> ?5)");
        if (!insert || !replace) return SqliteError(db_, "cannot be written");
        const int count = std::min<int>(set.recordCount, kMaxRecords);
        for (int i = 0; i < count; ++i) {
            const MeasurementRecord& r = set.records[i];
            auto bind = [&](Statement& s) {
                s.Bind(1, loggerId)
                    .Bind(2, static_cast<std::uint32_t>(r.time))
                    .Bind(3, r.co2)
                    .Bind(4, r.temperature)
                    .Bind(5, r.humidity)
                    .Bind(6, importId);
            };
            bind(insert);
            if (insert.Step() != SQLITE_DONE) return SqliteError(db_, "cannot be written");
            insert.Reset();
            if (Sql().changes(db_) == 1) {
                ++report.added;
                continue;
            }
            bind(replace);
            if (replace.Step() != SQLITE_DONE) return SqliteError(db_, "cannot be written");
            replace.Reset();
            if (Sql().changes(db_) == 1)
                ++report.conflicts;
            else
                ++report.unchanged;
        }
        Statement counts(db_, "UPDATE imports SET added = ?2, conflicts = ?3 WHERE id = ?1");
        if (!counts ||
            counts.Bind(1, importId).Bind(2, report.added).Bind(3, report.conflicts).Step() !=
                SQLITE_DONE)
            return SqliteError(db_, "cannot be written");
        return Result::Ok();
    }

    sqlite3* db_;
};

}  // namespace

const char* SqliteArchiveSchema(int version) {
    return version == 1 ? kSchemaV1 : version == 2 ? kMigrateV1ToV2 : "";
}

std::unique_ptr<RecordArchive> OpenSqliteArchive(const std::string& path, Result& why) {
    if (Result loaded = LoadLibSqlite(); !loaded) {
        why = loaded;
        return nullptr;
    }
    sqlite3* db = nullptr;
    const int opened =
        Sql().open_v2(path.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        why = SqliteError(db, "cannot be opened");
        Sql().close_v2(db);
        return nullptr;
    }
    auto archive = std::make_unique<SqliteArchive>(db);
    why = archive->Open();
    if (!why) return nullptr;
    return archive;
}

}  // namespace kelvo

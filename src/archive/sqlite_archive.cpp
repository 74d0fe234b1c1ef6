// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sqlite_archive.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <thread>

#include "core/record_file.h"
#include "core/shared_library.h"

namespace kelvo {

namespace {

// Serves twice: as SQLite's own busy timeout, set in Open, and as the deadline of Retry, for the
// step that SQLite's timeout does not cover.
constexpr int kBusyTimeoutMs = 10000;  // another writer's import takes well under this
// The pause between two attempts in Retry: 10000 ms in steps of 20 ms makes at most about 500
// attempts.
constexpr int kBusyRetryMs = 20;
// In the database header, so that a file of another program is told from an archive.
constexpr int kApplicationId = 0x4B4C5654;          // "KLVT"
// An array and not a pointer, because CheckArchiveFile takes its size for the buffer, the read and
// the comparison.
constexpr char kSqliteMagic[] = "SQLite format 3";  // and its terminating zero: 16 bytes

// Version 1 kept the records alone, keyed by time; version 2 added the downloads they came from.
// Both replaced a reading by a differing one: version 3 keeps every download whole and every
// reading beside the others (docs/archive-schema.md).
constexpr const char* kSchemaV1 =
    "CREATE TABLE loggers(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);"
    "CREATE TABLE records(logger_id INTEGER NOT NULL REFERENCES loggers(id),"
    " time INTEGER NOT NULL, co2 INTEGER NOT NULL, temperature INTEGER NOT NULL,"
    " humidity INTEGER NOT NULL, PRIMARY KEY(logger_id, time)) WITHOUT ROWID;";
// import_id may be null: the records already held came from no known download, and SQLite adds a
// column with REFERENCES to a table, while foreign keys are on, only if its default is null.
constexpr const char* kMigrateV1ToV2 =
    "CREATE TABLE imports(id INTEGER PRIMARY KEY, logger_id INTEGER NOT NULL REFERENCES "
    "loggers(id), imported_at INTEGER NOT NULL, download_time INTEGER NOT NULL,"
    " start_time INTEGER NOT NULL, interval_s INTEGER NOT NULL, alarm_ppm INTEGER NOT NULL,"
    " records INTEGER NOT NULL, added INTEGER NOT NULL DEFAULT 0,"
    " conflicts INTEGER NOT NULL DEFAULT 0);"
    "ALTER TABLE records ADD COLUMN import_id INTEGER REFERENCES imports(id);";
// Running totals on the logger's own row, kept by AddLoggerFigures, so that listing the loggers
// need not count readings. A NOT NULL column added to a table needs a default; first_time and
// last_time stay null instead, which tells "no readings yet" from the time 0.
constexpr const char* kLoggerFiguresV3 =
    "ALTER TABLE loggers ADD COLUMN zone TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE loggers ADD COLUMN times INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE loggers ADD COLUMN alternatives INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE loggers ADD COLUMN imports INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE loggers ADD COLUMN first_time INTEGER;"
    "ALTER TABLE loggers ADD COLUMN last_time INTEGER;";
// Version 4: each reading at its place in time order, its instant where its logger's zone is
// known (kept in `at` too), else its wall-clock time: two runs through a repeated hour are two
// places. A download keeps what its header announced beside what was read of it (null for the
// downloads kept before, which kept only what was read).
constexpr const char* kTablesV4 =
    "ALTER TABLE imports ADD COLUMN announced INTEGER;"
    "ALTER TABLE imports ADD COLUMN assumed INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE readings RENAME TO readings_v3;"
    "CREATE TABLE readings(logger_id INTEGER NOT NULL, place INTEGER NOT NULL,"
    " time INTEGER NOT NULL, co2 INTEGER NOT NULL, temperature INTEGER NOT NULL,"
    " humidity INTEGER NOT NULL, at INTEGER, rank INTEGER NOT NULL, import_id INTEGER NOT NULL,"
    " chosen INTEGER NOT NULL, shared INTEGER NOT NULL, PRIMARY KEY(logger_id, place, co2,"
    " temperature, humidity)) WITHOUT ROWID;"
    "INSERT INTO readings SELECT r.logger_id, r.time, r.time, r.co2, r.temperature, r.humidity,"
    " NULL, r.rank, r.import_id, r.chosen, (SELECT COUNT(*) FROM readings_v3 o WHERE"
    " o.logger_id = r.logger_id AND o.time = r.time) > 1 FROM readings_v3 r;"
    "DROP TABLE readings_v3;";
// Version 6: the audit trail, which only grows: the triggers refuse to change or remove an entry.
constexpr const char* kAuditV6 =
    "CREATE TABLE audit(seq INTEGER PRIMARY KEY, at INTEGER NOT NULL, who TEXT NOT NULL,"
    " action TEXT NOT NULL, object TEXT NOT NULL, before TEXT NOT NULL, after TEXT NOT NULL,"
    " why TEXT NOT NULL, readings TEXT NOT NULL, prev TEXT NOT NULL, hash TEXT NOT NULL);"
    "CREATE TRIGGER audit_only_grows_update BEFORE UPDATE ON audit"
    " BEGIN SELECT RAISE(ABORT, 'the audit trail only grows'); END;"
    "CREATE TRIGGER audit_only_grows_delete BEFORE DELETE ON audit"
    " BEGIN SELECT RAISE(ABORT, 'the audit trail only grows'); END;";
// Version 7: notes on a logger's timeline.
constexpr const char* kNotesV7 =
    "CREATE TABLE notes(id INTEGER PRIMARY KEY, logger_id INTEGER NOT NULL REFERENCES"
    " loggers(id), from_time INTEGER NOT NULL, to_time INTEGER NOT NULL, text TEXT NOT NULL,"
    " author TEXT NOT NULL, written INTEGER NOT NULL);";
// Version 8: calibrations, their numbers as the exact texts they were given as.
constexpr const char* kCalibrationsV8 =
    "CREATE TABLE calibrations(id INTEGER PRIMARY KEY, logger_id INTEGER NOT NULL REFERENCES"
    " loggers(id), channel TEXT NOT NULL, calibrated INTEGER NOT NULL, reference TEXT NOT NULL,"
    " certificate TEXT NOT NULL, points TEXT NOT NULL, \"offset\" TEXT NOT NULL, gain TEXT NOT "
    "NULL,"
    " valid_from INTEGER NOT NULL, due INTEGER NOT NULL, author TEXT NOT NULL,"
    " written INTEGER NOT NULL);";
// Version 5: where each logger stands.
constexpr const char* kPlacesV5 =
    "ALTER TABLE loggers ADD COLUMN room TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE loggers ADD COLUMN building TEXT NOT NULL DEFAULT '';";
// The measured values are part of the key of readings, so at one time a CO2 of 600 and one of 610
// are two rows side by side, while an equal reading is the same row. UNIQUE(logger_id, sha256)
// lets a logger hold the same bytes once. The table imports has the name of version 2's, which
// therefore has to be renamed before this runs.
constexpr const char* kTablesV3 =
    "CREATE TABLE imports(id INTEGER PRIMARY KEY, logger_id INTEGER NOT NULL REFERENCES"
    " loggers(id), imported_at INTEGER NOT NULL, download_time INTEGER NOT NULL,"
    " start_time INTEGER NOT NULL, interval_s INTEGER NOT NULL, alarm_ppm INTEGER NOT NULL,"
    " records INTEGER NOT NULL, first_time INTEGER NOT NULL, last_time INTEGER NOT NULL,"
    " added INTEGER NOT NULL DEFAULT 0, unchanged INTEGER NOT NULL DEFAULT 0,"
    " conflicts INTEGER NOT NULL DEFAULT 0, sha256 TEXT NOT NULL,"
    " rebuilt INTEGER NOT NULL DEFAULT 0, UNIQUE(logger_id, sha256));"
    "CREATE TABLE originals(import_id INTEGER PRIMARY KEY REFERENCES imports(id),"
    " bytes BLOB NOT NULL);"
    "CREATE TABLE readings(logger_id INTEGER NOT NULL, time INTEGER NOT NULL,"
    " co2 INTEGER NOT NULL, temperature INTEGER NOT NULL, humidity INTEGER NOT NULL,"
    " rank INTEGER NOT NULL, import_id INTEGER NOT NULL, chosen INTEGER NOT NULL,"
    " PRIMARY KEY(logger_id, time, co2, temperature, humidity)) WITHOUT ROWID;";

// SQLite keeps the message of the latest failed call on the connection, so this has to be called
// before anything else is run on it. The handle is null when sqlite3_open_v2 could not even
// allocate one.
Result SqliteError(sqlite3* db, const char* what) {
    return Result::Failure(std::string("The archive ") + what + ": " +
                           (db ? sqlite3_errmsg(db) : "out of memory"));
}

// A file URI of a path: the characters a URI gives meaning to are escaped.
std::string FileUri(const std::string& path) {
    // No slashes are added after the scheme, so absolute and relative paths both work:
    // "/data/a#1.db" becomes "file:/data/a%231.db".
    std::string uri = "file:";
    // Unsigned, because with a signed char the bytes of a UTF-8 name from 0x80 up would be
    // negative, count as below 0x20 and be printed with extra digits.
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            // A percent sign, two hexadecimal digits and the terminating zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}

// A missing file and one that cannot be examined both give false. Asked of a "-wal" file, it tells
// whether commits may wait there: an empty one holds none.
bool NonEmptyFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

// A prepared statement, finalized with its scope.
class Statement {
public:
    // A failed prepare leaves stmt_ null, which callers test through operator bool before they
    // read the error from the connection. Only the first statement of the text is prepared;
    // scripts of several go through SqliteArchive::Exec.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same handle a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    // Returns the statement so that bindings and Step can be chained. Parameters count from 1,
    // whereas the columns read below count from 0.
    Statement& Bind(int index, long long value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary string may be gone by
    // the time of Step.
    Statement& Bind(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    // Needed for a column that tells "unknown" from a number, such as the instant of a reading;
    // binding 0 would claim a value.
    Statement& BindNull(int index) {
        sqlite3_bind_null(stmt_, index);
        return *this;
    }
    // SQLITE_STATIC spares a copy of a whole download, so the bytes must stay alive and unchanged
    // until the statement has run. AddImport binds and steps in one expression.
    Statement& BindBlob(int index, std::string_view bytes) {
        sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_STATIC);
        return *this;
    }
    // Gives SQLITE_ROW while there is a row to read and SQLITE_DONE at the end of a query or after
    // a completed write; any other code is an error.
    int Step() { return sqlite3_step(stmt_); }
    // A statement that has been stepped refuses new bindings until it is reset. Clearing them too
    // sets the parameters to null, so a value of the last row cannot slip into the next one.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // A null column reads as 0; where the difference matters, ask Null.
    long long Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    // SQLite's text pointer is valid only until the next step or the end of the statement, so the
    // text is copied. Null becomes an empty string, since a std::string must not be made from a
    // null pointer.
    std::string Text(int column) const {
        const auto* text = sqlite3_column_text(stmt_, column);
        return text ? reinterpret_cast<const char*>(text) : "";
    }
    // To be asked before the column is read as another type: SQLite no longer vouches for the type
    // after a conversion.
    bool Null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    // The pointer is asked for before the size, the order SQLite recommends, as fetching the value
    // may convert it and change its length. A blob of no bytes comes back as a null pointer, hence
    // the separate empty string.
    std::string Blob(int column) const {
        const void* bytes = sqlite3_column_blob(stmt_, column);
        const int size = sqlite3_column_bytes(stmt_, column);
        return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size))
                     : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// time, CO2, temperature and humidity from the columns at `at`.
MeasurementRecord Record(const Statement& row, int at) {
    // The time is narrowed to 32 signed bits here and widened as unsigned in WriteReadings, so a
    // stored 3000000000 is -1294967296 in memory and is stored as 3000000000 again.
    return {static_cast<std::int32_t>(row.Int(at)), static_cast<std::uint16_t>(row.Int(at + 1)),
            static_cast<std::uint16_t>(row.Int(at + 2)),
            static_cast<std::uint16_t>(row.Int(at + 3))};
}

// Reads the thirteen columns of KELVO_IMPORT_COLUMNS by position, starting at `at`, which is 1
// where a query selects something else first. A change to that list or its order has to be made
// here as well. The logger's name is not among them: the import comes back without it unless the
// caller fills it in, as Imports does.
ArchivedImport ImportRow(const Statement& row, int at) {
    ArchivedImport import;
    import.id = row.Int(at);
    import.importedAt = row.Int(at + 1);
    import.downloadTime = static_cast<std::uint32_t>(row.Int(at + 2));
    import.startTime = static_cast<std::uint32_t>(row.Int(at + 3));
    import.intervalS = static_cast<std::uint16_t>(row.Int(at + 4));
    import.alarmPpm = static_cast<std::uint16_t>(row.Int(at + 5));
    import.records = static_cast<int>(row.Int(at + 6));
    import.first = static_cast<std::uint32_t>(row.Int(at + 7));
    import.last = static_cast<std::uint32_t>(row.Int(at + 8));
    import.sha256 = row.Text(at + 9);
    import.rebuilt = row.Int(at + 10) != 0;
    import.announced = static_cast<int>(row.Int(at + 11));
    import.assumed = static_cast<int>(row.Int(at + 12));
    // The counts of added, unchanged and conflicting readings are not selected, so they are not
    // restored here.
    return import;
}
// A macro, so that the compiler can join it to the string literals around it; a query using it
// must give the table imports the alias i. A download kept without an announced count passes for
// complete: with 500 records and a null, announced reads as 500.
#define KELVO_IMPORT_COLUMNS                                                                    \
    "i.id, i.imported_at, i.download_time, i.start_time, i.interval_s, i.alarm_ppm, i.records," \
    " i.first_time, i.last_time, i.sha256, i.rebuilt, COALESCE(i.announced, i.records),"        \
    " i.assumed"

// The archive over one SQLite connection. Open has to succeed before anything else is called: it
// proves the file to be an archive, then brings its tables up to date. The public methods read;
// the protected ones are single steps that RecordArchive combines, with those that write meant to
// run between BeginWrite and EndWrite, because none of them opens a transaction of its own.
// Failures are returned as Results carrying SQLite's message, and "not found" is mostly no failure
// but an id of 0 or an empty value.
class SqliteArchive final : public RecordArchive {
public:
    // Takes over the connection, which the destructor closes even if Open fails. The path is kept
    // apart from the name SQLite opened, which may be a URI.
    SqliteArchive(sqlite3* db, bool writable, std::string path)
        : db_(db), writable_(writable), path_(std::move(path)) {}
    ~SqliteArchive() override { sqlite3_close_v2(db_); }

    // Goes from looking to writing: what the file is, whether it is whole, then its tables, then
    // the stamp. A failure at any step returns with checkpoints on closing still switched off, so
    // that giving up on a file does not move a WAL into it.
    Result Open() {
        // Until the file is known to be ours and whole, closing must not write a WAL beside it
        // into it: that WAL may be another database's.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Set before the first query, since even reading the header can meet another program's
        // lock.
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // Before the switch to WAL, which is recorded in the file's header and must not reach
        // another program's database.
        if (Result ours = CheckOurs(); !ours) return ours;
        if (writable_) {
            // Switching to WAL takes the file exclusively and does not wait on its own: another
            // program opening it at the same moment is waited for here.
            if (!Retry([&] { return Exec("PRAGMA journal_mode=WAL"); }))
                return SqliteError(db_, "cannot be opened");
            // Only a handle that will write goes through the file like this. It comes before
            // Migrate so that tables are not rebuilt out of damaged pages.
            if (Result whole = CheckWhole(); !whole) return whole;
        }
        // Foreign keys are off by default, belong to the connection and cannot be switched inside
        // a transaction, so they are turned on before Migrate begins one. With a WAL,
        // synchronous=NORMAL may lose the last commits in a power cut but leaves the database
        // consistent.
        if (!Exec("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"))
            return SqliteError(db_, "cannot be opened");
        Result migrated = Migrate();
        // Migrate stamps the file only when it upgrades it. This catches a file already at the
        // current version whose stamp is still 0; ApplicationId gives -1 when it cannot be read,
        // which leaves the file alone.
        if (migrated && writable_ && ApplicationId() == 0) {
            const std::string stamp = "PRAGMA application_id = " + std::to_string(kApplicationId);
            if (!Exec(stamp.c_str())) migrated = SqliteError(db_, "cannot be written");
        }
        // From here on the WAL is known to belong to this file, and the last connection to close
        // may fold it in as usual.
        if (migrated) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return migrated;
    }

    // A database that was never stamped with a version reads as 0; -1 means that the version could
    // not be read.
    int SchemaVersion() override {
        Statement version(db_, "PRAGMA user_version");
        return version && version.Step() == SQLITE_ROW ? static_cast<int>(version.Int(0)) : -1;
    }
    bool Writable() const override { return writable_; }
    // Whether the file holds an older schema that this handle, opened to read, could not bring up
    // to date.
    bool OlderSchema() const { return olderSchema_; }

    // Answers from the loggers' rows alone, with the totals AddLoggerFigures keeps. Left out are
    // loggers with no downloads, no zone and no place. One that has only a zone or a place is
    // listed with 0 for its null first and last times.
    Result Loggers(std::vector<ArchivedLogger>& loggers) override {
        loggers.clear();
        Statement query(db_,
                        "SELECT name, first_time, last_time, times, imports, alternatives, zone,"
                        " room, building FROM loggers WHERE imports > 0 OR zone <> '' OR room <> ''"
                        " OR building <> '' ORDER BY name");
        if (!query) return SqliteError(db_, "cannot be read");
        // Kept beyond the loop, here and in the queries below: only SQLITE_DONE tells a complete
        // list from one cut short by an error. After a failure the vector may hold the rows read
        // so far.
        int step;
        while ((step = query.Step()) == SQLITE_ROW)
            loggers.push_back({query.Text(0), static_cast<std::uint32_t>(query.Int(1)),
                               static_cast<std::uint32_t>(query.Int(2)), query.Int(3), query.Int(4),
                               query.Int(5), query.Text(6), query.Text(7), query.Text(8)});
        return step == SQLITE_DONE ? Result::Ok() : SqliteError(db_, "cannot be read");
    }

    // An empty name selects the downloads of all loggers through the first half of the condition;
    // otherwise the name is brought to its storable form first, so that it can match what is in
    // the table.
    Result Imports(const std::string& logger, std::vector<ArchivedImport>& imports) override {
        imports.clear();
        Statement query(db_, "SELECT l.name, " KELVO_IMPORT_COLUMNS
                             " FROM imports i JOIN loggers l ON l.id = i.logger_id"
                             " WHERE ?1 = '' OR l.name = ?1 ORDER BY i.id");
        if (!query) return SqliteError(db_, "cannot be read");
        query.Bind(1, StorableLoggerName(logger));
        int step;
        while ((step = query.Step()) == SQLITE_ROW) {
            // Column 0 is the logger's name, so the columns of the download start at 1.
            imports.push_back(ImportRow(query, 1));
            imports.back().logger = query.Text(0);
        }
        return step == SQLITE_DONE ? Result::Ok() : SqliteError(db_, "cannot be read");
    }

    // An unknown id is a failure here, with a message of its own because SQLite reports no error
    // for it. The caller's bytes are replaced only on success.
    Result Original(long long importId, std::string& bytes) override {
        Statement query(db_, "SELECT bytes FROM originals WHERE import_id = ?1");
        if (!query) return SqliteError(db_, "cannot be read");
        const int step = query.Bind(1, importId).Step();
        if (step == SQLITE_DONE)
            return Result::Failure("The archive holds no download " + std::to_string(importId));
        if (step != SQLITE_ROW) return SqliteError(db_, "cannot be read");
        bytes = query.Blob(0);
        return Result::Ok();
    }

protected:
    // IMMEDIATE takes the write lock at the start. What is read inside the transaction then cannot
    // be changed by another writer before it is acted on, and any waiting, up to the busy timeout,
    // happens here and not halfway through.
    Result BeginWrite() override {
        return Exec("BEGIN IMMEDIATE") ? Result::Ok()
                                       : SqliteError(db_, "is busy or cannot be written");
    }
    // Rolls back both when asked to and when the commit fails, since a failed COMMIT can leave the
    // transaction open and the next BEGIN would then be refused. A rollback that was asked for
    // counts as success.
    Result EndWrite(bool commit) override {
        if (commit && Exec("COMMIT")) return Result::Ok();
        // Taken before the ROLLBACK, which would replace the message of the failed COMMIT.
        Result why = commit ? SqliteError(db_, "cannot be written") : Result::Ok();
        Exec("ROLLBACK");
        return why;
    }

    // Finds a logger by its exact name or, if asked, adds it. Without `create`, an unknown name
    // gives Ok with id 0, a value SQLite does not hand out on its own as a row id, so callers must
    // look at the id as well as the Result. Looking and adding are two statements: the write
    // transaction keeps another program from adding the name in between.
    Result LoggerId(const std::string& name, bool create, long long& id) override {
        id = 0;
        Statement find(db_, "SELECT id FROM loggers WHERE name = ?1");
        if (!find) return SqliteError(db_, "cannot be read");
        const int step = find.Bind(1, name).Step();
        if (step == SQLITE_ROW) {
            id = find.Int(0);
            return Result::Ok();
        }
        if (step != SQLITE_DONE) return SqliteError(db_, "cannot be read");
        if (!create) return Result::Ok();
        Statement add(db_, "INSERT INTO loggers(name) VALUES(?1)");
        if (!add || add.Bind(1, name).Step() != SQLITE_DONE)
            return SqliteError(db_, "cannot be written");
        // The connection's latest insert, so it has to be read before another row is added.
        id = sqlite3_last_insert_rowid(db_);
        return Result::Ok();
    }

    // Tells whether this logger already holds a download of the same bytes. As in LoggerId, none
    // is Ok with id 0. The UNIQUE constraint on the two columns means there is one match at most.
    Result FindImport(long long loggerId, const std::string& sha256, long long& id) override {
        id = 0;
        Statement find(db_, "SELECT id FROM imports WHERE logger_id = ?1 AND sha256 = ?2");
        if (!find) return SqliteError(db_, "cannot be read");
        const int step = find.Bind(1, loggerId).Bind(2, sha256).Step();
        if (step == SQLITE_ROW) id = find.Int(0);
        return step == SQLITE_ROW || step == SQLITE_DONE ? Result::Ok()
                                                         : SqliteError(db_, "cannot be read");
    }

    // Writes the description of a download and its bytes, in that order because originals refers
    // to imports. If the second insert fails, the first is undone only by the caller's rollback.
    // The import time is the clock's now, not the one in `row`, and the result counts stay 0 until
    // SetImportFigures.
    Result AddImport(long long loggerId, const ArchivedImport& row, std::string_view original,
                     long long& id) override {
        Statement add(db_,
                      "INSERT INTO imports(logger_id, imported_at, download_time, start_time,"
                      " interval_s, alarm_ppm, records, first_time, last_time, sha256, rebuilt,"
                      " announced, assumed) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11,"
                      " ?12, ?13)");
        if (!add) return SqliteError(db_, "cannot be written");
        add.Bind(1, loggerId)
            .Bind(2, static_cast<long long>(std::time(nullptr)))
            .Bind(3, row.downloadTime)
            .Bind(4, row.startTime)
            .Bind(5, row.intervalS)
            .Bind(6, row.alarmPpm)
            .Bind(7, row.records)
            .Bind(8, row.first)
            .Bind(9, row.last)
            .Bind(10, row.sha256)
            .Bind(11, row.rebuilt ? 1 : 0)
            .Bind(12, row.announced)
            .Bind(13, row.assumed);
        if (add.Step() != SQLITE_DONE) return SqliteError(db_, "cannot be written");
        // The bytes are filed under this same id.
        id = sqlite3_last_insert_rowid(db_);
        Statement keep(db_, "INSERT INTO originals(import_id, bytes) VALUES(?1, ?2)");
        if (!keep || keep.Bind(1, id).BindBlob(2, original).Step() != SQLITE_DONE)
            return SqliteError(db_, "cannot be written");
        return Result::Ok();
    }

    // Fills in the counts that AddImport left at 0. As with the other updates here, an id that
    // matches no row is no error for SQLite, so the answer is still Ok.
    Result SetImportFigures(long long importId, const ImportReport& report) override {
        Statement set(
            db_, "UPDATE imports SET added = ?2, unchanged = ?3, conflicts = ?4 WHERE id = ?1");
        return set && set.Bind(1, importId)
                               .Bind(2, report.added)
                               .Bind(3, report.unchanged)
                               .Bind(4, report.conflicts)
                               .Step() == SQLITE_DONE
                   ? Result::Ok()
                   : SqliteError(db_, "cannot be written");
    }

    // Moves the download's row only; readings carry a logger id of their own and stay where they
    // are. It fails if the target logger already holds a download with the same hash.
    Result SetImportLogger(long long importId, long long loggerId) override {
        Statement set(db_, "UPDATE imports SET logger_id = ?2 WHERE id = ?1");
        return set && set.Bind(1, importId).Bind(2, loggerId).Step() == SQLITE_DONE
                   ? Result::Ok()
                   : SqliteError(db_, "cannot be written");
    }

    // A loggerId of 0 with an Ok means that there is no such download, and `import` is then left
    // as it was. When found, its logger is given by id and not by name.
    Result ImportById(long long importId, ArchivedImport& import, long long& loggerId) override {
        loggerId = 0;
        Statement query(
            db_, "SELECT i.logger_id, " KELVO_IMPORT_COLUMNS " FROM imports i WHERE i.id = ?1");
        if (!query) return SqliteError(db_, "cannot be read");
        const int step = query.Bind(1, importId).Step();
        if (step == SQLITE_ROW) {
            loggerId = query.Int(0);
            import = ImportRow(query, 1);
        }
        return step == SQLITE_ROW || step == SQLITE_DONE ? Result::Ok()
                                                         : SqliteError(db_, "cannot be read");
    }

    // The bytes go first: they refer to the download's row, and with foreign keys on SQLite
    // refuses to delete a row still referred to. Readings name their download without such a
    // constraint, so they neither stop this nor disappear with it.
    Result DropImport(long long importId) override {
        return Run("DELETE FROM originals WHERE import_id = ?1", importId) &&
                       Run("DELETE FROM imports WHERE id = ?1", importId)
                   ? Result::Ok()
                   : SqliteError(db_, "cannot be written");
    }

    // Everything else refers to the logger by id, so one row changes. Names are unique: taking one
    // already in use fails.
    Result RenameLogger(long long loggerId, const std::string& name) override {
        Statement set(db_, "UPDATE loggers SET name = ?2 WHERE id = ?1");
        return set && set.Bind(1, loggerId).Bind(2, name).Step() == SQLITE_DONE
                   ? Result::Ok()
                   : SqliteError(db_, "cannot be written");
    }

    // Stores the zone's name alone. The places of readings already written depend on the zone but
    // are not moved here.
    Result SetLoggerZone(long long loggerId, const std::string& zone) override {
        Statement set(db_, "UPDATE loggers SET zone = ?2 WHERE id = ?1");
        return set && set.Bind(1, loggerId).Bind(2, zone).Step() == SQLITE_DONE
                   ? Result::Ok()
                   : SqliteError(db_, "cannot be written");
    }

    Result SetLoggerPlace(long long loggerId, const LoggerPlace& place) override {
        Statement set(db_, "UPDATE loggers SET room = ?2, building = ?3 WHERE id = ?1");
        return set && set.Bind(1, loggerId).Bind(2, place.room).Bind(3, place.building).Step() ==
                           SQLITE_DONE
                   ? Result::Ok()
                   : SqliteError(db_, "cannot be written");
    }

    // A logger without a place and an id that does not exist both give an empty place and Ok.
    Result LoggerPlaceOf(long long loggerId, LoggerPlace& place) override {
        place = {};
        Statement query(db_, "SELECT room, building FROM loggers WHERE id = ?1");
        if (!query) return SqliteError(db_, "cannot be read");
        const int step = query.Bind(1, loggerId).Step();
        if (step == SQLITE_ROW) place = {query.Text(0), query.Text(1)};
        return step == SQLITE_ROW || step == SQLITE_DONE ? Result::Ok()
                                                         : SqliteError(db_, "cannot be read");
    }

    // An empty zone stands for "not known", and for an unknown id as well.
    Result LoggerZone(long long loggerId, std::string& zone) override {
        zone.clear();
        Statement query(db_, "SELECT zone FROM loggers WHERE id = ?1");
        if (!query) return SqliteError(db_, "cannot be read");
        const int step = query.Bind(1, loggerId).Step();
        if (step == SQLITE_ROW) zone = query.Text(0);
        return step == SQLITE_ROW || step == SQLITE_DONE ? Result::Ok()
                                                         : SqliteError(db_, "cannot be read");
    }

    Result LoggerZones(std::vector<std::pair<long long, std::string>>& zones) override {
        zones.clear();
        Statement query(db_, "SELECT id, zone FROM loggers WHERE zone <> ''");
        if (!query) return SqliteError(db_, "cannot be read");
        int step;
        while ((step = query.Step()) == SQLITE_ROW) zones.emplace_back(query.Int(0), query.Text(1));
        return step == SQLITE_DONE ? Result::Ok() : SqliteError(db_, "cannot be read");
    }

    // Reads one page of the chosen readings whose wall-clock time lies from `from` to `to`, both
    // included. `after` is the place of the last reading already seen: with places 5000, 5060,
    // 5120 and 5180, after 5000 and a limit of 2, the page is 5060 and 5120, and the next call
    // passes 5120. Places are compared, not times, because a repeated hour has the same times
    // twice.
    Result ChosenReadings(long long loggerId, std::uint32_t from, std::uint32_t to,
                          std::int64_t after, std::size_t limit,
                          std::vector<HeldReading>& readings) override {
        readings.clear();
        // The place lies within a day of the wall time: bounding it lets the key's order serve.
        Statement query(
            db_,
            "SELECT time, co2, temperature, humidity, import_id, place, at, shared"
            " FROM readings WHERE logger_id = ?1 AND place > ?5 AND place BETWEEN ?2 - ?6"
            " AND ?3 + ?6 AND time BETWEEN ?2 AND ?3 AND chosen = 1 ORDER BY place"
            " LIMIT ?4");
        if (!query) return SqliteError(db_, "cannot be read");
        // The largest possible limit turns into -1 in this cast on a 64-bit system, and SQLite
        // takes a negative LIMIT as none.
        query.Bind(1, loggerId)
            .Bind(2, from)
            .Bind(3, to)
            .Bind(4, static_cast<long long>(limit))
            .Bind(5, static_cast<long long>(after))
            .Bind(6, kPlaceFromWallClock);
        int step;
        // The rank is not selected and is handed back as 0, so these readings must not be written
        // back as they are. Chosen is true by the query's own condition.
        while ((step = query.Step()) == SQLITE_ROW)
            readings.push_back({Record(query, 0), query.Int(5), !query.Null(6), 0, query.Int(4),
                                true, query.Int(7) != 0});
        return step == SQLITE_DONE ? Result::Ok() : SqliteError(db_, "cannot be read");
    }

    // For each place that holds a reading not chosen, returns all its readings, the chosen one
    // too, highest rank first. If place 1000 holds CO2 600 (chosen) and 610, both are returned; a
    // place 1060 with a single chosen reading is not. The vector is added to, not cleared.
    Result AlternativeReadings(long long loggerId,
                               std::vector<AlternativeReading>& readings) override {
        Statement query(db_,
                        "SELECT r.time, r.co2, r.temperature, r.humidity, r.chosen, r.import_id,"
                        " i.download_time FROM readings r JOIN imports i ON i.id = r.import_id"
                        " WHERE r.logger_id = ?1 AND r.place IN (SELECT place FROM readings WHERE"
                        " logger_id = ?1 AND chosen = 0) ORDER BY r.place, r.rank DESC");
        if (!query) return SqliteError(db_, "cannot be read");
        query.Bind(1, loggerId);
        int step;
        while ((step = query.Step()) == SQLITE_ROW)
            readings.push_back({Record(query, 0), query.Int(4) != 0, query.Int(5),
                                static_cast<std::uint32_t>(query.Int(6))});
        return step == SQLITE_DONE ? Result::Ok() : SqliteError(db_, "cannot be read");
    }

    // Like Imports, but by id and without the logger's name, so the download's columns start at 0.
    Result ImportsOfLogger(long long loggerId, std::vector<ArchivedImport>& imports) override {
        imports.clear();
        Statement query(db_, "SELECT " KELVO_IMPORT_COLUMNS
                             " FROM imports i WHERE i.logger_id = ?1 ORDER BY i.id");
        if (!query) return SqliteError(db_, "cannot be read");
        query.Bind(1, loggerId);
        int step;
        while ((step = query.Step()) == SQLITE_ROW) imports.push_back(ImportRow(query, 0));
        return step == SQLITE_DONE ? Result::Ok() : SqliteError(db_, "cannot be read");
    }

    // Unlike in ChosenReadings, the bounds are places and not wall-clock times, both included, and
    // alternatives are returned along with the chosen readings. With its rank and download, each
    // row is complete enough to be changed and given to WriteReadings.
    Result HeldReadings(long long loggerId, std::int64_t first, std::int64_t last,
                        std::vector<HeldReading>& held) override {
        held.clear();
        Statement query(db_,
                        "SELECT time, co2, temperature, humidity, rank, import_id, chosen, place,"
                        " at, shared FROM readings WHERE logger_id = ?1 AND place BETWEEN ?2 AND"
                        " ?3");
        if (!query) return SqliteError(db_, "cannot be read");
        query.Bind(1, loggerId)
            .Bind(2, static_cast<long long>(first))
            .Bind(3, static_cast<long long>(last));
        int step;
        while ((step = query.Step()) == SQLITE_ROW)
            held.push_back({Record(query, 0), query.Int(7), !query.Null(8), query.Int(4),
                            query.Int(5), query.Int(6) != 0, query.Int(9) != 0});
        return step == SQLITE_DONE ? Result::Ok() : SqliteError(db_, "cannot be read");
    }

    // Inserts readings or, unless allNew, updates those whose logger, place and four-part key of
    // values already exist. Only the rank, the download and the two flags can change on an
    // existing row: its values are its key, so a differing value makes a new row. With allNew a
    // reading already held makes the call fail. Rows written before a failure stay until the
    // caller rolls back.
    Result WriteReadings(long long loggerId, const std::vector<HeldReading>& readings,
                         bool allNew) override {
        // Readings new to a span that held nothing need no look for one of the same key.
        Statement write(db_, allNew ? "INSERT INTO readings(logger_id, place, time, co2,"
                                      " temperature, humidity, at, rank, import_id, chosen,"
                                      " shared) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10,"
                                      " ?11)"
                                    : "INSERT INTO readings(logger_id, place, time, co2,"
                                      " temperature, humidity, at, rank, import_id, chosen,"
                                      " shared) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10,"
                                      " ?11) ON CONFLICT DO UPDATE SET rank = excluded.rank,"
                                      " import_id = excluded.import_id, chosen ="
                                      " excluded.chosen, shared = excluded.shared");
        if (!write) return SqliteError(db_, "cannot be written");
        for (const HeldReading& r : readings) {
            // Numbers are bound in the order of the insert's columns, with parameter 7 left to the
            // branch below. Going through unsigned keeps times past the signed 32-bit range
            // positive in the file.
            write.Bind(1, loggerId)
                .Bind(2, static_cast<long long>(r.place))
                .Bind(3, static_cast<std::uint32_t>(r.record.time))
                .Bind(4, r.record.co2)
                .Bind(5, r.record.temperature)
                .Bind(6, r.record.humidity);
            // For a reading with a known instant the place is that instant, so both columns get
            // the same number. Otherwise the place is derived from wall-clock time and the null
            // says so; the reading queries turn it back into hasInstant.
            if (r.hasInstant)
                write.Bind(7, static_cast<long long>(r.place));
            else
                write.BindNull(7);
            write.Bind(8, r.rank)
                .Bind(9, r.importId)
                .Bind(10, r.chosen ? 1 : 0)
                .Bind(11, r.shared ? 1 : 0);
            if (write.Step() != SQLITE_DONE) return SqliteError(db_, "cannot be written");
            // One statement, prepared once, serves the whole list, so it must be reset before the
            // next reading is bound.
            write.Reset();
        }
        return Result::Ok();
    }

    // The totals on the logger's row are not touched and no longer fit until they are reset with
    // ResetLoggerFigures and counted again.
    Result DropReadings(long long loggerId) override {
        return Run("DELETE FROM readings WHERE logger_id = ?1", loggerId)
                   ? Result::Ok()
                   : SqliteError(db_, "cannot be written");
    }

    // Refused by the foreign keys while downloads, notes or calibrations still refer to the
    // logger, so those have to be moved or dropped first. Readings have no such constraint: left
    // behind, they would belong to no logger.
    Result DropLogger(long long loggerId) override {
        return Run("DELETE FROM loggers WHERE id = ?1", loggerId)
                   ? Result::Ok()
                   : SqliteError(db_, "cannot be written");
    }

    // The end of the audit chain, from which the next entry continues. An empty trail gives 0 and
    // kAuditGenesis, so that the first entry has a predecessor's hash to name too. Reading the end
    // and adding to it belong in one write transaction, or two writers could continue from the
    // same entry.
    Result LastAudit(long long& seq, std::string& hash) override {
        seq = 0;
        hash = kAuditGenesis;
        Statement last(db_, "SELECT seq, hash FROM audit ORDER BY seq DESC LIMIT 1");
        if (!last) return SqliteError(db_, "cannot be read");
        const int step = last.Step();
        if (step == SQLITE_ROW) {
            seq = last.Int(0);
            hash = last.Text(1);
        }
        return step == SQLITE_ROW || step == SQLITE_DONE ? Result::Ok()
                                                         : SqliteError(db_, "cannot be read");
    }

    // Stores the entry as it was made up by the caller, number and hashes included. The number is
    // the primary key, so a second entry with the same one is refused.
    Result InsertAudit(const AuditEntry& e) override {
        Statement add(
            db_,
            "INSERT INTO audit(seq, at, who, action, object, before, after, why,"
            " readings, prev, hash) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        return add && add.Bind(1, e.seq)
                               .Bind(2, static_cast<long long>(e.at))
                               .Bind(3, e.who)
                               .Bind(4, e.action)
                               .Bind(5, e.object)
                               .Bind(6, e.before)
                               .Bind(7, e.after)
                               .Bind(8, e.why)
                               .Bind(9, e.readings)
                               .Bind(10, e.prev)
                               .Bind(11, e.hash)
                               .Step() == SQLITE_DONE
                   ? Result::Ok()
                   : SqliteError(db_, "cannot be written");
    }

    // In the order of the numbers, so that each entry's `prev` can be held against the hash of the
    // one before it.
    Result AuditTrail(std::vector<AuditEntry>& entries) override {
        entries.clear();
        Statement all(db_,
                      "SELECT seq, at, who, action, object, before, after, why, readings, prev,"
                      " hash FROM audit ORDER BY seq");
        if (!all) return SqliteError(db_, "cannot be read");
        int step;
        while ((step = all.Step()) == SQLITE_ROW)
            entries.push_back({all.Int(0), all.Int(1), all.Text(2), all.Text(3), all.Text(4),
                               all.Text(5), all.Text(6), all.Text(7), all.Text(8), all.Text(9),
                               all.Text(10)});
        return step == SQLITE_DONE ? Result::Ok() : SqliteError(db_, "cannot be read");
    }

    std::string Actor() override { return OperatingSystemUser(); }

    // The logger is taken from loggerId, not from the name in the note, and the note's own id is
    // ignored: the new one is returned in `id`.
    Result InsertNote(long long loggerId, const ArchivedNote& n, long long& id) override {
        Statement add(db_,
                      "INSERT INTO notes(logger_id, from_time, to_time, text, author, written)"
                      " VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        if (!add || add.Bind(1, loggerId)
                            .Bind(2, static_cast<long long>(n.from))
                            .Bind(3, static_cast<long long>(n.to))
                            .Bind(4, n.text)
                            .Bind(5, n.author)
                            .Bind(6, static_cast<long long>(n.written))
                            .Step() != SQLITE_DONE)
            return SqliteError(db_, "cannot be written");
        id = sqlite3_last_insert_rowid(db_);
        return Result::Ok();
    }

    // Finds notes that overlap the span, not just those inside it. For 150 to 300, a note from 100
    // to 200 is found (200 >= 150 and 100 <= 300), one from 100 to 140 is not. A loggerId of 0
    // asks for all loggers. The notes are added to the vector, which is not cleared.
    Result NotesIn(long long loggerId, std::uint32_t from, std::uint32_t to,
                   std::vector<ArchivedNote>& notes) override {
        Statement query(db_,
                        "SELECT n.id, l.name, n.from_time, n.to_time, n.text, n.author, n.written"
                        " FROM notes n JOIN loggers l ON l.id = n.logger_id WHERE (?1 = 0 OR"
                        " n.logger_id = ?1) AND n.to_time >= ?2 AND n.from_time <= ?3"
                        " ORDER BY n.from_time, n.id");
        if (!query) return SqliteError(db_, "cannot be read");
        query.Bind(1, loggerId)
            .Bind(2, static_cast<long long>(from))
            .Bind(3, static_cast<long long>(to));
        int step;
        while ((step = query.Step()) == SQLITE_ROW)
            notes.push_back({query.Int(0), query.Text(1), static_cast<std::uint32_t>(query.Int(2)),
                             static_cast<std::uint32_t>(query.Int(3)), query.Text(4), query.Text(5),
                             query.Int(6)});
        return step == SQLITE_DONE ? Result::Ok() : SqliteError(db_, "cannot be read");
    }

    // Moves the calibrations as well as the notes. Both tables refer to loggers, so a logger about
    // to be dropped has to be rid of both.
    Result MoveNotes(long long fromId, long long toId) override {
        for (const char* sql : {"UPDATE notes SET logger_id = ?2 WHERE logger_id = ?1",
                                "UPDATE calibrations SET logger_id = ?2 WHERE logger_id = ?1"}) {
            Statement move(db_, sql);
            if (!move || move.Bind(1, fromId).Bind(2, toId).Step() != SQLITE_DONE)
                return SqliteError(db_, "cannot be written");
        }
        return Result::Ok();
    }

    // The column name offset is quoted because it is a keyword of SQL. Points, offset and gain are
    // bound as text and stored unchanged; turning them into numbers here could alter their last
    // digits.
    Result InsertCalibration(long long loggerId, const CalibrationColumns& c,
                             long long& id) override {
        Statement add(db_,
                      "INSERT INTO calibrations(logger_id, channel, calibrated, reference,"
                      " certificate, points, \"offset\", gain, valid_from, due, author, written)"
                      " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
        if (!add || add.Bind(1, loggerId)
                            .Bind(2, c.channel)
                            .Bind(3, c.calibrated)
                            .Bind(4, c.reference)
                            .Bind(5, c.certificate)
                            .Bind(6, c.points)
                            .Bind(7, c.offset)
                            .Bind(8, c.gain)
                            .Bind(9, c.validFrom)
                            .Bind(10, c.due)
                            .Bind(11, c.author)
                            .Bind(12, c.written)
                            .Step() != SQLITE_DONE)
            return SqliteError(db_, "cannot be written");
        id = sqlite3_last_insert_rowid(db_);
        return Result::Ok();
    }

    // A loggerId of 0 asks for all loggers. The figures come back as the stored texts, and the
    // rows are added to the vector without clearing it.
    Result CalibrationsIn(long long loggerId, std::vector<CalibrationColumns>& rows) override {
        Statement query(db_,
                        "SELECT c.id, l.name, c.channel, c.calibrated, c.reference, c.certificate,"
                        " c.points, c.\"offset\", c.gain, c.valid_from, c.due, c.author, c.written"
                        " FROM calibrations c JOIN loggers l ON l.id = c.logger_id"
                        " WHERE ?1 = 0 OR c.logger_id = ?1 ORDER BY c.id");
        if (!query) return SqliteError(db_, "cannot be read");
        query.Bind(1, loggerId);
        int step;
        while ((step = query.Step()) == SQLITE_ROW)
            rows.push_back({query.Int(0), query.Text(1), query.Text(2), query.Int(3), query.Text(4),
                            query.Text(5), query.Text(6), query.Text(7), query.Text(8),
                            query.Int(9), query.Int(10), query.Text(11), query.Int(12)});
        return step == SQLITE_DONE ? Result::Ok() : SqliteError(db_, "cannot be read");
    }

    // An id that matches nothing still gives Ok.
    Result DeleteCalibration(long long id) override {
        Statement drop(db_, "DELETE FROM calibrations WHERE id = ?1");
        return drop && drop.Bind(1, id).Step() == SQLITE_DONE
                   ? Result::Ok()
                   : SqliteError(db_, "cannot be written");
    }

    // Adds differences to the totals, so the counts in `change` may be negative. The span can only
    // grow: 1000 to 2000 with a change of 900 to 1500 becomes 900 to 2000. COALESCE is needed
    // because MIN and MAX of a null are null, which would keep a new logger's span null for ever.
    // To shrink the span, reset the figures and add them up anew.
    Result AddLoggerFigures(long long loggerId, const LoggerFigures& change) override {
        Statement add(db_,
                      "UPDATE loggers SET times = times + ?2, alternatives = alternatives + ?3,"
                      " imports = imports + ?4,"
                      " first_time = CASE WHEN ?5 THEN MIN(COALESCE(first_time, ?6), ?6)"
                      " ELSE first_time END,"
                      " last_time = CASE WHEN ?5 THEN MAX(COALESCE(last_time, ?7), ?7)"
                      " ELSE last_time END WHERE id = ?1");
        return add && add.Bind(1, loggerId)
                               .Bind(2, change.times)
                               .Bind(3, change.alternatives)
                               .Bind(4, change.imports)
                               .Bind(5, change.any ? 1 : 0)
                               .Bind(6, change.first)
                               .Bind(7, change.last)
                               .Step() == SQLITE_DONE
                   ? Result::Ok()
                   : SqliteError(db_, "cannot be written");
    }

    // The times go back to null and not to 0: with a 0, MIN in AddLoggerFigures would keep the
    // first time at 0 whatever came after.
    Result ResetLoggerFigures(long long loggerId) override {
        return Run("UPDATE loggers SET times = 0, alternatives = 0, imports = 0, first_time = NULL,"
                   " last_time = NULL WHERE id = ?1",
                   loggerId)
                   ? Result::Ok()
                   : SqliteError(db_, "cannot be written");
    }

private:
    // Runs a script of one or more statements and stops at the first that fails. Those before it
    // stay in effect unless a transaction around them is rolled back. The reason is left on the
    // connection for SqliteError.
    bool Exec(const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // For a statement whose one parameter is an id.
    bool Run(const char* sql, long long id) {
        Statement s(db_, sql);
        return s && s.Bind(1, id).Step() == SQLITE_DONE;
    }
    // Repeats an attempt while it fails on a lock, until the deadline. The attempt must leave its
    // error on db_, since that alone decides whether to go on. It is made at least once, and
    // another failure ends the loop at once with its error still there to report.
    template <typename Attempt>
    bool Retry(Attempt attempt) {
        // The steady clock, because a change of the system's time must not shorten or stretch the
        // wait.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        while (!attempt()) {
            // The low byte is the primary code of an extended one: 261, a busy code met during WAL
            // recovery, gives 5, which is SQLITE_BUSY.
            const int code = sqlite3_errcode(db_) & 0xFF;
            if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) ||
                std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kBusyRetryMs));
        }
        return true;
    }

    // 0 is a file without a stamp; -1 says that the stamp could not be read.
    int ApplicationId() {
        Statement id(db_, "PRAGMA application_id");
        return id && id.Step() == SQLITE_ROW ? static_cast<int>(id.Int(0)) : -1;
    }

    // What the file holds without the WAL beside it; for telling whose fault a failed check is.
    bool FileAloneIs(bool (*check)(sqlite3*)) const {
        // A second connection with immutable=1, which makes SQLite take the file as unchanging and
        // so look at neither a WAL nor locks. The check is a plain function pointer, so a lambda
        // passed here cannot capture. The handle is closed in either case: SQLite may return one
        // even if opening fails, and closing null does nothing.
        sqlite3* alone = nullptr;
        const bool opened =
            sqlite3_open_v2((FileUri(path_) + "?immutable=1").c_str(), &alone,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK;
        const bool passed = opened && check(alone);
        sqlite3_close_v2(alone);
        return passed;
    }
    bool WalBeside() const { return NonEmptyFile(path_ + "-wal"); }
    // Returned where a check fails with the WAL in place and passes for the file alone, which is
    // what puts the blame on the WAL.
    Result ForeignWal() const {
        return Result::Failure("The file " + path_ +
                               "-wal beside the archive belongs to another "
                               "database; nothing was read from it or written. If no program has "
                               "the archive open, move " +
                               path_ +
                               "-wal away: the archive "
                               "without it is whole");
    }

    // Stamped by this program, or an archive from before the stamp (its tables), or new (empty).
    static bool HoldsAnArchive(sqlite3* db, std::string* tables) {
        // On a file that is no database, or one that cannot be read, these first queries fail and
        // leave the error code on the connection, where CheckOurs picks it up.
        Statement id(db, "PRAGMA application_id");
        Statement version(db, "PRAGMA user_version");
        if (!id || id.Step() != SQLITE_ROW || !version || version.Step() != SQLITE_ROW)
            return false;
        // The stamp decides alone, whatever the version; one that is too new is turned away later,
        // by Migrate.
        if (id.Int(0) == kApplicationId) return true;
        Statement names(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        if (!names) return false;
        bool loggers = false, any = false;
        while (names.Step() == SQLITE_ROW) {
            const std::string name = names.Text(0);
            if (tables && !name.starts_with("sqlite_")) *tables += (any ? ", " : "") + name;
            loggers = loggers || name == "loggers";
            any = true;
        }
        // Another program's stamp rules the file out. With no stamp, version 0 must have no tables
        // at all (a new file), and a higher version must have the table loggers (an archive from
        // before the stamp). A database at version 0 with tables of its own is therefore refused
        // and not filled with ours.
        return id.Int(0) == 0 && (version.Int(0) == 0 ? !any : loggers);
    }
    // The argument 1 ends the check at the first problem found. The result is one row, "ok" or a
    // description of the problem; when not even that can be had, the connection's message takes
    // its place.
    static bool PassesQuickCheck(sqlite3* db, std::string* problem) {
        Statement check(db, "PRAGMA quick_check(1)");
        if (!check) {
            if (problem) *problem = sqlite3_errmsg(db);
            return false;
        }
        const int step = check.Step();
        const std::string first = step == SQLITE_ROW ? check.Text(0) : sqlite3_errmsg(db);
        if (problem) *problem = first;
        return first == "ok";
    }

    // Sorts out why a file was refused: no database, not readable just now, an archive beside a
    // WAL that is not its own, or another program's database. Trouble in reading is told apart
    // first, since it says nothing about what the file holds.
    Result CheckOurs() {
        std::string tables;
        if (HoldsAnArchive(db_, &tables)) return Result::Ok();
        // Read before any other call on db_, as the next one would replace the code that
        // HoldsAnArchive left. The mask reduces an extended code to its primary one.
        const int code = sqlite3_errcode(db_) & 0xFF;
        if (code == SQLITE_NOTADB)
            return Result::Failure("The file " + path_ + " is not an archive (it is no database)");
        if (code == SQLITE_CANTOPEN || code == SQLITE_BUSY || code == SQLITE_IOERR)
            return SqliteError(db_, "cannot be opened");
        if (WalBeside() && FileAloneIs([](sqlite3* db) { return HoldsAnArchive(db, nullptr); }))
            return ForeignWal();
        return Result::Failure("The file " + path_ +
                               " is not an archive of this program: it is "
                               "another program's database (its tables: " +
                               (tables.empty() ? std::string("none") : tables) +
                               "); name another file for the archive");
    }

    // Before the first write of a session: nothing is written into a damaged file.
    Result CheckWhole() {
        // A failure gets a second look without the WAL, because pages of another database's WAL
        // laid over a good file look like damage.
        std::string problem;
        if (PassesQuickCheck(db_, &problem)) return Result::Ok();
        if (WalBeside() && FileAloneIs([](sqlite3* db) { return PassesQuickCheck(db, nullptr); }))
            return ForeignWal();
        return Result::Failure(
            "The archive " + path_ + " is damaged (" + problem +
            "); nothing was written to it. Save what can still be read with kelvo-cli archive "
            "export --logger NAME -o FILE.csv, or go back to a backup of it, and start a new "
            "archive");
    }

    // Brings the tables from the version found to the current one in a single transaction. An
    // archive already current returns before any lock is asked for, so ordinary opening does not
    // wait for writers here. A file newer than this program is refused and not touched.
    Result Migrate() {
        const int seen = SchemaVersion();
        if (seen > kArchiveSchemaVersion)
            return Result::Failure("The archive was made by a newer version of this program");
        if (seen == kArchiveSchemaVersion) return Result::Ok();
        if (!writable_) {
            // Lets OpenSqliteArchive tell this failure from others and open the file again for
            // writing if the user may.
            olderSchema_ = true;
            return Result::Failure(
                "The archive was made by an older version of this program and is brought up to "
                "date by the first kelvo-cli archive command (such as kelvo-cli archive list) "
                "that someone who may write it runs");
        }
        if (!Exec("BEGIN IMMEDIATE")) return SqliteError(db_, "is busy");
        // Read again under the lock: another program may have brought it up to date meanwhile.
        const int version = SchemaVersion();
        // If another program finished the upgrade while this one waited for the lock, neither
        // condition below holds and an empty transaction is committed.
        Result done = Result::Ok();
        if (version > kArchiveSchemaVersion)
            done = Result::Failure("The archive was made by a newer version of this program");
        else if (version < kArchiveSchemaVersion)
            done = Upgrade(version);
        // Both numbers live in the database header and are written inside the transaction, so new
        // tables and their version appear together or, after a crash, not at all.
        const std::string stamp = "PRAGMA user_version = " + std::to_string(kArchiveSchemaVersion) +
                                  "; PRAGMA application_id = " + std::to_string(kApplicationId);
        if (done && version < kArchiveSchemaVersion && !Exec(stamp.c_str()))
            done = SqliteError(db_, "cannot be brought up to date");
        if (done && !Exec("COMMIT")) done = SqliteError(db_, "cannot be brought up to date");
        // The reason was already copied into `done`, so the rollback cannot overwrite it.
        if (!done) Exec("ROLLBACK");
        return done;
    }

    // Each step applies to all versions below it, so they add up: a new file, at 0, goes through
    // them all, one at 6 gets notes and calibrations, one at 7 only calibrations. The caller holds
    // the transaction and stamps the version afterwards.
    Result Upgrade(int version) {
        if (version < 6) {
            if (Result earlier = UpgradeToV5(version); !earlier) return earlier;
            // The table must exist before BeginAuditTrail can write into it. At that point the
            // tables for notes and calibrations are not there yet, so it must not touch them.
            if (!Exec(kAuditV6)) return SqliteError(db_, "cannot be brought up to date");
            if (Result begun = BeginAuditTrail(); !begun) return begun;
        }
        if (version < 7 && !Exec(kNotesV7)) return SqliteError(db_, "cannot be brought up to date");
        if (version < 8 && !Exec(kCalibrationsV8))
            return SqliteError(db_, "cannot be brought up to date");
        return Result::Ok();
    }

    Result UpgradeToV5(int version) {
        if (version >= 5) return Result::Ok();
        // A new file runs through the same scripts as an old one and so ends with the same tables;
        // the copying inside kTablesV4 finds nothing to copy.
        if (version < 1) {
            if (!Exec("CREATE TABLE loggers(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);") ||
                !Exec(kLoggerFiguresV3) || !Exec(kTablesV3) || !Exec(kTablesV4) || !Exec(kPlacesV5))
                return SqliteError(db_, "cannot be brought up to date");
            return Result::Ok();
        }
        // The places first: the steps before them rename loggers' downloads, never the loggers.
        if (version < 5 && !Exec(kPlacesV5))
            return SqliteError(db_, "cannot be brought up to date");
        // UpgradeToV3 creates version 4's tables as well, so nothing further is to be done for
        // these versions.
        if (version < 3) return UpgradeToV3(version);
        if (version < 4 && !Exec(kTablesV4))
            return SqliteError(db_, "cannot be brought up to date");
        // From version 3, kTablesV4 has just put each reading at its wall-clock time. Loggers with
        // a known zone need their readings placed by instant, which PlaceZonedLoggers sees to. A
        // version 4 file needed only the room and building.
        return version < 4 ? PlaceZonedLoggers() : Result::Ok();
    }

    // From version 1 or 2 to 4's tables, with the older records kept as downloads.
    Result UpgradeToV3(int version) {
        // The records an older archive held become downloads made again from them.
        if (version < 2 && !Exec(kMigrateV1ToV2))
            return SqliteError(db_, "cannot be brought up to date");
        // The old tables step aside first, because the new imports table takes the same name while
        // the old rows are still to be read.
        if (!Exec("ALTER TABLE imports RENAME TO imports_v2; ALTER TABLE records RENAME TO"
                  " records_v2;") ||
            !Exec(kLoggerFiguresV3) || !Exec(kTablesV3) || !Exec(kTablesV4))
            return SqliteError(db_, "cannot be brought up to date");
        // Everything is read into memory before any of it is written back. The queries are
        // finished by then, too, and SQLite would refuse to drop a table that an unfinished query
        // is still reading.
        std::vector<LegacyDownload> downloads;
        if (Result read = LegacyDownloads(downloads); !read) return read;
        if (Result kept = ImportLegacyDownloads(downloads); !kept) return kept;
        // The records go first: their import_id refers to the old imports, so dropping those first
        // would run into the foreign key.
        if (!Exec("DROP TABLE records_v2; DROP TABLE imports_v2;"))
            return SqliteError(db_, "cannot be brought up to date");
        return Result::Ok();
    }

    // Collects the old downloads in two passes, since a query over records yields no row for a
    // download that has none. The second query adds those.
    Result LegacyDownloads(std::vector<LegacyDownload>& downloads) {
        Statement query(db_, kLegacyRecordsQuery);
        if (!query) return SqliteError(db_, "cannot be brought up to date");
        int step;
        while ((step = query.Step()) == SQLITE_ROW) {
            // The row is passed on as bare numbers by position, so the sizes, 9 here and 6 below,
            // have to match the columns of the two queries.
            long long row[9];
            for (int c = 0; c < 9; ++c) row[c] = query.Int(c);
            AddLegacyRow(downloads, row);
        }
        if (step != SQLITE_DONE) return SqliteError(db_, "cannot be brought up to date");
        Statement empty(db_, kLegacyEmptyDownloadsQuery);
        if (!empty) return SqliteError(db_, "cannot be brought up to date");
        while ((step = empty.Step()) == SQLITE_ROW) {
            long long row[6];
            for (int c = 0; c < 6; ++c) row[c] = empty.Int(c);
            AddLegacyEmptyDownload(downloads, row);
        }
        return step == SQLITE_DONE ? Result::Ok()
                                   : SqliteError(db_, "cannot be brought up to date");
    }

    // Owned from construction on and closed by the destructor.
    sqlite3* db_;
    bool writable_;
    std::string path_;  // as named, for messages
    bool olderSchema_ = false;
};

}  // namespace

// For 1 and 3 the text builds the whole schema in an empty database; for 2 it is only the step
// from version 1, as it alters the table records, and has to be run after it. Other versions give
// an empty text. The joined text is static so that the returned pointer stays valid.
const char* SqliteArchiveSchema(int version) {
    static const std::string v3 =
        std::string("CREATE TABLE loggers(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);") +
        kLoggerFiguresV3 + kTablesV3;
    return version == 1   ? kSchemaV1
           : version == 2 ? kMigrateV1ToV2
           : version == 3 ? v3.c_str()
                          : "";
}

namespace {

// `name` is what SQLite opens and may be a URI; `path` is the plain path, for messages and for
// finding the WAL. `why` is set on every way out, `olderSchema` only once the connection was
// opened. SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of the handle, so an archive must
// not be used by two threads at once.
std::unique_ptr<RecordArchive> OpenWith(const std::string& path, const std::string& name, int flags,
                                        bool writable, Result& why, bool* olderSchema = nullptr) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the handle is closed. SQLite
        // usually returns a handle even when opening fails, and it has to be closed all the same.
        why = SqliteError(db, "cannot be opened");
        sqlite3_close_v2(db);
        return nullptr;
    }
    // The archive owns the connection from here, so the returns below need not close it.
    auto archive = std::make_unique<SqliteArchive>(db, writable, path);
    why = archive->Open();
    // Asked before the failed archive is destroyed by the return: an older schema is reported
    // together with a failure.
    if (olderSchema) *olderSchema = archive->OlderSchema();
    if (!why) return nullptr;
    return archive;
}

// Whether this user may write the file and make its journal beside it.
bool MayWrite(const std::string& path) {
    // "a.db" gives ".", "/x/a.db" gives "/x", and "/a.db", with its slash at 0, keeps one
    // character and gives "/".
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
    return ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
}

// An addition to a message, so it is simply empty when the file or its owner's entry cannot be
// found, as with a user id that has no account.
std::string OwnerWords(const std::string& path) {
    struct stat info {};
    const passwd* owner = ::stat(path.c_str(), &info) == 0 ? ::getpwuid(info.st_uid) : nullptr;
    return owner ? std::string(" (such as its owner, user ") + owner->pw_name + ")" : std::string();
}

// What is at `path` before SQLite opens it: SQLite would wait for ever on a FIFO and take any file
// as a database to make. Opened without blocking and without becoming a terminal's.
Result CheckArchiveFile(const std::string& path, bool writable) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // This holds for a reader too: it opens without SQLITE_OPEN_CREATE, so SQLite reports the
        // missing file and makes none.
        if (errno == ENOENT) return Result::Ok();  // to be made
        return Result::Failure("The archive " + path + " cannot be opened: " + std::strerror(errno),
                               errno);
    }
    struct stat info {};
    char head[sizeof kSqliteMagic] = {};
    const bool stated = ::fstat(fd, &info) == 0;
    const bool regular = stated && S_ISREG(info.st_mode);
    // Only a regular file is read from; reading a device could block or take something out of it.
    const ssize_t got = regular && info.st_size > 0 ? ::read(fd, head, sizeof head) : 0;
    ::close(fd);
    if (!stated) return Result::SystemError(errno);
    if (!regular) {
        const char* kind = S_ISFIFO(info.st_mode)                           ? "a FIFO"
                           : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                           : S_ISSOCK(info.st_mode)                         ? "a socket"
                                                                            : "not a file";
        return Result::Failure("The archive " + path + " is " + kind + ", not a file", EINVAL);
    }
    if (info.st_size == 0) {
        // A file made and not yet written: an archive being begun, by this program or another.
        if (writable) return Result::Ok();
        return Result::Failure("There is no archive at " + path + " yet (the file is empty)",
                               ENOENT);
    }
    // A file shorter than the 16 bytes fails on the count, one of 5 bytes with got at 5, and is
    // not compared with the zeros left in the buffer.
    if (got != static_cast<ssize_t>(sizeof head) ||
        std::memcmp(head, kSqliteMagic, sizeof head) != 0)
        return Result::Failure("The file " + path + " is not an archive (it is no database)",
                               EINVAL);
    return Result::Ok();
}

}  // namespace

// A writer gets one attempt, which may create the file. A reader goes through several, each for a
// case the one before cannot serve: writable, to fold in waiting commits; read-only; writable
// again, to upgrade an older archive; and last the bare file, where the folder cannot be written.
// An archive opened for reading may therefore come back with Writable() true.
std::unique_ptr<RecordArchive> OpenSqliteArchive(const std::string& path, bool writable,
                                                 Result& why) {
    why = CheckArchiveFile(path, writable);
    if (!why) return nullptr;
    if (writable)
        return OpenWith(path, path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, true, why);
    // Commits a writer left in the WAL (it was stopped before writing them into the file) are
    // written in by the first reader who may, so that no reader after shows the file without them.
    if (NonEmptyFile(path + "-wal") && MayWrite(path)) {
        // Without SQLITE_OPEN_CREATE, so that a file removed in the meantime is not made anew by a
        // reader.
        auto archive = OpenWith(path, path, SQLITE_OPEN_READWRITE, true, why);
        // Only a failure to open falls through to the read-only attempt; damage or a foreign WAL
        // is final. It is recognised by its wording, so the text "cannot be opened" given to
        // SqliteError in Open, CheckOurs and OpenWith must be kept in step with this line.
        if (archive || why.Reason().find("cannot be opened") == std::string::npos) return archive;
    }
    bool older = false;
    auto archive = OpenWith(path, path, SQLITE_OPEN_READONLY, false, why, &older);
    if (archive) return archive;
    // An older archive its reader may write is brought up to date now, as a write would do it,
    // rather than sending the reader off to find a command that writes.
    if (older && MayWrite(path)) return OpenWith(path, path, SQLITE_OPEN_READWRITE, true, why);
    if (older) {
        // The reason says that someone who may write the archive has to run a command; the owner's
        // name is added so that the reader knows whom to ask.
        why = Result::Failure(why.Reason() + OwnerWords(path));
        return nullptr;
    }
    // A reader who may not write the folder cannot make the WAL index beside the file: read it
    // as it stands on disk, unless commits wait in the WAL, which this reader could not see.
    if (NonEmptyFile(path + "-wal")) {
        why = Result::Failure(
            "The newest changes to the archive " + path + " wait in " + path +
            "-wal, which can only be read by someone who may write its folder" + OwnerWords(path) +
            "; the next kelvo-cli archive command they run writes them into the archive. Without "
            "them it would show older data, so nothing is shown");
        return nullptr;
    }
    // The reason of the ordinary read-only attempt is kept, as it describes the real obstacle; a
    // failure of the fallback would mislead.
    Result plain = why;
    // immutable=1 lets SQLite read without making any file beside the archive, but also without
    // seeing a WAL or taking locks. That is why waiting commits were ruled out just above. The
    // path is escaped by FileUri so that a "?" in it does not start the parameters early.
    archive = OpenWith(path, FileUri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                       false, why);
    if (!archive) why = plain;
    return archive;
}

}  // namespace kelvo

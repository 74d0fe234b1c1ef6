#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/record_set.h"
#include "core/result.h"

namespace kelvo {

// The record history across downloads: records keyed by (logger, wall-clock time), whichever
// backend keeps them.
struct ImportReport {
    int records = 0;    // in the download
    int added = 0;      // times the archive did not hold
    int unchanged = 0;  // the same record again, from an overlapping download
    int conflicts = 0;  // a different record at a time already held: the newest is kept
};

struct ArchivedLogger {
    std::string name;
    std::uint32_t first = 0, last = 0;
    long long records = 0;
};

// Records of one logger between two times (both inclusive), with the header of the download the
// first of them came from, ready to be shown or written as a record file.
struct ArchiveSpan {
    std::vector<MeasurementRecord> records;
    bool more = false;  // the span holds more records than were asked for
    std::uint32_t downloadTime = 0;
    std::uint32_t startTime = 0;
    std::uint16_t intervalS = 0;
    std::uint16_t alarmPpm = 0;
};

inline constexpr std::uint32_t kArchiveEarliest = 0;
inline constexpr std::uint32_t kArchiveLatest = 0xFFFFFFFF;

class RecordArchive {
public:
    virtual ~RecordArchive() = default;
    // Adds a download in one transaction: all of it, or nothing when anything fails.
    virtual Result Import(const std::string& logger, const RecordSet& set,
                          ImportReport& report) = 0;
    virtual Result Loggers(std::vector<ArchivedLogger>& loggers) = 0;
    // At most `limit` records, in time order; `more` says when the span holds others.
    virtual Result Span(const std::string& logger, std::uint32_t from, std::uint32_t to,
                        std::size_t limit, ArchiveSpan& span) = 0;
    // The schema version the archive is at.
    virtual int SchemaVersion() = 0;
};

inline constexpr int kArchiveSchemaVersion = 2;

// "$XDG_DATA_HOME/kelvo/archive.sqlite" (XDG_DATA_HOME defaults to ~/.local/share).
std::string DefaultArchiveLocation();

// A PostgreSQL connection URI ("postgresql://…") rather than a file.
bool IsServerLocation(const std::string& location);
// The location as it may be shown or logged: a password in it is replaced by "***".
std::string ShownLocation(const std::string& location);

// Where the archive is: KELVO_ARCHIVE when it names one, else DefaultArchiveLocation().
std::string ArchiveLocation();

// The protocol carries no logger identity: a download is named after its adapter's
// /dev/serial/by-id link when it has one, else after the file it was saved to.
std::string ArchiveLoggerName(const std::string& device, const std::string& file);

// Opens (creating and migrating as needed) the archive at `location`: a file path for SQLite, a
// connection URI for PostgreSQL.
std::unique_ptr<RecordArchive> OpenRecordArchive(const std::string& location, Result& why);

// Copies every record of `from` into `to`, logger by logger, in record-set-sized transactions.
// Idempotent: what `to` holds already counts as unchanged, so a push broken off part-way is
// resumed by pushing again. `report` sums the imports per logger.
struct PushedLogger {
    std::string name;
    ImportReport report;
};
Result PushArchive(RecordArchive& from, RecordArchive& to, std::vector<PushedLogger>& pushed);

// A record set of a span: at most 20000 records, as a download would have given them.
std::unique_ptr<RecordSet> SpanRecordSet(const ArchiveSpan& span);

}  // namespace kelvo

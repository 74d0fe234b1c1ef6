// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive_merge.h"
#include "audit_trail.h"
#include "core/calibration.h"
#include "core/clock_zone.h"
#include "core/record_set.h"
#include "core/result.h"

namespace kelvo {

// The record history across downloads. Its unit is a download, kept whole: its settings and its
// original bytes. A reading (logger, time and values) is stored once however many downloads hold
// it; a different reading at a time already held is kept beside it, never instead of it. Views by
// time take, at each time, the reading of the most recent download (by the computer's time of the
// download), so the archive is the same whatever order its downloads were added in.

struct ArchivedLogger {
    std::string name;
    std::uint32_t first = 0, last = 0;  // wall-clock times of its first and last reading
    long long records = 0;              // times held, one reading each in a view by time
    long long imports = 0;
    long long alternatives = 0;  // times with more than one reading
    std::string zone;            // its clock's zone or offset; empty when not known
    std::string room, building;  // where it stands, as described; empty when not
};

// The wall-clock span the loggers' readings cover together: the first reading of any to the last;
// none when none of them holds a download.
struct CoveredSpan {
    std::uint32_t first = 0, last = 0;
};
std::optional<CoveredSpan> SpanOfLoggers(const std::vector<ArchivedLogger>& loggers);

struct ArchivedImport {
    long long id = 0;
    std::string logger;
    long long importedAt = 0;        // UTC seconds the archive took it
    std::uint32_t downloadTime = 0;  // UTC seconds the download began
    std::uint32_t startTime = 0;
    std::uint16_t intervalS = 0;
    std::uint16_t alarmPpm = 0;
    int records = 0;                    // read of it: at most 20000, at most those its bytes hold
    int announced = 0;                  // by its header; more than `records` for a file cut short
    std::uint32_t first = 0, last = 0;  // wall-clock times of its earliest and latest record
    std::string sha256;                 // of the original bytes
    bool rebuilt = false;  // made from an older archive's records, not from a file's bytes
    int assumed = 0;       // LegacyAssumption flags: what such an archive had not kept
};

// Records of one logger between two wall-clock times (both inclusive), one per place, in the
// order of their places (their instants where the logger's zone is known), each with the interval
// and alarm value of the download it came from.
struct ArchiveSpan {
    std::vector<MeasurementRecord> records;
    std::vector<std::int64_t> places;      // per record: its instant, or its wall-clock time
    bool instants = false;                 // `places` are instants, from `zone`
    std::string zone;                      // the logger's zone; empty when not known
    std::vector<std::uint16_t> intervals;  // per record
    std::vector<std::uint16_t> alarms;     // per record
    bool more = false;                     // the span holds more records than were asked for
    long long alternatives = 0;            // times in the span that hold other readings too
    // The header of the download the first record came from.
    std::uint32_t downloadTime = 0;
    std::uint32_t startTime = 0;
    std::uint16_t intervalS = 0;
    std::uint16_t alarmPpm = 0;
    // Records from downloads of an earlier schema's archive that kept no settings, and the
    // LegacyAssumption flags of what stands in for them.
    long long assumedRecords = 0;
    int assumed = 0;
    std::vector<std::uint16_t> assumedIntervals;  // the intervals that stand in, each once
};

// One reading at a time that holds several, with the download that makes it the newest.
struct AlternativeReading {
    MeasurementRecord record{};
    bool chosen = false;  // the one views by time show
    long long importId = 0;
    std::uint32_t downloadTime = 0;
};

inline constexpr std::uint32_t kArchiveEarliest = 0;
inline constexpr std::uint32_t kArchiveLatest = 0xFFFFFFFF;
inline constexpr std::int64_t kBeforeEveryPlace = INT64_MIN;
// 4: every logger's zone in the one form ClockZone names it; the server's instant function reads
// offsets by their sign. 5: a logger's room and building.
// 6: the audit trail. 7: notes. 8: calibrations.
inline constexpr int kArchiveSchemaVersion = 8;

// Where a logger stands: the room and building a report names it by and groups it under.
struct LoggerPlace {
    std::string room, building;
    bool operator==(const LoggerPlace&) const = default;
};

// A note on a logger's timeline: a moment or a span on its clock, what happened, who wrote it.
struct ArchivedNote {
    long long id = 0;
    std::string logger;
    std::uint32_t from = 0, to = 0;  // wall-clock times, both inclusive; equal for a moment
    std::string text, author;
    std::int64_t written = 0;  // UTC seconds
};

// A calibration of one of a logger's sensors.
struct ArchivedCalibration {
    std::string logger;
    Calibration calibration;
};

enum class ArchiveAccess { Read, Write };

class RecordArchive {
public:
    virtual ~RecordArchive() = default;

    // Adds a download in one transaction: all of it, or nothing when anything fails. `original`
    // is the file's bytes as they came; empty takes the set's own image. The same bytes again
    // under the same logger change nothing (report.alreadyHeld).
    // `sha256Hex`, when given, is the digest of `original` as another archive keeps it (a push):
    // the bytes are not hashed again.
    // `assumed`: the LegacyAssumption flags another archive keeps for it.
    Result Import(const std::string& logger, const RecordSet& set, std::string_view original,
                  ImportReport& report, bool rebuilt = false, const std::string& sha256Hex = {},
                  int assumed = 0);
    // Renames a logger; onto a name that exists, its downloads join that logger's.
    Result Rename(const std::string& from, const std::string& to);
    // Moves one download to another logger (made when new), as if it had been added there.
    Result Move(long long importId, const std::string& logger);
    // The zone or offset of a logger's clock, in any spelling ClockZone takes (stored in its one
    // form); empty forgets it.
    Result SetZone(const std::string& logger, const std::string& zone);

    // A logger's zone as kept; empty when it has none or is not known.
    Result Zone(const std::string& logger, std::string& zone);
    // The room and building of a logger the archive holds (empty texts forget them); a logger it
    // does not hold is a failure, never made.
    Result Describe(const std::string& logger, const LoggerPlace& place);
    virtual Result Loggers(std::vector<ArchivedLogger>& loggers) = 0;
    // One logger's downloads, or every download when `logger` is empty; oldest id first.
    virtual Result Imports(const std::string& logger, std::vector<ArchivedImport>& imports) = 0;
    // A download's bytes exactly as it came.
    virtual Result Original(long long importId, std::string& bytes) = 0;
    // At most `limit` records placed after `after`, in the order of their places; `more` says
    // when the span holds others.
    Result Span(const std::string& logger, std::uint32_t from, std::uint32_t to, std::size_t limit,
                ArchiveSpan& span, std::int64_t after = kBeforeEveryPlace);
    // Every reading at the times of a logger that hold more than one, by time.
    Result Alternatives(const std::string& logger, std::vector<AlternativeReading>& readings);
    // The schema version the archive is at.
    virtual int SchemaVersion() = 0;
    virtual bool Writable() const = 0;

    // A note on a logger's timeline (a logger the archive holds), kept in the audit trail; its
    // author is the operating-system user or the server's role.
    Result AddNote(const std::string& logger, std::uint32_t from, std::uint32_t to,
                   const std::string& text, long long& id);
    // The notes of a logger (every logger's for an empty name) that reach into the span, by time.
    Result Notes(const std::string& logger, std::uint32_t from, std::uint32_t to,
                 std::vector<ArchivedNote>& notes);
    // A calibration of a logger the archive holds, checked and kept in the audit trail with
    // its reason; its author is the operating-system user or the server's role.
    Result AddCalibration(const std::string& logger, const Calibration& calibration, long long& id);
    // The calibrations of a logger (every logger's for an empty name), by channel and valid-from.
    Result Calibrations(const std::string& logger, std::vector<ArchivedCalibration>& calibrations);
    // Removes one: the trail keeps what it was.
    Result RemoveCalibration(long long id);
    // A document made from the archive, kept in the audit trail: what it is of, where it went.
    Result NoteDocument(const std::string& what, const std::string& of, const std::string& where);
    // Why the changes that follow are made, kept with each in the audit trail.
    void SetReason(std::string why) { reason_ = std::move(why); }
    // The audit trail, oldest entry first.
    virtual Result AuditTrail(std::vector<AuditEntry>& entries) = 0;
    // Recomputes the trail's chain, every download's SHA-256 from its kept bytes and every
    // logger's readings digest, and says the first thing that does not match.
    Result Verify(ArchiveVerification& report);

protected:
    // The trail's newest entry (seq 0 and the genesis hash when it has none), and one entry more.
    virtual Result LastAudit(long long& seq, std::string& hash) = 0;
    virtual Result InsertNote(long long loggerId, const ArchivedNote& note, long long& id) = 0;
    virtual Result NotesIn(long long loggerId, std::uint32_t from, std::uint32_t to,
                           std::vector<ArchivedNote>& notes) = 0;  // 0: every logger
    // A logger's notes and calibrations given to another (a rename onto a logger that exists).
    virtual Result MoveNotes(long long fromId, long long toId) = 0;
    virtual Result InsertCalibration(long long loggerId, const CalibrationColumns& columns,
                                     long long& id) = 0;
    // 0: every logger's; a row whose columns cannot be read is a failure.
    virtual Result CalibrationsIn(long long loggerId, std::vector<CalibrationColumns>& rows) = 0;
    virtual Result DeleteCalibration(long long id) = 0;
    virtual Result InsertAudit(const AuditEntry& entry) = 0;
    // Who makes the changes: the operating-system user, or the server's role.
    virtual std::string Actor() = 0;
    // Appends an entry for a change made in the open transaction, with the readings digest of
    // each logger named in `loggers` as it is now.
    Result Audit(const std::string& action, const std::string& object, const std::string& before,
                 const std::string& after, const std::vector<std::string>& loggers);
    // The digest of a logger's readings as held ("" when it holds none or does not exist).
    Result ReadingsDigest(const std::string& logger, std::string& hex);

    // The storage steps the archive's rules are written in; each backend speaks its own SQL.
    // They run inside BeginWrite .. EndWrite, one transaction.
    virtual Result BeginWrite() = 0;
    virtual Result EndWrite(bool commit) = 0;
    // The logger's id, made when `create`; 0 when it does not exist.
    virtual Result LoggerId(const std::string& name, bool create, long long& id) = 0;
    virtual Result FindImport(long long loggerId, const std::string& sha256, long long& id) = 0;
    virtual Result AddImport(long long loggerId, const ArchivedImport& import,
                             std::string_view original, long long& id) = 0;
    virtual Result SetImportFigures(long long importId, const ImportReport& report) = 0;
    virtual Result SetImportLogger(long long importId, long long loggerId) = 0;
    virtual Result ImportById(long long importId, ArchivedImport& import, long long& loggerId) = 0;
    virtual Result DropImport(long long importId) = 0;
    virtual Result RenameLogger(long long loggerId, const std::string& name) = 0;
    virtual Result SetLoggerZone(long long loggerId, const std::string& zone) = 0;
    // One logger's zone as stored; empty when not known.
    virtual Result LoggerZone(long long loggerId, std::string& zone) = 0;
    virtual Result SetLoggerPlace(long long loggerId, const LoggerPlace& place) = 0;
    virtual Result LoggerPlaceOf(long long loggerId, LoggerPlace& place) = 0;
    // Every logger that has a zone, with or without downloads.
    virtual Result LoggerZones(std::vector<std::pair<long long, std::string>>& zones) = 0;
    // The shown readings whose wall-clock times lie between two (both inclusive), placed after
    // `after`, in the order of their places, at most `limit`.
    virtual Result ChosenReadings(long long loggerId, std::uint32_t from, std::uint32_t to,
                                  std::int64_t after, std::size_t limit,
                                  std::vector<HeldReading>& readings) = 0;
    // Every reading at such places, by place, the shown one first.
    virtual Result AlternativeReadings(long long loggerId,
                                       std::vector<AlternativeReading>& readings) = 0;
    virtual Result ImportsOfLogger(long long loggerId, std::vector<ArchivedImport>& imports) = 0;
    // Every reading placed between two places (both inclusive).
    virtual Result HeldReadings(long long loggerId, std::int64_t first, std::int64_t last,
                                std::vector<HeldReading>& held) = 0;
    // Writes each reading with its rank, download and choice, over one with the same key;
    // `allNew` when the logger held nothing in their span, so none can meet one held.
    virtual Result WriteReadings(long long loggerId, const std::vector<HeldReading>& readings,
                                 bool allNew) = 0;
    virtual Result DropReadings(long long loggerId) = 0;
    virtual Result DropLogger(long long loggerId) = 0;
    // Adds to a logger's figures (what the list shows, kept so it never counts readings).
    virtual Result AddLoggerFigures(long long loggerId, const LoggerFigures& change) = 0;
    virtual Result ResetLoggerFigures(long long loggerId) = 0;

    // The download into the open transaction: the merge, its figures, the import's own row.
    Result ImportInTransaction(long long loggerId, const RecordSet& set, std::string_view original,
                               bool rebuilt, ImportReport& report,
                               const std::string& sha256Hex = {}, int assumed = 0);
    // The zone a logger's readings are placed by; none when it has no zone (or one no parser
    // takes), and they sit on their wall clocks.
    Result PlacingZone(long long loggerId, std::optional<ClockZone>& zone);
    // One download's records merged into its logger's readings, each at the place `zone` gives it.
    Result MergeDownload(long long loggerId, const RecordSet& set, const std::string& sha256Hex,
                         long long importId, const std::optional<ClockZone>& zone,
                         ImportReport& report);
    // Every reading of a logger made again from its downloads' bytes.
    Result RebuildLogger(long long loggerId);
    // The same for a logger that keeps its row without downloads (its zone).
    Result ReplaceReadings(long long loggerId);
    // The step to version 4, inside the upgrade's transaction: each logger's zone in its one form,
    // and its readings placed by it.
    Result PlaceZonedLoggers();
    // An older archive's records, kept as downloads made again from them.
    Result ImportLegacyDownloads(const std::vector<LegacyDownload>& downloads);
    // The trail's first entry, when the archive is made or brought up to the trail's version:
    // the digest of every logger's readings it holds then.
    Result BeginAuditTrail();

private:
    std::string reason_;
};

// "$XDG_DATA_HOME/kelvo" (XDG_DATA_HOME defaults to ~/.local/share): the archive's own folder.
std::string KelvoDataFolder();
// KelvoDataFolder()/archive.sqlite.
std::string DefaultArchiveLocation();

// A PostgreSQL server rather than a file: a connection URI ("postgresql://…") or libpq's keyword
// form ("host=db dbname=kelvo", "service=lab").
bool IsServerLocation(const std::string& location);
// The location as it may be shown or logged: a password in it, in any form, becomes "***".
std::string ShownLocation(const std::string& location);
// A message that may quote the location (a library's error): every form of its password masked.
std::string MaskSecrets(const std::string& message, const std::string& location);

// Where the archive is: KELVO_ARCHIVE when it names one, else DefaultArchiveLocation().
std::string ArchiveLocation();

// The protocol carries no logger identity: the name proposed for a download is its adapter's
// /dev/serial/by-id link when it has one, else the file it was saved to. The user confirms it
// (the window asks at an adapter's first download; the CLI and watch take --logger), and the
// name confirmed for an adapter is kept in the settings (LOGGERS) for its next downloads.
std::string ArchiveLoggerName(const std::string& device, const std::string& file);
// The adapter's /dev/serial/by-id name; empty for a device without one.
std::string AdapterName(const std::string& device);

// Opens the archive at `location`: a file path for SQLite, a server for PostgreSQL. Writing
// creates the default archive and brings an older one up to date; reading never creates one, and
// a folder named explicitly must exist.
std::unique_ptr<RecordArchive> OpenRecordArchive(const std::string& location, ArchiveAccess access,
                                                 Result& why);

// Copies to `to` every download of `from` that `to` does not hold yet, each in a transaction of
// its own, with its settings and original bytes: a push broken off is finished by pushing again.
struct PushedLogger {
    std::string name;
    int imports = 0;  // downloads sent
    ImportReport report;
};
Result PushArchive(RecordArchive& from, RecordArchive& to, std::vector<PushedLogger>& pushed);

// After Set Time: the logger's clock is now a wall clock at the computer's offset, which becomes
// its zone in the archive at `location`.
Result RecordClockOffset(const std::string& location, const std::string& logger, int utcOffset);

// A record set of a span: at most 20000 records, as a download would have given them.
std::unique_ptr<RecordSet> SpanRecordSet(const ArchiveSpan& span);

}  // namespace kelvo

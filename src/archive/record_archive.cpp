// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "core/calendar.h"
#include "core/clock_zone.h"
#include "core/record_file.h"
#include "core/sha256.h"

namespace kelvo {

namespace {

// Carries out the archive's operations in terms of storage primitives such as LoggerId,
// ImportsOfLogger and WriteReadings, keeping the rules on names, duplicates, zones and the audit
// trail in one place. A public change checks Writable, opens a transaction with BeginWrite, chains
// its steps through one Result and ends with Finish and EndWrite. Readings are derived from the
// stored downloads: MergeDownload adds one download, and RebuildLogger drops a logger's readings
// and replays its downloads after a move, a merge or a zone change. Audit closes a change with a
// chained entry holding digests of the readings, which Verify later compares with what is held.
const char* const kReadOnly = "The archive is open for reading only: this needs write access to it";

// Ends a write: commits when everything went well, else rolls back and keeps the first reason.
Result Finish(Result done, Result ended) {
    // The outcome of EndWrite counts only when the steps before it went well. After a failed step
    // its own reason is returned, even if the rollback fails too.
    if (done && !ended) return ended;
    return done;
}

}  // namespace

// Stores one download and its readings in a single transaction. An empty `original` means the
// bytes are made from the set, and an empty `sha256Hex` means the digest is computed from those
// bytes. The same bytes already held for this logger are a success with alreadyHeld set, not an
// error.
Result RecordArchive::Import(const std::string& name, const RecordSet& set,
                             std::string_view original, ImportReport& report, bool rebuilt,
                             const std::string& sha256Hex, int assumed) {
    const std::string logger = StorableLoggerName(name);
    report = {};
    report.records = std::min<int>(set.recordCount, kMaxRecords);
    if (!Writable()) return Result::Failure(kReadOnly, EACCES);
    // `bytes` may view into `image`, so the string has to stay alive until the transaction ends.
    // It is left empty when the caller supplies the original bytes.
    const std::string image = original.empty() ? RecordImageBytes(set) : std::string();
    const std::string_view bytes = original.empty() ? std::string_view(image) : original;
    if (Result began = BeginWrite(); !began) return began;
    long long loggerId = 0;
    Result done = LoggerId(logger, true, loggerId);
    if (done) done = ImportInTransaction(loggerId, set, bytes, rebuilt, report, sha256Hex, assumed);
    // A download that was already held changes nothing, so it leaves no entry in the trail. The
    // entry is written after the merge because Audit digests the readings as they stand at that
    // moment.
    if (done && !report.alreadyHeld)
        done = Audit("download added", logger, "",
                     "download " + std::to_string(report.importId) + ": " +
                         std::to_string(report.records) + " records, SHA-256 " + report.sha256,
                     {logger});
    // EndWrite gets done.ok, so one failed step rolls back the logger, the download, its readings
    // and the audit entry together.
    done = Finish(done, EndWrite(done.ok));
    // The figures filled in on the way describe rows that were rolled back, so they are cleared.
    // Only the number of records in the set, which does not depend on the archive, is kept for the
    // caller.
    if (!done) {
        const int records = report.records;
        report = {};
        report.records = records;
    }
    return done;
}

// An empty zone clears the one on record. Any other text has to parse before the transaction
// opens, so a misspelt zone fails without touching the archive.
Result RecordArchive::SetZone(const std::string& logger, const std::string& zone) {
    // One form in the table: the views read it, and never see a spelling they would misread.
    ClockZone parsed;
    Result why;
    if (!zone.empty() && !ClockZone::Parse(zone, parsed, why)) return why;
    if (!Writable()) return Result::Failure(kReadOnly, EACCES);
    if (Result began = BeginWrite(); !began) return began;
    long long id = 0;
    Result done = LoggerId(StorableLoggerName(logger), true, id);
    std::string before;
    if (done) done = LoggerZone(id, before);
    const std::string after = zone.empty() ? std::string() : parsed.Name();
    // The zone is stored before the readings are replaced, because RebuildLogger reads it back
    // through PlacingZone. In the other order the readings would be placed by the old zone again.
    if (done) done = SetLoggerZone(id, after);
    // Every reading takes its place from the new zone, each from its own download's order.
    if (done && after != before) done = ReplaceReadings(id);
    // Two spellings with the same parsed name compare equal here, so they cause neither a rebuild
    // nor an entry. The digest in the entry is that of the readings in their new places.
    if (done && after != before)
        done = Audit("zone set", StorableLoggerName(logger), before, after,
                     {StorableLoggerName(logger)});
    return Finish(done, EndWrite(done.ok));
}

// A logger the archive does not hold gives success and an empty zone, the same answer as a logger
// without a zone.
Result RecordArchive::Zone(const std::string& logger, std::string& zone) {
    zone.clear();
    long long id = 0;
    if (Result found = LoggerId(StorableLoggerName(logger), false, id); !found) return found;
    return id ? LoggerZone(id, zone) : Result::Ok();
}

// Gives the smallest span that covers the loggers' own spans, or nothing when none of them has
// downloads. Spans of 100 to 200 and 150 to 400 give 100 to 400.
std::optional<CoveredSpan> SpanOfLoggers(const std::vector<ArchivedLogger>& loggers) {
    std::optional<CoveredSpan> span;
    for (const ArchivedLogger& l : loggers) {
        // A logger can exist without downloads, for instance when only its zone was set. Its first
        // and last times stand for no readings and would stretch the result.
        if (l.imports == 0) continue;
        if (!span) span = CoveredSpan{l.first, l.last};
        span->first = std::min(span->first, l.first);
        span->last = std::max(span->last, l.last);
    }
    return span;
}

// Unlike Import and SetZone, this does not take an unknown logger as a new one: a zero id becomes
// an error, so a mistyped name cannot create an entry.
Result RecordArchive::Describe(const std::string& logger, const LoggerPlace& place) {
    if (!Writable()) return Result::Failure(kReadOnly, EACCES);
    const std::string name = StorableLoggerName(logger);
    if (Result began = BeginWrite(); !began) return began;
    long long id = 0;
    Result done = LoggerId(name, false, id);
    if (done && !id) done = Result::Failure("The archive holds no logger '" + name + "'");
    LoggerPlace was;
    if (done) done = LoggerPlaceOf(id, was);
    if (done) done = SetLoggerPlace(id, place);
    // Only a real change reaches the trail. No logger is named for digests, since a room or
    // building does not alter a reading.
    if (done && !(was == place))
        done = Audit("logger described", name, was.room + " / " + was.building,
                     place.room + " / " + place.building, {});
    return Finish(done, EndWrite(done.ok));
}

Result RecordArchive::ReplaceReadings(long long loggerId) {
    std::vector<ArchivedImport> imports;
    if (Result listed = ImportsOfLogger(loggerId, imports); !listed) return listed;
    // RebuildLogger removes a logger that has no downloads, notes or calibrations. Without this
    // check, setting a zone ahead of the first download, as PushArchive does, would delete the
    // logger together with its new zone.
    return imports.empty() ? Result::Ok() : RebuildLogger(loggerId);
}

// Brings stored zones to their canonical spelling and places the readings of each listed logger
// again. It opens no transaction and writes no audit entry itself; both are left to the caller.
Result RecordArchive::PlaceZonedLoggers() {
    std::vector<std::pair<long long, std::string>> zones;
    if (Result listed = LoggerZones(zones); !listed) return listed;
    for (const auto& [id, zone] : zones) {
        ClockZone parsed;
        Result why;
        // A zone no parser takes never placed a reading: it is forgotten rather than handed to
        // the server, where one unknown name fails every query over the view.
        const std::string canonical =
            ClockZone::Parse(zone, parsed, why) ? parsed.Name() : std::string();
        // The canonical name has to be in the table before ReplaceReadings, which reads the zone
        // from there. An unparsable zone becomes empty, so its logger is then placed without one.
        if (canonical != zone)
            if (Result set = SetLoggerZone(id, canonical); !set) return set;
        if (Result placed = ReplaceReadings(id); !placed) return placed;
    }
    return Result::Ok();
}

// Collects up to `limit` chosen readings and gives each the interval and alarm level of its own
// download, as one span can cross several downloads with different settings. An unknown logger or
// an empty range is a success with no records.
Result RecordArchive::Span(const std::string& logger, std::uint32_t from, std::uint32_t to,
                           std::size_t limit, ArchiveSpan& span, std::int64_t after) {
    span = {};
    long long loggerId = 0;
    if (Result found = LoggerId(StorableLoggerName(logger), false, loggerId); !found) return found;
    if (!loggerId) return Result::Ok();
    if (Result zoned = LoggerZone(loggerId, span.zone); !zoned) return zoned;
    std::vector<ArchivedImport> list;
    if (Result listed = ImportsOfLogger(loggerId, list); !listed) return listed;
    std::map<long long, ArchivedImport> imports;
    for (ArchivedImport& import : list) imports[import.id] = std::move(import);
    std::vector<HeldReading> rows;
    // One row more than the limit is asked for, only to learn whether the span goes on. With a
    // limit of 1000, 1001 rows set `more` and the last is cut off; exactly 1000 rows leave it
    // false.
    if (Result read = ChosenReadings(loggerId, from, to, after, limit + 1, rows); !read)
        return read;
    span.more = rows.size() > limit;
    rows.resize(std::min(rows.size(), limit));
    if (rows.empty()) return Result::Ok();
    span.records.reserve(rows.size());
    span.places.reserve(rows.size());
    span.intervals.reserve(rows.size());
    span.alarms.reserve(rows.size());
    // The first row speaks for the whole span here. The empty case has returned above, so front()
    // is valid.
    span.instants = rows.front().hasInstant;
    for (const HeldReading& row : rows) {
        // `records`, `places`, `intervals` and `alarms` are parallel arrays: index i in each
        // belongs to the same reading, so a row has to add to all four.
        const ArchivedImport& import = imports[row.importId];
        span.records.push_back(row.record);
        span.places.push_back(row.place);
        span.intervals.push_back(import.intervalS);
        span.alarms.push_back(import.alarmPpm);
        span.alternatives += row.shared ? 1 : 0;
        // Headers with assumed values are summed up for the whole span: the flags are OR-ed
        // together and each interval is listed once, in order of appearance. Two such downloads at
        // 60 s and one at 300 s give 60, 300.
        if (import.assumed) {
            ++span.assumedRecords;
            span.assumed |= import.assumed;
            if (std::find(span.assumedIntervals.begin(), span.assumedIntervals.end(),
                          import.intervalS) == span.assumedIntervals.end())
                span.assumedIntervals.push_back(import.intervalS);
        }
    }
    // The header of the download the first record came from; the span starts at its record.
    const ArchivedImport& first = imports[rows.front().importId];
    // These fields come from one download even if later records belong to others; the per-record
    // arrays hold the exact values. The start is the first returned record's time, not the
    // download's, since the range may begin in its middle.
    span.downloadTime = first.downloadTime;
    span.intervalS = first.intervalS;
    span.alarmPpm = first.alarmPpm;
    span.startTime = static_cast<std::uint32_t>(span.records.front().time);
    return Result::Ok();
}

Result RecordArchive::Alternatives(const std::string& logger,
                                   std::vector<AlternativeReading>& readings) {
    readings.clear();
    long long loggerId = 0;
    if (Result found = LoggerId(StorableLoggerName(logger), false, loggerId); !found) return found;
    return loggerId ? AlternativeReadings(loggerId, readings) : Result::Ok();
}

// Does the work of an import without opening or ending a transaction and without an audit entry,
// so that Import and ImportLegacyDownloads can share it. The caller must already be inside a
// write.
Result RecordArchive::ImportInTransaction(long long loggerId, const RecordSet& set,
                                          std::string_view original, bool rebuilt,
                                          ImportReport& report, const std::string& sha256Hex,
                                          int assumed) {
    const std::string sha = sha256Hex.empty() ? Sha256Hex(original) : sha256Hex;
    // A file cut short, or announcing more than a set holds, keeps its header's word beside what
    // was read of it.
    report.announced = std::max(report.records, AnnouncedRecordCount(original));
    long long importId = 0;
    // Identity is the logger together with the SHA-256 of the bytes. The same file under another
    // logger counts as a separate download.
    if (Result found = FindImport(loggerId, sha, importId); !found) return found;
    if (importId) {
        report.alreadyHeld = true;
        report.unchanged = report.records;
        report.importId = importId;
        report.sha256 = sha;
        return Result::Ok();
    }
    ArchivedImport row;
    row.downloadTime = set.downloadTime;
    row.startTime = set.startTime;
    row.intervalS = set.recordIntervalS;
    row.alarmPpm = set.co2AlarmPpm;
    row.records = std::min<int>(set.recordCount, kMaxRecords);
    row.announced = report.announced;
    row.sha256 = sha;
    row.rebuilt = rebuilt;
    row.assumed = assumed;
    // A download of no records (an older archive's, whose readings it had replaced) spans its
    // start.
    if (!RecordTimeSpan(set, row.first, row.last)) row.first = row.last = set.startTime;
    // The download's row goes in first because it yields the id that MergeDownload needs for the
    // readings and for the figures written back to that row.
    if (Result added = AddImport(loggerId, row, original, importId); !added) return added;

    std::optional<ClockZone> zone;
    if (Result read = PlacingZone(loggerId, zone); !read) return read;
    // MergeDownload replaces the whole report with the one from its plan, so the announced count
    // is saved here and put back, and the digest is set only afterwards.
    const int announced = report.announced;
    if (Result merged = MergeDownload(loggerId, set, sha, importId, zone, report); !merged)
        return merged;
    report.announced = announced;
    report.sha256 = sha;
    return Result::Ok();
}

// Leaves `zone` empty when none is stored or the stored name does not parse; neither is an error.
// Only a failure to read the archive is passed on.
Result RecordArchive::PlacingZone(long long loggerId, std::optional<ClockZone>& zone) {
    zone.reset();
    std::string name;
    if (Result read = LoggerZone(loggerId, name); !read) return read;
    ClockZone parsed;
    Result why;
    if (!name.empty() && ClockZone::Parse(name, parsed, why)) zone = parsed;
    return Result::Ok();
}

// Merges one download into the logger's readings, both for a new import and for a replay. It reads
// what is already held between the download's first and last place, lets PlanImport decide on the
// writes, then stores them with the figures of the download and the logger.
Result RecordArchive::MergeDownload(long long loggerId, const RecordSet& set,
                                    const std::string& sha256Hex, long long importId,
                                    const std::optional<ClockZone>& zone, ImportReport& report) {
    const DownloadPlaces places = PlaceDownload(set, zone ? &*zone : nullptr);
    std::vector<HeldReading> held;
    // A download without placed readings has no range to look up. `held` then stays empty and the
    // plan is made from nothing.
    if (!places.places.empty())
        if (Result read = HeldReadings(loggerId, places.first, places.last, held); !read)
            return read;
    MergePlan plan = PlanImport(set, places, set.downloadTime, sha256Hex, importId, held);
    // The logger's figures are added to, not set, and each merge counts as one download. A replay
    // therefore has to reset them first, as RebuildLogger does.
    plan.figures.imports = 1;
    // The last argument tells the storage whether the download's range held no readings before
    // this write.
    if (Result written = WriteReadings(loggerId, plan.writes, held.empty()); !written)
        return written;
    if (Result counted = SetImportFigures(importId, plan.report); !counted) return counted;
    if (Result figured = AddLoggerFigures(loggerId, plan.figures); !figured) return figured;
    report = plan.report;
    return Result::Ok();
}

// Derives a logger's readings anew from its stored downloads, and removes the logger when nothing
// is kept on it. It must run inside a write transaction, since a failure halfway leaves the
// readings dropped or partly replayed until the rollback.
Result RecordArchive::RebuildLogger(long long loggerId) {
    std::vector<ArchivedImport> imports;
    if (Result listed = ImportsOfLogger(loggerId, imports); !listed) return listed;
    if (Result dropped = DropReadings(loggerId); !dropped) return dropped;
    // Without the reset, the replay would add to the old figures: a logger with three downloads
    // would end up counting six.
    if (Result reset = ResetLoggerFigures(loggerId); !reset) return reset;
    if (imports.empty()) {
        // A logger without downloads goes, unless notes or calibrations are kept on it: those
        // are never lost.
        std::vector<ArchivedNote> notes;
        // The bounds are the whole range of a 32-bit time, so a note anywhere keeps the logger.
        if (Result read = NotesIn(loggerId, 0, 0xFFFFFFFFu, notes); !read) return read;
        std::vector<CalibrationColumns> calibrations;
        if (Result read = CalibrationsIn(loggerId, calibrations); !read) return read;
        return notes.empty() && calibrations.empty() ? DropLogger(loggerId) : Result::Ok();
    }
    std::optional<ClockZone> zone;
    if (Result read = PlacingZone(loggerId, zone); !read) return read;
    // One set is allocated and parsed into again for each download; MergeDownload is done with it
    // before the next pass.
    auto set = std::make_unique<RecordSet>();
    for (const ArchivedImport& import : imports) {
        std::string bytes;
        if (Result read = Original(import.id, bytes); !read) return read;
        if (Result parsed = ParseRecordImage(bytes, set.get()); !parsed) return parsed;
        ImportReport report;
        // The report is thrown away here. MergeDownload has already stored the new figures, which
        // can differ from those of the first import as other downloads or another zone now take
        // part.
        if (Result merged = MergeDownload(loggerId, *set, import.sha256, import.id, zone, report);
            !merged)
            return merged;
    }
    return Result::Ok();
}

// Turns downloads kept in the older form into record sets and imports them, marked as rebuilt,
// with flags for the header values that had to be assumed. The caller owns the transaction, and no
// audit entry is written per download.
Result RecordArchive::ImportLegacyDownloads(const std::vector<LegacyDownload>& downloads) {
    auto set = std::make_unique<RecordSet>();
    for (const LegacyDownload& d : downloads) {
        const int assumed = MakeLegacySet(d, *set);
        ImportReport report;
        if (Result added = ImportInTransaction(d.loggerId, *set, RecordImageBytes(*set), true,
                                               report, {}, assumed);
            !added)
            return added;
    }
    return Result::Ok();
}

Result RecordArchive::Rename(const std::string& fromName, const std::string& toName) {
    const std::string from = StorableLoggerName(fromName), to = StorableLoggerName(toName);
    if (!Writable()) return Result::Failure(kReadOnly, EACCES);
    // Names are compared in their storable form, so two spellings that are stored alike need no
    // change and leave no entry. Write access is still required, as it is checked first.
    if (from == to) return Result::Ok();
    if (Result began = BeginWrite(); !began) return began;
    long long fromId = 0, toId = 0;
    Result done = LoggerId(from, false, fromId);
    if (done && !fromId) done = Result::Failure("The archive holds no logger '" + from + "'");
    if (done) done = LoggerId(to, false, toId);
    // A free name needs only the logger's own row changed. Its downloads and readings hang on the
    // id, so they are not touched.
    if (done && !toId) {
        done = RenameLogger(fromId, to);
    } else if (done) {
        // Onto a logger that exists: its downloads join it, the same bytes only once.
        std::vector<ArchivedImport> imports;
        done = ImportsOfLogger(fromId, imports);
        // The loop stops at the first failure through `done`. A download whose digest the target
        // already has is dropped; the others change owner, and their readings follow in the
        // rebuild below.
        for (std::size_t i = 0; done && i < imports.size(); ++i) {
            long long same = 0;
            done = FindImport(toId, imports[i].sha256, same);
            if (done)
                done = same ? DropImport(imports[i].id) : SetImportLogger(imports[i].id, toId);
        }
        // The room it stood in goes with it where the other logger has none.
        LoggerPlace moved, kept;
        if (done) done = LoggerPlaceOf(fromId, moved);
        if (done) done = LoggerPlaceOf(toId, kept);
        if (done && kept == LoggerPlace{} && !(moved == LoggerPlace{}))
            done = SetLoggerPlace(toId, moved);
        // The order matters: notes are moved before their logger is dropped, and the target is
        // rebuilt last, when it owns the joined downloads. Their readings are then placed by the
        // target's zone, not by the one of the logger that is gone.
        if (done) done = MoveNotes(fromId, toId);
        if (done) done = DropReadings(fromId);
        if (done) done = DropLogger(fromId);
        if (done) done = RebuildLogger(toId);
    }
    // After a join the old name finds no logger, so its digest in the entry is empty, while the
    // new name gets the digest of the merged readings.
    if (done) done = Audit("logger renamed", from, from, to, {from, to});
    return Finish(done, EndWrite(done.ok));
}

// Hands one download to another logger and rebuilds both, since the readings of each depend on
// which downloads it has. Moving it to the logger it is already on succeeds without a change or an
// entry.
Result RecordArchive::Move(long long importId, const std::string& name) {
    const std::string logger = StorableLoggerName(name);
    if (!Writable()) return Result::Failure(kReadOnly, EACCES);
    if (Result began = BeginWrite(); !began) return began;
    ArchivedImport import;
    long long fromId = 0, toId = 0;
    Result done = ImportById(importId, import, fromId);
    if (done && !fromId)
        done = Result::Failure("The archive holds no download " + std::to_string(importId));
    // The logger it leaves, by name, for the trail.
    std::string fromName;
    std::vector<ArchivedLogger> loggers;
    // LoggerId leads from a name to an id only, so the name is found by looking up each logger
    // until the id matches.
    if (done) done = Loggers(loggers);
    for (std::size_t i = 0; done && i < loggers.size() && fromName.empty(); ++i) {
        long long id = 0;
        done = LoggerId(loggers[i].name, false, id);
        if (id == fromId) fromName = loggers[i].name;
    }
    if (done) done = LoggerId(logger, true, toId);
    if (done && toId != fromId) {
        long long same = 0;
        // When the target already holds the same bytes, the download is dropped instead of moved,
        // which keeps a digest from appearing twice under one logger.
        done = FindImport(toId, import.sha256, same);
        if (done) done = same ? DropImport(importId) : SetImportLogger(importId, toId);
        // The logger left behind may lose its last download here. RebuildLogger then removes it
        // unless notes or calibrations are kept on it.
        if (done) done = RebuildLogger(fromId);
        if (done) done = RebuildLogger(toId);
        if (done)
            done = Audit("download moved", "download " + std::to_string(importId), fromName, logger,
                         {fromName, logger});
    }
    return Finish(done, EndWrite(done.ok));
}

// Copies to `to` the downloads it lacks. Each Import is a transaction of its own, so a failure
// leaves the earlier ones in place with `pushed` telling of them, and a second run skips them by
// digest.
Result PushArchive(RecordArchive& from, RecordArchive& to, std::vector<PushedLogger>& pushed) {
    pushed.clear();
    std::vector<ArchivedImport> local, remote;
    if (Result listed = from.Imports({}, local); !listed) return listed;
    if (Result listed = to.Imports({}, remote); !listed) return listed;
    std::set<std::pair<std::string, std::string>> held;
    for (const ArchivedImport& import : remote) held.emplace(import.logger, import.sha256);
    // A logger's zone travels with it, ahead of its downloads, so that the server places their
    // readings as this archive does; a zone the server has for the logger already stays.
    std::set<std::string> zoned;
    for (const ArchivedImport& import : local) {
        // The insert fails for a logger seen before, so each is handled once however many
        // downloads it has.
        if (!zoned.insert(import.logger).second) continue;
        std::string mine, theirs;
        if (Result read = from.Zone(import.logger, mine); !read) return read;
        if (mine.empty()) continue;
        if (Result read = to.Zone(import.logger, theirs); !read) return read;
        if (theirs.empty())
            if (Result set = to.SetZone(import.logger, mine); !set) return set;
    }
    std::map<std::string, std::size_t> byLogger;
    auto set = std::make_unique<RecordSet>();
    for (const ArchivedImport& import : local) {
        if (held.count({import.logger, import.sha256})) continue;
        // The map keeps an index into `pushed`, not a pointer, because push_back may move the
        // elements. For a new logger the index is the size before the push, which is where its
        // entry lands.
        auto [at, isNew] = byLogger.emplace(import.logger, pushed.size());
        if (isNew) pushed.push_back({import.logger, 0, {}});
        PushedLogger& done = pushed[at->second];
        std::string bytes;
        if (Result read = from.Original(import.id, bytes); !read) return read;
        if (Result parsed = ParseRecordImage(bytes, set.get()); !parsed) return parsed;
        ImportReport report;
        // The original bytes and digest are passed on unchanged, along with the rebuilt and
        // assumed marks, so the download has the same identity on both sides.
        if (Result added = to.Import(import.logger, *set, bytes, report, import.rebuilt,
                                     import.sha256, import.assumed);
            !added)
            return added;
        ++done.imports;
        done.report.records += report.records;
        done.report.added += report.added;
        done.report.unchanged += report.unchanged;
        done.report.conflicts += report.conflicts;
    }
    return Result::Ok();
}

Result RecordClockOffset(const std::string& location, const std::string& logger, int utcOffset) {
    Result why;
    auto archive = OpenRecordArchive(location, ArchiveAccess::Write, why);
    if (!archive) return why;
    // The reason has to be set before SetZone, whose audit entry takes it up as its `why`.
    archive->SetReason("Set Time set the logger's clock in this offset");
    return archive->SetZone(logger, OffsetText(utcOffset));
}

// Packs a span into a single record set. The set has one interval and one alarm level, so those of
// the span's first download stand for all its records, and records beyond kMaxRecords are left
// out.
std::unique_ptr<RecordSet> SpanRecordSet(const ArchiveSpan& span) {
    auto set = std::make_unique<RecordSet>();
    // Clears the whole block, padding and unused record slots included, so that fields not
    // assigned below read as zero.
    std::memset(static_cast<void*>(set.get()), 0, sizeof(RecordSet));
    set->magic = kRecordMagic;
    set->downloadTime = span.downloadTime;
    set->recordCount =
        static_cast<std::uint16_t>(std::min<std::size_t>(span.records.size(), kMaxRecords));
    set->co2AlarmPpm = span.alarmPpm;
    set->recordIntervalS = span.intervalS;
    set->startTime = span.startTime;
    std::copy_n(span.records.begin(), set->recordCount, set->records);
    return set;
}

// Hashes a logger's readings as text, chosen or not. The name is looked up as given, so it must
// already be in storable form. An unknown logger or one without readings gives an empty string,
// not the hash of nothing.
Result RecordArchive::ReadingsDigest(const std::string& logger, std::string& hex) {
    hex.clear();
    long long id = 0;
    if (Result found = LoggerId(logger, false, id); !found) return found;
    if (!id) return Result::Ok();
    std::vector<HeldReading> held;
    if (Result read = HeldReadings(id, std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max(), held);
        !read)
        return read;
    if (held.empty()) return Result::Ok();
    // Readings that share a place are ordered by their values, so that the text does not follow
    // the order in which the storage returned them where these differ.
    std::sort(held.begin(), held.end(), [](const HeldReading& a, const HeldReading& b) {
        const MeasurementRecord &x = a.record, &y = b.record;
        return std::tie(a.place, x.co2, x.temperature, x.humidity) <
               std::tie(b.place, y.co2, y.temperature, y.humidity);
    });
    std::string rows;
    rows.reserve(held.size() * 48);
    // One line per reading: place, time, CO2, temperature, humidity, rank, download id and chosen,
    // such as "1000,1000,612,215,480,0,3,1". Digests in the trail were made from this layout, so a
    // change to its fields or their order would make Verify report loggers whose readings are
    // unaltered.
    for (const HeldReading& h : held) {
        rows += std::to_string(h.place);
        for (const long long value :
             {static_cast<long long>(h.record.time), static_cast<long long>(h.record.co2),
              static_cast<long long>(h.record.temperature),
              static_cast<long long>(h.record.humidity), static_cast<long long>(h.rank), h.importId,
              static_cast<long long>(h.chosen)}) {
            rows += ',';
            rows += std::to_string(value);
        }
        rows += '\n';
    }
    hex = Sha256Hex(rows);
    return Result::Ok();
}

namespace {
constexpr const char* kNoteTime = "%Y-%m-%d %H:%M:%S";
}  // namespace

Result RecordArchive::AddNote(const std::string& logger, std::uint32_t from, std::uint32_t to,
                              const std::string& text, long long& id) {
    id = 0;
    const std::string name = StorableLoggerName(logger);
    if (text.empty()) return Result::Failure("A note needs a text", EINVAL);
    // Equal bounds are allowed: such a note marks a single moment.
    if (to < from) return Result::Failure("A note's span ends before it begins", EINVAL);
    if (!Writable()) return Result::Failure(kReadOnly, EACCES);
    if (Result began = BeginWrite(); !began) return began;
    long long loggerId = 0;
    Result done = LoggerId(name, false, loggerId);
    if (done && !loggerId) done = Result::Failure("The archive holds no logger '" + name + "'");
    ArchivedNote note;
    note.logger = name;
    note.from = from;
    note.to = to;
    note.text = text;
    note.author = Actor();
    note.written = static_cast<std::int64_t>(std::time(nullptr));
    if (done) done = InsertNote(loggerId, note, id);
    // Written after the insert, which supplies the id named in the text. A note changes no
    // reading, so no logger is listed for a digest.
    if (done)
        done = Audit("note added", name, "",
                     "note " + std::to_string(id) + " (" + FormatWallClock(from, kNoteTime) +
                         " to " + FormatWallClock(to, kNoteTime) + "): " + text,
                     {});
    return Finish(done, EndWrite(done.ok));
}

Result RecordArchive::Notes(const std::string& logger, std::uint32_t from, std::uint32_t to,
                            std::vector<ArchivedNote>& notes) {
    notes.clear();
    long long loggerId = 0;
    if (!logger.empty()) {
        if (Result found = LoggerId(StorableLoggerName(logger), false, loggerId); !found)
            return found;
        // In NotesIn a zero id stands for all loggers. Without this return, asking for an unknown
        // logger would list everyone's notes instead of none.
        if (!loggerId) return Result::Ok();
    }
    return NotesIn(loggerId, from, to, notes);
}

Result RecordArchive::AddCalibration(const std::string& logger, const Calibration& given,
                                     long long& id) {
    id = 0;
    const std::string name = StorableLoggerName(logger);
    if (Result checked = CheckCalibration(given); !checked)
        return Result::Failure("The calibration is not kept: " + checked.Reason(), EINVAL);
    if (!Writable()) return Result::Failure(kReadOnly, EACCES);
    if (Result began = BeginWrite(); !began) return began;
    long long loggerId = 0;
    Result done = LoggerId(name, false, loggerId);
    if (done && !loggerId) done = Result::Failure("The archive holds no logger '" + name + "'");
    Calibration calibration = given;
    // The author and the time of writing are set here, whatever the caller put in them.
    calibration.author = Actor();
    calibration.written = static_cast<std::int64_t>(std::time(nullptr));
    if (done) done = InsertCalibration(loggerId, ColumnsOfCalibration(calibration), id);
    // The id exists only after the insert and must be in place before CalibrationJson writes the
    // entry for the trail.
    calibration.id = id;
    // What a view shows changes with it: the readings digest goes with the entry.
    if (done)
        done =
            Audit("calibration added", name, "",
                  "calibration " + std::to_string(id) + " " + CalibrationJson(calibration), {name});
    return Finish(done, EndWrite(done.ok));
}

Result RecordArchive::Calibrations(const std::string& logger,
                                   std::vector<ArchivedCalibration>& calibrations) {
    calibrations.clear();
    long long loggerId = 0;
    if (!logger.empty()) {
        if (Result found = LoggerId(StorableLoggerName(logger), false, loggerId); !found)
            return found;
        // As in Notes, a zero id would widen the query to all loggers, so an unknown name has to
        // end here.
        if (!loggerId) return Result::Ok();
    }
    std::vector<CalibrationColumns> rows;
    if (Result read = CalibrationsIn(loggerId, rows); !read) return read;
    for (const CalibrationColumns& row : rows) {
        ArchivedCalibration c{row.logger, {}};
        // One unreadable row fails the whole call, so a caller does not take a partial list for a
        // full one. The rows read before it are still in `calibrations`.
        if (!CalibrationOfColumns(row, c.calibration))
            return Result::Failure("Calibration " + std::to_string(row.id) +
                                   " in the archive cannot be read: it was not written by this "
                                   "program");
        calibrations.push_back(std::move(c));
    }
    // Groups by logger and channel, then orders by the start of validity. The sort is stable, so
    // entries with an equal start keep the order in which they were read.
    std::stable_sort(calibrations.begin(), calibrations.end(),
                     [](const ArchivedCalibration& a, const ArchivedCalibration& b) {
                         if (a.logger != b.logger) return a.logger < b.logger;
                         if (a.calibration.channel != b.calibration.channel)
                             return a.calibration.channel < b.calibration.channel;
                         return a.calibration.validFrom < b.calibration.validFrom;
                     });
    return Result::Ok();
}

Result RecordArchive::RemoveCalibration(long long id) {
    if (!Writable()) return Result::Failure(kReadOnly, EACCES);
    if (Result began = BeginWrite(); !began) return began;
    // Read in the same transaction: what the trail keeps is what was removed.
    std::vector<CalibrationColumns> rows;
    // Only the id is known, so the calibrations of all loggers are read and searched.
    Result done = CalibrationsIn(0, rows);
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [id](const CalibrationColumns& c) { return c.id == id; });
    ArchivedCalibration removed;
    if (done && found == rows.end())
        done = Result::Failure("The archive holds no calibration " + std::to_string(id), ENOENT);
    // `found` may be dereferenced here: `done` is still set only if the read succeeded and the id
    // was among the rows.
    if (done) {
        // One that cannot be read is removed all the same; the trail keeps what could be.
        removed.logger = found->logger;
        (void)CalibrationOfColumns(*found, removed.calibration);
    }
    if (done) done = DeleteCalibration(id);
    if (done)
        done =
            Audit("calibration removed", removed.logger,
                  "calibration " + std::to_string(id) + " " + CalibrationJson(removed.calibration),
                  "", {removed.logger});
    return Finish(done, EndWrite(done.ok));
}

// Records an event that leaves the stored data alone, so the transaction holds nothing but the
// audit entry.
Result RecordArchive::NoteDocument(const std::string& what, const std::string& of,
                                   const std::string& where) {
    if (!Writable()) return Result::Failure(kReadOnly, EACCES);
    if (Result began = BeginWrite(); !began) return began;
    Result done = Audit(what, of, "", where, {});
    return Finish(done, EndWrite(done.ok));
}

// Appends one entry to the trail and must run inside the transaction of the change, after its last
// write: the digests then show the new state, and both are kept or rolled back together. A caller
// that alters readings has to name the logger in `loggers`, or Verify will find a digest that no
// longer matches.
Result RecordArchive::Audit(const std::string& action, const std::string& object,
                            const std::string& before, const std::string& after,
                            const std::vector<std::string>& loggers) {
    AuditEntry entry;
    // Fetches the last entry's number and the value that links to it. The new entry takes the next
    // number, so 41 is followed by 42.
    if (Result last = LastAudit(entry.seq, entry.prev); !last) return last;
    ++entry.seq;
    entry.at = static_cast<std::int64_t>(std::time(nullptr));
    entry.who = Actor();
    entry.action = action;
    entry.object = object;
    entry.before = before;
    entry.after = after;
    entry.why = reason_;
    std::vector<std::string> names = loggers;
    // Sorted and without repeats, a logger named twice is digested once and the text does not
    // depend on the order the caller used.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
        // Move passes an empty name when it found none for the logger left behind.
        if (name.empty()) continue;
        std::string digest;
        if (Result made = ReadingsDigest(name, digest); !made) return made;
        if (!entry.readings.empty()) entry.readings += ';';
        // Builds a list such as "A=digest;B=digest", which LatestReadingDigests takes apart in
        // Verify.
        entry.readings += AuditReadingsName(name);
        entry.readings += '=';
        entry.readings += digest;
    }
    // Computed last, once the other fields are set, because a field filled in later would not
    // match the stored hash.
    entry.hash = AuditHash(entry);
    return InsertAudit(entry);
}

// Starts the trail with the digests of the loggers already held, giving Verify a state to compare
// with before any of them changes again. It opens no transaction of its own.
Result RecordArchive::BeginAuditTrail() {
    std::vector<ArchivedLogger> loggers;
    if (Result read = Loggers(loggers); !read) return read;
    std::vector<std::string> names;
    names.reserve(loggers.size());
    for (const ArchivedLogger& l : loggers) names.push_back(l.name);
    return Audit("trail begun", "archive", "", std::to_string(loggers.size()) + " logger(s) held",
                 names);
}

// Checks the entry chain, the stored downloads and the readings in turn. What does not match is
// listed in the report while the Result stays good; a failure means that the archive could not be
// read.
Result RecordArchive::Verify(ArchiveVerification& report) {
    report = {};
    std::vector<AuditEntry> entries;
    if (Result read = AuditTrail(entries); !read) return read;
    VerifyAuditChain(entries, report);
    std::vector<ArchivedImport> imports;
    if (Result read = Imports("", imports); !read) return read;
    report.downloads = static_cast<long long>(imports.size());
    for (const ArchivedImport& import : imports) {
        std::string bytes;
        if (Result kept = Original(import.id, bytes); !kept) return kept;
        // The digest is taken again from the stored bytes, so a change to either the bytes or the
        // recorded digest shows up.
        if (Sha256Hex(bytes) != import.sha256) report.badDownloads.push_back(import.id);
    }
    // Each logger's readings as the trail last recorded them: a reading changed behind the
    // program's back gives another digest.
    std::vector<std::pair<std::string, std::string>> recorded;
    LatestReadingDigests(entries, recorded);
    std::vector<ArchivedLogger> loggers;
    if (Result read = Loggers(loggers); !read) return read;
    for (const ArchivedLogger& l : loggers) {
        std::string now;
        if (Result made = ReadingsDigest(l.name, now); !made) return made;
        auto kept = std::find_if(recorded.begin(), recorded.end(),
                                 [&l](const auto& r) { return r.first == l.name; });
        // A logger the trail has no digest for is reported only if it has readings. Otherwise the
        // two digests must agree, so one whose readings have all vanished is reported too: its
        // digest is now empty while the recorded one is not.
        if (kept == recorded.end() ? !now.empty() : kept->second != now)
            report.badLoggers.push_back(l.name);
    }
    return Result::Ok();
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/clock_zone.h"
#include "core/record_set.h"

namespace kelvo {

// What adding a download did, record by record.
struct ImportReport {
    int records = 0;    // in the download, as read
    int announced = 0;  // by its header: more than `records` for a file cut short
    int added = 0;      // readings at times not held before
    int unchanged = 0;  // readings held already (from an overlapping download, or twice in it)
    int conflicts = 0;  // readings kept beside a different reading at the same time
    int skipped = 0;    // at times the logger's zone skips: placed at the offset before it
    bool alreadyHeld = false;  // these very bytes were added before: nothing changed
    long long importId = 0;
    std::string sha256;  // the download's digest, hex
};

// A reading as the archive keeps it: one row per logger, place and values.
struct HeldReading {
    MeasurementRecord record{};
    // Its place in time order: its instant (UTC seconds) where its logger's zone is known, else
    // its wall-clock time. Readings at one place are alternatives.
    std::int64_t place = 0;
    bool hasInstant = false;  // `place` is an instant
    std::int64_t rank = 0;    // of the newest download holding it (ReadingRank)
    long long importId = 0;   // that download
    bool chosen = true;       // the reading views by time show at its place
    bool shared = false;      // its place holds other readings too
};

// A change to a logger's figures, which the archive keeps so that listing never counts readings.
struct LoggerFigures {
    long long times = 0;         // places held
    long long alternatives = 0;  // places with more than one reading
    long long imports = 0;
    bool any = false;  // first and last mean something
    std::uint32_t first = 0, last = 0;
};

// Which reading a view by time takes: the newest download by its download time, then, for two
// downloads begun in the same second, a fingerprint of the download, so every archive orders them
// alike; within one download (a clock set back) the later record. Never the order of adding.
std::int64_t ReadingRank(std::uint32_t downloadTime, const std::string& sha256Hex, int position);

// Where each record of a download goes on its logger's timeline: with the logger's zone, its
// instant, resolved from the download's own record order (the second run through a repeated hour
// takes the later offset; a time the zone skips takes the offset in force before the change, and
// is counted); without one, its wall-clock time.
struct DownloadPlaces {
    std::vector<std::int64_t> places;  // per record of the set
    bool instants = false;
    int skipped = 0;
    std::int64_t first = 0, last = 0;  // the smallest and largest place; none without records
};
DownloadPlaces PlaceDownload(const RecordSet& set, const ClockZone* zone);
// A place lies within this of its reading's wall-clock time (offsets reach 18 hours).
inline constexpr std::int64_t kPlaceFromWallClock = 86400;

// The readings to write for one download, given what the archive holds between its first and last
// places: new readings, held ones it makes newer, and the choice at each of its places.
struct MergePlan {
    std::vector<HeldReading> writes;
    ImportReport report;
    LoggerFigures figures;
};
MergePlan PlanImport(const RecordSet& set, const DownloadPlaces& places, std::uint32_t downloadTime,
                     const std::string& sha256Hex, long long importId,
                     const std::vector<HeldReading>& held);

// The records of an archive from before downloads were kept whole, grouped as they were added
// (or, where that was not kept, by logger in sets of 20000).
// What an archive of an earlier schema did not keep of a download, and what stands in for it.
enum LegacyAssumption : int {
    kIntervalFromSteps = 1,   // the interval is the median step between its records' times
    kAlarmNotKept = 2,        // no logger alarm value is known (0 stands in)
    kDownloadTimeNotKept = 4  // no download time is known (0 stands in)
};

struct LegacyDownload {
    long long loggerId = 0;
    long long importId = 0;  // 0: added before downloads were kept
    std::uint32_t downloadTime = 0;
    std::uint16_t intervalS = 0;  // 0: not kept
    std::uint16_t alarmPpm = 0;
    std::vector<MeasurementRecord> records;
    std::uint32_t startTime = 0;  // where no record tells it
};
// The record set such a group is kept as: its settings where they were kept, else the median
// step its times show; the LegacyAssumption flags of what was not kept.
int MakeLegacySet(const LegacyDownload& download, RecordSet& set);
// How both backends read an older archive's records (tables renamed records_v2 and imports_v2),
// in the order the groups need; each row goes to AddLegacyRow as its nine numbers.
inline constexpr const char* kLegacyRecordsQuery =
    "SELECT r.logger_id, COALESCE(r.import_id, 0), r.time, r.co2, r.temperature, r.humidity,"
    " COALESCE(i.download_time, 0), COALESCE(i.interval_s, 0), COALESCE(i.alarm_ppm, 0)"
    " FROM records_v2 r LEFT JOIN imports_v2 i ON i.id = r.import_id"
    " ORDER BY r.logger_id, COALESCE(r.import_id, 0), r.time";
void AddLegacyRow(std::vector<LegacyDownload>& downloads, const long long (&row)[9]);
// The downloads of such an archive that no record names any more (it replaced their readings by
// later ones): kept as downloads of no records, with their times and settings. Each row goes to
// AddLegacyEmptyDownload as its six numbers.
inline constexpr const char* kLegacyEmptyDownloadsQuery =
    "SELECT i.logger_id, i.id, i.download_time, i.interval_s, i.alarm_ppm, i.start_time FROM"
    " imports_v2 i WHERE NOT EXISTS (SELECT 1 FROM records_v2 r WHERE r.import_id = i.id)"
    " ORDER BY i.id";
void AddLegacyEmptyDownload(std::vector<LegacyDownload>& downloads, const long long (&row)[6]);

// A logger name as every archive can store it: bytes that are not UTF-8 (and NUL) become \xNN,
// so one odd name never stops a push, and the same name maps alike on every backend.
std::string StorableLoggerName(const std::string& name);

// The wall-clock span of a set's records (times taken as unsigned); false for no records.
bool RecordTimeSpan(const RecordSet& set, std::uint32_t& first, std::uint32_t& last);

}  // namespace kelvo

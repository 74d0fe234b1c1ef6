// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The record archive: archive add, list, imports, conflicts, export, stats, push, rename, move,
// zone.
#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "alarm_output.h"
#include "archive/archive_documents.h"
#include "archive/archive_history.h"
#include "archive/pending_downloads.h"
#include "archive/record_archive.h"
#include "archive_access.h"
#include "assess/room_ranking.h"
#include "assess_output.h"
#include "calibration_output.h"
#include "cli_commands.h"
#include "cli_output.h"
#include "core/calendar.h"
#include "core/paths.h"
#include "core/record_file.h"
#include "core/safe_file.h"
#include "export/csv_export.h"
#include "export/exporter.h"
#include "export/openmetrics.h"
#include "export_marks.h"
#include "health_output.h"
#include "report/report_module.h"
#include "report_output.h"
#include "settings/locale_conventions.h"
#include "settings/record_folder.h"
#include "settings/settings.h"
#include "stats_output.h"
#include "tables/record_tables.h"
#include "tables/statistics.h"

namespace kelvo::cli {

namespace {

// Records read from the archive at a time while streaming a long history.
// The most rows a workbook sheet or a text export is built with in memory.
constexpr std::size_t kMaxTableRecords = 1000000;
// Used both for times on a logger's clock and for download times in UTC. The format carries no
// zone, so a line that shows UTC has to say so itself.
constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";
// The forms of the lists (loggers, downloads, readings): no line protocol, they are not series.
const std::vector<OutputForm> kListFormats{OutputForm::Table, OutputForm::Csv, OutputForm::Json,
                                           OutputForm::Ndjson};

std::string Plural(long long n, const char* one, const char* many) {
    // Only 1 takes the singular: 0 gives "0 records", 1 gives "1 record".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A name a logger can be called by: something besides spaces and control characters.
bool UsableLoggerName(const std::string& name, const char* command) {
    // One usable byte is enough. Bytes of 0x80 and above count, so a name in any UTF-8 script
    // passes; an empty name has no byte to find and fails.
    const bool usable = std::any_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > ' ' && u != 0x7F;
    });
    if (!usable)
        Say("kelvo-cli archive %s: a logger's name cannot be empty, or only spaces and control "
            "characters\n",
            command);
    return usable;
}

// Whether the archive holds `logger`; when it does not, says so with the names it holds.
// `loggers` keeps the archive's list for the caller (empty where it could not be read).

int Add(const ParsedArgs& args, const std::vector<std::string>& files) {
    if (files.empty()) {
        Say("kelvo-cli archive add: name one or more record files\n");
        return kExitUsage;
    }
    auto archive = OpenArchiveOrSay(ArchiveAccess::Write);
    if (!archive) return kExitFailure;
    int status = kExitOk;
    // One record set on the heap serves all the files; each parse fills it anew.
    auto set = std::make_unique<RecordSet>();
    for (const std::string& file : files) {
        std::string bytes;
        RecordCounts counts;
        // Reading and parsing share one result: the parse runs only on bytes that were read, and
        // either fault ends in the same message.
        Result read = ReadRecordFileBytes(file, bytes);
        if (read) read = ParseRecordImage(bytes, set.get(), &counts);
        if (!read) {
            SayFault("archive add", file, "cannot be opened", read.Reason());
            // A file that fails does not stop the rest; the exit code remembers that one did. "add
            // a b c" with a broken b still imports a and c and returns kExitFailure.
            status = kExitFailure;
            continue;
        }
        // --logger puts all the named files under one logger; without it each file goes under the
        // logger its own name gives.
        const std::string logger = args.Value("logger", FileBaseName(file).Stem());
        // An unusable name ends the whole command with a usage error, unlike a faulty file: the
        // files after it are not read, while those before it have already been imported.
        if (!UsableLoggerName(logger, "add")) return kExitUsage;
        ImportReport report;
        // The raw bytes go along with the parsed records, so that the archive can keep the
        // download as it was and give it back through archive export --import.
        if (const Result added = archive->Import(logger, *set, bytes, report); !added) {
            SayFault("archive add", file, "cannot be archived", added.Reason());
            status = kExitFailure;
            continue;
        }
        // Every byte is kept; what could not be read of them is said, even when quiet.
        if (counts.Short())
            Say("kelvo-cli archive add: %s %s; every byte of it is kept\n",
                WithControlsEscaped(file).c_str(), RecordCountsNote(counts).c_str());
        if (report.skipped)
            Say("kelvo-cli archive add: %s: %s at times the zone of '%s' skips (the clocks went "
                "forward) are placed at the offset in force before the change; if the logger's "
                "clock keeps one offset, give it that offset (kelvo-cli archive zone)\n",
                WithControlsEscaped(file).c_str(),
                Plural(report.skipped, "record", "records").c_str(),
                WithControlsEscaped(logger).c_str());
        // Placed after the warnings above, so --quiet silences only the reports on standard
        // output.
        if (args.Has("quiet")) continue;
        // The same download again changes nothing and still counts as success, which lets a
        // command with the same files be repeated.
        if (report.alreadyHeld)
            std::printf("%s: already in the archive as download %lld of '%s': nothing changed\n",
                        WithControlsEscaped(file).c_str(), report.importId,
                        WithControlsEscaped(logger).c_str());
        else
            std::printf(
                "%s: %d records as '%s' (download %lld): %d added, %d already held, %d "
                "conflicts kept beside the readings held\n",
                WithControlsEscaped(file).c_str(), report.records,
                WithControlsEscaped(logger).c_str(), report.importId, report.added,
                report.unchanged, report.conflicts);
    }
    return status;
}

// Sends rows to standard output in the machine form chosen. Table writes nothing here: the callers
// print their own aligned lines for it, and a further form in kListFormats would need a case of
// its own.
void WriteRows(const OutputChoice& choice, const std::vector<OutputRow>& rows) {
    switch (choice.format) {
        case OutputForm::Csv:
            WriteRows(stdout, OutputForm::Csv, rows);
            break;
        case OutputForm::Json:
            WriteRows(stdout, OutputForm::Json, rows);
            break;
        case OutputForm::Ndjson:
            WriteRows(stdout, OutputForm::Ndjson, rows);
            break;
        default:
            break;
    }
}

// "Room 12, North building", as described; empty when not.
std::string PlaceInWords(const ArchivedLogger& logger) {
    // With one part empty, joining the two gives the other one alone, and with both empty it gives
    // the empty text; the comma appears only between two parts.
    if (logger.room.empty() || logger.building.empty()) return logger.room + logger.building;
    return logger.room + ", " + logger.building;
}

int List(const ParsedArgs& args) {
    OutputChoice choice;
    if (!ChooseOutput(args, "archive list", kListFormats, choice)) return kExitUsage;
    // Said before the archive is opened, so the waiting downloads are mentioned even where there
    // is no archive yet.
    if (const int waiting = PendingDownloadCount())
        Say("%d download(s) wait to be added to the archive (at the next download, "
            "watch or archive add)\n",
            waiting);
    Result why;
    // Opened directly and not through OpenArchiveOrSay, because a local archive that does not
    // exist yet is no failure for a list.
    auto archive = OpenRecordArchive(ArchiveLocation(), ArchiveAccess::Read, why);
    std::vector<ArchivedLogger> loggers;
    if (archive) why = archive->Loggers(loggers);
    if (!archive && why.error == ENOENT && !IsServerLocation(ArchiveLocation())) {
        Say("%s: nothing has been added yet\n", why.Reason().c_str());
        // The missing archive has been explained, so the list goes on with no loggers: a machine
        // form still gets its valid, empty output and the exit code is kExitOk.
        why = Result::Ok();
    }
    if (!why) {
        SayFault("archive", ShownLocation(ArchiveLocation()), "cannot be opened", why.Reason());
        return kExitFailure;
    }
    if (choice.format == OutputForm::Table) {
        for (const ArchivedLogger& l : loggers) {
            // Without a download there is no first or last time to print. The line names the clock
            // zone if there is one, else the place.
            if (l.imports == 0) {  // known by the zone or the room it was given
                std::printf(
                    "%-24s  no download yet (%s)\n", WithControlsEscaped(l.name).c_str(),
                    (l.zone.empty() ? WithControlsEscaped(PlaceInWords(l)) : "clock " + l.zone)
                        .c_str());
                continue;
            }
            // Collects the optional parts in a fixed order, each bringing its own leading comma,
            // so they can follow the number of downloads directly inside the brackets.
            std::string extra;
            if (const std::string place = PlaceInWords(l); !place.empty())
                extra += ", " + WithControlsEscaped(place);
            if (l.alternatives)
                extra += ", " + Plural(l.alternatives, "time", "times") + " with other readings";
            if (!l.zone.empty()) extra += ", clock " + l.zone;
            std::printf("%-24s  %s  %s  %lld  (%s%s)\n", WithControlsEscaped(l.name).c_str(),
                        FormatWallClock(l.first, kTimeFormat).c_str(),
                        FormatWallClock(l.last, kTimeFormat).c_str(), l.records,
                        Plural(l.imports, "download", "downloads").c_str(), extra.c_str());
        }
        return kExitOk;
    }
    std::vector<OutputRow> rows;
    rows.reserve(loggers.size());
    // Loggers without a download keep the same columns, with empty number fields for the two
    // times; a time field would show the start of the calendar as if something had been recorded
    // then.
    for (const ArchivedLogger& l : loggers)
        rows.push_back({TextField("logger", l.name),
                        l.imports ? TimeField("first", l.first) : NumberField("first", ""),
                        l.imports ? TimeField("last", l.last) : NumberField("last", ""),
                        IntegerField("records", l.records), IntegerField("downloads", l.imports),
                        IntegerField("alternatives", l.alternatives), TextField("zone", l.zone),
                        TextField("room", l.room), TextField("building", l.building)});
    WriteRows(choice, rows);
    return kExitOk;
}

int Imports(const ParsedArgs& args) {
    OutputChoice choice;
    if (!ChooseOutput(args, "archive imports", kListFormats, choice)) return kExitUsage;
    auto archive = OpenArchiveOrSay(ArchiveAccess::Read);
    if (!archive) return kExitFailure;
    // The name is checked only when given. Without --logger the empty name goes on to Imports as
    // it is.
    if (args.Has("logger") && !KnownLogger(*archive, args.Value("logger"), "archive imports"))
        return kExitFailure;
    std::vector<ArchivedImport> imports;
    if (const Result listed = archive->Imports(args.Value("logger"), imports); !listed) {
        Say("%s\n", listed.Reason().c_str());
        return kExitFailure;
    }
    std::vector<OutputRow> rows;
    for (const ArchivedImport& i : imports) {
        // The download time is the computer's, in UTC: an instant, not the logger's clock. What
        // an archive of an earlier schema did not keep is null, never 1970 or 0 ppm.
        OutputField downloaded = TimeField("downloaded", i.downloadTime);
        // Marked as placed with its instant set here, so no TimePlacer is needed: the value is in
        // UTC already and must not be moved by a logger's zone.
        downloaded.placed = true;
        downloaded.instant = i.downloadTime;
        if (i.assumed & kDownloadTimeNotKept) downloaded = NumberField("downloaded", "");
        rows.push_back({IntegerField("download", i.id), TextField("logger", i.logger), downloaded,
                        IntegerField("interval_s", i.intervalS),
                        BoolField("interval_assumed", (i.assumed & kIntervalFromSteps) != 0),
                        (i.assumed & kAlarmNotKept) ? NumberField("alarm_ppm", "")
                                                    : IntegerField("alarm_ppm", i.alarmPpm),
                        IntegerField("records", i.records), IntegerField("announced", i.announced),
                        TimeField("first", i.first), TimeField("last", i.last),
                        BoolField("rebuilt", i.rebuilt), TextField("sha256", i.sha256)});
    }
    if (choice.format != OutputForm::Table) {
        WriteRows(choice, rows);
        return kExitOk;
    }
    for (const ArchivedImport& i : imports) {
        // Shown only when the header promised more than was read: 500 announced and 480 read adds
        // the remark, equal numbers add nothing.
        const std::string announced =
            i.announced > i.records ? "  (its header announces " + std::to_string(i.announced) + ")"
                                    : std::string();
        const std::string downloaded =
            i.assumed & kDownloadTimeNotKept
                ? std::string("download time not kept ")
                : "downloaded " + FormatWallClock(i.downloadTime, kTimeFormat) + " UTC";
        // The question mark keeps an alarm value the archive does not have apart from a real
        // setting of 0 ppm.
        const std::string alarm = i.assumed & kAlarmNotKept ? std::string("  ? ppm")
                                                            : std::to_string(i.alarmPpm) + " ppm";
        std::printf("%6lld  %-24s  %s  %5u s%s  %8s  %5d records  %s .. %s%s%s\n", i.id,
                    WithControlsEscaped(i.logger).c_str(), downloaded.c_str(), i.intervalS,
                    i.assumed & kIntervalFromSteps ? " (median step)" : "", alarm.c_str(),
                    i.records, FormatWallClock(i.first, kTimeFormat).c_str(),
                    FormatWallClock(i.last, kTimeFormat).c_str(), announced.c_str(),
                    i.rebuilt ? "  (rebuilt from an older archive)" : "");
    }
    return kExitOk;
}

int Conflicts(const ParsedArgs& args) {
    if (!args.Has("logger")) {
        Say("kelvo-cli archive conflicts: --logger NAME is required\n");
        return kExitUsage;
    }
    OutputChoice choice;
    if (!ChooseOutput(args, "archive conflicts", kListFormats, choice)) return kExitUsage;
    auto archive = OpenArchiveOrSay(ArchiveAccess::Read);
    if (!archive) return kExitFailure;
    if (!KnownLogger(*archive, args.Value("logger"), "archive conflicts")) return kExitFailure;
    std::vector<AlternativeReading> readings;
    if (const Result read = archive->Alternatives(args.Value("logger"), readings); !read) {
        Say("%s\n", read.Reason().c_str());
        return kExitFailure;
    }
    std::vector<OutputRow> rows;
    rows.reserve(readings.size());
    // Temperature and humidity are held in hundredths: 2150 is divided by 100.0 and written as
    // 21.50. CO2 is a whole number of ppm and goes out unchanged.
    for (const AlternativeReading& r : readings)
        rows.push_back({TimeField("time", static_cast<std::uint32_t>(r.record.time)),
                        NumberField("temperature", FormatFixed(r.record.temperature / 100.0, 2)),
                        NumberField("humidity", FormatFixed(r.record.humidity / 100.0, 2)),
                        IntegerField("co2", r.record.co2), BoolField("shown", r.chosen),
                        IntegerField("download", r.importId)});
    if (choice.format != OutputForm::Table) {
        WriteRows(choice, rows);
        return kExitOk;
    }
    // The readings are printed in the order the archive returned them; `chosen` marks the one that
    // the views by time show.
    for (const AlternativeReading& r : readings)
        std::printf("%s  %6s C  %6s %%RH  %5u ppm  download %lld%s\n",
                    FormatWallClock(static_cast<std::uint32_t>(r.record.time), kTimeFormat).c_str(),
                    FormatFixed(r.record.temperature / 100.0, 2).c_str(),
                    FormatFixed(r.record.humidity / 100.0, 2).c_str(), r.record.co2, r.importId,
                    r.chosen ? "  (shown: the newest download)" : "");
    return kExitOk;
}

// Holds what a command asked of one logger's history together with what the archive knows of that
// logger. ReadRequest fills it from the command line, except in the building report, which sets
// the fields it needs itself. Calibrate adds to `applied` while readings are taken, and SayApplied
// reads it afterwards, so the same request object has to serve the whole run.
struct SpanRequest {
    std::string logger;
    // Set as well when calibrations or notes cannot be read. The callers only use it to pick the
    // exit code: true gives kExitFailure, false kExitUsage.
    bool unknown = false;  // the archive holds no such logger: a failure, not a usage error
    std::uint32_t from = 0, to = 0;
    std::string zone;                       // the logger's clock, as the archive knows it
    std::string room, building;             // where it stands, as described
    std::vector<Calibration> calibrations;  // the logger's, as the archive keeps them
    bool calibrated = false;                // --calibrated: the readings corrected by them
    std::vector<ArchivedNote> notes;        // the logger's notes that reach into the span
    // Each calibration that corrected readings, and how many, as the pages go by.
    std::map<long long, AppliedCalibration> applied;

    // The samples corrected when --calibrated asks it, counted for SayApplied.
    std::optional<CalibratedSamples> Calibrate(const DisplaySampleSet& samples) {
        if (!calibrated) return std::nullopt;
        CalibratedSamples done = ApplyCalibrations(samples, calibrations);
        // Adds up by calibration id over the pages: one that corrected 300 samples on the first
        // page and 200 on the second is reported once, with 500.
        for (const AppliedCalibration& a : done.applied) {
            AppliedCalibration& sum = applied[a.calibration.id];
            sum.calibration = a.calibration;
            sum.samples += a.samples;
        }
        return done;
    }
    // Says, once the readings are out, what they were corrected by.
    void SayApplied(const char* command) const {
        if (!calibrated) return;
        CalibratedSamples said;
        for (const auto& [id, a] : applied) said.applied.push_back(a);
        // The list of all calibrations is left empty on purpose: ReadRequest has already passed it
        // to SayCalibrations, and the overdue ones would be said a second time.
        SayCalibrations(command, logger, &said, {});
    }
};

// Checks the command line against the archive and fills `request`, in the order logger, time
// bounds, zone, calibrations, notes. False comes after a message, and request.unknown then tells a
// failure of the archive from a mistake in the command. It must run before LoadHistory,
// RecordSetSpan or the streams, which rely on its span and calibrations.
bool ReadRequest(const ParsedArgs& args, const char* command, RecordArchive& archive,
                 SpanRequest& request) {
    if (!args.Has("logger")) {
        Say("kelvo-cli %s: --logger NAME is required\n", command);
        return false;
    }
    request.logger = args.Value("logger");
    if (!TimeBounds(args, "archive", request.from, request.to)) return false;
    std::vector<ArchivedLogger> loggers;
    // The list that the check reads is kept, so zone and place can be taken from it below without
    // asking the archive again.
    if (!KnownLogger(archive, request.logger, command, &loggers)) {
        request.unknown = true;
        return false;
    }
    for (const ArchivedLogger& l : loggers)
        if (l.name == StorableLoggerName(request.logger)) {
            request.zone = l.zone;
            request.room = l.room;
            request.building = l.building;
        }
    // The archive's instants come from the zone kept with the logger, each reading from its own
    // download's order: another zone for one command would place them otherwise than the views
    // and the other commands do.
    if (args.Has("tz") && !args.Value("tz").empty() && !request.zone.empty()) {
        ClockZone typed;
        Result why;
        // Names are compared after parsing, so the typed zone is measured in the form ClockZone
        // gives it. A zone that does not parse is passed over here, and ChooseOutput refuses it
        // where a command calls that.
        if (ClockZone::Parse(args.Value("tz"), typed, why) && typed.Name() != request.zone) {
            Say("kelvo-cli %s: the archive places '%s' on %s; --tz %s would place it "
                "otherwise than its views do (kelvo-cli archive zone --logger NAME --tz ZONE "
                "changes its zone and places every reading again)\n",
                command, WithControlsEscaped(request.logger).c_str(), request.zone.c_str(),
                typed.Name().c_str());
            return false;
        }
    }
    std::vector<ArchivedCalibration> calibrations;
    if (const Result read = archive.Calibrations(request.logger, calibrations); !read) {
        Say("kelvo-cli %s: %s\n", command, read.Reason().c_str());
        request.unknown = true;
        return false;
    }
    for (ArchivedCalibration& c : calibrations)
        request.calibrations.push_back(std::move(c.calibration));
    request.calibrated = args.Has("calibrated");
    // Only notes that reach into the bounds are read, which lets the streams match them against
    // rows without looking at the logger's whole timeline.
    if (const Result read = archive.Notes(request.logger, request.from, request.to, request.notes);
        !read) {
        Say("kelvo-cli %s: %s\n", command, read.Reason().c_str());
        request.unknown = true;
        return false;
    }
    // Refused rather than ignored: without this, --calibrated would give raw readings to somebody
    // who asked for corrected ones. request.unknown stays false, so it ends as a usage error.
    if (request.calibrated && request.calibrations.empty()) {
        Say("kelvo-cli %s: the archive keeps no calibration of '%s' (kelvo-cli calibration add "
            "keeps one)\n",
            command, WithControlsEscaped(request.logger).c_str());
        return false;
    }
    // Said wherever the logger's readings are shown, asked for or not.
    SayCalibrations(command, request.logger, nullptr, request.calibrations);
    return true;
}

// The instants the archive keeps for a page's readings, where the logger's zone placed them and
// the rows' zone is that one.
bool UseKeptInstants(const ArchiveSpan& page, const OutputChoice& choice) {
    // All three must hold. The zones are compared by name, so a fixed offset and a region that
    // happen to agree on a date do not match, and the times are then placed afresh.
    return page.instants && choice.hasZone && choice.zone.Name() == page.zone;
}

// Figures over records whose settings an older archive did not keep rest on what stands in for
// them: said, so that nobody reads the guess as a measurement.
void SayAssumptions(const char* command, long long records, int assumed,
                    const std::vector<std::uint16_t>& intervals) {
    // Records whose settings were kept need no remark, so a count of 0 says nothing.
    if (!records) return;
    std::string steps;
    // Joins the steps with commas: 60 and 300 become "60 s, 300 s".
    for (std::uint16_t interval : intervals)
        steps += (steps.empty() ? "" : ", ") + std::to_string(interval) + " s";
    Say("kelvo-cli %s: %s come from an archive of an earlier schema that kept no settings: "
        "each stands for the median step between its download's records (%s)%s\n",
        command, Plural(records, "record", "records").c_str(), steps.c_str(),
        assumed & kAlarmNotKept ? "; no logger alarm value is known for them (0 ppm stands in)"
                                : "");
}

void SayAlternatives(long long alternatives, const std::string& logger) {
    if (alternatives)
        Say("%s had other readings too; each shows the reading of the newest download "
            "(kelvo-cli archive conflicts --logger '%s' lists them)\n",
            Plural(alternatives, "time", "times").c_str(), logger.c_str());
}

// A span that fits a record set, for the targets that keep the record set's limit.
std::unique_ptr<RecordSet> RecordSetSpan(RecordArchive& archive, const SpanRequest& request,
                                         const char* command) {
    // Reads the span, refuses one that is empty or too long, and returns null after saying why.
    // Mixed settings and other readings are only mentioned, and the record set is still built.
    ArchiveSpan span;
    if (const Result read =
            archive.Span(request.logger, request.from, request.to, kMaxRecords, span);
        !read) {
        Say("%s\n", read.Reason().c_str());
        return nullptr;
    }
    // Tested before the limit, because the message about the limit reads the time of the last
    // record and needs one to exist.
    if (span.records.empty()) {
        Say("kelvo-cli archive %s: no records of '%s' in that span\n", command,
            request.logger.c_str());
        return nullptr;
    }
    // The span is refused, not cut short. The message gives the time at which the first
    // kMaxRecords end, which can be used as the next --to to export the history in pieces.
    if (span.more) {
        Say("kelvo-cli archive %s: the span holds more than %d records, which a record "
            "file or an .xls workbook cannot; narrow it with --from and --to (the first "
            "%d end at %s), or export to .csv, .json or .ndjson\n",
            command, kMaxRecords, kMaxRecords,
            FormatWallClock(static_cast<std::uint32_t>(span.records.back().time), kTimeFormat)
                .c_str());
        return nullptr;
    }
    // A set of pairs reduces the span to its distinct settings: a thousand records at 60 s / 1000
    // ppm followed by ten at 300 s / 1000 ppm leave two entries, and more than one entry brings
    // the remark below.
    std::set<std::pair<std::uint16_t, std::uint16_t>> settings;
    for (std::size_t i = 0; i < span.records.size(); ++i)
        settings.emplace(span.intervals[i], span.alarms[i]);
    if (settings.size() > 1) {
        std::string kinds;
        for (const auto& [interval, alarm] : settings)
            kinds += (kinds.empty() ? "" : ", ") + std::to_string(interval) + " s / " +
                     std::to_string(alarm) + " ppm";
        Say("The span holds downloads with different settings (%s); a record file has "
            "one: it carries %u s and %u ppm, those of its first record\n",
            kinds.c_str(), span.intervalS, span.alarmPpm);
    }
    SayAlternatives(span.alternatives, request.logger);
    return SpanRecordSet(span);
}

// One reading as fields, with the record table's own texts, formatted as it is written.
// With `calibrated` (the same rows of the corrected samples), the corrected values follow.
OutputRow ReadingRow(const RecordRows& rows, const DisplaySampleSet& samples, std::size_t r,
                     const RecordRows* calibrated = nullptr) {
    // Row r need not be sample r, so the frame's mapping leads back to the sample whose time and
    // derived fields belong to the row.
    const DisplaySample& s = samples.samples[static_cast<std::size_t>(rows.Frame().rowSample[r])];
    OutputRow row{TimeField("time", s.time)};
    // One buffer is reused for all cells. Each cell is therefore copied into a string of its own
    // before the next call.
    RecordRows::CellText text;
    for (int c = 0; c < kCurveCount; ++c)
        row.push_back(
            NumberField(kChannelKeys[c], std::string(rows.Cell(r, kColTemperature + c, text))));
    AppendDerivedFields(row, s);
    // The corrected columns are appended, never put in place of the raw ones, so a reader of the
    // plain columns finds the same values with and without --calibrated.
    if (calibrated)
        for (int c = 0; c < kCurveCount; ++c)
            row.push_back(NumberField(std::string(kChannelKeys[c]) + "_calibrated",
                                      std::string(calibrated->Cell(r, kColTemperature + c, text))));
    return row;
}

// The history as machine-readable rows, streamed page by page.
int StreamRows(RecordArchive& archive, SpanRequest& request, const OutputChoice& choice,
               const std::string& output) {
    // Runs the history page by page through one chain: samples, table rows, notes, instants,
    // writer. Only the current page is in memory. Each failure after the sink is open has to
    // abandon it, or a partial file could take the place of the earlier export.
    RowSink sink;
    if (!sink.Open(output)) return kExitFailure;
    std::FILE* out = sink.Out();
    // Created once, outside the loop: a repeated hour is resolved by the order of the rows, and
    // that order runs on across page borders.
    TimePlacer placer(choice);
    HistoryReader reader(archive, request.logger, request.from, request.to);
    ArchiveSpan page;
    RowWriter writer(out, choice.format, {{"logger", request.logger}});
    // OpenMetrics: a series per channel, labelled by the logger and where it stands.
    std::vector<std::pair<std::string, std::string>> labels{{"logger", request.logger}};
    if (!request.room.empty()) labels.emplace_back("room", request.room);
    if (!request.building.empty()) labels.emplace_back("building", request.building);
    std::optional<OpenMetricsWriter> metrics;
    if (choice.format == OutputForm::OpenMetrics) metrics.emplace(out, labels);
    while (reader.Next(page)) {
        const DisplaySampleSet samples = SpanSamples(page);
        // The flags come from the raw samples and also serve the corrected rows below, so row r
        // stands for the same reading in both tables.
        const AlarmFlags alarms = ComputeAlarmFlags(samples);
        const RecordRows records(samples, alarms, AllRecords, Celsius);
        const std::optional<CalibratedSamples> corrected = request.Calibrate(samples);
        std::optional<RecordRows> calibrated;
        if (corrected) calibrated.emplace(corrected->set, alarms, AllRecords, Celsius);
        std::vector<OutputRow> rows;
        rows.reserve(records.Rows());
        for (std::size_t r = 0; r < records.Rows(); ++r)
            rows.push_back(ReadingRow(records, samples, r, calibrated ? &*calibrated : nullptr));
        // With notes in the span, each row says those that reach into the time it stands for.
        if (!request.notes.empty())
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const auto sample = static_cast<std::size_t>(records.Frame().rowSample[r]);
                const std::uint64_t from = samples.samples[sample].time;
                // A sample stands for its time up to, but not including, the next one. At least 1
                // s is used, so a sample with interval 0 can still meet a note of its own second;
                // the sum is 64 bits wide and cannot wrap at the end of the 32-bit clock.
                const std::uint64_t until =
                    from + std::max<std::uint32_t>(SampleInterval(samples, sample), 1);
                std::string said;
                // The note's end is inclusive and the sample's is not. A sample at 1000 with an
                // interval of 60 covers 1000 to 1059: a note at 1059 belongs to it, one at 1060 to
                // the next sample. Several notes are joined with " | ".
                for (const ArchivedNote& n : request.notes)
                    if (n.from < until && n.to >= from) {
                        if (!said.empty()) said += " | ";
                        said += n.text;
                    }
                // Added even when no note matched, so that all rows of the export have the same
                // columns; CSV depends on that.
                rows[r].push_back(TextField("notes", std::move(said)));
            }
        // Kept instants come first because they were placed in the order of each reading's own
        // download. Only without them does the placer work them out from the order of the rows.
        if (UseKeptInstants(page, choice)) {
            for (std::size_t r = 0; r < rows.size(); ++r)
                PlaceAt(rows[r],
                        page.places[static_cast<std::size_t>(records.Frame().rowSample[r])]);
        } else if (!placer.Place(rows, "archive export")) {
            sink.Abandon();
            return kExitFailure;
        }
        // Written after the whole page has its times, so a refusal on this page writes none of its
        // rows.
        for (const OutputRow& row : rows) {
            if (!metrics) {
                writer.Write(row);
            } else if (const Result written = metrics->Write(row); !written) {
                sink.Abandon();
                SayFault("archive export", output, "export failed", written.Reason());
                return kExitFailure;
            }
        }
    }
    // Next also returns false when reading fails, so the end of the loop alone does not mean the
    // history is complete. Without this check a broken read would be committed as a shorter
    // export.
    if (!reader.Status()) {
        sink.Abandon();
        Say("%s\n", reader.Status().Reason().c_str());
        return kExitFailure;
    }
    if (metrics) {
        // The writer's last step can fail as well, so it has to come before the sink is closed and
        // the file committed.
        if (const Result finished = metrics->Finish(); !finished) {
            sink.Abandon();
            SayFault("archive export", output, "export failed", finished.Reason());
            return kExitFailure;
        }
    }
    writer.Finish();
    if (!sink.Close()) return kExitFailure;
    // Said after the close, so the remarks on other readings and calibrations describe an export
    // that really exists.
    SayAlternatives(reader.Alternatives(), request.logger);
    request.SayApplied("archive export");
    return kExitOk;
}

// The record table's CSV of the history, streamed page by page; corrected values alone when
// --calibrated asks for them.
int StreamCsv(RecordArchive& archive, SpanRequest& request, const std::string& output) {
    RowSink sink;
    if (!sink.Open(output)) return kExitFailure;
    const CsvStyle localeStyle = LocaleUsesDecimalComma() ? kDecimalCommaCsv : kRfc4180Csv;
    const CsvStyle style = output == "-" ? WithoutByteOrderMark(localeStyle) : localeStyle;
    HistoryReader reader(archive, request.logger, request.from, request.to);
    ArchiveSpan page;
    bool first = true;
    std::FILE* out = sink.Out();
    while (reader.Next(page)) {
        // Each row formatted once, straight from the readings, a line at a time.
        DisplaySampleSet samples = SpanSamples(page);
        // The corrected set takes the place of the raw one before flags and rows are computed, so
        // this table keeps its usual columns and shows corrected values in them.
        if (auto corrected = request.Calibrate(samples)) samples = std::move(corrected->set);
        const AlarmFlags alarms = ComputeAlarmFlags(samples);
        const RecordRows rows(samples, alarms, AllRecords, Celsius);
        // WriteCsvExport begins each page with its title line, which must appear once in the file.
        // On page 1 `first` is true and the line is written; on page 2 `titles && !first` skips
        // it, and from the second line of a page on `titles` is false, so all data lines pass.
        bool titles = true;
        WriteCsvExport(rows, samples, style, [&](std::string_view line) {
            // The byte-order mark and the titles once, at the top.
            const bool skip = titles && !first;
            titles = false;
            if (!skip) std::fwrite(line.data(), 1, line.size(), out);
        });
        first = false;
    }
    // As in StreamRows, a failed read also ends the loop, and the partial file must then be
    // dropped instead of committed.
    if (!reader.Status()) {
        sink.Abandon();
        Say("%s\n", reader.Status().Reason().c_str());
        return kExitFailure;
    }
    if (!sink.Close()) return kExitFailure;
    SayAlternatives(reader.Alternatives(), request.logger);
    request.SayApplied("archive export");
    return kExitOk;
}

// The record view's tables of the samples, written as `output`'s ending asks; a span of a
// logger's history says so in its summary.
int ExportSamples(const DisplaySampleSet& samples, const std::string& output,
                  const SpanRequest* span = nullptr) {
    ViewTables tables = BuildViewTables(samples, AllRecords, Celsius);
    // Only a span of the archive adds these rows. A single download exported by its number passes
    // no request, and its summary stays that of a record file.
    if (span) AddArchiveSpanRows(tables.summary, samples, span->logger, span->from, span->to);
    ExportExtras extras;
    // The times are passed beside the text tables, so the exporter does not have to read them back
    // out of formatted cells.
    extras.recordTimes = RecordRowTimes(tables.records, samples);
    extras.csv = LocaleUsesDecimalComma() ? kDecimalCommaCsv : kRfc4180Csv;
    // This overload takes finished tables; the one further down takes an archive and a request,
    // and comes back here for workbooks and text.
    if (const Result exported = ExportTables(output, tables.summary, tables.records, extras);
        !exported) {
        SayFault("archive export", output, "export failed", exported.Reason());
        return kExitFailure;
    }
    return kExitOk;
}

int ExportImport(RecordArchive& archive, const std::string& id, const std::string& output) {
    long long importId = 0;
    // The range starts at 1 and ends at the largest signed 64-bit number; 0, a negative number or
    // text after the digits is a usage error.
    if (!ParseInt(id, 1, 0x7FFFFFFFFFFFFFFFLL, importId)) {
        Say("kelvo-cli archive export: --import takes a download's number\n");
        return kExitUsage;
    }
    std::string bytes;
    if (const Result read = archive.Original(importId, bytes); !read) {
        Say("%s\n", read.Reason().c_str());
        return kExitFailure;
    }
    // Standard output and a record file get the kept bytes unchanged, without parsing, so the
    // result equals the file that was added, including parts no record could be read from.
    if (output == "-" || HasRecordFileEnding(output)) {
        if (output == "-") {
            // Only asked for standard output, and before the first byte goes out: binary bytes
            // could upset a terminal.
            if (RefuseTerminalForBinary("archive export", "a record file")) return kExitUsage;
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
            return FinishStandardOutput("archive export");
        }
        if (const Result written = WriteFileSafely(output, bytes.data(), bytes.size()); !written) {
            SayFault("archive export", output, "cannot be saved", written.Reason());
            return kExitFailure;
        }
        return kExitOk;
    }
    // For any other ending the bytes are parsed and converted, and the ending then chooses the
    // form in ExportSamples.
    auto set = std::make_unique<RecordSet>();
    if (const Result parsed = ParseRecordImage(bytes, set.get()); !parsed) {
        Say("%s\n", parsed.Reason().c_str());
        return kExitFailure;
    }
    return ExportSamples(ConvertRecordSet(*set), output);
}

// Declared ahead because Export below passes the forms that are built whole to it.
int ExportTables(RecordArchive& archive, SpanRequest& request, const std::string& output,
                 OutputForm form);

// Checks the output name, reads the request, and then sends it one of three ways: a single
// download to ExportImport, record files, workbooks and text to ExportTables, and the rest to the
// streams. Only the streams to a file are remembered for --since-last, and only after they
// succeeded.
int Export(const ParsedArgs& args) {
    const std::string output = args.Value("output");
    if (output.empty()) {
        Say("kelvo-cli archive export: -o OUT is required\n");
        return kExitUsage;
    }
    const std::string location = ArchiveLocation();
    // The archive's own file is passed as an input, so that -o cannot name it and overwrite the
    // history being read. A server has no such file, and an empty name stands there.
    if (const int checked = CheckOutput(
            "archive export", output, {IsServerLocation(location) ? std::string() : location},
            {OutputForm::Text, OutputForm::Json, OutputForm::Ndjson, OutputForm::Csv,
             OutputForm::OpenMetrics, OutputForm::Influx, OutputForm::RecordFile, OutputForm::Xls,
             OutputForm::Xlsx});
        checked != kExitOk)
        return checked;
    auto archive = OpenArchiveOrSay(ArchiveAccess::Read);
    if (!archive) return kExitFailure;
    // One download by number needs neither a logger nor a span, so it leaves before ReadRequest,
    // which would insist on --logger.
    if (args.Has("import")) return ExportImport(*archive, args.Value("import"), output);
    SpanRequest request;
    if (!ReadRequest(args, "archive export", *archive, request))
        return request.unknown ? kExitFailure : kExitUsage;

    const bool toStdout = output == "-";
    // Left empty for standard output, where the name says nothing; comparing an empty optional
    // with a form below is simply false.
    const std::optional<OutputForm> named = toStdout ? std::nullopt : FormOfName(output);
    // Standard output starts as JSON only to take the streaming way; --format then settles its
    // real form in ChooseOutput. For files, the two metric forms are taken from the name directly,
    // and the other endings go through ViewExportForm.
    const OutputForm form = toStdout ? OutputForm::Json
                            : named == OutputForm::OpenMetrics || named == OutputForm::Influx
                                ? *named
                                : ViewExportForm(output);
    const bool streamed = toStdout || form == OutputForm::Json || form == OutputForm::Ndjson ||
                          form == OutputForm::OpenMetrics || form == OutputForm::Influx ||
                          form == OutputForm::Csv;
    // What was exported is remembered by file name, so standard output has nothing to remember it
    // by, and the forms built whole return before the marks are used.
    if (args.Has("since-last") && (toStdout || !streamed)) {
        Say("kelvo-cli archive export: --since-last writes to a file of its own, which it "
            "remembers: -o OUT.om, .lp, .ndjson, .json or .csv\n");
        return kExitUsage;
    }
    if (!streamed) return ExportTables(*archive, request, output, form);
    // What an export to this file held before: with --since-last only the downloads it did
    // not hold are written (their span; a reading written twice is the same reading).
    std::optional<ExportMarks> marks;
    std::vector<ArchivedImport> imports;
    if (!toStdout) {
        // The mark belongs to this file and this logger together, under the name the archive
        // stores; a second logger exported to the same name has marks of its own.
        marks.emplace(output, StorableLoggerName(request.logger));
        if (const Result listed = archive->Imports(request.logger, imports); !listed) {
            Say("%s\n", listed.Reason().c_str());
            return kExitFailure;
        }
    }
    if (args.Has("since-last") && marks->Known()) {
        // Finds the one span that covers the downloads not held yet. With new ones over 100 to 500
        // and 700 to 900 it becomes 100 to 900. Downloads without records are left out, and if
        // none remain `first` is still above `last`.
        std::uint32_t first = UINT32_MAX, last = 0;
        for (const ArchivedImport& i : imports)
            if (!marks->Imports().count(i.id) && i.records > 0) {
                first = std::min(first, i.first);
                last = std::max(last, i.last);
            }
        if (first > last) {
            Say("kelvo-cli archive export: nothing new of '%s' since the last export to %s\n",
                WithControlsEscaped(request.logger).c_str(), WithControlsEscaped(output).c_str());
            // A span from 1 to 0 contains no time. The export still runs through its normal steps
            // and writes a file without readings, so a job that picks the file up does not take
            // the previous readings again.
            request.from = 1;
            request.to = 0;
        } else {
            // Narrows to what both ask for: new records from 500 to 900 with --from 600 give 600
            // to 900. If the two do not meet, the span is empty.
            request.from = std::max(request.from, first);
            request.to = std::min(request.to, last);
        }
    }
    int done = kExitOk;
    // Here only for a file ending in .csv. CSV on standard output has `form` set to JSON at this
    // point and is written by StreamRows with the choice's form.
    if (form == OutputForm::Csv) {
        done = StreamCsv(*archive, request, output);
    } else {
        OutputChoice choice;
        // For a file the ending is the only form allowed, so a --format that contradicts the name
        // is refused. For standard output the first entry, JSON, is the default.
        const std::vector<OutputForm> forms =
            toStdout
                ? std::vector<OutputForm>{OutputForm::Json, OutputForm::Csv, OutputForm::Ndjson,
                                          OutputForm::Influx, OutputForm::OpenMetrics}
                : std::vector<OutputForm>{form};
        // The logger's own zone from the archive serves where --tz is absent; this is why the
        // request has to be read before the output is chosen.
        if (!ChooseOutput(args, "archive export", forms, choice, request.zone)) return kExitUsage;
        done = StreamRows(*archive, request, choice, output);
    }
    // A failed export leaves the marks as they were, so the next --since-last offers the same
    // downloads again.
    if (done != kExitOk || !marks) return done;
    // The file now holds the downloads whose records all lie in what was written.
    std::set<long long> held = marks->Imports();
    if (!marks->Known() && !args.Has("since-last") && (args.Has("from") || args.Has("to")))
        held.clear();
    // A download must lie wholly inside the span to count: with --from 200, one running from 100
    // to 500 was written in part and is not added. One without records has nothing left to write
    // and counts at once.
    for (const ArchivedImport& i : imports)
        if (i.records == 0 || (i.first >= request.from && i.last <= request.to)) held.insert(i.id);
    // A mark that cannot be saved does not fail the command, since the export itself is complete;
    // the message tells what the next run will do.
    if (const Result kept = marks->Save(held); !kept)
        Say("kelvo-cli archive export: what %s holds is not remembered (%s): the next "
            "--since-last writes everything again\n",
            WithControlsEscaped(output).c_str(), kept.Reason().c_str());
    return kExitOk;
}

// The forms built whole: a record file, a workbook, text.
int ExportTables(RecordArchive& archive, SpanRequest& request, const std::string& output,
                 OutputForm form) {
    if (FormOfName(output) == OutputForm::RecordFile) {
        // Refused because a record file has one value per channel: corrected readings in it could
        // not be told from what the logger measured.
        if (request.calibrated) {
            Say("kelvo-cli archive export: a record file holds the logger's own readings; "
                "--calibrated goes with the other forms\n");
            return kExitUsage;
        }
        auto set = RecordSetSpan(archive, request, "export");
        if (!set) return kExitFailure;
        if (const Result written = WriteRecordFile(output, set.get()); !written) {
            SayFault("archive export", output, "cannot be saved", written.Reason());
            return kExitFailure;
        }
        return kExitOk;
    }
    // Workbooks and text are built whole: .xls keeps the record set's limit, the others one of
    // their own.
    DisplaySampleSet samples;
    // An .xls workbook goes through a record set, and so shares its limit on records and its
    // single pair of settings. The other forms keep each record's own interval and alarm value.
    if (form == OutputForm::Xls) {
        auto set = RecordSetSpan(archive, request, "export");
        if (!set) return kExitFailure;
        samples = ConvertRecordSet(*set);
    } else {
        ArchiveSpan span;
        if (const Result read =
                archive.Span(request.logger, request.from, request.to, kMaxTableRecords, span);
            !read) {
            Say("%s\n", read.Reason().c_str());
            return kExitFailure;
        }
        // Refused, not cut short, with the time at which the first part ends, so that the next
        // --to can be taken from the message.
        if (span.more) {
            Say("kelvo-cli archive export: the span holds more than %zu records, more "
                "than a workbook sheet takes; narrow it (the first %zu end at %s), or "
                "export to .csv, .json or .ndjson\n",
                kMaxTableRecords, kMaxTableRecords,
                FormatWallClock(static_cast<std::uint32_t>(span.records.back().time), kTimeFormat)
                    .c_str());
            return kExitFailure;
        }
        SayAlternatives(span.alternatives, request.logger);
        samples = SpanSamples(span);
    }
    // The correction comes last, on the converted samples, so it works the same whichever way they
    // were read above.
    if (auto corrected = request.Calibrate(samples)) samples = std::move(corrected->set);
    request.SayApplied("archive export");
    return ExportSamples(samples, output, &request);
}

// The whole history of the span, each record with its own download's interval and alarm value;
// false after saying why there is none.
bool LoadHistory(RecordArchive& archive, SpanRequest& request, const char* command,
                 DisplaySampleSet& samples, bool noneIsFault = true) {
    ArchiveHistory history;
    if (const Result read = ReadHistory(archive, request.logger, request.from, request.to, history);
        !read) {
        Say("%s\n", read.Reason().c_str());
        return false;
    }
    samples = std::move(history.samples);
    // An empty span ends before the messages below. With noneIsFault false it is still a success
    // with no samples: the building report uses that to keep a room without records in its
    // ranking.
    if (samples.samples.empty()) {
        if (!noneIsFault) return true;
        Say("kelvo-cli %s: no records of '%s' in that span\n", command, request.logger.c_str());
        return false;
    }
    SayAlternatives(history.alternatives, request.logger);
    // Said on behalf of every command that works out figures from intervals; the settings that
    // were guessed and the steps used come from the history itself.
    SayAssumptions(command, history.assumedRecords, history.assumed, history.assumedIntervals);
    // The commands behind this function see only the corrected samples when --calibrated is given;
    // no raw column is kept beside them here.
    if (auto corrected = request.Calibrate(samples)) samples = std::move(corrected->set);
    request.SayApplied(command);
    return true;
}

// The records of --logger between --from and --to, for `command` ("archive assess"); kExitOk,
// or the exit code after saying why not.
int LoadLoggerSpan(const ParsedArgs& args, const char* command, DisplaySampleSet& samples,
                   std::string& logger) {
    // Opens the archive for this one read. The samples and the name are handed out as values, so
    // the archive is closed again before the caller computes anything.
    auto archive = OpenArchiveOrSay(ArchiveAccess::Read);
    if (!archive) return kExitFailure;
    SpanRequest request;
    // Turns the two ways a request can fail into exit codes: kExitFailure for the archive,
    // kExitUsage for the command line.
    if (!ReadRequest(args, command, *archive, request))
        return request.unknown ? kExitFailure : kExitUsage;
    if (!LoadHistory(*archive, request, command, samples)) return kExitFailure;
    logger = request.logger;
    return kExitOk;
}

int Stats(const ParsedArgs& args) {
    auto archive = OpenArchiveOrSay(ArchiveAccess::Read);
    if (!archive) return kExitFailure;
    SpanRequest request;
    if (!ReadRequest(args, "archive stats", *archive, request))
        return request.unknown ? kExitFailure : kExitUsage;
    OutputChoice choice;
    // Comes after ReadRequest because the logger's zone is its default, and before LoadHistory so
    // that a mistaken --format does not wait for a long read.
    if (!ChooseOutput(args, "archive stats", kAllFormats, choice, request.zone)) return kExitUsage;
    DisplaySampleSet samples;
    if (!LoadHistory(*archive, request, "archive stats", samples)) return kExitFailure;
    const AppSettings settings = SettingsStore().Load();
    const RecordStatistics stats =
        ComputeStatistics(samples, args.Has("fahrenheit") ? Fahrenheit : Celsius,
                          settings.Co2Thresholds, settings.MktActivationK);
    // The archive's own instants where its zone is the one the times are given in.
    const bool kept = choice.hasZone && choice.zone.Name() == request.zone &&
                      samples.instants.size() == samples.samples.size();
    // The last sample exists, because LoadHistory has refused an empty span.
    return WriteStatistics(choice, stats, samples.samples.back().time, request.logger,
                           "archive stats", kept ? &samples.instants : nullptr)
               ? kExitOk
               : kExitUsage;
}

int Assess(const ParsedArgs& args) {
    AssessChoice choice;
    int exitCode = kExitUsage;
    // The options are settled before the archive is opened; the exit code comes from
    // ChooseAssessment, since a faulty profile need not be a usage error.
    if (!ChooseAssessment(args, "archive assess", choice, exitCode)) return exitCode;
    DisplaySampleSet samples;
    std::string logger;
    if (const int loaded = LoadLoggerSpan(args, "archive assess", samples, logger);
        loaded != kExitOk)
        return loaded;
    // The last argument tells whether the user set a bound, which the samples alone cannot show.
    return WriteAssessment(choice, samples, args.Has("from") || args.Has("to"));
}

int Push(const ParsedArgs& args) {
    // The server from the environment keeps a password out of the process list.
    const char* fromEnvironment = std::getenv("KELVO_PUSH_TO");
    // --to wins over the environment, even when it is given empty; the check below then refuses
    // it.
    const std::string target = args.Has("to")    ? args.Value("to")
                               : fromEnvironment ? fromEnvironment
                                                 : "";
    if (!IsServerLocation(target)) {
        Say("kelvo-cli archive push: name the server with --to postgresql://... (or "
            "host=... dbname=..., service=NAME) or in KELVO_PUSH_TO\n");
        return kExitUsage;
    }
    // The local archive is opened for reading only: pushing copies from it and changes nothing in
    // it.
    auto local = OpenArchiveOrSay(ArchiveAccess::Read);
    if (!local) return kExitFailure;
    Result why;
    auto server = OpenRecordArchive(target, ArchiveAccess::Write, why);
    std::vector<PushedLogger> pushed;
    // A server can be opened and still refuse writes, so this is tested before the copy starts. If
    // it could not be opened at all, neither branch runs and `why` keeps the reason from opening.
    if (server && !server->Writable())
        why = Result::Failure(
            "The server's archive is open for reading only: pushing needs "
            "write access to it",
            EACCES);
    else if (server)
        why = PushArchive(*local, *server, pushed);
    // Printed before the fault is looked at, so that after an interruption the downloads that did
    // arrive are still listed.
    if (!args.Has("quiet")) {
        for (const PushedLogger& p : pushed)
            std::printf("%s: %s pushed, %d records: %d added, %d already held, %d conflicts\n",
                        WithControlsEscaped(p.name).c_str(),
                        Plural(p.imports, "download", "downloads").c_str(), p.report.records,
                        p.report.added, p.report.unchanged, p.report.conflicts);
        // Needs both a success and an empty list; an empty list after a failure says nothing about
        // what the server holds.
        if (why && pushed.empty()) std::printf("The server holds every download already\n");
    }
    if (!why) {
        // Pushing again helps after an interruption, not where the role may not write.
        Say("Archive:%s\nThe push stopped: %s\n%s", ShownLocation(target).c_str(),
            why.Reason().c_str(),
            why.error == EACCES ? "" : "What was pushed is kept; push again to go on.\n");
        return kExitFailure;
    }
    return kExitOk;
}

int Rename(const ParsedArgs& args, const std::vector<std::string>& words) {
    // Exactly two plain arguments, the present name and the new one. A name with spaces that was
    // not quoted arrives as more words and is refused here.
    if (words.size() != 2) {
        Say("kelvo-cli archive rename: name the logger and its new name\n");
        return kExitUsage;
    }
    if (!UsableLoggerName(words[1], "rename")) return kExitUsage;
    auto archive = OpenArchiveOrSay(ArchiveAccess::Write);
    if (!archive) return kExitFailure;
    std::vector<ArchivedLogger> loggers;
    // Keeps the list of loggers for the check below, which looks for the new name among them.
    if (!KnownLogger(*archive, words[0], "archive rename", &loggers)) return kExitFailure;
    // Onto a name in use the two loggers' downloads join: only when asked.
    if (!args.Has("merge") && StorableLoggerName(words[0]) != StorableLoggerName(words[1]))
        for (const ArchivedLogger& l : loggers)
            if (l.name == StorableLoggerName(words[1])) {
                // Refused before anything is changed: once joined, the downloads of the two
                // loggers could only be parted one by one with archive move.
                Say("kelvo-cli archive rename: the archive holds a logger '%s' already; --merge "
                    "joins the downloads of '%s' to it\n",
                    WithControlsEscaped(words[1]).c_str(), WithControlsEscaped(words[0]).c_str());
                return kExitUsage;
            }
    // Asked only after the checks above have passed, so nobody types a reason for a command that
    // is then refused, and before the change, whose entry it belongs to.
    TakeReason(args, *archive);
    if (const Result renamed = archive->Rename(words[0], words[1]); !renamed) {
        Say("%s\n", renamed.Reason().c_str());
        return kExitFailure;
    }
    return kExitOk;
}

int Move(const ParsedArgs& args) {
    long long importId = 0;
    // A missing --import reads as an empty text, which is no number, so one test covers both a
    // missing and a malformed value.
    if (!args.Has("logger") || !ParseInt(args.Value("import"), 1, 0x7FFFFFFFFFFFFFFFLL, importId)) {
        Say("kelvo-cli archive move: --import ID (from archive imports) and --logger "
            "NAME are required\n");
        return kExitUsage;
    }
    // Only the form of the name is checked, not whether the archive holds it; whether a new name
    // is taken is left to Move.
    if (!UsableLoggerName(args.Value("logger"), "move")) return kExitUsage;
    auto archive = OpenArchiveOrSay(ArchiveAccess::Write);
    if (!archive) return kExitFailure;
    TakeReason(args, *archive);
    if (const Result moved = archive->Move(importId, args.Value("logger")); !moved) {
        Say("%s\n", moved.Reason().c_str());
        return kExitFailure;
    }
    return kExitOk;
}

int Zone(const ParsedArgs& args) {
    if (!args.Has("logger") || !args.Has("tz")) {
        Say("kelvo-cli archive zone: --logger NAME and --tz ZONE are required\n");
        return kExitUsage;
    }
    ClockZone zone;
    Result why;
    // An empty --tz is not parsed: the zone stays as constructed, and its name is what SetZone
    // receives to forget the logger's zone.
    if (!args.Value("tz").empty() && !ClockZone::Parse(args.Value("tz"), zone, why)) {
        Say("kelvo-cli archive zone: %s\n", why.Reason().c_str());
        return kExitUsage;
    }
    // There is no check that the logger is known, so a zone can be set before the first download;
    // list shows such a logger with "no download yet".
    if (!UsableLoggerName(args.Value("logger"), "zone")) return kExitUsage;
    auto archive = OpenArchiveOrSay(ArchiveAccess::Write);
    if (!archive) return kExitFailure;
    TakeReason(args, *archive);
    if (const Result set = archive->SetZone(args.Value("logger"), zone.Name()); !set) {
        Say("%s\n", set.Reason().c_str());
        return kExitFailure;
    }
    return kExitOk;
}

int Describe(const ParsedArgs& args) {
    // --logger with at least one of the two texts. The test is for presence, so --room "" is a
    // valid request to forget the room.
    if (!args.Has("logger") || (!args.Has("room") && !args.Has("building"))) {
        Say("kelvo-cli archive describe: --logger NAME and --room TEXT or --building TEXT are "
            "required\n");
        return kExitUsage;
    }
    auto archive = OpenArchiveOrSay(ArchiveAccess::Write);
    if (!archive) return kExitFailure;
    std::vector<ArchivedLogger> loggers;
    if (!KnownLogger(*archive, args.Value("logger"), "archive describe", &loggers))
        return kExitFailure;
    // What is not given stays as it was.
    LoggerPlace place;
    // Starts from the present place. With "Room 12" in "North" and only --building South, the room
    // stays "Room 12" and just the building changes.
    for (const ArchivedLogger& l : loggers)
        if (l.name == StorableLoggerName(args.Value("logger"))) place = {l.room, l.building};
    if (args.Has("room")) place.room = args.Value("room");
    if (args.Has("building")) place.building = args.Value("building");
    TakeReason(args, *archive);
    if (const Result set = archive->Describe(args.Value("logger"), place); !set) {
        Say("%s\n", set.Reason().c_str());
        return kExitFailure;
    }
    return kExitOk;
}

// Separates two kinds of failure: a check that could not be carried out ends at once on standard
// error, while one that found differences prints its whole report and returns kExitFailure at the
// end.
int Verify() {
    auto archive = OpenArchiveOrSay(ArchiveAccess::Read);
    if (!archive) return kExitFailure;
    ArchiveVerification report;
    if (const Result checked = archive->Verify(report); !checked) {
        Say("kelvo-cli archive verify: %s\n", checked.Reason().c_str());
        return kExitFailure;
    }
    std::printf("Audit trail: %lld entries, head %s\n", report.entries, report.head.c_str());
    // The number is 0 when the trail is in order, so the line appears only with an entry to name.
    if (report.firstBadEntry)
        std::printf("  entry %lld does not match: %s\n", report.firstBadEntry,
                    report.badEntryWhy.c_str());
    std::printf("Downloads: %lld, each hashed again from its kept bytes\n", report.downloads);
    for (const long long id : report.badDownloads)
        std::printf("  download %lld does not match its SHA-256: its bytes were changed\n", id);
    for (const std::string& logger : report.badLoggers)
        std::printf("  logger '%s': its readings are not those the trail recorded\n",
                    WithControlsEscaped(logger).c_str());
    std::printf("%s\n",
                report.Ok() ? "Everything matches." : "The archive does not match its record.");
    // Checked before the verdict: if the report could not be written, a script must not read
    // kExitOk as a confirmed archive. Both cases return a failure.
    if (const int failed = FinishStandardOutput("archive verify"); failed != kExitOk) return failed;
    return report.Ok() ? kExitOk : kExitFailure;
}

int Audit(const ParsedArgs& args) {
    OutputChoice choice;
    if (!ChooseOutput(args, "archive audit", kListFormats, choice)) return kExitUsage;
    auto archive = OpenArchiveOrSay(ArchiveAccess::Read);
    if (!archive) return kExitFailure;
    std::vector<AuditEntry> entries;
    if (const Result read = archive->AuditTrail(entries); !read) {
        Say("kelvo-cli archive audit: %s\n", read.Reason().c_str());
        return kExitFailure;
    }
    const std::string logger = args.Has("logger") ? StorableLoggerName(args.Value("logger")) : "";
    // A logger's digest in the readings field starts it or follows a ';'.
    const std::string needle = std::string(";").append(AuditReadingsName(logger)).append("=");
    // Decides whether an entry concerns the logger: as its object, as the name before or after a
    // change, or through its digest among the readings. Without --logger every entry is kept.
    auto about = [&logger, &needle](const AuditEntry& e) {
        // A ';' put in front lets one search find a digest at the start as well as in the middle.
        // With "a=1;b=2" the text searched is ";a=1;b=2", where ";b=" is found, while a name that
        // merely ends in b is not.
        std::string readings = ";";
        readings += e.readings;
        return logger.empty() || e.object == logger || e.before == logger || e.after == logger ||
               readings.find(needle) != std::string::npos;
    };
    std::vector<OutputRow> rows;
    for (const AuditEntry& e : entries) {
        if (!about(e)) continue;
        // The order of the fields matters: the table below takes its cells from these rows by
        // position, and its titles follow the same order.
        OutputRow row{IntegerField("seq", e.seq),
                      TextField("at", FormatWallClock(static_cast<std::uint32_t>(e.at),
                                                      "%Y-%m-%dT%H:%M:%SZ")),
                      TextField("who", e.who),
                      TextField("action", e.action),
                      TextField("object", e.object),
                      TextField("before", e.before),
                      TextField("after", e.after),
                      TextField("why", e.why),
                      TextField("hash", e.hash)};
        rows.push_back(std::move(row));
    }
    if (choice.format != OutputForm::Table) {
        WriteRows(stdout, choice.format, rows);
        return FinishStandardOutput("archive audit");
    }
    TextTable table;
    table.titles = {"Seq", "UTC", "Who", "Action", "Object", "Before", "After", "Why"};
    // Stops one field before the end, which leaves out the hash: nine fields, eight titles. Text
    // is escaped here because the table goes to a terminal; the sequence number needs none.
    for (const OutputRow& row : rows)
        for (std::size_t c = 0; c + 1 < row.size(); ++c)
            table.cells.push_back(c == 0 ? row[c].text : WithControlsEscaped(row[c].text));
    PrintAligned(table, true);
    return FinishStandardOutput("archive audit");
}

int RunArchive(const ParsedArgs& args) {
    // A copy, since the action is taken off the front and the remaining words are passed on.
    std::vector<std::string> words = args.Values("");
    if (words.empty()) {
        Say("kelvo-cli archive: add, list, imports, conflicts, export, stats, assess, "
            "push, rename, move, zone, describe, verify or audit?\n");
        return kExitUsage;
    }
    const std::string action = words.front();
    words.erase(words.begin());
    // add and rename are the only actions with plain arguments, so they are handled before the
    // test that refuses leftover words. A new action that takes words has to go above it too.
    if (action == "add") return Add(args, words);
    if (action == "rename") return Rename(args, words);
    if (!words.empty()) {
        Say("kelvo-cli archive %s: unexpected argument '%s'\n", action.c_str(),
            words.front().c_str());
        return kExitUsage;
    }
    if (action == "list") return List(args);
    if (action == "imports") return Imports(args);
    if (action == "conflicts") return Conflicts(args);
    if (action == "export") return Export(args);
    if (action == "stats") return Stats(args);
    if (action == "assess") return Assess(args);
    if (action == "push") return Push(args);
    if (action == "move") return Move(args);
    if (action == "zone") return Zone(args);
    if (action == "describe") return Describe(args);
    if (action == "verify") return Verify();
    if (action == "audit") return Audit(args);
    Say("kelvo-cli archive: no action '%s' (add, list, imports, conflicts, export, stats,"
        " assess, push, rename, move, zone, describe, verify, audit)\n",
        action.c_str());
    return kExitUsage;
}

}  // namespace

namespace {

// A building report written from the archive joins its trail, where this user may write it.
void NoteReport(const std::vector<BuildingRoom>& rooms, const std::string& output) {
    Result why;
    auto archive = OpenRecordArchive(ArchiveLocation(), ArchiveAccess::Write, why);
    std::string of;
    // Names all the rooms in one entry, joined with commas, in the order the report was given
    // them.
    for (const BuildingRoom& room : rooms) of += (of.empty() ? "" : ", ") + room.logger;
    if (archive)
        why = archive->NoteDocument("report written", of,
                                    output == "-" ? "(standard output)" : output);
    // Only a remark: the report has been written by now, and a reader without write access to the
    // archive should still get it.
    if (!why)
        Say("kelvo-cli report: the report is not in the archive's audit trail: %s\n",
            why.Reason().c_str());
}

}  // namespace

int RunArchiveHealth(const ParsedArgs& args, const Profile& profile, const OutputChoice& choice) {
    DisplaySampleSet samples;
    std::string logger;
    // Passes the span's exit code on as it is, so a mistaken option and an unreadable archive stay
    // apart for the caller.
    if (const int loaded = LoadLoggerSpan(args, "health", samples, logger); loaded != kExitOk)
        return loaded;
    // A span of several downloads has no one download time: its newest record is not checked.
    WriteHealth(choice, CheckSensorHealth(samples, profile), samples, logger, profile);
    return FinishStandardOutput("health");
}

int LoadArchiveSpan(const ParsedArgs& args, const char* command, DisplaySampleSet& samples,
                    std::string& logger) {
    return LoadLoggerSpan(args, command, samples, logger);
}

int RunArchiveAlarms(const ParsedArgs& args, const Profile& profile, const OutputChoice& choice) {
    DisplaySampleSet samples;
    std::string logger;
    if (const int loaded = LoadLoggerSpan(args, "alarms", samples, logger); loaded != kExitOk)
        return loaded;
    // The alarms are evaluated by the profile over the loaded span, with the corrected samples
    // where --calibrated was given.
    WriteAlarms(choice, EvaluateAlarms(samples, profile), logger, profile);
    return FinishStandardOutput("alarms");
}

// Settles everything on the command line first, then reads the archive once for all rooms, and
// only then parts: CSV and JSON write the ranking as rows, PDF goes to the report module and is
// noted in the trail. The rooms are loaded with one common period, so their figures can be
// compared.
int RunBuildingReport(const ParsedArgs& args) {
    const char* command = "report";
    // Counts the ways of choosing rooms, of which exactly one must be used: --all with --building
    // gives 2 and is refused like 0. A repeated --logger counts once.
    const int chosen =
        (args.Has("logger") ? 1 : 0) + (args.Has("building") ? 1 : 0) + (args.Has("all") ? 1 : 0);
    if (chosen != 1) {
        Say("kelvo-cli report --archive: name the rooms with --logger NAME (repeatable), "
            "--building TEXT or --all\n");
        return kExitUsage;
    }
    if (!args.Has("profile")) {
        Say("kelvo-cli report --archive: --profile P is required: the rooms are ranked by it\n");
        return kExitUsage;
    }
    if (!args.Has("output")) {
        Say("kelvo-cli report: -o OUT.pdf (or .csv, .json) is required\n");
        return kExitUsage;
    }
    const std::string output = args.Value("output");
    // The form from --format, else from the name's ending, else a PDF.
    const std::vector<OutputForm> forms{OutputForm::Pdf, OutputForm::Csv, OutputForm::Json};
    const std::optional<OutputForm> named = FormOfName(output);
    // A name without a known ending, standard output included, becomes a PDF unless --format says
    // otherwise.
    OutputForm form = named.value_or(OutputForm::Pdf);
    if (args.Has("format")) {
        const std::string asked = args.Value("format");
        const std::optional<OutputForm> chosen = FormOfWord(asked);
        if (!chosen || std::find(forms.begin(), forms.end(), *chosen) == forms.end()) {
            Say("kelvo-cli report: --format is %s\n", FormWords(forms).c_str());
            return kExitUsage;
        }
        form = *chosen;
        // A known ending and --format have to agree: -o rooms.csv with --format json is refused,
        // while -o rooms with --format json is accepted.
        if (named && *named != form) {
            Say("kelvo-cli report: %s: the name ends in %s but --format is %s\n",
                WithControlsEscaped(output).c_str(), Describe(*named).ending, asked.c_str());
            return kExitUsage;
        }
    }
    if (const int checked = CheckOutput(command, output, {}, forms); checked != kExitOk)
        return checked;
    ReportForm reportForm;
    if (!ReadReportForm(args, "report", reportForm)) return kExitUsage;
    BuildingRequest request;
    if (const Result found = FindProfile(args.Value("profile"),
                                         DefaultProfileFolders(ProgramFolder()), request.profile);
        !found) {
        Say("kelvo-cli report: %s\n", found.Reason().c_str());
        // The exit code depends on the profile argument, so a misspelt name and a faulty profile
        // file can end differently.
        return ProfileFaultExitCode(args.Value("profile"));
    }
    std::uint32_t from = kArchiveEarliest, to = kArchiveLatest;
    if (!TimeBounds(args, command, from, to)) return kExitUsage;
    // Asked before the archive is read, so a terminal user is not kept waiting for a report that
    // cannot be shown.
    if (form == OutputForm::Pdf && output == "-" && RefuseTerminalForBinary(command, "a PDF"))
        return kExitUsage;

    auto archive = OpenArchiveOrSay(ArchiveAccess::Read);
    if (!archive) return kExitFailure;
    std::vector<ArchivedLogger> loggers;
    if (const Result listed = archive->Loggers(loggers); !listed) {
        SayFault(command, ShownLocation(ArchiveLocation()), "cannot be read", listed.Reason());
        return kExitFailure;
    }
    std::vector<ArchivedLogger> picked;
    // Keeps a room from being ranked twice when --logger names it twice; names are compared in
    // their stored form.
    const auto isPicked = [&](const ArchivedLogger& l) {
        return std::any_of(picked.begin(), picked.end(),
                           [&](const ArchivedLogger& p) { return p.name == l.name; });
    };
    if (args.Has("logger")) {
        // Follows the order of the command line. An unknown name ends the report, since a ranking
        // with a room silently missing would mislead.
        for (const std::string& name : args.Values("logger")) {
            if (!KnownLogger(*archive, name, "report")) return kExitFailure;
            for (const ArchivedLogger& l : loggers)
                if (l.name == StorableLoggerName(name) && !isPicked(l)) picked.push_back(l);
        }
    } else {
        for (const ArchivedLogger& l : loggers)
            if (args.Has("all") || l.building == args.Value("building")) picked.push_back(l);
    }
    if (picked.empty()) {
        if (args.Has("building"))
            Say("kelvo-cli report: the archive holds no logger in the building '%s' (kelvo-cli "
                "archive describe --logger NAME --building TEXT places one there)\n",
                WithControlsEscaped(args.Value("building")).c_str());
        else
            Say("kelvo-cli report: the archive holds no logger yet\n");
        return kExitFailure;
    }
    // The period asked, else the span of every room's records.
    if (!args.Has("from") || !args.Has("to")) {
        const std::optional<CoveredSpan> covered = SpanOfLoggers(picked);
        // Fills only the bounds not given. Records from 100 to 900 with --from 300 give 300 to
        // 900. Where the picked loggers cover no time, the missing bound takes the value of the
        // other one.
        if (!args.Has("from")) from = covered ? covered->first : to;
        if (!args.Has("to")) to = covered ? covered->last : from;
    }
    // Needed again after TimeBounds, which saw only what was typed: --from 1000 alone passes
    // there, but lies after a filled-in end of 900.
    if (from > to) {
        Say("kelvo-cli report: --from lies after --to\n");
        return kExitUsage;
    }
    std::vector<BuildingRoom> rooms;
    for (const ArchivedLogger& l : picked) {
        // Filled by hand instead of by ReadRequest, as the loggers are known already. `calibrated`
        // keeps its default, so the rooms are compared by their raw readings.
        SpanRequest span;
        span.logger = l.name;
        span.from = from;
        span.to = to;
        span.zone = l.zone;
        BuildingRoom room{l.name, l.room, l.building, {}};
        // The last argument lets an empty room through; it appears in the result as "no records"
        // instead of ending the report for all the others.
        if (!LoadHistory(*archive, span, "report", room.samples, false)) return kExitFailure;
        rooms.push_back(std::move(room));
    }
    request.building = args.Has("building") ? args.Value("building") : std::string();
    request.all = args.Has("all");
    request.from = from;
    request.to = to;
    const AppSettings settings = SettingsStore().Load();
    request.room.unit = args.Has("fahrenheit") ? Fahrenheit : Celsius;
    request.room.activationOverR = settings.MktActivationK;
    request.room.thresholds = settings.Co2Thresholds;
    request.room.withRecords = args.Has("with-records");
    request.room.language = reportForm.language;

    if (form != OutputForm::Pdf) {
        // The length of the common period is passed along, so a room with a short history is
        // measured against the whole period and not against its own span; 0 stands for a period of
        // a single moment.
        const std::vector<RoomResult> ranking =
            AssessRooms(rooms, request.profile, to > from ? to - from : 0);
        std::vector<OutputRow> rows;
        rows.reserve(ranking.size());
        int rank = 0;
        // Gives an empty field where a figure could not be worked out, so that a missing value is
        // not taken for a measured 0.
        const auto optional = [](const std::string& key, bool has, double value, int decimals) {
            return NumberField(key, has ? FormatFixed(value, decimals) : "");
        };
        // The rooms arrive already ranked, so the number is just a count from 1. Shares are
        // fractions and are multiplied by 100 for the percent columns: 0.875 becomes 87.50.
        for (const RoomResult& r : ranking)
            rows.push_back(
                {IntegerField("rank", ++rank), TextField("logger", r.logger),
                 TextField("room", r.room), TextField("building", r.building),
                 BoolField("has_records", r.hasRecords),
                 TextField("verdict", r.hasRecords ? VerdictText(r.verdict) : "no records"),
                 optional("days_passed", r.daysPassed.has_value(), r.daysPassed.value_or(0), 0),
                 optional("days_assessed", r.daysAssessed.has_value(), r.daysAssessed.value_or(0),
                          0),
                 optional("percent_in_range", r.shareInRange.has_value(),
                          r.shareInRange.value_or(0) * 100, 2),
                 optional("occupied_mean_co2", r.co2.has_value(), r.co2 ? r.co2->mean : 0, 1),
                 optional("occupied_p95_co2", r.co2.has_value(), r.co2 ? r.co2->p95 : 0, 0),
                 optional("percent_occupied_above_1500", r.co2.has_value(),
                          r.co2 ? r.co2->shareAbove1500 * 100 : 0, 2),
                 optional("median_air_changes_per_hour", r.medianAirChanges.has_value(),
                          r.medianAirChanges.value_or(0), 3),
                 NumberField("percent_coverage", FormatFixed(r.coverage * 100, 2)),
                 TextField("worst_day", r.worstDay)});
        RowSink sink;
        if (!sink.Open(output)) return kExitFailure;
        if (form == OutputForm::Csv)
            WriteRows(sink.Out(), OutputForm::Csv, rows);
        else
            WriteRows(sink.Out(), OutputForm::Json, rows);
        if (!sink.Close()) return kExitFailure;
        if (output != "-" && args.Has("verbose"))
            std::printf("%s\n", WithControlsEscaped(output).c_str());
        return kExitOk;
    }
    // Fills the integrity lines and notes of the request, which the PDF states; it has to run
    // while the archive is open and before the module is called.
    if (const Result stated = DocumentLines(*archive, picked, from, to, ComputerToday(),
                                            request.integrity, request.notes);
        !stated) {
        Say("kelvo-cli report: %s\n", stated.Reason().c_str());
        return kExitFailure;
    }
    // The module is given a path by WriteReportOutput and writes there; that `to` is the file and
    // hides the period's end of the same name, which the request already carries.
    const int written =
        WriteReportOutput(args, output, [&](const ReportModule& module, const std::string& to) {
            return module.writeBuildingPdf(rooms, request, reportForm.paper, to);
        });
    // Only a report that was written is noted, so the trail does not list documents nobody
    // received.
    if (written == kExitOk) NoteReport(rooms, output);
    return written;
}

namespace {

int AddNote(const ParsedArgs& args) {
    std::uint32_t from = 0, to = 0;
    if (!args.Has("logger") || !args.Has("at") || !args.Has("text")) {
        Say("kelvo-cli note add: --logger NAME, --at T and --text TEXT are required\n");
        return kExitUsage;
    }
    // `to` is parsed only when --until is given; otherwise it is set to the start below, which
    // makes the note a single moment.
    if (!ParseLoggerTime(args.Value("at"), from) ||
        (args.Has("until") && !ParseLoggerTime(args.Value("until"), to))) {
        Say("kelvo-cli note add: --at and --until take \"YYYY-MM-DD HH:MM:SS\" on the logger's "
            "clock\n");
        return kExitUsage;
    }
    if (!args.Has("until")) to = from;
    auto archive = OpenArchiveOrSay(ArchiveAccess::Write);
    if (!archive) return kExitFailure;
    if (!KnownLogger(*archive, args.Value("logger"), "note add")) return kExitFailure;
    long long id = 0;
    if (const Result added =
            archive->AddNote(args.Value("logger"), from, to, args.Value("text"), id);
        !added) {
        Say("kelvo-cli note add: %s\n", added.Reason().c_str());
        // EINVAL from the archive means the values themselves were refused, such as the span or
        // text, and counts as a usage error; other causes are failures.
        return added.error == EINVAL ? kExitUsage : kExitFailure;
    }
    if (!args.Has("quiet")) std::printf("note %lld added\n", id);
    return FinishStandardOutput("note add");
}

int ListNotes(const ParsedArgs& args) {
    OutputChoice choice;
    if (!ChooseOutput(args, "note list", kListFormats, choice)) return kExitUsage;
    std::uint32_t from = 0, to = 0;
    if (!TimeBounds(args, "note list", from, to)) return kExitUsage;
    auto archive = OpenArchiveOrSay(ArchiveAccess::Read);
    if (!archive) return kExitFailure;
    // Checked only when named, so that a misspelt logger is reported instead of giving an empty
    // list that looks like "no notes".
    if (args.Has("logger") && !KnownLogger(*archive, args.Value("logger"), "note list"))
        return kExitFailure;
    std::vector<ArchivedNote> notes;
    if (const Result read = archive->Notes(args.Value("logger"), from, to, notes); !read) {
        Say("kelvo-cli note list: %s\n", read.Reason().c_str());
        return kExitFailure;
    }
    // Rows for the machine forms keep the raw text, which the writer encodes; the table further
    // down escapes control characters itself.
    std::vector<OutputRow> rows;
    rows.reserve(notes.size());
    for (const ArchivedNote& n : notes)
        rows.push_back({IntegerField("id", n.id), TextField("logger", n.logger),
                        TimeField("from", n.from), TimeField("to", n.to), TextField("text", n.text),
                        TextField("author", n.author)});
    if (choice.format != OutputForm::Table) {
        WriteRows(stdout, choice.format, rows);
        return FinishStandardOutput("note list");
    }
    TextTable table;
    table.titles = {"Id", "Logger", "From", "To", "Author", "Note"};
    // Cells are appended row after row, so the order in this list must match the titles above, one
    // cell for each title.
    for (const ArchivedNote& n : notes)
        for (const std::string& cell : {std::to_string(n.id), WithControlsEscaped(n.logger),
                                        FormatWallClock(n.from, "%Y-%m-%d %H:%M:%S"),
                                        FormatWallClock(n.to, "%Y-%m-%d %H:%M:%S"),
                                        WithControlsEscaped(n.author), WithControlsEscaped(n.text)})
            table.cells.push_back(cell);
    PrintAligned(table, true);
    return FinishStandardOutput("note list");
}

int RunNote(const ParsedArgs& args) {
    const std::vector<std::string> words = args.Values("");
    // Exactly one word is accepted: the note's text comes through --text, and an unquoted text
    // with several words is refused here.
    if (words.size() == 1 && words[0] == "add") return AddNote(args);
    if (words.size() == 1 && words[0] == "list") return ListNotes(args);
    Say("kelvo-cli note: add or list?\n");
    return kExitUsage;
}

}  // namespace

const Command& NoteCommand() {
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid. The `true` after the options lets plain arguments through, which RunNote needs for
    // "add" and "list".
    static const Command command{
        {"note",
         "Notes on a logger's timeline in the archive: a window opened, a sensor swapped, a\n"
         "door left open. Each note has a moment or a span on the logger's clock, a text and\n"
         "its author (you), and is kept in the archive's audit trail.\n"
         "usage: kelvo-cli note add --logger NAME --at T [--until T] --text TEXT\n"
         "       kelvo-cli note list [--logger NAME] [--from T] [--to T]\n"
         "                           [--format table|csv|json|ndjson]",
         {{"logger", "NAME", "the logger the note is on"},
          {"at", "T", "add: when, \"YYYY-MM-DD HH:MM:SS\" on the logger's clock"},
          {"until", "T", "add: the end of a span (default: a moment)"},
          {"text", "TEXT", "add: what happened"},
          kFromOption,
          kToOption,
          FormatOption("table|csv|json|ndjson"),
          {"quiet", nullptr, "add: no word of the note's number", 'q'}},
         true},
        RunNote};
    return command;
}

const Command& ArchiveCommand() {
    // One option list serves all the actions, so the parser accepts any of these with each action;
    // whether a required one is missing is checked by the action itself. `true` lets the action
    // word, the files of add and the names of rename through as plain arguments.
    static const Command command{
        {"archive",
         "The record archive across downloads, kept in $XDG_DATA_HOME/kelvo/archive.sqlite (or\n"
         "where KELVO_ARCHIVE names: a file, or a PostgreSQL server as postgresql://... or\n"
         "host=... dbname=..., service=NAME). Each download is kept whole, with its settings and\n"
         "its bytes; adding the same file again changes nothing. A reading is never replaced: a\n"
         "different reading at a time already held (a clock set back) is kept beside it, and\n"
         "views by time show the reading of the newest download. push copies to a server the\n"
         "downloads it does not hold yet; pushing again goes on after an interruption. Give the\n"
         "server's password in ~/.pgpass, PGPASSFILE or PGPASSWORD, never on the command line.\n"
         "usage: kelvo-cli archive add FILE... [--logger NAME]\n"
         "       kelvo-cli archive list [--format table|csv|json|ndjson]\n"
         "       kelvo-cli archive imports [--logger NAME] [--format table|csv|json|ndjson]\n"
         "       kelvo-cli archive conflicts --logger NAME [--format table|csv|json|ndjson]\n"
         "       kelvo-cli archive export --logger NAME [--from T] [--to T] [--tz ZONE]\n"
         "                                [--format json|csv|ndjson|influx|openmetrics]\n"
         "                                [--since-last] -o OUT|-\n"
         "       kelvo-cli archive export --import ID -o OUT|-\n"
         "       kelvo-cli archive stats --logger NAME [--from T] [--to T] [--format FORM]\n"
         "       kelvo-cli archive assess --logger NAME [--from T] [--to T] [--profile P]\n"
         "                                [--format table|csv|json|ndjson] [--rows KIND]\n"
         "                                [--skip-flagged]\n"
         "       kelvo-cli archive push [--to SERVER]   (else KELVO_PUSH_TO)\n"
         "       kelvo-cli archive rename NAME NEW-NAME [--merge]\n"
         "       kelvo-cli archive move --import ID --logger NAME\n"
         "       kelvo-cli archive zone --logger NAME --tz ZONE   (\"\" forgets it)\n"
         "       kelvo-cli archive describe --logger NAME [--room TEXT] [--building TEXT]\n"
         "       kelvo-cli archive verify\n"
         "       kelvo-cli archive audit [--logger NAME] [--format table|csv|json|ndjson]\n"
         "rename, move, zone and describe keep --reason TEXT in the audit trail (asked on a\n"
         "terminal).\n"
         "T is \"YYYY-MM-DD HH:MM:SS\" on the logger's clock, both bounds inclusive. OUT ends in\n"
         ".csv, .json or .ndjson for a whole history of any length; .CRec and .xls hold at most\n"
         "20000 records, .xlsx and .txt a million. Statistics take time, not records: each record\n"
         "stands for its own download's interval, and a gap of more than 1.5 intervals (or time\n"
         "going back) ends an event.",
         {{"logger", "NAME", "the logger's name (default for add: the file's name)"},
          {"from", "T", "the span's first time"},
          {"to", "T|SERVER", "the span's last time; for push, the server to copy to"},
          {"import", "ID", "one download, as archive imports numbers it"},
          {"output", "OUT", "the file to write, or - for standard output", 'o'},
          {"fahrenheit", nullptr, "temperatures in degrees Fahrenheit (stats)"},
          FormatOption("table|csv|json|ndjson|influx"),
          kTzOption,
          kProfileOption,
          kRowsOption,
          kSkipFlaggedOption,
          kCalibratedOption,
          {"since-last", nullptr,
           "export: only what the previous export to this file did not hold (for backfill)"},
          {"merge", nullptr, "rename: join the downloads to a logger of the new name"},
          {"room", "TEXT", "describe: the room the logger stands in (\"\" forgets it)"},
          {"building", "TEXT", "describe: the building of that room (\"\" forgets it)"},
          {"reason", "TEXT",
           "rename, move, zone, describe: why, kept in the audit trail (asked on a terminal)"},
          {"quiet", nullptr, "no report of what was added", 'q'}},
         true},
        RunArchive};
    return command;
}

}  // namespace kelvo::cli

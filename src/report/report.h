// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assess/alarms.h"
#include "assess/assessment_tables.h"
#include "assess/profile.h"
#include "assess/room_ranking.h"
#include "chart/trend_model.h"
#include "core/calibration.h"
#include "core/result.h"
#include "tables/display_samples.h"
#include "tables/text_table.h"

class QPagedPaintDevice;

namespace kelvo {

enum class PaperSize { A4, Letter };

// What a report shows, in its order. The tables are the ones the window and the CLI show; the
// chart is drawn by the chart's own painter, as vectors.
struct ReportContent {
    bool german = false;   // the words, numbers and dates in German
    std::string fileName;  // the record file's name, in the title
    std::string created;   // when the report was made, as text
    std::string period;    // "Monday 5 January to Thursday 15 January 2026"
    // With an assessment: its answer first, a line per criterion that passes or fails.
    std::string profileTitle;
    Verdict overall = Verdict::NoData;
    const std::vector<VerdictLine>* verdicts = nullptr;
    // The table the answer rests on, right after it (a classroom's days), when there is one.
    const TextTable* leading = nullptr;
    std::string leadingTitle;
    const TextTable* summary = nullptr;
    const TextTable* statistics = nullptr;
    const TextTable* thresholds = nullptr;
    int alarmPpm = 0;
    const TextTable* events = nullptr;  // CO2 events above the logger's alarm
    // The sensor health: a line of counts and a row per check that flagged records.
    std::string healthLine;
    const TextTable* health = nullptr;
    // The calibrations the values were corrected by, a line each, said under the period.
    const std::vector<std::string>* calibrations = nullptr;
    // The notes on the logger's timeline in the period, a line each, by time.
    const std::vector<std::string>* notes = nullptr;
    // With a profile that has alarm rules: a line per alarm, or one that says there was none.
    const std::vector<std::string>* alarms = nullptr;
    const TrendModel* chart = nullptr;   // set up for the whole recording
    const TextTable* records = nullptr;  // optional: the record table with its row colours
    // Optional: the assessment by a profile, each table under its heading.
    std::string assessmentTitle;
    const std::vector<std::pair<std::string, TextTable>>* assessment = nullptr;
};

// The tables and chart of one record set's report, built as the window and the CLI show them.
struct RecordReport {
    bool german = false;
    std::string fileName;
    std::string created;
    std::string period;
    std::string profileTitle;
    Verdict overall = Verdict::NoData;
    std::vector<VerdictLine> verdicts;
    bool co2Asked = true;  // false for a profile that judges no CO2: its sections are left out
    int alarmPpm = 0;
    TextTable summary, statistics, thresholds, events, records, health;
    std::string healthLine;
    std::vector<std::string> calibrations;
    std::vector<std::string> notes;
    std::vector<std::string> alarms;
    std::unique_ptr<TrendModel> chart;
    bool withRecords = false;
    std::string assessmentTitle;
    std::vector<std::pair<std::string, TextTable>> assessment;
    std::optional<Assessment> assessed;  // by the request's profile

    ReportContent Content() const;
};

struct ReportRequest {
    std::string fileName;
    TemperatureUnit unit = Celsius;
    std::vector<int> thresholds;  // the user's CO2 levels
    double activationOverR = 0;   // MKT's ΔH/R in kelvin
    bool withRecords = false;
    std::array<bool, kCurveCount> curves{true, true, true, true};
    // With a profile, the assessment by it; `userWindow`: the set is a window the user chose.
    std::optional<Profile> profile;
    bool userWindow = false;
    // A report of a time window states it, beside the file's own count of records.
    struct Period {
        std::uint32_t from = 0;
        std::uint32_t to = 0;
        int fileRecords = 0;
    };
    std::optional<Period> window;
    // A report of a logger's span in the archive rather than of a file: the logger, and the span
    // asked for, which the period states.
    struct ArchiveSpan {
        std::string logger;
        std::uint32_t from = 0;
        std::uint32_t to = 0;
    };
    std::optional<ArchiveSpan> archiveSpan;
    // "de": the report in German (its words from the window's catalogue, dd.mm.yyyy, a decimal
    // comma); anything else English.
    std::string language;
    // The calibrations the set's values were corrected by: the report says so on its first page.
    std::vector<Calibration> calibrations;
    // The notes on the timeline of the records (a span of the archive), by time.
    struct Note {
        std::uint32_t from = 0, to = 0;
        std::string text;
    };
    std::vector<Note> notes;
};
// Over all records of the set; created now, on the computer's clock.
RecordReport BuildRecordReport(const DisplaySampleSet& set, const ReportRequest& request);

// Paints the report on a paged device (a PDF writer or a printer), numbering its pages "n / N".
// A table longer than a page goes on with its titles repeated; no row is split. False when the
// device cannot be painted on.
bool PaintReport(QPagedPaintDevice& device, const ReportContent& content);

// The report as a PDF file, written safely: on failure any earlier file of that name is left as
// it was. Needs a QGuiApplication (fonts).
Result WriteReportPdf(const std::string& path, const ReportContent& content, PaperSize paper);

// A building's rooms in one document: a first page that ranks them worst first, then each room's
// own report as above.
using BuildingRoom = RoomRecords;
struct BuildingRequest {
    std::string building;  // the building asked for; empty: every room, or the rooms named
    bool all = false;      // every room the archive holds
    std::uint32_t from = 0, to = 0;  // the period, on the loggers' clocks
    Profile profile;
    // What each room's report shows (its profile and file name are the building's and the room's).
    ReportRequest room;
    // What anchors a printed copy to the archive: the audit trail's head and the SHA-256 of each
    // download the report covers, a line each.
    std::vector<std::string> integrity;
    // The notes on the rooms' timelines in the period, a line each, by time.
    std::vector<std::string> notes;
};
struct BuildingReport {
    bool german = false;
    std::string title, period, profileTitle, created;
    std::vector<RoomResult> ranking;  // worst first
    TextTable rankingTable;
    std::vector<RecordReport> rooms;  // in the ranking's order, the rooms with records
    std::vector<std::string> integrity;
    std::vector<std::string> notes;
};
BuildingReport BuildBuildingReport(const std::vector<BuildingRoom>& rooms,
                                   const BuildingRequest& request);
bool PaintBuildingReport(QPagedPaintDevice& device, const BuildingReport& report);
Result WriteBuildingReportPdf(const std::string& path, const BuildingReport& report,
                              PaperSize paper);

// The report of a saved record file, written beside it under its name with ".pdf" (which
// `pdfPath` receives); the request's file name is taken from `recordPath`.
Result WriteReportBeside(const DisplaySampleSet& set, const std::string& recordPath,
                         ReportRequest request, PaperSize paper, std::string& pdfPath);

}  // namespace kelvo

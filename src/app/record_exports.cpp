// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_exports.h"

#include <optional>

#include <QApplication>

#include "app_state.h"
#include "core/paths.h"
#include "export/csv_export.h"
#include "export/exporter.h"
#include "export/output_forms.h"
#include "health/calibration_applied.h"
#include "health/sensor_health.h"
#include "settings/locale_conventions.h"
#include "tables/record_tables.h"
#include "tables/statistics.h"
#include "view/file_words.h"
#include "view/record_view.h"
#include "view/shown_time.h"

namespace kelvo {

namespace {

// The machine forms follow the four the Export dialog has always offered.
constexpr const char* kExportFilter = QT_TRANSLATE_NOOP(
    "kelvo::RecordExports",
    "Excel File(*.xls)|*.xls|Excel Workbook(*.xlsx)|*.xlsx|CSV File(*.csv)|*.csv|Text "
    "File(*.txt)|*.txt|JSON File(*.json)|*.json|NDJSON File(*.ndjson)|*.ndjson|");
// Only marked for translation here; ReportFileFilter looks it up at run time in the same context.
constexpr const char* kReportFilter =
    QT_TRANSLATE_NOOP("kelvo::RecordExports", "PDF File(*.pdf)|*.pdf|");

// Proposes a file in the record folder, named after the record file: folder "/data", stem "run1"
// and ".pdf" give "/data/run1.pdf".
std::string ProposedPath(const RecordViewHost& host, const char* extension) {
    return host.RecordFolder() + "/" + FileBaseName(host.RecordFile()).Stem() + extension;
}

}  // namespace

std::string ReportFileFilter() {
    return RecordExports::tr(kReportFilter).toStdString();
}

// The path counts only while the view's set count equals the one stored with it; otherwise Export
// falls back to ProposedPath.
std::string RecordExports::ExportPath(const RecordView& view) const {
    return exportPathSet_ == view.SetsShown() ? exportPath_ : std::string();
}

// Asks for the scope and the file, gathers tables, statistics and rows from the same records, then
// makes one ExportTables call. The extras hold pointers to locals of this method, so those must
// outlive that call.
void RecordExports::Export(const RecordView& view) {
    if (!host_.DataLoaded() || !view.SampleSet()) return;
    bool windowOnly = false;
    if (!ChooseScope(view, QT_TR_NOOP("Export"), windowOnly)) return;
    std::string proposal = ExportPath(view);
    if (proposal.empty()) proposal = ProposedPath(host_, ".xls");
    FileDialogSpec spec;
    spec.caption = "Export";
    spec.initialPath = proposal;
    spec.filter = tr(kExportFilter).toStdString();
    spec.defaultExtension = "xls";
    spec.confirmOverwrite = true;
    const auto chosen = host_.Prompts().SaveFileName(spec);
    if (!chosen) return;
    const auto accepted = AcceptedExportPath(*chosen);
    if (!accepted) return;
    // Kept before the write, so after a failed export the same path is proposed again while these
    // records show.
    exportPath_ = *accepted;
    exportPathSet_ = view.SetsShown();
    // The tables of the records exported: those shown, or the window's built the same way.
    const DisplaySampleSet& all = *view.SampleSet();
    const DisplaySampleSet window =
        windowOnly ? SliceSamples(all, view.WindowFrom(), view.WindowTo()) : DisplaySampleSet{};
    // Everything below that depends on the scope reads this reference. The slice has a name of its
    // own so that it lives until the end of the method.
    const DisplaySampleSet& set = windowOnly ? window : all;
    ViewTables windowTables =
        windowOnly ? BuildViewTables(window, view.Filter(), view.Unit()) : ViewTables{};
    // A window's documents say which period of which file they hold.
    if (windowOnly)
        AddWindowRows(windowTables.summary, window, static_cast<int>(all.samples.size()),
                      view.WindowFrom(), view.WindowTo(), FileBaseName(host_.RecordFile()).name);
    const TextTable& summary = windowOnly ? windowTables.summary : view.SummaryTable();
    // Only the records are moved out; the summary in windowTables is still needed for the write.
    const TextTable records = windowOnly ? std::move(windowTables.records) : view.RecordTable();
    // The view's filter is not passed on, so the statistics and thresholds are computed from the
    // whole set, not just the rows the filter lets through.
    const RecordStatistics stats =
        ComputeStatistics(set, view.Unit(), view.Co2Thresholds(), view.MktActivation());
    const TextTable statistics = BuildStatisticsTable(stats);
    const TextTable thresholds = BuildThresholdTable(stats);
    ExportExtras extras;
    extras.recordTimes = RecordRowTimes(records, set);
    extras.statistics = &statistics;
    extras.thresholds = &thresholds;
    extras.csv = LocaleUsesDecimalComma() ? kDecimalCommaCsv : kRfc4180Csv;
    // The machine forms carry the rows the tables show, as `kelvo-cli export` writes them.
    RecordOutput rows;
    rows.set = &set;
    rows.logger = FileBaseName(host_.RecordFile()).Stem();
    rows.sourceFile = FileBaseName(host_.RecordFile()).name;
    rows.filter = view.Filter();
    rows.unit = view.Unit();
    // The bounds below are filled in either way; this flag tells whether they were applied.
    rows.window = windowOnly;
    rows.from = view.WindowFrom();
    rows.to = view.WindowTo();
    // Counts the whole file even for a window: with 100 of 5000 records chosen, this is 5000.
    rows.fileRecords = static_cast<int>(all.samples.size());
    // Only the machine forms carry the records' health flags, and the raw values beside the
    // corrected ones the view shows.
    const OutputForm form = ViewExportForm(exportPath_);
    const bool machine = form == OutputForm::Json || form == OutputForm::Ndjson;
    const std::vector<Calibration>* calibrations = host_.AppliedCalibrations();
    // Declared outside the block below because rows keeps the addresses of both until ExportTables
    // has run.
    DisplaySampleSet raw;
    std::optional<CalibratedSamples> calibrated;
    if (machine && calibrations && host_.RawSamples()) {
        // Cut by the same bounds as the shown samples, so both cover the same period.
        raw = windowOnly ? SliceSamples(*host_.RawSamples(), view.WindowFrom(), view.WindowTo())
                         : *host_.RawSamples();
        calibrated = ApplyCalibrations(raw, *calibrations);
        // From here rows points to the raw values, with the corrected ones beside them; the tables
        // built above still come from the shown set.
        rows.set = &raw;
        rows.calibrated = &*calibrated;
    }
    // Must follow the block above: the check reads rows.set, which is the raw samples where
    // calibrations apply. Without a profile a default one is used, and the other forms get an
    // empty result.
    const SensorHealth health =
        machine ? CheckDownloadHealth(*rows.set, profile_.value_or(Profile{})) : SensorHealth{};
    rows.health = &health;
    extras.records = &rows;
    const Result exported = ExportTables(exportPath_, summary, records, extras);
    if (exported) {
        host_.Prompts().ShowInformation(words::Exported(exportPath_).toStdString());
        return;
    }
    host_.Prompts().ShowWarning(words::ExportFailed(exportPath_, exported.Reason()).toStdString());
}

// Without a selected window nothing is asked and the answer is every record. On false the caller
// must stop, as windowOnly is then still false and would read as all records.
bool RecordExports::ChooseScope(const RecordView& view, const char* what, bool& windowOnly) {
    windowOnly = false;
    if (!view.HasTimeWindow()) return true;
    // The two times and the caption are filled in by a single arg call, so a percent sign inside
    // one of them is not taken for another placeholder.
    const int choice = host_.Prompts().AskChoice(
        tr("%1: a time window is selected, %2 to %3. Which records?")
            .arg(tr(what), QString::fromStdString(ShownWallClock(view.WindowFrom())),
                 QString::fromStdString(ShownWallClock(view.WindowTo())))
            .toStdString(),
        {tr("Selected window only").toStdString(), tr("All records").toStdString()});
    if (choice < 0) return false;
    // The answer is the position in the list above: 0 is the window, 1 is all records.
    windowOnly = choice == 0;
    return true;
}

// Changes nothing in this object and asks nothing, so the scope has to be settled by the caller.
// Without samples the result is a default report.
RecordReport RecordExports::BuildReport(const RecordView& view, bool windowOnly) const {
    if (!view.SampleSet()) return {};
    ReportRequest request;
    request.fileName = FileBaseName(host_.RecordFile()).name;
    request.unit = view.Unit();
    request.thresholds = view.Co2Thresholds();
    request.activationOverR = view.MktActivation();
    request.curves = view.CurvesShown();
    request.profile = profile_;
    // A caller may ask for the window when none is selected; the report then covers all records,
    // so both conditions are tested here and below.
    request.userWindow = windowOnly && view.HasTimeWindow();
    request.language = WindowReportLanguage();
    for (const RecordView::TimelineNote& n : view.TimelineNotes())
        request.notes.push_back({n.from, n.to, n.text});
    const DisplaySampleSet& all = *view.SampleSet();
    // Values the view shows corrected are said to be so, by each calibration that corrected them.
    if (const std::vector<Calibration>* calibrations = host_.AppliedCalibrations();
        calibrations && host_.RawSamples()) {
        const DisplaySampleSet raw =
            windowOnly && view.HasTimeWindow()
                ? SliceSamples(*host_.RawSamples(), view.WindowFrom(), view.WindowTo())
                : *host_.RawSamples();
        // The calibrations are run over the raw samples only to learn which of them applied; the
        // corrected samples are dropped, as the report is built from the view's set.
        for (const AppliedCalibration& a : ApplyCalibrations(raw, *calibrations).applied)
            request.calibrations.push_back(a.calibration);
    }
    if (windowOnly && view.HasTimeWindow()) {
        // The period carries the full record count along with its bounds, since the slice passed
        // below no longer shows how many records the file has.
        request.window = ReportRequest::Period{view.WindowFrom(), view.WindowTo(),
                                               static_cast<int>(all.samples.size())};
        return BuildRecordReport(SliceSamples(all, view.WindowFrom(), view.WindowTo()), request);
    }
    return BuildRecordReport(all, request);
}

void RecordExports::ExportReport(const RecordView& view) {
    if (!host_.DataLoaded() || !view.SampleSet()) return;
    bool windowOnly = false;
    if (!ChooseScope(view, QT_TR_NOOP("Export Report"), windowOnly)) return;
    FileDialogSpec spec;
    spec.caption = tr("Export Report").toStdString();
    spec.initialPath = ProposedPath(host_, ".pdf");
    spec.filter = ReportFileFilter();
    spec.defaultExtension = "pdf";
    spec.confirmOverwrite = true;
    const auto chosen = host_.Prompts().SaveFileName(spec);
    if (!chosen) return;
    const auto accepted = AcceptedExportPath(*chosen);
    if (!accepted) return;
    // Covers building as well as writing. Qt stacks override cursors, so this one needs exactly
    // one restore, made before either message box opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RecordReport report = BuildReport(view, windowOnly);
    // The path stays local: exportPath_ is left alone, so a report does not change what Export
    // proposes next.
    const Result written = WriteReportPdf(
        *accepted, report.Content(), LocaleUsesLetterPaper() ? PaperSize::Letter : PaperSize::A4);
    QApplication::restoreOverrideCursor();
    if (written) {
        host_.Prompts().ShowInformation(words::Exported(*accepted).toStdString());
        return;
    }
    host_.Prompts().ShowWarning(words::ExportFailed(*accepted, written.Reason()).toStdString());
}

}  // namespace kelvo

// The record view's exports: the tables as a workbook, text or CSV, and the PDF report, of all
// records or of the time window.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "chart/record_chart.h"
#include "chart/trend_painter.h"
#include "core/calendar.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "export/exporter.h"
#include "file_words.h"
#include "record_view.h"
#include "record_view_parts.h"
#include "settings/locale_conventions.h"
#include "text_table_model.h"

namespace kelvo {

using namespace record_view_parts;

// Everything that can stop the export comes before any table is built: no data, the scope question
// dismissed, the file dialog cancelled, or a path AcceptedExportPath turns down.
void RecordView::OnExport() {
    if (!host_.DataLoaded()) return;
    bool windowOnly = false;
    if (!ChooseExportScope(QT_TR_NOOP("Export"), windowOnly)) return;
    // The record's own folder and name are proposed only while no path is held; after an accepted
    // export the next dialog starts from that path.
    if (exportPath_.empty())
        exportPath_ = host_.RecordFolder() + "/" + FileBaseName(host_.RecordFile()).Stem() + ".xls";
    FileDialogSpec spec;
    spec.caption = "Export";
    spec.initialPath = exportPath_;
    spec.filter = tr(kExportFilter).toStdString();
    spec.defaultExtension = "xls";
    spec.confirmOverwrite = true;
    const auto chosen = host_.Prompts().SaveFileName(spec);
    if (!chosen) return;
    const auto accepted = AcceptedExportPath(*chosen);
    if (!accepted) return;
    exportPath_ = *accepted;
    // The tables of the records exported: those shown, or the window's built the same way.
    const DisplaySampleSet window =
        windowOnly ? SliceSamples(*sampleSet_, windowFrom_, windowTo_) : DisplaySampleSet{};
    // The slice is a named local, so this reference stays valid to the end of the function and the
    // full set need not be copied.
    const DisplaySampleSet& set = windowOnly ? window : *sampleSet_;
    ViewTables windowTables = windowOnly ? BuildViewTables(window, filter_, unit_) : ViewTables{};
    const TextTable& summary = windowOnly ? windowTables.summary : SummaryTable();
    // Only the records are moved out of windowTables; its summary is still in use by the export
    // below.
    const TextTable records = windowOnly ? std::move(windowTables.records) : RecordTable();
    // The statistics come from the samples and take no filter_, so a list reduced to alarm records
    // does not narrow them; only the time window does.
    const RecordStatistics stats = ComputeStatistics(set, unit_, co2Thresholds_, mktActivation_);
    const TextTable statistics = BuildStatisticsTable(stats);
    const TextTable thresholds = BuildThresholdTable(stats);
    ExportExtras extras;
    // Table and set must belong together: rows name their samples by index, and an index into the
    // slice means another sample in the full set.
    extras.recordTimes = RecordRowTimes(records, set);
    // The extras hold pointers to these locals, which therefore have to live until ExportTables
    // returns.
    extras.statistics = &statistics;
    extras.thresholds = &thresholds;
    // Where the locale writes 3,5 for a number, a comma between fields would be ambiguous, so the
    // CSV form follows the decimal mark.
    extras.csv = LocaleUsesDecimalComma() ? kDecimalCommaCsv : kRfc4180Csv;
    const Result exported = ExportTables(exportPath_, summary, records, extras);
    if (exported) {
        host_.Prompts().ShowInformation(words::Exported(exportPath_).toStdString());
        return;
    }
    host_.Prompts().ShowWarning(words::ExportFailed(exportPath_, exported.Reason()).toStdString());
}

// False means the user backed out and the caller must stop. Without a window there is nothing to
// ask, and the answer is true with all records. The text in what is translated here, so callers
// pass the literal marked with QT_TR_NOOP.
bool RecordView::ChooseExportScope(const char* what, bool& windowOnly) {
    windowOnly = false;
    if (!hasWindow_ || !sampleSet_) return true;
    const int choice = host_.Prompts().AskChoice(
        tr("%1: a time window is selected, %2 to %3. Which records?")
            .arg(tr(what), QString::fromStdString(FormatWallClock(windowFrom_, kWindowTimeFormat)),
                 QString::fromStdString(FormatWallClock(windowTo_, kWindowTimeFormat)))
            .toStdString(),
        {tr("Selected window only").toStdString(), tr("All records").toStdString()});
    // The choice is the answer's position in the list above: 0 is the window, 1 all records, a
    // negative number no answer.
    if (choice < 0) return false;
    windowOnly = choice == 0;
    return true;
}

// Gives an empty report without samples. A request for the window counts only while one is set;
// otherwise the report covers the whole recording.
RecordReport RecordView::BuildReport(bool windowOnly) const {
    ReportRequest request;
    request.fileName = FileBaseName(host_.RecordFile()).name;
    request.unit = unit_;
    request.thresholds = co2Thresholds_;
    request.activationOverR = mktActivation_;
    request.curves = curveChecked_;
    if (!sampleSet_) return {};
    if (windowOnly && hasWindow_)
        return BuildRecordReport(SliceSamples(*sampleSet_, windowFrom_, windowTo_), request);
    return BuildRecordReport(*sampleSet_, request);
}

void RecordView::OnExportReport() {
    if (!host_.DataLoaded() || !sampleSet_) return;
    bool windowOnly = false;
    if (!ChooseExportScope(QT_TR_NOOP("Export Report"), windowOnly)) return;
    FileDialogSpec spec;
    spec.caption = tr("Export Report").toStdString();
    // Built anew from the record each time: unlike the table export, the report keeps no path
    // between calls.
    spec.initialPath =
        host_.RecordFolder() + "/" + FileBaseName(host_.RecordFile()).Stem() + ".pdf";
    spec.filter = tr(kReportFilter).toStdString();
    spec.defaultExtension = "pdf";
    spec.confirmOverwrite = true;
    const auto chosen = host_.Prompts().SaveFileName(spec);
    if (!chosen) return;
    const auto accepted = AcceptedExportPath(*chosen);
    if (!accepted) return;
    // Override cursors stack, so this call needs its restore below on each path; that comes before
    // the prompts, which then appear with the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RecordReport report = BuildReport(windowOnly);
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

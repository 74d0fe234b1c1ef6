// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Plug and go in the window: serial devices seen as they come and go, the status bar's word on
// them, and a logger that appears downloaded, saved, archived and reported without a dialog
// when the settings ask for it.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "app_state.h"
#include "archive/collected_download.h"
#include "archive/record_archive.h"
#include "archive_work.h"
#include "core/paths.h"
#include "core/record_file.h"
#include "event_log.h"
#include "main_window.h"
#include "plug_and_go.h"
#include "report/download_report.h"
#include "report/report.h"
#include "settings/locale_conventions.h"
#include "view/file_words.h"
#include "view/record_view.h"

namespace kelvo {

// Starts the watch on the serial ports and carries a plugged-in logger's download to its end
// without a question. PlugAndGo reaches the window through the callbacks set here, and its fetch
// takes the same connection path as a download by hand. CollectPluggedIn then gathers a plan on
// the window's thread and lets a worker save and archive; AfterCollected brings the result into
// the window, writes the report and publishes. OnOptions changes settings these steps read and
// calls StartWatchingPorts again, which builds plugAndGo_ just once and after that only starts it.
void MainWindow::StartWatchingPorts() {
    if (!plugAndGo_) {
        PlugAndGo::Window window;
        window.idle = [this] { return work_ == LoggerWork::Idle; };
        window.downloading = [this] { return work_ == LoggerWork::Downloading; };
        // The same connection as Data Download, with the same messages; no question before it.
        window.fetch = [this](const std::string&) { LookForLogger(ConnectPurpose::PluggedIn); };
        window.probe = [this](const std::string& device) { session_->Probe(device); };
        window.showPorts = [this](const QString& text) { sparePane_->setText(text); };
        plugAndGo_ = new PlugAndGo(app_, std::move(window), this);
    }
    plugAndGo_->Start();
}

// The download of a logger plugged in goes the way kelvo-cli watch takes its downloads: saved
// under the name pattern, archived, then reported, off the window's thread where it may wait.
void MainWindow::CollectPluggedIn() {
    // The settings are read into the plan here, so the worker needs nothing from the window, and a
    // change in the options meanwhile does not alter where this download is saved or archived.
    CollectPlan plan;
    plan.folder = app_.RecordFolder();
    plan.pattern = app_.Settings().AutoNamePattern;
    // Named as kelvo-cli watch names it, without a question.
    const std::string device = plugAndGo_->FetchingDevice().value_or(std::string());
    // The device stands in for the file too, as nothing is saved yet: without an adapter name,
    // ArchiveLoggerName would have no file to go by.
    plan.logger = LoggerNameOf(device, device, false);
    plan.archive = app_.Settings().ArchiveDownloads;
    plan.archiveLocation = ArchiveLocation();
    // The worker's own copy, shared and never changed: the buffer may take the next download.
    auto records = std::make_shared<const RecordSet>(*recordBuffer_);
    auto keeping = std::make_shared<KeepingDownload>();
    RunArchiveWork<CollectedDownload>(
        this, tr("Saving the records..."),
        [plan, records, keeping] {
            // Kept is called from inside when CollectDownload runs the callback, and again after
            // it returns, so an end that skipped the callback is signalled too.
            CollectedDownload done = CollectDownload(*records, plan, [&] { keeping->Kept(); });
            keeping->Kept();
            return done;
        },
        [this, plan, records](CollectedDownload& done) { AfterCollected(done, *records, plan); });
}

void MainWindow::AfterCollected(const CollectedDownload& done, const RecordSet& set,
                                const CollectPlan& plan) {
    // The worker has already tried the rescue, so its outcome is passed on instead of calling the
    // overload that would write a rescue file again.
    if (!done.saved) {
        SayNotSaved(done.path, done.saved, done.rescued, done.rescue);
        return;
    }
    // Set before ShowDownload, which may take the logger's name from it.
    recordFile_ = done.path;
    app_.Settings().LastRecordFile = done.path;
    AddRecentFile(done.path);
    if (done.archived) SayArchived(done.archive, plan.archiveLocation, plan.logger);
    QString said = tr("Saved %n records in %1", nullptr, set.recordCount)
                       .arg(QString::fromStdString(done.path));
    if (app_.Settings().AutoReport) {
        // An empty path means the report failed and the warning has been shown; the notice then
        // names just the record file.
        const std::string report = WriteReportBeside(set, done.path);
        if (!report.empty()) said += tr(", the report in %1").arg(QString::fromStdString(report));
    }
    Notify(said);
    PublishDownload(set, plan.logger);
    *recordBuffer_ = set;
    // Shows from recordBuffer_, refilled from the worker's copy because a file opened meanwhile
    // reads into the same buffer.
    ShowDownload();
}

std::string MainWindow::WriteReportBeside(const RecordSet& set, const std::string& recordPath) {
    const ReportRequest request = DownloadReportRequest(app_.Settings(), WindowReportLanguage());
    std::string path;
    // The qualifier is needed: the member of the same name hides the free function. The call fills
    // path, which names the file in the warning too.
    const Result written =
        kelvo::WriteReportBeside(ConvertRecordSet(set), recordPath, request,
                                 LocaleUsesLetterPaper() ? PaperSize::Letter : PaperSize::A4, path);
    if (written) return path;
    prompts_->ShowWarning(words::ExportFailed(path, written.Reason()).toStdString());
    return {};
}

void MainWindow::Notify(const QString& text) {
    // Until the next event, whole in the bar's tooltip where the port's label cuts it.
    statusBar()->showMessage(text);
    statusBar()->setToolTip(text);
    if (plugAndGo_) plugAndGo_->Notify(text);
}

void MainWindow::OnEventLog() {
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Plug and Go Log"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QPlainTextEdit(&dialog);
    text->setReadOnly(true);
    const QString log = ReadEventLog(500);
    text->setPlainText(log.isEmpty() ? tr("Nothing has been downloaded by plug and go yet.") : log);
    text->moveCursor(QTextCursor::End);
    layout->addWidget(new QLabel(QDir::toNativeSeparators(EventLogPath()), &dialog));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // Close carries the reject role, so accepted would never come from it.
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(640, 360);
    dialog.exec();
}

void MainWindow::OnOptions() {
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Options"));
    // These widgets are made without a parent; adding them to the form gives them to the dialog,
    // which deletes them on return.
    auto* autoDownload = new QCheckBox(tr("&Download a logger as soon as it is plugged in"));
    autoDownload->setChecked(app_.Settings().AutoDownload);
    auto* pattern = new QLineEdit(QString::fromStdString(app_.Settings().AutoNamePattern));
    pattern->setAccessibleName(tr("File name pattern"));
    auto* report = new QCheckBox(tr("Write the PDF &report beside it"));
    report->setChecked(app_.Settings().AutoReport);
    auto* archive = new QCheckBox(tr("Add every download to the &archive"));
    archive->setChecked(app_.Settings().ArchiveDownloads);
    auto* form = new QFormLayout(&dialog);
    form->addRow(autoDownload);
    auto* patternLabel = new QLabel(tr("File &name:"));
    // The buddy lets the label's mnemonic move the focus to the pattern field.
    patternLabel->setBuddy(pattern);
    form->addRow(patternLabel, pattern);
    form->addRow(
        new QLabel(tr("{logger}, {first} and {last} stand for the logger's name and the "
                      "first and last record's time; the file goes in the record "
                      "folder, and an existing one is never overwritten.")));
    form->addRow(report);
    form->addRow(archive);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return;
    app_.Settings().AutoDownload = autoDownload->isChecked();
    app_.Settings().AutoReport = report->isChecked();
    app_.Settings().ArchiveDownloads = archive->isChecked();
    // Blanks alone count as nothing typed: "  {logger}  " is stored as {logger}, and three spaces
    // give the default pattern.
    const std::string typed = pattern->text().trimmed().toStdString();
    app_.Settings().AutoNamePattern = typed.empty() ? kDefaultAutoNamePattern : typed;
    // Comes after the settings are written, so that the watch starts again with them in place.
    StartWatchingPorts();
}

}  // namespace kelvo

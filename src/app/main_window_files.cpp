// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The roads between record files and the screen: open, recent files, drops, the command line,
// and saving a download.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "app_ids.h"
#include "app_state.h"
#include "archive/record_archive.h"
#include "core/paths.h"
#include "core/record_file.h"
#include "core/rescue_file.h"
#include "main_window.h"
#include "view/file_words.h"
#include "view/record_view.h"

namespace kelvo {

namespace {

constexpr int kMaxDroppedPathLength = 258;

// Remembered paths are absolute, so the next run finds them from any working folder.
std::string AbsolutePath(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

// A text of the window in its language, with the path put in.
std::string Message(const char* format, const std::string& path) {
    return MainWindow::tr(format).arg(QString::fromStdString(path)).toStdString();
}

FileDialogSpec RecordFileDialog(const char* caption, const std::string& initial, bool save) {
    FileDialogSpec spec;
    spec.caption = MainWindow::tr(caption).toStdString();
    spec.initialPath = initial;
    spec.filter = MainWindow::tr(text::kRecordFilter).toStdString();
    spec.defaultExtension = text::kRecordExtension;
    spec.confirmOverwrite = save;
    return spec;
}

}  // namespace

void MainWindow::ShowSamples() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    corrected_.reset();
    if (calibratedValues_ && calibratedValues_->isChecked() && !calibrations_.empty())
        corrected_ = ApplyCalibrations(sampleBuffer_, calibrations_);
    if (view_) view_->ShowSampleSet(corrected_ ? &corrected_->set : &sampleBuffer_);
    QApplication::restoreOverrideCursor();
    UpdateCalibrationPane();
    UpdateCommandStates();
}

int MainWindow::OpenRecordFile(const std::string& path) {
    RecordCounts counts;
    const Result read = ReadRecordFile(path, recordBuffer_.get(), &counts);
    if (!read) {
        // The two lines the window has always said, then why: a missing file and a damaged one need
        // different help.
        prompts_->ShowWarning(Message(text::kCannotOpen, path) + "\n" +
                              words::SystemReason(read.Reason()).toStdString());
        return 0;
    }
    sampleBuffer_ = ConvertRecordSet(*recordBuffer_);
    recordFile_ = AbsolutePath(path);
    app_.Settings().LastRecordFile = recordFile_;
    dataLoaded_ = true;
    ShowLogger(ArchiveLoggerName({}, recordFile_), nullptr);
    ShowSamples();
    // Shown as far as it goes, and said to be cut: a reader must not take it for the whole.
    if (counts.Short()) prompts_->ShowWarning(ShortFileWords(path, counts));
    return 1;
}

std::string MainWindow::ShortFileWords(const std::string& path, const RecordCounts& counts) {
    const QString name = QString::fromStdString(path);
    if (counts.held < counts.announced)
        return tr("%1 holds %2 of the %3 records its header announces: the file was cut short. "
                  "%4 records are shown.")
            .arg(name)
            .arg(counts.held)
            .arg(counts.announced)
            .arg(counts.read)
            .toStdString();
    return tr("%1 holds %2 records; the first %3 are shown, as many as a record file holds.")
        .arg(name)
        .arg(counts.announced)
        .arg(counts.read)
        .toStdString();
}

int MainWindow::SaveRecordFile(RecordSet& set) {
    // A download is proposed the name plug and go gives it (logger, first and last time), in the
    // folder of the file shown, never over a file there.
    std::string initial = app_.RecordFolder() + "/" + tr(text::kUntitled).toStdString();
    if (set.recordCount > 0) {
        const std::string folder = recordFile_.empty()
                                       ? app_.RecordFolder()
                                       : std::filesystem::path(recordFile_).parent_path().string();
        const std::string logger = LoggerNameOf(connectedDevice_, "logger", false);
        initial = UnusedPath(
            folder,
            AutoSaveName(app_.Settings().AutoNamePattern, logger.empty() ? "logger" : logger,
                         static_cast<std::uint32_t>(set.records[0].time),
                         static_cast<std::uint32_t>(set.records[set.recordCount - 1].time)));
    }
    const auto chosen = prompts_->SaveFileName(RecordFileDialog(text::kSaveTitle, initial, true));
    if (!chosen) return 0;
    const Result written = WriteRecordFile(*chosen, &set);
    if (!written) {
        SayNotSaved(*chosen, written, set);
        return 0;
    }
    recordFile_ = AbsolutePath(*chosen);
    app_.Settings().LastRecordFile = recordFile_;
    AddRecentFile(recordFile_);
    return 1;
}

void MainWindow::SayNotSaved(const std::string& path, const Result& written, RecordSet& set) {
    // A download is never lost: it is kept where only this user can reach it.
    std::string rescued;
    const Result rescue = WriteRescueFile(set, rescued);
    SayNotSaved(path, written, rescued, rescue);
}

void MainWindow::SayNotSaved(const std::string& path, const Result& written,
                             const std::string& rescued, const Result& rescue) {
    // The system's reason goes under the program's own message: a full disk needs saying.
    std::string text = Message(text::kCannotSave, path) + "\n" +
                       words::SystemReason(written.Reason()).toStdString();
    if (rescue)
        text += '\n' + Message(QT_TR_NOOP("The records were kept in %1"), rescued);
    else
        text += '\n' +
                Message(QT_TR_NOOP("The records could not be kept anywhere: %1"), rescue.Reason());
    prompts_->ShowWarning(text);
}

void MainWindow::AddRecentFile(const std::string& path) {
    auto& files = app_.Settings().recentFiles;
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    files.insert(files.begin(), path);
    if (files.size() > static_cast<std::size_t>(kRecentFileCount)) files.resize(kRecentFileCount);
    RebuildRecentMenu();
}

void MainWindow::OnFileOpen() {
    if (Downloading()) return;
    ActivateRecordView();
    if (!view_) return;
    const std::string initial = recordFile_.empty() ? app_.RecordFolder() + "/" : recordFile_;
    const auto chosen = prompts_->OpenFileName(RecordFileDialog(text::kOpenTitle, initial, false));
    if (!chosen) return;
    if (OpenRecordFile(*chosen)) AddRecentFile(recordFile_);
}

void MainWindow::OnRecentFile(int entry) {
    auto& files = app_.Settings().recentFiles;
    if (Downloading() || entry < 0 || entry >= static_cast<int>(files.size())) return;
    ActivateRecordView();
    if (!view_) return;
    const std::string path = files[static_cast<std::size_t>(entry)];
    if (!OpenRecordFile(path)) {
        files.erase(files.begin() + entry);
        RebuildRecentMenu();
    }
}

void MainWindow::OnDropFiles(const QStringList& paths) {
    if (Downloading() || paths.isEmpty()) return;
    const std::string path = paths.front().left(kMaxDroppedPathLength).toStdString();
    if (!HasRecordFileEnding(path)) return;
    ActivateRecordView();
    if (view_ && OpenRecordFile(path)) AddRecentFile(recordFile_);
}

void MainWindow::OpenFromCommandLine(const std::string& path) {
    ActivateRecordView();
    if (!view_ || !HasRecordFileEnding(path)) return;
    if (OpenRecordFile(path)) AddRecentFile(recordFile_);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!Downloading() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    OnDropFiles(paths);
}

}  // namespace kelvo

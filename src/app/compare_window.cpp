// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "compare_window.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QVBoxLayout>
#include <memory>

#include "app_ids.h"
#include "archive/record_archive.h"
#include "archive_dialog.h"
#include "core/calendar.h"
#include "core/record_file.h"
#include "main_window.h"
#include "view/shown_time.h"

namespace kelvo {

namespace {

// A window of its own that holds one CompareView and feeds it series from record files or from
// archive spans. The view asks for more through its two signals; each opens a chooser, and what is
// chosen is turned into display samples, made into a compare source and added to the view. Both
// paths take the view's own source count as the measure of free room, and messages go out through
// the ViewPrompts handed in.
constexpr QSize kStartSize(1000, 640);
// An archive span is thinned to the chart's grid anyway; this keeps its reading in bounds.
constexpr std::size_t kMaxArchiveSpanRecords = 5000000;

}  // namespace

CompareWindow::CompareWindow(ViewPrompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), prompts_(prompts) {
    setWindowTitle(tr("Compare Records"));
    view_ = new CompareView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    resize(kStartSize);
    connect(view_, &CompareView::addFilesRequested, this, &CompareWindow::ChooseFiles);
    connect(view_, &CompareView::addArchiveRequested, this, &CompareWindow::ChooseArchiveSpan);
}

void CompareWindow::ChooseFiles() {
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, tr("Add Record Files"), QString(), tr("Record File (*.CRec);;All Files (*)"));
    AddFiles(paths);
}

int CompareWindow::AddFiles(const QStringList& paths) {
    // One heap buffer serves the whole list: a file is converted to samples before the next read
    // reuses it.
    auto set = std::make_unique<RecordSet>();
    QStringList unread, left;
    int added = 0;
    for (const QString& path : paths) {
        // Tested for each path, since every series added takes a place. A file met when the view
        // is full is not read at all, only named in the second warning.
        if (view_->SourceCount() >= kMaxCompareSeries) {
            left << QFileInfo(path).fileName();
            continue;
        }
        const Result read = ReadRecordFile(path.toStdString(), set.get());
        if (!read) {
            unread << MainWindow::tr(text::kCannotOpen).arg(path) + "\n" +
                          QString::fromStdString(read.Reason());
            continue;
        }
        const DisplaySampleSet samples = ConvertRecordSet(*set);
        view_->AddSource(MakeCompareSource(QFileInfo(path).fileName().toStdString(), samples.kind,
                                           samples.header.recordIntervalS, samples.samples));
        ++added;
    }
    // Failures are gathered over the whole loop, so a long list gives one box of each kind rather
    // than one per file.
    if (!unread.isEmpty()) prompts_.ShowWarning(unread.join("\n\n").toStdString());
    if (!left.isEmpty())
        prompts_.ShowWarning(tr("A comparison holds at most %1 series. Not added:\n%2")
                                 .arg(kMaxCompareSeries)
                                 .arg(left.join("\n"))
                                 .toStdString());
    return added;
}

void CompareWindow::ChooseArchiveSpan() {
    // With no place left the archive dialog is not opened, as its choice could not be added.
    if (view_->SourceCount() >= kMaxCompareSeries) return;
    ArchiveDialog::ChooseSpan(
        this, prompts_, kMaxArchiveSpanRecords,
        [](const ArchiveSpan&) {
            return tr("The span holds more than %1 records: narrow it.")
                .arg(kMaxArchiveSpanRecords)
                .toStdString();
        },
        [this](ChosenSpan& chosen) {
            std::vector<DisplaySample> samples;
            samples.reserve(chosen.span.records.size());
            for (const MeasurementRecord& r : chosen.span.records)
                samples.push_back(ToDisplaySample(r));
            const std::string name = chosen.logger + " " + ShownWallClock(chosen.from, false) +
                                     " - " + ShownWallClock(chosen.to, false);
            // The places of the records go along only when the span has instants; otherwise an
            // empty list stands for them.
            view_->AddSource(MakeCompareSource(
                name, kDevType, chosen.span.intervalS, std::move(samples), chosen.span.intervals,
                chosen.span.instants ? chosen.span.places : std::vector<std::int64_t>{},
                chosen.span.zone));
        });
}

}  // namespace kelvo

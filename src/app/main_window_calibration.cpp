// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The calibrations of the logger whose records are shown: kept, applied when asked, said.
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

#include "app_state.h"
#include "calibration_dialog.h"
#include "main_window.h"
#include "view/record_view.h"

namespace kelvo {

void MainWindow::ShowLogger(const std::string& logger, const std::vector<Calibration>* archived) {
    shownLogger_ = logger;
    calibrationsFromArchive_ = archived != nullptr;
    // A file outside the archive has no notes; a span gives its own after this.
    if (view_) view_->SetTimelineNotes({});
    calibrations_ = archived ? *archived : app_.Store().Calibrations(logger);
}

const std::vector<Calibration>* MainWindow::AppliedCalibrations() const {
    return corrected_ && corrected_->Any() ? &calibrations_ : nullptr;
}

void MainWindow::ShowCalibratedValues(bool /*corrected*/) {
    if (dataLoaded_) ShowSamples();
}

void MainWindow::OnCalibrations() {
    const std::uint32_t first = sampleBuffer_.samples.empty() ? 0 : sampleBuffer_.samples[0].time;
    auto* dialog =
        new CalibrationDialog(app_.Store(), shownLogger_,
                              calibrationsFromArchive_ ? &calibrations_ : nullptr, first, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // The logger may have been named otherwise: its calibrations are then those shown.
        if (!calibrationsFromArchive_) ShowLogger(dialog->Logger(), nullptr);
        if (dataLoaded_) ShowSamples();
        UpdateCalibrationPane();
    });
    dialog->open();
}

QString MainWindow::CalibrationPaneText() const {
    return calibrationPane_ && !calibrationPane_->isHidden() ? shownCalibrationText_ : QString();
}

void MainWindow::UpdateCalibrationPane() {
    if (!calibrationPane_) return;
    QStringList said;
    if (corrected_)
        for (const AppliedCalibration& a : corrected_->applied)
            said << CalibrationDialog::ChannelWord(a.calibration.channel) + ' ' +
                        CalibrationDialog::ShownFigures(a.calibration);
    QString text = said.isEmpty() ? QString() : tr("Calibrated: %1").arg(said.join(", "));
    QStringList overdue;
    if (dataLoaded_)
        for (const Calibration* c : OverdueCalibrations(calibrations_, ComputerToday()))
            overdue << CalibrationDialog::ChannelWord(c->channel);
    if (!overdue.isEmpty()) {
        if (!text.isEmpty()) text += QStringLiteral("  ");
        text += tr("Calibration overdue: %1").arg(overdue.join(", "));
    }
    // Several corrections would widen the status bar past a small window: the pane keeps to a
    // width of its own and the tip says everything.
    const QFontMetrics metrics = calibrationPane_->fontMetrics();
    calibrationPane_->setText(
        metrics.elidedText(text, Qt::ElideRight, 48 * metrics.averageCharWidth()));
    calibrationPane_->setVisible(!text.isEmpty());
    calibrationPane_->setToolTip(
        (corrected_ && corrected_->Any()
             ? QString::fromStdString(corrected_->Said())
             : tr("The view shows the raw values; View › Calibrated Values corrects them")) +
        (text.isEmpty() ? QString() : "\n" + text));
    shownCalibrationText_ = text;
}

}  // namespace kelvo

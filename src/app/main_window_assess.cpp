// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's Assessment panel: a dock below the record window, judging the records the
// record view shows (its time window when one is selected) by the chosen profile. It never takes
// the record view's place (PlacePanel).
#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "app_state.h"
#include "assess/assessment.h"
#include "main_window.h"
#include "panel_placement.h"
#include "view/assessment_panel.h"
#include "view/record_view.h"

namespace kelvo {

namespace {

// The panel's height in lines of the window's font: what it would like, its most and its least.
constexpr int kPanelLines = 16;
constexpr int kPanelMostLines = 24;
constexpr int kPanelLeastLines = 9;
// Of the chart's height without the panel, what it keeps with it: two thirds at least, and a
// little more so that rounding never takes it below.
constexpr double kChartKept = 0.7;
// Without a window manager no frame comes to tell that the stored size is applied.
constexpr int kPlaceWithoutFrameMs = 300;

}  // namespace

void MainWindow::BuildAssessmentPanel() {
    assessmentDock_ = new QDockWidget(tr("Assessment"), this);
    assessmentDock_->setObjectName("assessment");
    // Below the record window, where its tables have the window's width.
    addDockWidget(Qt::BottomDockWidgetArea, assessmentDock_);
    // Kept as the user leaves it; not from visibilityChanged, which also fires as the program
    // closes.
    connect(assessmentDock_->toggleViewAction(), &QAction::triggered, this,
            [this](bool shown) { app_.Settings().AssessShown = shown ? 1 : 0; });
    connect(assessmentDock_, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown) {
            MakeAssessmentPanel();
            ListAssessProfiles();
            // Once the layout has settled; a window manager may still apply the stored size
            // (which places it then), else it is placed in the window as it is.
            if (!assessmentPlaced_)
                QTimer::singleShot(outerSizeApplied_ ? 0 : kPlaceWithoutFrameMs, this,
                                   &MainWindow::PlaceAssessmentPanel);
        }
        RefreshAssessment();
    });
    assessmentDock_->setVisible(app_.Settings().AssessShown == 1);
}

// The panel's tables and their fonts are made when it first shows, not with the window.
void MainWindow::MakeAssessmentPanel() {
    if (assessment_) return;
    assessment_ = new AssessmentPanel(assessmentDock_);
    assessmentDock_->setWidget(assessment_);
    connect(assessment_, &AssessmentPanel::profileChosen, this,
            [this](const QString& id) { ChooseAssessProfile(id.toStdString()); });
    connect(assessment_, &AssessmentPanel::decayChosen, this, [this](const DecayFit& fit) {
        if (view_)
            view_->ShowSpanOnChart(fit.start, fit.end,
                                   [fit](std::uint32_t time) { return fit.FittedCo2(time); });
    });
}

void MainWindow::PlaceAssessmentPanel() {
    if (assessmentPlaced_ || !assessment_ || !assessmentDock_->isVisible() ||
        assessmentDock_->isFloating() || !view_ || !isVisible())
        return;
    assessmentPlaced_ = true;
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    // The view as it was before the panel took its share: what the window's height leaves below
    // its menu and above its status bar is the central area's without a dock.
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const int taken = std::max(
        0, height() - menuBar()->height() - statusBar()->height() - centralWidget()->height());
    const int line = fontMetrics().lineSpacing();
    PanelRoom room;
    room.screen = where ? where->availableGeometry() : frameGeometry();
    room.frame = frameGeometry();
    room.sizeFixed = isMaximized() || isFullScreen();
    room.viewHeight = view_->height() + taken;
    room.separator = separator;
    room.neededHeight = view_->LeastHeightKeepingChart(room.viewHeight, kChartKept);
    room.wanted =
        std::clamp(assessment_->sizeHint().height(), kPanelLines * line, kPanelMostLines * line);
    room.least = kPanelLeastLines * line;
    const PanelPlace place = PlacePanel(room);
    if (place.kind == PanelPlace::Floating) {
        assessmentDock_->setFloating(true);
        assessmentDock_->setGeometry(place.floating);
        return;
    }
    resizeDocks({assessmentDock_}, {place.height}, Qt::Vertical);
    if (place.frame != room.frame) {
        resize(width(), height() + place.frame.height() - room.frame.height());
        if (place.frame.top() != room.frame.top()) move(place.frame.topLeft());
    }
}

void MainWindow::ListAssessProfiles() {
    const std::string language = QLocale().name().left(2).toStdString();
    std::vector<std::pair<std::string, std::string>> choices;
    for (const ProfileEntry& entry : ListProfiles(DefaultProfileFolders(app_.ProgramFolder()))) {
        Profile profile;
        const Result read = ReadProfile(entry.path, profile);
        const std::string title = read ? profile.Title(language) : entry.id;
        choices.emplace_back(
            entry.id,
            read ? title : tr("%1 (faulty)").arg(QString::fromStdString(title)).toStdString());
    }
    assessment_->SetProfiles(choices, app_.Settings().AssessProfile);
}

void MainWindow::ChooseAssessProfile(const std::string& id) {
    if (app_.Settings().AssessProfile != id) {
        app_.Settings().AssessProfile = id;
        app_.SaveSettings();
    }
    RefreshAssessment();
}

// The profile is read again each time: a user who edits their own file sees the change at the
// next look.
void MainWindow::RefreshAssessment() {
    const bool shown = assessment_ && assessmentDock_->isVisible();
    assessProfile_.reset();
    if (shown) {
        Profile profile;
        const Result found = FindProfile(app_.Settings().AssessProfile,
                                         DefaultProfileFolders(app_.ProgramFolder()), profile);
        if (found)
            assessProfile_ = std::move(profile);
        else
            assessment_->ShowMessage(
                tr("The profile cannot be used: %1").arg(QString::fromStdString(found.Reason())));
    }
    // Export Report adds the assessment while the panel shows it.
    exports_.SetProfile(assessProfile_);
    if (!assessProfile_) return;
    const DisplaySampleSet* set = view_ && dataLoaded_ ? view_->SampleSet() : nullptr;
    if (!set) {
        assessment_->ShowMessage(tr("No records are shown."));
        return;
    }
    AssessOptions options;
    options.userWindow = view_->HasTimeWindow();
    const Assessment assessment =
        options.userWindow ? Assess(SliceSamples(*set, view_->WindowFrom(), view_->WindowTo()),
                                    *assessProfile_, options)
                           : Assess(*set, *assessProfile_, options);
    assessment_->ShowAssessment(assessment);
}

}  // namespace kelvo

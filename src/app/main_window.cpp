// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "app_ids.h"
#include "app_state.h"
#include "archive/pending_downloads.h"
#include "archive/record_archive.h"
#include "archive_dialog.h"
#include "archive_work.h"
#include "building_report_dialog.h"
#include "compare_window.h"
#include "core/calendar.h"
#include "core/paths.h"
#include "core/record_file.h"
#include "download_progress_dialog.h"
#include "qt_prompts.h"
#include "view/record_view.h"
#include "view/shown_time.h"

#ifndef KELVO_VERSION
// Runs the main window: it builds the menus and the status bar, holds the record view in a tabbed
// area, and passes commands on to the session, the exports, the archive or a dialog. The raw
// record set, the samples converted from it, the record's file name and dataLoaded_ belong
// together and change together; title and command states follow from them. The logger's work state
// decides which commands are open, and several handlers test Downloading() again themselves.
// Settings are read and changed in place in the application state, and additions to the archive go
// through RunArchiveWork, whose result is reported here.
#define KELVO_VERSION "0"
#endif

namespace kelvo {

namespace {

constexpr int kSparePaneChars = 33;
constexpr std::size_t kRecentNameChars = 30;

}  // namespace

RecordSubWindow::RecordSubWindow(MainWindow& frame, QWidget* parent)
    : QMdiSubWindow(parent), frame_(frame) {}

void RecordSubWindow::closeEvent(QCloseEvent* event) {
    // The subwindow holding the frame's record view refuses to close and says so; one holding
    // anything else is only hidden. The event is ignored on both paths, so a close never ends the
    // subwindow itself.
    if (widget() && widget() == frame_.View()) {
        frame_.Prompts().ShowWarning(MainWindow::tr(text::kCannotClose).toStdString());
        event->ignore();
        return;
    }
    hide();
    event->ignore();
}

// The prompts are in place before the session starts, and the record view comes after the tabbed
// area, the menus and the status bar, which its activation relies on. make_unique_for_overwrite
// default-initialises the record set instead of zeroing it, so dataLoaded_, not the buffer, tells
// whether there are records.
MainWindow::MainWindow(AppState& app, ViewPrompts* prompts)
    : app_(app), recordBuffer_(std::make_unique_for_overwrite<RecordSet>()) {
    // Prompts passed in remain the caller's and must outlive the window; only those made here are
    // owned by it.
    if (!prompts) {
        ownPrompts_ = std::make_unique<QtPrompts>(this);
        prompts = ownPrompts_.get();
    }
    prompts_ = prompts;
    recordFile_ = app_.Settings().LastRecordFile;
    StartSession();
    resize(StoredOuterSize());  // the frame is not known yet: corrected once the desktop tells it
    setWindowTitle(text::kAppTitle);
    setAcceptDrops(true);

    mdi_ = new QMdiArea(this);
    mdi_->setViewMode(QMdiArea::TabbedView);
    mdi_->setTabsClosable(true);
    mdi_->setDocumentMode(true);
    setCentralWidget(mdi_);
    BuildMenus();
    BuildStatusBar();
    ActivateRecordView();
    UpdateCommandStates();
    // Downloads the archive could not take before are added with the next one; until then the
    // user sees that they wait.
    if (app_.Settings().ArchiveDownloads)
        if (const int waiting = PendingDownloadCount())
            statusBar()->showMessage(
                tr("%n download(s) wait to be added to the archive", nullptr, waiting));
}

// The session ends first: its transfer stops, its question counts as unanswered, and its thread is
// gone within a fraction of a second, before anything it reports to goes.
MainWindow::~MainWindow() {
    session_.reset();
    // The dock hides as the window's children go, and says so: nothing of this window may
    // answer it by then.
    if (assessmentDock_) disconnect(assessmentDock_, nullptr, this, nullptr);
    if (view_) disconnect(view_, nullptr, this, nullptr);
}

// Every menu item is made here: its text and prompt in the window's language, what it does.
QAction* MainWindow::AddItem(QMenu* menu, const char* text, const char* prompt,
                             const std::function<void()>& run, const QKeySequence& shortcut) {
    // The texts are translated here at run time, so callers mark their literals with QT_TR_NOOP
    // for the translation tools to find them. A null prompt or an empty shortcut leaves that part
    // unset.
    QAction* action = menu->addAction(tr(text));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (prompt) action->setStatusTip(tr(prompt));
    connect(action, &QAction::triggered, this, run);
    return action;
}

void MainWindow::BuildMenus() {
    // Wraps a command that needs the record view. view_ is looked up when the item is triggered,
    // not now, because the constructor builds the menus before it makes the view; with no view the
    // command does nothing.
    const auto withView = [this](const std::function<void(RecordView&)>& run) {
        return [this, run] {
            if (view_) run(*view_);
        };
    };
    fileMenu_ = menuBar()->addMenu(tr("&File"));
    commands_.open = AddItem(
        fileMenu_, QT_TR_NOOP("&Open..."), QT_TR_NOOP("Open a data record file"),
        [this] { OnFileOpen(); }, QKeySequence(QStringLiteral("Ctrl+O")));
    commands_.exportRecords =
        AddItem(fileMenu_, QT_TR_NOOP("&Export..."), QT_TR_NOOP("Export to Excel or Text file"),
                withView([this](RecordView& view) { exports_.Export(view); }));
    commands_.copyTrend = AddItem(fileMenu_, QT_TR_NOOP("&Copy Trend To Clipboard"), nullptr,
                                  withView([](RecordView& view) { view.CopyTrendToClipboard(); }));
    // The report, to a PDF file or a printer, and the archive: after the exports they go with.
    commands_.exportReport =
        AddItem(fileMenu_, QT_TR_NOOP("Export &Report..."),
                QT_TR_NOOP("Write a PDF report of the records: settings, statistics, chart"),
                withView([this](RecordView& view) { exports_.ExportReport(view); }));
    commands_.print = AddItem(
        fileMenu_, QT_TR_NOOP("&Print..."), QT_TR_NOOP("Print the report of the records"),
        [this] { OnPrint(); }, QKeySequence::Print);
    commands_.openFromArchive =
        AddItem(fileMenu_, QT_TR_NOOP("Open from &Archive..."),
                QT_TR_NOOP("Show a logger's records of a chosen time span from the archive"),
                [this] { OnOpenFromArchive(); });
    commands_.addToArchive =
        AddItem(fileMenu_, QT_TR_NOOP("Add to Arc&hive"),
                QT_TR_NOOP("Add the records shown to the archive"), [this] { OnAddToArchive(); });
    commands_.buildingReport = AddItem(
        fileMenu_, QT_TR_NOOP("&Building Report..."),
        QT_TR_NOOP("Rank the rooms of a building the archive holds by a profile, in one PDF"),
        [this] {
            if (!Downloading())
                BuildingReportDialog::Run(this, *prompts_, RecordFolder(), app_.ProgramFolder());
        });
    fileMenu_->addSeparator();
    // A disabled placeholder that also marks the spot: RebuildRecentMenu inserts the recent files
    // in front of it and shows it only while the list is empty.
    recentAnchor_ = fileMenu_->addAction(tr("Recent File"));
    recentAnchor_->setStatusTip(tr("Open this document"));
    recentAnchor_->setEnabled(false);
    fileMenu_->addSeparator();
    commands_.exit =
        AddItem(fileMenu_, QT_TR_NOOP("E&xit"),
                QT_TR_NOOP("Quit the application; prompts to save documents"), [this] { close(); });

    QMenu* comm = menuBar()->addMenu(tr("&Communication"));
    commands_.setTime =
        AddItem(comm, QT_TR_NOOP("Set &Time"),
                QT_TR_NOOP("Set current computer time to the instrument"), [this] { OnSetTime(); });
    commands_.dataDownload = AddItem(comm, QT_TR_NOOP("&Data Download"),
                                     QT_TR_NOOP("Download test data from from the instrument"),
                                     [this] { OnDataDownload(); });
    // The settings of the report, plug and go, the time window and the assessment.
    QMenu* viewMenu = menuBar()->addMenu(tr("&View"));
    AddItem(viewMenu, QT_TR_NOOP("CO2 &Thresholds..."),
            QT_TR_NOOP("The CO2 levels the statistics count the time above"),
            [this] { OnCo2Thresholds(); });
    AddItem(viewMenu, QT_TR_NOOP("&Options..."),
            QT_TR_NOOP("Download loggers as they are plugged in, and how to name the files"),
            [this] { OnOptions(); });
    AddItem(viewMenu, QT_TR_NOOP("Plug and Go &Log..."),
            QT_TR_NOOP("What plug and go downloaded and saved, and what went wrong"),
            [this] { OnEventLog(); });
    // The triggered handler is empty because a checkable item acts on toggled, which is emitted
    // when code changes the check as well as when the user does.
    QAction* windowBar = AddItem(
        viewMenu, QT_TR_NOOP("Time &Window Bar"),
        QT_TR_NOOP("Type the first and last time of a window of the records; a drag on the chart "
                   "selects one too"),
        [] {});
    windowBar->setCheckable(true);
    connect(windowBar, &QAction::toggled, this, [this](bool show) {
        if (view_) view_->ShowWindowBar(show);
    });
    AddItem(viewMenu, QT_TR_NOOP("Send Test &Notification"),
            QT_TR_NOOP("Send a test notification to the webhook and mail server of the settings"),
            [this] { OnTestNotification(); });
    AddItem(viewMenu, QT_TR_NOOP("&Calibrations..."),
            QT_TR_NOOP("The calibrations of the logger whose records are shown"),
            [this] { OnCalibrations(); });
    calibratedValues_ = AddItem(
        viewMenu, QT_TR_NOOP("Calibrated &Values"),
        QT_TR_NOOP("Show the values corrected by the logger's calibrations; the raw ones when off"),
        [] {});
    calibratedValues_->setCheckable(true);
    connect(calibratedValues_, &QAction::toggled, this, &MainWindow::ShowCalibratedValues);
    // Builds the dock first, since the menu entry below is the dock's own toggle action: its check
    // mark then follows the panel even when the panel is closed by its own button.
    BuildAssessmentPanel();
    QAction* assessment = assessmentDock_->toggleViewAction();
    assessment->setText(tr("&Assessment"));
    assessment->setStatusTip(
        tr("Judge the records by a profile: a classroom's days, a fridge's excursions, a "
           "collection's preservation"));
    viewMenu->addAction(assessment);
    QMenu* windowMenu = menuBar()->addMenu(tr("&Window"));
    commands_.compare = AddItem(
        windowMenu, QT_TR_NOOP("&Compare..."),
        QT_TR_NOOP("Show one channel of several record files or archive spans on one chart"),
        [this] { OnCompare(); });
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    commands_.help = AddItem(help, QT_TR_NOOP("&Help"), nullptr, [this] { OnHelp(); });
    commands_.about =
        AddItem(help, QT_TR_NOOP("&About..."),
                QT_TR_NOOP("Display program information, version number and copyright"),
                [this] { OnAbout(); });
    // "Record View" has no menu item; an action keeps its enable state with the others.
    commands_.recordView = new QAction(this);
    connect(commands_.recordView, &QAction::triggered, this, &MainWindow::ActivateRecordView);
    // Comes last because it ends in UpdateCommandStates, which sets the enable state of the
    // commands made above.
    RebuildRecentMenu();
}

void MainWindow::BuildStatusBar() {
    // "Ready" is the pane's resting text, not a passing message: a menu's prompts hide it only
    // while they show.
    readyPane_ = new QLabel(tr(text::kReady), this);
    statusBar()->addWidget(readyPane_, 1);
    // Said only when a calibration corrects what is shown, or one is overdue.
    calibrationPane_ = new QLabel(this);
    calibrationPane_->hide();
    statusBar()->addPermanentWidget(calibrationPane_);
    sparePane_ = new QLabel(this);
    // Reserves the width of 33 spaces in the window's font, so the pane keeps its room while it
    // has no text.
    sparePane_->setMinimumWidth(fontMetrics().horizontalAdvance(QString(kSparePaneChars, ' ')));
    statusBar()->addPermanentWidget(sparePane_);
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* label = new QLabel(indicator, this);
        label->setEnabled(false);  // the lock keys' state is the desktop's to show
        statusBar()->addPermanentWidget(label);
    }
}

// Throws away the old entries and makes one action for each recent file in the settings.
// deleteLater leaves the deletion to the event loop, which matters when a rebuild is reached from
// the triggered signal of one of these very actions.
void MainWindow::RebuildRecentMenu() {
    for (QAction* action : recentActions_) {
        fileMenu_->removeAction(action);
        action->deleteLater();
    }
    recentActions_.clear();
    const auto& files = app_.Settings().recentFiles;
    recentAnchor_->setVisible(files.empty());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Shortened as the menu has always shown them; a '&' in a path is text, not a mnemonic.
        const QString path = QString::fromStdString(AbbreviatePath(files[i], kRecentNameChars));
        // The first file, shown as "a&b", becomes "&1 a&&b", so the digit is its access key. The
        // path is filled in last, which keeps a "%1" inside it as plain text.
        const QString name = QString("&%1 %2").arg(i + 1).arg(QString(path).replace("&", "&&"));
        auto* action = new QAction(name, this);
        action->setStatusTip(tr("Open this document"));
        // The action remembers a position in recentFiles, not a path. The menu has to be rebuilt
        // whenever that list changes, or an entry would stand for another file than the one it
        // shows.
        const int entry = static_cast<int>(i);
        connect(action, &QAction::triggered, this, [this, entry] { OnRecentFile(entry); });
        // Each new action goes directly before the anchor and so after the ones already inserted,
        // which keeps the order of the list.
        fileMenu_->insertAction(recentAnchor_, action);
        recentActions_.push_back(action);
    }
    // New actions start out enabled; this brings them in line with a download that may be running.
    UpdateCommandStates();
}

void MainWindow::UpdateCommandStates() {
    // busy means a download is running, sessionBusy any work with the logger. During a search for
    // the logger Open from Archive therefore stays enabled while Data Download and Set Time are
    // off; during a download the whole menu bar is off as well. Call this after each change of
    // work_ or dataLoaded_, as nothing here notices one by itself.
    const bool busy = work_ == LoggerWork::Downloading;
    const bool sessionBusy = work_ != LoggerWork::Idle;
    for (QAction* a :
         {commands_.exportRecords, commands_.copyTrend, commands_.exportReport, commands_.print})
        if (a) a->setEnabled(dataLoaded_);
    if (commands_.addToArchive) commands_.addToArchive->setEnabled(dataLoaded_ && !busy);
    for (QAction* a : {commands_.openFromArchive, commands_.help, commands_.recordView})
        if (a) a->setEnabled(!busy);
    // While the logger is being looked for the window stays usable; only a second look waits.
    for (QAction* a : {commands_.dataDownload, commands_.setTime})
        if (a) a->setEnabled(!sessionBusy);
    for (QAction* a : recentActions_) a->setEnabled(!busy);
    menuBar()->setEnabled(!busy);
}

void MainWindow::ActivateRecordView() {
    // The first call makes the view and gives it the stored settings; later calls show its
    // subwindow again if hidden and bring it to the front. view_ is not set here but in
    // RegisterRecordView, so callers that need the view test view_ after this call.
    if (!view_) {
        child_ = new RecordSubWindow(*this);
        auto* view = new RecordView(*this);
        child_->setWidget(view);
        // The subwindow must survive a close, because child_ and view_ go on pointing to it and
        // its view.
        child_->setAttribute(Qt::WA_DeleteOnClose, false);
        mdi_->addSubWindow(child_);
        // A view whose first update fails gets no settings and no title, and is not shown from
        // here.
        if (!view->OnInitialUpdate()) return;
        view->SetMktActivation(app_.Settings().MktActivationK);
        view->SetCo2Thresholds(app_.Settings().Co2Thresholds);
        // The health checks' thresholds are the profile last chosen, as kelvo-cli takes them.
        Profile health;
        // When the stored profile is not found, the view keeps the health thresholds it already
        // has.
        if (FindProfile(app_.Settings().AssessProfile, DefaultProfileFolders(app_.ProgramFolder()),
                        health))
            view->SetHealthProfile(health);
        child_->showMaximized();
        UpdateRecordTitle();
        return;
    }
    if (!child_) return;
    if (child_->isHidden()) child_->show();
    mdi_->setActiveSubWindow(child_);
}

bool MainWindow::RegisterRecordView(RecordView* view) {
    // Only the first view is taken; a further one gets false and is not connected. From here on
    // each recordsChanged of the view refreshes the assessment.
    if (view_) return false;
    view_ = view;
    connect(view_, &RecordView::recordsChanged, this, &MainWindow::RefreshAssessment);
    return true;
}

void MainWindow::RequestDownload() {
    // Queued, so the caller's own handler returns first and the download starts from the event
    // loop instead of inside it.
    QMetaObject::invokeMethod(
        this, [this] { OnDataDownload(); }, Qt::QueuedConnection);
}

std::string MainWindow::RecordFolder() const {
    return app_.RecordFolder();
}
TemperatureUnit MainWindow::TempUnit() const {
    // The unit, the trend position and the panel tab have no copy in the window: the getters and
    // setters work on the settings directly, so a change holds for the next reader at once.
    return app_.Settings().Unit;
}
void MainWindow::SetTempUnit(TemperatureUnit unit) {
    app_.Settings().Unit = unit;
}
int MainWindow::TrendPos() const {
    return app_.Settings().TrendPosition;
}
int MainWindow::PanelTab() const {
    return app_.Settings().PanelTab;
}
void MainWindow::SetPanelTab(int tab) {
    app_.Settings().PanelTab = tab;
}
void MainWindow::SetTrendPos(int pos) {
    app_.Settings().TrendPosition = pos;
}

QString MainWindow::DocumentTitle() const {
    // RecordTitle's form, with the word in the window's language.
    QString record = tr("Record");
    // recordFile_ is filled from the settings at start-up, before any record is loaded, so it
    // cannot serve as the test here. With records loaded and a file stem of "room1" the title is
    // "Record[room1]"; without records it is "Record" alone.
    if (!dataLoaded_) return record;
    return QString("%1[%2]").arg(record, QString::fromStdString(FileBaseName(recordFile_).Stem()));
}

void MainWindow::UpdateRecordTitle() {
    if (!view_ || !child_) return;
    const QString title = DocumentTitle();
    child_->setWindowTitle(title);
    setWindowTitle(QString("%1 - %2").arg(QString(text::kAppTitle), title));
}

QString MainWindow::MessagePaneText() const {
    // A passing message hides the resting pane, so it is asked for first; the pane's own text
    // counts only when there is none. Before the status bar is built the result is empty.
    const QString message = statusBar()->currentMessage();
    return message.isEmpty() && readyPane_ ? readyPane_->text() : message;
}

QString MainWindow::SparePaneText() const {
    return sparePane_ ? sparePane_->text() : QString();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // During a download the close is refused without the question being put, since the first
    // condition already decides.
    if (Downloading() || !prompts_->AskOkCancel(tr(text::kAskExit).toStdString())) {
        event->ignore();
        return;
    }
    // The frame is included here because StoredOuterSize and ApplyStoredOuterSize treat these two
    // numbers as the outer size. They are stored only once the close is accepted.
    app_.Settings().WindowWidth = frameGeometry().width();
    app_.Settings().WindowHeight = frameGeometry().height();
    event->accept();
}

QSize MainWindow::StoredOuterSize() const {
    const QSize stored(app_.Settings().WindowWidth, app_.Settings().WindowHeight);
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where) return stored;
    // Each side is limited on its own: 1920 x 1200 stored, with 1600 x 860 available, gives 1600 x
    // 860. With no screen at all the stored size is returned as it is.
    return stored.boundedTo(where->availableGeometry().size());
}

// The stored width and height are the outer size (frame included), so they are applied as the
// outer size: the window then comes back as large as it was left, not a frame larger each run.
void MainWindow::ApplyStoredOuterSize() {
    // Called from the show, move and resize events, because the desktop may supply the frame some
    // time after the window appears. Each call gives up until the window is visible, framed and
    // neither maximized nor full screen; after that the size is applied once and then left to the
    // user.
    if (outerSizeApplied_ || !isVisible() || !windowHandle() || isMaximized() || isFullScreen())
        return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull()) return;  // not framed yet (or never, without a window manager)
    // Set before resize(), whose resize event leads back into this method.
    outerSizeApplied_ = true;
    const QSize outer = StoredOuterSize();
    // resize() takes the size without the frame, so the margins come off first: an outer size of
    // 1000 x 700 with margins of 4 left, 4 right, 30 top and 4 bottom gives 992 x 666. At least 1
    // remains on each side if the frame is larger than the stored size.
    resize(std::max(outer.width() - frame.left() - frame.right(), 1),
           std::max(outer.height() - frame.top() - frame.bottom(), 1));
    // A panel open from the start is placed in the window as it will stay.
    if (assessmentDock_ && assessmentDock_->isVisible())
        QTimer::singleShot(0, this, &MainWindow::PlaceAssessmentPanel);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    ApplyStoredOuterSize();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    ApplyStoredOuterSize();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ApplyStoredOuterSize();
}

// The desktop's opener reports success as soon as it starts, whether or not a program takes the
// file: the desktop is asked first which program shows PDF files, off the window's thread, and
// where none does the user is told where the guide is.
void MainWindow::OpenUserGuide(const QString& path) {
    const QString noViewer = tr("No program to show PDF files was found. The user guide is %1.")
                                 .arg(QDir::toNativeSeparators(path));
    const QString query = QStandardPaths::findExecutable("xdg-mime");
    // Without xdg-mime there is no one to ask, so the answer of openUrl is all there is to go by.
    if (query.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            prompts_->ShowWarning(noViewer.toStdString());
        return;
    }
    auto* asking = new QProcess(this);
    connect(asking, &QProcess::finished, this, [this, asking, path, noViewer](int code) {
        asking->deleteLater();
        // Success with blank output means that no program is set for PDF files, so the exit code
        // alone is not enough.
        const bool viewer = code == 0 && !asking->readAllStandardOutput().trimmed().isEmpty();
        if (!viewer || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            prompts_->ShowWarning(noViewer.toStdString());
    });
    connect(asking, &QProcess::errorOccurred, this,
            [this, asking, path, noViewer](QProcess::ProcessError error) {
                // A process that fails to start never emits finished, so the guide is opened from
                // here instead. After other errors, such as a crash, finished still comes; acting
                // here too would open the guide or warn a second time.
                if (error != QProcess::FailedToStart) return;
                asking->deleteLater();
                if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
                    prompts_->ShowWarning(noViewer.toStdString());
            });
    // Started only after both handlers are connected, so that an early failure to start is not
    // missed.
    asking->start(query, {"query", "default", "application/pdf"});
}

void MainWindow::OnHelp() {
    if (Downloading()) return;
    // The first folder that holds the guide wins, in the order DataFolders gives; the warning
    // below is reached only when none of them has it.
    for (const std::string& folder : DataFolders(app_.ProgramFolder())) {
        const QString path = QString::fromStdString(folder + "/" + text::kHelpFile);
        if (QFileInfo::exists(path)) {
            OpenUserGuide(path);
            return;
        }
    }
    prompts_->ShowWarning(tr("The user guide (%1) is not installed beside the program.")
                              .arg(text::kHelpFile)
                              .toStdString());
}

void MainWindow::OnPrint() {
    if (!view_ || !dataLoaded_) return;
    // A selected window is asked about as Export and Export Report ask.
    bool windowOnly = false;
    // A false return ends the command before the printer dialog opens; otherwise windowOnly
    // carries the choice on to BuildReport.
    if (!exports_.ChooseScope(*view_, QT_TRANSLATE_NOOP("kelvo::RecordExports", "Print"),
                              windowOnly))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(tr("KelvoTest report"));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RecordReport report = exports_.BuildReport(*view_, windowOnly);
    const bool printed = PaintReport(printer, report.Content());
    // Override cursors are stacked, so each one set needs its own restore. It is done before the
    // warning, which would otherwise open under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!printed) prompts_->ShowWarning(tr("The report could not be printed.").toStdString());
}

void MainWindow::ArchiveRecords(const RecordSet& set, const std::string& logger) {
    // Read once, so the worker and the message at the end speak of the same archive.
    const std::string location = ArchiveLocation();
    // The worker's own copy, shared and never changed: the buffer may take the next download.
    auto records = std::make_shared<const RecordSet>(set);
    // Shared by pointer, so that the object lives as long as the work holding it, whatever becomes
    // of this call.
    auto keeping = std::make_shared<KeepingDownload>();
    RunArchiveWork<ArchivedDownload>(
        this, tr("Adding the records to the archive..."),
        [location, logger, records, keeping] {
            ArchivedDownload done =
                ArchiveDownload(location, logger, *records, [&] { keeping->Kept(); });
            // Called again for the case that ArchiveDownload returns without having run its
            // callback: after a normal return Kept() has been called either way.
            keeping->Kept();
            return done;
        },
        [this, location, logger](ArchivedDownload& done) { SayArchived(done, location, logger); });
}

void MainWindow::SayArchived(const ArchivedDownload& done, const std::string& location,
                             const std::string& logger) {
    // Earlier entries that were set aside are told first, in a box of their own, and do not decide
    // how this download's own result is worded.
    if (done.earlier.setAside)
        prompts_->ShowWarning(
            tr("%1 entries waiting to be added to the archive were no downloads and were set "
               "aside:\n%2")
                .arg(done.earlier.setAside)
                .arg(QString::fromStdString(done.earlier.setAsideWhy.Reason()))
                .toStdString());
    // A failure has two wordings: with queued set, the records wait in the pending folder and the
    // user is told where; without it only the archive and the reason are named.
    if (!done.result) {
        const QString where = QString::fromStdString(ShownLocation(location));
        const QString why = QString::fromStdString(done.result.Reason());
        prompts_->ShowWarning(
            (done.queued ? tr("The records were not added to the archive %1 now:\n%2\n\n"
                              "They wait in %3 and are added at the next chance.")
                               .arg(where, why, QString::fromStdString(PendingFolder()))
                         : tr("The records were not added to the archive %1:\n%2").arg(where, why))
                .toStdString());
        return;
    }
    // With 120 new records, 3 held before and no conflict, for a logger "lab", this reads
    // "Archived as 'lab': 120 added, 3 already held, 0 conflicts". The clause about the zone
    // follows only when some times were skipped.
    QString said = tr("Archived as '%1': %2 added, %3 already held, %4 conflicts")
                       .arg(QString::fromStdString(logger))
                       .arg(done.report.added)
                       .arg(done.report.unchanged)
                       .arg(done.report.conflicts);
    if (done.report.skipped)
        said += tr("; %1 at times the logger's zone skips, placed at the offset before the change")
                    .arg(done.report.skipped);
    statusBar()->showMessage(said);
}

void MainWindow::OnAddToArchive() {
    // The buffer exists from the constructor on, so only dataLoaded_ tells that it holds records
    // to add.
    if (!dataLoaded_ || Downloading() || !recordBuffer_) return;
    // The first argument is left empty, so the record file is what the logger's name is taken
    // from.
    ArchiveRecords(*recordBuffer_, ArchiveLoggerName({}, recordFile_));
}

void MainWindow::OnOpenFromArchive() {
    if (Downloading()) return;
    // The first callback words the refusal of a span that is too long, the second shows the span
    // chosen. The refusal reads the time of the last record in the span it is given, so it relies
    // on that span not being empty.
    ArchiveDialog::ChooseSpan(
        this, *prompts_, kMaxRecords,
        [](const ArchiveSpan& span) {
            // A record set holds 20000 records: say where they end, and let the span be narrowed.
            return tr("The span holds more than %1 records, which a record view cannot show. The "
                      "first %1 end at %2: narrow the span.")
                .arg(kMaxRecords)
                .arg(QString::fromStdString(
                    ShownWallClock(static_cast<std::uint32_t>(span.records.back().time))))
                .toStdString();
        },
        [this](ChosenSpan& chosen) { ShowArchiveSpan(chosen); });
}

void MainWindow::ShowArchiveSpan(const ChosenSpan& chosen) {
    // The view is brought up first, so if there is none the records held so far stay untouched.
    ActivateRecordView();
    if (!view_) return;
    const ArchiveSpan& span = chosen.span;
    recordBuffer_ = SpanRecordSet(span);
    // This replaces the whole sample buffer, so the span's own intervals and alarms have to be put
    // in after it.
    sampleBuffer_ = ConvertRecordSet(*recordBuffer_);
    // Each record stands for its own download's interval in the statistics.
    sampleBuffer_.intervals = span.intervals;
    sampleBuffer_.alarms = span.alarms;
    // Named after the logger and the span, in the record folder: what Export and Save offer.
    recordFile_ = app_.RecordFolder() + "/" + chosen.logger + "_" +
                  FormatWallClock(chosen.from, "%Y%m%d-%H%M%S") + "_" +
                  FormatWallClock(chosen.to, "%Y%m%d-%H%M%S") + "." + text::kRecordExtension;
    // Set before the steps that show the records, since DocumentTitle and UpdateCommandStates both
    // read it.
    dataLoaded_ = true;
    ShowLogger(chosen.logger, &chosen.calibrations);
    std::vector<RecordView::TimelineNote> notes;
    // A note with an author reads "text (author)"; without one the text stands alone, with no
    // empty brackets.
    for (const ArchivedNote& n : chosen.notes)
        notes.push_back({n.from, n.to, n.author.empty() ? n.text : n.text + " (" + n.author + ")"});
    view_->SetTimelineNotes(std::move(notes));
    ShowSamples();
    if (span.alternatives)
        statusBar()->showMessage(
            tr("%n time(s) of the span had other readings too: each shows "
               "the reading of the newest download",
               nullptr, static_cast<int>(span.alternatives)));
}

void MainWindow::OnCompare() {
    // Made at the first call and kept: closing the window only hides it, so a later Compare finds
    // the series still there.
    if (!compare_) {
        compare_ = new CompareWindow(*prompts_, this);
        compare_->View().SetUnit(TempUnit());
    }
    compare_->show();
    // show() does nothing for a window that is already open behind another, so it is also raised
    // and activated.
    compare_->raise();
    compare_->activateWindow();
}

void MainWindow::OnCo2Thresholds() {
    QStringList current;
    for (int ppm : app_.Settings().Co2Thresholds) current << QString::number(ppm);
    bool ok = false;
    const QString text = QInputDialog::getText(
        this, tr("CO2 Thresholds"),
        tr("CO2 levels in ppm, separated by commas (the logger's alarm value is always counted):"),
        QLineEdit::Normal, current.join(", "), &ok);
    // Cancel returns an empty text too, so only ok tells it from a field the user has cleared.
    if (!ok) return;
    // Nothing is kept unless every part is a level: a typing slip is said, never dropped.
    if (const std::string bad = FirstInvalidCo2Threshold(text.toStdString()); !bad.empty()) {
        prompts_->ShowWarning(tr("\"%1\" is not a CO2 level. Give up to 16 whole numbers of 1 to "
                                 "65535 ppm, separated by commas; the levels are unchanged.")
                                  .arg(QString::fromStdString(bad))
                                  .toStdString());
        return;
    }
    // The check above has passed, so the list replaces the old one whole, in the settings and in
    // an existing view; a view made later takes it from the settings in ActivateRecordView.
    const std::vector<int> levels = ParseCo2Thresholds(text.toStdString());
    app_.Settings().Co2Thresholds = levels;
    if (view_) view_->SetCo2Thresholds(levels);
}

void MainWindow::OnAbout() {
    // QT_VERSION_STR is fixed when the program is compiled, while qVersion() asks the library
    // loaded at run time, so the two can differ. The program's own version shows as 0 when the
    // build defines none.
    QMessageBox::about(
        this, tr("About %1").arg(QString(text::kAppTitle)),
        tr("%1\nVersion %2\nBuilt with Qt %3, running on Qt %4")
            .arg(QString(text::kAppTitle), KELVO_VERSION, QT_VERSION_STR, qVersion()));
}

}  // namespace kelvo

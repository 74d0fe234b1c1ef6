// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assess/profile.h"
#include "core/record_set.h"
#include "core/result.h"
#include "health/calibration_applied.h"
#include "link/serial/port_presence.h"
#include "link/session/logger_session.h"
#include "record_exports.h"
#include "tables/display_samples.h"
#include "view/record_view_host.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;

class QDockWidget;

namespace kelvo {

class PlugAndGo;

struct RecordCounts;

class RecordView;
class AssessmentPanel;
class DownloadProgressDialog;
class AppState;
class MainWindow;
class CompareWindow;
struct ChosenSpan;
struct CollectPlan;
struct CollectedDownload;
struct ArchivedDownload;

// What the window has the logger session doing.
enum class LoggerWork { Idle, Connecting, StartPending, Downloading, SettingTime };

// The record window: it holds the record view and refuses to close while it does.
class RecordSubWindow : public QMdiSubWindow {
    Q_OBJECT

public:
    RecordSubWindow(MainWindow& frame, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MainWindow& frame_;
};

// The window's commands, each its own action (none for a command not made yet).
struct WindowCommands {
    QAction* open = nullptr;
    QAction* exportRecords = nullptr;
    QAction* copyTrend = nullptr;
    QAction* exportReport = nullptr;
    QAction* print = nullptr;
    QAction* openFromArchive = nullptr;
    QAction* addToArchive = nullptr;
    QAction* buildingReport = nullptr;
    QAction* exit = nullptr;
    QAction* setTime = nullptr;
    QAction* dataDownload = nullptr;
    QAction* compare = nullptr;
    QAction* help = nullptr;
    QAction* about = nullptr;
    QAction* recordView = nullptr;  // no menu item: it keeps its state with the others
};

// The main window: the record window in a tabbed document area, the menus and status bar, the
// record set of the current download or file, and the download itself.
class MainWindow : public QMainWindow, public RecordViewHost {
    Q_OBJECT

public:
    // `prompts`: where message boxes and file dialogs go; null for Qt's own.
    MainWindow(AppState& app, ViewPrompts* prompts = nullptr);
    ~MainWindow() override;

signals:
    // What followed a download (published, alarms told), a line each.
    void published(const QStringList& lines);

public:
    // --- operations other parts use ---
    void ActivateRecordView();
    int OpenRecordFile(const std::string& path);
    // What is said of a file whose header announces records it does not give.
    static std::string ShortFileWords(const std::string& path, const RecordCounts& counts);
    int SaveRecordFile(RecordSet& set);
    void OpenFromCommandLine(const std::string& path);
    void OnFileOpen();
    void OnRecentFile(int entry);
    void OnDropFiles(const QStringList& paths);
    void OnDataDownload();
    void OnSetTime();
    // The archive's name for the logger on `device`: the one confirmed for its adapter, else
    // asked (when `mayAsk`) with the adapter's name as the proposal, else the file's name.
    std::string LoggerNameOf(const std::string& device, const std::string& file, bool mayAsk);
    void OnHelp();
    void OnAbout();
    void OnCo2Thresholds();
    void OnPrint();
    void OnOpenFromArchive();
    void OnAddToArchive();
    // View › Send Test Notification: to the webhook and mail server of the settings.
    void OnTestNotification();
    // View › Calibrations…: the shown logger's calibrations, kept in the settings for files.
    void OnCalibrations();
    // View › Calibrated Values: the record view shows values corrected by them, or the raw ones.
    void ShowCalibratedValues(bool corrected);
    // Plug and go: watches serial devices come and go (udev, and the folders of named device
    // paths), shows whether a logger port is present, and downloads one that appears when the
    // setting asks for it. Started by the program, and by tests that plug loggers in.
    void StartWatchingPorts();
    // View › Options…: the plug-and-go settings.
    void OnOptions();
    void OnEventLog();
    // Window › Compare…: opened once, then raised.
    void OnCompare();
    CompareWindow* Comparison() const { return compare_; }
    // Adds the records to the archive under `logger`; says so in the status bar, or why not.
    void ArchiveRecords(const RecordSet& set, const std::string& logger);
    void ShowArchiveSpan(const ChosenSpan& chosen);

    // --- RecordViewHost ---
    bool RegisterRecordView(RecordView* view) override;
    bool DataLoaded() const override { return dataLoaded_; }
    void RequestDownload() override;
    std::string RecordFolder() const override;
    std::string RecordFile() const override { return recordFile_; }
    TemperatureUnit TempUnit() const override;
    void SetTempUnit(TemperatureUnit unit) override;
    int TrendPos() const override;
    void SetTrendPos(int pos) override;
    int PanelTab() const override;
    void SetPanelTab(int tab) override;
    ViewPrompts& Prompts() override { return *prompts_; }
    void UpdateRecordTitle() override;
    const std::vector<Calibration>* AppliedCalibrations() const override;
    const DisplaySampleSet* RawSamples() const override { return &sampleBuffer_; }

    // --- what tests look at ---
    RecordView* View() const { return view_; }
    AssessmentPanel* AssessmentView() const { return assessment_; }
    QDockWidget* AssessmentDock() const { return assessmentDock_; }
    RecordExports& Exports() { return exports_; }
    RecordSubWindow* RecordWindow() const { return child_; }
    const WindowCommands& Commands() const { return commands_; }
    bool Downloading() const { return work_ == LoggerWork::Downloading; }
    // A download asked for and not yet under way: the look for the logger, the question, the
    // delayed start.
    bool DownloadPending() const {
        return work_ == LoggerWork::Connecting || work_ == LoggerWork::StartPending;
    }
    LoggerWork Work() const { return work_; }
    DownloadProgressDialog* ProgressDialog() const { return progress_.get(); }
    ProgressState& Progress() { return session_->Progress(); }
    const DeviceInfo& LoggerInfo() const { return deviceInfo_; }
    const RecordSet& RecordBuffer() const { return *recordBuffer_; }
    int LastLinkResult() const { return lastLinkResult_; }
    QString SparePaneText() const;
    // What the status bar says of calibrations: the correction shown, an overdue one; empty when
    // neither.
    QString CalibrationPaneText() const;
    const std::string& ShownLogger() const { return shownLogger_; }
    // What the message pane shows now: a prompt while one shows, else its resting text.
    QString MessagePaneText() const;
    QString DocumentTitle() const;

    // The stored outer size, fitted to the screen the window opens on.
    QSize StoredOuterSize() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    QAction* AddItem(QMenu* menu, const char* text, const char* prompt,
                     const std::function<void()>& run, const QKeySequence& shortcut = {});
    void BuildStatusBar();
    void ApplyStoredOuterSize();
    void RebuildRecentMenu();
    void AddRecentFile(const std::string& path);
    void UpdateCommandStates();
    void StartSession();
    void SetWork(LoggerWork work);
    void LookForLogger(ConnectPurpose purpose);
    // Every event of the logger session arrives here, on the window's thread.
    void OnSessionEvent(const SessionEvent& event);
    void OnConnected(ConnectPurpose purpose, const ConnectOutcome& outcome);
    bool ConfirmDownload();
    void StartTransfer();
    void OnStopAsked();
    void OnDownloadFinished(const DownloadOutcome& outcome);
    void OnClockSet(const ClockOutcome& outcome);
    // Whatever waited for the session to be free: the status bar's word, the next arrival.
    void AfterLoggerWork();
    void HandOverDownload();
    void ShowSamples();
    // The logger the shown records are of, and its calibrations: the settings' for a file or a
    // download, the archive's for a span of it.
    void ShowLogger(const std::string& logger, const std::vector<Calibration>* archived);
    void UpdateCalibrationPane();
    // After a download: published and its alarms told where the settings ask, off this thread.
    void PublishDownload(const RecordSet& set, const std::string& logger);
    void SayPublished(const std::vector<std::string>& said);
    // The download of a logger plugged in: saved under the name pattern, archived, reported.
    void CollectPluggedIn();
    void AfterCollected(const CollectedDownload& done, const RecordSet& set,
                        const CollectPlan& plan);
    // The download just taken, in the record view.
    void ShowDownload();
    // A record file not written: the reason, and where the records were kept instead.
    void SayNotSaved(const std::string& path, const Result& written, RecordSet& set);
    void SayNotSaved(const std::string& path, const Result& written, const std::string& rescued,
                     const Result& rescue);
    void SayArchived(const ArchivedDownload& done, const std::string& location,
                     const std::string& logger);
    std::string WriteReportBeside(const RecordSet& set, const std::string& recordPath);
    void Notify(const QString& text);
    // The Assessment panel: the profiles to choose from, the chosen one read, the records
    // judged again whenever they change while it shows.
    void BuildAssessmentPanel();
    void MakeAssessmentPanel();
    void OpenUserGuide(const QString& path);
    void PlaceAssessmentPanel();
    void ListAssessProfiles();
    void ChooseAssessProfile(const std::string& id);
    void RefreshAssessment();

    AppState& app_;
    std::unique_ptr<ViewPrompts> ownPrompts_;
    ViewPrompts* prompts_;
    CompareWindow* compare_ = nullptr;
    std::unique_ptr<RecordSet> recordBuffer_;
    DisplaySampleSet sampleBuffer_;
    std::string recordFile_;
    bool dataLoaded_ = false;
    bool outerSizeApplied_ = false;
    int lastLinkResult_ = 0;
    LoggerWork work_ = LoggerWork::Idle;
    DeviceInfo deviceInfo_{};
    std::string connectedDevice_;  // the device the logger last answered on

    QMdiArea* mdi_ = nullptr;
    RecordSubWindow* child_ = nullptr;
    RecordView* view_ = nullptr;
    RecordExports exports_{*this};
    QDockWidget* assessmentDock_ = nullptr;
    AssessmentPanel* assessment_ = nullptr;
    bool assessmentPlaced_ = false;  // the first opening of a run places it; then the user does
    std::optional<Profile> assessProfile_;  // read while the panel shows; none: it cannot be
    WindowCommands commands_;
    QMenu* fileMenu_ = nullptr;
    QAction* recentAnchor_ = nullptr;
    std::vector<QAction*> recentActions_;
    QLabel* sparePane_ = nullptr;
    QLabel* calibrationPane_ = nullptr;
    QString shownCalibrationText_;  // the pane's whole text, before it is cut to its width
    QAction* calibratedValues_ = nullptr;
    std::string shownLogger_;
    bool calibrationsFromArchive_ = false;
    std::vector<Calibration> calibrations_;
    // The shown samples corrected, while View › Calibrated Values asks for them.
    std::optional<CalibratedSamples> corrected_;
    QLabel* readyPane_ = nullptr;

    std::unique_ptr<DownloadProgressDialog> progress_;
    // Plug and go.
    PlugAndGo* plugAndGo_ = nullptr;  // a child, made when the ports are first watched
    // The session goes first (see the destructor), so nothing it says reaches a window half
    // gone; what it said before is dropped with the window.
    std::unique_ptr<LoggerSession> session_;
};

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Data Download and Set Time in the window: the look for the logger, the confirmation, the
// delayed start, the transfer's reports, and the hand-over of a complete download. Everything
// that talks to the logger runs in the logger session; the window only asks and shows.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <ctime>

#include "app_ids.h"
#include "app_state.h"
#include "archive_work.h"
#include "link_words.h"
#include "main_window.h"
#include "plug_and_go.h"
#include "window_queue.h"

#include "archive/record_archive.h"
#include "download_progress_dialog.h"
#include "view/record_view.h"

namespace kelvo {

// Takes a request for the logger from search to finished records, with work_ as the state: Idle,
// Connecting, StartPending, Downloading and back to Idle, or SettingTime for the clock.
// StartSession must come first; it attaches the port before ownership of it moves into session_.
// Requests then go out through session_, and their outcomes return as events that OnSessionEvent
// passes to a handler, which picks the next step. Complete records land in recordBuffer_, and
// HandOverDownload reads them from there.
void MainWindow::StartSession() {
    auto port = std::make_unique<SerialPort>();
    app_.Ports().Attach(*port);
    session_ = std::make_unique<LoggerSession>(
        WindowSessionSink(this, [this](const SessionEvent& event) { OnSessionEvent(event); }),
        std::move(port), app_.Ports().Scanner());
}

// std::visit picks the overload by the event's type, and an event type that no overload takes
// fails to compile. Being local to a member function, Handle may call the window's private
// handlers.
void MainWindow::OnSessionEvent(const SessionEvent& event) {
    struct Handle {
        MainWindow& w;
        void operator()(const session::Connected& e) const { w.OnConnected(e.purpose, e.outcome); }
        void operator()(const session::ClockSet& e) const { w.OnClockSet(e.outcome); }
        void operator()(const session::TransferBegins& e) const {
            // progress_ is set by StartTransfer and reset by OnDownloadFinished, so a report
            // outside that span is dropped.
            if (w.progress_) w.progress_->SetRange(e.blocks);
        }
        void operator()(const session::BlockBegins& e) const {
            if (w.progress_) w.progress_->SetPosition(e.block);
        }
        void operator()(const session::StopAsked&) const { w.OnStopAsked(); }
        void operator()(const session::DownloadFinished& e) const {
            w.OnDownloadFinished(e.outcome);
        }
        void operator()(const session::Probed& e) const {
            if (w.plugAndGo_) w.plugAndGo_->Probed(e.outcome);
        }
    };
    std::visit(Handle{*this}, event);
}

// State and commands change together here; assigning work_ alone would leave the commands as the
// former state had them.
void MainWindow::SetWork(LoggerWork work) {
    work_ = work;
    UpdateCommandStates();
}

// The purpose comes back with the Connected event, and OnConnected uses it to choose what follows.
// Only SetTime gets a state of its own; the others count as Connecting.
void MainWindow::LookForLogger(ConnectPurpose purpose) {
    SetWork(purpose == ConnectPurpose::SetTime ? LoggerWork::SettingTime : LoggerWork::Connecting);
    statusBar()->showMessage(tr("Looking for the logger..."));
    session_->Connect(purpose, app_.Settings().PreferredPort);
}

void MainWindow::OnDataDownload() {
    if (work_ != LoggerWork::Idle) return;
    // HandOverDownload takes the route without a dialog while plug and go has a device it is
    // fetching, so a fetch still noted is ended before a download asked for by hand.
    if (plugAndGo_) plugAndGo_->FetchEnded();
    LookForLogger(ConnectPurpose::Download);
}

void MainWindow::OnSetTime() {
    if (work_ != LoggerWork::Idle) return;
    LookForLogger(ConnectPurpose::SetTime);
}

void MainWindow::OnConnected(ConnectPurpose purpose, const ConnectOutcome& outcome) {
    statusBar()->clearMessage();
    app_.Ports().Scanner().SaveNewNumbers();  // the ports the scan numbered, kept here
    lastLinkResult_ = outcome.linkResult;
    if (!outcome.Ok()) {
        SetWork(LoggerWork::Idle);
        const QPointer<MainWindow> alive(this);
        prompts_->ShowWarning(words::ScanFailure(outcome).toStdString());
        if (alive) AfterLoggerWork();
        return;
    }
    // Stored only when a valid number differs: with 3 preferred, a logger found on COM5 saves 5,
    // and the next one found there writes nothing. A port number of 0 leaves the preference as it
    // was.
    if (outcome.portNumber > 0 && outcome.portNumber != app_.Settings().PreferredPort) {
        app_.Settings().PreferredPort = outcome.portNumber;
        app_.Store().SaveComm(outcome.portNumber);
    }
    connectedDevice_ = outcome.devicePath;
    deviceInfo_ = outcome.info;
    sparePane_->setText(QString("COM%1 %2")
                            .arg(outcome.portNumber)
                            .arg(QString::fromStdString(outcome.devicePath)));
    switch (purpose) {
        case ConnectPurpose::SetTime:
            session_->SetClock();
            return;
        case ConnectPurpose::PluggedIn:
            sparePane_->setText(tr("COM%1 connected: %n records", nullptr, deviceInfo_.recordCount)
                                    .arg(outcome.portNumber));
            // An empty logger that was plugged in ends here without a prompt, and plug and go gets
            // its turn to take the next.
            if (deviceInfo_.recordCount == 0) {
                SetWork(LoggerWork::Idle);
                AfterLoggerWork();
                return;
            }
            break;
        case ConnectPurpose::Download:
        case ConnectPurpose::Information:
            if (!ConfirmDownload()) {
                SetWork(LoggerWork::Idle);
                return;
            }
            break;
    }
    SetWork(LoggerWork::StartPending);
    // The event loop runs on during the wait, so StartTransfer checks that the state is still
    // StartPending. With the window as context, the timer does not fire into a window that is
    // gone.
    QTimer::singleShot(kDownloadStartDelayMs, this, &MainWindow::StartTransfer);
}

// A capped offer is told first and then still needs the OK, so two prompts may follow each other
// and the window is checked after each.
bool MainWindow::ConfirmDownload() {
    const QPointer<MainWindow> alive(this);
    switch (OfferFor(deviceInfo_)) {
        case DownloadOffer::NoRecords:
            prompts_->ShowWarning(words::NoRecords().toStdString());
            return false;
        case DownloadOffer::Capped:
            prompts_->ShowInformation(words::Capped(deviceInfo_.recordCount).toStdString());
            break;
        case DownloadOffer::All:
            break;
    }
    if (!alive) return false;
    const bool yes =
        prompts_->AskOkCancel(words::ConfirmDownload(deviceInfo_.recordCount).toStdString());
    return alive && yes;
}

void MainWindow::StartTransfer() {
    if (work_ != LoggerWork::StartPending) return;
    auto prepared = std::make_unique<RecordSet>();
    PrepareRecordSet(*prepared, deviceInfo_, static_cast<std::uint32_t>(std::time(nullptr)));
    SetWork(LoggerWork::Downloading);
    if (view_) view_->setEnabled(false);
    ProgressState& state = session_->Progress();
    // The session's progress state serves one download after another, so what the last one left is
    // cleared before the dialog shows it and the next transfer begins.
    state.ClearCancel();
    state.Reset();
    if (!progress_)
        progress_ = std::make_unique<DownloadProgressDialog>(words::Downloading(), state, this);
    progress_->setWindowModality(Qt::WindowModal);
    // The dialog's own centre is subtracted because move takes a corner: a window centred at (500,
    // 400) and a dialog 301 by 101, centre (150, 50), give the corner (350, 350).
    progress_->move(geometry().center() - progress_->rect().center());
    progress_->show();
    progress_->setFocus();
    session_->Download(std::move(prepared));
}

void MainWindow::OnStopAsked() {
    const QPointer<MainWindow> alive(this);
    const bool stop = prompts_->AskOkCancel(words::StopQuestion().toStdString());
    // The window may have gone while the question showed; the session went with it.
    if (alive && session_) session_->Progress().AnswerStop(stop);
}

void MainWindow::OnDownloadFinished(const DownloadOutcome& outcome) {
    // An end reported in any other state is ignored, so a second report after the return to Idle
    // does nothing.
    if (work_ != LoggerWork::Downloading) return;
    lastLinkResult_ = outcome.linkResult;
    const QPointer<MainWindow> alive(this);
    // Said while the progress still shows, as the transfer ends: then the lock goes.
    if (outcome.result != DownloadResult::Complete)
        prompts_->ShowWarning(words::DownloadEnd(outcome.result, outcome.linkResult).toStdString());
    if (!alive) return;
    SetWork(LoggerWork::Idle);
    setEnabled(true);
    if (view_) view_->setEnabled(true);
    progress_.reset();
    activateWindow();
    if (outcome.result == DownloadResult::Complete && outcome.records) {
        recordBuffer_ = std::make_unique<RecordSet>(*outcome.records);
        HandOverDownload();
    }
    if (!alive) return;
    // Only after the hand-over: HandOverDownload and CollectPluggedIn still read the fetched
    // device, and ending the fetch earlier would send a plugged-in logger to the save dialog.
    if (plugAndGo_) plugAndGo_->FetchEnded();
    AfterLoggerWork();
}

void MainWindow::AfterLoggerWork() {
    if (!plugAndGo_) return;
    plugAndGo_->ShowPresence();
    plugAndGo_->DownloadNext();
}

void MainWindow::HandOverDownload() {
    if (plugAndGo_ && plugAndGo_->FetchingDevice()) {
        CollectPluggedIn();
        return;
    }
    // Saving comes first because it sets recordFile_, which the logger's name may be drawn from.
    // On this route nothing is archived, published or shown without a saved file.
    if (!SaveRecordFile(*recordBuffer_)) return;
    const std::string logger = LoggerNameOf(connectedDevice_, recordFile_, true);
    if (app_.Settings().ArchiveDownloads) ArchiveRecords(*recordBuffer_, logger);
    PublishDownload(*recordBuffer_, logger);
    ShowDownload();
}

void MainWindow::ShowDownload() {
    ActivateRecordView();
    if (!view_) return;
    sampleBuffer_ = ConvertRecordSet(*recordBuffer_);
    dataLoaded_ = true;
    ShowLogger(LoggerNameOf(connectedDevice_, recordFile_, false), nullptr);
    ShowSamples();
    deviceInfo_ = HeaderInfo(*recordBuffer_);
}

// Names a logger by its adapter when the device has one, else by ArchiveLoggerName. A confirmed
// name wins; with adapter "A1" and none confirmed, the caller gets A1 if mayAsk is false, and
// otherwise the user is asked.
std::string MainWindow::LoggerNameOf(const std::string& device, const std::string& file,
                                     bool mayAsk) {
    std::string adapter = AdapterName(device);
    if (adapter.empty()) return ArchiveLoggerName(device, file);
    const std::string confirmed = app_.Store().LoggerNameFor(adapter);
    if (!confirmed.empty() || !mayAsk) return confirmed.empty() ? adapter : confirmed;
    // The adapter's name is only a proposal: several loggers may share one cable.
    const auto answer = prompts_->AskText(
        tr("Which logger is this? Its downloads through this adapter are archived under the "
           "name you give.")
            .toStdString(),
        adapter);
    // A cancelled or empty answer falls back to the adapter's name and is not stored, so the
    // question comes again next time.
    if (!answer || answer->empty()) return adapter;
    app_.Store().SaveLoggerName(adapter, *answer);
    return *answer;
}

void MainWindow::OnClockSet(const ClockOutcome& outcome) {
    SetWork(LoggerWork::Idle);
    const QPointer<MainWindow> alive(this);
    if (outcome.Ok())
        prompts_->ShowInformation(words::Clock(outcome).toStdString());
    else
        prompts_->ShowWarning(words::Clock(outcome).toStdString());
    if (!alive || !outcome.Ok()) return;
    // The clock keeps the offset it was set in: the archive places its times with it.
    if (AdapterName(connectedDevice_).empty() || !app_.Settings().ArchiveDownloads) return;
    // Off the window's thread: a server that does not answer must not hold the window.
    const std::string logger = LoggerNameOf(connectedDevice_, {}, true);
    const std::string location = ArchiveLocation();
    const int offset = outcome.utcOffset;
    RunArchiveWork<Result>(
        this, tr("Recording the clock's offset in the archive..."),
        [location, logger, offset] { return RecordClockOffset(location, logger, offset); },
        [this](Result& kept) {
            if (!kept)
                statusBar()->showMessage(
                    tr("The clock's offset could not be recorded in the archive: %1")
                        .arg(QString::fromStdString(kept.Reason())));
        });
}

}  // namespace kelvo

// Data Download and Set Time in the window: connection, confirmation, the delayed start, the
// worker, its notifications, and the hand-over of a complete download.
#include <QApplication>
#include <QLabel>
#include <QMetaObject>
#include <QStatusBar>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <future>
#include <thread>

#include "app_ids.h"
#include "link/connection.h"
#include "lorix_app.h"
#include "main_frame.h"

#include "archive/record_archive.h"
#include "progress_dialog.h"
#include "view/data_view.h"

namespace kelvo {

// The worker's view of the window. Notifications queue up in order; warnings and questions run
// on the user-interface thread, in boxes owned by the main window, while the worker waits.
class CMainFrame::WindowDownloadHost : public DownloadHost {
public:
    // The frame is held by reference and used from the worker's thread, so it must outlive the
    // worker's use of this host.
    explicit WindowDownloadHost(CMainFrame& frame) : frame_(frame) {}

    void PostDownloadNotify(int code, int value) override {
        // Queued, so the worker goes on at once; `code` and `value` are captured by copy because
        // this call has returned by the time they are read.
        QMetaObject::invokeMethod(
            &frame_, [this, code, value] { frame_.OnDownloadNotify(code, value); },
            Qt::QueuedConnection);
    }
    void SetProgress(int done, int count) override {
        // The numbers are stored directly from the worker's thread; only the repaint is queued,
        // since widgets belong to the user-interface thread.
        frame_.progressState_.SetProgress(done, count);
        QMetaObject::invokeMethod(
            &frame_,
            [this] {
                // Tested when the call runs, not when it is posted: OnDownloadNotify may have
                // destroyed the dialog in between.
                if (frame_.progress_) frame_.progress_->update();
            },
            Qt::QueuedConnection);
    }
    void ShowWarning(const std::string& text) override {
        // The `true` only satisfies the promise; the wait for the box is what matters.
        OnUiThread([&] {
            frame_.prompts_->ShowWarning(text);
            return true;
        });
    }
    bool AskOkCancel(const std::string& text) override {
        return OnUiThread([&] { return frame_.prompts_->AskOkCancel(text); });
    }
    bool CancelRequested() override { return frame_.progressState_.CancelRequested(); }
    void ClearCancel() override { frame_.progressState_.ClearCancel(); }
    void Pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

private:
    // Runs `box` on the user-interface thread after the notifications posted before it, while
    // the worker waits for its answer.
    template <class Box>
    bool OnUiThread(Box box) {
        // The promise and `box` live on the worker's stack and are captured by reference, which
        // holds only because get() blocks until the call has run. On the user-interface thread
        // this would wait forever, as the queued call could never start.
        std::promise<bool> answer;
        QMetaObject::invokeMethod(
            &frame_, [&] { answer.set_value(box()); }, Qt::QueuedConnection);
        return answer.get_future().get();
    }

    CMainFrame& frame_;
};

bool CMainFrame::ConnectLogger() {
    // Remembered so that the port setting is written to the store only when connecting has changed
    // it.
    const int comm = app_.settings.Comm;
    LoggerLink link{port_,          app_.ports.Scanner(),     *prompts_,
                    app_.portList,  app_.testCtrl.deviceInfo, app_.settings.Comm,
                    lastLinkResult_};
    // The qualifier picks the free function; the bare name would find this member again.
    if (!kelvo::ConnectLogger(link)) return false;
    if (app_.settings.Comm != comm) app_.Store().SaveComm(app_.settings.Comm);
    sparePane_->setText(QString("COM%1 %2")
                            .arg(port_.PortNumber())
                            .arg(QString::fromStdString(port_.DevicePath())));
    return true;
}

// Connects and confirms first, then leaves the start to a timer. `downloadPending_` covers the gap
// in which `Downloading` is not yet set, so a second command cannot start another download.
void CMainFrame::OnDataDownload() {
    if (app_.Downloading || downloadPending_) return;
    if (!ConnectLogger()) return;
    if (!ConfirmDownload(app_.testCtrl.deviceInfo, *prompts_)) return;
    downloadPending_ = true;
    QTimer::singleShot(kDownloadStartDelayMs, this, &CMainFrame::OnTimer3);
}

// Clearing `downloadPending_` before the timer fires calls off the start.
void CMainFrame::OnTimer3() {
    if (downloadPending_) RecvTestData();
}

void CMainFrame::RecvTestData() {
    downloadPending_ = false;
    // The buffer is prepared from the logger's information and the present time while the window
    // still holds it; further down it moves into the job.
    PrepareRecordSet(*recordBuffer_, app_.testCtrl.deviceInfo,
                     static_cast<std::uint32_t>(std::time(nullptr)));
    // Set before UpdateCommandStates so that the commands are worked out for a running download.
    app_.Downloading = true;
    if (view_) view_->setEnabled(false);
    UpdateCommandStates();
    if (!progress_)
        progress_ = std::make_unique<CDlgWaitInfo>(kDownloadingText, progressState_, this);
    // A cancel request left from an earlier run would otherwise stop this one at its first check.
    progressState_.ClearCancel();
    progressState_.Reset();
    progress_->setWindowModality(Qt::WindowModal);
    // Centres the box on the window: with the window's centre at (800, 500) and the box's own at
    // (150, 60), its corner goes to (650, 440).
    progress_->move(geometry().center() - progress_->rect().center());
    progress_->show();
    // Made on the first download and kept for later ones.
    if (!downloadHost_) downloadHost_ = std::make_unique<WindowDownloadHost>(*this);
    // The record buffer and the port go to the job until it comes back with the last notification.
    auto job = std::make_unique<DownloadJob>();
    job->link = &port_;
    job->records = std::move(recordBuffer_);
    worker_.Start(std::move(job), *downloadHost_);
}

// Runs on the user-interface thread, in the order the worker posted. `value` means the block
// count, the current block or the end code, depending on `code`. Only kNotifyFinished goes past
// the switch to the clean-up.
void CMainFrame::OnDownloadNotify(int code, int value) {
    switch (code) {
        case kNotifyStarted:
            if (progress_) progress_->setFocus();
            return;
        case kNotifyTransferBegins:
            if (progress_) progress_->SetRange(value);
            return;
        case kNotifyBlockBegins:
            if (progress_) progress_->SetPosition(value);
            return;
        case kNotifyFinished:
            break;
        default:
            return;
    }
    // Has to come first: the job holds the record buffer, which HandOverDownload reads further
    // down.
    if (auto job = worker_.Finish()) {
        recordBuffer_ = std::move(job->records);
        lastLinkResult_ = job->lastLinkResult;
    }
    app_.Downloading = false;
    setEnabled(true);
    if (view_) view_->setEnabled(true);
    // The box is window-modal, so it goes before the hand-over, which may ask questions in the
    // main window. Repaints still queued find a null pointer and do nothing.
    progress_.reset();
    UpdateCommandStates();
    activateWindow();
    if (value == kDownloadComplete) HandOverDownload();
    // Cleared only after the hand-over, which reads it to choose between saving by itself and
    // asking, and before DownloadNextArrival runs.
    autoSave_ = false;
    ShowPresence();
    DownloadNextArrival();
}

// Saving comes first, and a save that does not succeed ends the hand-over: nothing is archived and
// the view keeps what it had.
void CMainFrame::HandOverDownload() {
    std::string saved;
    if (autoSave_) {
        if (!AutoSaveRecords(*recordBuffer_, saved)) return;
    } else if (!SaveRecordFile(*recordBuffer_)) {
        return;
    }
    if (app_.settings.ArchiveDownloads) {
        std::string device;
        // Finds the device path of the port in use. It stays empty when the list has no such port,
        // and LoggerNameOf is then called with an empty device.
        for (const SSerInfo& port : app_.portList)
            if (port.portNumber == app_.settings.Comm) device = port.devicePath;
        // A logger plugged in is named as kelvo-cli watch names it, without a question.
        ArchiveRecords(*recordBuffer_, autoSave_ ? LoggerNameOf(autoDevice_, autoDevice_, false)
                                                 : LoggerNameOf(device, recordFile_, true));
    }
    if (autoSave_) {
        QString said = tr("Saved %n records in %1", nullptr, recordBuffer_->recordCount)
                           .arg(QString::fromStdString(saved));
        // The report is optional: an empty path leaves it out of the message, and the saved
        // records are announced all the same.
        if (app_.settings.AutoReport) {
            const std::string report = WriteReportBeside(*recordBuffer_, saved);
            if (!report.empty())
                said += tr(", the report in %1").arg(QString::fromStdString(report));
        }
        Notify(said);
    }
    ActivateRecordView();
    if (!view_) return;
    // The view gets converted samples, while `recordBuffer_` keeps the records as downloaded.
    // `dataLoaded_` is set before ShowSamples runs.
    sampleBuffer_ = ConvertRecordSet(*recordBuffer_, app_.DevType);
    dataLoaded_ = true;
    ShowSamples();
    app_.testCtrl.deviceInfo = HeaderInfo(*recordBuffer_);
}

// Tries the sources in turn: without an adapter name, the name comes from the device and file;
// then a name stored for the adapter; then the user, if `mayAsk`; and last the adapter's own name.
std::string CMainFrame::LoggerNameOf(const std::string& device, const std::string& file,
                                     bool mayAsk) {
    std::string adapter = AdapterName(device);
    if (adapter.empty()) return ArchiveLoggerName(device, file);
    const std::string confirmed = app_.Store().LoggerNameFor(adapter);
    // A stored name is returned whether or not asking is allowed. With nothing stored and `mayAsk`
    // false, the adapter's name is used and not saved.
    if (!confirmed.empty() || !mayAsk) return confirmed.empty() ? adapter : confirmed;
    // The adapter's name is only a proposal: several loggers may share one cable.
    const auto answer = prompts_->AskText(
        tr("Which logger is this? Its downloads through this adapter are archived under the "
           "name you give.")
            .toStdString(),
        adapter);
    // A dismissed or empty answer uses the adapter's name this once without storing it, so the
    // question returns next time.
    if (!answer || answer->empty()) return adapter;
    app_.Store().SaveLoggerName(adapter, *answer);
    return *answer;
}

void CMainFrame::OnSetTime() {
    if (app_.Downloading) return;
    if (!ConnectLogger()) return;
    int offset = 0;
    // The offset is filled in by the same call that sets the clock; if that fails, nothing is
    // recorded.
    if (!SetClockAndReport(port_, *prompts_, lastLinkResult_, &offset)) return;
    // The clock keeps the offset it was set in: the archive places its times with it.
    std::string device;
    for (const SSerInfo& port : app_.portList)
        if (port.portNumber == app_.settings.Comm) device = port.devicePath;
    // Without an adapter name, or with archiving off, the clock stays set but no offset is kept.
    if (AdapterName(device).empty() || !app_.settings.ArchiveDownloads) return;
    const std::string logger = LoggerNameOf(device, {}, true);
    // Shown in the status bar rather than a box: the clock has already been set, and only the
    // archive's note of it failed.
    if (const Result kept = RecordClockOffset(ArchiveLocation(), logger, offset); !kept)
        statusBar()->showMessage(tr("The clock's offset could not be recorded in the archive: %1")
                                     .arg(QString::fromStdString(kept.Reason())));
}

}  // namespace kelvo

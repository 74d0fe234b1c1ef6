// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logger_session.h"

#include <chrono>
#include <ctime>

#include "link/protocol/logger_commands.h"

namespace kelvo {

namespace {

// How often a held transfer looks whether the question was answered.
constexpr int kAnswerPollMs = 20;

}  // namespace

// The transfer's view of the session: its steps go to the sink, questions are raised as flags
// and the answer is awaited in short steps that the session's end cuts short.
class LoggerSession::TransferHost : public DownloadHost {
public:
    explicit TransferHost(LoggerSession& session) : session_(session) {}

    void TransferBegins(int blocks) override { session_.sink_(session::TransferBegins{blocks}); }
    void BlockBegins(int block) override { session_.sink_(session::BlockBegins{block}); }
    void SetProgress(int done, int count) override { session_.progress_.SetProgress(done, count); }
    bool CancelRequested() override { return session_.progress_.CancelRequested(); }
    void ClearCancel() override { session_.progress_.ClearCancel(); }
    // Holds the transfer on the session's thread until an answer comes. The question is raised in
    // the progress state before the event goes out, so whoever receives the event finds it already
    // open.
    bool ConfirmStop() override {
        ProgressState& progress = session_.progress_;
        progress.AskStop();
        session_.sink_(session::StopAsked{});
        bool stop = false;
        while (!progress.StopAnswered(stop)) {
            // Nobody may be left to answer once the session ends. True means stop, so the transfer
            // does not go on while the destructor waits in join.
            if (session_.Ending()) return true;
            session_.Sleep(kAnswerPollMs);
        }
        return stop;
    }
    void Pause(int ms) override { session_.Sleep(ms); }

private:
    LoggerSession& session_;
};

// `lister` is kept by reference and must outlive the session. The thread starts last, when the
// other members are built and the port knows the flag that interrupts it.
LoggerSession::LoggerSession(SessionSink sink, std::unique_ptr<ComPort> port, PortLister& lister)
    : sink_(std::move(sink)), port_(std::move(port)), lister_(lister) {
    port_->SetInterrupt(&ending_);
    thread_ = std::thread([this] { Run(); });
}

// Must not run on the session's own thread, for instance from inside the sink, because a thread
// cannot join itself. Queued requests are dropped without an event; the running one may still call
// the sink until join returns.
LoggerSession::~LoggerSession() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex: otherwise the thread could test the flag, miss the notification and
        // sleep on, and join would hang.
        ending_.store(true);
        requests_.clear();
    }
    wake_.notify_all();
    thread_.join();
    port_->Close();
    // `ending_` is declared after `port_` and so is destroyed first; the port must not keep a
    // pointer to it.
    port_->SetInterrupt(nullptr);
}

// Run pops a request and sets `running_` under one lock, so no gap shows between waiting and
// running. The result is still true while the sink receives a request's last event.
bool LoggerSession::Busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ || !requests_.empty();
}

void LoggerSession::Post(std::function<void()> request) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ending_.load()) return;
        requests_.push_back(std::move(request));
    }
    wake_.notify_all();
}

void LoggerSession::Run() {
    for (;;) {
        std::function<void()> request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            running_ = false;
            wake_.wait(lock, [this] { return ending_.load() || !requests_.empty(); });
            if (ending_.load()) return;
            request = std::move(requests_.front());
            requests_.pop_front();
            running_ = true;
        }
        // Runs without the lock, so Post and Busy do not block for the length of a transfer.
        request();
    }
}

// Post signals `wake_` too, but the condition looks at `ending_` alone, so a new request does not
// shorten a pause.
void LoggerSession::Sleep(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ending_.load(); });
}

void LoggerSession::Connect(ConnectPurpose purpose, int preferredPort) {
    Post([this, purpose, preferredPort] {
        sink_(session::Connected{purpose, ConnectLogger(*port_, lister_, preferredPort)});
    });
}

void LoggerSession::ConnectTo(ConnectPurpose purpose, const std::string& devicePath,
                              int comNumber) {
    // The path is captured by value: the request may run long after the caller has returned.
    Post([this, purpose, devicePath, comNumber] {
        sink_(session::Connected{purpose, ConnectNamedPort(*port_, devicePath, comNumber)});
    });
}

void LoggerSession::SetClock() {
    Post([this] { sink_(session::ClockSet{SetLoggerClock(*port_)}); });
}

void LoggerSession::Download(std::unique_ptr<RecordSet> prepared) {
    // std::function needs a copyable callable: the set travels in a shared pointer.
    std::shared_ptr<RecordSet> records(std::move(prepared));
    Post([this, records] {
        // The cancel flag is the owner's: a Cancel pressed before the first block counts.
        progress_.Reset();
        DownloadJob job;
        job.link = port_.get();
        job.records = records;
        TransferHost host(*this);
        DownloadOutcome outcome;
        outcome.result = RunTransfer(job, host, &ending_);
        outcome.linkResult = job.lastLinkResult;
        outcome.records = records;
        sink_(session::DownloadFinished{std::move(outcome)});
    });
}

// If the device does not open, `linkResult` keeps its -1 and the zeroed `info` gives 0 records.
// The session has one port, so a connection must be made again before the next Download or
// SetClock.
void LoggerSession::Probe(const std::string& device) {
    Post([this, device] {
        ProbeOutcome outcome;
        outcome.device = device;
        DeviceInfo info{};
        if (port_->OpenDevice(device)) outcome.linkResult = ReadDeviceInfo(*port_, info);
        port_->Close();
        outcome.records = info.recordCount;
        sink_(session::Probed{std::move(outcome)});
    });
}

// Queued like the rest, so requests posted earlier still find the port open, and the call returns
// before it is closed.
void LoggerSession::Close() {
    Post([this] { port_->Close(); });
}

}  // namespace kelvo

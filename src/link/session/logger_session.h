// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "connection.h"
#include "link/protocol/download_engine.h"

namespace kelvo {

// Why a look for the logger was asked for; handed back with its outcome.
enum class ConnectPurpose { Download, SetTime, PluggedIn, Information };

// What a finished download hands back: the engine's result, the last exchange's code, and the
// record set (complete only when the result says so).
struct DownloadOutcome {
    int result = kDownloadError;
    int linkResult = 0;
    std::shared_ptr<RecordSet> records;
};

// A port that appeared, asked for the logger's information without a download.
struct ProbeOutcome {
    std::string device;
    int linkResult = -1;  // negative: no logger answered
    int records = 0;
};

// What the session tells its owner. Called on the session's thread, in the order things happen;
// a window forwards each call through its event queue, and none of them may wait for a person.
class SessionListener {
public:
    virtual ~SessionListener() = default;
    virtual void Connected(ConnectPurpose purpose, const ConnectOutcome& outcome) = 0;
    virtual void ClockSet(const ClockOutcome& outcome) = 0;
    virtual void TransferBegins(int blocks) = 0;
    virtual void BlockBegins(int block) = 0;
    // The user asked to stop: the transfer holds until Progress().AnswerStop is called (or the
    // session ends).
    virtual void StopAsked() = 0;
    virtual void DownloadFinished(const DownloadOutcome& outcome) = 0;
    virtual void Probed(const ProbeOutcome& outcome) = 0;
};

// The one owner of the serial port. Everything that talks to a logger (the scan, the information
// request, Set Time, the download, the probe of a port that appeared) is a request queued to the
// session's own thread and run there one after the other, so no two ever open the same device.
// Destroying the session ends whatever runs within a fraction of a second: waits on the line
// are interrupted, pauses are cut short and a pending question counts as unanswered.
class LoggerSession {
public:
    LoggerSession(SessionListener& listener, std::unique_ptr<ComPort> port, PortLister& lister);
    ~LoggerSession();
    LoggerSession(const LoggerSession&) = delete;
    LoggerSession& operator=(const LoggerSession&) = delete;

    // Opens the preferred port, else scans the listed ones; the port stays open for the next
    // request.
    void Connect(ConnectPurpose purpose, int preferredPort);
    // Opens the port named (COM`comNumber`, or the device path when the number is 0).
    void ConnectTo(ConnectPurpose purpose, const std::string& devicePath, int comNumber);
    // Sets the connected logger's clock.
    void SetClock();
    // Reads every record `prepared`'s header counts from the connected logger.
    void Download(std::unique_ptr<RecordSet> prepared);
    // Asks `device` for the logger's information, closing the port after.
    void Probe(const std::string& device);
    void Close();

    // The cancel flag, the progress and the stop question's answer, shared with the window.
    ProgressState& Progress() { return progress_; }
    // True while a request runs or waits.
    bool Busy() const;

private:
    class TransferHost;

    void Post(std::function<void()> request);
    void Run();
    // Waits up to `ms`, returning early when the session ends.
    void Sleep(int ms);
    bool Ending() const { return ending_.load(); }

    SessionListener& listener_;
    std::unique_ptr<ComPort> port_;
    PortLister& lister_;
    ProgressState progress_;
    std::atomic<bool> ending_{false};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> requests_;
    bool running_ = false;
    std::thread thread_;
};

}  // namespace kelvo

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
#include "session_event.h"

namespace kelvo {

// The one owner of the serial port. Everything that talks to a logger (the scan, the information
// request, Set Time, the download, the probe of a port that appeared) is a request queued to the
// session's own thread and run there one after the other, so no two ever open the same device.
// Each request's outcome, and what happens on the way, goes to the sink as one SessionEvent.
// Destroying the session ends whatever runs within a fraction of a second: waits on the line
// are interrupted, pauses are cut short and a pending question counts as unanswered.
class LoggerSession {
public:
    LoggerSession(SessionSink sink, std::unique_ptr<ComPort> port, PortLister& lister);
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

    SessionSink sink_;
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

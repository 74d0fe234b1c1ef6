// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "connection.h"
#include "link/protocol/download_engine.h"

namespace kelvo {

// Why a look for the logger was asked for; handed back with its outcome.
enum class ConnectPurpose { Download, SetTime, PluggedIn, Information };

// What a finished download hands back: how it ended, the last exchange's code, and the record
// set (complete only when the result says so).
struct DownloadOutcome {
    DownloadResult result = DownloadResult::Error;
    int linkResult = 0;
    std::shared_ptr<const RecordSet> records;
};

// A port that appeared, asked for the logger's information without a download.
struct ProbeOutcome {
    std::string device;
    int linkResult = -1;  // negative: no logger answered
    int records = 0;
};

// Everything the session says, one type per kind, in the order things happen.
namespace session {
struct Connected {
    ConnectPurpose purpose = ConnectPurpose::Download;
    ConnectOutcome outcome;
};
struct ClockSet {
    ClockOutcome outcome;
};
struct TransferBegins {
    int blocks = 0;
};
struct BlockBegins {
    int block = 0;  // from 1
};
// The user asked to stop: the transfer holds until Progress().AnswerStop is called (or the
// session ends).
struct StopAsked {};
struct DownloadFinished {
    DownloadOutcome outcome;
};
struct Probed {
    ProbeOutcome outcome;
};
}  // namespace session

using SessionEvent = std::variant<session::Connected, session::ClockSet, session::TransferBegins,
                                  session::BlockBegins, session::StopAsked,
                                  session::DownloadFinished, session::Probed>;

// Where the session's events go. Called on the session's thread; it hands the event on and
// never waits for a person.
using SessionSink = std::function<void(SessionEvent)>;

// A short name for each kind of event, for logs and tests.
const char* EventName(const SessionEvent& event);

// The session's events kept for a thread that waits for them: the terminal's, or a test's.
class SessionEventQueue {
public:
    // The sink that fills this queue; the queue must outlive the session.
    SessionSink Sink();
    void Push(SessionEvent event);
    // The next event, waiting at most `limitMs`; none when nothing came in that time.
    std::optional<SessionEvent> Next(int limitMs);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<SessionEvent> queue_;
};

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session_event.h"

#include <chrono>

namespace kelvo {

namespace {

// Names session events for display and carries them between threads. The sink runs on the
// session's thread and pushes each event into a queue guarded by a mutex; the reader takes them
// out in the same order with Next. Name picks the text by the event's type.
struct Name {
    const char* operator()(const session::Connected&) const { return "connected"; }
    const char* operator()(const session::ClockSet&) const { return "clock set"; }
    const char* operator()(const session::TransferBegins&) const { return "transfer begins"; }
    const char* operator()(const session::BlockBegins&) const { return "block"; }
    const char* operator()(const session::StopAsked&) const { return "stop asked"; }
    const char* operator()(const session::DownloadFinished&) const { return "finished"; }
    const char* operator()(const session::Probed&) const { return "probed"; }
};

}  // namespace

const char* EventName(const SessionEvent& event) {
    // A kind added to the variant without an overload in Name does not compile.
    return std::visit(Name{}, event);
}

SessionSink SessionEventQueue::Sink() {
    return [this](SessionEvent event) { Push(std::move(event)); };
}

void SessionEventQueue::Push(SessionEvent event) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(event));
    }
    ready_.notify_one();
}

std::optional<SessionEvent> SessionEventQueue::Next(int limitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before any waiting, so a limit of 0 simply polls the queue.
    ready_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return !queue_.empty(); });
    if (queue_.empty()) return std::nullopt;
    SessionEvent event = std::move(queue_.front());
    queue_.pop_front();
    return event;
}

}  // namespace kelvo

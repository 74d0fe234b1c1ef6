// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <mutex>

#include "link/session/session_event.h"

namespace kelvo {

// The one way work from another thread reaches the window's thread: a queue of our own, guarded
// by our own mutex, that the window's event loop drains. Qt's event queue only carries the word
// that something waits, so every hand-over is visible to the thread sanitizer, and a step whose
// window went away is dropped.
class WindowQueue : public QObject {
    Q_OBJECT

public:
    // Made on the window's thread (the first call must come from it).
    static WindowQueue& Instance();
    // Runs `step` on the window's thread, unless `context` is gone by then. Safe from any thread;
    // take the pointer on the window's thread.
    void Post(QPointer<QObject> context, std::function<void()> step);

private slots:
    void Deliver();

private:
    using QObject::QObject;
    struct Step {
        QPointer<QObject> context;
        std::function<void()> run;
    };
    std::mutex mutex_;
    std::deque<Step> steps_;
    bool closed_ = false;  // the application is gone
};

// The logger session's events handed to `handle` on the window's thread, in the order they
// happened, while `context` lives. Make it on the window's thread.
SessionSink WindowSessionSink(QObject* context, std::function<void(const SessionEvent&)> handle);

}  // namespace kelvo

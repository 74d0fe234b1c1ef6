// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_queue.h"

#include <QCoreApplication>

namespace kelvo {

// Carries closures from other threads to the window's thread through one mutex-guarded deque.
// WindowSessionSink wraps each session event in a step, Post appends it and wakes the event loop,
// and Deliver runs the steps in order, skipping those whose context is gone. Once the application
// object is destroyed, closed_ makes Post drop whatever still comes.
WindowQueue& WindowQueue::Instance() {
    // Never deleted: a worker that ends after the application (an archive on a server that
    // answers late) still finds the queue, closed, and its step is dropped.
    static WindowQueue* queue = [] {
        auto* made = new WindowQueue();
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, made, [made] {
            std::lock_guard<std::mutex> lock(made->mutex_);
            made->closed_ = true;
            made->steps_.clear();
        });
        return made;
    }();
    return *queue;
}

void WindowQueue::Post(QPointer<QObject> context, std::function<void()> step) {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return;
        // Only a post that finds the deque empty sends a wake-up; Deliver loops until it sees the
        // deque empty under the same mutex, so steps queued behind another need none.
        first = steps_.empty();
        steps_.push_back({std::move(context), std::move(step)});
    }
    if (first) QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
}

void WindowQueue::Deliver() {
    for (;;) {
        Step step;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (steps_.empty()) return;
            step = std::move(steps_.front());
            steps_.pop_front();
        }
        // Runs with the mutex released, so a step may itself call Post without deadlocking.
        if (step.context) step.run();
    }
}

SessionSink WindowSessionSink(QObject* context, std::function<void(const SessionEvent&)> handle) {
    WindowQueue& queue = WindowQueue::Instance();
    const QPointer<QObject> alive(context);
    auto shared =
        std::make_shared<const std::function<void(const SessionEvent&)>>(std::move(handle));
    return [&queue, alive, shared](SessionEvent event) {
        queue.Post(alive, [shared, event = std::move(event)] { (*shared)(event); });
    };
}

}  // namespace kelvo

#include "window_queue.h"

#include <QCoreApplication>

namespace kelvo {

WindowQueue& WindowQueue::Instance() {
    static WindowQueue* queue = new WindowQueue(QCoreApplication::instance());
    return *queue;
}

void WindowQueue::Post(QPointer<QObject> context, std::function<void()> step) {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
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
        if (step.context) step.run();
    }
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "window_queue.h"

namespace kelvo {

// Archive work begun and not yet ended, on any thread: the program's end does not wait for it.
std::atomic<int>& ArchiveWorkRunning();

// A download handed to a worker and not yet kept on disk (saved, rescued, or waiting in the
// archive's queue). Made on the window's thread before the worker starts; Kept() by the worker.
// Only such downloads can be lost at the end, so the end waits for them, a few seconds at most:
// what is left after that is the archive, which may not answer.
class KeepingDownload {
public:
    KeepingDownload();
    ~KeepingDownload();
    KeepingDownload(const KeepingDownload&) = delete;
    KeepingDownload& operator=(const KeepingDownload&) = delete;
    void Kept();

private:
    std::atomic<bool> kept_{false};
};
// True when no download waits to be kept; false if some still do after `limitMs`.
bool WaitUntilDownloadsKept(int limitMs);

// Archive work (a file on a slow share, a server that may not answer) runs off the window's
// thread: a busy dialog with Cancel shows if it takes a moment, and `done` gets the result on the
// window's thread. Cancel drops the result; the work ends on its own within the archive's time
// limits, holding nothing of the window. If the window goes first, `done` is not called.
template <typename Result>
void RunArchiveWork(QWidget* owner, const QString& label, std::function<Result()> work,
                    std::function<void(Result&)> done) {
    constexpr int kShowAfterMs = 250;
    auto* dialog = new QProgressDialog(label, QProgressDialog::tr("Cancel"), 0, 0, owner);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->hide();
    const QPointer<QProgressDialog> guard(dialog);
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [cancelled, guard] {
        cancelled->store(true);
        if (guard) guard->deleteLater();
    });
    QTimer::singleShot(kShowAfterMs, dialog, [guard] {
        if (guard) guard->show();
    });
    WindowQueue& queue = WindowQueue::Instance();
    const QPointer<QObject> context(dialog);
    ArchiveWorkRunning().fetch_add(1);
    std::thread([work = std::move(work), done = std::move(done), guard, cancelled, context,
                 &queue]() mutable {
        auto result = std::make_shared<Result>(work());
        queue.Post(context, [result, done = std::move(done), guard, cancelled] {
            if (!guard || cancelled->load()) return;
            guard->deleteLater();
            done(*result);
        });
        ArchiveWorkRunning().fetch_sub(1);
    }).detach();
}

}  // namespace kelvo

#include "archive/record_archive.h"

namespace kelvo {

// An archive opened for reading and its loggers, for the dialogs that choose a span.
struct ArchiveListing {
    std::shared_ptr<RecordArchive> archive;
    std::vector<ArchivedLogger> loggers;
    Result why;
};
// `withoutDownloads`: the loggers known only by their zone or room too.
ArchiveListing ListArchive(const std::string& location, bool withoutDownloads = false);

class ViewPrompts;
// The archive ArchiveLocation() names, listed off the window's thread; an archive that cannot be
// opened or holds no records is said, else `listed` gets it on the window's thread.
void WithArchiveListing(QWidget* owner, ViewPrompts& prompts, bool withoutDownloads,
                        const std::function<void(ArchiveListing&)>& listed);

struct SpanReading {
    ArchiveSpan span;
    Result why;
};

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// After a download: the readings published and the alarms told where the settings ask for it,
// on the thread pool, so that a server that is away never holds up the window.
#include <QPointer>
#include <QStatusBar>
#include <ctime>
#include <fstream>
#include <functional>
#include <thread>

#include "app_state.h"
#include "archive_work.h"
#include "main_window.h"
#include "notify/after_download.h"
#include "window_queue.h"

namespace kelvo {

namespace {

// Work that waits on servers, off the window's thread; its end handed back through the window's
// queue (which the sanitizer sees), counted as archive work is, so that the program's end lets it
// finish within its timeouts.
void OffTheWindow(QObject* owner, std::function<std::function<void()>()> work) {
    WindowQueue& queue = WindowQueue::Instance();
    const QPointer<QObject> context(owner);
    ArchiveWorkRunning().fetch_add(1);
    std::thread([work = std::move(work), context, &queue] {
        queue.Post(context, work());
        ArchiveWorkRunning().fetch_sub(1);
    }).detach();
}

}  // namespace

void MainWindow::PublishDownload(const RecordSet& set, const std::string& logger) {
    AfterDownloadSettings settings = LoadAfterDownloadSettings(app_.ProgramFolder());
    if (!settings.Any()) return;
    OffTheWindow(this,
                 [this, samples = ConvertRecordSet(set), logger,
                  settings = std::move(settings)]() -> std::function<void()> {
                     std::vector<std::string> said =
                         PublishAfterDownload(samples, logger, settings);
                     // Run on the window's thread only while the window is there.
                     return [this, said = std::move(said)] { SayPublished(said); };
                 });
}

void MainWindow::SayPublished(const std::vector<std::string>& said) {
    QStringList lines;
    for (const std::string& line : said) lines << QString::fromStdString(line);
    if (!lines.isEmpty()) statusBar()->showMessage(lines.join("; "), 15000);
    emit published(lines);
}

void MainWindow::OnTestNotification() {
    const AfterDownloadSettings settings = LoadAfterDownloadSettings(app_.ProgramFolder());
    if (settings.notify.webhook.empty() && settings.notify.smtp.empty()) {
        prompts_->ShowWarning(tr("No notification is set up: the settings' [NOTIFY] group names "
                                 "no webhook (Webhook) and no mail server (Smtp, From, To).")
                                  .toStdString());
        return;
    }
    statusBar()->showMessage(tr("Sending a test notification..."));
    OffTheWindow(this, [this, notify = settings.notify]() -> std::function<void()> {
        // The password read here, off the window: its file may lie on a slow share.
        const NotifyTargets with = TargetsOf(notify);
        NotifyOutbox outbox;
        std::vector<std::string> said;
        const std::size_t left =
            Deliver(with, {{"test", "", {}, static_cast<std::int64_t>(std::time(nullptr))}}, outbox,
                    true, said);
        return [this, left, said] {
            statusBar()->clearMessage();
            if (left == 0) {
                prompts_->ShowInformation(tr("The test notification was sent.").toStdString());
                return;
            }
            QStringList why;
            for (const std::string& line : said) why << QString::fromStdString(line);
            prompts_->ShowWarning(tr("The test notification was not sent: %1\nIt waits and is "
                                     "sent with the next one.")
                                      .arg(why.join("; "))
                                      .toStdString());
        };
    });
}

}  // namespace kelvo

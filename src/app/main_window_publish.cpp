// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// After a download: the readings published and the alarms told where the settings ask for it,
// on the thread pool, so that a server that is away never holds up the window.
#include <QApplication>
#include <QPointer>
#include <QStatusBar>
#include <QThreadPool>
#include <ctime>
#include <fstream>

#include "app_state.h"
#include "main_window.h"
#include "notify/after_download.h"

namespace kelvo {

void MainWindow::PublishDownload(const RecordSet& set, const std::string& logger) {
    AfterDownloadSettings settings = LoadAfterDownloadSettings(app_.ProgramFolder());
    if (!settings.Any()) return;
    const QPointer<MainWindow> self(this);
    QThreadPool::globalInstance()->start(
        [self, samples = ConvertRecordSet(set), logger, settings = std::move(settings)] {
            const std::vector<std::string> said = PublishAfterDownload(samples, logger, settings);
            // Handed to the window's thread; the worker never waits on it.
            QMetaObject::invokeMethod(
                qApp,
                [self, said] {
                    if (self) self->SayPublished(said);
                },
                Qt::QueuedConnection);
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
    NotifyTargets targets;
    targets.webhook = settings.notify.webhook;
    targets.smtpUrl = settings.notify.smtp;
    targets.mailFrom = settings.notify.from;
    targets.mailTo = settings.notify.to;
    targets.smtpUser = settings.notify.smtpUser;
    targets.requireTls = settings.notify.startTls;
    const QPointer<MainWindow> self(this);
    statusBar()->showMessage(tr("Sending a test notification..."));
    QThreadPool::globalInstance()->start([self, targets, file = settings.notify.passwordFile] {
        NotifyTargets with = targets;
        if (!file.empty()) {
            std::ifstream in(file);
            std::getline(in, with.smtpPassword);
        }
        NotifyOutbox outbox;
        std::vector<std::string> said;
        const std::size_t left =
            Deliver(with, {{"test", "", {}, static_cast<std::int64_t>(std::time(nullptr))}}, outbox,
                    true, said);
        QMetaObject::invokeMethod(
            qApp,
            [self, left, said] {
                if (!self) return;
                self->statusBar()->clearMessage();
                if (left == 0) {
                    self->prompts_->ShowInformation(
                        tr("The test notification was sent.").toStdString());
                    return;
                }
                QStringList why;
                for (const std::string& line : said) why << QString::fromStdString(line);
                self->prompts_->ShowWarning(tr("The test notification was not sent: %1\nIt "
                                               "waits and is sent with the next one.")
                                                .arg(why.join("; "))
                                                .toStdString());
            },
            Qt::QueuedConnection);
    });
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>

#include "link/session/logger_session.h"
#include "window_queue.h"

namespace kelvo {

// The logger session's window side: each report of the session is queued to the window's thread
// and given out there as a signal. Nothing here ever waits for the window.
class WindowSessionEvents : public QObject, public SessionListener {
    Q_OBJECT

public:
    explicit WindowSessionEvents(QObject* parent);

    void Connected(ConnectPurpose purpose, const ConnectOutcome& outcome) override;
    void ClockSet(const ClockOutcome& outcome) override;
    void TransferBegins(int blocks) override;
    void BlockBegins(int block) override;
    void StopAsked() override;
    void DownloadFinished(const DownloadOutcome& outcome) override;
    void Probed(const ProbeOutcome& outcome) override;

signals:
    void connected(kelvo::ConnectPurpose purpose, const kelvo::ConnectOutcome& outcome);
    void clockSet(const kelvo::ClockOutcome& outcome);
    void transferBegins(int blocks);
    void blockBegins(int block);
    void stopAsked();
    void downloadFinished(const kelvo::DownloadOutcome& outcome);
    void probed(const kelvo::ProbeOutcome& outcome);

private:
    template <class Emit>
    void Queue(Emit emitter) {
        WindowQueue::Instance().Post(self_, std::move(emitter));
    }
    QPointer<QObject> self_;  // taken on the window's thread
};

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session_events.h"

namespace kelvo {

// self_ is the context of each queued step: once this object is deleted it turns null, and the
// queue drops the step instead of calling through a dangling this.
WindowSessionEvents::WindowSessionEvents(QObject* parent) : QObject(parent), self_(this) {
    WindowQueue::Instance();  // made here, on the window's thread
}

void WindowSessionEvents::Connected(ConnectPurpose purpose, const ConnectOutcome& outcome) {
    // The outcome is captured by value, because the caller's reference may be gone when the step
    // runs. The queue is first in, first out, so signals keep the order of the reports.
    Queue([this, purpose, outcome] { emit connected(purpose, outcome); });
}

void WindowSessionEvents::ClockSet(const ClockOutcome& outcome) {
    Queue([this, outcome] { emit clockSet(outcome); });
}

void WindowSessionEvents::TransferBegins(int blocks) {
    Queue([this, blocks] { emit transferBegins(blocks); });
}

void WindowSessionEvents::BlockBegins(int block) {
    Queue([this, block] { emit blockBegins(block); });
}

void WindowSessionEvents::StopAsked() {
    Queue([this] { emit stopAsked(); });
}

void WindowSessionEvents::DownloadFinished(const DownloadOutcome& outcome) {
    Queue([this, outcome] { emit downloadFinished(outcome); });
}

void WindowSessionEvents::Probed(const ProbeOutcome& outcome) {
    Queue([this, outcome] { emit probed(outcome); });
}

}  // namespace kelvo

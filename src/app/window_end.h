// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

class QAbstractNativeEventFilter;
class QWidget;

namespace kelvo {

// The program ends with its main window, whichever way the window goes. Destroyed by the window
// system (not closed: nothing asks first), every question showing is answered Cancel or No, those
// still to come are too, and the event loops end. Downloads are in the pending queue before the
// archive is asked to take them, so nothing waits for the archive at the end. The watch lasts as
// long as what is returned (nothing on a platform other than X11).
std::unique_ptr<QAbstractNativeEventFilter> EndWithWindow(QWidget& window);

// Held while the window's event loop runs. Qt ends the process with exit() when its display is
// lost: the end is then made at once, as a kill would make it, instead of running the program's
// teardown under threads still at work (the pending queue keeps what they had not finished; a
// download not yet in it is waited for). Ends the process at once with `status`, as a kill would,
// once every download handed to a worker is on disk (a few seconds at most): the archive, which may
// not answer, is not waited for.
[[noreturn]] void EndWithDownloadsKept(int status);

class EventLoopGuard {
public:
    EventLoopGuard();
    ~EventLoopGuard();
    EventLoopGuard(const EventLoopGuard&) = delete;
    EventLoopGuard& operator=(const EventLoopGuard&) = delete;
};

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_end.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "archive_work.h"
#include "qt_prompts.h"

namespace kelvo {

namespace {

// The X protocol's DestroyNotify event as Qt's xcb platform hands it to native filters.
struct DestroyNotify {
    std::uint8_t responseType;  // 17; the top bit marks an event sent by another client
    std::uint8_t pad;
    std::uint16_t sequence;
    std::uint32_t event;
    std::uint32_t window;
};
constexpr std::uint8_t kDestroyNotify = 17;

// Long enough to write the largest download to a slow local disk; a share that hangs is not waited
// out.
constexpr int kKeepDownloadsMs = 5000;

class DestroyedWindowFilter final : public QAbstractNativeEventFilter {
public:
    explicit DestroyedWindowFilter(QWidget& window) : window_(&window) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (ending_ || !window_ || type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const DestroyNotify*>(message);
        if ((event->responseType & 0x7F) != kDestroyNotify ||
            event->window != static_cast<std::uint32_t>(window_->winId()))
            return false;
        ending_ = true;
        std::fputs("kelvo: the window was destroyed by the window system: ending\n", stderr);
        QtPrompts::AnswerCancelFromNowOn();
        // Each dialog's own loop ends first, as if Cancel were pressed, then every loop.
        QTimer::singleShot(0, qApp, [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                    dialog->reject();
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        });
        return false;
    }

private:
    QPointer<QWidget> window_;
    bool ending_ = false;
};

std::atomic<bool> loopRunning{false};

void EndAtOnceInsideTheLoop() {
    if (!loopRunning.load()) return;
    EndWithDownloadsKept(1);
}

}  // namespace

[[noreturn]] void EndWithDownloadsKept(int status) {
    if (!WaitUntilDownloadsKept(kKeepDownloadsMs))
        std::fputs("kelvo: a download was still being saved when the program had to end\n", stderr);
    std::fflush(nullptr);
    std::_Exit(status);
}

std::unique_ptr<QAbstractNativeEventFilter> EndWithWindow(QWidget& window) {
    if (QGuiApplication::platformName() != "xcb") return nullptr;
    auto filter = std::make_unique<DestroyedWindowFilter>(window);
    qApp->installNativeEventFilter(filter.get());
    return filter;
}

EventLoopGuard::EventLoopGuard() {
    static const bool registered = std::atexit(EndAtOnceInsideTheLoop) == 0;
    (void)registered;
    loopRunning.store(true);
}

EventLoopGuard::~EventLoopGuard() {
    loopRunning.store(false);
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "link/serial/port_presence.h"
#include "link/session/session_event.h"

class QSystemTrayIcon;
class QWidget;

namespace kelvo {

class AppState;
class LoggerPortWatch;

// Plug and go in the window: the logger ports watched as they come and go, the loggers plugged
// in waiting their turn (the rule `kelvo-cli watch` follows too), a port asked what it holds when
// downloads are off, the status bar's word on the ports, and the desktop's word when a download
// was kept. The download itself is the window's, the same as Data Download.
class PlugAndGo : public QObject {
    Q_OBJECT

public:
    // What plug and go asks of the window.
    struct Window {
        std::function<bool()> idle;                            // no logger work under way
        std::function<bool()> downloading;                     // a transfer is under way
        std::function<void(const std::string& device)> fetch;  // download the logger on it
        std::function<void(const std::string& device)> probe;  // ask it for its record count
        std::function<void(const QString& text)> showPorts;    // the status bar's word
    };

    PlugAndGo(AppState& app, Window window, QWidget* parent);

    // Starts watching, once; what is plugged in already is present, not an arrival.
    void Start();
    // The status bar's word on the ports present.
    void ShowPresence();
    // Downloads the next logger plugged in while the window has nothing else to do.
    void DownloadNext();
    // What a probed port holds, said while it is still there.
    void Probed(const ProbeOutcome& outcome);
    // The download under way is of a logger plugged in, on this device.
    void Fetching(const std::string& device);
    void FetchEnded() { fetching_.reset(); }
    const std::optional<std::string>& FetchingDevice() const { return fetching_; }
    // Kept in the plug and go log and said on the desktop's tray.
    void Notify(const QString& text);

private:
    void OnPortsChanged(const PresenceChange& change);

    AppState& app_;
    Window window_;
    QWidget* parent_;
    LoggerPortWatch* ports_ = nullptr;  // a child
    Arrivals arrivals_;
    bool probing_ = false;
    std::optional<std::string> fetching_;
    QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace kelvo

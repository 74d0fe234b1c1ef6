// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "plug_and_go.h"

#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QWidget>

#include "app_ids.h"
#include "app_state.h"
#include "event_log.h"
#include "logger_port_watch.h"

namespace kelvo {

namespace {

// Turns logger ports coming and going into downloads, record-count probes and status bar text,
// carried out through the callbacks the window supplies. A change first refreshes the status text.
// With automatic download on, arrivals are queued and fetched one after the other while the window
// is idle; with it off, one arrival may be probed and its answer comes back through Probed. Start
// must run first, since the port watch it makes is null until then.
constexpr int kNotificationMs = 8000;

}  // namespace

PlugAndGo::PlugAndGo(AppState& app, Window window, QWidget* parent)
    : QObject(parent), app_(app), window_(std::move(window)), parent_(parent) {}

void PlugAndGo::Start() {
    if (ports_) return;
    ports_ = new LoggerPortWatch(app_.Ports().Scanner(), app_.Ports().NamedDevices(), this);
    ports_->Start([this](const PresenceChange& change) { OnPortsChanged(change); });
    ShowPresence();
}

void PlugAndGo::OnPortsChanged(const PresenceChange& change) {
    ShowPresence();
    if (!app_.Settings().AutoDownload) {
        // Only the departures are handed on, so a port arriving while downloads are off is not
        // queued for a later one.
        arrivals_.Take({{}, change.left});
        // The session takes one request after the other: a probe never opens a port in use.
        if (!change.arrived.empty() && window_.idle() && !probing_) {
            // Set before the call, so that further arrivals start no second probe until Probed
            // clears it.
            probing_ = true;
            window_.probe(change.arrived.front());
        }
        return;
    }
    arrivals_.Take(change);
    DownloadNext();
}

// Loggers plugged in together are taken one after the other.
void PlugAndGo::DownloadNext() {
    // Both conditions are read again on each pass: the loop stops once a fetch makes the window
    // busy.
    while (app_.Settings().AutoDownload && window_.idle()) {
        const auto device = arrivals_.Next();
        if (!device) return;
        if (const auto number = ports_ ? ports_->NumberOf(*device) : std::nullopt)
            app_.Settings().PreferredPort = *number;
        Fetching(*device);
        window_.fetch(*device);
    }
}

void PlugAndGo::Fetching(const std::string& device) {
    fetching_ = device;
}

void PlugAndGo::ShowPresence() {
    if (!ports_ || window_.downloading()) return;
    const std::set<std::string>& present = ports_->Present();
    if (present.empty()) {
        window_.showPorts(tr("no logger port"));
        return;
    }
    // The set is ordered by device name, so the first numbered one is shown.
    for (const std::string& device : present)
        if (const auto number = ports_->NumberOf(device)) {
            window_.showPorts(tr("COM%1 connected").arg(*number));
            return;
        }
    window_.showPorts(tr("%1 connected").arg(QString::fromStdString(*present.begin())));
}

void PlugAndGo::Probed(const ProbeOutcome& outcome) {
    // Cleared ahead of the checks, since a failed or outdated answer must also let the next probe
    // start.
    probing_ = false;
    if (outcome.linkResult < 0 || window_.downloading() || !ports_ ||
        !ports_->Present().count(outcome.device))
        return;
    if (const auto number = ports_->NumberOf(outcome.device))
        window_.showPorts(tr("COM%1 connected: %n records", nullptr, outcome.records).arg(*number));
}

void PlugAndGo::Notify(const QString& text) {
    AppendToEventLog(text);
    // A desktop notification where the desktop has a tray to show it from.
    if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
        if (!tray_) {
            tray_ = new QSystemTrayIcon(parent_->windowIcon(), this);
            tray_->show();
        }
        tray_->showMessage(text::kAppTitle, text, QSystemTrayIcon::Information, kNotificationMs);
    }
}

}  // namespace kelvo

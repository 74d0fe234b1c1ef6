// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logger_port_watch.h"

#include <QSocketNotifier>
#include <algorithm>

#include "link/serial/port_list.h"

namespace kelvo {

// Keeps track of the logger ports present and reports changes through one callback. Start opens
// the presence sources, hands them with a snapshot function to a PortWatcher and puts a socket
// notifier on each of its descriptors; when one turns readable, OnReadable fetches the change and
// passes it on. The snapshot also refills the table NumberOf reads.
LoggerPortWatch::LoggerPortWatch(PortLister& lister, std::vector<std::string> named,
                                 QObject* parent)
    : QObject(parent), lister_(lister), named_(std::move(named)) {}

LoggerPortWatch::~LoggerPortWatch() = default;

void LoggerPortWatch::Start(std::function<void(const PresenceChange&)> changed) {
    // A second call changes nothing and keeps the first callback.
    if (watcher_) return;
    changed_ = std::move(changed);
    std::vector<std::unique_ptr<PresenceSource>> sources;
    // Without device events the window still works: ports are looked at when asked.
    PresenceFault why;
    if (auto udev = OpenUdevPresence(why)) sources.push_back(std::move(udev));
    if (!named_.empty())
        if (auto paths = OpenPathPresence(named_, why)) sources.push_back(std::move(paths));
    auto snapshot = [this] {
        PortList list;
        lister_.ListSerialPorts(list, 0);
        std::set<std::string> present;
        // Emptied at each look, so a port that has gone leaves no old number behind.
        numbers_.clear();
        for (const SerialPortInfo& port : list)
            if (port.isUsb ||
                std::find(named_.begin(), named_.end(), port.devicePath) != named_.end()) {
                present.insert(port.devicePath);
                if (port.portNumber > 0) numbers_[port.devicePath] = port.portNumber;
            }
        return present;
    };
    watcher_ = std::make_unique<PortWatcher>(std::move(sources), snapshot);
    for (int fd : watcher_->Fds()) {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &LoggerPortWatch::OnReadable);
        notifiers_.push_back(notifier);
    }
    watcher_->Start();
}

void LoggerPortWatch::OnReadable() {
    if (!watcher_) return;
    const PresenceChange change = watcher_->Update();
    // A readable descriptor need not mean a change of ports; the callback hears only of real ones.
    if (!change.Empty() && changed_) changed_(change);
}

const std::set<std::string>& LoggerPortWatch::Present() const {
    // Present returns a reference, so before Start it needs an empty set that outlives the call.
    static const std::set<std::string> none;
    return watcher_ ? watcher_->Present() : none;
}

std::optional<int> LoggerPortWatch::NumberOf(const std::string& device) const {
    const auto found = numbers_.find(device);
    if (found == numbers_.end()) return std::nullopt;
    return found->second;
}

}  // namespace kelvo

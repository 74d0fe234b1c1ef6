// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "link/serial/port_presence.h"

class QSocketNotifier;

namespace kelvo {

class PortLister;

// Plug and go's eyes: the logger ports present (USB serial adapters, and the devices named for
// this run) as they come and go, from device events where the system gives them, with the COM
// number of each from the same look. It knows nothing of downloads.
class LoggerPortWatch : public QObject {
    Q_OBJECT
public:
    LoggerPortWatch(PortLister& lister, std::vector<std::string> named, QObject* parent);
    ~LoggerPortWatch() override;

    // Starts watching; what is plugged in already is present, not an arrival.
    void Start(std::function<void(const PresenceChange&)> changed);
    const std::set<std::string>& Present() const;
    std::optional<int> NumberOf(const std::string& device) const;

private:
    void OnReadable();

    PortLister& lister_;
    std::vector<std::string> named_;
    std::unique_ptr<PortWatcher> watcher_;
    std::vector<QSocketNotifier*> notifiers_;
    std::map<std::string, int> numbers_;
    std::function<void(const PresenceChange&)> changed_;
};

}  // namespace kelvo

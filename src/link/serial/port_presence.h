// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelvo {

// Where serial devices come and go. Each source gives a file descriptor that becomes readable
// when something may have changed, so a caller waits on it (poll, a socket notifier) and never
// polls on a timer.
class PresenceSource {
public:
    virtual ~PresenceSource() = default;
    virtual int Fd() const = 0;
    // Reads what is waiting; true when a device may have come or gone.
    virtual bool TakeEvents() = 0;
};

// Why device events cannot be watched; the words are the caller's.
struct PresenceFault {
    enum Kind { None, NoUdev, NoUdevMonitor, PathsUnwatchable };
    Kind kind = None;
    int error = 0;  // errno, where the system gave one
};

// The kernel's device events for tty devices, through a udev monitor.
std::unique_ptr<PresenceSource> OpenUdevPresence(PresenceFault& fault);
// Device paths named by the user (--port, KELVO_PORTS, a simulated logger's link): the folders
// that hold them are watched, so a path appearing or going is an event, and only such events
// count. A folder that is missing is waited for from the nearest one above it.
std::unique_ptr<PresenceSource> OpenPathPresence(const std::vector<std::string>& paths,
                                                 PresenceFault& fault);

// What changed between two looks at the ports.
struct PresenceChange {
    std::vector<std::string> arrived;
    std::vector<std::string> left;
    bool Empty() const { return arrived.empty() && left.empty(); }
};

// Turns source events into arrivals and departures of device paths: after an event it takes a
// fresh look (the snapshot, e.g. the port list) and compares it with the last one.
class PortWatcher {
public:
    using Snapshot = std::function<std::set<std::string>()>;
    PortWatcher(std::vector<std::unique_ptr<PresenceSource>> sources, Snapshot snapshot);

    std::vector<int> Fds() const;
    // The ports present now, all counted as arrivals: the first look.
    PresenceChange Start();
    // After a descriptor became readable: drains the sources and looks again.
    PresenceChange Update();
    const std::set<std::string>& Present() const { return present_; }

private:
    PresenceChange Look();

    std::vector<std::unique_ptr<PresenceSource>> sources_;
    Snapshot snapshot_;
    std::set<std::string> present_;
};

// Loggers plugged in, for plug and go and watch alike: taken in the order they came, each once per
// plugging in (one that fails waits until it is plugged in anew), and forgotten when it leaves.
class Arrivals {
public:
    void Take(const PresenceChange& change);
    // The next device to download, marked as tried; none when every one waiting has been.
    std::optional<std::string> Next();
    bool Waiting() const { return !waiting_.empty(); }

private:
    std::vector<std::string> waiting_;
    std::set<std::string> tried_;
};

}  // namespace kelvo

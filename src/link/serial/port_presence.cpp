// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "port_presence.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include <libudev.h>

namespace kelvo {

namespace {

// Detects serial devices coming and going through a udev monitor and an inotify descriptor, and
// turns that into lists of arrived and departed paths. A source only says that something may have
// happened; PortWatcher then takes a snapshot and compares it with the set it kept, so a false
// alarm gives an empty change. Arrivals takes such changes, queues the paths and hands them out
// one at a time. Start() sets the baseline, then Update() follows whenever a descriptor turns
// readable. Both descriptors must be non-blocking, because draining stops only when a read finds
// nothing.
class UdevPresence : public PresenceSource {
public:
    UdevPresence(udev* context, udev_monitor* monitor) : udev_(context), monitor_(monitor) {}
    ~UdevPresence() override {
        udev_monitor_unref(monitor_);
        udev_unref(udev_);
    }
    UdevPresence(const UdevPresence&) = delete;
    UdevPresence& operator=(const UdevPresence&) = delete;

    int Fd() const override { return udev_monitor_get_fd(monitor_); }
    bool TakeEvents() override {
        bool any = false;
        // Drains the monitor until it returns null. Other actions, such as "change", are consumed
        // too but do not count.
        while (udev_device* device = udev_monitor_receive_device(monitor_)) {
            const char* action = udev_device_get_action(device);
            if (action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0))
                any = true;
            udev_device_unref(device);
        }
        return any;
    }

private:
    udev* udev_;
    udev_monitor* monitor_;
};

// The folders of named device paths, through inotify. A folder that is not there (udev removes
// /dev/serial/by-id with the last adapter) is waited for from the nearest folder above it that
// is, and watched again when it comes back. Only events about the named devices, or about the
// folders on the way to them, count: a busy folder such as /dev/pts does not make the caller look.
class PathPresence : public PresenceSource {
public:
    // Takes ownership of `fd`. The paths must be absolute and normalised, since events are matched
    // against them element by element.
    PathPresence(int fd, std::vector<std::filesystem::path> paths)
        : fd_(fd), paths_(std::move(paths)) {
        Arm();
    }
    ~PathPresence() override { ::close(fd_); }
    PathPresence(const PathPresence&) = delete;
    PathPresence& operator=(const PathPresence&) = delete;

    int Fd() const override { return fd_; }
    bool TakeEvents() override {
        alignas(inotify_event) char buffer[4096];
        bool any = false;
        bool rearm = false;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;  // EAGAIN: drained
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Records vary in length with the name that follows them. Stepping on before the
                // checks keeps a `continue` below from reading the same record again.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // Removing a watch in Arm() queues an IN_IGNORED for the old descriptor. Skipping
                // descriptors no longer in the map keeps one re-arm from setting off the next.
                const auto watched = folders_.find(event->wd);
                if (watched == folders_.end()) continue;
                // The watched folder itself went or moved, so its stored path no longer holds.
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW)) {
                    any = rearm = true;
                    continue;
                }
                const std::filesystem::path entry =
                    watched->second / (event->len ? event->name : "");
                for (const std::filesystem::path& path : paths_) {
                    if (entry == path) any = true;
                    // A folder on the way to a named device came or went: watch anew.
                    if (entry != path && IsAncestor(entry, path)) any = rearm = true;
                }
            }
        }
        // Re-arming before returning puts the caller's fresh look after the new watches: a device
        // already in a folder when its watch is set raises no event, but that look can find it.
        if (rearm) Arm();
        return any;
    }

private:
    // Compares whole elements, so /dev/ser is not an ancestor of /dev/serial/by-id. Equal paths
    // also give true, which is why the caller tests for equality first.
    static bool IsAncestor(const std::filesystem::path& folder, const std::filesystem::path& path) {
        auto f = folder.begin();
        auto p = path.begin();
        for (; f != folder.end(); ++f, ++p)
            if (p == path.end() || *f != *p) return false;
        return true;
    }

    // Watches, for each named path, its folder, or the nearest folder above it that exists.
    void Arm() {
        for (const auto& [wd, folder] : folders_) ::inotify_rm_watch(fd_, wd);
        folders_.clear();
        constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                          IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
        for (const std::filesystem::path& path : paths_) {
            std::filesystem::path folder = path.parent_path();
            for (;;) {
                // Adding a folder twice returns the same descriptor, so named devices in one
                // folder share a watch and a map entry.
                const int wd = ::inotify_add_watch(fd_, folder.c_str(), kEvents);
                if (wd >= 0) {
                    folders_[wd] = folder;
                    break;
                }
                // The parent of "/" is "/" again, so without this stop the climb would never end.
                if (!folder.has_relative_path()) break;  // not even the root: nothing to watch
                folder = folder.parent_path();
            }
        }
    }

    int fd_;
    std::vector<std::filesystem::path> paths_;
    std::map<int, std::filesystem::path> folders_;  // watch descriptor -> folder
};

}  // namespace

std::unique_ptr<PresenceSource> OpenUdevPresence(PresenceFault& fault) {
    udev* context = udev_new();
    if (!context) {
        fault = {PresenceFault::NoUdev, errno};
        return nullptr;
    }
    // "udev" delivers events after udev has handled them, when device nodes and links are in
    // place; the filter is set before receiving starts.
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor) udev_monitor_unref(monitor);
        udev_unref(context);
        fault = {PresenceFault::NoUdevMonitor, errno};
        return nullptr;
    }
    // Reads must never wait: the caller has already waited on the descriptor.
    const int fd = udev_monitor_get_fd(monitor);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return std::make_unique<UdevPresence>(context, monitor);
}

std::unique_ptr<PresenceSource> OpenPathPresence(const std::vector<std::string>& paths,
                                                 PresenceFault& fault) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        fault = {PresenceFault::PathsUnwatchable, errno};
        return nullptr;
    }
    // Event paths are built from folder and name, so relative names must be resolved first:
    // "../dev/x" seen from /tmp becomes /dev/x. Symbolic links stay unresolved, so the link itself
    // is watched.
    std::vector<std::filesystem::path> absolute;
    absolute.reserve(paths.size());
    for (const std::string& path : paths)
        absolute.push_back(std::filesystem::absolute(path).lexically_normal());
    return std::make_unique<PathPresence>(fd, std::move(absolute));
}

PortWatcher::PortWatcher(std::vector<std::unique_ptr<PresenceSource>> sources, Snapshot snapshot)
    : sources_(std::move(sources)), snapshot_(std::move(snapshot)) {}

std::vector<int> PortWatcher::Fds() const {
    std::vector<int> fds;
    for (const auto& source : sources_) fds.push_back(source->Fd());
    return fds;
}

PresenceChange PortWatcher::Start() {
    present_.clear();
    return Look();
}

PresenceChange PortWatcher::Update() {
    bool any = false;
    // TakeEvents() stands left of `||` so that every source is drained; the other way round, a
    // later descriptor would stay readable and wake the caller again.
    for (const auto& source : sources_) any = source->TakeEvents() || any;
    return any ? Look() : PresenceChange{};
}

// Both sets are sorted, as set_difference requires. With {a, b} before and {b, c} now, c arrived
// and a left.
PresenceChange PortWatcher::Look() {
    std::set<std::string> now = snapshot_();
    PresenceChange change;
    std::set_difference(now.begin(), now.end(), present_.begin(), present_.end(),
                        std::back_inserter(change.arrived));
    std::set_difference(present_.begin(), present_.end(), now.begin(), now.end(),
                        std::back_inserter(change.left));
    present_ = std::move(now);
    return change;
}

// Forgetting a departed device in `tried_` is what lets it be handed out again after it is plugged
// in anew.
void Arrivals::Take(const PresenceChange& change) {
    for (const std::string& device : change.left) {
        tried_.erase(device);
        waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), device), waiting_.end());
    }
    waiting_.insert(waiting_.end(), change.arrived.begin(), change.arrived.end());
}

std::optional<std::string> Arrivals::Next() {
    while (!waiting_.empty()) {
        std::string device = waiting_.front();
        waiting_.erase(waiting_.begin());
        // A path already tried is dropped here, for instance when a second Start() reports it as
        // arrived again. Waiting() can therefore be true while Next() returns none.
        if (tried_.insert(device).second) return device;
    }
    return std::nullopt;
}

}  // namespace kelvo

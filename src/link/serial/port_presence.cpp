#include "port_presence.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <libudev.h>

namespace kelvo {

namespace {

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

class PathPresence : public PresenceSource {
public:
    explicit PathPresence(int fd) : fd_(fd) {}
    ~PathPresence() override { ::close(fd_); }
    PathPresence(const PathPresence&) = delete;
    PathPresence& operator=(const PathPresence&) = delete;

    int Fd() const override { return fd_; }
    bool TakeEvents() override {
        alignas(inotify_event) char buffer[4096];
        bool any = false;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;  // EAGAIN: drained
            any = true;
        }
        return any;
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<PresenceSource> OpenUdevPresence(Result& why) {
    udev* context = udev_new();
    if (!context) {
        why = Result::Failure("udev is not available");
        return nullptr;
    }
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor) udev_monitor_unref(monitor);
        udev_unref(context);
        why = Result::Failure("the device events cannot be watched (udev monitor)");
        return nullptr;
    }
    // Reads must never wait: the caller has already waited on the descriptor.
    const int fd = udev_monitor_get_fd(monitor);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return std::make_unique<UdevPresence>(context, monitor);
}

std::unique_ptr<PresenceSource> OpenPathPresence(const std::vector<std::string>& paths,
                                                 Result& why) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        std::string text = "the device paths cannot be watched: ";
        text += std::strerror(errno);
        why = Result::Failure(text);
        return nullptr;
    }
    int watched = 0;
    std::vector<std::string> folders;
    for (const std::string& path : paths) {
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        const std::string folder = parent.empty() ? std::string(".") : parent.string();
        if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
        folders.push_back(folder);
        if (::inotify_add_watch(fd, folder.c_str(),
                                IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                    IN_DELETE_SELF | IN_MOVE_SELF) >= 0)
            ++watched;
    }
    if (watched == 0) {
        ::close(fd);
        why = Result::Failure("none of the folders of the named device paths can be watched");
        return nullptr;
    }
    return std::make_unique<PathPresence>(fd);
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
    for (const auto& source : sources_) any = source->TakeEvents() || any;
    return any ? Look() : PresenceChange{};
}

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

}  // namespace kelvo

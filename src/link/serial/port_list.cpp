// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "port_list.h"

#include "com_name.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include <libudev.h>

namespace kelvo {

namespace {

// Lists the computer's serial ports and gives each a COM number tied to its identity.
// SystemSerialDevices gathers candidates from udev and then from the extra paths, dropping
// duplicates by canonical path. PortScanner walks them, has the number table assign the numbers
// and builds the entries shown to the user. Newly assigned numbers wait in a mutex-guarded list
// until SaveNewNumbers hands them to the store.
constexpr const char* kByIdFolder = "/dev/serial/by-id";
constexpr const char* kExtraDescription = "Serial device";

// Resolves symlinks so that two names of one device compare equal. A path that cannot be resolved,
// such as one that no longer exists, comes back unchanged.
std::string CanonicalPath(const std::string& path) {
    std::error_code error;
    const auto canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical.string();
}

// Device path -> its stable by-id name, for the adapters udev names.
std::map<std::string, std::string> StableNames() {
    std::map<std::string, std::string> names;
    std::error_code error;
    // With the error code passed in, a missing folder gives an empty range instead of an
    // exception, and so an empty map.
    for (const auto& entry : std::filesystem::directory_iterator(kByIdFolder, error))
        names[CanonicalPath(entry.path().string())] = entry.path().string();
    return names;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool IsCharacterDevice(const std::string& path) {
    struct stat st {};
    // stat follows symlinks, so a by-id link to a tty passes as well.
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

bool CanOpenNow(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the port
    // from becoming the process's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The kernel makes a node for every 8250 UART slot it reserves; only those with a chip behind
// them report a UART type.
bool IsRealUart(const char* node) {
    const int fd = ::open(node, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct serial{};
    const bool real = ::ioctl(fd, TIOCGSERIAL, &serial) == 0 && serial.type != PORT_UNKNOWN;
    ::close(fd);
    return real;
}

struct SystemPort {
    std::string path;
    std::string description;
    bool hasVendorId = false;
};

// The tty devices udev knows with a device behind them (virtual consoles and ptys have none),
// described by their model as udev names it.
std::vector<SystemPort> UdevSerialPorts() {
    std::vector<SystemPort> ports;
    // The smart pointers drop each udev reference on every return path; `scan`, declared later, is
    // released before the context.
    const std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), udev_unref);
    if (!context) return ports;
    const std::unique_ptr<udev_enumerate, decltype(&udev_enumerate_unref)> scan(
        udev_enumerate_new(context.get()), udev_enumerate_unref);
    if (!scan || udev_enumerate_add_match_subsystem(scan.get(), "tty") < 0 ||
        udev_enumerate_scan_devices(scan.get()) < 0)
        return ports;
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(scan.get()); entry;
         entry = udev_list_entry_get_next(entry)) {
        const std::unique_ptr<udev_device, decltype(&udev_device_unref)> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)),
            udev_device_unref);
        if (!device) continue;
        const char* node = udev_device_get_devnode(device.get());
        udev_device* parent = udev_device_get_parent(device.get());  // owned by the device
        if (!node || !parent) continue;
        const char* driver = udev_device_get_driver(parent);
        // The UART test has to open the node, so it is kept to ports on the serial8250 driver; the
        // others are listed without being opened.
        if (driver && std::strcmp(driver, "serial8250") == 0 && !IsRealUart(node)) continue;
        SystemPort port;
        port.path = node;
        if (const char* model = udev_device_get_property_value(device.get(), "ID_MODEL"))
            port.description = model;
        // udev puts underscores where the model name had spaces: "USB_Serial" is shown as "USB
        // Serial".
        std::replace(port.description.begin(), port.description.end(), '_', ' ');
        const char* vendor = udev_device_get_property_value(device.get(), "ID_VENDOR_ID");
        port.hasVendorId = vendor && *vendor;
        ports.push_back(std::move(port));
    }
    return ports;
}

}  // namespace

std::vector<SerialDevice> SystemSerialDevices::Devices() const {
    const auto stable = StableNames();
    std::vector<SerialDevice> devices;
    std::vector<std::string> seen;
    // The first mention of a device wins, so one found by udev and also named by the user keeps
    // udev's path and description. The canonical path serves only for comparing and for the by-id
    // lookup; the entry keeps the path as given.
    auto add = [&](const std::string& path, const std::string& description, bool usb) {
        const std::string canonical = CanonicalPath(path);
        if (std::find(seen.begin(), seen.end(), canonical) != seen.end()) return;
        seen.push_back(canonical);
        const auto id = stable.find(canonical);
        devices.push_back({path, id == stable.end() ? path : id->second, description, usb});
    };
    for (const SystemPort& port : UdevSerialPorts())
        add(port.path, port.description.empty() ? kExtraDescription : port.description,
            port.hasVendorId);
    // Named devices join only while they are serial-capable device nodes: a file, FIFO or folder
    // named by mistake must not be opened, written to, or given a COM number for good.
    for (const auto& path : extraPaths_)
        if (IsCharacterDevice(path)) add(path, kExtraDescription, false);
    return devices;
}

std::vector<std::string> ExtraPortPaths(const char* colonSeparated,
                                        const std::vector<std::string>& more) {
    std::vector<std::string> paths;
    const std::string list = colonSeparated ? colonSeparated : "";
    std::size_t start = 0;
    while (start <= list.size()) {
        // Without a further colon `find` gives npos, which is cut to the list's size; `start` then
        // passes the end and the loop stops. Empty items are skipped, so "a::b" gives "a" and "b".
        const auto end = std::min(list.find(':', start), list.size());
        if (end > start) paths.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    paths.insert(paths.end(), more.begin(), more.end());
    return paths;
}

std::string PortNameFromFriendlyName(const std::string& friendlyName) {
    std::string name = friendlyName;
    const auto open = friendlyName.find(" (");
    const auto close = friendlyName.find(')');
    // For "Name (COM7)" `open` is 4 and `close` 10, the last character, so four characters from 6
    // are taken: "COM7". An empty name fails on `open` first; its size minus one wraps round to
    // npos and would match `close`.
    if (open != std::string::npos && open > 0 && close == friendlyName.size() - 1 && close > open)
        name = friendlyName.substr(open + 2, close - open - 2);
    return Upper(name);
}

void PortScanner::SaveNewNumbers() {
    std::vector<std::pair<int, std::string>> unsaved;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The list is taken under the lock but written after it is released, so a thread handing
        // out a number never waits for the store. The swap also keeps an entry from being saved
        // twice. Without a store the entries are dropped.
        unsaved.swap(unsaved_);
    }
    if (store_)
        for (const auto& [number, identity] : unsaved) store_->SaveComPort(number, identity);
}

int PortScanner::ListSerialPorts(PortList& list, int test) {
    list.clear();
    for (const SerialDevice& device : source_.Devices()) {
        // Skipped before numbering, so a port that cannot be opened is not given a COM number by
        // this call.
        if (test && !CanOpenNow(device.path)) continue;
        // Must be asked before Assign, while a new identity still has no number (0); afterwards
        // new and known ones would look alike, and new ones would not be queued for saving.
        const bool known = numbers_.NumberOf(device.identity) != 0;
        const int number = numbers_.Assign(device.identity, device.path);
        if (!known) {
            std::lock_guard<std::mutex> lock(mutex_);
            unsaved_.emplace_back(number, device.identity);
        }
        SerialPortInfo info;
        info.devicePath = device.path;
        info.description = device.description;
        info.isUsb = device.isUsb ? 1 : 0;
        info.friendlyName = device.description + " (COM" + std::to_string(number) + ")";
        // The name and number are read back from the friendly name, so the three agree: "USB
        // Serial" with number 7 becomes "USB Serial (COM7)", then "COM7", then 7.
        info.portName = PortNameFromFriendlyName(info.friendlyName);
        info.portNumber = ParseComName(info.portName).value_or(-1);
        list.push_back(info);
    }
    if (std::this_thread::get_id() == owner_) SaveNewNumbers();
    return 1;
}

}  // namespace kelvo

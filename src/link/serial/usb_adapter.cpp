// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "usb_adapter.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace kelvo {

namespace {

constexpr std::size_t kMaxAttributeLength = 126;

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string Parent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A sysfs attribute without its closing newline, or "" when it is missing. Read whole: udev
// matches the whole value, so a serial number holding a newline must not look like its first line.
std::string Attribute(const std::string& folder, const char* name) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::string text;
    char buffer[256];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > 4096) break;
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

bool HexId(const std::string& text) {
    if (text.size() != 4) return false;
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A value udev can match literally once glob characters are escaped: printable ASCII without
// the quote, the backslash (before a closing quote it would escape it), '|' (udev splits
// alternatives on it whatever precedes it), and '$' and '%' (substitution marks elsewhere in a
// rule). Anything else from a device is not matched on.
bool RuleSafe(const std::string& text) {
    if (text.empty() || text.size() > kMaxAttributeLength) return false;
    for (const char c : text)
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\' || c == '|' || c == '$' || c == '%')
            return false;
    return true;
}

// udev matches with fnmatch(): a backslash makes a glob character stand for itself.
std::string MatchLiterally(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '*' || c == '?' || c == '[' || c == ']') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// For the comment line: one line of printable ASCII, whatever the device reported.
std::string CommentSafe(std::string text) {
    if (text.size() > kMaxAttributeLength) text.resize(kMaxAttributeLength);
    for (char& c : text)
        if (c < 0x20 || c > 0x7E) c = '?';
    return text;
}

// USB device names are "1-1.2"; kept to their characters whatever a tree holds.
std::string KernelName(std::string text) {
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':')
            c = '_';
    return text;
}

}  // namespace

AdapterLookup FindUsbAdapter(const std::string& device, const std::string& sysfsRoot) {
    const std::string real = RealPath(device);
    const std::string path = real.empty() ? device : real;
    if (path.rfind("/dev/pts/", 0) == 0 || path == "/dev/ptmx")
        return {std::nullopt, AdapterFault::PseudoTerminal, {}};
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return {std::nullopt, AdapterFault::NoName, {}};
    const std::string classEntry = sysfsRoot + "/class/tty/" + name;
    const std::string deviceFolder = RealPath(classEntry + "/device");
    if (deviceFolder.empty())
        return {std::nullopt, AdapterFault::NotListed, classEntry + "/device"};
    // Up from the serial interface to the USB device that carries the ids.
    const std::string devices = RealPath(sysfsRoot + "/devices");
    if (devices.empty()) return {std::nullopt, AdapterFault::NoDeviceTree, sysfsRoot};
    for (std::string folder = deviceFolder;
         folder.size() > devices.size() && folder.compare(0, devices.size(), devices) == 0;
         folder = Parent(folder)) {
        const std::string vendor = Attribute(folder, "idVendor");
        const std::string productId = Attribute(folder, "idProduct");
        if (vendor.empty() && productId.empty()) continue;
        if (!HexId(vendor) || !HexId(productId))
            return {std::nullopt, AdapterFault::InvalidIds, {}};
        UsbAdapter adapter{name,
                           vendor,
                           productId,
                           Attribute(folder, "serial"),
                           CommentSafe(Attribute(folder, "manufacturer")),
                           CommentSafe(Attribute(folder, "product")),
                           KernelName(folder.substr(folder.rfind('/') + 1))};
        if (!RuleSafe(adapter.serial)) adapter.serial.clear();
        return {adapter, AdapterFault::None, {}};
    }
    return {std::nullopt, AdapterFault::NotUsb, {}};
}

std::string AdapterRuleId(const UsbAdapter& adapter) {
    if (adapter.serial.empty()) {
        std::string path = adapter.usbPath;
        for (char& c : path)
            if (c == ':') c = '_';
        return "usb-" + path;
    }
    std::string id;
    bool changed = adapter.serial.rfind("usb-", 0) == 0;  // the form of an id by place
    for (const char c : adapter.serial) {
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
        id += kept ? c : '_';
        changed = changed || !kept;
    }
    if (!changed) return id;
    // FNV-1a of the raw number: "AB:12", "AB_12" and "AB 12" read alike but stay apart.
    std::uint32_t hash = 2166136261u;
    for (const char c : adapter.serial) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "-%08x", hash);
    return id + tail;
}

std::string UdevRuleFileName(const std::string& ruleId) {
    return std::string(kUdevRulePrefix) + "-" + ruleId + ".rules";
}

std::string UdevRule(const UsbAdapter& a, bool primary) {
    std::string what = a.manufacturer;
    if (!a.product.empty()) what += (what.empty() ? "" : " ") + a.product;
    if (what.empty()) what = "USB serial adapter";
    const std::string link = std::string(kUdevSymlink) + "-" + AdapterRuleId(a);
    std::string rule =
        "# The KelvoTest logger's adapter: " + what + " (" + a.vendorId + ":" + a.productId +
        (a.serial.empty() ? ", at USB " + a.usbPath : ", serial " + a.serial) + ").\n";
    rule +=
        "# Made by kelvo-cli udev-rule. uaccess: the person at this computer may open it;\n"
        "# ModemManager leaves it alone; it appears as /dev/" +
        link + (primary ? " and /dev/" + std::string(kUdevSymlink) : std::string()) + ".\n";
    if (a.serial.empty())
        rule +=
            "# The adapter has no serial number udev can match: it is matched where it is\n"
            "# plugged in.\n";
    rule += "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"" + a.vendorId + "\", ATTRS{idProduct}==\"" +
            a.productId + "\"";
    if (a.serial.empty())
        rule += ", KERNELS==\"" + a.usbPath + "\"";
    else
        rule += ", ATTRS{serial}==\"" + MatchLiterally(a.serial) + "\"";
    rule += ", TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\", SYMLINK+=\"" + link + "\"";
    if (primary) rule += ", SYMLINK+=\"" + std::string(kUdevSymlink) + "\"";
    rule += "\n";
    return rule;
}

}  // namespace kelvo

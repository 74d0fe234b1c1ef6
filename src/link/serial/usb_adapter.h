// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>

namespace kelvo {

// The USB serial adapter behind a serial device, as sysfs describes it. The logger's protocol
// carries no USB identity, so this is the only way to name the adapter in a device rule.
struct UsbAdapter {
    std::string ttyName;    // "ttyUSB0"
    std::string vendorId;   // four hex digits
    std::string productId;  // four hex digits
    std::string serial;     // empty when the adapter has none udev can match literally
    std::string manufacturer;
    std::string product;
    std::string usbPath;  // the USB device's kernel name ("1-1.2"): where it is plugged in
};

// Why a device has no adapter a rule can name; the words are the caller's.
enum class AdapterFault {
    None,
    PseudoTerminal,  // a pseudo-terminal
    NoName,          // the path names no device
    NotListed,       // the system lists no such serial device (`detail`: the entry looked for)
    NoDeviceTree,    // sysfs has no device tree (`detail`: the sysfs root)
    InvalidIds,      // the adapter reports no valid USB ids
    NotUsb,          // the port is not on USB
};

struct AdapterLookup {
    std::optional<UsbAdapter> adapter;
    AdapterFault fault = AdapterFault::None;
    std::string detail;
};

// Finds the adapter behind `device` (a path such as /dev/ttyUSB0 or a /dev/serial/by-id link).
// `sysfsRoot` is "/sys" except in tests. A pseudo-terminal or a port not on USB is refused with
// its reason.
AdapterLookup FindUsbAdapter(const std::string& device, const std::string& sysfsRoot = "/sys");

// What tells this adapter's rule file and link from other adapters', unique per adapter: its
// serial number where that holds only letters, digits, '.' and '-' (and does not start "usb-");
// else the number with every other character made '_' and a short hash of the number as it is;
// for an adapter without a serial number, "usb-" and the USB path.
std::string AdapterRuleId(const UsbAdapter& adapter);

// The udev rule for the adapter: the person at the seat may open it (uaccess, no group and no new
// login needed), ModemManager leaves it alone, and it appears as /dev/kelvo-logger-<id>, and as
// /dev/kelvo-logger too when `primary` (the first adapter given a rule). The serial number is
// matched literally (glob characters escaped); an adapter without one is matched by where it is
// plugged in.
std::string UdevRule(const UsbAdapter& adapter, bool primary);

// "70-kelvo-logger-<id>.rules": numbered before the rules that apply uaccess.
std::string UdevRuleFileName(const std::string& ruleId);
inline constexpr const char* kUdevRulesFolder = "/etc/udev/rules.d";
inline constexpr const char* kUdevRulePrefix = "70-kelvo-logger";
inline constexpr const char* kUdevSymlink = "kelvo-logger";

}  // namespace kelvo

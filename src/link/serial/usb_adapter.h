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
    std::string serial;     // empty when the adapter has none fit for a rule
    std::string manufacturer;
    std::string product;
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

// The udev rule for the adapter: the person at the seat may open it (uaccess, no group and no new
// login needed), ModemManager leaves it alone, and it also appears as /dev/kelvo-logger.
std::string UdevRule(const UsbAdapter& adapter);

// Where --install puts the rule: numbered before the rules that apply uaccess.
inline constexpr const char* kUdevRulePath = "/etc/udev/rules.d/70-kelvo-logger.rules";
inline constexpr const char* kUdevSymlink = "kelvo-logger";

}  // namespace kelvo

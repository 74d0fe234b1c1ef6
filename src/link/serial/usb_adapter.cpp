#include "usb_adapter.h"

#include <cctype>
#include <climits>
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

// The first line of a sysfs attribute, or "" when it is missing.
std::string Attribute(const std::string& folder, const char* name) {
    std::ifstream in(folder + "/" + name);
    std::string line;
    std::getline(in, line);
    return line;
}

bool HexId(const std::string& text) {
    if (text.size() != 4) return false;
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Text that can stand between the quotes of a rule: printable ASCII without quote or backslash.
// Anything else from a device is not matched on, rather than escaped.
bool RuleSafe(const std::string& text) {
    if (text.empty() || text.size() > kMaxAttributeLength) return false;
    for (const char c : text)
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
    return true;
}

// For the comment line: one line of printable ASCII, whatever the device reported.
std::string CommentSafe(std::string text) {
    if (text.size() > kMaxAttributeLength) text.resize(kMaxAttributeLength);
    for (char& c : text)
        if (c < 0x20 || c > 0x7E) c = '?';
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
                           CommentSafe(Attribute(folder, "product"))};
        if (!RuleSafe(adapter.serial)) adapter.serial.clear();
        return {adapter, AdapterFault::None, {}};
    }
    return {std::nullopt, AdapterFault::NotUsb, {}};
}

std::string UdevRule(const UsbAdapter& a) {
    std::string what = a.manufacturer;
    if (!a.product.empty()) what += (what.empty() ? "" : " ") + a.product;
    if (what.empty()) what = "USB serial adapter";
    std::string rule = "# The KelvoTest logger's adapter: " + what + " (" + a.vendorId + ":" +
                       a.productId + (a.serial.empty() ? "" : ", serial " + a.serial) + ").\n";
    rule +=
        "# Made by kelvo-cli udev-rule. uaccess: the person at this computer may open it;\n"
        "# ModemManager leaves it alone; it also appears as /dev/" +
        std::string(kUdevSymlink) + ".\n";
    if (a.serial.empty())
        rule += "# The adapter has no usable serial number: any adapter of this kind matches.\n";
    rule += "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"" + a.vendorId + "\", ATTRS{idProduct}==\"" +
            a.productId + "\"";
    if (!a.serial.empty()) rule += ", ATTRS{serial}==\"" + a.serial + "\"";
    rule += ", TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\", SYMLINK+=\"" +
            std::string(kUdevSymlink) + "\"\n";
    return rule;
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace kelvo::test {

// A sysfs tree as the kernel lays it out for serial ports, with only the parts a device rule
// reads: class/tty/NAME/device links into devices/, and the USB device's attributes above it.
class FakeSysfs {
public:
    // A tty whose interface hangs under a USB device with these attributes (none: not on USB).
    void AddTty(const std::string& name, const std::map<std::string, std::string>& usbAttributes) {
        namespace fs = std::filesystem;
        const fs::path bus = usbAttributes.empty()
                                 ? root_.Path() / "devices/platform/serial8250"
                                 : root_.Path() / "devices/pci0000:00/0000:00:14.0/usb1" /
                                       ("1-" + std::to_string(++usbPorts_));
        const fs::path interface = usbAttributes.empty() ? bus : bus / "1-1:1.0" / name;
        fs::create_directories(interface / "tty" / name);
        for (const auto& [attribute, value] : usbAttributes)
            WriteBytes((bus / attribute).string(), value + "\n");
        const fs::path entry = root_.Path() / "class/tty" / name;
        fs::create_directories(entry);
        fs::create_symlink(interface, entry / "device");
    }
    std::string Root() const { return root_.Path().string(); }
    // Readable by everyone, as the real one is.
    FakeSysfs() { std::filesystem::permissions(root_.Path(), std::filesystem::perms(0755)); }

private:
    TempDir root_;
    int usbPorts_ = 0;
};

}  // namespace kelvo::test

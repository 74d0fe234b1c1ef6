// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <map>
#include <mutex>
#include <string>

#include "serial_port.h"

namespace kelvo {

// COM numbers for Linux devices: each device keeps the number it got when first seen, the lowest
// one free then. Kept in memory here; the settings store persists it. The logger session's thread
// and the window's both use it, so each call is whole under its own lock.
class PortNumberTable : public ComPortResolver {
public:
    // Number of the device with this identity, assigning the lowest free one if it is new.
    int Assign(const std::string& identity, const std::string& devicePath);
    // Records a number read back from the settings; false when it or the identity is taken.
    // Identities are device paths or /dev/serial/by-id links, so either opens the device.
    bool Restore(int number, const std::string& identity);

    std::string DevicePath(int comNumber) const override;
    int NumberOf(const std::string& identity) const;  // 0 when unknown

private:
    int Find(const std::string& identity) const;

    mutable std::mutex mutex_;
    std::map<int, std::string> identities_;     // COM number -> identity
    std::map<std::string, std::string> paths_;  // identity -> current device path
};

}  // namespace kelvo

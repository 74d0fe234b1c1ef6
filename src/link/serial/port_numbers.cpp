// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "port_numbers.h"

namespace kelvo {

int PortNumberTable::Assign(const std::string& identity, const std::string& devicePath) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Find takes no lock itself; calling NumberOf here would lock mutex_ twice on one thread,
    // which std::mutex forbids.
    int number = Find(identity);
    if (number == 0) {
        // With 1 and 3 taken the search stops at 2; 0 is not handed out because it means unknown.
        number = 1;
        while (identities_.count(number)) ++number;
        identities_[number] = identity;
    }
    // Updated for known identities too, so a device returning under another path keeps its number.
    paths_[identity] = devicePath;
    return number;
}

bool PortNumberTable::Restore(int number, const std::string& identity) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (number < 1 || identities_.count(number) || Find(identity) != 0) return false;
    // paths_ stays untouched, so DevicePath answers with the identity until Assign supplies a
    // path.
    identities_[number] = identity;
    return true;
}

std::string PortNumberTable::DevicePath(int comNumber) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto id = identities_.find(comNumber);
    if (id == identities_.end()) return {};
    const auto path = paths_.find(id->second);
    // Not seen in this run: the identity itself (a by-id link or a device path) leads there.
    return path == paths_.end() ? id->second : path->second;
}

int PortNumberTable::NumberOf(const std::string& identity) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return Find(identity);
}

// The caller must hold mutex_. The map is keyed by number, so this scans the values.
int PortNumberTable::Find(const std::string& identity) const {
    for (const auto& [number, known] : identities_)
        if (known == identity) return number;
    return 0;
}

}  // namespace kelvo

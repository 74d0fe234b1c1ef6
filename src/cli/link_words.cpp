// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link_words.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

namespace kelvo::cli {

namespace {

// Built by appending: GCC 12 at -O3 warns falsely about "literal" + std::string.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

}  // namespace

// A zero `error` means the fault has no system reason to add, and the text stays as chosen in the
// switch. With EACCES, NoUdev reads "udev is not available: Permission denied".
std::string PresenceFaultText(const PresenceFault& fault) {
    std::string text;
    switch (fault.kind) {
        case PresenceFault::NoUdev:
            text = "udev is not available";
            break;
        case PresenceFault::NoUdevMonitor:
            text = "the device events cannot be watched (udev monitor)";
            break;
        case PresenceFault::PathsUnwatchable:
            text = "the device paths cannot be watched";
            break;
        case PresenceFault::None:
            // Returns before the error is looked at, so a leftover error number cannot turn "no
            // fault" into a text.
            return {};
    }
    if (fault.error) {
        text += ": ";
        text += std::strerror(fault.error);
    }
    return text;
}

// Unlike the presence texts, these are whole sentences with a full stop. `lookup.detail` is read
// just for NotListed and NoDeviceTree, where it names what was looked for, so a lookup with either
// fault has to fill it in.
std::string AdapterFaultText(const std::string& device, const AdapterLookup& lookup) {
    switch (lookup.fault) {
        case AdapterFault::PseudoTerminal:
            return Join({device, " is a pseudo-terminal, not a USB serial adapter."});
        case AdapterFault::NoName:
            return Join({device, " names no serial device."});
        case AdapterFault::NotListed:
            return Join({device, " is not a serial device that the system lists (no ",
                         lookup.detail, ")."});
        case AdapterFault::NoDeviceTree:
            return Join({"No device tree under ", lookup.detail, "."});
        case AdapterFault::InvalidIds:
            return Join({device, ": the adapter reports no valid USB ids."});
        case AdapterFault::NotUsb:
            return Join({device, " is not on USB: a rule is made only for a USB serial adapter."});
        case AdapterFault::None:
            break;
    }
    // Reached for None, which breaks out of the switch; a caller can take the empty text as
    // "nothing to say".
    return {};
}

}  // namespace kelvo::cli

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link_words.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "core/record_set.h"

namespace kelvo::cli {

namespace {

// Built by appending: GCC 12 at -O3 warns falsely about "literal" + std::string.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

// "COM3,5," as the logger's users have always seen a list of ports.
std::string ComList(const std::vector<int>& numbers) {
    std::string text = "COM";
    for (int n : numbers) {
        text += std::to_string(n);
        text += ',';
    }
    return text;
}

std::string ComName(int number) {
    std::string name = "COM";
    name += std::to_string(number);
    return name;
}

}  // namespace

std::string PermissionHint(const std::string& device) {
    std::string text =
        "You may not use this serial port. To let whoever sits at this computer use the "
        "logger, run in a terminal:\n    sudo kelvo-cli udev-rule --port ";
    text += device;
    text +=
        " --install\nthen plug the logger in again. Or join the \"dialout\" group (sudo "
        "adduser $USER dialout), then log out and in again.";
    return text;
}

std::string ScanFailureText(const ConnectOutcome& outcome) {
    switch (outcome.fault) {
        case ConnectFault::NoPort:
            return "No valid serial port was found, unable to receive!";
        case ConnectFault::OpenFailed: {
            std::string text = Join({"<", ComList(outcome.openFailed), "> Open failed!"});
            if (!outcome.deniedDevice.empty()) {
                text += '\n';
                text += PermissionHint(outcome.deniedDevice);
            }
            return text;
        }
        case ConnectFault::ReadFailed:
            return Join({"Failed to read information from <", ComList(outcome.readFailed), ">!"});
        case ConnectFault::None:
            break;
    }
    return {};
}

std::string NamedPortFailureText(const ConnectOutcome& outcome) {
    const std::string& device = outcome.devicePath;
    const std::string name =
        outcome.portNumber ? Join({ComName(outcome.portNumber), " (", device, ")"}) : device;
    if (outcome.fault == ConnectFault::OpenFailed) {
        std::string text =
            Join({"<", name, "> Open failed!\n", device, ": ", std::strerror(outcome.openError)});
        if (!outcome.deniedDevice.empty()) {
            text += '\n';
            text += PermissionHint(outcome.deniedDevice);
        }
        return text;
    }
    if (outcome.fault == ConnectFault::ReadFailed)
        return Join({"Failed to read information from <", name, ">! (",
                     std::to_string(outcome.linkResult), ": ", LinkResultText(outcome.linkResult),
                     ")"});
    return {};
}

std::string NotAPortText(int number) {
    return Join({"<", ComName(number), "> Open failed!\n", ComName(number),
                 " is not a serial port of this computer."});
}

std::string ClockText(const ClockOutcome& outcome) {
    if (outcome.Ok()) return "Set the time OK";
    return Join({"Communication failure,can not set the time!(",
                 std::to_string(LinkCode(outcome.result)), ")"});
}

std::string DownloadEndText(int result, int linkResult) {
    if (result == kDownloadUserBreak) return "User Break!";
    if (linkResult >= 0) return "Download Error!";
    return Join(
        {"Download Error! (", std::to_string(linkResult), ": ", LinkResultText(linkResult), ")"});
}

std::string NoRecordsText() {
    return "No data record,you cannot download!";
}

std::string CappedText(int records) {
    return Join({"The logger holds ", std::to_string(records), " records; only the first ",
                 std::to_string(kMaxRecords), " can be downloaded."});
}

std::string ConfirmDownloadText(int records) {
    return Join({"Total ", std::to_string(records), " Records.\nAre you sure to download data?"});
}

std::string StopQuestionText() {
    return "Do you want to stop downloading records?";
}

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
            return {};
    }
    if (fault.error) {
        text += ": ";
        text += std::strerror(fault.error);
    }
    return text;
}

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
    return {};
}

std::string LinkResultText(int code) {
    switch (static_cast<LinkResult>(code)) {
        case LinkResult::WriteFailed:
            return "the request could not be written to the port";
        case LinkResult::ShortReply:
            return "no complete reply within the time limit";
        case LinkResult::BadHeader:
            return "the reply does not start like the logger's";
        case LinkResult::BadChecksum:
            return "the reply's checksum does not match";
        default:
            return code >= 0 ? "success" : "unknown failure";
    }
}

}  // namespace kelvo::cli

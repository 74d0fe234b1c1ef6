// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "link/protocol/download_engine.h"
#include "link/serial/port_presence.h"
#include "link/serial/usb_adapter.h"
#include "link/session/connection.h"

// The terminal's words for what the logger session reports.
namespace kelvo::cli {

// A look over every port that found no logger.
std::string ScanFailureText(const ConnectOutcome& outcome);
// The port named with --port that gave no logger: what failed, on which device, and why.
std::string NamedPortFailureText(const ConnectOutcome& outcome);
// COM`number` that this computer does not have.
std::string NotAPortText(int number);
// What follows a refusal for missing rights on `device`: how to get them.
std::string PermissionHint(const std::string& device);
std::string ClockText(const ClockOutcome& outcome);
// The end of a download that did not complete.
std::string DownloadEndText(int result, int linkResult);
std::string NoRecordsText();
std::string CappedText(int records);
std::string ConfirmDownloadText(int records);
std::string StopQuestionText();
// Why device events cannot be watched.
std::string PresenceFaultText(const PresenceFault& fault);
// Why `device` has no adapter a device rule can name.
std::string AdapterFaultText(const std::string& device, const AdapterLookup& lookup);
// A short explanation of a negative link code.
std::string LinkResultText(int code);

}  // namespace kelvo::cli

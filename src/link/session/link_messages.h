// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "connection.h"
#include "link/protocol/download_engine.h"

// What the logger session reports, in words: each sentence written once, in English. The window
// passes its translation of each template (context "kelvo::messages") and shows the sentences in
// its boxes; the terminal prints them as they stand, on one line where it must.
namespace kelvo {

// An English template in the reader's language; null keeps the English.
using MessageWords = std::string (*)(const char* english);

// The messages' templates for the translation tools: the text itself, in its context.
#define KELVO_MESSAGE(context, text) text

// A look over every port that found no logger.
std::string ScanFailureText(const ConnectOutcome& outcome, MessageWords words = nullptr);
// The port named with --port that gave no logger: what failed, on which device, and why.
std::string NamedPortFailureText(const ConnectOutcome& outcome, MessageWords words = nullptr);
// COM`number` that this computer does not have.
std::string NotAPortText(int number, MessageWords words = nullptr);
// What follows a refusal for missing rights on `device`: how to get them.
std::string PermissionHintText(const std::string& device, MessageWords words = nullptr);
std::string ClockText(const ClockOutcome& outcome, MessageWords words = nullptr);
// A link code in words: "success" for 0 and above.
std::string LinkResultText(int code, MessageWords words = nullptr);
// The end of a download that did not complete: "User Break!", or "Download Error!" with the
// link's last outcome in words when it failed, after a line break unless `oneLine`.
std::string DownloadEndText(DownloadResult result, int linkResult, MessageWords words = nullptr,
                            bool oneLine = true);
std::string NoRecordsText(MessageWords words = nullptr);
std::string CappedText(int records, MessageWords words = nullptr);
std::string ConfirmDownloadText(int records, MessageWords words = nullptr);
std::string StopQuestionText(MessageWords words = nullptr);
std::string DownloadingText(MessageWords words = nullptr);

}  // namespace kelvo

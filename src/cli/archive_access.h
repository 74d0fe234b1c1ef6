// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/record_archive.h"
#include "cli_args.h"

// The archive as the commands that change or read it open it.
namespace kelvo::cli {

// The archive at ArchiveLocation(), or null after saying why not. Opened to write, the downloads
// that waited to be added go in first.
std::unique_ptr<RecordArchive> OpenArchiveOrSay(ArchiveAccess access);
// Whether the archive holds the logger; false after naming those it holds.
bool KnownLogger(RecordArchive& archive, const std::string& logger, const char* command,
                 std::vector<ArchivedLogger>* loggers = nullptr);
// Why a change that alters what a view shows is made: --reason, else asked on a terminal; kept
// with the change in the audit trail.
void TakeReason(const ParsedArgs& args, RecordArchive& archive);

}  // namespace kelvo::cli

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "archive/pending_downloads.h"
#include "cli_args.h"
#include "cli_session.h"
#include "core/record_set.h"
#include "core/result.h"

namespace kelvo::cli {

enum class ProgressStyle { Bar, Lines, None };

// Every record of the connected logger, with the progress drawn in `style`; the records only
// when the download is complete. Set the cancel flag to stop it: without a terminal that stops
// at once and nothing is kept.
DownloadOutcome RunTransfer(CliSession& session, ProgressStyle style, bool interactive);
std::atomic<int>& CancelFlag();

// Writes the record file; on failure says why and keeps the records in a rescue file.
bool SaveRecords(const RecordSet& set, const std::string& path);
// A record file not written: why, and where the records were kept instead.
void SayNotSaved(const std::string& path, const Result& written, const std::string& rescued,
                 const Result& rescue);
// The archive's name for the logger on `device`: --logger, else the name confirmed for its
// adapter, else the adapter's, else the file's.
std::string LoggerName(const ParsedArgs& args, const std::string& device, const std::string& file);
// Adds the records to the archive; a failure is said, the saved file stands, and the download
// waits to be added later.
void AddToArchive(const RecordSet& set, const std::string& logger, bool quiet);
// What became of adding a download to the archive at `location`.
void SayArchived(const ArchivedDownload& done, const std::string& location,
                 const std::string& logger, bool quiet);

}  // namespace kelvo::cli

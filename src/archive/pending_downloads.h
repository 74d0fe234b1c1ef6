// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

#include "record_archive.h"

namespace kelvo {

// Downloads that could not be added to the archive when they were made (a busy file, a server
// away) wait here whole, in $XDG_DATA_HOME/kelvo/pending, and are added at the next chance: a
// download is never left out of the history because the archive was not there at that moment.
std::string PendingFolder();
Result QueuePendingDownload(const std::string& logger, std::string_view bytes);
int PendingDownloadCount();

// Adds every waiting download; those the archive now holds leave the queue. A download it
// refuses stays, and the first reason is kept.
struct PendingOutcome {
    int added = 0;
    int left = 0;
    Result failure;
};
PendingOutcome AddPendingDownloads(RecordArchive& archive);

}  // namespace kelvo

namespace kelvo {

// After a download: adds it to the archive at `location`, after what already waits; when the
// archive cannot take it now, it waits in the queue instead. The one way the window, download
// and watch hand a download to the archive.
struct ArchivedDownload {
    Result result;  // of adding it now
    ImportReport report;
    bool queued = false;  // it waits to be added
    Result queueFailure;  // it could not even wait: the record file is all there is
    PendingOutcome earlier;
};
ArchivedDownload ArchiveDownload(const std::string& location, const std::string& logger,
                                 const RecordSet& set);

}  // namespace kelvo

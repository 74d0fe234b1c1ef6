// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "record_archive.h"

namespace kelvo {

// Downloads that could not be added to the archive when they were made (a busy file, a server
// away) wait here whole, in $XDG_DATA_HOME/kelvo/pending, and are added at the next chance: a
// download is never left out of the history because the archive was not there at that moment.
std::string PendingFolder();
// Queues a download; `stem` (when given) is the name it waits under, for DropPendingDownload.
Result QueuePendingDownload(const std::string& logger, std::string_view bytes,
                            std::string* stem = nullptr);
// Takes a download out of the queue once the archive holds it.
void DropPendingDownload(const std::string& stem);
int PendingDownloadCount();

// Adds every waiting download; those the archive now holds leave the queue. A download it
// refuses stays, and the first reason is kept. An entry that is no waiting download (a folder, a
// FIFO, a link, a device, a file too large for a record file, bytes that are no record file) is
// moved aside to PendingFolder()/set-aside, said, and never stops the others: only regular files
// of a record file's size are read, without following links and without waiting. `skip` names a
// waiting download the caller adds itself.
struct PendingOutcome {
    int added = 0;
    int left = 0;
    Result failure;
    int setAside = 0;
    Result setAsideWhy;  // the first entry's
};
PendingOutcome AddPendingDownloads(RecordArchive& archive, const std::string& skip = {});

}  // namespace kelvo

namespace kelvo {

// After a download: puts it in the queue, adds it to the archive at `location` after what already
// waits, and takes it out of the queue only once the archive holds it, so that nothing between
// saving and archiving (a kill, a signal, a lost display) can lose it. The one way the window,
// download and watch hand a download to the archive; it throws nothing. `queued` is called once the
// download waits in the queue (or could not), before the archive, which may not answer, is opened.
struct ArchivedDownload {
    Result result;  // of adding it now
    ImportReport report;
    bool queued = false;  // it waits to be added
    Result queueFailure;  // it could not even wait: the record file is all there is
    PendingOutcome earlier;
};
ArchivedDownload ArchiveDownload(const std::string& location, const std::string& logger,
                                 const RecordSet& set,
                                 const std::function<void()>& queued = nullptr);

}  // namespace kelvo

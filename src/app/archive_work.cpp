// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "archive_work.h"

namespace kelvo {

std::atomic<int>& ArchiveWorkRunning() {
    static std::atomic<int> running{0};
    return running;
}

ArchiveListing ListArchive(const std::string& location) {
    ArchiveListing listing;
    listing.archive = OpenRecordArchive(location, ArchiveAccess::Read, listing.why);
    if (listing.archive) listing.why = listing.archive->Loggers(listing.loggers);
    // A logger known only by its zone (Set Time) has nothing to open yet.
    std::erase_if(listing.loggers, [](const ArchivedLogger& l) { return l.imports == 0; });
    return listing;
}

}  // namespace kelvo

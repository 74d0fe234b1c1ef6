// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "archive_work.h"

#include <chrono>

namespace kelvo {

namespace {

std::atomic<int> downloadsBeingKept{0};

}  // namespace

KeepingDownload::KeepingDownload() {
    downloadsBeingKept.fetch_add(1);
}

KeepingDownload::~KeepingDownload() {
    Kept();
}

void KeepingDownload::Kept() {
    if (!kept_.exchange(true)) downloadsBeingKept.fetch_sub(1);
}

bool WaitUntilDownloadsKept(int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (downloadsBeingKept.load() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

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

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "archive_work.h"

#include <chrono>

#include "view/view_prompts.h"

namespace kelvo {

namespace {

// Counts work that matters when the program ends, and lists the archive for the dialogs. Each
// KeepingDownload holds one unit of this count until it is kept or destroyed, and
// WaitUntilDownloadsKept polls the count. ArchiveWorkRunning is a separate count, moved by
// RunArchiveWork, through which WithArchiveListing runs ListArchive.
std::atomic<int> downloadsBeingKept{0};

}  // namespace

KeepingDownload::KeepingDownload() {
    downloadsBeingKept.fetch_add(1);
}

KeepingDownload::~KeepingDownload() {
    Kept();
}

void KeepingDownload::Kept() {
    // exchange returns the old value, so a Kept call followed by the destructor lowers the count
    // once, not twice.
    if (!kept_.exchange(true)) downloadsBeingKept.fetch_sub(1);
}

bool WaitUntilDownloadsKept(int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (downloadsBeingKept.load() > 0) {
        // Tested only while something waits, so a limit of 0 still gives true when the count is
        // zero.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::atomic<int>& ArchiveWorkRunning() {
    static std::atomic<int> running{0};
    return running;
}

ArchiveListing ListArchive(const std::string& location, bool withoutDownloads) {
    ArchiveListing listing;
    listing.archive = OpenRecordArchive(location, ArchiveAccess::Read, listing.why);
    // why keeps the opening error when there is no archive, otherwise the outcome of listing the
    // loggers.
    if (listing.archive) listing.why = listing.archive->Loggers(listing.loggers);
    // A logger known only by its zone (Set Time) has nothing to open yet.
    if (!withoutDownloads)
        std::erase_if(listing.loggers, [](const ArchivedLogger& l) { return l.imports == 0; });
    return listing;
}

void WithArchiveListing(QWidget* owner, ViewPrompts& prompts, bool withoutDownloads,
                        const std::function<void(ArchiveListing&)>& listed) {
    const std::string location = ArchiveLocation();
    RunArchiveWork<ArchiveListing>(
        owner, QCoreApplication::translate("kelvo::ArchiveDialog", "Opening the archive..."),
        [location, withoutDownloads] { return ListArchive(location, withoutDownloads); },
        [&prompts, location, listed](ArchiveListing& listing) {
            // Tested before the empty list, since an archive that failed to open has no loggers
            // either and would be reported as merely empty.
            if (!listing.why) {
                prompts.ShowWarning(
                    QCoreApplication::translate("kelvo::ArchiveDialog",
                                                "The archive %1 cannot be opened:\n%2")
                        .arg(QString::fromStdString(ShownLocation(location)),
                             QString::fromStdString(listing.why.Reason()))
                        .toStdString());
                return;
            }
            if (listing.loggers.empty()) {
                prompts.ShowInformation(
                    QCoreApplication::translate("kelvo::ArchiveDialog",
                                                "The archive holds no records yet.")
                        .toStdString());
                return;
            }
            listed(listing);
        });
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>

#include "core/record_set.h"
#include "core/result.h"
#include "pending_downloads.h"

// The one after-download workflow for a download taken without a dialog (a logger plugged in,
// kelvo-cli watch): saved under the name pattern in the record folder, never over another file;
// kept in a private rescue file when it cannot be saved; then added to the archive, or left
// waiting for it. The report beside the file is the caller's next step (WriteReportBeside), and
// the window and the CLI each say what happened in their own words.
namespace kelvo {

struct CollectPlan {
    std::string folder;   // the record folder
    std::string pattern;  // the file name pattern ({logger}, {first}, {last})
    std::string logger;   // the logger's name: in the file name and the archive
    bool archive = false;
    std::string archiveLocation;  // used when `archive`
};

struct CollectedDownload {
    std::string path;       // where the record file was (or was to be) written
    Result saved;           // of writing it
    std::string rescued;    // where the records were kept when it could not be written
    Result rescue;          // of keeping them there
    bool archived = false;  // the archive step ran
    ArchivedDownload archive;
};

// Runs the workflow; safe on any thread (it touches no window). `kept` is called once the download
// is saved or rescued, and waits in the archive's queue when it is to be archived: from then on
// only the archive, which may not answer, is left.
CollectedDownload CollectDownload(const RecordSet& set, const CollectPlan& plan,
                                  const std::function<void()>& kept = nullptr);

}  // namespace kelvo

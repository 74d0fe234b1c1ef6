// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "collected_download.h"

#include "core/paths.h"
#include "core/record_file.h"
#include "core/rescue_file.h"

namespace kelvo {

CollectedDownload CollectDownload(const RecordSet& set, const CollectPlan& plan,
                                  const std::function<void()>& kept) {
    CollectedDownload done;
    const auto first = static_cast<std::uint32_t>(set.records[0].time);
    const auto last = static_cast<std::uint32_t>(set.records[set.recordCount - 1].time);
    done.path = UnusedPath(plan.folder, AutoSaveName(plan.pattern, plan.logger, first, last));
    done.saved = WriteRecordFile(done.path, set);
    if (!done.saved) {
        // A download is never lost: it is kept where only this user can reach it.
        done.rescue = WriteRescueFile(set, done.rescued);
        if (kept) kept();
        return done;
    }
    if (plan.archive) {
        done.archived = true;
        done.archive = ArchiveDownload(plan.archiveLocation, plan.logger, set, kept);
    } else if (kept) {
        kept();
    }
    return done;
}

}  // namespace kelvo

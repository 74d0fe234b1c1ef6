// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "archive_access.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "archive/archive_history.h"
#include "archive/pending_downloads.h"
#include "cli_output.h"

namespace kelvo::cli {

// Gives the commands their way into the archive: opening it, checking a logger's name against it
// and attaching the reason for a change. OpenArchiveOrSay comes first, since the other two work on
// the archive it returns. Opening to write also drains the queue of waiting downloads before the
// caller gets the archive, so its own changes come after them.
std::unique_ptr<RecordArchive> OpenArchiveOrSay(ArchiveAccess access) {
    Result why;
    const std::string location = ArchiveLocation();
    auto archive = OpenRecordArchive(location, access, why);
    if (!archive) {
        SayFault("archive", ShownLocation(location), "cannot be opened", why.Reason());
        return nullptr;
    }
    if (access == ArchiveAccess::Write && archive->Writable()) {
        // Downloads that could not be added before go in first, oldest questions answered.
        const PendingOutcome pending = AddPendingDownloads(*archive);
        if (pending.added) Say("%d waiting download(s) were added to the archive\n", pending.added);
        if (pending.left)
            Say("%d download(s) still wait to be added: %s\n", pending.left,
                pending.failure.Reason().c_str());
        if (pending.setAside)
            Say("%d entry(s) of the archive's queue were set aside: %s\n", pending.setAside,
                pending.setAsideWhy.Reason().c_str());
    }
    return archive;
}

// True does not prove that the logger exists, because a failed read of the list gives true as
// well. A caller that passes `loggers` keeps the list that was read, empty after a failed read.
bool KnownLogger(RecordArchive& archive, const std::string& logger, const char* command,
                 std::vector<ArchivedLogger>* loggers) {
    std::vector<ArchivedLogger> own;
    std::vector<ArchivedLogger>& listed = loggers ? *loggers : own;
    if (!archive.Loggers(listed)) {
        listed.clear();
        return true;  // the command's own read says what is wrong
    }
    std::string names;
    for (const ArchivedLogger& l : listed) {
        if (l.name == StorableLoggerName(logger)) return true;
        names += (names.empty() ? "" : ", ") + WithControlsEscaped(l.name);
    }
    Say("kelvo-cli %s: the archive holds no logger '%s' (%s)\n", command,
        WithControlsEscaped(logger).c_str(),
        names.empty() ? "it holds none yet" : ("it holds: " + names).c_str());
    return false;
}

void TakeReason(const ParsedArgs& args, RecordArchive& archive) {
    std::string reason = args.Value("reason");
    // The question is put only when standard input is a terminal, so a script is never held up by
    // it. At end of input the reason stays empty and is passed on so.
    if (reason.empty() && ::isatty(STDIN_FILENO) != 0) {
        std::fprintf(stderr, "Why is this change made? (kept in the audit trail) ");
        std::fflush(stderr);
        std::getline(std::cin, reason);
    }
    archive.SetReason(reason);
}

}  // namespace kelvo::cli

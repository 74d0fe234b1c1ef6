// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pending_downloads.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/paths.h"
#include "core/record_file.h"
#include "core/safe_file.h"
#include "core/sha256.h"

namespace kelvo {

namespace {

// Keeps downloads the archive could not take as pairs of files in one folder, and offers them to
// the archive again later. ArchiveDownload drives it: it opens the archive, adds what waits, then
// adds the new download, and queues that one if any step for it failed. The .logger file marks an
// entry as waiting, so it is written last and removed first; a .CRec file alone is not seen as a
// download. The folder is the only shared state.
constexpr std::string_view kBytesEnding = ".CRec";
constexpr std::string_view kLoggerEnding = ".logger";

std::vector<std::string> WaitingStems() {
    std::vector<std::string> stems;
    // A folder that cannot be opened, such as one not made yet, means that nothing waits.
    DIR* dir = ::opendir(PendingFolder().c_str());
    if (!dir) return stems;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The strict comparison skips a file named just ".logger", which would give an empty stem.
        if (name.size() > kLoggerEnding.size() &&
            name.compare(name.size() - kLoggerEnding.size(), kLoggerEnding.size(), kLoggerEnding) ==
                0)
            stems.push_back(name.substr(0, name.size() - kLoggerEnding.size()));
    }
    ::closedir(dir);
    return stems;
}

bool ReadWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

std::string PendingFolder() {
    return KelvoDataFolder() + "/pending";
}

Result QueuePendingDownload(const std::string& logger, std::string_view bytes) {
    const std::string folder = PendingFolder();
    if (!MakeFolders(folder)) return Result::SystemError(errno);
    // Named by logger and content: the same download queued twice waits once.
    const std::string stem =
        folder + "/" + Sha256Hex(std::string(logger) + '\n' + std::string(bytes));
    if (Result kept = WriteFileSafely(stem + std::string(kBytesEnding), bytes.data(), bytes.size());
        !kept)
        return kept;
    // The name last: a download is waiting only once its bytes are whole.
    return WriteFileSafely(stem + std::string(kLoggerEnding), logger.data(), logger.size());
}

int PendingDownloadCount() {
    return static_cast<int>(WaitingStems().size());
}

PendingOutcome AddPendingDownloads(RecordArchive& archive) {
    PendingOutcome outcome;
    const std::string folder = PendingFolder();
    // A record set has room for the largest download, so it is kept off the stack and reused for
    // every entry.
    auto set = std::make_unique<RecordSet>();
    for (const std::string& stem : WaitingStems()) {
        std::string base = folder;
        base += '/';
        base += stem;
        std::string logger, bytes;
        Result done = Result::Ok();
        if (!ReadWhole(base + std::string(kLoggerEnding), logger) ||
            !ReadWhole(base + std::string(kBytesEnding), bytes))
            done = Result::Failure("A waiting download in " + folder + " cannot be read");
        // Each step runs only if the one before succeeded, so Import never sees a set that failed
        // to parse.
        if (done) done = ParseRecordImage(bytes, set.get());
        ImportReport report;
        if (done) done = archive.Import(logger, *set, bytes, report);
        // A failed entry keeps both files for the next attempt, and the loop goes on so that it
        // does not hold up the others. After success the marker is removed first: if the program
        // stops in between, what remains no longer counts as waiting.
        if (!done) {
            ++outcome.left;
            if (outcome.failure) outcome.failure = done;
            continue;
        }
        ::unlink((base + std::string(kLoggerEnding)).c_str());
        ::unlink((base + std::string(kBytesEnding)).c_str());
        ++outcome.added;
    }
    return outcome;
}

}  // namespace kelvo

namespace kelvo {

ArchivedDownload ArchiveDownload(const std::string& location, const std::string& logger,
                                 const RecordSet& set) {
    ArchivedDownload done;
    // The opener must set a failure whenever it returns null, because the test of done.result
    // below is all that guards the use of the archive.
    auto archive = OpenRecordArchive(location, ArchiveAccess::Write, done.result);
    // An archive can open for reading although writing was asked for. Turning that into a failure
    // sends the download to the queue.
    if (archive && !archive->Writable())
        done.result = Result::Failure(
            "The archive is open for reading only: adding needs write "
            "access to it");
    if (done.result) {
        // Entries that fail here are reported in earlier and do not stop the new download from
        // being added.
        done.earlier = AddPendingDownloads(*archive);
        done.result = archive->Import(logger, set, {}, done.report);
    }
    if (!done.result) {
        // Holds the outcome of queueing even when it succeeds, which is why queued is taken from
        // its ok. The result of the attempt to add stays a failure either way.
        done.queueFailure = QueuePendingDownload(logger, RecordImageBytes(set));
        done.queued = done.queueFailure.ok;
    }
    return done;
}

}  // namespace kelvo

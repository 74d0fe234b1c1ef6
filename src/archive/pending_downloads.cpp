// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pending_downloads.h"

#include <dirent.h>
#include <fcntl.h>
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

// Keeps downloads on disk until the archive holds them. An entry is two files of one stem, the
// record bytes and the logger's name; the name file makes it count as waiting, so it is written
// last and removed first. ArchiveDownload queues the new download, opens the archive, has
// AddPendingDownloads add what waited before, imports its own and drops its entry on success.
// Entries that cannot be read or parsed are renamed into a subfolder so that the rest can go on.
constexpr std::string_view kBytesEnding = ".CRec";
constexpr std::string_view kLoggerEnding = ".logger";

// Finds entries by their name files alone, in the order readdir gives; bytes without a name file
// are passed over. A missing folder means nothing waits.
std::vector<std::string> WaitingStems() {
    std::vector<std::string> stems;
    DIR* dir = ::opendir(PendingFolder().c_str());
    if (!dir) return stems;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Strictly longer, so that a file called just .logger gives no empty stem, which
        // DropPendingDownload would ignore.
        if (name.size() > kLoggerEnding.size() &&
            name.compare(name.size() - kLoggerEnding.size(), kLoggerEnding.size(), kLoggerEnding) ==
                0)
            stems.push_back(name.substr(0, name.size() - kLoggerEnding.size()));
    }
    ::closedir(dir);
    return stems;
}

constexpr std::size_t kLongestLoggerName = 4096;
// A folder inside the queue; its name lacks the .logger ending, so WaitingStems never takes it for
// an entry.
constexpr const char* kSetAside = "set-aside";

// A waiting entry's contents: only a regular file no larger than `limit`, opened without
// following a link and without waiting on a FIFO or device; why not otherwise.
Result ReadEntry(const std::string& path, std::size_t limit, std::string& text) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Result::SystemError(errno);
    struct stat st {};
    Result done = Result::Ok();
    // Asked of the open descriptor, so the type and size belong to the very file read below, even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        done = Result::SystemError(errno);
    else if (!S_ISREG(st.st_mode))
        done = Result::Failure("it is not a regular file");
    else if (static_cast<std::uint64_t>(st.st_size) > limit)
        done = Result::Failure("it is larger than a waiting download can be");
    // The size seen by fstat fixes how much is read: read may return less at a time, and an end
    // before that size fails the entry.
    if (done) {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got != text.size()) done = Result::Failure("it could not be read whole");
    }
    ::close(fd);
    return done;
}

// Moves an entry's two names out of the queue, kept for whoever wants to look at them.
void SetAside(const std::string& folder, const std::string& stem) {
    const std::string aside = folder + "/" + kSetAside;
    ::mkdir(aside.c_str(), 0700);
    // The name file moves first: if the second rename does not happen, the entry has still left
    // the queue. A rename replaces a file of the same name set aside before.
    for (std::string_view ending : {kLoggerEnding, kBytesEnding}) {
        std::string from = folder, to = aside;
        for (std::string* path : {&from, &to}) {
            *path += '/';
            *path += stem;
            *path += ending;
        }
        ::rename(from.c_str(), to.c_str());
    }
}

std::string SetAsideWords(const std::string& folder, const std::string& stem, const Result& why) {
    std::string words = "The entry ";
    words += stem;
    words += " in ";
    words += folder;
    words += " is no waiting download (";
    words += why.Reason();
    words += "); it was moved to ";
    words += folder;
    words += '/';
    words += kSetAside;
    return words;
}

}  // namespace

std::string PendingFolder() {
    return KelvoDataFolder() + "/pending";
}

Result QueuePendingDownload(const std::string& logger, std::string_view bytes, std::string* stem) {
    const std::string folder = PendingFolder();
    if (!MakeFolders(folder)) return Result::SystemError(errno);
    // Named by logger and content: the same download queued twice waits once.
    const std::string name = Sha256Hex(std::string(logger) + '\n' + std::string(bytes));
    const std::string base = folder + "/" + name;
    if (Result kept = WriteFileSafely(base + std::string(kBytesEnding), bytes.data(), bytes.size());
        !kept)
        return kept;
    // The name last: a download is waiting only once its bytes are whole.
    Result named = WriteFileSafely(base + std::string(kLoggerEnding), logger.data(), logger.size());
    // The stem is handed out only when both files are written; otherwise the caller's string stays
    // as it was.
    if (named && stem) *stem = name;
    return named;
}

void DropPendingDownload(const std::string& stem) {
    // ArchiveDownload passes an empty stem when queueing failed; there is nothing to remove then.
    if (stem.empty()) return;
    const std::string base = PendingFolder() + "/" + stem;
    // The name first: without it the bytes no longer wait.
    ::unlink((base + std::string(kLoggerEnding)).c_str());
    ::unlink((base + std::string(kBytesEnding)).c_str());
}

int PendingDownloadCount() {
    return static_cast<int>(WaitingStems().size());
}

PendingOutcome AddPendingDownloads(RecordArchive& archive, const std::string& skip) {
    PendingOutcome outcome;
    const std::string folder = PendingFolder();
    auto set = std::make_unique<RecordSet>();
    for (const std::string& stem : WaitingStems()) {
        if (stem == skip) continue;
        std::string name = folder, bytesName;
        name += '/';
        name += stem;
        bytesName = name;
        name += kLoggerEnding;
        bytesName += kBytesEnding;
        std::string logger, bytes;
        // Each step runs only if the one before succeeded, so `entry` ends with the first reason.
        Result entry = ReadEntry(name, kLongestLoggerName, logger);
        if (entry) entry = ReadEntry(bytesName, kLargestRecordFile, bytes);
        if (entry) entry = ParseRecordImage(bytes, set.get());
        if (!entry) {
            // Not a download that can ever be added: out of the way of those that can.
            SetAside(folder, stem);
            if (outcome.setAside++ == 0)
                outcome.setAsideWhy = Result::Failure(SetAsideWords(folder, stem, entry));
            continue;
        }
        ImportReport report;
        const Result done = archive.Import(logger, *set, bytes, report);
        if (!done) {
            ++outcome.left;
            // A Result is true while it holds no failure, so this keeps the first refusal and
            // ignores later ones.
            if (outcome.failure) outcome.failure = done;
            continue;
        }
        // Dropped only now: a stop between the import and this line leaves an entry that is
        // offered to the archive again.
        DropPendingDownload(stem);
        ++outcome.added;
    }
    return outcome;
}

}  // namespace kelvo

namespace kelvo {

ArchivedDownload ArchiveDownload(const std::string& location, const std::string& logger,
                                 const RecordSet& set, const std::function<void()>& queued) {
    ArchivedDownload done;
    try {
        // Waiting first: whatever happens from here on, the download is not lost.
        std::string stem;
        const std::string bytes = RecordImageBytes(set);
        // A failure here does not end the work: the archive may still take the download. It is
        // reported only if adding fails as well.
        const Result waiting = QueuePendingDownload(logger, bytes, &stem);
        if (queued) queued();
        auto archive = OpenRecordArchive(location, ArchiveAccess::Write, done.result);
        if (archive && !archive->Writable())
            done.result = Result::Failure(
                "The archive is open for reading only: adding needs write "
                "access to it");
        if (done.result) {
            // What waited goes first; the stem keeps this download from being imported there and
            // again below.
            done.earlier = AddPendingDownloads(*archive, stem);
            done.result = archive->Import(logger, set, bytes, done.report);
        }
        if (done.result) {
            DropPendingDownload(stem);
        } else {
            done.queueFailure = waiting;
            done.queued = waiting.ok;
        }
    } catch (const std::exception& e) {
        // Nothing leaves an archive worker: the window's thread and watch go on.
        done.result = Result::Failure(std::string("The archive step failed: ") + e.what());
    }
    return done;
}

}  // namespace kelvo

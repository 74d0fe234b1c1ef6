// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rescue_file.h"

#include "paths.h"
#include "record_file.h"
#include "safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace kelvo {

namespace {

// Writes a record set to a new file with a timestamped, random name and reports where it went.
// WriteRescueFile tries the state folder first and accepts it only if PrivateFolder approves. If
// that folder is unusable or the write there fails, it makes a fresh temporary folder and tries
// again. WriteInto does the writing for both and removes its file on failure, so a failed attempt
// leaves no partial file.
constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kGroupOrOtherWrite = 022;
constexpr int kSuffixLength = 5;  // ".CRec"

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    // A relative value counts as unset, so the rescue folder never depends on the working
    // directory.
    return value && *value == '/' ? value : std::string();
}

// A folder that exists, is a real folder (not a link), belongs to us and nobody else may write.
bool PrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & kGroupOrOtherWrite) == 0;
}

// Creates each missing level privately; true when the last one is private.
bool MakePrivateFolders(const std::string& path) {
    return MakeFolders(path, kPrivateFolder) && PrivateFolder(path);
}

std::string StateRescueFolder() {
    std::string state = Env("XDG_STATE_HOME");
    if (state.empty()) {
        const std::string home = Env("HOME");
        if (home.empty()) return {};
        state = home + "/.local/state";
    }
    return state + "/kelvo/rescue";
}

Result WriteInto(const std::string& folder, const RecordSet& set, std::string& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string pattern = folder + "/kelvo-rescue-" + stamp + "-XXXXXX.CRec";
    // mkostemps fills in the X's before the five-character suffix and creates the file
    // exclusively, so an existing file is never reused.
    const int fd = ::mkostemps(pattern.data(), kSuffixLength, O_CLOEXEC);
    if (fd < 0) return Result::SystemError(errno);
    const std::string image = RecordImageBytes(set);  // sealed in the file, not in the set
    Result written = WriteAll(fd, image.data(), image.size());
    if (written && ::fsync(fd) != 0) written = Result::SystemError(errno);
    // The descriptor is closed even after a failed write, but an earlier error is kept as the
    // reason.
    if (::close(fd) != 0 && written) written = Result::SystemError(errno);
    if (!written) {
        ::unlink(pattern.c_str());
        return written;
    }
    path = pattern;
    return written;
}

}  // namespace

Result WriteRescueFile(const RecordSet& set, std::string& path) {
    // ENOENT also marks that no write was tried, in which case a failure to make the temporary
    // folder supplies the reason below.
    Result last = Result::SystemError(ENOENT);
    const std::string state = StateRescueFolder();
    if (!state.empty() && MakePrivateFolders(state)) {
        last = WriteInto(state, set, path);
        if (last) return last;
    }
    const std::string temp = MakeTemporaryFolder("kelvo-rescue");
    if (temp.empty()) return last.error == ENOENT ? Result::SystemError(errno) : last;
    last = WriteInto(temp, set, path);
    // rmdir needs an empty folder; WriteInto has already unlinked its file.
    if (!last) ::rmdir(temp.c_str());
    return last;
}

}  // namespace kelvo

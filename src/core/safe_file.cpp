// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "paths.h"
#include "utf8.h"

namespace kelvo {

namespace {

// Replaces a file in one step: the bytes go to a temporary file beside the target, which is
// renamed over it once they are on disk. The order is Create, then Write and perhaps SetMode, then
// Commit; without a Commit, the destructor removes the temporary file. The first failure is kept
// in status_, discards the temporary file and makes later calls fail. CheckSaveTarget tests a
// target in advance without writing.
constexpr mode_t kDefaultFileMode = 0666;
constexpr mode_t kFallbackUmask = 022;
constexpr mode_t kAnyWriteBit = 0222;
constexpr int kMaxLinkHops = 40;  // the kernel's own limit
constexpr std::size_t kNameMax = NAME_MAX;
constexpr const char* kTempSuffix = ".XXXXXX";

// The process umask, read without changing it (umask() would race with other threads).
mode_t CurrentUmask() {
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return kFallbackUmask;
    char line[256];
    mode_t mask = kFallbackUmask;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "Umask:", 6) == 0) {
            // The kernel prints the mask in octal: "0022" must become 022, not decimal 22.
            mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
            break;
        }
    }
    std::fclose(status);
    return mask;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // Keeps the trailing slash so that a name can be appended directly; a bare name gives an empty
    // folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The temporary name beside the target: ".NAME.XXXXXX", with NAME cut (on a character boundary)
// so that a target name of the full 255 bytes still gives a legal temporary name.
std::string TempPattern(const std::string& target) {
    // 255 - 1 for the dot - 7 for ".XXXXXX" leaves 247 bytes for the name.
    const std::size_t room = kNameMax - 1 - std::strlen(kTempSuffix);
    return FolderOf(target) + "." + Utf8Prefix(FileBaseName(target).name, room) + kTempSuffix;
}

Result NotRegular(mode_t mode) {
    if (S_ISDIR(mode)) return Result::SystemError(EISDIR);
    if (S_ISFIFO(mode)) return Result::Failure("It is a FIFO, not a regular file", EINVAL);
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Result::Failure("It is a device, not a regular file", EINVAL);
    if (S_ISSOCK(mode)) return Result::Failure("It is a socket, not a regular file", EINVAL);
    return Result::Failure("It is not a regular file", EINVAL);
}

// A write-protected file is refused as cp refuses it; root, whom modes do not stop, is still
// stopped by a file that nobody may write.
Result CheckWritable(const std::string& path, const struct stat& st) {
    if (::geteuid() == 0)
        return (st.st_mode & kAnyWriteBit) ? Result::Ok() : Result::SystemError(EACCES);
    // AT_EACCESS asks for the effective user, the one the writes will run as; plain access would
    // ask for the real user.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return Result::SystemError(errno);
    return Result::Ok();
}

// A folder anyone may add to but only owners may clear, such as the temporary folder: what lies
// there may have been put there by someone else to catch a writer.
bool IsSharedFolder(const struct stat& folder) {
    return S_ISDIR(folder.st_mode) && (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
}

// What lies in `path` belongs to the writer or to the folder's owner, or the folder is not a
// shared one. The kernel applies this to links (protected_symlinks) and to files opened for
// writing (protected_regular) even for root; here it holds whatever the system's setting, since a
// rename over the file would otherwise pass where opening it would not.
Result CheckSharedFolderOwner(const std::string& path, const struct stat& entry, bool link) {
    const std::string folder = FolderOf(path).empty() ? std::string(".") : FolderOf(path);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !IsSharedFolder(st)) return Result::Ok();
    if (entry.st_uid == ::geteuid() || entry.st_uid == st.st_uid) return Result::Ok();
    return Result::Failure(link ? "It is a link that someone else put in a shared folder; it is "
                                  "not followed"
                                : "It belongs to someone else in a shared folder",
                           EACCES);
}

// Follows a chain of symlinks to the path it ends at, which need not exist.
Result FollowLinks(const std::string& path, std::string& resolved) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            resolved = current;
            return Result::Ok();
        }
        if (Result owner = CheckSharedFolderOwner(current, st, true); !owner) return owner;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (n < 0) return Result::SystemError(errno);
        const std::string link(buffer, static_cast<std::size_t>(n));
        if (link.empty()) return Result::SystemError(ENOENT);
        if (link.front() == '/') {
            current = link;
        } else {
            std::string joined = FolderOf(current);
            joined += link;
            current = std::move(joined);
        }
    }
    return Result::SystemError(ELOOP);
}

}  // namespace

Result ResolveSaveTarget(const std::string& path, std::string& resolved) {
    if (path.empty()) return Result::SystemError(ENOENT);
    if (path.back() == '/') return Result::SystemError(EISDIR);
    if (Result followed = FollowLinks(path, resolved); !followed) return followed;
    struct stat st {};
    if (::stat(resolved.c_str(), &st) != 0) {
        if (errno == ENOENT) return Result::Ok();  // a new file
        return Result::SystemError(errno);
    }
    if (!S_ISREG(st.st_mode)) return NotRegular(st.st_mode);
    if (Result owner = CheckSharedFolderOwner(resolved, st, false); !owner) return owner;
    return CheckWritable(resolved, st);
}

Result CheckSaveTarget(const std::string& path) {
    std::string resolved;
    if (Result target = ResolveSaveTarget(path, resolved); !target) return target;
    const std::string folder = FolderOf(resolved).empty() ? std::string(".") : FolderOf(resolved);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return Result::SystemError(errno);
    if (!S_ISDIR(st.st_mode)) return Result::SystemError(ENOTDIR);
    // The folder needs write and search permission even when the target exists, because the
    // temporary file is created and renamed there.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return Result::SystemError(errno);
    return Result::Ok();
}

SafeFile::~SafeFile() {
    Abandon();
}

std::string SafeFile::Folder() const {
    const std::string folder = FolderOf(target_);
    return folder.empty() ? std::string(".") : folder;
}

Result SafeFile::Create(const std::string& targetPath) {
    // Drops the temporary file of an earlier Create, so one object can serve several targets in
    // turn.
    Abandon();
    status_ = ResolveSaveTarget(targetPath, target_);
    if (!status_) return status_;
    std::string pattern = TempPattern(target_);
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        status_ = Result::SystemError(errno);
        return status_;
    }
    tempPath_ = pattern;
    // A replaced file keeps its owner and mode; a new one gets what an ordinary create gives.
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        // The owner comes first because changing it can clear the set-user and set-group bits. An
        // ordinary user may not give files away, so only for root is a failure here an error.
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0 && ::geteuid() == 0) FailWithErrno();
        if (status_ && ::fchmod(fd_, st.st_mode & 07777) != 0) FailWithErrno();
    } else if (::fchmod(fd_, kDefaultFileMode & ~CurrentUmask()) != 0) {
        FailWithErrno();
    }
    return status_;
}

// One write may take fewer bytes than asked, so the pointer moves on by what was taken until
// nothing is left. An interrupted call is repeated.
Result WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Result::SystemError(errno);
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return Result::Ok();
}

bool SafeFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0 || !status_) return false;
    Result written = WriteAll(fd_, data, size);
    if (!written) Fail(std::move(written));
    return status_.ok;
}

Result SafeFile::Commit() {
    if (tempPath_.empty() || !status_) {
        // No temporary file although nothing failed: Create was not called, or the file is already
        // committed.
        if (status_) status_ = Result::SystemError(EBADF);
        Abandon();
        return status_;
    }
    if (fd_ >= 0) {
        // Synced before the rename, or a power loss could leave the new name on a file without its
        // content.
        if (::fsync(fd_) != 0) {
            FailWithErrno();
            return status_;
        }
        const int fd = fd_;
        // Forgotten before closing, so that Abandon cannot close the same number again after an
        // error.
        fd_ = -1;
        if (::close(fd) != 0) {
            FailWithErrno();
            return status_;
        }
    }
    // Both names are in the same folder, hence on one file system, so readers find either the old
    // file or the whole new one.
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        FailWithErrno();
        return status_;
    }
    // The temporary name no longer exists; clearing it keeps Abandon from unlinking it later.
    tempPath_.clear();
    // The rename itself reaches the disk only with its folder.
    const int folder = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failures from here on are ignored, as the new file is already in place.
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return status_;
}

void SafeFile::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

void SafeFile::Fail(Result why) {
    // Only the first reason is kept; later errors would merely follow from it.
    if (status_) status_ = std::move(why);
    Abandon();
}

bool SafeFile::FailWithErrno() {
    // errno is read into the result before Abandon runs, whose close and unlink may change it.
    Fail(Result::SystemError(errno));
    return false;
}

bool SafeFile::SetMode(unsigned mode) {
    if (!status_ || fd_ < 0) return false;
    // The mask drops the file type bits, so a whole st_mode may be passed.
    if (::fchmod(fd_, static_cast<mode_t>(mode & 07777)) != 0) return FailWithErrno();
    return true;
}

Result WriteFileSafely(const std::string& targetPath, const void* data, std::size_t size) {
    SafeFile file;
    if (Result created = file.Create(targetPath); !created) return created;
    // The result needs no check here: after a failed write, Commit renames nothing and returns
    // that write's reason.
    file.Write(data, size);
    return file.Commit();
}

}  // namespace kelvo

#include "safe_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {

namespace {

constexpr mode_t kDefaultFileMode = 0666;
constexpr mode_t kFallbackUmask = 022;

// The process umask, read without changing it (umask() would race with other threads).
mode_t CurrentUmask() {
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return kFallbackUmask;
    char line[256];
    mode_t mask = kFallbackUmask;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "Umask:", 6) == 0) {
            mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
            break;
        }
    }
    std::fclose(status);
    return mask;
}

// A new file gets the mode an ordinary create would give; a replaced file keeps its own.
mode_t ModeFor(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    return kDefaultFileMode & ~CurrentUmask();
}

}  // namespace

SafeFile::~SafeFile() { Abandon(); }

bool SafeFile::Create(const std::string& targetPath) {
    Abandon();
    failed_ = false;
    error_ = 0;
    if (targetPath.empty()) {
        error_ = ENOENT;
        failed_ = true;
        return false;
    }
    target_ = targetPath;
    const auto slash = targetPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : targetPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? targetPath : targetPath.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        failed_ = true;
        return false;
    }
    tempPath_ = pattern;
    if (::fchmod(fd_, ModeFor(target_)) != 0) return Fail();
    return true;
}

bool SafeFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0 || failed_) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail();
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SafeFile::Commit() {
    if (fd_ < 0 || failed_) {
        Abandon();
        return false;
    }
    if (::fsync(fd_) != 0) return Fail();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = errno;
        failed_ = true;
        Abandon();
        return false;
    }
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        failed_ = true;
        Abandon();
        return false;
    }
    tempPath_.clear();
    return true;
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

bool SafeFile::Fail() {
    if (!failed_) error_ = errno;
    failed_ = true;
    Abandon();
    return false;
}

bool WriteFileSafely(const std::string& targetPath, const void* data, std::size_t size) {
    SafeFile file;
    if (file.Create(targetPath) && file.Write(data, size) && file.Commit()) return true;
    errno = file.Error();  // the first failure, for the user's message
    return false;
}

}  // namespace kelvo

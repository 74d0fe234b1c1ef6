// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>

#include "safe_file.h"

namespace kelvo {

namespace {

// Reads up to `size` bytes; returns the count read, or -1 on an I/O error.
long ReadUpTo(int fd, char* dest, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, dest + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

Result NotRegularFile(mode_t mode) {
    if (S_ISDIR(mode)) return Result::SystemError(EISDIR);
    return Result::Failure("It is not a regular file (a FIFO, device or socket)", EINVAL);
}

}  // namespace

std::size_t SealRecordImage(RecordSet& set) {
    set.magic = kRecordMagic;
    set.recordCount = std::min<std::uint16_t>(set.recordCount, kMaxRecords);
    return RecordImageSize(set.recordCount);
}

Result WriteRecordFile(const std::string& path, RecordSet* set) {
    if (path.empty()) return Result::SystemError(ENOENT);
    if (!set) return Result::SystemError(EINVAL);
    const std::size_t size = SealRecordImage(*set);
    return WriteFileSafely(path, set, size);
}

Result WriteRecordFile(const std::string& path, const RecordSet& set) {
    if (path.empty()) return Result::SystemError(ENOENT);
    const std::string image = RecordImageBytes(set);
    return WriteFileSafely(path, image.data(), image.size());
}

// Opens a regular file for reading, or says why not. Looked at before opening: opening a FIFO
// waits for a writer, a device may act on it; and again after, in case it was swapped meanwhile.
static Result OpenRegularFile(const std::string& path, int& fd) {
    fd = -1;
    if (path.empty()) return Result::SystemError(ENOENT);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Result::SystemError(errno);
    if (!S_ISREG(st.st_mode)) return NotRegularFile(st.st_mode);
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Result::SystemError(errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fd = -1;
        return NotRegularFile(st.st_mode);
    }
    return Result::Ok();
}

std::string RecordCountsNote(const RecordCounts& counts) {
    if (!counts.Short()) return {};
    const std::string read = std::to_string(counts.read);
    if (counts.held < counts.announced) {
        std::string note = "holds " + std::to_string(counts.held) + " of the " +
                           std::to_string(counts.announced) + " records its header announces";
        if (counts.read < counts.held)
            note += "; the first " + read + " are read, as many as a record set holds";
        return note;
    }
    return "holds " + std::to_string(counts.announced) + " records; the first " + read +
           " are read, as many as a record set holds";
}

namespace {

// The set an image's first `size` bytes give, and what its header announced; false when they
// are no record file.
Result TakeImage(RecordSet& image, std::size_t size, RecordSet* set, RecordCounts* counts) {
    // A file too short for its header cannot come from a download: refuse it rather than keep
    // header fields of whatever the set held before.
    if (size < kRecordHeaderSize)
        return Result::Failure("The file is too short to be a record file");
    if (image.magic != kRecordMagic)
        return Result::Failure("It is not a record file (unknown header)");
    RecordCounts seen;
    seen.announced = image.recordCount;
    seen.held = static_cast<long long>((size - kRecordHeaderSize) / kRecordSize);
    seen.read =
        static_cast<int>(std::min<long long>({static_cast<long long>(image.recordCount), seen.held,
                                              static_cast<long long>(kMaxRecords)}));
    image.recordCount = static_cast<std::uint16_t>(seen.read);
    std::memcpy(static_cast<void*>(set), &image, RecordImageSize(image.recordCount));
    if (counts) *counts = seen;
    return Result::Ok();
}

}  // namespace

Result ReadRecordFile(const std::string& path, RecordSet* set, RecordCounts* counts) {
    if (!set) return Result::SystemError(EINVAL);
    int fd = -1;
    if (Result opened = OpenRegularFile(path, fd); !opened) return opened;
    Result read = ReadRecordStream(fd, set, counts);
    ::close(fd);
    return read;
}

Result ReadRecordFileBytes(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = -1;
    if (Result opened = OpenRegularFile(path, fd); !opened) return opened;
    // One byte more than any record file: a larger file is refused, never kept in part.
    bytes.resize(kLargestRecordFile + 1);
    const long got = ReadUpTo(fd, bytes.data(), bytes.size());
    const int error = errno;
    ::close(fd);
    if (got < 0) {
        bytes.clear();
        return Result::SystemError(error);
    }
    if (static_cast<std::size_t>(got) > kLargestRecordFile) {
        bytes.clear();
        return Result::Failure("The file is larger than any record file can be (" +
                               std::to_string(kLargestRecordFile) + " bytes)");
    }
    bytes.resize(static_cast<std::size_t>(got));
    return Result::Ok();
}

Result ParseRecordImage(std::string_view bytes, RecordSet* set, RecordCounts* counts) {
    if (!set) return Result::SystemError(EINVAL);
    auto image = std::make_unique<RecordSet>();
    std::memcpy(static_cast<void*>(image.get()), bytes.data(),
                std::min(bytes.size(), kRecordSetImageSize));
    return TakeImage(*image, bytes.size(), set, counts);
}

int AnnouncedRecordCount(std::string_view bytes) {
    std::uint16_t count = 0;
    if (bytes.size() < kRecordHeaderSize) return 0;
    std::memcpy(&count, bytes.data() + offsetof(RecordSet, recordCount), sizeof count);
    return count;
}

std::string RecordImageBytes(const RecordSet& set) {
    const auto count = std::min<std::uint16_t>(set.recordCount, kMaxRecords);
    std::string bytes(reinterpret_cast<const char*>(&set), RecordImageSize(count));
    // Sealed as WriteRecordFile seals it, without touching the caller's set.
    std::memcpy(bytes.data() + offsetof(RecordSet, magic), &kRecordMagic, sizeof kRecordMagic);
    std::memcpy(bytes.data() + offsetof(RecordSet, recordCount), &count, sizeof count);
    return bytes;
}

Result ReadRecordStream(int fd, RecordSet* set, RecordCounts* counts) {
    if (!set) return Result::SystemError(EINVAL);
    // Read into a scratch image so a bad file never disturbs the set on screen.
    auto image = std::make_unique_for_overwrite<RecordSet>();
    const long got = ReadUpTo(fd, reinterpret_cast<char*>(image.get()), kRecordSetImageSize);
    if (got < 0) return Result::SystemError(errno);
    std::size_t size = static_cast<std::size_t>(got);
    // Records a header announces beyond a set's 20000 are counted, not kept: read on as far as
    // the header announces, never further.
    if (size == kRecordSetImageSize && image->magic == kRecordMagic &&
        image->recordCount > kMaxRecords) {
        std::string beyond(RecordImageSize(image->recordCount) - kRecordSetImageSize, '\0');
        const long more = ReadUpTo(fd, beyond.data(), beyond.size());
        if (more < 0) return Result::SystemError(errno);
        size += static_cast<std::size_t>(more);
    }
    return TakeImage(*image, size, set, counts);
}

}  // namespace kelvo

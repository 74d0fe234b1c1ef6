#include "record_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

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

}  // namespace

int WriteRecordFile(const std::string& path, RecordSet* set) {
    if (path.empty() || !set) {
        errno = EINVAL;
        return 0;
    }
    set->magic = kRecordMagic;
    set->recordCount = std::min<std::uint16_t>(set->recordCount, kMaxRecords);
    return WriteFileSafely(path, set, RecordImageSize(set->recordCount)) ? 1 : 0;
}

int ReadRecordFile(const std::string& path, RecordSet* set) {
    if (path.empty() || !set) return 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    // Read into a scratch image so a bad file never disturbs the set on screen.
    auto image = std::make_unique_for_overwrite<RecordSet>();  // only the bytes read are used
    const long got = ReadUpTo(fd, reinterpret_cast<char*>(image.get()), kRecordSetImageSize);
    ::close(fd);
    // A file too short for its header cannot come from a download: refuse it rather than keep
    // header fields of whatever the set held before.
    if (got < static_cast<long>(kRecordHeaderSize) || image->magic != kRecordMagic) return 0;
    const auto wholeRecords = (static_cast<std::size_t>(got) - kRecordHeaderSize) / kRecordSize;
    image->recordCount = static_cast<std::uint16_t>(
        std::min<std::size_t>({image->recordCount, wholeRecords, std::size_t{kMaxRecords}}));
    std::memcpy(static_cast<void*>(set), image.get(), RecordImageSize(image->recordCount));
    return kDevType;
}

}  // namespace kelvo

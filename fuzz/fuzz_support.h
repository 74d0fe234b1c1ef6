// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/mman.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvo::fuzz {

// The bytes as a file that has a path, without touching the disk. One memory file serves every
// run: rewriting it is far cheaper than making a new one.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) {
        static const int fd = ::memfd_create("kelvo-fuzz", MFD_CLOEXEC);
        static const std::string path = "/proc/self/fd/" + std::to_string(fd);
        if (::ftruncate(fd, 0) != 0) __builtin_trap();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) __builtin_trap();
            done += static_cast<std::size_t>(n);
        }
        path_ = &path;
    }
    const std::string& Path() const { return *path_; }

private:
    const std::string* path_;
};

// Splits fuzzer bytes into texts at 0x1F (unit separator).
inline std::vector<std::string> Texts(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> texts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0x1F)
            texts.emplace_back();
        else
            texts.back().push_back(static_cast<char>(data[i]));
    }
    return texts;
}

}  // namespace kelvo::fuzz

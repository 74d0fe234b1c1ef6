// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>

#include "result.h"

namespace kelvo {

// Where a save to `path` really goes, or why it may not: a symlink is followed to the file it
// names (the link stays) unless someone else put it in a shared (sticky, world-writable) folder,
// as the kernel's protected_symlinks has it; a directory, FIFO, device or socket is refused, and
// so is a file the user may not write (as cp would refuse it) or someone else's file in a shared
// folder. The file itself need not exist.
Result ResolveSaveTarget(const std::string& path, std::string& resolved);
// ResolveSaveTarget, and a folder that exists and takes new files: for checking a target before
// long work whose result is to go there.
Result CheckSaveTarget(const std::string& path);

// A file written next to its target under a temporary name and renamed over the target only
// when complete, so a failed or abandoned write leaves any earlier file as it was.
class SafeFile {
public:
    SafeFile() = default;
    ~SafeFile();  // abandons an uncommitted write
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Checks the target (ResolveSaveTarget) and creates the temporary file in its folder.
    Result Create(const std::string& targetPath);
    bool Write(const void* data, std::size_t size);
    // Gives the file this mode whatever the umask or an earlier file's mode (a system file that
    // must be readable by all).
    bool SetMode(unsigned mode);
    // Flushes, closes and renames over the target. On any error nothing is changed.
    Result Commit();
    void Abandon();

    // Path of the temporary file, for writers that need a name rather than a descriptor.
    const std::string& TempPath() const { return tempPath_; }
    // The folder the target lies in, for writers that need scratch files on the same disk.
    std::string Folder() const;
    // The first failure so far.
    const Result& Status() const { return status_; }
    // Records a failure found by a writer working on TempPath(); the commit then refuses.
    void Fail(Result why);

private:
    bool FailWithErrno();

    std::string target_;
    std::string tempPath_;
    int fd_ = -1;
    Result status_;
};

// Writes the whole buffer to an open descriptor, through interrupted and partial writes.
Result WriteAll(int fd, const void* data, std::size_t size);

// Writes the whole buffer safely; the target is unchanged on failure.
Result WriteFileSafely(const std::string& targetPath, const void* data, std::size_t size);

}  // namespace kelvo

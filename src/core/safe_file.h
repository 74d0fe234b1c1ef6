#pragma once

#include <cstddef>
#include <string>

namespace kelvo {

// A file written next to its target under a temporary name and renamed over the target only
// when complete, so a failed or abandoned write leaves any earlier file as it was.
class SafeFile {
public:
    SafeFile() = default;
    ~SafeFile();  // abandons an uncommitted write
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the temporary file in the target's folder. False when the folder cannot be written.
    bool Create(const std::string& targetPath);
    bool Write(const void* data, std::size_t size);
    // Flushes, closes and renames over the target. False (and nothing changed) on any error.
    bool Commit();
    void Abandon();

    // Path of the temporary file, for writers that need a name rather than a descriptor.
    const std::string& TempPath() const { return tempPath_; }
    int Descriptor() const { return fd_; }
    int Error() const { return error_; }  // errno of the first failure

private:
    bool Fail();

    std::string target_;
    std::string tempPath_;
    int fd_ = -1;
    int error_ = 0;
    bool failed_ = false;
};

// Writes the whole buffer safely. False when anything failed, with errno saying why; the target
// is then unchanged.
bool WriteFileSafely(const std::string& targetPath, const void* data, std::size_t size);

}  // namespace kelvo

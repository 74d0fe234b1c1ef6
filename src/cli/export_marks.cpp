// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "export_marks.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/record_archive.h"
#include "core/safe_file.h"
#include "core/sha256.h"

namespace kelvo::cli {

namespace {

// The target's path as it is meant: absolute, through the links of its folder.
std::string Canonical(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    char resolved[PATH_MAX];
    // Only the folder is resolved, since realpath fails on a path that does not exist and the
    // target may not be written yet. With /data as working folder, "out.csv" becomes
    // "/data/out.csv"; a folder that cannot be resolved leaves the target as given.
    if (::realpath(folder.c_str(), resolved)) return std::string(resolved) + "/" + name;
    return target;
}

}  // namespace

ExportMarks::ExportMarks(const std::string& target, const std::string& logger)
    : target_(Canonical(target)), logger_(logger) {
    // One file per target and logger; the names inside say whose it is.
    path_ = KelvoDataFolder() + "/exported/" + Sha256Hex(target_ + '\n' + logger_);
    std::ifstream in(path_);
    std::string line;
    // Both names must match before an id is believed. A missing file fails at the first read, so
    // known_ stays false.
    if (!std::getline(in, line) || line != "target\t" + target_) return;
    if (!std::getline(in, line) || line != "logger\t" + logger_) return;
    while (std::getline(in, line)) {
        char* end = nullptr;
        // strtoll reports overflow through errno and does not clear it on success, so an old value
        // would condemn a good line.
        errno = 0;
        const long long id = std::strtoll(line.c_str(), &end, 10);
        if (line.empty() || *end != '\0' || errno != 0 || id <= 0) return;  // damaged: not known
        imports_.insert(id);
    }
    // Reached only when every line was sound. After a damaged one, imports_ may hold the ids read
    // before it, so Known() decides whether they count.
    known_ = true;
}

Result ExportMarks::Save(const std::set<long long>& imports) const {
    std::error_code made;
    std::filesystem::create_directories(KelvoDataFolder() + "/exported", made);
    if (made) return Result::SystemError(made.value());
    std::ostringstream text;
    text << "target\t" << target_ << "\nlogger\t" << logger_ << '\n';
    // The file is replaced by exactly this set, so ids left out are forgotten; imports_ and known_
    // keep what the constructor read.
    for (const long long id : imports) text << id << '\n';
    const std::string bytes = text.str();
    return WriteFileSafely(path_, bytes.data(), bytes.size());
}

}  // namespace kelvo::cli

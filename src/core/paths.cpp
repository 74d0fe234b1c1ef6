// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "calendar.h"
#include "utf8.h"

namespace kelvo {

namespace {
// Works out names and places for files: it splits, shortens and checks paths, picks a folder for
// record files and composes names for automatic saves. Much of it handles text alone; only the
// functions that make folders or look for an unused name ask the file system. FileBaseName is the
// shared base for splitting off a name, and the ending kept here in lower case serves both to
// recognise a record file and to measure what to strip. AutoSaveName leaves room for the counter
// that UnusedPath may add.
constexpr const char* kRecordTitle = "Record";
constexpr const char* kRecordEnding = ".crec";
}  // namespace

// "/a/run.7.CRec" gives the name "run.7.CRec" and a stem length of 5. A path that ends in a slash
// gives an empty name.
BaseName FileBaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    BaseName base{slash == std::string::npos ? path : path.substr(slash + 1), 0};
    const auto dot = base.name.rfind('.');
    base.stemLength = dot == std::string::npos ? base.name.size() : dot;
    return base;
}

std::string RecordTitle(bool dataLoaded, const std::string& recordFile) {
    if (!dataLoaded) return kRecordTitle;
    return std::string(kRecordTitle) + "[" + FileBaseName(recordFile).Stem() + "]";
}

bool HasRecordFileEnding(const std::string& path) {
    const std::string ending = kRecordEnding;
    // Also keeps the backward comparison below from running past the start of a shorter path.
    if (path.size() <= ending.size()) return false;
    return std::equal(ending.rbegin(), ending.rend(), path.rbegin(), [](char a, char b) {
        // Only the path's character is lowered, so kRecordEnding must itself stay in lower case.
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

// Lengths count characters, not bytes. With a limit of 24, "/home/ann/data/REC/run7.CRec" (28)
// keeps the head "/home/" and the name, 19 with the gap. Adding "REC/" makes 23; adding "data/"
// would make 28, so the result is "/home/.../REC/run7.CRec".
std::string AbbreviatePath(const std::string& path, std::size_t limit) {
    if (Utf8CharCount(path) <= limit) return path;
    const std::string name = FileBaseName(path).name;
    constexpr const char* kGap = "...";
    const std::size_t nameChars = Utf8CharCount(name);
    if (nameChars >= limit) return Utf8CutChars(name, limit);
    // The first folder (with its leading slash), then as many of the last folders as still fit.
    const std::size_t firstEnd = path.find('/', path.front() == '/' ? 1 : 0);
    const std::string head =
        firstEnd == std::string::npos ? std::string() : path.substr(0, firstEnd + 1);
    std::string tail = name;
    // Cannot wrap below zero: a path without a slash is its own name and has returned above.
    std::size_t end = path.size() - name.size() - 1;  // the slash before the name
    auto fits = [&](const std::string& h, const std::string& t) {
        return Utf8CharCount(h) + std::strlen(kGap) + 1 + Utf8CharCount(t) <= limit;
    };
    // The first folder is given up before the name is: ".../name" if that fits, else the name
    // alone.
    if (!fits(head, tail))
        return fits("", tail) ? std::string(kGap) + "/" + tail : Utf8CutChars(name, limit);
    // Takes one more folder from the right on each pass and stops before it would repeat the head.
    while (end != std::string::npos && end > head.size()) {
        const auto slash = path.rfind('/', end - 1);
        if (slash == std::string::npos || slash + 1 < head.size()) break;
        const std::string longer = path.substr(slash + 1, end - slash - 1) + "/" + tail;
        if (!fits(head, longer)) break;
        tail = longer;
        end = slash;
    }
    return head + kGap + "/" + tail;
}

std::optional<std::string> AcceptedExportPath(const std::string& chosen) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto first = std::find_if_not(chosen.begin(), chosen.end(), blank);
    const auto last = std::find_if_not(chosen.rbegin(), chosen.rend(), blank).base();
    // For a text of blanks only, the two searches cross, and nothing is left to accept.
    if (first >= last) return std::nullopt;
    const std::string path(first, last);
    const std::string name = FileBaseName(path).name;
    const auto dot = name.rfind('.');
    // Only the name is searched, so the dot in "my.dir/out" does not count. ".pdf" is refused,
    // "a.pdf" accepted.
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return path;
}

std::string MakeTemporaryFolder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X in place, so the pattern
    // becomes the folder's path.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

bool InSystemPrefix(const std::string& folder) {
    for (const std::string prefix : {"/usr", "/opt", "/bin", "/sbin"}) {
        if (folder.compare(0, prefix.size(), prefix) != 0) continue;
        // The prefix must end at a folder boundary: "/usr/lib" matches, "/users" does not.
        if (folder.size() == prefix.size() || folder[prefix.size()] == '/') return true;
    }
    return false;
}

RecordPlace ChooseRecordPlace(const std::string& programFolder, bool folderWritable) {
    if (programFolder.empty() || programFolder[0] != '/') return RecordPlace::Documents;
    // The prefix is tested apart from writability because root can write under /usr and must still
    // get Documents.
    if (InSystemPrefix(programFolder) || !folderWritable) return RecordPlace::Documents;
    return RecordPlace::BesideProgram;
}

}  // namespace kelvo

namespace kelvo {

namespace {

constexpr std::size_t kMaxFileNameBytes = 255;
constexpr const char* kAutoTimeFormat = "%Y%m%d-%H%M%S";

// One path component: no separators, no control characters, not "." or "..".
std::string FileNameSafe(std::string text) {
    // The cast matters where char is signed: bytes of UTF-8 characters would be negative, count as
    // below 0x20 and turn into underscores.
    for (char& c : text)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    if (text.empty() || text == "." || text == "..") text = "logger";
    return text;
}

}  // namespace

std::string AutoSaveName(const std::string& pattern, const std::string& logger, std::uint32_t first,
                         std::uint32_t last) {
    const std::string firstText = FormatWallClock(first, kAutoTimeFormat);
    const std::string lastText = FormatWallClock(last, kAutoTimeFormat);
    std::string name;
    // Values go into name and are not scanned again, so a logger called "{first}" keeps that text.
    // A brace that starts no known field is copied like any other character.
    for (std::size_t i = 0; i < pattern.size();) {
        auto take = [&](std::string_view field, const std::string& value) {
            if (pattern.compare(i, field.size(), field) != 0) return false;
            name += value;
            i += field.size();
            return true;
        };
        if (take("{logger}", FileNameSafe(logger)) || take("{first}", firstText) ||
            take("{last}", lastText))
            continue;
        name += pattern[i++];
    }
    // Cleaned again as a whole, since the pattern can bring in slashes of its own or be empty.
    name = FileNameSafe(name);
    // One ending, as the file dialogs, the desktop's file types and scripts' globs expect it.
    if (HasRecordFileEnding(name)) name.resize(name.size() - std::strlen(kRecordEnding));
    name += ".CRec";
    // Room for the ending and a counter ("_999") within a file name's 255 bytes.
    const std::size_t ending = name.size() - name.rfind('.');
    // ".CRec" takes 5 bytes and the counter 4, which leaves 246 for the stem.
    const std::size_t room = kMaxFileNameBytes - ending - 4;
    const std::string stem = name.substr(0, name.size() - ending);
    return Utf8Prefix(stem, room) + name.substr(name.size() - ending);
}

std::string UnusedPath(const std::string& folder, const std::string& name) {
    std::string base = folder.empty() ? name : folder + "/" + name;
    struct stat st {};
    // lstat does not follow links, so a link that points nowhere still counts as taken.
    if (::lstat(base.c_str(), &st) != 0) return base;
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ending = dot == std::string::npos ? "" : name.substr(dot);
    // "run7.CRec" is followed by "run7_2.CRec", then "run7_3.CRec".
    for (int n = 2;; ++n) {
        std::string candidate = folder;
        if (!candidate.empty()) candidate += '/';
        candidate += stem;
        candidate += '_';
        candidate += std::to_string(n);
        candidate += ending;
        if (::lstat(candidate.c_str(), &st) != 0) return candidate;
    }
}

bool MakeFolders(const std::string& folder, unsigned mode) {
    // Searching from index 1 skips the leading slash of an absolute path. "/a/b" makes "/a" first,
    // then "/a/b", when no further slash is found.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string level = folder.substr(0, slash);
        // EEXIST may also mean a file of that name; the check at the end settles whether the last
        // level is a folder.
        if (::mkdir(level.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace kelvo

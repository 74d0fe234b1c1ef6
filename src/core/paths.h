// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelvo {

// The file name after the last folder separator, and its length up to the last dot (the whole
// name without a dot).
struct BaseName {
    std::string name;
    std::size_t stemLength;
    std::string Stem() const { return name.substr(0, stemLength); }
};
BaseName FileBaseName(const std::string& path);

// "Record", or "Record[stem]" once data is shown.
std::string RecordTitle(bool dataLoaded, const std::string& recordFile);

// True when the name is longer than ".CRec" and ends in it, in any letter case.
bool HasRecordFileEnding(const std::string& path);

// A path shortened for a menu to at most `limit` characters: the start and the end are kept and
// the folders between give way to "...", as in "/home/.../REC/run7.CRec". A file name too long on
// its own is cut.
std::string AbbreviatePath(const std::string& path, std::size_t limit);

// The export's path rules, the same for the window and the CLI: blanks at both ends are dropped,
// and a file name without an extension dot, or whose only dot leads it, is no export target.
std::optional<std::string> AcceptedExportPath(const std::string& chosen);

// Where record files go by default. Beside the program only for a program that is not installed:
// one outside the system prefixes, in a folder this user can write. An installed program, also
// one run as root, never writes under the system folders.
enum class RecordPlace { BesideProgram, Documents };
RecordPlace ChooseRecordPlace(const std::string& programFolder, bool folderWritable);

// True for a folder at or under /usr (so also /usr/local), /opt, /bin or /sbin.
bool InSystemPrefix(const std::string& folder);

// A fresh folder of our own under $TMPDIR (else /tmp), "<prefix>-XXXXXX": mkdtemp makes it 0700
// with a name nobody could have taken first. Empty when it cannot be made.
std::string MakeTemporaryFolder(const std::string& prefix);

// The file name of a download saved without a dialog: `pattern` with {logger}, {first} and
// {last} (the first and last record's time, YYYYMMDD-HHMMSS) put in. The result is one file
// name, never a path (a '/' from the logger's name or the pattern becomes '_'), at most 255
// bytes, and ends in ".CRec".
std::string AutoSaveName(const std::string& pattern, const std::string& logger, std::uint32_t first,
                         std::uint32_t last);
// Creates the folder and each missing level above it (as mkdir -p), new ones with `mode`; true
// when it is a folder at the end.
bool MakeFolders(const std::string& folder, unsigned mode = 0700);

// folder/name, or with "_2", "_3"... before the ending when that is taken: nothing is
// overwritten.
std::string UnusedPath(const std::string& folder, const std::string& name);

}  // namespace kelvo

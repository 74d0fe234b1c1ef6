// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <set>
#include <string>

#include "core/result.h"

// What an export to a target held, so that the next with --since-last writes only what is new:
// the downloads of each logger it covered, kept in $XDG_DATA_HOME/kelvo/exported/, a file per
// target.
namespace kelvo::cli {

class ExportMarks {
public:
    // The marks of `target` (a file's path, made absolute) for `logger`.
    ExportMarks(const std::string& target, const std::string& logger);
    // False when no export to the target was marked yet.
    bool Known() const { return known_; }
    const std::set<long long>& Imports() const { return imports_; }
    // Keeps `imports` as what the target holds now, written safely beside the others.
    Result Save(const std::set<long long>& imports) const;

private:
    std::string path_, target_, logger_;
    std::set<long long> imports_;
    bool known_ = false;
};

}  // namespace kelvo::cli

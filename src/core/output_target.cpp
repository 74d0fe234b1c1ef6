// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output_target.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "paths.h"

namespace kelvo {

namespace {

// Derives an output form from the ending of a file name, and checks before writing that the target
// is neither an input nor a record file about to be replaced by something else. One table serves
// both directions, from name to form and from form to ending. The check only looks at what is on
// disk when it is called; it creates and changes nothing.
struct Ending {
    const char* ending;
    OutputForm form;
};
constexpr Ending kEndings[] = {
    {".csv", OutputForm::Csv},         {".json", OutputForm::Json}, {".ndjson", OutputForm::Ndjson},
    {".pdf", OutputForm::Pdf},         {".xls", OutputForm::Xls},   {".xlsx", OutputForm::Xlsx},
    {".crec", OutputForm::RecordFile}, {".txt", OutputForm::Text},
};

bool EndsWithNoCase(const std::string& text, const char* ending) {
    const std::size_t size = std::strlen(ending);
    // Keeps the iterator below from starting before the text.
    if (text.size() < size) return false;
    return std::equal(ending, ending + size, text.end() - static_cast<std::ptrdiff_t>(size),
                      [](char a, char b) {
                          // tolower is undefined for negative values other than EOF, which a plain
                          // char can hold.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

}  // namespace

std::optional<OutputForm> NamedOutputForm(const std::string& name) {
    for (const Ending& e : kEndings)
        if (EndsWithNoCase(name, e.ending)) return e.form;
    return std::nullopt;
}

OutputForm OutputFormOf(const std::string& name) {
    return NamedOutputForm(name).value_or(OutputForm::Text);
}

const char* OutputFormEnding(OutputForm form) {
    for (const Ending& e : kEndings)
        if (e.form == form) return form == OutputForm::RecordFile ? ".CRec" : e.ending;
    return ".txt";  // not reached: every form has an ending above
}

Result CheckOutputAgainstInputs(const std::string& output, const std::vector<std::string>& inputs,
                                OutputForm form) {
    struct stat target {};
    // A target that cannot be looked up, such as one not created yet, passes.
    if (::stat(output.c_str(), &target) != 0) return Result::Ok();
    for (const std::string& input : inputs) {
        struct stat read {};
        // Standard input and names without a reachable file have nothing to compare.
        if (input.empty() || input == "-" || ::stat(input.c_str(), &read) != 0) continue;
        // Device and inode identify the file itself, so another spelling of the path or a link is
        // caught too.
        if (read.st_dev == target.st_dev && read.st_ino == target.st_ino)
            return Result::Failure("It is the file being read (" + input + ")", EEXIST);
    }
    if (form != OutputForm::RecordFile && S_ISREG(target.st_mode) && HasRecordFileEnding(output))
        return Result::Failure(
            "It is a record file, which only a record file may replace; choose another name",
            EEXIST);
    return Result::Ok();
}

}  // namespace kelvo

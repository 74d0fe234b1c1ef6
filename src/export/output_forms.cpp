// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output_forms.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "core/paths.h"

namespace kelvo {

namespace {

// Keeps one constant table of output forms and answers from it by word, by file ending and by
// content; Describe is the lookup that several of the other helpers lean on.
// CheckOutputAgainstInputs stands apart: it asks the file system whether the target is a file that
// must not be overwritten, so it has to run before the output is opened.
constexpr unsigned kRowsAndTables = kHoldsRows | kHoldsViewTables;

// Entries stand in the order of the OutputForm enumerators, because Describe uses the enumerator
// as the index. A form added to one must go in at the same place in the other.
constexpr OutputFormInfo kForms[] = {
    {OutputForm::Table, "table", "", kHoldsRows, false},
    {OutputForm::Text, "txt", ".txt", kHoldsViewTables, false},
    {OutputForm::Csv, "csv", ".csv", kRowsAndTables | kHoldsReport, false},
    {OutputForm::Json, "json", ".json", kRowsAndTables | kHoldsReport, false},
    {OutputForm::Ndjson, "ndjson", ".ndjson", kRowsAndTables, false},
    {OutputForm::Influx, "influx", ".lp", kHoldsRows, false},
    {OutputForm::OpenMetrics, "openmetrics", ".om", kHoldsRows, false},
    {OutputForm::Xls, "xls", ".xls", kHoldsViewTables, true},
    {OutputForm::Xlsx, "xlsx", ".xlsx", kHoldsViewTables, true},
    {OutputForm::Pdf, "pdf", ".pdf", kHoldsReport, true},
    {OutputForm::RecordFile, "crec", ".CRec", kHoldsRecordSet, true},
};

// The size test must come first, as std::equal reads as many characters of text as ending has. The
// casts keep negative char values away from tolower, where they are undefined.
bool EndsWithNoCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() &&
           std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

std::span<const OutputFormInfo> OutputForms() {
    return kForms;
}

const OutputFormInfo& Describe(OutputForm form) {
    return kForms[static_cast<std::size_t>(form)];
}

std::optional<OutputForm> FormOfWord(std::string_view word) {
    for (const OutputFormInfo& f : kForms)
        if (word == f.word) return f.form;
    return std::nullopt;
}

std::optional<OutputForm> FormOfName(std::string_view name) {
    // An empty ending would match every name, so a form without one is passed over.
    for (const OutputFormInfo& f : kForms)
        if (*f.ending && EndsWithNoCase(name, f.ending)) return f.form;
    return std::nullopt;
}

OutputForm ViewExportForm(std::string_view path) {
    // Tested without the dot, so "dataxls" counts too; "report.xlsx" ends in "lsx" and goes on to
    // the table.
    if (EndsWithNoCase(path, "xls")) return OutputForm::Xls;
    const std::optional<OutputForm> named = FormOfName(path);
    // A known ending is not enough: ".pdf" names a form that lacks the view tables, and so gives
    // Text.
    return named && (Describe(*named).holds & kHoldsViewTables) ? *named : OutputForm::Text;
}

std::vector<OutputForm> FormsHolding(unsigned content, std::vector<OutputForm> forms) {
    // An empty list stands for the whole table; a given list keeps its own order. A form stays if
    // it shares at least one bit with content.
    if (forms.empty())
        for (const OutputFormInfo& f : kForms) forms.push_back(f.form);
    std::erase_if(forms, [content](OutputForm f) { return (Describe(f).holds & content) == 0; });
    return forms;
}

std::string FormWords(const std::vector<OutputForm>& forms) {
    std::string words;
    for (const OutputForm f : forms) {
        if (!words.empty()) words += '|';
        words += Describe(f).word;
    }
    return words;
}

std::string FormEndings(const std::vector<OutputForm>& forms) {
    std::string endings;
    for (const OutputForm f : forms) {
        if (!*Describe(f).ending) continue;
        if (!endings.empty()) endings += ", ";
        endings += Describe(f).ending;
    }
    return endings;
}

Result CheckOutputAgainstInputs(const std::string& output, const std::vector<std::string>& inputs,
                                OutputForm form) {
    struct stat target {};
    if (::stat(output.c_str(), &target) != 0) return Result::Ok();
    for (const std::string& input : inputs) {
        struct stat read {};
        if (input.empty() || input == "-" || ::stat(input.c_str(), &read) != 0) continue;
        // stat follows symbolic links, and device and inode together identify a file whatever name
        // it was reached by.
        if (read.st_dev == target.st_dev && read.st_ino == target.st_ino)
            return Result::Failure("It is the file being read (" + input + ")", EEXIST);
    }
    // Only a regular file is refused here; a device or pipe passes whatever its name.
    if (form != OutputForm::RecordFile && S_ISREG(target.st_mode) && HasRecordFileEnding(output))
        return Result::Failure(
            "It is a record file, which only a record file may replace; choose another name",
            EEXIST);
    return Result::Ok();
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

// Every form the program writes, described once: the commands, the window's Export and the
// checks of an output's name all look a form up here.
namespace kelvo {

enum class OutputForm {
    Table,
    Text,
    Csv,
    Json,
    Ndjson,
    Influx,
    OpenMetrics,
    Xls,
    Xlsx,
    Pdf,
    RecordFile
};

// What a form can hold.
enum OutputContent : unsigned {
    kHoldsRows = 1u << 0,        // a command's machine rows: records, statistics, lists
    kHoldsViewTables = 1u << 1,  // the record view's summary and record table (Export)
    kHoldsReport = 1u << 2,      // a report's pages or its figures
    kHoldsRecordSet = 1u << 3,   // the records as the logger gave them
};

struct OutputFormInfo {
    OutputForm form;
    const char* word;    // as --format names it
    const char* ending;  // as a file's name ends ("" when it never is a file of its own)
    unsigned holds;      // OutputContent
    bool binary;         // for a pipe or a file, never for a terminal
};

std::span<const OutputFormInfo> OutputForms();
const OutputFormInfo& Describe(OutputForm form);

// The form --format names.
std::optional<OutputForm> FormOfWord(std::string_view word);
// The form a file name's ending names (any case), ".txt" text; none for any other ending.
std::optional<OutputForm> FormOfName(std::string_view name);
// The record view's export: a name whose last three characters are "xls" (any case) is .xls,
// as such files always were; .xlsx, .csv, .json and .ndjson by their endings; anything else text.
OutputForm ViewExportForm(std::string_view path);
// The forms among `forms` that hold `content`, in the registry's order.
std::vector<OutputForm> FormsHolding(unsigned content, std::vector<OutputForm> forms = {});
// "table|csv|json", for an option's help.
std::string FormWords(const std::vector<OutputForm>& forms);
// ".csv, .json", for a message.
std::string FormEndings(const std::vector<OutputForm>& forms);

// Refuses, before anything is written, an output that would destroy what the command reads:
// the same file as one of `inputs` (through symbolic and hard links), or an existing record file
// when `form` is not a record file. Nothing is refused for a name that does not exist yet.
Result CheckOutputAgainstInputs(const std::string& output, const std::vector<std::string>& inputs,
                                OutputForm form);

}  // namespace kelvo

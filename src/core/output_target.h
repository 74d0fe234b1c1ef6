// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "result.h"

namespace kelvo {

// What a file is asked to hold, by the ending of its name (any case). Text for ".txt" and for any
// ending not listed here.
enum class OutputForm { Text, Csv, Json, Ndjson, Pdf, Xls, Xlsx, RecordFile };

OutputForm OutputFormOf(const std::string& name);
// The form a name's ending names, ".txt" included; none for any other ending.
std::optional<OutputForm> NamedOutputForm(const std::string& name);
// ".csv", ".pdf", ... as a user writes it; ".txt" for text.
const char* OutputFormEnding(OutputForm form);

// Refuses, before anything is written, an output that would destroy what the command reads:
// the same file as one of `inputs` (through symbolic and hard links), or an existing record file
// when `form` is not a record file. Nothing is refused for a name that does not exist yet.
Result CheckOutputAgainstInputs(const std::string& output, const std::vector<std::string>& inputs,
                                OutputForm form);

}  // namespace kelvo

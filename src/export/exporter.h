// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "csv_export.h"
#include "record_output.h"
#include "tables/text_table.h"

namespace kelvo {

// What an export holds beside the record view's two tables. The text and .xls exports ignore it.
struct ExportExtras {
    std::vector<std::uint32_t> recordTimes;  // calendar seconds of each record row
    const TextTable* statistics = nullptr;   // with `thresholds`: the .xlsx "Statistics" sheet
    const TextTable* thresholds = nullptr;
    CsvStyle csv;
    // The records behind the tables, for the JSON forms; without them those are refused.
    const RecordOutput* records = nullptr;
};

// Writes the record view's two tables to `path` in the form its ending asks for
// (ViewExportForm). On failure any earlier file of that name is left as it was, and the result
// says why.
Result ExportTables(const std::string& path, const TextTable& summary, const TextTable& records,
                    const ExportExtras& extras = {});

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "line_sink.h"
#include "tables/record_tables.h"
#include "tables/text_table.h"

namespace kelvo {

// The list separator and decimal mark of a CSV file. Where the decimal mark is a comma the
// spreadsheets of that language split lines at semicolons.
struct CsvStyle {
    char separator = ',';
    char decimalMark = '.';
    bool byteOrderMark = true;  // for files, which spreadsheets open; never down a pipe
};
inline constexpr CsvStyle kRfc4180Csv{',', '.'};
inline constexpr CsvStyle kDecimalCommaCsv{';', ','};

inline constexpr CsvStyle WithoutByteOrderMark(CsvStyle style) {
    style.byteOrderMark = false;
    return style;
}

inline constexpr const char* kCsvTimeTitle = "Time (logger clock)";

// The record table as CSV: UTF-8 with a byte-order mark, CR LF, the table's titles with the time
// as "Time (logger clock)" in YYYY-MM-DD HH:MM:SS, numbers with the style's decimal mark, fields
// quoted only where they hold a comma, semicolon, tab, quote or line break.
std::string BuildCsvExport(const TextTable& records, const std::vector<std::uint32_t>& times,
                           CsvStyle style);

// The same, a line at a time, from rows formatted as they are read: memory stays flat.
void WriteCsvExport(const RecordRows& records, const DisplaySampleSet& set, CsvStyle style,
                    const LineSink& sink);

// Writes the CSV export safely; on failure any earlier file of that name is left as it was.
Result ExportToCsv(const std::string& path, const TextTable& records,
                   const std::vector<std::uint32_t>& times, CsvStyle style);

}  // namespace kelvo

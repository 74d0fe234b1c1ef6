// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exporter.h"

#include <algorithm>
#include <cctype>

#include "csv_export.h"
#include "text_export.h"
#include "workbook.h"
#include "xls_writer.h"
#include "xlsx_writer.h"

namespace kelvo {

namespace {

// Picks an export format from the end of the path and passes the tables to the writer for it.
// ExportFormatFor compares endings from the last character backwards, ignoring case, and
// ExportTables switches on its answer. The writer's Result goes back to the caller unchanged.
bool EndsWithNoCase(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    return std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

ExportFormat ExportFormatFor(const std::string& path) {
    if (EndsWithNoCase(path, "xls")) return ExportFormat::Xls;
    if (EndsWithNoCase(path, ".xlsx")) return ExportFormat::Xlsx;
    if (EndsWithNoCase(path, ".csv")) return ExportFormat::Csv;
    // Any other ending, or none, means text, so no path is refused for its name.
    return ExportFormat::Text;
}

Result ExportTables(const std::string& path, const TextTable& summary, const TextTable& records,
                    const ExportExtras& extras) {
    switch (ExportFormatFor(path)) {
        case ExportFormat::Xls:
            return ExportToXls(path, ExportSheets(summary, records));
        case ExportFormat::Xlsx: {
            // Lives until ExportToXlsx has returned, so the sheets may refer to it while they are
            // written.
            TextTable statisticsSheet;
            return ExportToXlsx(
                path, ExportSheetsWithDates(summary, records, extras.recordTimes, extras.statistics,
                                            extras.thresholds, statisticsSheet));
        }
        case ExportFormat::Csv:
            // CSV holds one table, so the summary is left out.
            return ExportToCsv(path, records, extras.recordTimes, extras.csv);
        case ExportFormat::Text:
            break;
    }
    return ExportToText(path, summary, records);
}

}  // namespace kelvo

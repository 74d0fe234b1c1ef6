// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tables/text_table.h"

namespace kelvo {

// Text: the cell's text. Number: its value, blank when unreadable. DateTime: the row's time as a
// date (.xlsx only; .xls writes the text). Auto: a number when the text is one, else the text.
enum class ColumnType { Number, Text, DateTime, Auto };

// One sheet of a workbook: named columns with a type each, and rows of cell texts.
struct WorkbookSheet {
    std::string name;
    std::vector<std::string> columns;
    std::vector<ColumnType> types;
    const TextTable* table = nullptr;                      // rows in table order
    const std::vector<std::uint32_t>* rowTimes = nullptr;  // per row, for DateTime columns
    const char* dateFormat = nullptr;  // a number format that shows a DateTime as the table does
};

// Text limits of a workbook: longer titles and cells are cut.
inline constexpr std::size_t kWorkbookTitleLimit = 127;
inline constexpr std::size_t kWorkbookCellLimit = 99;

// "Data Record" from the record table (columns typed by position) and "Parameters" from the
// summary table (all text).
std::vector<WorkbookSheet> ExportSheets(const TextTable& summary, const TextTable& records);

// The same sheets with the Time column as dates when there is a time per row, and a "Statistics"
// sheet (kept in `statisticsSheet`) when both statistics tables are given: the workbook a
// spreadsheet user sorts and charts.
std::vector<WorkbookSheet> ExportSheetsWithDates(const TextTable& summary, const TextTable& records,
                                                 const std::vector<std::uint32_t>& recordTimes,
                                                 const TextTable* statistics,
                                                 const TextTable* thresholds,
                                                 TextTable& statisticsSheet);

// A number cell's value; false for an empty or unreadable text, which is written as a blank cell.
bool ParseNumberCell(std::string_view text, double& value);

}  // namespace kelvo

#pragma once

#include <string>
#include <vector>

#include "tables/text_table.h"

namespace kelvo {

enum class ColumnType { Number, Text };

// One sheet of a workbook: named columns with a type each, and rows of cell texts.
struct WorkbookSheet {
    std::string name;
    std::vector<std::string> columns;
    std::vector<ColumnType> types;
    const TextTable* table = nullptr;  // rows in table order
};

// Text limits of a workbook: longer titles and cells are cut.
inline constexpr std::size_t kWorkbookTitleLimit = 127;
inline constexpr std::size_t kWorkbookCellLimit = 99;

// "Data Record" from the record table (columns typed by position) and "Parameters" from the
// summary table (all text).
std::vector<WorkbookSheet> ExportSheets(const TextTable& summary, const TextTable& records);

// A number cell's value; false for an empty or unreadable text, which is written as a blank cell.
bool ParseNumberCell(const std::string& text, double& value);

}  // namespace kelvo

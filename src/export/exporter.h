#pragma once

#include <string>

#include "core/result.h"
#include "tables/text_table.h"

namespace kelvo {

enum class ExportFormat { Text, Xls, Xlsx };

// By the path's ending: last three characters "xls" (any case) give .xls, ".xlsx" gives .xlsx,
// anything else text.
ExportFormat ExportFormatFor(const std::string& path);

// Writes the record view's two tables to `path` in the format its ending asks for. On failure any
// earlier file of that name is left as it was, and the result says why.
Result ExportTables(const std::string& path, const TextTable& summary, const TextTable& records);

}  // namespace kelvo

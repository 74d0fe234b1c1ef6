#pragma once

#include <string>

#include "core/result.h"
#include "tables/text_table.h"

namespace kelvo {

// The text export's bytes: UTF-16LE with byte-order mark, CR LF; the summary without titles, then
// the record table with a quoted title line; cells unquoted.
std::string BuildTextExport(const TextTable& summary, const TextTable& records);

// Writes the text export safely; on failure any earlier file of that name is left as it was.
Result ExportToText(const std::string& path, const TextTable& summary, const TextTable& records);

}  // namespace kelvo

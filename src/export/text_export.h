// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "core/result.h"
#include "line_sink.h"
#include "tables/record_tables.h"
#include "tables/text_table.h"

namespace kelvo {

// The text export's bytes: UTF-16LE with byte-order mark, CR LF; the summary without titles, then
// the record table with a quoted title line; cells unquoted.
std::string BuildTextExport(const TextTable& summary, const TextTable& records);

// The same, a line at a time, from rows formatted as they are read: memory stays flat.
void WriteTextExport(const TextTable& summary, const RecordRows& records, const LineSink& sink);

// Writes the text export safely; on failure any earlier file of that name is left as it was.
Result ExportToText(const std::string& path, const TextTable& summary, const TextTable& records);

}  // namespace kelvo

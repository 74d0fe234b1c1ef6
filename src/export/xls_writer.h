// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "workbook.h"

namespace kelvo {

// An Excel 97-2003 workbook (BIFF8 in a compound file): number columns as numeric cells, text
// columns as shared strings, column names in the first row.
std::string BuildXlsWorkbook(const std::vector<WorkbookSheet>& sheets);

Result ExportToXls(const std::string& path, const std::vector<WorkbookSheet>& sheets);

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "workbook.h"

namespace kelvo {

// An Office Open XML workbook with the same sheets, names, types and texts as the .xls one.
Result ExportToXlsx(const std::string& path, const std::vector<WorkbookSheet>& sheets);

}  // namespace kelvo

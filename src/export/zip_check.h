// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>

#include "core/result.h"

namespace kelvo {

// Reads a finished workbook back before it may replace anything: the zip directory must read
// back, every part must inflate to its recorded size and checksum, every XML part must end with
// the close of its root element, and each of the `sheets` worksheets must be there. A writer
// that lost a scratch file half-way (a full disk) still reports success; this does not.
Result CheckXlsxArchive(const std::string& path, std::size_t sheets);

}  // namespace kelvo

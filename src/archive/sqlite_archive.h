// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <string>

#include "record_archive.h"

namespace kelvo {

// The embedded archive: one SQLite file, in WAL mode with a busy timeout so the window and the
// CLI may use it at once.
// Read-only unless `writable`.
std::unique_ptr<RecordArchive> OpenSqliteArchive(const std::string& path, bool writable,
                                                 Result& why);

// The schema of each version, for tests of the migrations.
const char* SqliteArchiveSchema(int version);

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <string>

#include "record_archive.h"

namespace kelvo {

// The same archive on a PostgreSQL server, for a team: `location` is a libpq connection URI
// ("postgresql://user@host/database") or keyword string ("service=lab"). Every connection and
// statement has a time limit; a password never reaches a message.
std::unique_ptr<RecordArchive> OpenPostgresArchive(const std::string& location,
                                                   ArchiveAccess access, Result& why);

// The schema of each version, for tests of the migrations.
const char* PostgresArchiveSchema(int version);

}  // namespace kelvo

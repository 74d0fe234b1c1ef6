#pragma once

#include <memory>
#include <string>

#include "record_archive.h"

namespace kelvo {

// The same archive on a PostgreSQL server, for a team: `uri` is a libpq connection URI
// ("postgresql://user@host/database"). Downloads are loaded with COPY.
std::unique_ptr<RecordArchive> OpenPostgresArchive(const std::string& uri, Result& why);

// The schema of each version, for tests of the migrations.
const char* PostgresArchiveSchema(int version);

}  // namespace kelvo

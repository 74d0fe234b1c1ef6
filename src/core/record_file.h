#pragma once

#include <string>

#include "record_set.h"

namespace kelvo {

// Writes the set as a record file: 1 on success, 0 when the path or set is missing or the file
// cannot be written (errno then says why). Sets `magic` and caps `recordCount` at 20000 in memory.
// A failed write leaves any earlier file of that name untouched.
int WriteRecordFile(const std::string& path, RecordSet* set);

// Reads a record file over the set: kDevType (7) on success, 0 on failure. On failure the set is
// unchanged. On success `recordCount` never exceeds 20000 nor the whole records the file holds.
int ReadRecordFile(const std::string& path, RecordSet* set);

}  // namespace kelvo

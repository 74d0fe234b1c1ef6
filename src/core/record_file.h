// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

#include "record_set.h"
#include "result.h"

namespace kelvo {

// Readies the set's image for writing: sets `magic`, caps `recordCount` at 20000; returns the
// number of bytes the file holds.
std::size_t SealRecordImage(RecordSet& set);

// Writes the set as a record file, safely: a failed write leaves any earlier file of that name
// untouched. Sets `magic` and caps `recordCount` at 20000 in memory.
Result WriteRecordFile(const std::string& path, RecordSet* set);

// Reads a record file over the set; its kind is then kDevType (7). Only a regular file is read,
// and never blocks (a FIFO or device is refused). On failure the set is unchanged and the result
// says why; on success `recordCount` never exceeds 20000 nor the whole records the file holds.
Result ReadRecordFile(const std::string& path, RecordSet* set);
// The same from an open descriptor, such as standard input in a pipeline: read to its end (or a
// whole set) and checked as a file is.
Result ReadRecordStream(int fd, RecordSet* set);

// A record file's bytes as they are, for keeping a download exactly as it came: only a regular
// file, at most a whole image's worth (what lies beyond is no part of any record).
Result ReadRecordFileBytes(const std::string& path, std::string& bytes);
// The set those bytes hold, checked as a file is.
Result ParseRecordImage(std::string_view bytes, RecordSet* set);
// The bytes a record file of the set holds.
std::string RecordImageBytes(const RecordSet& set);

}  // namespace kelvo

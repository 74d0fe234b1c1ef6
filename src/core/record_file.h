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
// The same, sealed in the file only: the set is left as it is (one a worker shares with the
// window).
Result WriteRecordFile(const std::string& path, const RecordSet& set);

// What a record file's header announces beside what it gives. A file cut short, or one that
// announces more records than a set holds, is read as far as the rules allow, and said so.
struct RecordCounts {
    int announced = 0;   // the header's count
    long long held = 0;  // whole records the file holds after its header
    int read = 0;        // what the set holds: at most 20000, at most those held
    bool Short() const { return read < announced; }
};
// "holds 98 of the 3000 records its header announces", "holds 30000 records; the first 20000
// are read, as many as a record set holds"; empty when nothing was left.
std::string RecordCountsNote(const RecordCounts& counts);

// The largest file a header can announce (65535 records): no record lies beyond it.
inline constexpr std::size_t kLargestRecordFile = kRecordHeaderSize + kRecordSize * 65535;

// Reads a record file over the set; its kind is then kDevType (7). Only a regular file is read,
// and never blocks (a FIFO or device is refused). On failure the set is unchanged and the result
// says why; on success `recordCount` never exceeds 20000 nor the whole records the file holds,
// and `counts` (when given) says what the header announced.
Result ReadRecordFile(const std::string& path, RecordSet* set, RecordCounts* counts = nullptr);
// The same from an open descriptor, such as standard input in a pipeline: read to its end (or as
// far as any header can announce) and checked as a file is.
Result ReadRecordStream(int fd, RecordSet* set, RecordCounts* counts = nullptr);

// A record file's bytes as they are, every one, for keeping a download exactly as it came: only a
// regular file, and none larger than any header can announce (kLargestRecordFile).
Result ReadRecordFileBytes(const std::string& path, std::string& bytes);
// The set those bytes hold, checked as a file is.
Result ParseRecordImage(std::string_view bytes, RecordSet* set, RecordCounts* counts = nullptr);
// The count a record file's header announces (0 for bytes too short to have one).
int AnnouncedRecordCount(std::string_view bytes);
// The bytes a record file of the set holds.
std::string RecordImageBytes(const RecordSet& set);

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record_archive.h"

namespace kelvo {

// What a document made from the archive states beside its figures, so that a printed copy
// anchors the record: the trail's head, the SHA-256 of each download of the loggers whose
// records reach into the period, and each of their calibrations overdue on `today`; and the
// notes on their timelines in the period, by time ("room, from – to: text (author)").
Result DocumentLines(RecordArchive& archive, const std::vector<ArchivedLogger>& loggers,
                     std::uint32_t from, std::uint32_t to, std::uint32_t today,
                     std::vector<std::string>& integrity, std::vector<std::string>& notes);

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>

#include "cli_output.h"
#include "tables/statistics.h"

namespace kelvo::cli {

// The statistics in the chosen form: the two aligned tables, JSON, CSV or NDJSON rows (one per
// channel, then per CO2 level), or one line-protocol point at `lastTime`. False after saying why
// the times cannot be placed.
// `instants`: the set's samples' instants where the set was placed, which give the times their
// offsets; else each time takes the zone's first offset for it.
bool WriteStatistics(const OutputChoice& choice, const RecordStatistics& stats,
                     std::uint32_t lastTime, const std::string& logger, const char* command,
                     const std::vector<std::int64_t>* instants = nullptr);

}  // namespace kelvo::cli

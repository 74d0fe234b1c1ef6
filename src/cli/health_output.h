// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "cli_output.h"
#include "health/sensor_health.h"

namespace kelvo::cli {

// The findings of the health checks in the chosen form: an aligned table with a line of counts,
// or one row per finding as CSV or NDJSON, or one JSON document with the counts and the
// findings. Times are the records' own, placed where the set's instants are known.
void WriteHealth(const OutputChoice& choice, const SensorHealth& health,
                 const DisplaySampleSet& set, const std::string& logger, const Profile& profile);

}  // namespace kelvo::cli

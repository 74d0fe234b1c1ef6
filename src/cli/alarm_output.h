// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include "assess/alarms.h"
#include "cli_output.h"

namespace kelvo::cli {

// The alarms of a profile over a logger's records, in the chosen form: a line of counts and a row
// per alarm on a terminal, a row per alarm in the machine forms.
void WriteAlarms(const OutputChoice& choice, const std::vector<Alarm>& alarms,
                 const std::string& logger, const Profile& profile);

// A duration as a reader takes it in: "45 min", "2 h 05 min", "3 d 4 h".
std::string DurationWords(std::int64_t seconds);

}  // namespace kelvo::cli

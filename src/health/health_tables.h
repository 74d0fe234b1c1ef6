// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "assess/assessment_tables.h"
#include "sensor_health.h"
#include "tables/text_table.h"

namespace kelvo {

// The record view's Health panel: the count of flagged records, then a row per check that
// flagged any (its records, the first one's time), coloured by its flag.
TextTable BuildHealthPanel(const SensorHealth& health, const DisplaySampleSet& set);

// The report's Health section: a row per check that flagged any record (its flag, its records,
// the first and last of them); `words` gives the words in the reader's language (null: English).
TextTable BuildHealthTable(const SensorHealth& health, const DisplaySampleSet& set,
                           TableWords words = nullptr);
// "438 of 2880 records flagged", in `words`' language.
std::string HealthLine(const SensorHealth& health, const DisplaySampleSet& set,
                       TableWords words = nullptr);

// The words of a check as the panel and the report show them: "Flat line", "Spike", ...
const char* HealthTestWords(HealthTest test);

}  // namespace kelvo

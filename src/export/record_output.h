// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/clock_zone.h"
#include "core/result.h"
#include "health/calibration_applied.h"
#include "health/sensor_health.h"
#include "output_forms.h"
#include "output_rows.h"
#include "tables/display_samples.h"
#include "tables/record_tables.h"

namespace kelvo {

// The record view's content in a machine form: the summary (JSON only), the window it holds
// when it holds one, and a row per record with the table's own texts for the values.
struct RecordOutput {
    const DisplaySampleSet* set = nullptr;
    std::string logger;      // the logger's name: the record file's stem
    std::string sourceFile;  // the file a window is of
    RecordFilter filter = AllRecords;
    TemperatureUnit unit = Celsius;
    bool window = false;  // the set is a time window of the file's records
    std::uint32_t from = 0, to = 0;
    int fileRecords = 0;  // the file's record count, said for a window
    // The zone of the logger's clock: times then carry their offsets (the set's instants where
    // it has them). Null: the logger's wall clock.
    const ClockZone* zone = nullptr;
    // The sensor health of the set's samples: each row then says its worst flag ("health") and
    // the checks that raised it ("health_checks"), beside the readings.
    const SensorHealth* health = nullptr;
    // The set's samples corrected by the logger's calibrations: each row then carries the
    // corrected values too ("co2_calibrated", ...), the raw ones staying where they were.
    const CalibratedSamples* calibrated = nullptr;
};

// Writes `output` in `form` (CSV, JSON, NDJSON or line protocol), a row at a time.
void WriteRecordOutput(std::FILE* out, OutputForm form, const RecordOutput& output);
// The same into a file, whole or not at all.
Result ExportRecordOutput(const std::string& path, OutputForm form, const RecordOutput& output);

// The keys of a record row, for the titles of a table without rows.
OutputRow RecordRowShape(bool withHealth = false, bool withCalibrated = false);

}  // namespace kelvo

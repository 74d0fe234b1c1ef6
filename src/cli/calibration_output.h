// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli_args.h"
#include "core/calibration.h"
#include "export/output_rows.h"
#include "health/calibration_applied.h"

// Calibrations as the commands that show readings take them and say them.
namespace kelvo::cli {

extern const OptionSpec kCalibrationOption;  // --calibration NAME, for a record file
extern const OptionSpec kCalibratedOption;   // --calibrated, for a logger in the archive

// The calibrations --calibration NAME takes for a record file: those the settings keep for
// logger NAME (none without the option). False after saying why not: a name none are kept for.
bool FileCalibrations(const ParsedArgs& args, const char* command,
                      std::vector<Calibration>& calibrations);
// The samples corrected by --calibration's calibrations and said on standard error (with the
// overdue ones); nothing without the option. False after saying why not.
bool CalibrateFileSamples(const ParsedArgs& args, const char* command,
                          const DisplaySampleSet& samples,
                          std::optional<CalibratedSamples>& calibrated);

// Says on standard error each calibration `applied` corrected by, and each of the logger's that
// is overdue; the output's readings are then the corrected ones, the raw kept beside them.
void SayCalibrations(const char* command, const std::string& logger,
                     const CalibratedSamples* applied, const std::vector<Calibration>& all);

// A calibration's row in the machine forms and the list.
OutputRow CalibrationRow(const std::string& logger, const Calibration& calibration,
                         std::uint32_t today);

}  // namespace kelvo::cli

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/calibration.h"
#include "tables/display_samples.h"

// Readings corrected by a logger's calibrations, kept beside the raw ones.
namespace kelvo {

// One calibration that corrected some of the samples.
struct AppliedCalibration {
    Calibration calibration;
    std::size_t samples = 0;  // how many it corrected
};

struct CalibratedSamples {
    DisplaySampleSet set;                     // the raw set's samples, corrected where one applies
    std::vector<AppliedCalibration> applied;  // by channel, then valid-from
    // Per sample, whether any channel of it was corrected.
    std::vector<std::uint8_t> corrected;

    bool Any() const { return !applied.empty(); }
    // "calibration of 2026-03-01 applied: CO2 −23 ppm; calibration of …": every one applied.
    std::string Said() const;
};

// Each sample corrected by the calibration of each channel in force at its time; samples before
// a channel's first calibration keep their raw value. The raw set is not changed.
CalibratedSamples ApplyCalibrations(const DisplaySampleSet& raw,
                                    const std::vector<Calibration>& calibrations);

}  // namespace kelvo

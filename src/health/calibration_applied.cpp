// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "calibration_applied.h"

#include <algorithm>
#include <map>

namespace kelvo {

// Corrects a copy of a logger's readings with the calibrations in force and keeps account of which
// were used. ApplyCalibrations goes through each sample's channels, changes the copy in place and
// counts each use, then turns the counts into a sorted list. Said joins that list into one line,
// empty when nothing was applied.
std::string CalibratedSamples::Said() const {
    std::string text;
    for (const AppliedCalibration& a : applied) {
        if (!text.empty()) text += "; ";
        text += AppliedText(a.calibration);
    }
    return text;
}

CalibratedSamples ApplyCalibrations(const DisplaySampleSet& raw,
                                    const std::vector<Calibration>& calibrations) {
    CalibratedSamples out;
    out.set = raw;
    out.corrected.assign(raw.samples.size(), 0);
    // Keyed by address, so a calibration has one entry however many samples it corrects; a sample
    // counts once for each channel corrected.
    std::map<const Calibration*, std::size_t> used;
    for (std::size_t i = 0; i < out.set.samples.size(); ++i) {
        DisplaySample& s = out.set.samples[i];
        for (int c = 0; c < kCalibratedChannelCount; ++c) {
            const auto channel = static_cast<CalibratedChannel>(c);
            const Calibration* in = CalibrationAt(calibrations, channel, s.time);
            if (!in) continue;
            float& value = channel == CalibratedChannel::Temperature ? s.temperature
                           : channel == CalibratedChannel::Humidity  ? s.humidity
                                                                     : s.co2;
            value = static_cast<float>(in->Corrected(value));
            out.corrected[i] = 1;
            ++used[in];
        }
    }
    for (const auto& [calibration, samples] : used) out.applied.push_back({*calibration, samples});
    // The map ran in address order, which says nothing about channel or date, so the list is put
    // in order here.
    std::sort(out.applied.begin(), out.applied.end(),
              [](const AppliedCalibration& a, const AppliedCalibration& b) {
                  if (a.calibration.channel != b.calibration.channel)
                      return a.calibration.channel < b.calibration.channel;
                  return a.calibration.validFrom < b.calibration.validFrom;
              });
    return out;
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

// A sensor's calibration: what it was compared against and the correction that follows. The
// correction is kept beside the readings, never applied to them.
namespace kelvo {

enum class CalibratedChannel { Temperature, Humidity, Co2 };
inline constexpr int kCalibratedChannelCount = 3;

// "temperature", "humidity", "co2": the keys of every machine form and command line.
const char* CalibratedChannelKey(CalibratedChannel channel);
std::optional<CalibratedChannel> CalibratedChannelOfKey(std::string_view key);
// "Temperature", "Humidity", "CO2"; "°C", "%RH", "ppm".
const char* CalibratedChannelName(CalibratedChannel channel);
const char* CalibratedChannelUnit(CalibratedChannel channel);

// One point of the comparison: what the reference showed, what the logger read.
struct CalibrationPoint {
    double reference = 0, reading = 0;
    bool operator==(const CalibrationPoint&) const = default;
};

struct Calibration {
    long long id = 0;  // the archive's number, or the settings' order
    CalibratedChannel channel = CalibratedChannel::Co2;
    std::uint32_t calibrated = 0;          // the day it was done (calendar seconds, midnight)
    std::string reference, certificate;    // the reference instrument, its certificate
    std::vector<CalibrationPoint> points;  // may be empty
    double offset = 0, gain = 1;           // corrected = gain × raw + offset
    std::uint32_t validFrom = 0;           // on the logger's clock
    std::uint32_t due = 0;                 // the day the next is due; 0 for none
    std::string author;                    // who kept it
    std::int64_t written = 0;              // UTC seconds

    double Corrected(double raw) const { return gain * raw + offset; }
    bool operator==(const Calibration&) const = default;
};

// A calibration a reading can be corrected by: a gain above zero, finite numbers, a valid-from
// time and a due date that exist; the reason otherwise.
Result CheckCalibration(const Calibration& calibration);

// The correction the points call for: with one point an offset alone; with more, a gain too when
// `withGain` (least squares of reference on reading), else the mean difference. False when there
// are none, or their readings are all equal and a gain is asked for.
bool FitCalibration(const std::vector<CalibrationPoint>& points, bool withGain, double& offset,
                    double& gain);

// "400:412 1000:1019": reference, then reading, of each point; the form the command line takes
// and the stores keep.
std::string PointsText(const std::vector<CalibrationPoint>& points);
std::optional<std::vector<CalibrationPoint>> ParsePointsText(std::string_view text);

// "CO2 −23 ppm", "temperature +0.3 °C", "humidity ×1.020 −1.5 %RH": the correction in words.
std::string CorrectionText(const Calibration& calibration);
// The same without the channel's word: "−23 ppm", "×1.020 −1.5 %RH".
std::string CorrectionFigures(const Calibration& calibration);
// "calibration of 2026-03-01 applied: CO2 −23 ppm".
std::string AppliedText(const Calibration& calibration);
// A day as "2026-03-01".
std::string DayText(std::uint32_t day);
// "2026-03-01" as that day's midnight, nothing for anything else.
std::optional<std::uint32_t> ParseDay(std::string_view text);

// The calibration in force at a time on the logger's clock: the one of the channel with the
// latest valid-from not after it (the later one kept when two share it); null before the first.
const Calibration* CalibrationAt(const std::vector<Calibration>& calibrations,
                                 CalibratedChannel channel, std::uint32_t time);
// The newest calibration of each channel (by valid-from) whose due date has passed by `today`
// (a day on this computer's clock): a calibration replaced by a newer one is no longer due.
std::vector<const Calibration*> OverdueCalibrations(const std::vector<Calibration>& calibrations,
                                                    std::uint32_t today);
// Today on this computer's clock, as a day (midnight calendar seconds): what a due day is
// compared with.
std::uint32_t ComputerToday();
// "the CO2 calibration of 2026-03-01 was due on 2027-03-01".
std::string OverdueText(const Calibration& calibration);

// The shortest text that reads back as the same number, and its reading: how numbers of a
// calibration are kept.
std::string CalibrationNumber(double value);
std::optional<double> ParseCalibrationNumber(std::string_view text);

// A calibration as the stores keep it (the archive's backends, the settings), one column each;
// numbers as their exact texts.
struct CalibrationColumns {
    long long id = 0;
    std::string logger, channel;
    long long calibrated = 0;
    std::string reference, certificate, points, offset, gain;
    long long validFrom = 0, due = 0;
    std::string author;
    long long written = 0;
};
CalibrationColumns ColumnsOfCalibration(const Calibration& calibration);
// False for columns no calibration was written as (changed behind the program's back, or
// garbage in a settings file).
bool CalibrationOfColumns(const CalibrationColumns& columns, Calibration& calibration);

// The calibration as one canonical JSON object: what the audit trail keeps before and after.
std::string CalibrationJson(const Calibration& calibration);

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "calibration.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "calendar.h"
#include "json_writer.h"

namespace kelvo {

namespace {

// The tables below are indexed by the channel's enum value, so their order has to follow
// CalibratedChannel: temperature, humidity, CO2. A new channel needs an entry in every one of
// them.
constexpr const char* kKeys[kCalibratedChannelCount] = {"temperature", "humidity", "co2"};
constexpr const char* kNames[kCalibratedChannelCount] = {"Temperature", "Humidity", "CO2"};
constexpr const char* kUnits[kCalibratedChannelCount] = {"°C", "%RH", "ppm"};
// The decimals a correction is said with: the channel's own resolution.
constexpr int kDecimals[kCalibratedChannelCount] = {2, 2, 1};
constexpr const char* kMinus = "\u2212";

// Does no range check. A channel cast from an outside number has to pass CheckCalibration before
// it is used as an index.
int IndexOf(CalibratedChannel channel) {
    return static_cast<int>(channel);
}

std::string ExactNumber(double value) {
    return CalibrationNumber(value);
}

// `decimals` decimals with a point, whatever the C locale's mark (the window sets the user's).
std::string Fixed(double value, int decimals) {
    // The largest double has 309 digits before the point, so 400 characters hold it with the few
    // decimals used here, and the error code of to_chars is not looked at.
    char text[400];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    return {text, end};
}

// A number with at most `decimals` decimals, trailing zeros dropped, signed with a real minus.
std::string Signed(double value, int decimals) {
    // The magnitude is rounded first and the sign chosen afterwards, from the rounded digits. With
    // two decimals 0.30 becomes "+0.3", and -0.004 becomes "±0" rather than a minus in front of a
    // zero.
    std::string digits = Fixed(std::fabs(value), decimals);
    // Zeros are dropped only behind a decimal point; without this test a whole number such as 100
    // would shrink to 1.
    if (digits.find('.') != std::string::npos) {
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
    }
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    return (zero ? "\u00b1" : value < 0 ? kMinus : "+") + digits;
}

}  // namespace

// Without a format or precision, to_chars gives the shortest text that reads back as the same
// double, which never needs more than 32 characters. It ignores the C locale, so stored numbers
// keep their point.
std::string CalibrationNumber(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return {text, end};
}

std::optional<double> ParseCalibrationNumber(std::string_view text) {
    double value = 0;
    // A leading plus is refused, so a number has one spelling of its sign.
    if (text.empty() || text.front() == '+') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12x" stops at the x and is refused. from_chars also reads
    // "inf" and "nan", which the finite test turns away.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

const char* CalibratedChannelKey(CalibratedChannel channel) {
    return kKeys[IndexOf(channel)];
}

// The match is exact and case-sensitive: "co2" is found, the display name "CO2" is not.
std::optional<CalibratedChannel> CalibratedChannelOfKey(std::string_view key) {
    for (int i = 0; i < kCalibratedChannelCount; ++i)
        if (key == kKeys[i]) return static_cast<CalibratedChannel>(i);
    return std::nullopt;
}

const char* CalibratedChannelName(CalibratedChannel channel) {
    return kNames[IndexOf(channel)];
}

const char* CalibratedChannelUnit(CalibratedChannel channel) {
    return kUnits[IndexOf(channel)];
}

Result CheckCalibration(const Calibration& c) {
    const int index = IndexOf(c.channel);
    // Comes first because the index is used below to look up the channel's limit, key and unit.
    if (index < 0 || index >= kCalibratedChannelCount)
        return Result::Failure("a calibration is of temperature, humidity or co2");
    // NaN compares false with everything, so the test against 0 alone would let it through.
    if (!std::isfinite(c.gain) || c.gain <= 0)
        return Result::Failure("the gain of a calibration is a number above 0");
    // Beyond a sensor's whole range, a correction is a mistyped number, not a calibration.
    constexpr double kLargestOffset[kCalibratedChannelCount] = {100, 100, 10000};
    // The limit itself is allowed: a humidity offset of 100 passes, 100.5 does not.
    if (!std::isfinite(c.offset) || std::fabs(c.offset) > kLargestOffset[index])
        return Result::Failure("the offset of a " + std::string(kKeys[index]) +
                               " calibration lies within ±" + ExactNumber(kLargestOffset[index]) +
                               " " + kUnits[index]);
    if (c.gain > 10 || c.gain < 0.1)
        return Result::Failure("the gain of a calibration lies between 0.1 and 10");
    // An empty list passes, and nothing here compares the points with the offset and gain, which
    // may have been entered by hand.
    for (const CalibrationPoint& p : c.points)
        if (!std::isfinite(p.reference) || !std::isfinite(p.reading))
            return Result::Failure("a calibration point is two numbers, reference:reading");
    // Zero stands for a day not given, so the order is checked only when both are there. Due on
    // the day of calibration is accepted.
    if (c.due != 0 && c.calibrated != 0 && c.due < c.calibrated)
        return Result::Failure("a calibration cannot be due before it was made");
    return Result::Ok();
}

// For 400:412 and 1000:1019 the mean reading is 715.5 and the mean reference 700. Without a gain
// the offset is -15.5. With one, the gain is 182100 / 184224.5, about 0.9885, and the offset about
// -7.25, which takes 412 back to 400. When it returns false, offset and gain are left as they
// were.
bool FitCalibration(const std::vector<CalibrationPoint>& points, bool withGain, double& offset,
                    double& gain) {
    if (points.empty()) return false;
    const auto n = static_cast<double>(points.size());
    double meanReading = 0, meanReference = 0;
    for (const CalibrationPoint& p : points) {
        meanReading += p.reading / n;
        meanReference += p.reference / n;
    }
    // A single point cannot determine a slope, so it gives an offset even when a gain was asked
    // for.
    if (!withGain || points.size() == 1) {
        gain = 1;
        offset = meanReference - meanReading;
        return true;
    }
    double spread = 0, together = 0;
    for (const CalibrationPoint& p : points) {
        spread += (p.reading - meanReading) * (p.reading - meanReading);
        together += (p.reading - meanReading) * (p.reference - meanReference);
    }
    // The spread is the divisor of the slope; at zero there is no slope to compute.
    if (spread <= 0) return false;
    // Can come out zero or negative when the reference does not rise with the reading. That still
    // returns true here; CheckCalibration is what refuses such a gain.
    gain = together / spread;
    offset = meanReference - gain * meanReading;
    return true;
}

std::string PointsText(const std::vector<CalibrationPoint>& points) {
    std::string text;
    for (const CalibrationPoint& p : points) {
        if (!text.empty()) text += ' ';
        text += ExactNumber(p.reference);
        text += ':';
        text += ExactNumber(p.reading);
    }
    return text;
}

// Spaces and commas both separate points, in runs of any length, so "400:412, 1000:1019" reads as
// two points. Empty text gives an empty list, which is a valid result and not a failure; one
// malformed point refuses the whole text.
std::optional<std::vector<CalibrationPoint>> ParsePointsText(std::string_view text) {
    std::vector<CalibrationPoint> points;
    auto number = [](std::string_view part, double& value) {
        const std::optional<double> read = ParseCalibrationNumber(part);
        if (read) value = *read;
        return read.has_value();
    };
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == ',') {
            ++at;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(" ,", at), text.size());
        const std::string_view point = text.substr(at, end - at);
        const std::size_t colon = point.find(':');
        CalibrationPoint p;
        // A space next to the colon splits the point, so "400: 412" fails on its empty reading. A
        // second colon stays in the reading's part and fails there.
        if (colon == std::string_view::npos || !number(point.substr(0, colon), p.reference) ||
            !number(point.substr(colon + 1), p.reading))
            return std::nullopt;
        points.push_back(p);
        at = end;
    }
    return points;
}

std::string CorrectionFigures(const Calibration& c) {
    const int index = IndexOf(c.channel);
    std::string text;
    if (c.gain != 1) {
        text += "\u00d7";
        text += Fixed(c.gain, 3);
    }
    // The offset is left out only when a gain is shown and the offset is zero. A correction that
    // changes nothing still says "±0 ppm".
    if (c.offset != 0 || c.gain == 1) {
        if (!text.empty()) text += ' ';
        text += Signed(c.offset, kDecimals[index]);
    }
    text += ' ';
    text += kUnits[index];
    return text;
}

std::string CorrectionText(const Calibration& c) {
    // The lower-case key serves as the word in a sentence, except for co2, which is written in
    // capitals.
    std::string text = c.channel == CalibratedChannel::Co2 ? "CO2" : kKeys[IndexOf(c.channel)];
    text += ' ';
    text += CorrectionFigures(c);
    return text;
}

std::string DayText(std::uint32_t day) {
    return FormatWallClock(day, "%Y-%m-%d");
}

std::optional<std::uint32_t> ParseDay(std::string_view text) {
    if (text.size() != 10) return std::nullopt;
    std::string whole(text);
    // Completing the text to a full time leaves the checking to ParseWallClock, so a date that
    // does not exist, such as 2026-02-30, gives nothing.
    whole += " 00:00:00";
    return ParseWallClock(whole);
}

std::string AppliedText(const Calibration& c) {
    // Without a calibration day, the day it became valid names it instead.
    return "calibration of " + DayText(c.calibrated ? c.calibrated : c.validFrom) +
           " applied: " + CorrectionText(c);
}

// One pass, so the list needs no order. With valid-from 100 (id 1), 200 (id 2) and 200 (id 5),
// time 150 gives id 1 and time 200 gives id 5. The result points into the caller's vector and
// lasts only as long as its elements stay in place.
const Calibration* CalibrationAt(const std::vector<Calibration>& calibrations,
                                 CalibratedChannel channel, std::uint32_t time) {
    const Calibration* chosen = nullptr;
    for (const Calibration& c : calibrations)
        if (c.channel == channel && c.validFrom <= time &&
            (!chosen || c.validFrom > chosen->validFrom ||
             (c.validFrom == chosen->validFrom && c.id > chosen->id)))
            chosen = &c;
    return chosen;
}

std::vector<const Calibration*> OverdueCalibrations(const std::vector<Calibration>& calibrations,
                                                    std::uint32_t today) {
    std::vector<const Calibration*> overdue;
    for (int i = 0; i < kCalibratedChannelCount; ++i) {
        // The largest time admits every valid-from, so a replacement that starts in the future
        // already supersedes the older calibration.
        const Calibration* newest =
            CalibrationAt(calibrations, static_cast<CalibratedChannel>(i), UINT32_MAX);
        // A calibration due today is not overdue yet; it is from the next day on.
        if (newest && newest->due != 0 && newest->due < today) overdue.push_back(newest);
    }
    return overdue;
}

std::uint32_t ComputerToday() {
    const std::optional<std::uint32_t> now =
        ComputerWallClock(static_cast<std::uint32_t>(std::time(nullptr)));
    // Taking off the remainder of the day leaves midnight. When the time cannot be placed the
    // result is 0, and no due date is below that, so nothing is reported overdue.
    return now ? *now - *now % 86400 : 0;
}

std::string OverdueText(const Calibration& c) {
    const std::string channel =
        c.channel == CalibratedChannel::Co2 ? "CO2" : kKeys[IndexOf(c.channel)];
    return "the " + channel + " calibration of " +
           DayText(c.calibrated ? c.calibrated : c.validFrom) + " was due on " + DayText(c.due);
}

// The logger column stays empty, as a Calibration does not hold its logger; whoever stores the row
// has to fill it in.
CalibrationColumns ColumnsOfCalibration(const Calibration& c) {
    CalibrationColumns columns;
    columns.id = c.id;
    columns.channel = CalibratedChannelKey(c.channel);
    columns.calibrated = c.calibrated;
    columns.reference = c.reference;
    columns.certificate = c.certificate;
    columns.points = PointsText(c.points);
    columns.offset = CalibrationNumber(c.offset);
    columns.gain = CalibrationNumber(c.gain);
    columns.validFrom = c.validFrom;
    columns.due = c.due;
    columns.author = c.author;
    columns.written = c.written;
    return columns;
}

bool CalibrationOfColumns(const CalibrationColumns& columns, Calibration& c) {
    // The columns are wider than the 32-bit fields, so a value outside them is refused before the
    // casts below could wrap it.
    auto time = [](long long value) { return value >= 0 && value <= 0xFFFFFFFFLL; };
    const auto channel = CalibratedChannelOfKey(columns.channel);
    const auto points = ParsePointsText(columns.points);
    const auto offset = ParseCalibrationNumber(columns.offset);
    const auto gain = ParseCalibrationNumber(columns.gain);
    if (!channel || !points || !offset || !gain || !time(columns.calibrated) ||
        !time(columns.validFrom) || !time(columns.due))
        return false;
    c.id = columns.id;
    c.channel = *channel;
    c.calibrated = static_cast<std::uint32_t>(columns.calibrated);
    c.reference = columns.reference;
    c.certificate = columns.certificate;
    c.points = *points;
    c.offset = *offset;
    c.gain = *gain;
    c.validFrom = static_cast<std::uint32_t>(columns.validFrom);
    c.due = static_cast<std::uint32_t>(columns.due);
    c.author = columns.author;
    c.written = columns.written;
    // By now c has been overwritten, so a false from this last check leaves the refused values in
    // it; a false from the parsing above leaves c untouched.
    return static_cast<bool>(CheckCalibration(c));
}

// The id, author and time of writing are not included, so two calibrations that differ only in
// those give the same text. The keys are written in a fixed order, which keeps texts comparable.
std::string CalibrationJson(const Calibration& c) {
    std::string out;
    JsonWriter json(out, JsonLayout::Compact);
    json.BeginObject();
    json.Key("channel").String(CalibratedChannelKey(c.channel));
    json.Key("calibrated").String(c.calibrated ? DayText(c.calibrated) : std::string());
    json.Key("reference").String(c.reference);
    json.Key("certificate").String(c.certificate);
    json.Key("points").BeginArray();
    for (const CalibrationPoint& p : c.points)
        json.BeginArray()
            .Number(ExactNumber(p.reference))
            .Number(ExactNumber(p.reading))
            .EndArray();
    json.EndArray();
    json.Key("offset").Number(ExactNumber(c.offset));
    json.Key("gain").Number(ExactNumber(c.gain));
    // Valid-from keeps its time of day, unlike the two days, and carries no zone because it is on
    // the logger's clock.
    json.Key("valid_from").String(FormatWallClock(c.validFrom, "%Y-%m-%dT%H:%M:%S"));
    json.Key("due").String(c.due ? DayText(c.due) : std::string());
    json.EndObject();
    return out;
}

}  // namespace kelvo

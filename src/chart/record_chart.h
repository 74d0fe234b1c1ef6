// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>

#include "tables/display_samples.h"
#include "trend_model.h"

namespace kelvo {

// How the record view's chart looks: one place for the window and the report.
inline constexpr RgbColour kInitialPlotBackground = FromBgr(0x32281E);
inline constexpr RgbColour kPlotBackground = FromBgr(0x000000);
inline constexpr RgbColour kChartMargin = FromBgr(0xD2D2D2);
inline constexpr RgbColour kAlarmLineColour = FromBgr(0x6478DC);

struct CurveSetup {
    const char* name;
    const char* unit;
    RgbColour color;
    int decimals;
};
inline constexpr CurveSetup kCurveSetup[kCurveCount] = {{"Temp", "\u2103", FromBgr(0x000080), 2},
                                                        {"Humi", "%RH", FromBgr(0x0080FF), 2},
                                                        {"DP", "\u2103", FromBgr(0xFF0000), 2},
                                                        {"CO2", "PPM", FromBgr(0x800000), 0}};

// The label font cell, the read-out's columns in characters (time, then one per curve), the
// curves' pen and the range they start with before any data.
inline constexpr int kChartCharWidth = 7, kChartCharHeight = 14;
inline constexpr int kReadoutWidths[] = {18, 10, 10, 10, 10};
inline constexpr int kCurvePenWidth = 2;
inline constexpr float kStartRangeMax = 100, kStartGridStep = 10;
inline constexpr int kValueDecimalsBeforeData = 2;
inline constexpr int kTimeGridLines = 10;  // the time axis is divided in tenths
inline constexpr float kGridLines = 10;    // and so is a value axis
inline constexpr float kRoundStepsAbove =
    20;  // steps above this are rounded down to tens on a refill
inline constexpr float kStepRounding = 10;

// The time axis's grid step for `span` sample steps in view: a tenth of it, at least 1.
float TimeGridStep(float span);

enum class GridStep { Rounded, Exact };
// A value axis's grid step for a range shown `factor` times enlarged.
float CurveGridStep(const CurveRange& range, float factor, GridStep grid);

// The record chart's look, the one place it is set: the label font cell, the read-out's columns,
// the time labels, the margin, and each curve's pen, colour, name and decimals (the temperature
// curves in `unit`). The record view and the pictures made without it both start from it.
void SetUpRecordChart(TrendModel& m, TemperatureUnit unit);

// The record chart as printed: a white ground, and pens that a grey printer still tells apart
// (solid, dashed, dotted, dash-dotted), in darker colours of the screen's hues.
// `words` gives the reader's words for the English ones (none: English), `german` its forms.
void SetPaperStyle(TrendModel& m, std::string (*words)(const char*) = nullptr, bool german = false);

// The record chart's axes: temperature on the left, CO2 on the right with the logger's alarm
// value as a dashed line.
void SetRecordAxes(TrendModel& m, int alarmPpm);

// The chart of every record of a set as the record view first shows it (all records, the whole
// time span, no value zoom), with the curves asked for: for pictures made without the window.
TrendModel RecordChartModel(const DisplaySampleSet& set, TemperatureUnit unit,
                            const std::array<bool, kCurveCount>& shown);

}  // namespace kelvo

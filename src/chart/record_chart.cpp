// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_chart.h"

#include <algorithm>

#include "core/numbers.h"
#include "tables/record_tables.h"

namespace kelvo {

// Sets up a TrendModel as the record chart and works out the grid steps of its axes.
// RecordChartModel runs the whole path: it applies the look, loads the samples, computes the value
// ranges from them and then sets axes, ranges, grid steps and visibility. SetPaperStyle is a later
// layer that replaces the screen's colours and pens, so it belongs after SetUpRecordChart, which
// would set them back.
float TimeGridStep(float span) {
    // Adding 0.5 rounds to the nearest whole step: a span of 147 gives 15. A span of 4 would give
    // 0, so it is raised to 1.
    return static_cast<float>(std::max(Trunc(span / kTimeGridLines + 0.5), 1));
}

float CurveGridStep(const CurveRange& range, float factor, GridStep grid) {
    // Only the top shrinks with the zoom and the minimum stays: 0 to 100 at factor 2 becomes 0 to
    // 50, a step of 5.
    const float top = range.max / factor;
    float step = (top - range.min) / kGridLines;
    // A range of 400 to 1650 gives a step of 125, rounded down to 120. Steps of 20 or less keep
    // their fraction, as rounding to tens would distort them.
    if (grid == GridStep::Rounded && step > kRoundStepsAbove)
        step = static_cast<float>(Trunc(step / kStepRounding) * kStepRounding);
    return step;
}

void SetUpRecordChart(TrendModel& m, TemperatureUnit unit) {
    bool changed = false;
    m.SetValueDecimals(-1, 0);
    m.UseReadoutWidths(true);
    m.SetTextFontCell(kChartCharWidth, kChartCharHeight);
    m.SetReadoutWidths(static_cast<int>(std::size(kReadoutWidths)), kReadoutWidths);
    m.SetTimeFormat(kRecordTimeFormat);
    m.SetXLabelLines(2);
    m.SetMarginColor(kChartMargin);
    const char* temperatureUnit = TemperatureUnitText(unit);
    for (int c = 0; c < kCurveCount; ++c) {
        const CurveSetup& s = kCurveSetup[c];
        // SetCurvePen takes no curve number, so the curve has to be selected first.
        m.SelectCurve(c);
        m.SetCurvePen(kCurvePenWidth, LineStyle::Solid);
        // The two temperature curves show the unit asked for, not the one in kCurveSetup.
        m.SetAxisName(c, s.name,
                      c == kCurveTemperature || c == kCurveDewPoint ? temperatureUnit : s.unit);
        m.SetCurveColor(c, s.color, changed);
        m.SetValueDecimals(c, s.decimals);
        m.SetAxisDecimals(c, s.decimals);
    }
    m.SetNodeRadius(0);
}

void SetRecordAxes(TrendModel& m, int alarmPpm) {
    m.SetDualAxes(true);
    m.SetAxisCurve(0, kCurveTemperature);
    m.SetAxisCurve(1, kCurveCo2);
    // The limits come as a pair, but only the second, the alarm value, is switched on below; the 0
    // is a placeholder.
    const float limits[2] = {0, static_cast<float>(alarmPpm)};
    const RgbColour colours[2] = {kAlarmLineColour, kAlarmLineColour};
    const LineStyle styles[2] = {LineStyle::Dash, LineStyle::DashDotDot};
    m.SetLimitLines(kCurveCo2, limits, colours, styles);
    m.EnableLimitLines(kCurveCo2, false, true);
}

TrendModel RecordChartModel(const DisplaySampleSet& set, TemperatureUnit unit,
                            const std::array<bool, kCurveCount>& shown) {
    TrendModel m;
    bool changed = false;
    // The curves must exist before their look can be set, so the model starts with one sample each
    // and gets its real size once the samples are counted.
    m.InitData(kCurveCount, 1);
    SetUpRecordChart(m, unit);
    m.SetPlotBkColor(kPlotBackground);

    const int count = static_cast<int>(set.samples.size());
    m.InitData(kCurveCount, count);
    const float span = TimeSpan(count);
    m.SetXRange(0, span);
    m.SetVisibleCount(Trunc(span));
    m.SetXGridStep(static_cast<float>(InitialTimeGridStep(count)));
    // The converted values are kept because the ranges below are computed from what is plotted, in
    // the chosen unit.
    std::vector<CurveValues> values;
    values.reserve(set.samples.size());
    for (int k = 0; k < count; ++k) {
        const DisplaySample& s = set.samples[static_cast<std::size_t>(k)];
        const CurveValues v = DisplayValues(s, unit, set.kind);
        for (int c = 0; c < kCurveCount; ++c) {
            m.SelectCurve(c);
            m.SetSampleValue(k, v[static_cast<std::size_t>(c)]);
        }
        m.SetSampleTime(k, s.time);
        values.push_back(v);
    }
    // The alarm value goes in along with the samples.
    const auto ranges =
        ComputeCurveRanges(values, set.header.co2AlarmPpm, MeasuredQuantities(set.kind));
    SetRecordAxes(m, set.header.co2AlarmPpm);
    // With fewer than three measured quantities every curve is hidden, whatever `shown` asks for.
    const bool measured = MeasuredQuantities(set.kind) >= 3;
    for (int c = 0; c < kCurveCount; ++c) {
        const CurveRange& r = ranges[static_cast<std::size_t>(c)];
        m.SelectCurve(c);
        m.SetCurveRange(c, r.min, r.max);
        m.SetCurveGridStep(c, CurveGridStep(r, 1, GridStep::Rounded), changed);
        bool valid = false;
        m.ShowCurve(c, measured && shown[static_cast<std::size_t>(c)], valid);
    }
    return m;
}

void SetPaperStyle(TrendModel& m, std::string (*words)(const char*), bool german) {
    // Temperature, humidity, dew point, CO2; the colours written blue first, as they were given.
    static constexpr struct {
        RgbColour color;
        LineStyle style;
    } kPaperPens[kCurveCount] = {{FromBgr(0x1C1CB7), LineStyle::Solid},
                                 {FromBgr(0x0066CC), LineStyle::Dash},
                                 {FromBgr(0x7A4A00), LineStyle::Dot},
                                 {FromBgr(0x000000), LineStyle::DashDot}};
    static constexpr const char* kPlainNames[kCurveCount] = {"Temperature", "Relative humidity",
                                                             "Dew point", "CO2"};
    m.SetPlotBkColor(FromBgr(0xFFFFFF));
    m.SetMarginColor(FromBgr(0xFFFFFF));
    // Bounded by both counts, since the model may have fewer curves than the pen table has
    // entries.
    for (int c = 0; c < m.CurveCount() && c < kCurveCount; ++c) {
        const auto& pen = kPaperPens[static_cast<std::size_t>(c)];
        bool changed = false;
        m.SelectCurve(c);
        m.SetCurveColor(c, pen.color, changed);
        m.SetCurvePen(kCurvePenWidth, pen.style);
        const char* name = kPlainNames[static_cast<std::size_t>(c)];
        m.SetPaperName(words ? words(name) : name);
    }
    static constexpr const char* kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> days;
    // Sunday is day 0, so the order of the names matters.
    for (std::size_t d = 0; d < days.size(); ++d) days[d] = words ? words(kDays[d]) : kDays[d];
    m.SetPaperCalendar(days, german ? "%d.%m." : "%d/%m");
    // Without `german` the mark is left as the model has it.
    if (german) m.SetDecimalMark(',');
}

}  // namespace kelvo

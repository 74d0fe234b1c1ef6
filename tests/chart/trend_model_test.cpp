// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <clocale>

#include <algorithm>

#include <map>

#include "chart/trend_model.h"
#include "core/calendar.h"

namespace kelvo {
namespace {

// A chart of `samples` samples laid out in a client of the given size, after its first paint.
TrendModel Chart(int samples, int width, int height, int visible = 100) {
    // Builds in the order a window would: data, first layout, paint margins, X range, visible
    // count, then a second layout with all of these in place. Callers that change the label lines
    // afterwards call Layout once more themselves.
    TrendModel m;
    m.InitData(4, samples);
    m.Layout({0, 0, width, height});
    m.UsePaintMargins();
    // The last sample's index ends the range, but never below 1, so a chart of no samples or one
    // still gets 0..1 instead of a reversed or empty range.
    m.SetXRange(0, static_cast<float>(std::max(samples - 1, 1)));
    m.SetVisibleCount(visible);
    m.Layout({0, 0, width, height});
    // Sample i is stamped i days after midnight on 1 January 2024. Tests rely on this: sample 100
    // falls on 10 April, since 2024 is a leap year and 1 April is day 91.
    for (int i = 0; i < samples; ++i)
        m.SetSampleTime(i, WallClockToSeconds({2024, 1, 1, 0, 0, 0, 0, 0}) + 86400u * i);
    return m;
}

// Pins the margins in pixels. In a 300 x 200 client the paint margins are 43 left, 27 top, 43
// right and 19 bottom, hence a plot of 257 - 43 = 214 by 181 - 27 = 154.
TEST(TrendModel, Layout300x200) {
    TrendModel m;
    m.Layout({0, 0, 300, 200});
    EXPECT_EQ(m.Plot().left, 71) << "before the first paint the left margin is ten characters";
    m.UsePaintMargins();
    EXPECT_EQ(m.Plot(), (Rect{43, 27, 257, 181}));
    EXPECT_EQ(m.PlotWidth(), 214);
    EXPECT_EQ(m.PlotHeight(), 154);
    for (const auto& curve : m.Curves()) EXPECT_EQ(curve.area, (Rect{43, 27, 257, 181}));
    // A second label line raises the bottom margin from 19 to 33 pixels; the layout is run again
    // before the plot is read.
    m.SetXLabelLines(2);
    m.Layout({0, 0, 300, 200});
    EXPECT_EQ(m.Plot().bottom, 200 - 32 - 1);
}

// Goes through the setters' answers to bad input: some refuse and return false, some clamp and
// carry on, and some return a marker value. Callers depend on which is which.
TEST(TrendModel, InterfaceClampsAndResults) {
    TrendModel m;
    // Zero and nine curves and a negative sample count are refused, and the model stays as it was,
    // with no curves.
    EXPECT_FALSE(m.InitData(0, 10));
    EXPECT_FALSE(m.InitData(9, 10));
    EXPECT_FALSE(m.InitData(2, -1));
    EXPECT_EQ(m.CurveCount(), 0);
    // Too many samples is not an error: 70000 is cut to 65536 and the call still succeeds, so a
    // caller must read Capacity to learn what it got.
    ASSERT_TRUE(m.InitData(4, 70000));
    EXPECT_EQ(m.Capacity(), 65536);
    EXPECT_EQ(m.SampleCount(), 65536);
    ASSERT_TRUE(m.InitData(4, 10));
    // Starts as false so that the true expected below can only have come from ShowCurve.
    bool valid = false;
    m.ShowCurve(2, false, valid);
    EXPECT_TRUE(valid);
    m.InitData(4, 10);
    EXPECT_TRUE(m.Curve(2).visible) << "InitData shows every curve again";

    m.SelectCurve(2);
    // SelectCurve returns the selection it replaces, here 2. An index outside the four curves is
    // not ignored: it selects curve 0.
    EXPECT_EQ(m.SelectCurve(7), 2);
    EXPECT_EQ(m.SelectedCurve(), 0);
    m.SetSampleValue(11, 5.0f);  // capacity + 1: kept
    m.SetSampleValue(12, 6.0f);  // capacity + 2: ignored
    EXPECT_EQ(m.Curve(0).values[11], 5.0f);
    // A capacity of 10 gives 12 slots, indices 0 to 11, and the write to index 12 did not make the
    // vector grow.
    EXPECT_EQ(m.Curve(0).values.size(), 12u);

    // A range needs its minimum below its maximum: for a curve, equal ends are already refused.
    EXPECT_FALSE(m.SetCurveRange(0, 5, 5));
    EXPECT_FALSE(m.SetXRange(10, 2));
    bool changed = false;
    // With no such curve, the step setter returns -1 and the colour setter a default colour.
    EXPECT_EQ(m.SetCurveGridStep(-1, 3, changed), -1.0f);
    EXPECT_EQ(m.SetCurveColor(8, FromBgr(0x123456), changed), RgbColour{});
    // Names are cut to ten characters and units to eight, without an error.
    m.SetAxisName(1, "TwelveChars!", "NineChars");
    EXPECT_EQ(m.Curve(1).text.name, "TwelveChar");
    EXPECT_EQ(m.Curve(1).text.unit, "NineChar");
    m.SetAxisName(1, nullptr, "%RH");
    EXPECT_EQ(m.Curve(1).text.name, "TwelveChar") << "a missing name keeps the old one";
    EXPECT_FALSE(m.SetAxisName(4, "x", "y"));
    // Decimals are clamped, not refused: 12 becomes 8 here, and -3 becomes 0 below.
    m.SetValueDecimals(0, 12);
    EXPECT_EQ(m.Curve(0).text.valueDecimals, 8);
    m.SetAxisDecimals(0, -3);
    EXPECT_EQ(m.Curve(0).axisDecimals, 0);
}

// Three charts: one sample per bar unit, a range too long for the bar's units and therefore
// scaled, and a range that fits the window exactly.
TEST(TrendModel, ScrollBar) {
    TrendModel m;
    m.InitData(1, 1000);
    m.SetXRange(0, 999);
    m.SetVisibleCount(100);
    EXPECT_TRUE(m.ScrollBar().shown);
    EXPECT_EQ(m.ScrollBar().rangeMin, 0);
    EXPECT_EQ(m.ScrollBar().rangeMax, 998);
    EXPECT_EQ(m.ScrollBar().page, 100);
    EXPECT_EQ(m.LineStep(), 5);
    m.ThumbTrack(897);
    // 897 + 5 would be 902, but the position stops at 998 - 100 + 1 = 899, the last one a page of
    // 100 allows. It still moved, so the call returns true; the next one has nowhere to go and
    // returns false.
    EXPECT_TRUE(m.ScrollBy(m.LineStep()));
    EXPECT_EQ(m.ScrollPos(), 899);
    EXPECT_FALSE(m.ScrollBy(m.LineStep()));

    TrendModel big;
    big.InitData(1, 65536);
    big.SetXRange(0, 100000);
    big.SetVisibleCount(1000);
    // One bar unit now stands for about 3.05 samples, so the page of 1000 samples becomes 327
    // units.
    EXPECT_FLOAT_EQ(big.ScrollScale(), 100000.0f / 32767.0f);
    EXPECT_EQ(big.ScrollBar().rangeMax, 32765);
    EXPECT_EQ(big.ScrollBar().page, 327);
    // ThumbTrack takes bar units while ScrollPos answers in samples: 1 x 3.05 is cut to 3.
    big.ThumbTrack(1);
    EXPECT_EQ(big.ScrollPos(), 3);

    TrendModel exact;
    exact.InitData(1, 101);
    exact.SetXRange(5, 105);
    exact.SetVisibleCount(100);
    // The range 5..105 spans 100 and 100 are visible, so there is nothing to scroll, and the
    // position is the range's start, not 0.
    EXPECT_FALSE(exact.ScrollBar().shown);
    EXPECT_EQ(exact.ScrollPos(), 5);
}

// Free zoom: the sample under the mouse stays there, and the window never leaves the recording.
TEST(TrendModel, ZoomAboutTheMouse) {
    struct Case {
        const char* what;
        TimeWindow now;
        float anchor, factor;
        int lo, total, minCount;
        TimeWindow want;
    };
    // The first row traced: the anchor is sample 0 + 0.5 x 1000 = 500, the new count is 500, and
    // the window starts half of that before the anchor, at 250. Where the fewest samples apply, 4
    // x 0.1 is raised to 2 around anchor 502, giving 501.
    const Case cases[] = {
        {"in about the middle", {0, 1000}, 0.5f, 0.5f, 0, 1000, 2, {250, 500}},
        {"in about the left edge", {0, 1000}, 0.0f, 0.1f, 0, 1000, 2, {0, 100}},
        {"in about the right edge", {0, 1000}, 1.0f, 0.1f, 0, 1000, 2, {900, 100}},
        {"in about a quarter", {200, 400}, 0.25f, 0.5f, 0, 1000, 2, {250, 200}},
        {"out is clamped at the first sample", {10, 100}, 0.5f, 4.0f, 0, 1000, 2, {0, 400}},
        {"out is clamped at the last sample", {890, 100}, 0.5f, 4.0f, 0, 1000, 2, {600, 400}},
        {"out beyond the recording shows all of it",
         {300, 100},
         0.3f,
         50.0f,
         0,
         1000,
         2,
         {0, 1000}},
        {"in stops at the fewest samples", {500, 4}, 0.5f, 0.1f, 0, 1000, 2, {501, 2}},
        {"a recording that starts later", {120, 80}, 0.5f, 0.5f, 100, 100, 2, {140, 40}},
        {"a window outside is brought in", {5000, 10}, 0.5f, 1.0f, 0, 1000, 2, {990, 10}},
        {"nonsense factors change nothing", {100, 200}, 0.5f, -1.0f, 0, 1000, 2, {100, 200}},
        {"an anchor off the plot is its edge", {100, 200}, 7.0f, 0.5f, 0, 1000, 2, {200, 100}},
    };
    for (const Case& c : cases) {
        const TimeWindow got = ZoomTimeWindow(c.now, c.anchor, c.factor, c.lo, c.total, c.minCount);
        EXPECT_EQ(got.first, c.want.first) << c.what;
        EXPECT_EQ(got.count, c.want.count) << c.what;
        // The anchor's sample moves by at most the rounding, unless a bound pushed it.
        const float before = static_cast<float>(c.now.first) +
                             std::clamp(c.anchor, 0.0f, 1.0f) * static_cast<float>(c.now.count);
        const float after = static_cast<float>(got.first) +
                            std::clamp(c.anchor, 0.0f, 1.0f) * static_cast<float>(got.count);
        // A window touching either end may have been shifted to fit, so its anchor is not
        // compared. {10, 100} zoomed out by 4 has its anchor at 60 and would start at -140; moved
        // to 0, the same point of the plot shows sample 200.
        const bool pushed = got.first == c.lo || got.first + got.count == c.lo + c.total;
        if (!pushed) {
            EXPECT_NEAR(before, after, 1.0f) << c.what;
        }
    }
}

TEST(TrendModel, ShowTimeWindowKeepsTheBarInStep) {
    // 1001 samples make the X range 0..1000, and with 1000 visible the whole range shows. That is
    // why the whole window further down counts 1000, not 1001.
    TrendModel m = Chart(1001, 600, 300, 1000);
    EXPECT_FALSE(m.ScrollBar().shown);
    m.ShowTimeWindow({400, 100});
    EXPECT_EQ(m.CurrentTimeWindow(), (TimeWindow{400, 100}));
    EXPECT_TRUE(m.ScrollBar().shown);
    EXPECT_EQ(m.ScrollBar().position, 400);
    EXPECT_EQ(m.FirstVisible(), 400);
    // 950 + 100 would end at 1050, so the window is moved back to start at 900 and keeps its
    // width.
    m.ShowTimeWindow({950, 100});
    EXPECT_EQ(m.ScrollPos(), 900) << "kept inside the recording";
    m.ShowTimeWindow(m.WholeTimeWindow());
    EXPECT_FALSE(m.ScrollBar().shown);
    EXPECT_EQ(m.CurrentTimeWindow(), (TimeWindow{0, 1000}));
    m.SetSelection({20, 10});
    EXPECT_TRUE(m.Selection().Empty()) << "a reversed span selects nothing";
    m.SetSelection({10, 20});
    EXPECT_EQ(m.Selection(), (SampleSpan{10, 20}));
    m.InitData(4, 10);
    EXPECT_TRUE(m.Selection().Empty()) << "new data, no selection";
}

// An index outside the window scrolls the chart; one inside, such as 450 in a window from 400,
// leaves it alone. 950 puts the start at 950 - 90 = 860. 5000 is first cut to the last sample,
// 999, giving 909, beyond the 899 where ScrollBy stops. A negative index becomes -1.
TEST(TrendModel, SetCursorIndex) {
    struct Case {
        int scrollPos, index;
        int scrollAfter, cursorAfter, firstVisible;
    } cases[] = {
        {0, 950, 860, 950, 860}, {300, 5, 0, 5, 0},         {0, 5000, 909, 999, 909},
        {0, -7, 0, -1, 0},       {400, 450, 400, 450, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        TrendModel m = Chart(1000, 800, 400, 100);
        m.ThumbTrack(static_cast<unsigned>(c.scrollPos));
        // The thumb only sets the position; the visible window is recomputed before anything that
        // reads it, as in the scrolled chart of the time grid test.
        m.RecomputeVisibleWindow();
        m.SetCursorIndex(c.index);
        EXPECT_EQ(m.ScrollPos(), c.scrollAfter);
        EXPECT_EQ(m.CursorIndex(), c.cursorAfter);
        EXPECT_EQ(m.FirstVisible(), c.firstVisible);
    }
    TrendModel m = Chart(1000, 800, 400, 100);
    m.SetCursorIndex(950);
    // Both ends count, so a window of 100 intervals shows 101 samples.
    EXPECT_EQ(m.VisibleSamples(), 101) << "samples 860..960";
}

TEST(TrendModel, CursorBringsAnOffScaleValueToTheMiddle) {
    TrendModel m = Chart(20, 400, 300, 19);
    m.SetCurveRange(0, 0, 100);
    m.SelectCurve(0);
    m.SetSampleValue(3, 250.0f);
    // The selection and the value come first, because moving the cursor is what shifts the range.
    m.SetCursorIndex(3);
    const TrendCurve& c = m.Curve(0);
    // The range slides and is not stretched: with 250 in the middle and a span still 100, it runs
    // from about 200 to 300.
    EXPECT_FLOAT_EQ(c.maxValue - c.minValue, 100.0f);
    const int mid = (c.area.top + c.area.bottom) / 2;
    EXPECT_NEAR(m.ValueY(c, 250.0f), mid, 1);
}

TEST(TrendModel, SampleUnderAColumn) {
    TrendModel m = Chart(101, 300, 200, 100);  // 214 columns: 2.13 pixels a sample
    int x = 0;
    // The second argument receives the column of the sample found, not the column asked about; it
    // may be left out, as further down.
    EXPECT_EQ(m.SampleAtColumn(m.Plot().left, &x), 0);
    EXPECT_EQ(x, m.Plot().left);
    EXPECT_EQ(m.SampleAtColumn(m.Plot().left + 1, &x), 0);
    EXPECT_EQ(m.SampleAtColumn(m.Plot().left + 3, &x), 1);
    EXPECT_EQ(x, m.Plot().left + 2) << "sample 1 owns the columns from its own position on";
    // The last sample stands on the last column: 100 x 2.13 = 213, which is right - 1. The right
    // edge itself is already outside the plot.
    EXPECT_EQ(m.SampleAtColumn(m.Plot().right - 1), 100);
    EXPECT_EQ(m.SampleAtColumn(m.Plot().right), -1);
    EXPECT_EQ(m.SampleAtColumn(m.Plot().left - 1), -1);
}

TEST(TrendModel, TimeGridAndLabelThinning) {
    struct Case {
        int width;  // client width giving 60, 70 or 80 pixels between labels
        std::size_t labels;
    } cases[] = {{687, 2}, {787, 2}, {887, 11}};
    // The margins take 86 pixels, so a client 687 wide has 601 columns, or 6 pixels a sample and
    // 60 between labels. A 70-pixel label does not fit at a spacing of 60 or 70, and only the
    // first and last remain; at 80 all eleven do.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        TrendModel m = Chart(101, c.width, 300, 100);
        m.SetTimeFormat("%Y-%m-%d");  // ten characters: 70 pixels
        m.SetXGridStep(10);
        const TimeAxisDrawing time = m.TimeAxis();
        ASSERT_EQ(time.gridX.size(), 9u) << "none on the frame at 0 and 100";
        EXPECT_EQ(time.gridX.front(), m.SampleX(10));
        ASSERT_EQ(time.labels.size(), c.labels);
        EXPECT_EQ(time.labels.front().upper, "2024-01-01");
        EXPECT_EQ(time.labels.back().upper, "2024-04-10") << "sample 100; position 110 repeats it";
        EXPECT_EQ(time.labels.front().box.Width(), 70);
    }
    TrendModel scrolled = Chart(1000, 800, 300, 100);
    scrolled.ThumbTrack(15);
    scrolled.RecomputeVisibleWindow();
    // Grid lines stand on multiples of the step counted from sample 0, not from the window's
    // start: scrolled to 15, the first is at 20, not 25.
    EXPECT_EQ(scrolled.TimeAxis().gridX.front(), scrolled.SampleX(20));
}

// On paper the time axis marks the boundaries of hours, days or weeks, whichever fit the plot,
// placed by the samples' times: a boundary between two records falls between them.
TEST(TrendModel, PaperTimeAxisMarksBoundaries) {
    const std::uint32_t monday = WallClockToSeconds({2026, 1, 5, 8, 0, 0, 0, 0});
    const struct {
        const char* name;
        int samples;
        std::uint32_t interval;
        std::uint32_t step;  // between the boundaries marked
        const char* firstUpper;
        const char* firstLower;
    } cases[] = {
        {"ten days of 5-minute records", 2880, 300, 86400, "Tue", "06/01"},
        {"six hours of minutes", 360, 60, 3600, "09:00", "05/01"},
        {"a quarter of hourly records", 2160, 3600, 7 * 86400, "Mon", "12/01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrendModel m = Chart(c.samples, 1000, 460, c.samples - 1);
        // Replaces the daily times set by Chart. The 7 seconds keep every record off the
        // boundaries, so each mark has to be placed between two records.
        for (int i = 0; i < c.samples; ++i)
            m.SetSampleTime(i, monday + 7 + c.interval * static_cast<std::uint32_t>(i));
        const TimeAxisDrawing axis = m.PaperTimeAxis();
        ASSERT_FALSE(axis.labels.empty());
        ASSERT_EQ(axis.gridX.size(), axis.labels.size());
        EXPECT_EQ(axis.labels.front().upper, c.firstUpper);
        EXPECT_EQ(axis.labels.front().lower, c.firstLower);
        const std::uint32_t span = c.interval * static_cast<std::uint32_t>(c.samples - 1);
        // A tolerance of one, because the count depends on where the span starts: 2879 x 300 s
        // holds 9 whole days, yet from Monday 08:00 it crosses ten midnights.
        EXPECT_NEAR(static_cast<double>(axis.labels.size()), static_cast<double>(span / c.step), 1);
        for (std::size_t k = 0; k < axis.gridX.size(); ++k) {
            EXPECT_GT(axis.gridX[k], m.Plot().left);
            EXPECT_LT(axis.gridX[k], m.Plot().right);
            if (k > 0) {
                EXPECT_GT(axis.labels[k].box.left, axis.labels[k - 1].box.right);
            }
        }
        // The first boundary's column: by time between the records either side.
        const double seconds = static_cast<double>(
            (c.step >= 7 * 86400 ? WallClockToSeconds({2026, 1, 12, 0, 0, 0, 0, 0})
             : c.step >= 86400   ? WallClockToSeconds({2026, 1, 6, 0, 0, 0, 0, 0})
                                 : WallClockToSeconds({2026, 1, 5, 9, 0, 0, 0, 0})) -
            (monday + 7));
        // Seconds over the interval give a fractional sample number. For the 5-minute records,
        // midnight is 57593 s after the first, so 57593 / 300 = 191.98, between samples 191 and
        // 192.
        const double expected = m.Plot().left + (seconds / c.interval - m.ScrollPos()) *
                                                    static_cast<double>(m.PxPerSample());
        EXPECT_NEAR(axis.gridX.front(), expected, 1.0);
    }
}

TEST(TrendModel, TwoLabelLinesSplitAtTheLastSpace) {
    TrendModel m = Chart(11, 600, 300, 10);
    m.SetTimeFormat("%d/%m/%y %H:%M:%S");
    m.SetXLabelLines(2);
    m.Layout({0, 0, 600, 300});
    m.SetXGridStep(5);
    const auto labels = m.TimeAxis().labels;
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[0].upper, "00:00:00");
    EXPECT_EQ(labels[0].lower, "01/01/24");
    // The box is as wide as its longer line, not the whole text: eight characters at 7 pixels
    // each.
    EXPECT_EQ(labels[0].box.Width(), 8 * 7);
}

TEST(TrendModel, ValueAxisLabels) {
    struct Case {
        float step;
        int decimals;
        std::vector<std::string> texts;
    } cases[] = {
        {10, 2, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
        {2.5f, 1, {"0", "2.5", "5", "7.5", "10"}},
        {0, 1, {}},  // no step: no labels rather than an endless loop
    };
    for (const auto& c : cases) {
        TrendModel m = Chart(10, 600, 400, 9);
        m.SetDualAxes(true);
        m.SetAxisCurve(0, 0);
        // No curve on the second axis, so the labels collected below all belong to curve 0.
        m.SetAxisCurve(1, -1);
        const float max = c.step == 2.5f ? 10.0f : 100.0f;
        m.SetCurveRange(0, 0, max);
        bool changed;
        m.SetCurveGridStep(0, c.step, changed);
        m.SetAxisDecimals(0, c.decimals);
        std::vector<std::string> texts;
        for (const auto& [color, label] : m.ValueAxes().labels) texts.push_back(label.text);
        EXPECT_EQ(texts, c.texts);
    }
    // Trailing zeros go, and the mark with them, but zeros before the mark stay: 20.00 becomes 20,
    // not 2. The sign of a negative zero is kept.
    EXPECT_EQ(AxisNumber(20.0f, 2), "20");
    EXPECT_EQ(AxisNumber(-0.0f, 1), "-0");
    // The mark is the window's, given to the chart, never the C library's: under a locale with a
    // decimal comma the zeros trim the same way and the mark stays the one asked for.
    EXPECT_EQ(AxisNumber(2.5f, 2, ','), "2,5");
    EXPECT_EQ(AxisNumber(100.0f, 2, ','), "100");
    // setlocale returns null where the locale is not installed, and the checks are then skipped.
    // Two spellings are tried because systems name it differently.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
        EXPECT_EQ(AxisNumber(100.0f, 2), "100");
        EXPECT_EQ(AxisNumber(-10.0f, 2), "-10");
        EXPECT_EQ(AxisNumber(2.5f, 2), "2.5");
        EXPECT_EQ(AxisNumber(2.5f, 2, ','), "2,5");
        // The locale belongs to the whole process, so it is put back before other tests run.
        std::setlocale(LC_NUMERIC, "C");
    }
}

// Whatever the chart's size, no two labels of one axis overlap, on either value axis or under the
// time axis; the top value label stays.
TEST(TrendModel, AxisLabelsNeverOverlap) {
    for (const int width : {0, 60, 200, 333, 500, 800, 1400})
        for (const int height : {0, 40, 80, 120, 160, 240, 600})
            for (const bool dual : {false, true}) {
                SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) +
                             (dual ? " dual" : " single"));
                TrendModel m = Chart(2000, width, height, 2000);
                m.SetTimeFormat("%d/%m/%y %H:%M:%S");
                m.SetXLabelLines(2);
                m.Layout({0, 0, width, height});
                m.SetXGridStep(200);
                m.SetDualAxes(dual);
                if (dual) {
                    m.SetAxisCurve(0, 0);
                    m.SetAxisCurve(1, 3);
                    // Both curves get ten steps, but the labels differ in length, up to 100 on one
                    // axis and 1300 on the other.
                    for (const int c : {0, 3}) {
                        m.SetCurveRange(c, 0, c == 0 ? 100.0f : 1300.0f);
                        bool changed;
                        m.SetCurveGridStep(c, c == 0 ? 10.0f : 130.0f, changed);
                    }
                }
                std::map<bool, std::vector<Rect>> axes;  // by side: left labels align right
                for (const auto& [color, label] : m.ValueAxes().labels)
                    axes[label.alignRight].push_back(label.box);
                // Labels come from the bottom of the axis upwards while y grows downwards, so each
                // box must end at or above the top of the one before. Sharing an edge is allowed
                // here; the time labels need a gap.
                for (const auto& [left, boxes] : axes)
                    for (std::size_t i = 1; i < boxes.size(); ++i)
                        EXPECT_LE(boxes[i].bottom, boxes[i - 1].top) << "value label " << i;
                const auto time = m.TimeAxis().labels;
                for (std::size_t i = 1; i < time.size(); ++i)
                    EXPECT_GT(time[i].box.left, time[i - 1].box.right) << "time label " << i;
            }
}

TEST(TrendModel, TopLabelMovesInsideWithSeveralCurves) {
    TrendModel m = Chart(10, 600, 400, 9);
    m.SetDualAxes(true);
    m.SetAxisCurve(0, 0);
    m.SetAxisCurve(1, 3);
    m.SetCurveRange(0, 0, 100);
    bool changed;
    m.SetCurveGridStep(0, 10, changed);
    const auto labels = m.ValueAxes().labels;
    // The left axis comes first in the list with its eleven labels, 0 to 100, so index 10 is its
    // topmost; the right axis follows, which is why the last entry is left-aligned.
    const ValueLabel& top = labels[10].second;
    EXPECT_EQ(top.box.top, m.Plot().top - 3);
    EXPECT_EQ(top.vertical, -1);
    EXPECT_TRUE(labels[10].second.alignRight);
    EXPECT_FALSE(labels.back().second.alignRight) << "right axis labels are left-aligned";
    // The lines at 10 to 90; none is drawn on the frame at 0 and 100.
    EXPECT_EQ(m.ValueAxes().gridY.size(), 9u) << "only the left axis draws grid lines";
}

TEST(TrendModel, ReadoutBoxes) {
    TrendModel m = Chart(10, 600, 400, 9);
    m.SetAxisName(0, "Temp", "C");
    m.SetAxisName(1, "", "%");
    bool valid;
    m.ShowCurve(2, false, valid);
    m.ShowCurve(3, false, valid);
    // A fixed 6 pixels a character stands in for a real font, so the widths do not depend on the
    // machine.
    auto measure = [](const std::string& s) { return static_cast<int>(s.size()) * 6; };
    const auto boxes = m.Readout(0, measure);
    // One box for the time and one for each visible curve; the two hidden ones take no space.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes.back().valueBox.right, m.Plot().right);
    EXPECT_EQ(boxes[0].nameBox.Width(), 4) << "the time axis has no name";
    EXPECT_EQ(boxes[2].name, "2") << "an unnamed curve shows its number";
    // As narrow as the time's empty name box, although the number shown in it would measure 6: the
    // number adds nothing to the width.
    EXPECT_EQ(boxes[2].nameBox.Width(), 4);
    EXPECT_EQ(boxes[1].value, "0 C");
    EXPECT_EQ(boxes[0].nameBox.bottom, m.Plot().top - 5);
}

}  // namespace
}  // namespace kelvo

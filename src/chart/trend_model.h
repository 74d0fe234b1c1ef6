// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/colour.h"

namespace kelvo {

// How a curve or a limit line is stroked.
enum class LineStyle { Solid, Dash, Dot, DashDot, DashDotDot };

// A pixel rectangle; right and bottom are outside it.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

inline constexpr int kMaxCurves = 8;
inline constexpr int kMaxSamples = 65536;
inline constexpr std::size_t kMaxNameLength = 10;
inline constexpr std::size_t kMaxUnitLength = 8;
inline constexpr std::size_t kMaxTimeFormatLength = 99;
inline constexpr std::size_t kMaxLabelLength = 39;
inline constexpr int kFrameWidth = 1;
inline constexpr int kScrollBarHeight = 16;
inline constexpr int kMinPaintSize = 32;
inline constexpr int kMaxNodeRadius = 10;
inline constexpr int kReadoutWidthCount = 9;

struct TrendAxisText {
    std::string name;  // UTF-8, at most 10 characters
    std::string unit;  // at most 8 characters
    Rect nameBox;
    Rect valueBox;
    int valueDecimals = 0;
};

struct TrendCurve {
    Rect area;
    RgbColour color;
    int penWidth = 1;
    LineStyle penStyle = LineStyle::Solid;
    std::vector<float> values;  // capacity + 2 slots once set up
    // What the read-out box says at each sample where the curve drawn is not a record (Compare's
    // interpolated grid): the recorded value the legend names. Empty: the drawn value.
    std::vector<float> readings;
    // The curve's name in a legend on paper, in plain words ("Relative humidity"); empty: the
    // axis name, which the read-out's box limits to ten characters.
    std::string paperName;
    float minValue = -200.0f;
    float maxValue = 200.0f;
    float gridStep = 20.0f;
    bool visible = false;
    TrendAxisText text;
    std::array<bool, 2> limitEnabled{false, false};
    std::array<float, 2> limitValue{0, 0};
    std::array<RgbColour, 2> limitColor{};
    std::array<LineStyle, 2> limitStyle{LineStyle::Solid, LineStyle::Solid};
    int axisDecimals = 0;
};

// The scroll bar as the chart sets it up, in its own units (positions
// run from rangeMin to rangeMax - page + 1).
struct ScrollBarState {
    bool shown = false;
    int rangeMin = 0;
    int rangeMax = 0;
    int page = 0;
    int position = 0;
};

// One time label under the plot.
struct TimeLabel {
    Rect box;
    std::string upper;  // drawn centred at the top of the box
    std::string lower;  // drawn centred at the bottom (two label lines), or empty
};

// One value-axis label.
struct ValueLabel {
    Rect box;
    std::string text;
    bool alignRight = false;  // left axis: right-aligned
    int vertical = 0;         // -1 top, 0 centred, 1 bottom of the box
};

// The time axis: its grid columns and the labels under the plot.
struct TimeAxisDrawing {
    std::vector<int> gridX;  // dotted lines at these columns
    std::vector<TimeLabel> labels;
};

// The value axes: the left axis's grid rows and the labels of one or both axes.
struct ValueAxesDrawing {
    std::vector<int> gridY;  // dotted lines at these rows (left axis only)
    std::vector<std::pair<RgbColour, ValueLabel>> labels;
};

// The bands around the plot, in pixels.
struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct ReadoutBox {
    Rect nameBox;
    Rect valueBox;
    std::string name;
    std::string value;
    RgbColour nameColor;
};

// A stretch of the time axis in sample positions: where the plot's left edge is and how many
// sample steps the plot spans.
struct TimeWindow {
    int first = 0;
    int count = 1;
    bool operator==(const TimeWindow&) const = default;
};

// Free zoom: the window `factor` times as long (below 1 zooms in) with the sample position at
// `anchor` (0 = left edge, 1 = right edge of the plot) kept at the same place. The result spans
// at least `minCount` and at most the whole recording [lo, lo + total], and lies inside it.
TimeWindow ZoomTimeWindow(TimeWindow now, float anchor, float factor, int lo, int total,
                          int minCount);

// Samples selected on the chart (a rubber band), both ends included.
struct SampleSpan {
    int first = -1;
    int last = -1;
    bool Empty() const { return first < 0 || last < first; }
    bool operator==(const SampleSpan&) const = default;
};

// The chart's data, settings and geometry: everything but the window. Operations follow the
// chart's programming interface; those that return bool report whether a repaint is due.
// A line over one curve's axis from sample `first` on, a value per sample (not a number leaves a
// gap): a model fitted to the records, drawn beside them.
struct TrendOverlay {
    int curve = -1;  // none
    int first = 0;
    std::vector<float> values;
    RgbColour color;
};

// A note on the timeline, at the samples it reaches (both ends included; the same sample for a
// moment): drawn as a marker, its text shown on hover.
struct TrendMark {
    int first = 0, last = 0;
    std::string text;
};

class TrendModel {
public:
    TrendModel();

    // --- programming interface (see TrendChart) ---
    bool InitData(int curveCount, int sampleCount);
    int SelectCurve(int curve);
    void SetSampleValue(int sample, float value);
    // The selected curve's read-out at `sample`, where it is to differ from the drawn value.
    void SetSampleReading(int sample, float value);
    // The selected curve's name in plain words on paper.
    void SetPaperName(const std::string& name);
    // The paper time axis's words: the days' short names from Sunday, and the date's pattern.
    void SetPaperCalendar(const std::array<std::string, 7>& dayNames,
                          const std::string& datePattern);
    void SetSampleTime(int sample, std::uint32_t seconds);
    bool SetXRange(float first, float last);
    void SetVisibleCount(int samples);
    float SetXGridStep(float step);
    bool SetCurveRange(int curve, float min, float max);
    float SetCurveGridStep(int curve, float step, bool& changed);
    RgbColour SetCurveColor(int curve, RgbColour color, bool& changed);
    void SetCurvePen(int width, LineStyle style);
    bool ShowCurve(int curve, bool show, bool& valid);
    bool SetAxisName(int axis, const char* name, const char* unit);
    void SetValueDecimals(int axis, int decimals);
    void SetAxisDecimals(int axis, int decimals);
    // The decimal mark of the axes and the read-out: the one the window's tables use.
    void SetDecimalMark(char mark) { decimalMark_ = mark; }
    bool EnableLimitLines(int curve, bool first, bool second);
    bool SetLimitLines(int curve, const float values[2], const RgbColour colors[2],
                       const LineStyle styles[2]);
    void SetReadoutWidths(int count, const int widths[]);
    void SetTimeFormat(const std::string& format);
    void SetTextFontCell(int charWidth, int charHeight);
    void SetXLabelLines(int lines);
    int SetCursorIndex(int sample);

    // --- geometry ---
    void Layout(const Rect& client);
    bool ScrollBarNeeded() const;
    void SetUpScrollBar();
    void RecomputeVisibleWindow();
    // Scroll by d samples (arrow and page clicks); true when the position moved.
    bool ScrollBy(int distance);
    // Free zoom and pan: the plot shows `window`, kept inside the recording.
    void ShowTimeWindow(TimeWindow window);
    TimeWindow CurrentTimeWindow() const { return {scrollPos_, visibleCount_}; }
    // The whole recording as a window: what Restore(1x) shows.
    TimeWindow WholeTimeWindow() const;
    // The selected samples, shaded on the plot; an empty span selects nothing.
    void SetSelection(SampleSpan span);
    const SampleSpan& Selection() const { return selection_; }
    // Cleared with the data (InitData).
    void SetOverlay(TrendOverlay overlay) { overlay_ = std::move(overlay); }
    const TrendOverlay& Overlay() const { return overlay_; }
    // Cleared with the data (InitData).
    void SetMarks(std::vector<TrendMark> marks) { marks_ = std::move(marks); }
    const std::vector<TrendMark>& Marks() const { return marks_; }
    // The x of a mark's marker; the marks whose marker lies within `slack` pixels of x.
    int MarkX(const TrendMark& mark) const { return SampleX(static_cast<float>(mark.first)); }
    std::vector<const TrendMark*> MarksAt(int x, int slack) const;
    // Thumb dragged to bar position t.
    void ThumbTrack(unsigned position);
    float PxPerSample() const;
    float PxPerUnit(const TrendCurve& curve) const;
    int SampleX(float position) const;
    int ValueY(const TrendCurve& curve, float value) const;
    // The sample whose columns contain x (column rule of the hover), and its column; -1 if none.
    int SampleAtColumn(int x, int* hoverX = nullptr) const;
    Rect HoverRect() const;
    float ClampedValue(int curve, int sample) const;
    float ClampedReading(int curve, int sample) const;  // what the read-out box shows
    std::uint32_t ClampedTime(int sample) const;
    int VisibleCurveCount() const;
    int ClampedHoverIndex() const;

    // --- what the painter draws ---
    TimeAxisDrawing TimeAxis() const;
    // The time axis of a chart on paper: lines and labels at the boundaries of hours, days or
    // weeks, the step chosen so that the labels fit the plot, placed by the samples' times.
    TimeAxisDrawing PaperTimeAxis() const;
    ValueAxesDrawing ValueAxes() const;
    std::string TimeText(std::uint32_t seconds) const;
    std::vector<ReadoutBox> Readout(int sample,
                                    const std::function<int(const std::string&)>& measure) const;
    // Margins the painter sets before every paint; true when they changed.
    bool UsePaintMargins();
    // Everything a paint needs settled first: the layout for the client, the painter's margins,
    // and the hover index clamped into the visible window.
    void PrepareForPaint(const Rect& clientRect);

    // --- settings the widget repaints for; each returns the previous value ---
    RgbColour SetPlotBkColor(RgbColour color);
    void SetMarginColor(RgbColour color);
    int SetNodeRadius(int radius);  // clamped to 0..10
    bool SetDualAxes(bool dual);
    int SetAxisCurve(int side, int curve);
    bool UseReadoutWidths(bool use);
    bool EnableRedraw(bool enable);
    // The sample the read-out shows.
    void SetHoverIndex(int sample) { hoverIndex_ = sample; }
    // A double click's cursor: taken as it is, and the view is not scrolled to it.
    void MarkCursor(int sample) { cursorIndex_ = sample; }

    // --- state, read by the painter, the widget and tests ---
    const TrendCurve& Curve(int curve) const { return curves_[static_cast<std::size_t>(curve)]; }
    const std::array<TrendCurve, kMaxCurves>& Curves() const { return curves_; }
    int CurveCount() const { return curveCount_; }
    int SelectedCurve() const { return selectedCurve_; }
    int SampleCount() const { return sampleCount_; }
    int Capacity() const { return capacity_; }
    int VisibleCount() const { return visibleCount_; }
    float XGridStep() const { return xGridStep_; }
    int ScrollPos() const { return scrollPos_; }
    int LineStep() const { return lineStep_; }
    float ScrollScale() const { return scrollScale_; }
    int FirstVisible() const { return firstVisible_; }
    int VisibleSamples() const { return visibleSamples_; }
    const ScrollBarState& ScrollBar() const { return scrollBar_; }
    RgbColour PlotBkColor() const { return plotBkColor_; }
    RgbColour MarginColor() const { return marginColor_; }
    RgbColour FrameColor() const { return frameColor_; }
    RgbColour GridColor() const { return gridColor_; }
    int NodeRadius() const { return nodeRadius_; }
    bool DualAxes() const { return dualAxes_; }
    int AxisCurve(int side) const { return axisCurve_[side <= 0 ? 0 : 1]; }
    int CharWidth() const { return charWidth_; }
    int CharHeight() const { return charHeight_; }
    const Margins& PaintMargins() const { return margins_; }
    bool RedrawEnabled() const { return redrawEnabled_; }
    int CursorIndex() const { return cursorIndex_; }
    int HoverIndex() const { return hoverIndex_; }
    const Rect& Client() const { return client_; }
    const Rect& Plot() const { return plot_; }
    int PlotWidth() const { return plotWidth_; }
    int PlotHeight() const { return plotHeight_; }

    // Whether the plot has room to be drawn at all (at least 32 x 32); below that only the
    // window's background shows.
    bool PlotBigEnough() const {
        return plotWidth_ >= kMinPaintSize && plotHeight_ >= kMinPaintSize;
    }

private:
    std::array<TrendCurve, kMaxCurves> curves_;
    int curveCount_ = 0;
    int selectedCurve_ = 0;
    int sampleCount_ = 0;
    int capacity_ = 0;
    std::vector<std::uint32_t> times_;
    TrendAxisText xText_;
    float xFirst_ = 0, xLast_ = 0;
    int visibleCount_ = 100;
    int scrollPos_ = 0;
    int lineStep_ = 1;
    float scrollScale_ = 1.0f;
    int firstVisible_ = 0, visibleSamples_ = 0;
    float xGridStep_ = 10.0f;
    int xLabelLines_ = 1;
    std::string timeFormat_ = "%y-%m-%d %H:%M:%S";
    RgbColour plotBkColor_ = FromBgr(0xFFFFFF);
    RgbColour marginColor_ = FromBgr(0xC0C0C0);
    RgbColour frameColor_ = FromBgr(0x000000);
    RgbColour gridColor_ = FromBgr(0xC0C0C0);
    int nodeRadius_ = 0;
    bool dualAxes_ = false;
    std::array<int, 2> axisCurve_{-1, -1};
    std::array<std::string, 7> paperDayNames_{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::string paperDatePattern_ = "%d/%m";
    std::array<int, kReadoutWidthCount> readoutWidths_;
    bool useReadoutWidths_ = false;
    int charWidth_ = 7, charHeight_ = 14;
    char decimalMark_ = '.';
    Margins margins_;
    bool redrawEnabled_ = true;
    int cursorIndex_ = -1;
    int hoverIndex_ = 0;
    ScrollBarState scrollBar_;
    SampleSpan selection_;
    TrendOverlay overlay_;
    std::vector<TrendMark> marks_;

    // Layout results.
    Rect client_;
    Rect plot_;
    int plotWidth_ = 0, plotHeight_ = 0;
};

// "20.00" -> "20", "2.50" -> "2.5", "-0.0" -> "-0"; with `mark` ',' "2,5".
std::string AxisNumber(float value, int decimals, char mark = '.');
// A number written by printf (whose mark follows the C locale) with `mark` as its decimal mark.
std::string WithDecimalMark(std::string number, char mark);

}  // namespace kelvo

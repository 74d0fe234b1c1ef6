// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "trend_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/calendar.h"
#include "core/numbers.h"
#include "core/utf8.h"

namespace kelvo {

namespace {

// Holds the data and view state of a trend chart and computes from them the label texts, grid
// positions, read-out boxes and hit tests; the painting itself happens elsewhere. Samples, times,
// ranges and styles come in through setters, some of which act on the curve picked by SelectCurve.
// The horizontal view lives in three forms that must agree: scrollPos_ with visibleCount_, the
// scroll bar in its own units, and the visible window RecomputeVisibleWindow derives. Layout must
// have run before pixels are asked for, since each mapping uses the plot rectangle and curve areas
// it leaves; PrepareForPaint does this and then settles the hover index.
constexpr RgbColour kDefaultCurveColors[kMaxCurves] = {
    FromBgr(0x0000FF), FromBgr(0x00FF00), FromBgr(0xFF0000), FromBgr(0x000080),
    FromBgr(0x008080), FromBgr(0xFF00FF), FromBgr(0x008000), FromBgr(0x800000)};
constexpr int kMaxValueDecimals = 8;
constexpr int kMaxAxisDecimals = 5;
// Longer recordings are scaled down to this many bar units by scrollScale_.
constexpr int kMaxScrollUnits = 32767;
constexpr int kInitialLeftMarginChars = 10;
constexpr int kMarginChars = 6;
constexpr int kSingleAxisMin = -200, kSingleAxisMax = 200, kSingleAxisStep = 20;
constexpr int kSingleAxisDecimals = 0;  // the caller's request there has no meaning: whole numbers
// Counted in characters, unit included.
constexpr std::size_t kMaxReadoutValueLength = 38;
constexpr int kMaxGridLines = 100000;  // a step far below the range must not spin

bool ValidCurve(int c, int count) {
    return c >= 0 && c < count;
}

}  // namespace

// Replaces both marks, whichever the C library wrote, so callers need not know the locale in
// force.
std::string WithDecimalMark(std::string number, char mark) {
    for (char& c : number)
        if (c == '.' || c == ',') c = mark;
    return number;
}

std::string AxisNumber(float value, int decimals, char mark) {
    // Room enough for the largest float: 39 digits, a sign, the mark, 8 decimals and the
    // terminator make 50.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, kMaxValueDecimals),
                  static_cast<double>(value));
    // The C library writes the C locale's mark, which may be a comma: trimmed either way.
    std::string s = text;
    // Zeros are trimmed only behind a decimal mark: "2.50" becomes "2.5" and "3.00" becomes "3",
    // while "100" keeps its zeros.
    if (s.find_first_of(".,") != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        // A mark left bare by the trimming goes too.
        if (!s.empty() && (s.back() == '.' || s.back() == ',')) s.pop_back();
    }
    return WithDecimalMark(std::move(s), mark);
}

TrendModel::TrendModel() {
    for (int c = 0; c < kMaxCurves; ++c)
        curves_[static_cast<std::size_t>(c)].color = kDefaultCurveColors[c];
    // In characters; they count only once UseReadoutWidths has switched them on.
    readoutWidths_.fill(10);
    // Wider than the margin used for painting; UsePaintMargins narrows it to kMarginChars on the
    // first PrepareForPaint.
    margins_.left = kInitialLeftMarginChars * charWidth_;
    margins_.right = kMarginChars * charWidth_;
    margins_.top = 2 * charHeight_ - 2;
    margins_.bottom = xLabelLines_ * charHeight_ + 4;
}

RgbColour TrendModel::SetPlotBkColor(RgbColour color) {
    return std::exchange(plotBkColor_, color);
}

void TrendModel::SetMarginColor(RgbColour color) {
    marginColor_ = color;
}

// Returns the radius used so far, while the new one is forced into 0..kMaxNodeRadius.
int TrendModel::SetNodeRadius(int radius) {
    return std::exchange(nodeRadius_, std::clamp(radius, 0, kMaxNodeRadius));
}

bool TrendModel::SetDualAxes(bool dual) {
    return std::exchange(dualAxes_, dual);
}

// Any side of 0 or less means the left axis, any other the right. The curve number is stored
// unchecked, because ValueAxes skips a side whose number is out of range.
int TrendModel::SetAxisCurve(int side, int curve) {
    return std::exchange(axisCurve_[side <= 0 ? 0 : 1], curve);
}

bool TrendModel::UseReadoutWidths(bool use) {
    return std::exchange(useReadoutWidths_, use);
}

bool TrendModel::EnableRedraw(bool enable) {
    return std::exchange(redrawEnabled_, enable);
}

// A bad curve count or a negative sample count is refused before anything changes, but too many
// samples are merely cut to kMaxSamples. Colours, ranges, names and pens survive. The visible
// window is not derived anew here: SetXRange, SetVisibleCount or ShowTimeWindow does that and
// belongs after a change of size.
bool TrendModel::InitData(int newCurveCount, int newSampleCount) {
    if (newCurveCount < 1 || newCurveCount > kMaxCurves || newSampleCount < 0) return false;
    newSampleCount = std::min(newSampleCount, kMaxSamples);
    // Two slots beyond the samples, which is why the sample setters accept indices up to capacity_
    // + 1. With 100 samples there are 102 slots, 0 to 101.
    const auto slots = static_cast<std::size_t>(newSampleCount) + 2;
    times_.assign(slots, 0);
    for (int c = 0; c < newCurveCount; ++c) {
        TrendCurve& curve = curves_[static_cast<std::size_t>(c)];
        // A refill of the same size keeps the old values, so the caller has to write every sample;
        // times_ above is zeroed each time.
        if (curve.values.size() != slots) curve.values.assign(slots, 0.0f);
        // Empty means the read-out shows the plotted values, see ClampedReading.
        curve.readings.clear();
        curve.visible = true;
    }
    for (int c = newCurveCount; c < std::max(curveCount_, newCurveCount); ++c)
        curves_[static_cast<std::size_t>(c)].values.clear();
    for (int c = newCurveCount; c < kMaxCurves; ++c)
        curves_[static_cast<std::size_t>(c)].values.clear();
    sampleCount_ = newSampleCount;
    capacity_ = newSampleCount;
    curveCount_ = newCurveCount;
    // Cursor, selection, overlay and marks refer to positions in the old recording and would point
    // at unrelated samples in the new one.
    cursorIndex_ = -1;
    selection_ = {};
    overlay_ = {};
    marks_.clear();
    // Comes after sampleCount_ is set, since whether a bar is needed depends on it.
    SetUpScrollBar();
    return true;
}

int TrendModel::SelectCurve(int curve) {
    const int previous = selectedCurve_;
    // An unknown curve selects curve 0, so selectedCurve_ stays a valid index into curves_.
    selectedCurve_ = ValidCurve(curve, curveCount_) ? curve : 0;
    return previous;
}

void TrendModel::SetSampleValue(int sample, float value) {
    auto& values = curves_[static_cast<std::size_t>(selectedCurve_)].values;
    // The values can be empty although the index is valid: InitData may have dropped the selected
    // curve by lowering the curve count, and the selection is not reset there.
    if (sample < 0 || sample > capacity_ + 1 || values.empty()) return;
    values[static_cast<std::size_t>(sample)] = value;
}

void TrendModel::SetPaperName(const std::string& name) {
    curves_[static_cast<std::size_t>(selectedCurve_)].paperName = name;
}

void TrendModel::SetPaperCalendar(const std::array<std::string, 7>& dayNames,
                                  const std::string& datePattern) {
    paperDayNames_ = dayNames;
    paperDatePattern_ = datePattern;
}

// Gives the read-out a number other than the one plotted at that sample; the curve itself still
// follows its values.
void TrendModel::SetSampleReading(int sample, float value) {
    TrendCurve& curve = curves_[static_cast<std::size_t>(selectedCurve_)];
    if (sample < 0 || sample > capacity_ + 1 || curve.values.empty()) return;
    // The first reading copies all plotted values, so samples without a reading of their own still
    // show theirs. Values written after this copy do not reach the readings, so fill the values
    // first.
    if (curve.readings.empty()) curve.readings = curve.values;
    curve.readings[static_cast<std::size_t>(sample)] = value;
}

void TrendModel::SetSampleTime(int sample, std::uint32_t seconds) {
    if (sample < 0 || sample > capacity_ + 1 || times_.empty()) return;
    times_[static_cast<std::size_t>(sample)] = seconds;
}

bool TrendModel::SetXRange(float first, float last) {
    // Written as a negation so that NaN is refused along with an empty or reversed range.
    if (!(last > first)) return false;
    xFirst_ = first;
    xLast_ = last;
    // The order matters: the bar set-up may move scrollPos_, from which the visible window is then
    // taken.
    SetUpScrollBar();
    RecomputeVisibleWindow();
    return true;
}

void TrendModel::SetVisibleCount(int samples) {
    // At least one step, since the count divides the plot width.
    visibleCount_ = std::max(samples, 1);
    SetUpScrollBar();
    RecomputeVisibleWindow();
}

// A step of zero or less leaves TimeAxis without grid lines and labels.
float TrendModel::SetXGridStep(float step) {
    const float previous = xGridStep_;
    xGridStep_ = step;
    return previous;
}

bool TrendModel::SetCurveRange(int curve, float min, float max) {
    // Keeping max above min (and NaN out) means PxPerUnit does not divide by zero.
    if (!ValidCurve(curve, curveCount_) || !(max > min)) return false;
    curves_[static_cast<std::size_t>(curve)].minValue = min;
    curves_[static_cast<std::size_t>(curve)].maxValue = max;
    return true;
}

// `changed` reports that the curve exists, even if the step is the same as before; an unknown
// curve returns -1. ValueAxes draws no axis for a step that is not positive.
float TrendModel::SetCurveGridStep(int curve, float step, bool& changed) {
    changed = false;
    if (!ValidCurve(curve, curveCount_)) return -1.0f;
    const float previous = curves_[static_cast<std::size_t>(curve)].gridStep;
    curves_[static_cast<std::size_t>(curve)].gridStep = step;
    changed = true;
    return previous;
}

RgbColour TrendModel::SetCurveColor(int curve, RgbColour color, bool& changed) {
    changed = false;
    // Checked against kMaxCurves and not curveCount_, so colours can be set before InitData brings
    // the curves in; it leaves them as they are.
    if (curve < 0 || curve >= kMaxCurves) return {};
    const RgbColour previous = curves_[static_cast<std::size_t>(curve)].color;
    curves_[static_cast<std::size_t>(curve)].color = color;
    // Unlike in SetCurveGridStep, setting the same colour again counts as no change.
    changed = previous != color;
    return previous;
}

void TrendModel::SetCurvePen(int width, LineStyle style) {
    if (!ValidCurve(selectedCurve_, curveCount_)) return;
    curves_[static_cast<std::size_t>(selectedCurve_)].penWidth = width;
    curves_[static_cast<std::size_t>(selectedCurve_)].penStyle = style;
}

// The result is the earlier visibility and is also false for an unknown curve; `valid` tells the
// two apart.
bool TrendModel::ShowCurve(int curve, bool show, bool& valid) {
    valid = ValidCurve(curve, curveCount_);
    if (!valid) return false;
    const bool previous = curves_[static_cast<std::size_t>(curve)].visible;
    curves_[static_cast<std::size_t>(curve)].visible = show;
    return previous;
}

// A negative axis stands for the time axis, others for the curve of that number. A null name or
// unit leaves that part as it was, so either can be set alone; an empty string clears it.
bool TrendModel::SetAxisName(int axis, const char* name, const char* unit) {
    TrendAxisText* text = nullptr;
    if (axis < 0)
        text = &xText_;
    else if (axis < curveCount_)
        text = &curves_[static_cast<std::size_t>(axis)].text;
    if (!text) return false;
    // Cut by characters rather than bytes, so a multi-byte character is not split.
    if (name) text->name = Utf8CutChars(name, kMaxNameLength);
    if (unit) text->unit = Utf8CutChars(unit, kMaxUnitLength);
    return true;
}

void TrendModel::SetValueDecimals(int axis, int decimals) {
    if (ValidCurve(axis, curveCount_))
        curves_[static_cast<std::size_t>(axis)].text.valueDecimals =
            std::clamp(decimals, 0, kMaxValueDecimals);
}

void TrendModel::SetAxisDecimals(int axis, int decimals) {
    if (ValidCurve(axis, curveCount_))
        curves_[static_cast<std::size_t>(axis)].axisDecimals =
            std::clamp(decimals, 0, kMaxAxisDecimals);
}

bool TrendModel::EnableLimitLines(int curve, bool first, bool second) {
    if (!ValidCurve(curve, curveCount_)) return false;
    curves_[static_cast<std::size_t>(curve)].limitEnabled = {first, second};
    return true;
}

// Sets both lines of the curve at once; whether they show is kept apart, in EnableLimitLines.
bool TrendModel::SetLimitLines(int curve, const float values[2], const RgbColour colors[2],
                               const LineStyle styles[2]) {
    if (!ValidCurve(curve, curveCount_)) return false;
    TrendCurve& c = curves_[static_cast<std::size_t>(curve)];
    for (int i = 0; i < 2; ++i) {
        c.limitValue[static_cast<std::size_t>(i)] = values[i];
        c.limitColor[static_cast<std::size_t>(i)] = colors[i];
        c.limitStyle[static_cast<std::size_t>(i)] = styles[i];
    }
    return true;
}

// Entry 0 is for the time and entry c + 1 for curve c, as Readout reads them. Entries beyond
// kReadoutWidthCount are ignored, and a short list leaves the remaining widths unchanged.
void TrendModel::SetReadoutWidths(int count, const int widths[]) {
    for (int i = 0; i < std::min(count, kReadoutWidthCount); ++i)
        readoutWidths_[static_cast<std::size_t>(i)] = widths[i];
}

void TrendModel::SetTimeFormat(const std::string& format) {
    timeFormat_ = Utf8CutChars(format, kMaxTimeFormatLength);
}

void TrendModel::SetTextFontCell(int w, int h) {
    // At least 1, because PaperTimeAxis divides by the character width.
    charWidth_ = std::max(w, 1);
    charHeight_ = std::max(h, 1);
}

// The bottom margin is worked out from the character height of the moment, so a new font cell has
// to be set before this call to count.
void TrendModel::SetXLabelLines(int lines) {
    xLabelLines_ = lines;
    margins_.bottom = lines * charHeight_ + 4;
}

// Moves the cursor and brings it into view, sideways by scrolling and up or down by shifting the
// curves' ranges. A negative index clears the cursor and moves nothing; one past the end becomes
// the last sample, which in an empty recording is again -1. Returns the old index. It relies on
// the curve areas of the last Layout.
int TrendModel::SetCursorIndex(int s) {
    const int old = cursorIndex_;
    if (s < 0)
        s = -1;
    else if (s >= sampleCount_)
        s = sampleCount_ - 1;
    cursorIndex_ = s;
    if (s == -1) return old;
    // A tenth of the window is kept between the cursor and the edge it left by. With 100 steps
    // shown, a cursor at 250 beyond the right edge gives 250 - 100 + 10 = 160, so samples 160 to
    // 260 show.
    const int margin = visibleCount_ / 10;
    bool scrolled = false;
    if (s < scrollPos_) {
        scrollPos_ = s - margin;
        scrolled = true;
    } else if (s >= scrollPos_ + visibleCount_) {
        scrollPos_ = s - visibleCount_ + margin;
        scrolled = true;
    }
    if (scrolled) {
        if (scrollPos_ < xFirst_) scrollPos_ = Trunc(xFirst_);
        // The bar counts in its own units, which differ from samples once scrollScale_ exceeds 1.
        if (scrollBar_.shown) scrollBar_.position = Trunc(scrollPos_ / scrollScale_);
    }
    for (int c = 0; c < curveCount_; ++c) {
        TrendCurve& curve = curves_[static_cast<std::size_t>(c)];
        if (!curve.visible || curve.values.empty()) continue;
        const float v = curve.values[static_cast<std::size_t>(s)];
        const int y = ValueY(curve, v);
        const float ppu = PxPerUnit(curve);
        // A zero scale comes from an area one row high and would be divided by below.
        if ((y < curve.area.top || y >= curve.area.bottom) && ppu != 0) {
            // Keep the span, bring the marked value to the middle row.
            const int mid = (curve.area.top + curve.area.bottom) / 2;
            const float span = curve.maxValue - curve.minValue;
            // Example: rows 0 to 200 (bottom 201) and a range of 0 to 50 give 4 pixels a unit and
            // middle row 100. A value of 80 sets the minimum to 80 - 100 / 4 = 55 and the maximum
            // to 105, and ValueY(80) is then 200 - 25 * 4 = 100.
            curve.minValue = v - static_cast<float>(curve.area.bottom - mid - 1) / ppu;
            curve.maxValue = curve.minValue + span;
        }
    }
    // The read-out follows the cursor.
    hoverIndex_ = s;
    if (scrolled) RecomputeVisibleWindow();
    return old;
}

// Works from the outside in: margins, then frame, then the strip for the scroll bar. That strip
// comes off plotHeight_ and the curve areas but not off plot_, so plot_.bottom still marks where
// the time labels begin.
void TrendModel::Layout(const Rect& clientRect) {
    client_ = clientRect;
    plot_ = {client_.left + margins_.left + kFrameWidth, client_.top + margins_.top + kFrameWidth,
             client_.right - margins_.right - kFrameWidth,
             client_.bottom - margins_.bottom - kFrameWidth};
    plotWidth_ = plot_.Width();
    plotHeight_ = plot_.Height();
    if (ScrollBarNeeded()) plotHeight_ -= kScrollBarHeight;
    for (TrendCurve& curve : curves_)
        curve.area = {plot_.left, plot_.top, plot_.right, plot_.top + plotHeight_};
}

// Returns whether the margins changed; if so the layout is redone for the same client rectangle,
// which an earlier Layout must have stored.
bool TrendModel::UsePaintMargins() {
    const int left = kMarginChars * charWidth_, right = kMarginChars * charWidth_;
    if (left == margins_.left && right == margins_.right) return false;
    margins_.left = left;
    margins_.right = right;
    Layout(client_);
    return true;
}

void TrendModel::PrepareForPaint(const Rect& clientRect) {
    // Has to come first: UsePaintMargins lays out again from the client_ stored here.
    Layout(clientRect);
    UsePaintMargins();
    if (VisibleCurveCount() > 0 && sampleCount_ != 0) hoverIndex_ = ClampedHoverIndex();
}

// The range is compared in sample steps, so a window as long as the whole range needs no bar.
bool TrendModel::ScrollBarNeeded() const {
    return visibleCount_ > 0 && sampleCount_ != 0 &&
           static_cast<float>(visibleCount_) < xLast_ - xFirst_;
}

// Derives the bar's range, page and position from the x range and visible count, then sets
// scrollPos_ from the bar. A caller wanting an exact first sample must set scrollPos_ afterwards,
// as ShowTimeWindow does. The old position is kept if it still fits.
void TrendModel::SetUpScrollBar() {
    scrollScale_ = 1.0f;
    if (!ScrollBarNeeded()) {
        lineStep_ = 1;
        scrollPos_ = Trunc(xFirst_);
        scrollBar_.shown = false;
        return;
    }
    // For a range up to 100000 one bar unit is about 3.05 samples; shorter ranges keep one unit a
    // sample.
    if (xLast_ > kMaxScrollUnits) scrollScale_ = xLast_ / kMaxScrollUnits;
    // In double precision: 100000 over the float scale is 32766.99..., not a rounded 32767.
    const double scale = scrollScale_;
    scrollBar_.rangeMin = static_cast<int>(xFirst_ / scale);
    scrollBar_.rangeMax = static_cast<int>(xLast_ / scale) - 1;
    scrollBar_.page = static_cast<int>(visibleCount_ / scale);
    if (scrollBar_.position < scrollBar_.rangeMin || scrollBar_.position > scrollBar_.rangeMax)
        scrollBar_.position = scrollBar_.rangeMin;
    // A standard bar keeps its position where a whole page still fits.
    const int last = std::max(scrollBar_.rangeMin, scrollBar_.rangeMax - scrollBar_.page + 1);
    scrollBar_.position = std::clamp(scrollBar_.position, scrollBar_.rangeMin, last);
    // A twentieth of the window, so 10 samples when 200 are shown.
    lineStep_ = std::max(visibleCount_ / 20, 1);
    scrollPos_ = Trunc(static_cast<float>(scrollBar_.position) * scrollScale_);
    scrollBar_.shown = true;
}

// Both ends count: position 160 with 100 steps takes in samples 160 to 260, 101 of them, or fewer
// where the recording ends. With no samples in view the count is 0, which the sample lookups test
// before they index.
void TrendModel::RecomputeVisibleWindow() {
    const long first = std::max<long>(scrollPos_, 0);
    const long last = std::min<long>(static_cast<long>(scrollPos_) + visibleCount_,
                                     static_cast<long>(sampleCount_) - 1);
    if (first > last) {
        firstVisible_ = 0;
        visibleSamples_ = 0;
        return;
    }
    firstVisible_ = static_cast<int>(first);
    visibleSamples_ = static_cast<int>(last - first + 1);
}

// Stops at the ends of the x range and returns false when nothing moved, so the caller can save a
// redraw. The visible window is not updated here; RecomputeVisibleWindow has to follow.
bool TrendModel::ScrollBy(int distance) {
    const int lo = Trunc(xFirst_);
    const int hi = Trunc(xLast_) - visibleCount_;
    int p = scrollPos_ + distance;
    if (p <= lo) p = lo;
    if (p >= hi) p = hi;
    if (p == scrollPos_) return false;
    scrollPos_ = p;
    scrollBar_.position = Trunc(static_cast<float>(p) / scrollScale_);
    return true;
}

// Zooms so that the point at `anchor`, a fraction of the window's width, keeps its place. Window
// 100 with 200 steps, anchor 0.25 and factor 0.5: the point is 150, the new count 100 and the new
// first 150 - 25 = 125. At the ends of the recording the window is pushed back inside, and the
// point then shifts.
TimeWindow ZoomTimeWindow(TimeWindow now, float anchor, float factor, int lo, int total,
                          int minCount) {
    total = std::max(total, 1);
    minCount = std::clamp(minCount, 1, total);
    // An anchor that is not finite means the middle; a useless factor on the next line means no
    // zoom.
    anchor = std::clamp(std::isfinite(anchor) ? anchor : 0.5f, 0.0f, 1.0f);
    if (!(factor > 0) || !std::isfinite(factor)) factor = 1;
    const double wanted = std::round(static_cast<double>(now.count) * factor);
    // Clamped while still a double, because a huge factor would not fit an int.
    const int count = static_cast<int>(
        std::clamp(wanted, static_cast<double>(minCount), static_cast<double>(total)));
    const double at = now.first + static_cast<double>(anchor) * now.count;
    const double first = std::round(at - static_cast<double>(anchor) * count);
    return {static_cast<int>(std::clamp(first, static_cast<double>(lo),
                                        static_cast<double>(lo + total - count))),
            count};
}

void TrendModel::ShowTimeWindow(TimeWindow window) {
    const TimeWindow whole = WholeTimeWindow();
    visibleCount_ = std::clamp(window.count, 1, whole.count);
    // Runs before scrollPos_ is set because it overwrites it from the bar's position, which for
    // long recordings is only exact to a few samples.
    SetUpScrollBar();
    const int first =
        std::clamp(window.first, whole.first, whole.first + whole.count - visibleCount_);
    scrollPos_ = scrollBar_.shown ? first : whole.first;
    if (scrollBar_.shown)
        scrollBar_.position = Trunc(static_cast<float>(scrollPos_) / scrollScale_);
    RecomputeVisibleWindow();
}

TimeWindow TrendModel::WholeTimeWindow() const {
    // At least one step, which keeps the clamps in ShowTimeWindow and ZoomTimeWindow in order.
    return {Trunc(xFirst_), std::max(Trunc(xLast_ - xFirst_), 1)};
}

void TrendModel::SetSelection(SampleSpan span) {
    // Every empty span is stored as the same default one.
    selection_ = span.Empty() ? SampleSpan{} : span;
}

// `position` is in bar units. As with ScrollBy, the visible window has to be recomputed
// afterwards.
void TrendModel::ThumbTrack(unsigned position) {
    scrollPos_ = Trunc(static_cast<float>(position) * scrollScale_);
    scrollBar_.position = static_cast<int>(position);
}

float TrendModel::PxPerSample() const {
    // One less than the width, so that the last step ends on the last column: 501 columns and 100
    // steps give 5 pixels a step, and the end lies at column 500.
    return static_cast<float>(plotWidth_ - 1) / static_cast<float>(std::max(visibleCount_, 1));
}

float TrendModel::PxPerUnit(const TrendCurve& c) const {
    return static_cast<float>(c.area.bottom - c.area.top - 1) / (c.maxValue - c.minValue);
}

// Not limited to the plot: positions outside the window give columns outside it.
int TrendModel::SampleX(float position) const {
    return plot_.left + Trunc((position - static_cast<float>(scrollPos_)) * PxPerSample());
}

int TrendModel::ValueY(const TrendCurve& c, float value) const {
    // Rows grow downwards, so the minimum sits on row bottom - 1 and the maximum on the top row.
    // Values outside the range give rows outside the area.
    return Trunc(static_cast<float>(c.area.bottom - 1) - (value - c.minValue) * PxPerUnit(c));
}

// Finds the sample drawn at or left of column x, or -1 outside the plot or with nothing visible.
// Where several samples share a column the last one wins: at half a pixel a sample, the first
// column holds samples 0 and 1 and gives 1. `hoverX` gets that sample's own column and is left
// untouched on -1.
int TrendModel::SampleAtColumn(int x, int* hoverX) const {
    const int d = x - plot_.left;
    if (visibleSamples_ <= 0 || d < 0 || d >= plotWidth_) return -1;
    const float pps = PxPerSample();
    auto column = [&](int k) {
        return Trunc(static_cast<float>(firstVisible_ + k - scrollPos_) * pps);
    };
    // Columns rise with k: find the last sample whose columns start at or before d.
    int lo = 0, hi = visibleSamples_ - 1;
    while (lo < hi) {
        // Rounded up, or lo = 0 and hi = 1 would give mid = 0 again and loop without end.
        const int mid = (lo + hi + 1) / 2;
        if (column(mid) <= d)
            lo = mid;
        else
            hi = mid - 1;
    }
    const int end = lo + 1 < visibleSamples_ ? column(lo + 1) : plotWidth_;
    if (d >= end) return -1;
    if (hoverX) *hoverX = plot_.left + column(lo);
    return firstVisible_ + lo;
}

Rect TrendModel::HoverRect() const {
    const int height = plotHeight_ - (scrollBar_.shown ? kScrollBarHeight : 0);
    return {plot_.left, plot_.top, plot_.right, plot_.top + height};
}

// A sample outside the visible window gives the value at the nearer edge; without samples the
// result is 0.
float TrendModel::ClampedValue(int curve, int sample) const {
    const auto& values = curves_[static_cast<std::size_t>(curve)].values;
    if (visibleSamples_ <= 0 || values.empty()) return 0.0f;
    sample = std::clamp(sample, firstVisible_, firstVisible_ + visibleSamples_ - 1);
    return values[static_cast<std::size_t>(sample)];
}

float TrendModel::ClampedReading(int curve, int sample) const {
    const auto& readings = curves_[static_cast<std::size_t>(curve)].readings;
    // A curve without readings of its own falls back to the plotted values.
    if (visibleSamples_ <= 0 || readings.empty()) return ClampedValue(curve, sample);
    sample = std::clamp(sample, firstVisible_, firstVisible_ + visibleSamples_ - 1);
    return readings[static_cast<std::size_t>(sample)];
}

std::uint32_t TrendModel::ClampedTime(int sample) const {
    if (visibleSamples_ <= 0 || times_.empty()) return 0;
    sample = std::clamp(sample, firstVisible_, firstVisible_ + visibleSamples_ - 1);
    return times_[static_cast<std::size_t>(sample)];
}

int TrendModel::VisibleCurveCount() const {
    int n = 0;
    for (int c = 0; c < curveCount_; ++c) n += curves_[static_cast<std::size_t>(c)].visible ? 1 : 0;
    return n;
}

int TrendModel::ClampedHoverIndex() const {
    // With nothing visible there is no range to clamp to, so the index stays as it is.
    if (visibleSamples_ <= 0) return hoverIndex_;
    return std::clamp(hoverIndex_, firstVisible_, firstVisible_ + visibleSamples_ - 1);
}

std::string TrendModel::TimeText(std::uint32_t seconds) const {
    return FormatWallClock(seconds, timeFormat_.c_str());
}

namespace {

struct LabelText {
    std::string whole, before, after;  // before/after the last space, for two lines
    bool split = false;
};

// Splits at the last space, and only when two lines are asked for; a text without a space stays
// whole.
LabelText SplitLabel(const std::string& text, int lines) {
    LabelText t{text, {}, {}, false};
    const auto space = text.rfind(' ');
    if (lines == 2 && space != std::string::npos) {
        t.before = text.substr(0, space);
        t.after = text.substr(space + 1);
        t.split = true;
    }
    return t;
}

}  // namespace

// Puts grid lines on round clock and calendar times instead of fixed sample steps, and places them
// between samples by their stored times. It expects the times to rise; without two visible samples
// and a positive span the result is empty.
TimeAxisDrawing TrendModel::PaperTimeAxis() const {
    TimeAxisDrawing out;
    const int first = std::max(firstVisible_, 0);
    const int last = std::min(firstVisible_ + visibleSamples_, sampleCount_) - 1;
    if (last <= first || times_.empty()) return out;
    const std::uint32_t t0 = times_[static_cast<std::size_t>(first)];
    const std::uint32_t t1 = times_[static_cast<std::size_t>(last)];
    if (t1 <= t0) return out;
    constexpr std::uint32_t kHour = 3600, kDay = 24 * kHour, kWeek = 7 * kDay;
    constexpr std::uint32_t kSteps[] = {kHour, 2 * kHour, 3 * kHour, 6 * kHour, 12 * kHour,
                                        kDay,  2 * kDay,  kWeek,     2 * kWeek, 4 * kWeek};
    constexpr int kLabelChars = 7;  // "05/01" or "Mon" and the room between two
    // How many labels fit side by side, at least one: 700 pixels at 8 a character give 700 / 56 =
    // 12.
    const int fitting = std::max(1, PlotWidth() / (kLabelChars * charWidth_));
    std::uint32_t step = kSteps[std::size(kSteps) - 1];
    // Takes the finest step whose lines fit. Two days with room for 12 labels: 1, 2 and 3 hours
    // would need 48, 24 and 16, so 6 hours with 8 is chosen. A span too long for every step keeps
    // the longest one.
    for (const std::uint32_t s : kSteps)
        if ((t1 - t0) / s <= static_cast<std::uint32_t>(fitting)) {
            step = s;
            break;
        }
    // Weeks begin on Mondays: 1970-01-01, second 0, was a Thursday.
    const std::uint64_t origin = step >= kWeek ? 4 * kDay : 0;
    const float pps = PxPerSample();
    const Rect labelRow{0, plot_.bottom + kFrameWidth + 1, 0,
                        plot_.bottom + kFrameWidth + 1 + margins_.bottom - 2};
    auto k = static_cast<std::size_t>(first);
    // The first boundary strictly after t0: from 10:00 with 6 hour steps it is 12:00. The test
    // against the origin keeps the unsigned subtraction from wrapping, and 64 bits keep the sums
    // from wrapping at the end of the 32-bit range.
    const std::uint64_t begin = t0 < origin ? origin : ((t0 - origin) / step + 1) * step + origin;
    for (std::uint64_t b = begin; b <= t1; b += step) {
        while (k <= static_cast<std::size_t>(last) && times_[k] < b) ++k;
        // k is the first sample at or after the boundary. It only moves forward, as boundaries
        // rise too.
        if (k > static_cast<std::size_t>(last)) break;
        // Between the samples either side, by time: a boundary falls between two records.
        double position = static_cast<double>(k);
        // Equal or falling times would divide by zero or wrap, so the line then stays on sample k.
        // Otherwise, with sample 4 at 11:50 and 5 at 12:10, the boundary 12:00 lies at position
        // 4.5.
        if (k > static_cast<std::size_t>(first) && times_[k] > times_[k - 1])
            position =
                static_cast<double>(k - 1) + static_cast<double>(b - times_[k - 1]) /
                                                 static_cast<double>(times_[k] - times_[k - 1]);
        const int gx = plot_.left + static_cast<int>((position - scrollPos_) * pps);
        if (gx <= plot_.left || gx >= plot_.right) continue;
        // Across a gap in the recording many boundaries can fall between two samples; only one per
        // pixel column is kept.
        if (!out.gridX.empty() && gx <= out.gridX.back()) continue;
        const auto at = static_cast<std::uint32_t>(b);
        TimeLabel label;
        if (step >= kDay) {
            label.upper = paperDayNames_[SecondsToWallClock(at).weekday];
            label.lower = FormatWallClock(at, paperDatePattern_.c_str());
        } else {
            label.upper = FormatWallClock(at, "%H:%M");
            // The date appears at midnight and under the first label, so that the hours before the
            // first midnight have a date too.
            if (at % kDay == 0 || out.labels.empty())
                label.lower = FormatWallClock(at, paperDatePattern_.c_str());
        }
        const auto chars =
            static_cast<int>(std::max(Utf8CharCount(label.upper), Utf8CharCount(label.lower)));
        label.box = labelRow;
        label.box.left = gx - chars * charWidth_ / 2;
        label.box.right = label.box.left + chars * charWidth_;
        out.gridX.push_back(gx);
        out.labels.push_back(std::move(label));
    }
    return out;
}

// Works in two passes over the same grid steps: the first collects grid lines and finds out
// whether any neighbouring labels would overlap, the second uses that to choose which labels to
// keep.
TimeAxisDrawing TrendModel::TimeAxis() const {
    TimeAxisDrawing out;
    const float pps = PxPerSample();
    const int end = scrollPos_ + visibleCount_;
    const Rect labelRow{0, plot_.bottom + kFrameWidth + 1, 0,
                        plot_.bottom + kFrameWidth + 1 + margins_.bottom - 2};

    auto labelFor = [&](float x, bool lastWhenBeyond) {
        long i = static_cast<long>(x);
        // Only the second pass sets the flag: steps past the recording then show the last sample's
        // time, where the first pass measures an empty text.
        if (lastWhenBeyond && i >= sampleCount_) i = sampleCount_ - 1;
        if (i < 0 || i >= sampleCount_) return std::string();
        return Utf8CutChars(TimeText(times_[static_cast<std::size_t>(i)]), kMaxLabelLength);
    };
    auto boxFor = [&](int gx, const LabelText& t) {
        const std::size_t n = t.split ? std::max(Utf8CharCount(t.before), Utf8CharCount(t.after))
                                      : Utf8CharCount(t.whole);
        Rect box = labelRow;
        box.left = gx - static_cast<int>(n) * charWidth_ / 2;
        box.right = box.left + static_cast<int>(n) * charWidth_;
        return box;
    };

    if (xGridStep_ > 0) {
        // First grid multiple in the window: position 130 with step 50 gives 3, so the lines start
        // at 150.
        const float k0 = std::ceil(static_cast<float>(scrollPos_) / xGridStep_);
        int labelCount = 0;
        bool overlap = false;
        int previousRight = 0;
        int previousGrid = -1;
        float x = k0 * xGridStep_;
        for (int guard = 0; x <= static_cast<float>(end) && guard < kMaxGridLines;
             ++guard, x += xGridStep_) {
            const int gx =
                Trunc(static_cast<float>(plot_.left) + (x - static_cast<float>(scrollPos_)) * pps);
            // Lines on the frame are left out, and so are repeats in the same column when the
            // steps are narrower than a pixel.
            if (plot_.left < gx && gx < plot_.right && gx != previousGrid &&
                x != static_cast<float>(end)) {
                out.gridX.push_back(gx);
                previousGrid = gx;
            }
            const Rect box = boxFor(gx, SplitLabel(labelFor(x, false), xLabelLines_));
            if (labelCount > 0 && previousRight >= box.left) overlap = true;
            previousRight = box.right;
            ++labelCount;
        }
        std::string lastDrawn;
        int lastRight = 0;
        bool drewAny = false;
        // Starts again from the same x and goes one step further than the first pass.
        x = k0 * xGridStep_;
        for (int number = 1;
             labelCount > 0 && x <= static_cast<float>(end) + xGridStep_ && number <= kMaxGridLines;
             ++number, x += xGridStep_) {
            const int gx =
                Trunc(static_cast<float>(plot_.left) + (x - static_cast<float>(scrollPos_)) * pps);
            const LabelText t = SplitLabel(labelFor(x, true), xLabelLines_);
            // If any two labels would overlap, only the first and the last of the counted ones are
            // kept.
            const bool wanted = labelCount <= 1 || !overlap || number == 1 || number == labelCount;
            // Repeated text is dropped, as the steps beyond the end all yield the last sample's
            // time.
            if (!wanted || (drewAny && t.whole == lastDrawn)) continue;
            TimeLabel label{boxFor(gx, t), t.split ? t.after : t.whole,
                            t.split ? t.before : std::string()};
            if (drewAny && label.box.left <= lastRight) continue;  // even the last would overlap
            out.labels.push_back(label);
            lastDrawn = t.whole;
            lastRight = label.box.right;
            drewAny = true;
        }
    }
    return out;
}

// With two axes each side takes scale and colour from its assigned curve; otherwise one fixed
// black axis from -200 to 200 is used. Only the left axis adds grid lines, so the right one's
// labels need not lie on them.
ValueAxesDrawing TrendModel::ValueAxes() const {
    ValueAxesDrawing out;
    const bool several = VisibleCurveCount() > 1;
    auto valueAxis = [&](const Rect& r, float min, float max, float step, int decimals, bool left,
                         RgbColour color) {
        if (min > max || !(step > 0)) return;
        // Same scale as PxPerUnit, so labels line up with the curve.
        const float ppu = static_cast<float>(r.bottom - r.top - 1) / (max - min);
        std::vector<ValueLabel> axis;
        int previousY = -1;
        float v = min;
        for (int guard = 0; v <= max && guard < kMaxGridLines; ++guard, v += step) {
            const int y = Trunc(static_cast<float>(r.bottom - 1) - (v - min) * ppu);
            // The edges are left to the frame. For 0 to 100 in steps of 25 on rows 0 to 200,
            // labels go to rows 200, 150, 100, 50 and 0, but grid lines only to 150, 100 and 50.
            if (left && r.top < y && y < r.bottom - 1 && y != previousY && v != max) {
                out.gridY.push_back(y);
                previousY = y;
            }
            ValueLabel label;
            label.text = Utf8CutChars(AxisNumber(v, decimals, decimalMark_), kMaxLabelLength);
            const int w = static_cast<int>(Utf8CharCount(label.text)) * charWidth_;
            if (left) {
                label.box.right = r.left - kFrameWidth - charWidth_ / 2;
                label.box.left = label.box.right - w;
                label.alignRight = true;
            } else {
                label.box.left = r.right + kFrameWidth + charWidth_ / 2;
                label.box.right = label.box.left + w;
            }
            label.box.top = y - charHeight_ / 2;
            label.box.bottom = label.box.top + charHeight_;
            // With more than one visible curve, labels reaching past the plot's top or bottom are
            // moved to a fixed place at that edge, and `vertical` records which edge it was.
            if (several && label.box.top < r.top) {
                label.box.top = r.top - charWidth_ / 2;
                label.box.bottom = label.box.top + charHeight_;
                label.vertical = -1;
            } else if (several && label.box.bottom >= r.bottom) {
                label.box.bottom = r.bottom + charWidth_ / 2;
                label.box.top = label.box.bottom - charHeight_;
                label.vertical = 1;
            }
            axis.push_back(label);
        }
        // A plot too low for a label at every grid line: going up, a label that would overlap
        // the one kept below it is left out, and the top one stays in place of those it meets.
        auto overlaps = [](const ValueLabel& below, const ValueLabel& above) {
            return above.box.bottom > below.box.top;
        };
        std::vector<ValueLabel> kept;
        // Boxes 16 high at rows 200, 190, 180 and 170: 200 stays, 190 meets it and goes, 180 stays
        // at first, then the top label at 170 pushes it out. Left are 200 and 170.
        for (std::size_t i = 0; i < axis.size(); ++i) {
            const bool top = i + 1 == axis.size();
            while (top && !kept.empty() && overlaps(kept.back(), axis[i])) kept.pop_back();
            if (kept.empty() || !overlaps(kept.back(), axis[i])) kept.push_back(axis[i]);
        }
        for (const ValueLabel& label : kept) out.labels.emplace_back(color, label);
    };
    if (dualAxes_) {
        for (int side = 0; side < 2; ++side) {
            const int c = axisCurve_[static_cast<std::size_t>(side)];
            if (c < 0 || c >= kMaxCurves) continue;
            const TrendCurve& curve = curves_[static_cast<std::size_t>(c)];
            valueAxis(curve.area, curve.minValue, curve.maxValue, curve.gridStep,
                      curve.axisDecimals, side == 0, curve.color);
        }
    } else {
        const Rect area{plot_.left, plot_.top, plot_.right, plot_.top + plotHeight_};
        valueAxis(area, kSingleAxisMin, kSingleAxisMax, kSingleAxisStep, kSingleAxisDecimals, true,
                  FromBgr(0x000000));
    }
    return out;
}

// Lays out name and value pairs above the plot, the time first and then the visible curves. Boxes
// are placed rightwards from the plot's right edge and finally moved left together, since the
// total width is known only at the end. `measure` gives a name's width in pixels.
std::vector<ReadoutBox> TrendModel::Readout(
    int h, const std::function<int(const std::string&)>& measure) const {
    std::vector<ReadoutBox> boxes;
    const int bottom = plot_.top - kFrameWidth - 4;
    const int top = bottom - charHeight_ - 2;
    int x = plot_.right;
    auto add = [&](const std::string& storedName, const std::string& shownName,
                   const std::string& value, int widthChars, RgbColour color) {
        ReadoutBox b;
        b.name = shownName;
        b.value = value;
        b.nameColor = color;
        b.nameBox = {x, top, x + measure(storedName) + 4, bottom};
        const int n = std::max(widthChars, 1);
        b.valueBox = {b.nameBox.right + 1, top, b.nameBox.right + 1 + charWidth_ * n + 4, bottom};
        x = b.valueBox.right + 1;
        boxes.push_back(b);
    };
    const std::string time = Utf8CutChars(TimeText(ClampedTime(h)), kMaxLabelLength);
    add(xText_.name, xText_.name, time,
        useReadoutWidths_ ? readoutWidths_[0] : static_cast<int>(Utf8CharCount(time)),
        FromBgr(0x000000));
    for (int c = 0; c < curveCount_; ++c) {
        const TrendCurve& curve = curves_[static_cast<std::size_t>(c)];
        if (!curve.visible) continue;
        const float v = ClampedReading(c, h);
        std::string value;
        if (std::isfinite(v)) {  // a missing reading (dew point without humidity) shows nothing
            char number[64];
            std::snprintf(number, sizeof number, "%.*f", curve.text.valueDecimals,
                          static_cast<double>(v));
            // The mark is exchanged before the unit is added, so a dot or comma in the unit is
            // kept.
            value = Utf8CutChars(WithDecimalMark(number, decimalMark_) + " " + curve.text.unit,
                                 kMaxReadoutValueLength);
        }
        const std::string shown = curve.text.name.empty() ? std::to_string(c + 1) : curve.text.name;
        const int n = useReadoutWidths_ ? readoutWidths_[static_cast<std::size_t>(c) + 1]
                                        : static_cast<int>(Utf8CharCount(value));
        add(curve.text.name, shown, value, n, curve.color);
    }
    // Moves the row so that the last value box ends at the plot's right edge.
    const int overshoot = boxes.empty() ? 0 : boxes.back().valueBox.right - plot_.right;
    for (ReadoutBox& b : boxes) {
        b.nameBox.left -= overshoot;
        b.nameBox.right -= overshoot;
        b.valueBox.left -= overshoot;
        b.valueBox.right -= overshoot;
    }
    return boxes;
}

// Finds the marks whose sample span touches the window and whose column is within `slack` pixels
// of x. The pointers lead into marks_, so they must not be kept across a change to it, such as
// InitData clearing it.
std::vector<const TrendMark*> TrendModel::MarksAt(int x, int slack) const {
    std::vector<const TrendMark*> found;
    const int first = ScrollPos(), last = ScrollPos() + VisibleCount();
    for (const TrendMark& mark : marks_)
        if (mark.last >= first && mark.first <= last && std::abs(MarkX(mark) - x) <= slack)
            found.push_back(&mark);
    return found;
}

}  // namespace kelvo

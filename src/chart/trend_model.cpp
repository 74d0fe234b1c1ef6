#include "trend_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/calendar.h"
#include "core/numbers.h"
#include "core/utf8.h"

namespace kelvo {

namespace {

constexpr ColorRef kDefaultCurveColors[kMaxCurves] = {0x0000FF, 0x00FF00, 0xFF0000, 0x000080,
                                                      0x008080, 0xFF00FF, 0x008000, 0x800000};
constexpr int kMaxValueDecimals = 8;
constexpr int kMaxAxisDecimals = 5;
constexpr int kMaxScrollUnits = 32767;
constexpr int kInitialLeftMarginChars = 10;
constexpr int kMarginChars = 6;
constexpr int kSingleAxisMin = -200, kSingleAxisMax = 200, kSingleAxisStep = 20;
constexpr int kSingleAxisDecimals = 0;  // the caller's request there has no meaning: whole numbers
constexpr std::size_t kMaxReadoutValueLength = 38;
constexpr int kMaxGridLines = 100000;  // a step far below the range must not spin

bool ValidCurve(int c, int count) {
    return c >= 0 && c < count;
}

}  // namespace

std::string AxisNumber(float value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, kMaxValueDecimals),
                  static_cast<double>(value));
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

TrendModel::TrendModel() {
    for (int c = 0; c < kMaxCurves; ++c)
        curves[static_cast<std::size_t>(c)].color = kDefaultCurveColors[c];
    readoutWidths.fill(10);
    marginLeft = kInitialLeftMarginChars * charWidth;
    marginRight = kMarginChars * charWidth;
    marginTop = 2 * charHeight - 2;
    marginBottom = xLabelLines * charHeight + 4;
}

bool TrendModel::InitData(int newCurveCount, int newSampleCount) {
    if (newCurveCount < 1 || newCurveCount > kMaxCurves || newSampleCount < 0) return false;
    newSampleCount = std::min(newSampleCount, kMaxSamples);
    const auto slots = static_cast<std::size_t>(newSampleCount) + 2;
    times.assign(slots, 0);
    for (int c = 0; c < newCurveCount; ++c) {
        TrendCurve& curve = curves[static_cast<std::size_t>(c)];
        if (curve.values.size() != slots) curve.values.assign(slots, 0.0f);
        curve.visible = true;
    }
    for (int c = newCurveCount; c < std::max(curveCount, newCurveCount); ++c)
        curves[static_cast<std::size_t>(c)].values.clear();
    for (int c = newCurveCount; c < kMaxCurves; ++c)
        curves[static_cast<std::size_t>(c)].values.clear();
    sampleCount = newSampleCount;
    capacity = newSampleCount;
    curveCount = newCurveCount;
    cursorIndex = -1;
    SetUpScrollBar();
    return true;
}

int TrendModel::SelectCurve(int curve) {
    const int previous = selectedCurve;
    selectedCurve = ValidCurve(curve, curveCount) ? curve : 0;
    return previous;
}

void TrendModel::SetSampleValue(int sample, float value) {
    auto& values = curves[static_cast<std::size_t>(selectedCurve)].values;
    if (sample < 0 || sample > capacity + 1 || values.empty()) return;
    values[static_cast<std::size_t>(sample)] = value;
}

void TrendModel::SetSampleTime(int sample, std::uint32_t seconds) {
    if (sample < 0 || sample > capacity + 1 || times.empty()) return;
    times[static_cast<std::size_t>(sample)] = seconds;
}

bool TrendModel::SetXRange(float first, float last) {
    if (!(last > first)) return false;
    xFirst = first;
    xLast = last;
    SetUpScrollBar();
    RecomputeVisibleWindow();
    return true;
}

void TrendModel::SetVisibleCount(int samples) {
    visibleCount = std::max(samples, 1);
    SetUpScrollBar();
    RecomputeVisibleWindow();
}

float TrendModel::SetXGridStep(float step) {
    const float previous = xGridStep;
    xGridStep = step;
    return previous;
}

bool TrendModel::SetCurveRange(int curve, float min, float max) {
    if (!ValidCurve(curve, curveCount) || !(max > min)) return false;
    curves[static_cast<std::size_t>(curve)].minValue = min;
    curves[static_cast<std::size_t>(curve)].maxValue = max;
    return true;
}

float TrendModel::SetCurveGridStep(int curve, float step, bool& changed) {
    changed = false;
    if (!ValidCurve(curve, curveCount)) return -1.0f;
    const float previous = curves[static_cast<std::size_t>(curve)].gridStep;
    curves[static_cast<std::size_t>(curve)].gridStep = step;
    changed = true;
    return previous;
}

ColorRef TrendModel::SetCurveColor(int curve, ColorRef color, bool& changed) {
    changed = false;
    if (curve < 0 || curve >= kMaxCurves) return 0;
    const ColorRef previous = curves[static_cast<std::size_t>(curve)].color;
    curves[static_cast<std::size_t>(curve)].color = color;
    changed = previous != color;
    return previous;
}

void TrendModel::SetCurvePen(int width, int style) {
    if (!ValidCurve(selectedCurve, curveCount)) return;
    curves[static_cast<std::size_t>(selectedCurve)].penWidth = width;
    curves[static_cast<std::size_t>(selectedCurve)].penStyle = style;
}

bool TrendModel::ShowCurve(int curve, bool show, bool& valid) {
    valid = ValidCurve(curve, curveCount);
    if (!valid) return false;
    const bool previous = curves[static_cast<std::size_t>(curve)].visible;
    curves[static_cast<std::size_t>(curve)].visible = show;
    return previous;
}

bool TrendModel::SetAxisName(int axis, const char* name, const char* unit) {
    TrendAxisText* text = nullptr;
    if (axis < 0)
        text = &xText;
    else if (axis < curveCount)
        text = &curves[static_cast<std::size_t>(axis)].text;
    if (!text) return false;
    if (name) text->name = Utf8CutChars(name, kMaxNameLength);
    if (unit) text->unit = Utf8CutChars(unit, kMaxUnitLength);
    return true;
}

void TrendModel::SetValueDecimals(int axis, int decimals) {
    if (ValidCurve(axis, curveCount))
        curves[static_cast<std::size_t>(axis)].text.valueDecimals =
            std::clamp(decimals, 0, kMaxValueDecimals);
}

void TrendModel::SetAxisDecimals(int axis, int decimals) {
    if (ValidCurve(axis, curveCount))
        curves[static_cast<std::size_t>(axis)].axisDecimals =
            std::clamp(decimals, 0, kMaxAxisDecimals);
}

bool TrendModel::EnableLimitLines(int curve, bool first, bool second) {
    if (!ValidCurve(curve, curveCount)) return false;
    curves[static_cast<std::size_t>(curve)].limitEnabled = {first, second};
    return true;
}

bool TrendModel::SetLimitLines(int curve, const float values[2], const ColorRef colors[2],
                               const int styles[2]) {
    if (!ValidCurve(curve, curveCount)) return false;
    TrendCurve& c = curves[static_cast<std::size_t>(curve)];
    for (int i = 0; i < 2; ++i) {
        c.limitValue[static_cast<std::size_t>(i)] = values[i];
        c.limitColor[static_cast<std::size_t>(i)] = colors[i];
        c.limitStyle[static_cast<std::size_t>(i)] = styles[i];
    }
    return true;
}

void TrendModel::SetReadoutWidths(int count, const int widths[]) {
    for (int i = 0; i < std::min(count, kReadoutWidthCount); ++i)
        readoutWidths[static_cast<std::size_t>(i)] = widths[i];
}

void TrendModel::SetTimeFormat(const std::string& format) {
    timeFormat = Utf8CutChars(format, kMaxTimeFormatLength);
}

void TrendModel::SetTextFontCell(int w, int h) {
    charWidth = std::max(w, 1);
    charHeight = std::max(h, 1);
}

void TrendModel::SetXLabelLines(int lines) {
    xLabelLines = lines;
    marginBottom = lines * charHeight + 4;
}

int TrendModel::SetCursorIndex(int s) {
    const int old = cursorIndex;
    if (s < 0)
        s = -1;
    else if (s >= sampleCount)
        s = sampleCount - 1;
    cursorIndex = s;
    if (s == -1) return old;
    const int margin = visibleCount / 10;
    bool scrolled = false;
    if (s < scrollPos) {
        scrollPos = s - margin;
        scrolled = true;
    } else if (s >= scrollPos + visibleCount) {
        scrollPos = s - visibleCount + margin;
        scrolled = true;
    }
    if (scrolled) {
        if (scrollPos < xFirst) scrollPos = Trunc(xFirst);
        if (scrollBar.shown) scrollBar.position = Trunc(scrollPos / scrollScale);
    }
    for (int c = 0; c < curveCount; ++c) {
        TrendCurve& curve = curves[static_cast<std::size_t>(c)];
        if (!curve.visible || curve.values.empty()) continue;
        const float v = curve.values[static_cast<std::size_t>(s)];
        const int y = ValueY(curve, v);
        const float ppu = PxPerUnit(curve);
        if ((y < curve.area.top || y >= curve.area.bottom) && ppu != 0) {
            // Keep the span, bring the marked value to the middle row.
            const int mid = (curve.area.top + curve.area.bottom) / 2;
            const float span = curve.maxValue - curve.minValue;
            curve.minValue = v - static_cast<float>(curve.area.bottom - mid - 1) / ppu;
            curve.maxValue = curve.minValue + span;
        }
    }
    hoverIndex = s;
    if (scrolled) RecomputeVisibleWindow();
    return old;
}

void TrendModel::Layout(const Rect& clientRect) {
    client = clientRect;
    plot = {client.left + marginLeft + kFrameWidth, client.top + marginTop + kFrameWidth,
            client.right - marginRight - kFrameWidth, client.bottom - marginBottom - kFrameWidth};
    plotWidth = plot.Width();
    plotHeight = plot.Height();
    if (ScrollBarNeeded()) plotHeight -= kScrollBarHeight;
    for (TrendCurve& curve : curves)
        curve.area = {plot.left, plot.top, plot.right, plot.top + plotHeight};
}

bool TrendModel::UsePaintMargins() {
    const int left = kMarginChars * charWidth, right = kMarginChars * charWidth;
    if (left == marginLeft && right == marginRight) return false;
    marginLeft = left;
    marginRight = right;
    Layout(client);
    return true;
}

void TrendModel::PrepareForPaint(const Rect& clientRect) {
    Layout(clientRect);
    UsePaintMargins();
    if (VisibleCurveCount() > 0 && sampleCount != 0) hoverIndex = ClampedHoverIndex();
}

bool TrendModel::ScrollBarNeeded() const {
    return visibleCount > 0 && sampleCount != 0 &&
           static_cast<float>(visibleCount) < xLast - xFirst;
}

void TrendModel::SetUpScrollBar() {
    scrollScale = 1.0f;
    if (!ScrollBarNeeded()) {
        lineStep = 1;
        scrollPos = Trunc(xFirst);
        scrollBar.shown = false;
        return;
    }
    if (xLast > kMaxScrollUnits) scrollScale = xLast / kMaxScrollUnits;
    // In double precision: 100000 over the float scale is 32766.99..., not a rounded 32767.
    const double scale = scrollScale;
    scrollBar.rangeMin = static_cast<int>(xFirst / scale);
    scrollBar.rangeMax = static_cast<int>(xLast / scale) - 1;
    scrollBar.page = static_cast<int>(visibleCount / scale);
    if (scrollBar.position < scrollBar.rangeMin || scrollBar.position > scrollBar.rangeMax)
        scrollBar.position = scrollBar.rangeMin;
    // A standard bar keeps its position where a whole page still fits.
    const int last = std::max(scrollBar.rangeMin, scrollBar.rangeMax - scrollBar.page + 1);
    scrollBar.position = std::clamp(scrollBar.position, scrollBar.rangeMin, last);
    lineStep = std::max(visibleCount / 20, 1);
    scrollPos = Trunc(static_cast<float>(scrollBar.position) * scrollScale);
    scrollBar.shown = true;
}

void TrendModel::RecomputeVisibleWindow() {
    const long first = std::max<long>(scrollPos, 0);
    const long last = std::min<long>(static_cast<long>(scrollPos) + visibleCount,
                                     static_cast<long>(sampleCount) - 1);
    if (first > last) {
        firstVisible = 0;
        visibleSamples = 0;
        return;
    }
    firstVisible = static_cast<int>(first);
    visibleSamples = static_cast<int>(last - first + 1);
}

bool TrendModel::ScrollBy(int distance) {
    const int lo = Trunc(xFirst);
    const int hi = Trunc(xLast) - visibleCount;
    int p = scrollPos + distance;
    if (p <= lo) p = lo;
    if (p >= hi) p = hi;
    if (p == scrollPos) return false;
    scrollPos = p;
    scrollBar.position = Trunc(static_cast<float>(p) / scrollScale);
    return true;
}

void TrendModel::ThumbTrack(unsigned position) {
    scrollPos = Trunc(static_cast<float>(position) * scrollScale);
    scrollBar.position = static_cast<int>(position);
}

float TrendModel::PxPerSample() const {
    return static_cast<float>(plotWidth - 1) / static_cast<float>(std::max(visibleCount, 1));
}

float TrendModel::PxPerUnit(const TrendCurve& c) const {
    return static_cast<float>(c.area.bottom - c.area.top - 1) / (c.maxValue - c.minValue);
}

int TrendModel::SampleX(float position) const {
    return plot.left + Trunc((position - static_cast<float>(scrollPos)) * PxPerSample());
}

int TrendModel::ValueY(const TrendCurve& c, float value) const {
    return Trunc(static_cast<float>(c.area.bottom - 1) - (value - c.minValue) * PxPerUnit(c));
}

int TrendModel::SampleAtColumn(int x, int* hoverX) const {
    const int d = x - plot.left;
    if (visibleSamples <= 0 || d < 0 || d >= plotWidth) return -1;
    const float pps = PxPerSample();
    auto column = [&](int k) {
        return Trunc(static_cast<float>(firstVisible + k - scrollPos) * pps);
    };
    // Columns rise with k: find the last sample whose columns start at or before d.
    int lo = 0, hi = visibleSamples - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (column(mid) <= d)
            lo = mid;
        else
            hi = mid - 1;
    }
    const int end = lo + 1 < visibleSamples ? column(lo + 1) : plotWidth;
    if (d >= end) return -1;
    if (hoverX) *hoverX = plot.left + column(lo);
    return firstVisible + lo;
}

Rect TrendModel::HoverRect() const {
    const int height = plotHeight - (scrollBar.shown ? kScrollBarHeight : 0);
    return {plot.left, plot.top, plot.right, plot.top + height};
}

float TrendModel::ClampedValue(int curve, int sample) const {
    const auto& values = curves[static_cast<std::size_t>(curve)].values;
    if (visibleSamples <= 0 || values.empty()) return 0.0f;
    sample = std::clamp(sample, firstVisible, firstVisible + visibleSamples - 1);
    return values[static_cast<std::size_t>(sample)];
}

std::uint32_t TrendModel::ClampedTime(int sample) const {
    if (visibleSamples <= 0 || times.empty()) return 0;
    sample = std::clamp(sample, firstVisible, firstVisible + visibleSamples - 1);
    return times[static_cast<std::size_t>(sample)];
}

int TrendModel::VisibleCurveCount() const {
    int n = 0;
    for (int c = 0; c < curveCount; ++c) n += curves[static_cast<std::size_t>(c)].visible ? 1 : 0;
    return n;
}

int TrendModel::ClampedHoverIndex() const {
    if (visibleSamples <= 0) return hoverIndex;
    return std::clamp(hoverIndex, firstVisible, firstVisible + visibleSamples - 1);
}

std::string TrendModel::TimeText(std::uint32_t seconds) const {
    return FormatWallClock(seconds, timeFormat.c_str());
}

namespace {

struct LabelText {
    std::string whole, before, after;  // before/after the last space, for two lines
    bool split = false;
};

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

TimeAxisDrawing TrendModel::TimeAxis() const {
    TimeAxisDrawing out;
    const float pps = PxPerSample();
    const int end = scrollPos + visibleCount;
    const Rect labelRow{0, plot.bottom + kFrameWidth + 1, 0,
                        plot.bottom + kFrameWidth + 1 + marginBottom - 2};

    auto labelFor = [&](float x, bool lastWhenBeyond) {
        long i = static_cast<long>(x);
        if (lastWhenBeyond && i >= sampleCount) i = sampleCount - 1;
        if (i < 0 || i >= sampleCount) return std::string();
        return Utf8CutChars(TimeText(times[static_cast<std::size_t>(i)]), kMaxLabelLength);
    };
    auto boxFor = [&](int gx, const LabelText& t) {
        const std::size_t n = t.split ? std::max(Utf8CharCount(t.before), Utf8CharCount(t.after))
                                      : Utf8CharCount(t.whole);
        Rect box = labelRow;
        box.left = gx - static_cast<int>(n) * charWidth / 2;
        box.right = box.left + static_cast<int>(n) * charWidth;
        return box;
    };

    if (xGridStep > 0) {
        const float k0 = std::ceil(static_cast<float>(scrollPos) / xGridStep);
        int labelCount = 0;
        bool overlap = false;
        int previousRight = 0;
        int previousGrid = -1;
        float x = k0 * xGridStep;
        for (int guard = 0; x <= static_cast<float>(end) && guard < kMaxGridLines;
             ++guard, x += xGridStep) {
            const int gx =
                Trunc(static_cast<float>(plot.left) + (x - static_cast<float>(scrollPos)) * pps);
            if (plot.left < gx && gx < plot.right && gx != previousGrid &&
                x != static_cast<float>(end)) {
                out.gridX.push_back(gx);
                previousGrid = gx;
            }
            const Rect box = boxFor(gx, SplitLabel(labelFor(x, false), xLabelLines));
            if (labelCount > 0 && previousRight >= box.left) overlap = true;
            previousRight = box.right;
            ++labelCount;
        }
        std::string lastDrawn;
        bool drewAny = false;
        x = k0 * xGridStep;
        for (int number = 1;
             labelCount > 0 && x <= static_cast<float>(end) + xGridStep && number <= kMaxGridLines;
             ++number, x += xGridStep) {
            const int gx =
                Trunc(static_cast<float>(plot.left) + (x - static_cast<float>(scrollPos)) * pps);
            const LabelText t = SplitLabel(labelFor(x, true), xLabelLines);
            const bool wanted = labelCount <= 1 || !overlap || number == 1 || number == labelCount;
            if (!wanted || (drewAny && t.whole == lastDrawn)) continue;
            TimeLabel label{boxFor(gx, t), t.split ? t.after : t.whole,
                            t.split ? t.before : std::string()};
            out.labels.push_back(label);
            lastDrawn = t.whole;
            drewAny = true;
        }
    }
    return out;
}

ValueAxesDrawing TrendModel::ValueAxes() const {
    ValueAxesDrawing out;
    const bool several = VisibleCurveCount() > 1;
    auto valueAxis = [&](const Rect& r, float min, float max, float step, int decimals, bool left,
                         ColorRef color) {
        if (min > max || !(step > 0)) return;
        const float ppu = static_cast<float>(r.bottom - r.top - 1) / (max - min);
        int previousY = -1;
        float v = min;
        for (int guard = 0; v <= max && guard < kMaxGridLines; ++guard, v += step) {
            const int y = Trunc(static_cast<float>(r.bottom - 1) - (v - min) * ppu);
            if (left && r.top < y && y < r.bottom - 1 && y != previousY && v != max) {
                out.gridY.push_back(y);
                previousY = y;
            }
            ValueLabel label;
            label.text = Utf8CutChars(AxisNumber(v, decimals), kMaxLabelLength);
            const int w = static_cast<int>(Utf8CharCount(label.text)) * charWidth;
            if (left) {
                label.box.right = r.left - kFrameWidth - charWidth / 2;
                label.box.left = label.box.right - w;
                label.alignRight = true;
            } else {
                label.box.left = r.right + kFrameWidth + charWidth / 2;
                label.box.right = label.box.left + w;
            }
            label.box.top = y - charHeight / 2;
            label.box.bottom = label.box.top + charHeight;
            if (several && label.box.top < r.top) {
                label.box.top = r.top - charWidth / 2;
                label.box.bottom = label.box.top + charHeight;
                label.vertical = -1;
            } else if (several && label.box.bottom >= r.bottom) {
                label.box.bottom = r.bottom + charWidth / 2;
                label.box.top = label.box.bottom - charHeight;
                label.vertical = 1;
            }
            out.labels.emplace_back(color, label);
        }
    };
    if (dualAxes) {
        for (int side = 0; side < 2; ++side) {
            const int c = axisCurve[static_cast<std::size_t>(side)];
            if (c < 0 || c >= kMaxCurves) continue;
            const TrendCurve& curve = curves[static_cast<std::size_t>(c)];
            valueAxis(curve.area, curve.minValue, curve.maxValue, curve.gridStep,
                      curve.axisDecimals, side == 0, curve.color);
        }
    } else {
        const Rect area{plot.left, plot.top, plot.right, plot.top + plotHeight};
        valueAxis(area, kSingleAxisMin, kSingleAxisMax, kSingleAxisStep, kSingleAxisDecimals, true,
                  0x000000);
    }
    return out;
}

std::vector<ReadoutBox> TrendModel::Readout(
    int h, const std::function<int(const std::string&)>& measure) const {
    std::vector<ReadoutBox> boxes;
    const int bottom = plot.top - kFrameWidth - 4;
    const int top = bottom - charHeight - 2;
    int x = plot.right;
    auto add = [&](const std::string& storedName, const std::string& shownName,
                   const std::string& value, int widthChars, ColorRef color) {
        ReadoutBox b;
        b.name = shownName;
        b.value = value;
        b.nameColor = color;
        b.nameBox = {x, top, x + measure(storedName) + 4, bottom};
        const int n = std::max(widthChars, 1);
        b.valueBox = {b.nameBox.right + 1, top, b.nameBox.right + 1 + charWidth * n + 4, bottom};
        x = b.valueBox.right + 1;
        boxes.push_back(b);
    };
    const std::string time = Utf8CutChars(TimeText(ClampedTime(h)), kMaxLabelLength);
    add(xText.name, xText.name, time,
        useReadoutWidths ? readoutWidths[0] : static_cast<int>(Utf8CharCount(time)), 0x000000);
    for (int c = 0; c < curveCount; ++c) {
        const TrendCurve& curve = curves[static_cast<std::size_t>(c)];
        if (!curve.visible) continue;
        const float v = ClampedValue(c, h);
        std::string value;
        if (std::isfinite(v)) {  // a missing reading (dew point without humidity) shows nothing
            char number[64];
            std::snprintf(number, sizeof number, "%.*f", curve.text.valueDecimals,
                          static_cast<double>(v));
            value =
                Utf8CutChars(std::string(number) + " " + curve.text.unit, kMaxReadoutValueLength);
        }
        const std::string shown = curve.text.name.empty() ? std::to_string(c + 1) : curve.text.name;
        const int n = useReadoutWidths ? readoutWidths[static_cast<std::size_t>(c) + 1]
                                       : static_cast<int>(Utf8CharCount(value));
        add(curve.text.name, shown, value, n, curve.color);
    }
    const int overshoot = boxes.empty() ? 0 : boxes.back().valueBox.right - plot.right;
    for (ReadoutBox& b : boxes) {
        b.nameBox.left -= overshoot;
        b.nameBox.right -= overshoot;
        b.valueBox.left -= overshoot;
        b.valueBox.right -= overshoot;
    }
    return boxes;
}

}  // namespace kelvo

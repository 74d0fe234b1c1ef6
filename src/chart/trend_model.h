#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelvo {

// A colour as the chart's callers give it: 0x00BBGGRR, blue in the high byte. A type of its own,
// so that the tables' 0xRRGGBB colours (RgbColour) can never be passed for one.
struct ColorRef {
    constexpr ColorRef(std::uint32_t value = 0) : bgr(value) {}  // NOLINT: written as literals
    constexpr bool operator==(const ColorRef&) const = default;
    // The whole value shifted (the cursor mark's colour), and channels added (the focus frame).
    constexpr ColorRef operator>>(int bits) const { return bgr >> bits; }
    constexpr ColorRef operator|(ColorRef other) const { return bgr | other.bgr; }

    std::uint32_t bgr;
};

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
    ColorRef color = 0;
    int penWidth = 1;
    int penStyle = 0;           // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    std::vector<float> values;  // capacity + 2 slots once set up
    float minValue = -200.0f;
    float maxValue = 200.0f;
    float gridStep = 20.0f;
    bool visible = false;
    TrendAxisText text;
    std::array<bool, 2> limitEnabled{false, false};
    std::array<float, 2> limitValue{0, 0};
    std::array<ColorRef, 2> limitColor{0, 0};
    std::array<int, 2> limitStyle{0, 0};
    int axisDecimals = 0;
};

// The scroll bar as the chart sets it up, in its own units (the Windows convention: positions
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
    std::vector<std::pair<ColorRef, ValueLabel>> labels;
};

struct ReadoutBox {
    Rect nameBox;
    Rect valueBox;
    std::string name;
    std::string value;
    ColorRef nameColor = 0;
};

// The chart's data, settings and geometry: everything but the window. Operations follow the
// chart's programming interface; those that return bool report whether a repaint is due.
class TrendModel {
public:
    TrendModel();

    // --- programming interface (see CTrendWave) ---
    bool InitData(int curveCount, int sampleCount);
    int SelectCurve(int curve);
    void SetSampleValue(int sample, float value);
    void SetSampleTime(int sample, std::uint32_t seconds);
    bool SetXRange(float first, float last);
    void SetVisibleCount(int samples);
    float SetXGridStep(float step);
    bool SetCurveRange(int curve, float min, float max);
    float SetCurveGridStep(int curve, float step, bool& changed);
    ColorRef SetCurveColor(int curve, ColorRef color, bool& changed);
    void SetCurvePen(int width, int style);
    bool ShowCurve(int curve, bool show, bool& valid);
    bool SetAxisName(int axis, const char* name, const char* unit);
    void SetValueDecimals(int axis, int decimals);
    void SetAxisDecimals(int axis, int decimals);
    bool EnableLimitLines(int curve, bool first, bool second);
    bool SetLimitLines(int curve, const float values[2], const ColorRef colors[2],
                       const int styles[2]);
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
    std::uint32_t ClampedTime(int sample) const;
    int VisibleCurveCount() const;
    int ClampedHoverIndex() const;

    // --- what the painter draws ---
    TimeAxisDrawing TimeAxis() const;
    ValueAxesDrawing ValueAxes() const;
    std::string TimeText(std::uint32_t seconds) const;
    std::vector<ReadoutBox> Readout(int sample,
                                    const std::function<int(const std::string&)>& measure) const;
    // Margins the painter sets before every paint; true when they changed.
    bool UsePaintMargins();
    // Everything a paint needs settled first: the layout for the client, the painter's margins,
    // and the hover index clamped into the visible window.
    void PrepareForPaint(const Rect& clientRect);

    // --- state ---
    std::array<TrendCurve, kMaxCurves> curves;
    int curveCount = 0;
    int selectedCurve = 0;
    int sampleCount = 0;
    int capacity = 0;
    std::vector<std::uint32_t> times;
    TrendAxisText xText;
    float xFirst = 0, xLast = 0;
    int visibleCount = 100;
    int scrollPos = 0;
    int lineStep = 1;
    float scrollScale = 1.0f;
    int firstVisible = 0, visibleSamples = 0;
    float xGridStep = 10.0f;
    int xLabelLines = 1;
    std::string timeFormat = "%y-%m-%d %H:%M:%S";
    ColorRef plotBkColor = 0xFFFFFF;
    ColorRef marginColor = 0xC0C0C0;
    ColorRef frameColor = 0x000000;
    ColorRef gridColor = 0xC0C0C0;
    int nodeRadius = 0;
    bool dualAxes = false;
    std::array<int, 2> axisCurve{-1, -1};
    std::array<int, kReadoutWidthCount> readoutWidths;
    bool useReadoutWidths = false;
    int charWidth = 7, charHeight = 14;
    int marginLeft, marginTop, marginRight, marginBottom;
    bool redrawEnabled = true;
    bool dblClkNotify = false;
    int cursorIndex = -1;
    int hoverIndex = 0;
    int crosshairX = -1, crosshairY = -1;
    int lastDblClkCurve = -1, lastDblClkSample = -1;
    ScrollBarState scrollBar;

    // Layout results.
    Rect client;
    Rect plot;
    int plotWidth = 0, plotHeight = 0;

    // Whether the plot has room to be drawn at all (at least 32 x 32); below that only the
    // window's background shows.
    bool PlotBigEnough() const { return plotWidth >= kMinPaintSize && plotHeight >= kMinPaintSize; }
};

// "20.00" -> "20", "2.50" -> "2.5", "-0.0" -> "-0".
std::string AxisNumber(float value, int decimals);

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "trend_painter.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/numbers.h"
#include "tables/record_tables.h"

namespace kelvo {

namespace {

constexpr RgbColour kReadoutNameFill = FromBgr(0xFADCDC);
constexpr RgbColour kWhite = FromBgr(0xFFFFFF);
constexpr RgbColour kBlack = FromBgr(0x000000);
constexpr RgbColour kFocusBlue = FromBgr(0xFF0000);
constexpr RgbColour kHoverColor = FromBgr(0xFF00FF);
constexpr int kCursorHeight = 8;
// White at a fifth: a selection greys the black plot without hiding its grid or curves.
const QColor kSelectionShade(255, 255, 255, 52);
// Notes in amber, a colour no curve has: a faint band over a span, a line and a flag at its start.
const QColor kMarkColour(255, 191, 0);
const QColor kMarkShade(255, 191, 0, 36);
constexpr float kFarOutside = 1e6f;
constexpr int kProbePixels =
    11;  // the label font's own size  // values far off the area are drawn at a finite distance

QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

Rect Grow(Rect r, int by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// The outline through (left, top), (right - 1, top), (right - 1, bottom - 1), (left, bottom - 1).
void Outline(QPainter& p, const Rect& r, RgbColour color) {
    p.setPen(QPen(ToQColor(color), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
}

Qt::PenStyle PenStyle(LineStyle style) {
    switch (style) {
        case LineStyle::Dash:
            return Qt::DashLine;
        case LineStyle::Dot:
            return Qt::DotLine;
        case LineStyle::DashDot:
            return Qt::DashDotLine;
        case LineStyle::DashDotDot:
            return Qt::DashDotDotLine;
        case LineStyle::Solid:
            break;
    }
    return Qt::SolidLine;
}

QString Text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Row of a value, or false for a missing one (not a number: a gap in the curve).
bool RowOf(const TrendModel& m, const TrendCurve& c, float value, int& y) {
    if (!std::isfinite(value)) return false;
    const float clamped = std::clamp(value, c.minValue - kFarOutside, c.maxValue + kFarOutside);
    y = m.ValueY(c, clamped);
    return true;
}

void PaintMargins(const TrendModel& m, QPainter& p) {
    const Rect& c = m.Client();
    const QColor color = ToQColor(m.MarginColor());
    p.fillRect(QRect(c.left, c.top + m.PaintMargins().top, m.PaintMargins().left,
                     c.Height() - m.PaintMargins().top - m.PaintMargins().bottom),
               color);
    p.fillRect(
        QRect(c.right - m.PaintMargins().right, c.top + m.PaintMargins().top,
              m.PaintMargins().right, c.Height() - m.PaintMargins().top - m.PaintMargins().bottom),
        color);
    p.fillRect(QRect(c.left, c.top, c.Width(), m.PaintMargins().top), color);
    p.fillRect(
        QRect(c.left, c.bottom - m.PaintMargins().bottom, c.Width(), m.PaintMargins().bottom),
        color);
}

void PaintAxes(const TrendModel& m, QPainter& p, TrendMedium medium) {
    const TimeAxisDrawing time = medium == TrendMedium::Paper ? m.PaperTimeAxis() : m.TimeAxis();
    const ValueAxesDrawing values = m.ValueAxes();
    if (medium == TrendMedium::Paper) {
        // On paper a grid line is one dotted stroke: dot by dot it is thousands of paths a page.
        QPen dotted(ToQColor(m.GridColor()), 1);
        dotted.setCapStyle(Qt::FlatCap);
        dotted.setDashPattern({1, 1});
        p.setPen(dotted);
        const int top = m.Plot().top, left = m.Plot().left;
        for (int x : time.gridX) p.drawLine(QLineF(x + 0.5, top, x + 0.5, top + m.PlotHeight()));
        for (int y : values.gridY) p.drawLine(QLineF(left, y + 0.5, left + m.PlotWidth(), y + 0.5));
    } else {
        std::vector<QPoint> dots;
        for (int x : time.gridX)
            for (int j = 0; 2 * j < m.PlotHeight(); ++j) dots.emplace_back(x, m.Plot().top + 2 * j);
        for (int y : values.gridY)
            for (int j = 0; 2 * j < m.PlotWidth(); ++j) dots.emplace_back(m.Plot().left + 2 * j, y);
        p.setPen(QPen(ToQColor(m.GridColor()), 1));
        p.drawPoints(dots.data(), static_cast<int>(dots.size()));
    }

    p.setPen(ToQColor(kBlack));
    for (const TimeLabel& label : time.labels) {
        p.drawText(ToQRect(label.box),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                   Text(label.upper));
        if (!label.lower.empty())
            p.drawText(ToQRect(label.box),
                       Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextDontClip,
                       Text(label.lower));
    }
    for (const auto& [color, label] : values.labels) {
        p.setPen(ToQColor(color));
        const int vertical = label.vertical < 0   ? Qt::AlignTop
                             : label.vertical > 0 ? Qt::AlignBottom
                                                  : Qt::AlignVCenter;
        p.drawText(ToQRect(label.box),
                   (label.alignRight ? Qt::AlignRight : Qt::AlignLeft) | vertical |
                       Qt::TextSingleLine | Qt::TextDontClip,
                   Text(label.text));
    }
    p.setPen(ToQColor(kBlack));
}

// On paper a limit line says its value, at its right end above the line.
void PaintLimitLines(const TrendModel& m, QPainter& p, TrendMedium medium) {
    for (int c = 0; c < m.CurveCount(); ++c) {
        const TrendCurve& curve = m.Curve(c);
        if (!curve.visible) continue;
        for (std::size_t k = 0; k < 2; ++k) {
            const float v = curve.limitValue[k];
            if (!curve.limitEnabled[k] || v < curve.minValue || v > curve.maxValue) continue;
            const int y = m.ValueY(curve, v);
            p.setPen(QPen(ToQColor(curve.limitColor[k]), 1, PenStyle(curve.limitStyle[k])));
            p.drawLine(curve.area.left, y, curve.area.right - 1, y);
            if (medium != TrendMedium::Paper) continue;
            const QString label = Text(FormatFixed(v, curve.axisDecimals) + " " + curve.text.unit);
            p.setPen(ToQColor(curve.limitColor[k]));
            p.drawText(QRect(curve.area.left, y - m.CharHeight() - 1,
                             curve.area.right - curve.area.left - m.CharWidth(), m.CharHeight()),
                       Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, label);
        }
    }
}

// One curve. Samples that share a pixel column are drawn as that column's first, lowest, highest
// and last point: the same pixels as every segment, at a cost that follows the plot's width.
// A missing reading (not a number) leaves a gap.
void PaintCurve(const TrendModel& m, QPainter& p, const TrendCurve& curve) {
    p.setClipRect(ToQRect(curve.area));
    const QColor color = ToQColor(curve.color);
    QPen pen(color, curve.penWidth, PenStyle(curve.penStyle));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const float pps = m.PxPerSample();
    // A tag on every record where the records lie a tag's width apart; none where tags would
    // overlap into a smear.
    const int r = m.NodeRadius() > 0 && pps >= static_cast<float>(2 * m.NodeRadius() + 1)
                      ? m.NodeRadius()
                      : 0;
    // A solid column span is a plain rectangle: far cheaper than stroking a wide pen.
    const bool solid = curve.penStyle == LineStyle::Solid;
    const int width = std::max(curve.penWidth, 1);
    std::vector<QLine> lines;
    std::vector<QRect> spans;
    lines.reserve(static_cast<std::size_t>(std::min(m.VisibleSamples(), 2 * m.PlotWidth() + 8)));
    bool havePrevious = false;
    int prevX = 0, prevY = 0;
    int columnX = 0, columnMin = 0, columnMax = 0;
    bool columnOpen = false;
    int cursorX = 0, cursorY = 0;
    bool cursorSeen = false;
    auto closeColumn = [&] {
        if (columnOpen && columnMin != columnMax) {
            if (solid)
                spans.emplace_back(columnX - (width - 1) / 2, columnMin, width,
                                   columnMax - columnMin + 1);
            else
                lines.emplace_back(columnX, columnMin, columnX, columnMax);
        }
        columnOpen = false;
    };
    for (int k = 0; k < m.VisibleSamples(); ++k) {
        const int i = m.FirstVisible() + k;
        const int px =
            m.Plot().left + static_cast<int>(static_cast<float>(i - m.ScrollPos()) * pps);
        int py = 0;
        if (!RowOf(m, curve, curve.values[static_cast<std::size_t>(i)], py)) {
            closeColumn();
            havePrevious = false;
            continue;
        }
        if (havePrevious && px == prevX && columnOpen) {
            columnMin = std::min(columnMin, py);
            columnMax = std::max(columnMax, py);
        } else {
            closeColumn();
            if (havePrevious) lines.emplace_back(prevX, prevY, px, py);
            columnOpen = true;
            columnX = px;
            columnMin = columnMax = py;
        }
        if (r > 0) p.drawEllipse(QRect(px - r, py - r, 2 * r, 2 * r));
        if (i == m.CursorIndex()) {
            cursorX = px;
            cursorY = py;
            cursorSeen = true;
        }
        prevX = px;
        prevY = py;
        havePrevious = true;
    }
    closeColumn();
    if (!spans.empty()) {  // one call for all: a column span is a plain filled rectangle
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRects(spans.data(), static_cast<int>(spans.size()));
        p.setBrush(Qt::NoBrush);
        p.setPen(pen);
    }
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
    if (cursorSeen) {
        // The whole 32-bit colour shifted, not each channel halved: red 0x0000FF gives 0x00007F,
        // blue spills into green. That is the mark's colour; do not "fix" it.
        p.setPen(QPen(ToQColor(FromBgr(ToBgr(curve.color) >> 1)), 1));
        for (int k = 0; k < 4; ++k) {
            const QPoint points[] = {{cursorX, cursorY - k},
                                     {cursorX - 4 + k, cursorY - kCursorHeight + k},
                                     {cursorX + 4 - k, cursorY - kCursorHeight + k}};
            p.drawPolygon(points, 3);
        }
    }
    p.setClipping(false);
}

// The overlay as a dashed line of its own colour over its curve's area.
void PaintOverlay(const TrendModel& m, QPainter& p) {
    const TrendOverlay& overlay = m.Overlay();
    if (overlay.curve < 0 || overlay.curve >= m.CurveCount() || overlay.values.empty()) return;
    const TrendCurve& curve = m.Curve(overlay.curve);
    if (!curve.visible) return;
    p.setClipRect(ToQRect(curve.area));
    p.setPen(QPen(ToQColor(overlay.color), 2, Qt::DashLine));
    const float pps = m.PxPerSample();
    const int firstVisible = m.FirstVisible(), lastVisible = firstVisible + m.VisibleSamples() - 1;
    std::vector<QLine> lines;
    bool havePrevious = false;
    QPoint previous;
    for (std::size_t k = 0; k < overlay.values.size(); ++k) {
        const int i = overlay.first + static_cast<int>(k);
        int y = 0;
        if (i < firstVisible - 1 || i > lastVisible + 1 || !RowOf(m, curve, overlay.values[k], y)) {
            havePrevious = false;
            continue;
        }
        const QPoint point(
            m.Plot().left + static_cast<int>(static_cast<float>(i - m.ScrollPos()) * pps), y);
        if (havePrevious && point != previous) lines.emplace_back(previous, point);
        previous = point;
        havePrevious = true;
    }
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
    p.setClipping(false);
}

// The selected samples as a light band over the plot's background, under grid and curves.
void PaintSelection(const TrendModel& m, QPainter& p) {
    const SampleSpan& span = m.Selection();
    if (span.Empty() || m.SampleCount() == 0) return;
    const Rect& plot = m.Plot();
    const int left = std::max(m.SampleX(static_cast<float>(span.first)), plot.left);
    const int right = std::min(
        m.SampleX(static_cast<float>(span.last)) + std::max(Trunc(m.PxPerSample()), 1), plot.right);
    if (right <= left) return;
    p.fillRect(QRect(left, plot.top, right - left, m.PlotHeight()), kSelectionShade);
}

// Each note in the window: its span lightly shaded, a dotted line and a flag where it begins.
void PaintMarks(const TrendModel& m, QPainter& p) {
    if (m.Marks().empty() || m.SampleCount() == 0) return;
    const Rect& plot = m.Plot();
    const int first = m.ScrollPos(), last = m.ScrollPos() + m.VisibleCount();
    p.save();
    p.setClipRect(ToQRect(plot));
    const int flag = std::clamp(plot.Height() / 14, 6, 14);
    for (const TrendMark& mark : m.Marks()) {
        if (mark.last < first || mark.first > last) continue;
        const int left = m.MarkX(mark);
        if (mark.last > mark.first) {
            const int right = m.SampleX(static_cast<float>(mark.last));
            p.fillRect(QRect(left, plot.top, std::max(right - left, 1), m.PlotHeight()),
                       kMarkShade);
        }
        p.setPen(QPen(kMarkColour, 1, Qt::DotLine));
        p.drawLine(left, plot.top, left, plot.bottom - 1);
        const QPoint corners[3] = {
            {left, plot.top}, {left + flag, plot.top + flag / 2}, {left, plot.top + flag}};
        p.setPen(Qt::NoPen);
        p.setBrush(kMarkColour);
        p.drawPolygon(corners, 3);
    }
    p.restore();
}

bool SameFrames(const std::vector<ReadoutBox>& a, const std::vector<ReadoutBox>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const ReadoutBox& x, const ReadoutBox& y) {
               return x.nameBox == y.nameBox && x.valueBox == y.valueBox && x.name == y.name &&
                      x.nameColor == y.nameColor;
           });
}

// Paints the read-out row and returns its boxes. With `drawn`, the boxes the picture already
// shows: where the new ones sit in the same places under the same names, only the values are
// painted again, and `changed` gets their rectangles; otherwise it gets the whole strip.
std::vector<ReadoutBox> PaintReadoutRow(const TrendModel& m, QPainter& p, const QFont& font,
                                        int sample, const std::vector<ReadoutBox>* drawn = nullptr,
                                        std::vector<Rect>* changed = nullptr) {
    const QFontMetrics metrics(font);
    auto boxes =
        m.Readout(sample, [&](const std::string& s) { return metrics.horizontalAdvance(Text(s)); });
    if (boxes.empty()) return boxes;
    const bool valuesOnly = drawn && SameFrames(*drawn, boxes);
    const int flags = Qt::TextSingleLine;
    p.setFont(font);
    if (!valuesOnly) {
        const Rect strip = ReadoutStrip(m);
        if (changed) changed->push_back(strip);
        p.fillRect(ToQRect(strip), ToQColor(m.MarginColor()));
        for (const ReadoutBox& b : boxes) {
            p.fillRect(ToQRect(b.nameBox), ToQColor(kReadoutNameFill));
            p.setPen(ToQColor(b.nameColor));
            p.drawText(ToQRect(b.nameBox), Qt::AlignCenter | flags, Text(b.name));
            Outline(p, Grow(b.nameBox, 1), kBlack);
            p.fillRect(ToQRect(Grow(b.valueBox, 1)), ToQColor(kWhite));
            Outline(p, Grow(b.valueBox, 1), kBlack);
        }
    }
    p.setPen(ToQColor(kBlack));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const ReadoutBox& b = boxes[i];
        if (valuesOnly && changed) changed->push_back(b.valueBox);
        p.fillRect(ToQRect(b.valueBox), ToQColor(kWhite));
        if (i == 0) {
            p.drawText(ToQRect(b.valueBox), Qt::AlignCenter | flags, Text(b.value));
        } else {
            QRect text = ToQRect(b.valueBox);
            text.setLeft(text.left() + 2);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | flags, Text(b.value));
        }
    }
    return boxes;
}

}  // namespace

bool DrawsGlyph(const QFont& font, char32_t c) {
    const QFontMetrics metrics(font);
    const int side = std::max(metrics.height(), 8) * 2;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QString::fromUcs4(&c, 1));
    }
    for (int y = 0; y < side; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < side; ++x)
            if (row[x] < 128) return true;
    }
    return false;
}

QString TrendLabelFamily() {
    // Chosen by what the face really draws, its fallbacks shut off: a face may claim the degree
    // signs and draw them blank, and then the read-out loses its unit and F looks like C.
    static const QString family = [] {
        auto draws = [](const QString& name) {
            QFont probe(name);
            probe.setPixelSize(kProbePixels);
            probe.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::NoAntialias));
            if (QFontInfo(probe).family() != name) return false;  // not installed
            return DrawsGlyph(probe, U'\u2103') && DrawsGlyph(probe, U'\u2109') &&
                   DrawsGlyph(probe, U'0');
        };
        const QStringList preferred = {
            QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
            "DejaVu Sans",
            "WenQuanYi Micro Hei",
            "Noto Sans",
            "Liberation Sans",
            "Noto Sans CJK SC"};
        for (const QString& name : preferred)
            if (draws(name)) return name;
        // Only when none of those will do is every installed face listed: that costs the start.
        for (const QString& name : QFontDatabase::families())
            if (draws(name)) return name;
        return QString();  // none: the desktop's default face and its fallbacks
    }();
    return family;
}

QFont TrendLabelFont(int charWidth, int charHeight) {
    QFont font;
    const QString family = TrendLabelFamily();
    if (!family.isEmpty()) font.setFamily(family);
    font.setPixelSize(std::max(charHeight - 3, 6));
    font.setWeight(QFont::Medium);
    (void)charWidth;  // widths are counted in cells, never measured
    return font;
}

const std::string& PaperName(const TrendCurve& curve) {
    return curve.paperName.empty() ? curve.text.name : curve.paperName;
}

Rect ReadoutStrip(const TrendModel& m) {
    const int bottom = m.Plot().top - kFrameWidth - 4;
    const int top = bottom - m.CharHeight() - 2;
    return {m.Plot().left - kFrameWidth, top - 1, m.Plot().right + kFrameWidth, bottom + 1};
}

void PaintTrend(const TrendModel& m, QImage& image, const QFont& font, bool hasFocus) {
    // A plot smaller than its margins leaves nothing to draw in: the window shows its background.
    if (!m.PlotBigEnough()) return;
    QPainter p(&image);
    PaintTrend(m, p, font, hasFocus);
}

// The legend of a chart on paper, where the read-out row stands on screen: from the right, each
// curve shown with a stretch of its own pen, its name and its unit.
// Above each value axis its title, the curve's name and unit in the curve's colour; the legend
// then runs from the right title leftwards.
void PaintLegendRow(const TrendModel& m, QPainter& p, const QFont& font) {
    const QFontMetrics metrics(font);
    const Rect strip = ReadoutStrip(m);
    const int middle = (strip.top + strip.bottom) / 2;
    const int sample = m.CharWidth() * 4, gap = m.CharWidth() * 2;
    int right = m.Plot().right;
    p.setFont(font);
    const QRect row(m.Client().left + 2, strip.top, m.Client().Width() - 4,
                    strip.bottom - strip.top);
    for (int side = 0; side < (m.DualAxes() ? 2 : 1); ++side) {
        const int c = m.AxisCurve(side);
        if (c < 0 || c >= m.CurveCount() || !m.Curve(c).visible) continue;
        const TrendCurve& curve = m.Curve(c);
        const QString title = Text(PaperName(curve) + " (" + curve.text.unit + ")");
        p.setPen(ToQColor(curve.color));
        p.drawText(
            row,
            (side == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::TextSingleLine,
            title);
        if (side == 1) right = row.right() - metrics.horizontalAdvance(title) - gap;
    }
    for (int c = m.CurveCount() - 1; c >= 0; --c) {
        const TrendCurve& curve = m.Curve(c);
        if (!curve.visible || curve.values.empty()) continue;
        const QString label = Text(PaperName(curve) + " (" + curve.text.unit + ")");
        const int textWidth = metrics.horizontalAdvance(label);
        const int left = right - textWidth - sample - m.CharWidth();
        p.setPen(QPen(ToQColor(curve.color), curve.penWidth, PenStyle(curve.penStyle)));
        p.drawLine(left, middle, left + sample, middle);
        p.setPen(ToQColor(kBlack));
        p.drawText(QRect(left + sample + m.CharWidth() / 2, strip.top, textWidth + m.CharWidth(),
                         strip.bottom - strip.top),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
        right = left - gap;
    }
}

void PaintTrend(const TrendModel& m, QPainter& p, const QFont& font, bool hasFocus,
                TrendMedium medium) {
    if (!m.PlotBigEnough()) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    PaintMargins(m, p);
    p.setFont(font);
    p.setBackgroundMode(Qt::TransparentMode);
    Outline(p, Grow(m.Plot(), 1), m.FrameColor());
    if (hasFocus) {
        const RgbColour focus = FromBgr(ToBgr(m.FrameColor()) | ToBgr(kFocusBlue));
        Outline(p, Grow(m.Plot(), 1), focus);
        Outline(p, Grow(m.Plot(), 2), focus);
    }
    p.fillRect(ToQRect(m.Plot()), ToQColor(m.PlotBkColor()));
    PaintSelection(m, p);
    PaintAxes(m, p, medium);
    PaintLimitLines(m, p, medium);
    if (m.VisibleCurveCount() == 0 || m.SampleCount() == 0) return;
    for (int c = 0; c < m.CurveCount(); ++c) {
        const TrendCurve& curve = m.Curve(c);
        if (curve.visible && !curve.values.empty()) PaintCurve(m, p, curve);
    }
    if (medium == TrendMedium::Paper) {
        PaintLegendRow(m, p, font);
        return;
    }
    PaintOverlay(m, p);
    PaintMarks(m, p);
    PaintReadoutRow(m, p, font, m.HoverIndex());
}

std::vector<Rect> PaintReadout(const TrendModel& m, QImage& image, const QFont& font, int sample,
                               std::vector<ReadoutBox>& drawn) {
    std::vector<Rect> changed;
    if (!m.PlotBigEnough() || m.VisibleCurveCount() == 0 || m.SampleCount() == 0) return changed;
    QPainter p(&image);
    drawn = PaintReadoutRow(m, p, font, sample, &drawn, &changed);
    return changed;
}

void PaintFocusFrame(const TrendModel& m, QImage& image, bool focused) {
    if (!m.PlotBigEnough()) return;
    QPainter p(&image);
    const RgbColour frame =
        focused ? FromBgr(ToBgr(m.FrameColor()) | ToBgr(kFocusBlue)) : m.FrameColor();
    Outline(p, Grow(m.Plot(), 1), frame);
    Outline(p, Grow(m.Plot(), 2), focused ? frame : m.MarginColor());
}

void ToggleHoverLine(const TrendModel& m, QImage& image, int x) {
    if (!m.PlotBigEnough()) return;
    // XORed into the pixels directly: a painter's fill hands even a one-pixel column to Qt's
    // thread pool, whose hand-over costs more than the whole rest of a hover.
    const qreal ratio = image.devicePixelRatio();
    const int left = qRound(x * ratio), right = std::max(qRound((x + 1) * ratio), left + 1);
    const int top = qRound(m.Plot().top * ratio);
    const int bottom = qRound((m.Plot().top + m.PlotHeight()) * ratio);
    const QRect columns = QRect(left, top, right - left, bottom - top) & image.rect();
    if (columns.isEmpty() || image.depth() != 32) return;
    const QRgb mask = ToQColor(kHoverColor).rgb() & RGB_MASK;
    uchar* row = image.bits() + static_cast<qsizetype>(columns.top()) * image.bytesPerLine();
    for (int y = columns.top(); y <= columns.bottom(); ++y, row += image.bytesPerLine()) {
        auto* line = reinterpret_cast<QRgb*>(row);
        for (int c = columns.left(); c <= columns.right(); ++c) line[c] ^= mask;
    }
}

}  // namespace kelvo

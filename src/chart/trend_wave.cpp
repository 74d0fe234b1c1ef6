/*
 * Shows a trend chart as a widget: the chart's state lives in `model_`, and setters hand their
 * values to it. Redraw lays the model out for the widget's size and Repaint draws the whole
 * picture into `back_`, while paintEvent only copies from that image. Hovering and focus changes
 * patch `back_` in place, so it must hold a current picture, and `hoverLineX_` must say which
 * column carries the line. Some setters store without painting, so their effect shows at the next
 * repaint.
 */
#include "trend_wave.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>

#include "trend_painter.h"

namespace kelvo {

namespace {
constexpr int kDefaultBarWidth = 100;

// Rounds up, so a fractional ratio leaves no uncovered edge: 101 units at 1.25 are 126.25 and give
// 127 pixels.
QSize DevicePixels(const QSize& size, qreal ratio) {
    return QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
}
}  // namespace

// The 7 by 14 cell gives an 11-pixel font (14 - 3). The bar is a child of the widget, so Qt
// deletes it. It is wired through actionTriggered, which reports scroll actions and stays quiet
// when code calls setValue.
CTrendWave::CTrendWave(QWidget* parent) : QWidget(parent), font_(TrendLabelFont(7, 14)) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);  // also reached with Tab, for keyboard users
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Qt fills the background before paintEvent, so the window colour is what shows when
    // paintEvent returns without drawing.
    setAutoFillBackground(true);
    bar_ = new QScrollBar(Qt::Horizontal, this);
    bar_->setGeometry(0, 0, kDefaultBarWidth, kScrollBarHeight);
    bar_->hide();
    connect(bar_, &QAbstractSlider::actionTriggered, this, &CTrendWave::OnScrollAction);
    model_.Layout({0, 0, width(), height()});
}

CTrendWave::~CTrendWave() = default;

// Updates the bar but does not paint: the old picture stays until something redraws. On failure
// the bar is left alone too.
bool CTrendWave::InitData(int curveCount, int sampleCount) {
    const bool ok = model_.InitData(curveCount, sampleCount);
    if (ok) ApplyScrollBar();
    return ok;
}

int CTrendWave::SelectCurve(int curve) {
    return model_.SelectCurve(curve);
}
// Does not repaint, so filling many samples costs no painting. Finish a load with a call that
// redraws.
void CTrendWave::SetSampleValue(int sample, float value) {
    model_.SetSampleValue(sample, value);
}
void CTrendWave::SetSampleTime(int sample, std::uint32_t seconds) {
    model_.SetSampleTime(sample, seconds);
}

// The bar is set here as well as in Repaint, because Redraw does nothing while redrawing is
// switched off.
void CTrendWave::SetXRange(float first, float last) {
    if (!model_.SetXRange(first, last)) return;
    ApplyScrollBar();
    Redraw();
}

void CTrendWave::SetVisibleCount(int samples) {
    model_.SetVisibleCount(samples);
    ApplyScrollBar();
    Redraw();
}

float CTrendWave::SetXGridStep(float step) {
    const float previous = model_.SetXGridStep(step);
    Redraw();
    return previous;
}

void CTrendWave::SetCurveRange(int curve, float min, float max) {
    if (model_.SetCurveRange(curve, min, max)) Redraw();
}

float CTrendWave::SetCurveGridStep(int curve, float step) {
    bool changed = false;
    const float previous = model_.SetCurveGridStep(curve, step, changed);
    if (changed) Redraw();
    return previous;
}

ColorRef CTrendWave::SetCurveColor(int curve, ColorRef color) {
    bool changed = false;
    const ColorRef previous = model_.SetCurveColor(curve, color, changed);
    if (changed) Redraw();
    return previous;
}

void CTrendWave::SetCurvePen(int width, int style) {
    model_.SetCurvePen(width, style);
}

// Paints whenever the model reports the call valid, even if the curve already had that visibility.
bool CTrendWave::ShowCurve(int curve, bool show) {
    bool valid = false;
    const bool previous = model_.ShowCurve(curve, show, valid);
    if (valid) Redraw();
    return previous;
}

void CTrendWave::SetAxisName(int axis, const char* name, const char* unit) {
    if (model_.SetAxisName(axis, name, unit)) Redraw();
}

void CTrendWave::SetValueDecimals(int axis, int decimals) {
    model_.SetValueDecimals(axis, decimals);
    Redraw();
}

void CTrendWave::SetAxisDecimals(int axis, int decimals) {
    model_.SetAxisDecimals(axis, decimals);
    Redraw();
}

ColorRef CTrendWave::SetPlotBkColor(ColorRef color) {
    const ColorRef previous = model_.SetPlotBkColor(color);
    if (previous != color) Redraw();
    return previous;
}

void CTrendWave::SetMarginColor(ColorRef color) {
    model_.SetMarginColor(color);
}

// Compares with what the model holds afterwards, not with the argument, so a call that leaves the
// radius as it was paints nothing.
int CTrendWave::SetNodeRadius(int radius) {
    const int previous = model_.SetNodeRadius(radius);
    if (previous != model_.NodeRadius()) Redraw();
    return previous;
}

bool CTrendWave::SetDualAxes(bool dual) {
    const bool previous = model_.SetDualAxes(dual);
    if (previous != dual) Redraw();
    return previous;
}

int CTrendWave::SetAxisCurve(int side, int curve) {
    const int previous = model_.SetAxisCurve(side, curve);
    if (previous != curve) Redraw();
    return previous;
}

void CTrendWave::EnableLimitLines(int curve, bool first, bool second) {
    if (model_.EnableLimitLines(curve, first, second)) Redraw();
}

void CTrendWave::SetLimitLines(int curve, const float values[2], const ColorRef colors[2],
                               const int styles[2]) {
    if (model_.SetLimitLines(curve, values, colors, styles)) Redraw();
}

void CTrendWave::SetReadoutWidths(int count, const int widths[]) {
    model_.SetReadoutWidths(count, widths);
    Redraw();
}

bool CTrendWave::UseReadoutWidths(bool use) {
    const bool previous = model_.UseReadoutWidths(use);
    Redraw();
    return previous;
}

void CTrendWave::SetTimeFormat(const std::string& format) {
    model_.SetTimeFormat(format);
}

// The font is built from the cell the model holds after the call, not from the arguments, so the
// text drawn and the layout go by the same cell size. Nothing is repainted here.
void CTrendWave::SetTextFont(int charWidth, int charHeight) {
    model_.SetTextFontCell(charWidth, charHeight);
    font_ = TrendLabelFont(model_.CharWidth(), model_.CharHeight());
}

void CTrendWave::SetXLabelLines(int lines) {
    model_.SetXLabelLines(lines);
}
void CTrendWave::EnableDblClkNotify(bool enable) {
    dblClkNotify_ = enable;
}

// Redraw comes after the switch: turning it on shows at once what was changed in the meantime, and
// turning it off makes that call return early.
bool CTrendWave::EnableRedraw(bool enable) {
    const bool previous = model_.EnableRedraw(enable);
    Redraw();
    return previous;
}

int CTrendWave::SetCursorIndex(int sample) {
    const int old = model_.SetCursorIndex(sample);
    // Moves the bar even while redrawing is off, when Repaint would not get to do it.
    if (model_.ScrollBar().shown) {
        applyingBar_ = true;
        bar_->setValue(model_.ScrollBar().position);
        applyingBar_ = false;
    }
    Redraw();
    return old;
}

// Lays out and paints a copy of the model, so the widget's own layout and scroll window stay
// untouched. `size` is in logical units: 400 by 300 at ratio 2 gives an 800 by 600 image. No focus
// frame is drawn, and a size too small for a plot yields plain background.
QImage CTrendWave::Render(const QSize& size, qreal pixelRatio) const {
    QImage image(DevicePixels(size, pixelRatio), QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(palette().color(QPalette::Window));
    TrendModel copy = model_;
    copy.Layout({0, 0, size.width(), size.height()});
    copy.SetUpScrollBar();
    copy.RecomputeVisibleWindow();
    copy.PrepareForPaint({0, 0, size.width(), size.height()});
    PaintTrend(copy, image, font_, false);
    return image;
}

// The painting path that honours the redraw switch. Scrolling and double clicks call Repaint
// directly and so paint even while it is off.
void CTrendWave::Redraw() {
    if (!model_.RedrawEnabled()) return;
    model_.Layout({0, 0, width(), height()});
    Repaint();
}

// The picture is always drawn whole; `invalid` only limits which part is copied to the screen, and
// a null rectangle means the entire widget.
void CTrendWave::Repaint(const QRect& invalid) {
    if (width() > 0 || height() > 0) {
        // Drawn at the screen's pixels, in the widget's own coordinates: sharp at any ratio.
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = DevicePixels(size(), ratio);
        // The image is reused until the size or the ratio changes, as when the window moves to a
        // screen with another scale.
        if (back_.size() != pixels || back_.devicePixelRatio() != ratio) {
            back_ = QImage(pixels, QImage::Format_RGB32);
            back_.setDevicePixelRatio(ratio);
        }
        back_.fill(palette().color(QPalette::Window));
        hoverLineX_ = -1;  // the new picture has no hover line
        // Must come before PaintTrend, which only reads the layout prepared here.
        model_.PrepareForPaint({0, 0, width(), height()});
        PaintTrend(model_, back_, font_, hasFocus());
        setAccessibleDescription(Describe());
        ++paints_;
        ApplyScrollBar();
    }
    if (invalid.isNull())
        update();
    else
        update(invalid);
}

// Puts the picture into words for screen readers: the visible curves, the time span, and the
// values at one sample.
QString CTrendWave::Describe() const {
    const TrendModel& m = model_;
    QStringList curves;
    for (int c = 0; c < m.CurveCount(); ++c)
        if (m.Curve(c).visible) curves << QString::fromStdString(m.Curve(c).text.name);
    if (curves.isEmpty() || m.SampleCount() == 0 || m.VisibleSamples() <= 0)
        return tr("No curve shown.");
    // `last` is inclusive: first 100 with 50 visible samples ends at 149.
    const int first = m.FirstVisible(), last = first + m.VisibleSamples() - 1;
    QString text =
        tr("Curves: %1. From %2 to %3.")
            .arg(curves.join(", "), QString::fromStdString(m.TimeText(m.ClampedTime(first))),
                 QString::fromStdString(m.TimeText(m.ClampedTime(last))));
    // A set cursor takes precedence over the hovered sample.
    const int at = m.CursorIndex() >= 0 ? m.CursorIndex() : m.HoverIndex();
    // Only the texts of the boxes are used, so a character count will do as the width measure.
    const auto row = m.Readout(at, [](const std::string& s) { return static_cast<int>(s.size()); });
    QStringList values;
    // Box 0 holds the time, which goes into the sentence by itself below; the curves' values start
    // at 1.
    for (std::size_t i = 1; i < row.size(); ++i)
        values << QString::fromStdString(row[i].name + " " + row[i].value);
    if (!row.empty())
        text += " " + tr("At %1: %2.").arg(QString::fromStdString(row[0].value), values.join(", "));
    return text;
}

bool CTrendWave::BigEnough() const {
    return model_.PlotBigEnough();
}

// The target is in widget units and the source in image pixels: at ratio 2 the area (10, 20, 30,
// 40) is read from (20, 40, 60, 80).
void CTrendWave::paintEvent(QPaintEvent* event) {
    if (!BigEnough() || back_.width() < 2 || back_.height() < 2) return;
    QPainter p(this);
    const QRect r = event->rect();
    const qreal ratio = back_.devicePixelRatio();
    p.drawImage(r, back_,
                QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
}

void CTrendWave::WindowRecompute() {
    model_.SetUpScrollBar();
    model_.RecomputeVisibleWindow();
    ApplyScrollBar();
}

void CTrendWave::ApplyScrollBar() {
    const ScrollBarState& s = model_.ScrollBar();
    if (!s.shown || !BigEnough()) {  // no plot to scroll: nothing of the chart shows
        bar_->hide();
        return;
    }
    // While this is set, OnScrollAction ignores the bar, so the changes below cannot come back as
    // scrolling by the user.
    applyingBar_ = true;
    // The model's range counts the page, while Qt's maximum is the last position of the thumb:
    // range 0 to 99 with page 20 gives 80. A page longer than the range leaves a single position.
    bar_->setRange(s.rangeMin, std::max(s.rangeMin, s.rangeMax - s.page + 1));
    bar_->setPageStep(std::max(s.page, 1));
    bar_->setSingleStep(1);
    bar_->setValue(s.position);
    // The bar lies inside the plot, over its bottom rows.
    bar_->setGeometry(model_.Plot().left, model_.Plot().bottom - kScrollBarHeight,
                      model_.Plot().Width(), kScrollBarHeight);
    bar_->show();
    applyingBar_ = false;
}

void CTrendWave::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Layout, window and bar are brought up to date here because Redraw skips its work while
    // redrawing is off.
    model_.Layout({0, 0, width(), height()});
    WindowRecompute();
    model_.Layout({0, 0, width(), height()});
    Redraw();
}

// Runs after Qt has moved the slider position but before it has set the value, so the slot can
// still decide where the bar ends up. The model does the scrolling.
void CTrendWave::OnScrollAction(int action) {
    if (applyingBar_) return;
    const int oldPos = model_.ScrollPos();
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            model_.ScrollBy(-model_.LineStep());
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            model_.ScrollBy(model_.LineStep());
            break;
        case QAbstractSlider::SliderPageStepSub:
            model_.ScrollBy(-model_.VisibleCount());
            break;
        case QAbstractSlider::SliderPageStepAdd:
            model_.ScrollBy(model_.VisibleCount());
            break;
        case QAbstractSlider::SliderMove:
            // Clamped before the cast, as a negative position would wrap to a huge unsigned one.
            model_.ThumbTrack(static_cast<unsigned>(std::max(bar_->sliderPosition(), 0)));
            break;
        default:
            return;
    }
    // Replaces Qt's own step, which is one unit for an arrow, with the position the model arrived
    // at. Qt takes the value from it when the slot returns.
    if (action != QAbstractSlider::SliderMove) bar_->setSliderPosition(model_.ScrollBar().position);
    if (model_.ScrollPos() != oldPos) model_.RecomputeVisibleWindow();
    model_.Layout({0, 0, width(), height()});
    Repaint();
}

// Drawing the line a second time restores the pixels, which works only at the same column and on
// the picture it was drawn into. A column of -1 means there is no line, and toggling then would
// add one.
void CTrendWave::RemoveHoverLine() {
    if (hoverLineX_ < 0) return;
    ToggleHoverLine(model_, back_, hoverLineX_);
    update(QRect(hoverLineX_, model_.Plot().top, 1, model_.PlotHeight()));
    hoverLineX_ = -1;
}

// Moves the hover line and the read-out to the sample under the mouse without repainting the
// chart. Outside the hover area the line goes, but the read-out keeps its last sample.
void CTrendWave::Hover(const QPoint& at) {
    if (!BigEnough()) return;
    if (model_.VisibleCount() <= 0 || model_.SampleCount() == 0 || back_.isNull()) return;
    const Rect r = model_.HoverRect();
    const bool inside =
        at.x() >= r.left && at.x() < r.right && at.y() >= r.top && at.y() < r.bottom;
    int hoverX = -1;
    const int sample = inside ? model_.SampleAtColumn(at.x(), &hoverX) : -1;
    if (sample < 0) {
        RemoveHoverLine();
        return;
    }
    // Toggling again in the same column would erase the line.
    if (hoverX == hoverLineX_) return;
    RemoveHoverLine();
    ToggleHoverLine(model_, back_, hoverX);
    update(QRect(hoverX, model_.Plot().top, 1, model_.PlotHeight()));
    hoverLineX_ = hoverX;
    PaintReadout(model_, back_, font_, sample);
    const Rect strip = ReadoutStrip(model_);
    update(QRect(strip.left, strip.top, strip.Width(), strip.Height()));
    // Stored so that the next full paint shows the read-out for this same sample. The signal goes
    // out last, when the widget's state is complete.
    model_.SetHoverIndex(sample);
    emit hovered(sample);
}

void CTrendWave::mouseMoveEvent(QMouseEvent* event) {
    if (BigEnough() && model_.VisibleCount() > 0 && model_.SampleCount() != 0) {
        Hover(event->position().toPoint());
        if (cursor().shape() != Qt::ArrowCursor) setCursor(Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void CTrendWave::mousePressEvent(QMouseEvent* event) {
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) Hover(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

// Notifies once per sample: another double click on the same one sends nothing until a different
// sample has been reported. The cursor is marked before the signal, and the repaint follows it, so
// model changes made by a directly connected slot are in the picture.
void CTrendWave::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    if (dblClkNotify_) {
        const int sample = model_.SampleAtColumn(event->position().toPoint().x());
        const int curve = -1;  // every curve shares one area: none is singled out
        if (curve != lastDblClkCurve_ || sample != lastDblClkSample_) {
            lastDblClkCurve_ = curve;
            lastDblClkSample_ = sample;
            model_.MarkCursor(sample);
            emit trendNotify(controlId_, curve, sample);
            hoverLineX_ = -1;
            Repaint(QRect(model_.Plot().left, model_.Plot().top, model_.Plot().Width(),
                          model_.Plot().Height()));
        }
    }
    // Not passed on: QWidget would treat it as a press, whose hover would bring the line back
    // before the mouse moves.
    event->accept();
}

// Redraws only the two outlines in the existing picture. They lie outside the plot, so a hover
// line survives. Before the first paint there is no image to patch, and Repaint asks for the focus
// state itself.
void CTrendWave::focusInEvent(QFocusEvent* event) {
    if (!back_.isNull()) {
        PaintFocusFrame(model_, back_, true);
        update();
    }
    QWidget::focusInEvent(event);
}

// Restores the inner outline to the frame colour and covers the outer one with the margin colour.
void CTrendWave::focusOutEvent(QFocusEvent* event) {
    if (!back_.isNull()) {
        PaintFocusFrame(model_, back_, false);
        update();
    }
    QWidget::focusOutEvent(event);
}

}  // namespace kelvo

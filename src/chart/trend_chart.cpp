// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "trend_chart.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <QtMath>

#include "core/numbers.h"
#include "trend_painter.h"

namespace kelvo {

namespace {
// Shows a TrendModel in a Qt widget and turns mouse, wheel, keys and scroll bar into changes of
// its time window, selection and cursor. The model holds the geometry and PaintTrend draws it into
// an off-screen image, from which paintEvent copies the parts asked for. Repaint marks that image
// stale and Picture redraws it when it is needed. The hover line and read-out are drawn straight
// into the image, so hoverLineX_ and readoutDrawn_ must be reset with each new picture.
constexpr int kDefaultBarWidth = 100;
// A left press becomes a rubber band once the mouse has moved this far; less is a click.
constexpr int kBandStartDistance = 4;
constexpr float kWheelNotch = 120;       // angle units of one wheel step
constexpr float kWheelZoomStep = 1.25f;  // one Ctrl+wheel step zooms out by this, in by its inverse
constexpr int kWheelPanParts = 10;       // one Shift+wheel step pans a tenth of the plot
constexpr int kMinZoomSamples = 2;
constexpr int kMarkSlack = 4;  // pixels either side of a note's marker that show its text

// Rounded up so that a fractional ratio loses no edge: 333 pixels at 1.25 are 416.25 and become
// 417.
QSize DevicePixels(const QSize& size, qreal ratio) {
    return QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
}
}  // namespace

TrendChart::TrendChart(QWidget* parent)
    : QWidget(parent), font_(TrendLabelFont(7, 14)), fontCell_(7, 14) {
    // Without tracking, Qt sends move events only while a button is down, and hovering would not
    // work.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);  // also reached with Tab, for keyboard users
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(true);
    bar_ = new QScrollBar(Qt::Horizontal, this);
    bar_->setGeometry(0, 0, kDefaultBarWidth, kScrollBarHeight);
    bar_->hide();
    // This signal reports the action before the bar takes its new value, which lets OnScrollAction
    // put the model's own position in its place.
    connect(bar_, &QAbstractSlider::actionTriggered, this, &TrendChart::OnScrollAction);
    model_.Layout({0, 0, width(), height()});
}

TrendChart::~TrendChart() = default;

void TrendChart::EnableSampleDoubleClick(bool enable) {
    sampleDoubleClick_ = enable;
}

void TrendChart::Changed() {
    // Inside a batch the change is only noted, so that many settings cost one redraw.
    if (batches_ > 0) {
        changedInBatch_ = true;
        return;
    }
    // The font is rebuilt only when the model's character cell has changed.
    if (fontCell_ != std::pair(model_.CharWidth(), model_.CharHeight())) {
        fontCell_ = {model_.CharWidth(), model_.CharHeight()};
        font_ = TrendLabelFont(fontCell_.first, fontCell_.second);
    }
    // Done here as well as in Repaint, because Redraw returns at once while redrawing is disabled.
    ApplyScrollBar();
    Redraw();
}

QImage TrendChart::Render(const QSize& size, qreal pixelRatio) const {
    QImage image(DevicePixels(size, pixelRatio), QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(palette().color(QPalette::Window));
    // Laying out at another size changes the model, so a copy is used and the widget's own view
    // stays as it is. The picture has no focus frame, whatever has the focus.
    TrendModel copy = model_;
    copy.Layout({0, 0, size.width(), size.height()});
    copy.SetUpScrollBar();
    copy.RecomputeVisibleWindow();
    copy.PrepareForPaint({0, 0, size.width(), size.height()});
    PaintTrend(copy, image, font_, false);
    return image;
}

void TrendChart::Redraw() {
    if (!model_.RedrawEnabled()) return;
    model_.Layout({0, 0, width(), height()});
    Repaint();
}

void TrendChart::Repaint(const QRect& invalid) {
    if (width() > 0 || height() > 0) {
        hoverLineX_ = -1;  // the new picture has no hover line
        model_.PrepareForPaint({0, 0, width(), height()});
        // Renewed even when no pixels are drawn, so that assistive tools read the current state.
        setAccessibleDescription(Describe());
        ApplyScrollBar();
        // Pixels nobody can see yet are drawn when they are shown or asked for: building and
        // opening a window would otherwise draw the curves once for every setting it makes.
        pictureStale_ = true;
        if (isVisible() && updatesEnabled()) Picture();
    }
    // A null rectangle, the default, stands for the whole widget.
    if (invalid.isNull())
        update();
    else
        update(invalid);
}

// Brings the back image up to date if it is stale and returns it. Callers that draw into back_ go
// through here first, or their marks would be lost in the next redraw.
QImage& TrendChart::Picture() {
    if (!pictureStale_ || (width() <= 0 && height() <= 0)) return back_;
    pictureStale_ = false;
    // Drawn at the screen's pixels, in the widget's own coordinates: sharp at any ratio.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = DevicePixels(size(), ratio);
    // The image is allocated anew only when its size or the screen's ratio changes, for example
    // after a move to another screen.
    if (back_.size() != pixels || back_.devicePixelRatio() != ratio) {
        back_ = QImage(pixels, QImage::Format_RGB32);
        back_.setDevicePixelRatio(ratio);
    }
    back_.fill(palette().color(QPalette::Window));
    hoverLineX_ = -1;
    // The fresh picture holds none of the read-out drawn by hovering, so the record of it is
    // emptied too.
    readoutDrawn_.clear();
    model_.PrepareForPaint({0, 0, width(), height()});
    PaintTrend(model_, back_, font_, hasFocus());
    ++paints_;
    return back_;
}

const QImage& TrendChart::BackBuffer() {
    return Picture();
}

int TrendChart::PaintCount() {
    // A pending redraw is carried out first, so that it is counted.
    Picture();
    return paints_;
}

QString TrendChart::Describe() const {
    const TrendModel& m = model_;
    QStringList curves;
    for (int c = 0; c < m.CurveCount(); ++c)
        if (m.Curve(c).visible) curves << QString::fromStdString(m.Curve(c).text.name);
    if (curves.isEmpty() || m.SampleCount() == 0 || m.VisibleSamples() <= 0)
        return tr("No curve shown.");
    // The last index is inclusive: 5 samples from 10 end at 14.
    const int first = m.FirstVisible(), last = first + m.VisibleSamples() - 1;
    QString text =
        tr("Curves: %1. From %2 to %3.")
            .arg(curves.join(", "), QString::fromStdString(m.TimeText(m.ClampedTime(first))),
                 QString::fromStdString(m.TimeText(m.ClampedTime(last))));
    // The cursor goes before the hovered sample when both are set.
    const int at = m.CursorIndex() >= 0 ? m.CursorIndex() : m.HoverIndex();
    // Readout wants a way to measure text; the length in bytes will do, as only names and values
    // are used here.
    const auto row = m.Readout(at, [](const std::string& s) { return static_cast<int>(s.size()); });
    QStringList values;
    // Entry 0 is the time, which the sentence below puts in front.
    for (std::size_t i = 1; i < row.size(); ++i)
        values << QString::fromStdString(row[i].name + " " + row[i].value);
    if (!row.empty())
        text += " " + tr("At %1: %2.").arg(QString::fromStdString(row[0].value), values.join(", "));
    return text;
}

bool TrendChart::BigEnough() const {
    return model_.PlotBigEnough();
}

void TrendChart::paintEvent(QPaintEvent* event) {
    const QImage& picture = Picture();
    if (!BigEnough() || picture.width() < 2 || picture.height() < 2) return;
    QPainter p(this);
    const qreal ratio = picture.devicePixelRatio();
    // Rectangle by rectangle, each its own clip: a hover changes a line and the read-out strip,
    // and an image drawn through a clip of two rectangles takes Qt's slow path, eight times the
    // cost of the two copies.
    for (const QRect& r : event->region()) {
        p.setClipRect(r);
        // The source rectangle is in image pixels and the target in widget coordinates: at ratio
        // 1.5 an x of 10 reads from 15.
        p.drawImage(r, picture,
                    QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
    }
}

void TrendChart::WindowRecompute() {
    model_.SetUpScrollBar();
    model_.RecomputeVisibleWindow();
    ApplyScrollBar();
}

void TrendChart::ApplyScrollBar() {
    const ScrollBarState& s = model_.ScrollBar();
    if (!s.shown || !BigEnough()) {  // no plot to scroll: nothing of the chart shows
        bar_->hide();
        return;
    }
    // Stops OnScrollAction from taking these settings for an action of the user.
    applyingBar_ = true;
    // The model's range includes the page, while Qt's maximum is the last position the page can
    // start at: 0 to 99 with a page of 20 gives 80. A page longer than the range leaves the
    // maximum at the minimum.
    bar_->setRange(s.rangeMin, std::max(s.rangeMin, s.rangeMax - s.page + 1));
    bar_->setPageStep(std::max(s.page, 1));
    bar_->setSingleStep(1);
    bar_->setValue(s.position);
    bar_->setGeometry(model_.Plot().left, model_.Plot().bottom - kScrollBarHeight,
                      model_.Plot().Width(), kScrollBarHeight);
    bar_->show();
    applyingBar_ = false;
}

void TrendChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    model_.Layout({0, 0, width(), height()});
    WindowRecompute();
    // Laid out again after the window is recomputed, since Redraw skips its own layout while
    // redrawing is disabled.
    model_.Layout({0, 0, width(), height()});
    Redraw();
}

void TrendChart::OnScrollAction(int action) {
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
            // Negative positions are raised to 0 before the cast, which would turn them into huge
            // numbers.
            model_.ThumbTrack(static_cast<unsigned>(std::max(bar_->sliderPosition(), 0)));
            break;
        default:
            return;
    }
    // Qt takes the slider position as the new value once this handler returns, so the model's
    // position is written back. A dragged thumb is left where the user holds it.
    if (action != QAbstractSlider::SliderMove) bar_->setSliderPosition(model_.ScrollBar().position);
    if (model_.ScrollPos() != oldPos) model_.RecomputeVisibleWindow();
    model_.Layout({0, 0, width(), height()});
    Repaint();
}

void TrendChart::RemoveHoverLine() {
    if (hoverLineX_ < 0) return;
    // Toggling the same column a second time takes the line away again, so hoverLineX_ must still
    // name the column it was drawn at.
    ToggleHoverLine(model_, back_, hoverLineX_);
    update(QRect(hoverLineX_, model_.Plot().top, 1, model_.PlotHeight()));
    hoverLineX_ = -1;
}

void TrendChart::Hover(const QPoint& at) {
    if (!BigEnough()) return;
    if (model_.VisibleCount() <= 0 || model_.SampleCount() == 0 || Picture().isNull()) return;
    const Rect r = model_.HoverRect();
    const bool inside =
        at.x() >= r.left && at.x() < r.right && at.y() >= r.top && at.y() < r.bottom;
    int hoverX = -1;
    // SampleAtColumn also gives the column to draw the line at, which need not be the mouse's own.
    const int sample = inside ? model_.SampleAtColumn(at.x(), &hoverX) : -1;
    if (sample < 0) {
        RemoveHoverLine();
        return;
    }
    // While the line would stay on its column, nothing is redrawn and no signal is sent.
    if (hoverX == hoverLineX_) return;
    RemoveHoverLine();
    ToggleHoverLine(model_, back_, hoverX);
    update(QRect(hoverX, model_.Plot().top, 1, model_.PlotHeight()));
    hoverLineX_ = hoverX;
    // Only the parts of the read-out that PaintReadout reports are updated, which keeps hovering
    // cheap.
    for (const Rect& r : PaintReadout(model_, back_, font_, sample, readoutDrawn_))
        update(QRect(r.left, r.top, r.Width(), r.Height()));
    model_.SetHoverIndex(sample);
    emit hovered(sample);
}

QString TrendChart::MarkTextAt(const QPoint& at) const {
    const Rect& plot = model_.Plot();
    if (at.y() < plot.top || at.y() >= plot.bottom) return {};
    QStringList texts;
    // Notes close together all show, one to a line.
    for (const TrendMark* mark : model_.MarksAt(at.x(), kMarkSlack))
        texts << QString::fromStdString(mark->text);
    return texts.join('\n');
}

void TrendChart::ShowMarkText(const QPoint& at) {
    const QString text = MarkTextAt(at);
    if (text.isEmpty()) {
        if (QToolTip::isVisible()) QToolTip::hideText();
        return;
    }
    QToolTip::showText(mapToGlobal(at), text, this);
}

void TrendChart::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (drag_ == Drag::Pan) {
        const float pps = model_.PxPerSample();
        if (pps > 0) {
            // Counted from where the button went down, so that rounding does not add up over many
            // moves. Dragging 50 pixels to the right at 5 pixels a sample shows 10 samples
            // earlier.
            const int moved = Trunc(static_cast<float>(at.x() - pressAt_.x()) / pps);
            ShowWindow({panFirst_ - moved, model_.VisibleCount()});
        }
        event->accept();
        return;
    }
    if (drag_ == Drag::Band) {
        // Once started, the band stays a band even if the mouse returns to where it was pressed.
        // Before that, the move falls through to hovering.
        if (!bandStarted_ && (at - pressAt_).manhattanLength() > kBandStartDistance)
            bandStarted_ = true;
        if (bandStarted_) {
            UpdateBand(at.x());
            event->accept();
            return;
        }
    }
    if (BigEnough() && model_.VisibleCount() > 0 && model_.SampleCount() != 0) {
        Hover(event->position().toPoint());
        ShowMarkText(event->position().toPoint());
        if (cursor().shape() != Qt::ArrowCursor) setCursor(Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void TrendChart::mousePressEvent(QMouseEvent* event) {
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    const bool data = BigEnough() && model_.SampleCount() != 0;
    pressAt_ = event->position().toPoint();
    bandStarted_ = false;
    if (event->button() == Qt::MiddleButton && data) {
        drag_ = Drag::Pan;
        panFirst_ = model_.ScrollPos();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // Every left press on data is a possible band; mouseMoveEvent decides whether it becomes
        // one.
        drag_ = data ? Drag::Band : Drag::None;
        Hover(pressAt_);
    }
    QWidget::mousePressEvent(event);
}

void TrendChart::mouseReleaseEvent(QMouseEvent* event) {
    // Read before the state is reset below, so that the drag is already over when the signal's
    // receivers run.
    const bool band = drag_ == Drag::Band && bandStarted_;
    drag_ = Drag::None;
    bandStarted_ = false;
    if (band) {
        const SampleSpan& span = model_.Selection();
        // Sent once, on release, not while the band is being drawn. An empty selection is reported
        // as -1, -1.
        emit selectionChanged(span.Empty() ? -1 : span.first, span.Empty() ? -1 : span.last);
    }
    QWidget::mouseReleaseEvent(event);
}

void TrendChart::UpdateBand(int x) {
    const Rect plot = model_.HoverRect();
    auto sampleAt = [&](int column) {
        // Dragging past the plot selects up to its edge. The right side is exclusive, hence the
        // last column is one less.
        return model_.SampleAtColumn(std::clamp(column, plot.left, plot.right - 1));
    };
    const int a = sampleAt(pressAt_.x()), b = sampleAt(x);
    if (a < 0 || b < 0) return;
    // Put in order, as the band may be drawn from right to left.
    const SampleSpan span{std::min(a, b), std::max(a, b)};
    if (span == model_.Selection()) return;
    model_.SetSelection(span);
    Redraw();
}

void TrendChart::wheelEvent(QWheelEvent* event) {
    // A plain turn is not the chart's: it goes on to the parent as it always has.
    const Qt::KeyboardModifiers mods = event->modifiers();
    const QPoint angle = event->angleDelta();
    // Some desktops turn a shifted vertical turn into a horizontal one.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (!BigEnough() || model_.SampleCount() == 0 || delta == 0 ||
        !(mods & (Qt::ControlModifier | Qt::ShiftModifier))) {
        QWidget::wheelEvent(event);
        return;
    }
    // Fine-grained wheels and touchpads send parts of a notch, so this stays a fraction.
    const float notches = static_cast<float>(delta) / kWheelNotch;
    // Ctrl wins when both keys are held.
    if (mods & Qt::ControlModifier) {
        ZoomAt(Trunc(static_cast<float>(event->position().x())),
               std::pow(kWheelZoomStep, -notches));
    } else {
        // With 200 samples in view a notch moves 20; below 10 it still moves 1. Turning forward
        // goes to earlier samples.
        const int step = std::max(model_.VisibleCount() / kWheelPanParts, 1);
        ShowWindow(
            {model_.ScrollPos() - static_cast<int>(std::lround(notches * static_cast<float>(step))),
             model_.VisibleCount()});
    }
    event->accept();
}

void TrendChart::keyPressEvent(QKeyEvent* event) {
    const bool data = BigEnough() && model_.SampleCount() != 0;
    // Without data every key is treated as unknown and so passed on by the default case.
    switch (data ? event->key() : Qt::Key_unknown) {
        case Qt::Key_Left:
            MoveCursorBy(-1);
            break;
        case Qt::Key_Right:
            MoveCursorBy(1);
            break;
        case Qt::Key_PageUp:
            MoveCursorBy(-model_.VisibleCount());
            break;
        case Qt::Key_PageDown:
            MoveCursorBy(model_.VisibleCount());
            break;
        case Qt::Key_Home:
            ShowWholeRecording();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter without a selection goes on to the parent, where it may press a dialog's
            // default button.
            if (!ZoomToSelection()) QWidget::keyPressEvent(event);
            return;
        case Qt::Key_Escape:
            // Escape is used up only while there is a selection to clear; otherwise it goes on, so
            // a dialog can still close on it.
            if (model_.Selection().Empty()) {
                QWidget::keyPressEvent(event);
                return;
            }
            ClearSelection();
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void TrendChart::ShowWindow(TimeWindow window) {
    const TimeWindow before = model_.CurrentTimeWindow();
    model_.ShowTimeWindow(window);
    // Compared with the window the model settled on, not the one asked for: a request that leaves
    // the view unchanged neither redraws nor sends a signal.
    const TimeWindow now = model_.CurrentTimeWindow();
    if (now == before) return;
    ApplyScrollBar();
    Redraw();
    emit timeWindowChanged(now.first, now.count);
}

void TrendChart::ZoomAt(int x, float factor) {
    const Rect& plot = model_.Plot();
    // The anchor is the mouse's place across the plot, from 0 to 1: x 300 in a plot 401 wide
    // starting at 100 gives 0.5. A plot one pixel wide would divide by zero, so the middle is
    // taken.
    const float anchor =
        plot.Width() > 1 ? static_cast<float>(x - plot.left) / static_cast<float>(plot.Width() - 1)
                         : 0.5f;
    const TimeWindow whole = model_.WholeTimeWindow();
    ShowWindow(ZoomTimeWindow(model_.CurrentTimeWindow(), anchor, factor, whole.first, whole.count,
                              kMinZoomSamples));
}

bool TrendChart::ZoomToSelection() {
    const SampleSpan span = model_.Selection();
    if (span.Empty()) return false;
    // Samples 10 to 30 give a count of 20, the steps between them. A single sample would give 0
    // and is widened to kMinZoomSamples.
    ShowWindow({span.first, std::max(span.last - span.first, kMinZoomSamples)});
    return true;
}

void TrendChart::ShowWholeRecording() {
    ShowWindow(model_.WholeTimeWindow());
}

void TrendChart::ClearSelection() {
    if (model_.Selection().Empty()) return;
    model_.SetSelection({});
    Redraw();
    emit selectionChanged(-1, -1);
}

// Sends no signal, unlike ClearSelection, so a caller that mirrors a selection here gets no echo.
// A negative first or a last before it clears the selection.
void TrendChart::SetSelection(int first, int last) {
    const SampleSpan span = first < 0 || last < first ? SampleSpan{} : SampleSpan{first, last};
    if (span == model_.Selection()) return;
    model_.SetSelection(span);
    Redraw();
}

void TrendChart::MoveCursorBy(int samples) {
    // With no cursor yet, the first key press puts it on the first visible sample, whichever way
    // the key points; later presses move it. There must be at least one sample, or the limits of
    // the clamp below would cross; keyPressEvent checks this.
    const int from = model_.CursorIndex() >= 0 ? model_.CursorIndex() : model_.FirstVisible();
    const int to =
        std::clamp(from + (model_.CursorIndex() >= 0 ? samples : 0), 0, model_.SampleCount() - 1);
    const TimeWindow before = model_.CurrentTimeWindow();
    Update([to](TrendModel& m) { m.SetCursorIndex(to); });
    const TimeWindow now = model_.CurrentTimeWindow();
    // Setting the cursor can move the view, and this path does not go through ShowWindow, so the
    // signal is sent here.
    if (!(now == before)) emit timeWindowChanged(now.first, now.count);
    // A double click on this sample then counts as a repeat and is not reported again.
    lastDblClkSample_ = to;
    // The table follows as it does a double click.
    if (sampleDoubleClick_) emit sampleDoubleClicked(to);
}

void TrendChart::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    if (sampleDoubleClick_) {
        // Every curve shares one area: the sample alone is marked.
        const int sample = model_.SampleAtColumn(event->position().toPoint().x());
        // Repeated double clicks on one sample are reported once.
        if (sample != lastDblClkSample_) {
            lastDblClkSample_ = sample;
            model_.MarkCursor(sample);
            emit sampleDoubleClicked(sample);
            hoverLineX_ = -1;
            Repaint(QRect(model_.Plot().left, model_.Plot().top, model_.Plot().Width(),
                          model_.Plot().Height()));
        }
    }
    // Not passed on: QWidget would treat it as a press, whose hover would bring the line back
    // before the mouse moves.
    event->accept();
}

void TrendChart::focusInEvent(QFocusEvent* event) {
    if (!Picture().isNull()) {
        // The frame is drawn into or taken off the existing image, which spares redrawing the
        // curves.
        PaintFocusFrame(model_, back_, true);
        update();
    }
    QWidget::focusInEvent(event);
}

void TrendChart::focusOutEvent(QFocusEvent* event) {
    if (!Picture().isNull()) {
        PaintFocusFrame(model_, back_, false);
        update();
    }
    QWidget::focusOutEvent(event);
}

}  // namespace kelvo

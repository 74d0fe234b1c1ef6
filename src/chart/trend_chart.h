#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>

#include "trend_model.h"

class QScrollBar;

namespace kelvo {

// The trend chart: up to eight curves against sample positions, time-stamp labels, one or two
// value axes, limit lines, node circles, a cursor mark, a scroll bar, a hover line with read-out
// and a double-click notification. Everything is painted once per change into a back buffer;
// the window only copies it.
class TrendChart : public QWidget {
    Q_OBJECT

public:
    explicit TrendChart(QWidget* parent = nullptr);
    ~TrendChart() override;

    // The identifier the notification carries (the record view's control id).
    void SetControlId(int id) { controlId_ = id; }

    bool InitData(int curveCount, int sampleCount);
    int SelectCurve(int curve);
    void SetSampleValue(int sample, float value);
    void SetSampleTime(int sample, std::uint32_t seconds);
    void SetXRange(float first, float last);
    void SetVisibleCount(int samples);
    float SetXGridStep(float step);
    void SetCurveRange(int curve, float min, float max);
    float SetCurveGridStep(int curve, float step);
    ColorRef SetCurveColor(int curve, ColorRef color);
    void SetCurvePen(int width, int style);
    bool ShowCurve(int curve, bool show);
    void SetAxisName(int axis, const char* name, const char* unit);
    void SetValueDecimals(int axis, int decimals);
    void SetAxisDecimals(int axis, int decimals);
    ColorRef SetPlotBkColor(ColorRef color);
    void SetMarginColor(ColorRef color);
    int SetNodeRadius(int radius);
    bool SetDualAxes(bool dual);
    int SetAxisCurve(int side, int curve);
    void EnableLimitLines(int curve, bool first, bool second);
    void SetLimitLines(int curve, const float values[2], const ColorRef colors[2],
                       const int styles[2]);
    void SetReadoutWidths(int count, const int widths[]);
    bool UseReadoutWidths(bool use);
    void SetTimeFormat(const std::string& format);
    void SetTextFont(int charWidth, int charHeight);
    void SetXLabelLines(int lines);
    void EnableDblClkNotify(bool enable);
    bool EnableRedraw(bool enable);
    int SetCursorIndex(int sample);

    // The chart as it would look at `size`, for the clipboard, tests and screenshots.
    QImage Render(const QSize& size, qreal pixelRatio = 1.0) const;
    // The painted picture (what the window copies), for tests; a pending one is drawn first.
    const QImage& BackBuffer();
    const TrendModel& Model() const { return model_; }
    // Zooms to the selected samples (Enter); false when none are selected.
    bool ZoomToSelection();
    // The whole recording (Home).
    void ShowWholeRecording();
    void ClearSelection();
    // Shades samples first..last as the caller chose them (no notification); -1s clear it.
    void SetSelection(int first, int last);
    int HoverLineX() const { return hoverLineX_; }
    // Pictures drawn so far, a pending one included: what a shown widget would have drawn.
    int PaintCount();
    QScrollBar* ScrollBar() const { return bar_; }

signals:
    // A double click marked a sample (-1: none); sent before the double click is handled further.
    void trendNotify(int controlId, int curve, int sample);
    // The mouse moved the read-out to a sample.
    void hovered(int sample);
    // Free zoom or pan moved the plot to `count` sample steps from `first`.
    void timeWindowChanged(int first, int count);
    // A rubber band selected samples first..last (both -1: the selection was cleared).
    void selectionChanged(int first, int last);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Redraw();
    void Repaint(const QRect& invalid = QRect());
    // back_, drawn first when a change has made it stale.
    QImage& Picture();
    void WindowRecompute();
    void ApplyScrollBar();
    void OnScrollAction(int action);
    void Hover(const QPoint& at);
    void RemoveHoverLine();
    bool BigEnough() const;
    // Free zoom and pan, beside the fixed steps the caller sets.
    void ShowWindow(TimeWindow window);
    void ZoomAt(int x, float factor);
    void MoveCursorBy(int samples);
    void UpdateBand(int x);
    // For screen readers: the curves shown, the time span, and the read-out at the cursor.
    QString Describe() const;

    TrendModel model_;
    QImage back_;
    QFont font_;
    QScrollBar* bar_ = nullptr;
    int controlId_ = 0;
    int paints_ = 0;
    bool pictureStale_ = false;             // back_ waits to be drawn (hidden, or updates held)
    int hoverLineX_ = -1;                   // the column the hover line is drawn at in back_, or -1
    std::vector<ReadoutBox> readoutDrawn_;  // the read-out boxes back_ shows, when known
    bool dblClkNotify_ = false;
    int lastDblClkCurve_ = -1, lastDblClkSample_ = -1;
    bool applyingBar_ = false;
    // Drags: the middle button pans, the left one draws a rubber band once it has moved.
    enum class Drag { None, Pan, Band };
    Drag drag_ = Drag::None;
    QPoint pressAt_;
    int panFirst_ = 0;
    bool bandStarted_ = false;
};

}  // namespace kelvo

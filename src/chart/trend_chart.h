// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>
#include <utility>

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

    // The one way to change what the chart shows: `change` edits the model (settings, samples,
    // zoom, cursor); the chart then takes up its label font and scroll bar and draws once. Many
    // settings made in one change are one picture.
    template <typename Change>
    void Update(Change&& change) {
        std::forward<Change>(change)(model_);
        Changed();
    }
    void EnableSampleDoubleClick(bool enable);

    // Holds the drawing while it lives: Updates made meanwhile (a whole refill of a view, with
    // its zoom and shading) become one picture when the outermost batch ends.
    class Batch {
    public:
        explicit Batch(TrendChart& chart) : chart_(chart) { ++chart_.batches_; }
        ~Batch() {
            if (--chart_.batches_ == 0 && chart_.changedInBatch_) {
                chart_.changedInBatch_ = false;
                chart_.Changed();
            }
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TrendChart& chart_;
    };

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
    // The texts of the notes whose markers lie under `at` (a few pixels either side), a line
    // each; empty where there are none. What a hover shows.
    QString MarkTextAt(const QPoint& at) const;

signals:
    // A double click (or the keyboard's cursor) marked a sample (-1: none); sent before the
    // double click is handled further.
    void sampleDoubleClicked(int sample);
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
    void Changed();
    void Redraw();
    void Repaint(const QRect& invalid = QRect());
    // back_, drawn first when a change has made it stale.
    QImage& Picture();
    void WindowRecompute();
    void ApplyScrollBar();
    void OnScrollAction(int action);
    void Hover(const QPoint& at);
    void ShowMarkText(const QPoint& at);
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
    std::pair<int, int> fontCell_;  // the model's character cell the font was made for
    int batches_ = 0;               // Batch objects alive
    bool changedInBatch_ = false;   // an Update came while one was
    QScrollBar* bar_ = nullptr;
    int paints_ = 0;
    bool pictureStale_ = false;             // back_ waits to be drawn (hidden, or updates held)
    int hoverLineX_ = -1;                   // the column the hover line is drawn at in back_, or -1
    std::vector<ReadoutBox> readoutDrawn_;  // the read-out boxes back_ shows, when known
    bool sampleDoubleClick_ = false;
    int lastDblClkSample_ = -1;
    bool applyingBar_ = false;
    // Drags: the middle button pans, the left one draws a rubber band once it has moved.
    enum class Drag { None, Pan, Band };
    Drag drag_ = Drag::None;
    QPoint pressAt_;
    int panFirst_ = 0;
    bool bandStarted_ = false;
};

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The chart widget: painting, pixels, notifications and repaint bracketing (offscreen).
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "chart/trend_chart.h"
#include "chart/trend_painter.h"
#include "support/mouse.h"

using namespace kelvo;
using kelvo::test::MoveMouse;

namespace {

// A chart like the record view sets it up: four curves, dual axes, time labels on two lines.
void Fill(TrendChart& w, int samples) {
    w.Update([&](TrendModel& m) {
        m.InitData(4, samples);
        // The axis covers at least ten intervals. With 101 samples it runs from 0 to 100; the
        // lower bound takes effect only below 11 samples.
        m.SetXRange(0, static_cast<float>(std::max(samples - 1, 10)));
        m.SetVisibleCount(std::max(samples - 1, 10));
        m.SetXGridStep(10);
        m.SetTimeFormat("%d/%m/%y %H:%M:%S");
        m.SetXLabelLines(2);
        m.SetPlotBkColor(FromBgr(0x000000));
        for (int c = 0; c < 4; ++c) {
            // The pen and the sample values set below go to the selected curve, so the selection
            // has to come first.
            m.SelectCurve(c);
            m.SetCurvePen(1, LineStyle::Solid);
            m.SetCurveRange(c, 0, 100);
            bool changed = false;
            m.SetCurveGridStep(c, 10, changed);
            for (int k = 0; k < samples; ++k)
                m.SetSampleValue(k, 15.0f + 20.0f * c);  // off the grid rows
        }
        // The times are shared by all curves and set once, one minute apart.
        for (int k = 0; k < samples; ++k) m.SetSampleTime(k, 1767600000u + 60u * k);
        m.SetDualAxes(true);
        m.SetAxisCurve(0, 0);
        m.SetAxisCurve(1, 3);
        w.EnableSampleDoubleClick(true);
    });
}

// Drops the alpha byte, so that a pixel compares equal to a plain colour whatever the image stores
// there.
QRgb Pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}
QRgb Rgb(RgbColour c) {
    return ToQColor(c).rgb() & 0xFFFFFF;
}
// Takes the colour with red in the lowest byte, the reverse of QRgb, so it goes through FromBgr
// before it is compared.
QRgb Rgb(std::uint32_t bgr) {
    return Rgb(FromBgr(bgr));
}

// One notch of a common wheel is a delta of 120. sendEvent returns only after the widget has
// handled the event, so its effect can be checked on the next line.
void Wheel(QWidget& w, QPoint at, int delta, Qt::KeyboardModifiers mods) {
    QWheelEvent wheel(at, w.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &wheel);
}

// Press, one move and release. The hand-built move names the button as held, and it jumps the
// whole way, so the widget sees no position in between.
void Drag(QWidget& w, Qt::MouseButton button, QPoint from, QPoint to) {
    QTest::mousePress(&w, button, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, w.mapToGlobal(to), button, button, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    QTest::mouseRelease(&w, button, {}, to);
}

// The window is the first sample in view and the number of intervals shown, so 1001 samples seen
// whole give {0, 1000}.
TimeWindow WindowOf(const TrendChart& w) {
    return w.Model().CurrentTimeWindow();
}

}  // namespace

// QTest runs each private slot as a test of its own. Each builds its own chart, so none depends on
// what another left behind.
class TrendChartTest : public QObject {
    Q_OBJECT

private slots:
    void picturePixels() {
        TrendChart w;
        w.resize(600, 400);
        Fill(w, 101);
        const QImage& img = w.BackBuffer();
        const TrendModel& m = w.Model();
        QCOMPARE(img.size(), QSize(600, 400));
        QCOMPARE(Pixel(img, m.Plot().left - 1, m.Plot().top + 50), Rgb(0x000000));  // frame
        QCOMPARE(Pixel(img, 5, 200), Rgb(0xC0C0C0));                                // margin
        const TrendCurve& temp = m.Curve(0);
        // Sample 45 lies halfway between the grid columns at 40 and 50, so no grid line can cover
        // the pixels checked.
        const int x = m.SampleX(45);
        const int y = m.ValueY(temp, 15.0f);
        QCOMPARE(Pixel(img, x, y), Rgb(temp.color));     // curve 0 at 15
        // Ten pixels are about 3 units on this scale, so the point lies near 18, between the curve
        // at 15 and the grid row at 20.
        QCOMPARE(Pixel(img, x, y - 10), Rgb(0x000000));  // plot background
        QCOMPARE(Pixel(img, x, m.ValueY(m.Curve(3), 75.0f)),
                 Rgb(m.Curve(3).color));  // curve 3 at 75
    }

    void cursorTriangleAndHiddenCurves() {
        TrendChart w;
        w.resize(600, 400);
        Fill(w, 101);
        w.Update([&](TrendModel& m) { m.SetCursorIndex(40); });
        // This refers to the live model, so the positions taken from it after the next Update are
        // the current ones.
        const TrendModel& m = w.Model();
        const int cx = m.SampleX(40), cy = m.ValueY(m.Curve(0), 15.0f);
        QCOMPARE(Pixel(w.BackBuffer(), cx, cy - 4), Rgb(ToBgr(m.Curve(0).color) >> 1));
        // The triangle's colour is the curve's whole BGR number shifted by one bit, not each
        // channel halved: the lowest bit of one byte moves into the top of the byte below, as
        // 0x0100FF gives 0x00807F.
        QCOMPARE(Pixel(w.BackBuffer(), cx - 2, cy - 6), Rgb(ToBgr(m.Curve(0).color) >> 1));
        w.Update([&](TrendModel& model) {
            for (int c = 0; c < 4; ++c) {
                bool valid = false;
                model.ShowCurve(c, false, valid);
            }
        });
        const QImage& img = w.BackBuffer();
        for (int c = 0; c < 4; ++c)
            QCOMPARE(Pixel(img, m.SampleX(45), m.ValueY(m.Curve(c), 15.0f + 20.0f * c)),
                     Rgb(0x000000));
        // With every curve hidden there is nothing to read out, so the strip above the plot keeps
        // the margin's grey.
        QCOMPARE(Pixel(img, m.Plot().right - 2, m.Plot().top - 10),
                 Rgb(0xC0C0C0));  // no read-out row
    }

    void redrawBracketing() {
        TrendChart w;
        w.resize(400, 300);
        w.Update([&](TrendModel& m) { m.InitData(2, 20); });
        // Asking for the count also draws a picture that is still due, so the one owed to InitData
        // is not counted among those below.
        const int before = w.PaintCount();
        w.Update([&](TrendModel& m) {
            m.SetXRange(0, 19);
            m.SetVisibleCount(19);
            m.SetCurveRange(0, 0, 50);
            bool valid = false;
            m.ShowCurve(1, false, valid);
            // Asking inside the bracket must draw nothing yet. If this check fails it leaves only
            // the lambda, though the test is still marked as failed.
            QCOMPARE(w.PaintCount(), before);
        });
        QCOMPARE(w.PaintCount(), before + 1);
    }

    // A window being built or filled changes many settings; the picture is drawn once, when it
    // can be seen, and then shows the last of them.
    void picturesWaitUntilTheyCanBeSeen() {
        TrendChart w;
        w.resize(400, 300);
        Fill(w, 50);
        const int hidden = w.PaintCount();
        w.Update([&](TrendModel& m) { m.SetDualAxes(false); });
        w.Update([&](TrendModel& m) {
            bool valid = false;
            m.ShowCurve(1, false, valid);
        });
        w.Update([&](TrendModel& m) { m.SetDualAxes(true); });
        QCOMPARE(w.PaintCount(), hidden + 1);  // asked for: one picture for three changes
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Counted anew, because showing the window may have drawn pictures of its own.
        const int shown = w.PaintCount();
        w.Update([&](TrendModel& m) { m.SetDualAxes(false); });
        QCOMPARE(w.PaintCount(), shown + 1);  // seen: drawn at once, as before
        // With updates disabled the widget counts as unseen, just as when hidden: the two changes
        // below give one picture once updates are enabled again.
        w.setUpdatesEnabled(false);
        w.Update([&](TrendModel& m) {
            bool valid = false;
            m.ShowCurve(1, true, valid);
        });
        w.Update([&](TrendModel& m) { m.SetDualAxes(true); });
        w.setUpdatesEnabled(true);
        // Lets a repaint that is still queued run before the count is taken.
        QApplication::processEvents();
        QCOMPARE(w.PaintCount(), shown + 2);
    }

    // Free zoom and pan come with modifiers and drags only; plain turns and clicks stay as they
    // were.
    void freeZoomPanAndSelection() {
        TrendChart w;
        w.resize(800, 400);
        Fill(w, 1001);
        const TrendModel& m = w.Model();
        QSignalSpy windows(&w, &TrendChart::timeWindowChanged);
        QSignalSpy selections(&w, &TrendChart::selectionChanged);
        const int y = m.Plot().top + 40;
        // The plot's right edge is one past its last column, hence the - 1 for the middle.
        const QPoint middle((m.Plot().left + m.Plot().right - 1) / 2, y);
        QCOMPARE(WindowOf(w), (TimeWindow{0, 1000}));

        Wheel(w, middle, 120, Qt::NoModifier);
        QCOMPARE(WindowOf(w), (TimeWindow{0, 1000}));
        QCOMPARE(windows.count(), 0);

        // One notch narrows the window to 0.8 of its width around the pointer: 1000 intervals
        // become 800, and with sample 500 kept in the middle the first is 500 - 400 = 100.
        Wheel(w, middle, 120, Qt::ControlModifier);
        QCOMPARE(WindowOf(w), (TimeWindow{100, 800}));
        QCOMPARE(windows.count(), 1);
        QVERIFY(m.ScrollBar().shown);

        // Shift scrolls by a tenth of the window: 100 + 80 = 180. The fifty notches back would go
        // 4000 samples to the left, and the view stops at 0.
        Wheel(w, middle, -120, Qt::ShiftModifier);
        QCOMPARE(WindowOf(w).first, 180);
        Wheel(w, middle, 120 * 50, Qt::ShiftModifier);
        QCOMPARE(WindowOf(w).first, 0);

        // The middle button pans: dragged left, later samples come into view.
        const int before = WindowOf(w).first;
        // The width of 100 samples in whole pixels. At roughly 0.9 pixels a sample the cut-off
        // fraction can shift the result by one sample, which the check below allows.
        const int dx = static_cast<int>(100 * m.PxPerSample());
        Drag(w, Qt::MiddleButton, middle, middle - QPoint(dx, 0));
        QVERIFY2(std::abs(WindowOf(w).first - (before + 100)) <= 1,
                 qPrintable(QString::number(WindowOf(w).first)));

        QTest::keyClick(&w, Qt::Key_Home);
        QCOMPARE(WindowOf(w), (TimeWindow{0, 1000}));

        // A click is a click; a drag of more than a few pixels selects.
        QTest::mouseClick(&w, Qt::LeftButton, {}, middle);
        // Three pixels are still taken as an unsteady click, so nothing is selected and no signal
        // is sent.
        Drag(w, Qt::LeftButton, middle, middle + QPoint(3, 0));
        QCOMPARE(selections.count(), 0);
        QVERIFY(m.Selection().Empty());
        // The whole record is in view again, with more samples than columns, so several share one
        // column. The expected ends are therefore read back from the columns and need only lie
        // within 2 of 200 and 300.
        const QPoint a(m.SampleX(200) + 1, y), b(m.SampleX(300) + 1, y);
        const int first = m.SampleAtColumn(a.x()), last = m.SampleAtColumn(b.x());
        QVERIFY(std::abs(first - 200) <= 2 && std::abs(last - 300) <= 2);
        Drag(w, Qt::LeftButton, b, a);  // from right to left selects the same
        QCOMPARE(selections.count(), 1);
        QCOMPARE(selections.at(0).at(0).toInt(), first);
        QCOMPARE(selections.at(0).at(1).toInt(), last);
        // Samples 255 and 105 both lie between grid columns, and the row is below the lowest
        // curve. Only the shading can make such a pixel anything but black.
        QVERIFY2(Pixel(w.BackBuffer(), m.SampleX(255), m.Plot().bottom - 30) != 0,
                 "the selection is shaded");
        QVERIFY2(Pixel(w.BackBuffer(), m.SampleX(105), m.Plot().bottom - 30) == 0,
                 "outside it the plot stays black");
        // Return zooms to the selection, and the count is the distance between its ends, not the
        // number of samples.
        QTest::keyClick(&w, Qt::Key_Return);
        QCOMPARE(WindowOf(w), (TimeWindow{first, last - first}));
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(m.Selection().Empty());
        // Clearing the selection is reported too, with -1 in place of a first sample.
        QCOMPARE(selections.last().at(0).toInt(), -1);
    }

    // The cursor keys move the cursor like a double click does, and the view keeps it in sight.
    void keyboardCursor() {
        TrendChart w;
        w.resize(800, 400);
        Fill(w, 1001);
        w.Update([&](TrendModel& m) { m.SetVisibleCount(100); });
        const TrendModel& m = w.Model();
        QSignalSpy spy(&w, &TrendChart::sampleDoubleClicked);
        QTest::keyClick(&w, Qt::Key_Right);
        QCOMPARE(m.CursorIndex(), 0);  // the first press puts it on the first sample shown
        QTest::keyClick(&w, Qt::Key_Right);
        QCOMPARE(m.CursorIndex(), 1);
        QCOMPARE(m.HoverIndex(), 1);
        // A page is the number of intervals in view, so the cursor goes from 1 to 101.
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(m.CursorIndex(), 101);
        QVERIFY(m.FirstVisible() <= 101 && 101 < m.FirstVisible() + m.VisibleSamples());
        // The first page up goes from 101 to 1 and the second stops at 0, where the left key can
        // move no further.
        QTest::keyClick(&w, Qt::Key_PageUp);
        QTest::keyClick(&w, Qt::Key_PageUp);
        QTest::keyClick(&w, Qt::Key_Left);
        QCOMPARE(m.CursorIndex(), 0);
        // Seven keys were pressed, but the last left the cursor where it was, and only a change is
        // reported.
        QCOMPARE(spy.count(), 6);
        QCOMPARE(spy.last().at(0).toInt(), 0);
        // Ten pages reach sample 1000, and the two beyond that must stay on it.
        for (int k = 0; k < 12; ++k) QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(m.CursorIndex(), 1000);
    }

    void doubleClickNotifies() {
        TrendChart w;
        w.resize(600, 400);
        // The spy is attached before the chart is filled, so it also sees the double click on the
        // empty chart.
        QSignalSpy spy(&w, &TrendChart::sampleDoubleClicked);
        QWidget* target = &w;
        const TrendModel& m = w.Model();

        QTest::mouseDClick(target, Qt::LeftButton, {}, QPoint(5, 200));
        QCOMPARE(spy.count(), 0);  // a fresh chart: (-1, -1) is what it reported last

        Fill(w, 101);
        const QPoint onSample40(m.SampleX(40) + 1, m.Plot().top + 50);
        // The second double click names the same sample again, and a repeat sends no signal.
        QTest::mouseDClick(target, Qt::LeftButton, {}, onSample40);
        QTest::mouseDClick(target, Qt::LeftButton, {}, onSample40);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 40);
        QCOMPARE(m.CursorIndex(), 40);
        QCOMPARE(w.HoverLineX(), -1);  // the hover line comes back only when the mouse moves

        // A double click in the margin takes the cursor away and reports -1 as the sample.
        QTest::mouseDClick(target, Qt::LeftButton, {},
                           QPoint(m.Plot().left - 5, m.Plot().top + 50));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toInt(), -1);
        QCOMPARE(m.CursorIndex(), -1);
    }

    void hoverDrawsOnlyTheLineAndReadout() {
        TrendChart w;
        w.resize(600, 400);
        Fill(w, 101);
        const TrendModel& m = w.Model();
        // The buffer is handed out by reference and painted on in place, so the earlier picture
        // needs a copy of its own.
        const QImage before = w.BackBuffer().copy();
        const int paints = w.PaintCount();
        const int x = m.SampleX(30);
        MoveMouse(w, QPoint(x + 1, m.Plot().top + 40));
        QCOMPARE(w.PaintCount(), paints);
        QCOMPARE(w.HoverLineX(), x);
        QCOMPARE(m.HoverIndex(), 30);
        const QImage& after = w.BackBuffer();
        const int y = m.Plot().top + 40;
        // The hover line inverts red and blue: black turns to 0xFF00FF. The same step applied
        // again gives the old pixel back, whatever its colour was.
        QCOMPARE(Pixel(after, x, y), Pixel(before, x, y) ^ 0xFF00FF);
        // Leaving the plot takes the line away again.
        MoveMouse(w, QPoint(3, 3));
        QCOMPARE(w.HoverLineX(), -1);
        QCOMPARE(Pixel(w.BackBuffer(), x, y), Pixel(before, x, y));
    }

    // From one sample to the next the read-out's boxes stay put and only their values are
    // painted again; the picture must be the one a whole read-out row gives.
    void aHoverAfterAHoverLeavesTheSamePicture() {
        TrendChart stepped, direct;
        for (TrendChart* w : {&stepped, &direct}) {
            w->resize(600, 400);
            Fill(*w, 101);
        }
        // Both charts have the same size and data, so positions from one model hold for the other.
        const TrendModel& m = stepped.Model();
        const int y = m.Plot().top + 40;
        // One chart passes over sample 30 on its way, the other goes straight to 61. Anything left
        // over from the first hover would make the pictures differ.
        MoveMouse(stepped, QPoint(m.SampleX(30) + 1, y));
        MoveMouse(stepped, QPoint(m.SampleX(61) + 1, y));
        MoveMouse(direct, QPoint(m.SampleX(61) + 1, y));
        QCOMPARE(stepped.HoverLineX(), direct.HoverLineX());
        QCOMPARE(stepped.BackBuffer(), direct.BackBuffer());
    }

    // Node tags: one on every record where the records lie a tag's width apart or more, none
    // where tags would overlap; counted along the row the tags' tops cross.
    void nodeTagsWhereTheyStandApart() {
        TrendChart w;
        w.resize(600, 400);
        w.show();
        Fill(w, 1000);
        constexpr int kRadius = 3;
        w.Update([&](TrendModel& m) { m.SetNodeRadius(kRadius); });
        // The plot is about 514 pixels wide and a tag 2 * 3 + 1 = 7. Ten records lie some 51
        // pixels apart and forty about 13, so both get tags; eighty lie only 6.4 apart, and from
        // there on none may appear.
        for (const int visible : {10, 40, 80, 200, 999}) {
            w.Update([&](TrendModel& m) { m.SetVisibleCount(visible); });
            const TrendModel& m = w.Model();
            const QImage shown = w.Render(w.size());
            const TrendCurve& curve = m.Curve(0);
            // The curve is flat and one pixel thick, so three pixels above it only the tags can
            // show its colour.
            const int row = m.ValueY(curve, 15.0f) - kRadius;
            const QRgb colour = QColor(ToQColor(curve.color)).rgb();
            int tags = 0;
            bool inTag = false;
            for (int x = m.Plot().left; x < m.Plot().right; ++x) {
                const bool on = (shown.pixel(x, row) & 0xFFFFFF) == (colour & 0xFFFFFF);
                // Counts the left edge of each run of coloured pixels, so a tag several pixels
                // wide counts once.
                tags += on && !inTag;
                inTag = on;
            }
            const bool apart = m.PxPerSample() >= 2 * kRadius + 1;
            const QString where = QString("%1 records in view, %2 px apart, %3 tags")
                                      .arg(m.VisibleSamples())
                                      .arg(m.PxPerSample())
                                      .arg(tags);
            if (apart)
                QVERIFY2(tags >= m.VisibleSamples() - 2, qPrintable(where));
            else
                QVERIFY2(tags == 0, qPrintable(where));
        }
    }

    void smallWindowShowsOnlyBackground() {
        TrendChart w;
        w.resize(100, 80);
        Fill(w, 20);
        // The margins and frame take 86 of the 100 pixels, which leaves 14 for the plot.
        QVERIFY(w.Model().PlotWidth() < 32);
        QImage shown(w.size(), QImage::Format_RGB32);
        // Filled with red first, so a pixel the widget failed to paint would stand out.
        shown.fill(Qt::red);
        w.render(&shown);
        QCOMPARE(Pixel(shown, 50, 40), w.palette().color(QPalette::Window).rgb() & 0xFFFFFF);
    }

    // Every size from nothing up through the margins, at every zoom: nothing aborts, and a plot
    // under 32 x 32 leaves the picture, the clipboard image and the window at their background.
    void everySizeAndZoom() {
        // These come to 86 and 60 pixels. The sizes below step around them: adding 31 leaves the
        // plot one pixel short of 32, and adding 32 just reaches it.
        const int minWide = 2 * 6 * 7 + 2, minHigh = 26 + 32 + 2;  // margins and frame, no plot
        const int widths[] = {
            0, 1, 2, 31, minWide - 1, minWide, minWide + 31, minWide + 32, minWide + 33, 300};
        const int heights[] = {
            0, 1, 2, 31, minHigh - 1, minHigh, minHigh + 31, minHigh + 32, minHigh + 16 + 32, 300};
        const int visibleCounts[] = {10, 100, 400, 1000};
        for (int visible : visibleCounts) {
            TrendChart w;
            w.show();  // a hidden widget defers its resize events, and with them the painting
            Fill(w, 1000);
            w.Update([&](TrendModel& m) { m.SetVisibleCount(visible); });
            w.Update([&](TrendModel& m) { m.SetNodeRadius(3); });
            w.Update([&](TrendModel& m) { m.SetCursorIndex(500); });
            for (int width : widths) {
                for (int height : heights) {
                    const QString where =
                        QString("%1x%2 showing %3").arg(width).arg(height).arg(visible);
                    w.resize(width, height);
                    const QPoint middle(width / 2, height / 2);
                    // The mouse events are sent at each size, zero included, to run the hover and
                    // cursor code with no plot to hit.
                    MoveMouse(w, middle);
                    QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier, middle);
                    const QImage copy = w.Render(w.size());
                    // Where the plot is large enough, getting this far is the whole check; the
                    // background is compared only for the smaller ones.
                    if (w.Model().PlotBigEnough()) continue;
                    const QRgb background = w.palette().color(QPalette::Window).rgb();
                    // Stops at the first pixel that differs. A picture with no pixels counts as
                    // plain.
                    bool plain = true;
                    for (int y = 0; y < copy.height() && plain; ++y)
                        for (int x = 0; x < copy.width() && plain; ++x)
                            plain = copy.pixel(x, y) == background;
                    QVERIFY2(
                        plain,
                        qPrintable(where + ": the clipboard image shows more than the background"));
                    // An image of zero width or height cannot be painted on, so it is at least 1 x
                    // 1; the check below passes over those sizes.
                    QImage shown(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
                    shown.fill(Qt::red);
                    w.render(&shown);
                    QVERIFY2(width == 0 || height == 0 ||
                                 (shown.pixel(width / 2, height / 2) & 0xFFFFFF) ==
                                     (background & 0xFFFFFF),
                             qPrintable(where + ": the window shows more than the background"));
                }
            }
        }
    }

    // The read-out's unit must show, and °F must not look like °C.
    void labelFontDrawsTheDegreeSigns() {
        const QFont font = TrendLabelFont(7, 14);
        QVERIFY2(!TrendLabelFamily().isEmpty(), "no installed face draws the degree signs");
        QVERIFY(DrawsGlyph(font, U'\u2103'));
        QVERIFY(DrawsGlyph(font, U'\u2109'));
        // Draws the text in black on white at a fixed size, so that two signs can be compared as
        // whole pictures.
        auto picture = [&](const QString& text) {
            QImage image(40, 20, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(image.rect(), Qt::AlignCenter, text);
            return image;
        };
        QVERIFY(picture(QString::fromUtf8("\u2103")) != picture(QString::fromUtf8("\u2109")));
        QVERIFY(!DrawsGlyph(font, U' '));  // the check itself tells blank from ink
    }

    void scrollBarFollowsTheData() {
        TrendChart w;
        w.resize(600, 400);
        Fill(w, 1000);
        w.Update([&](TrendModel& m) { m.SetVisibleCount(100); });
        QVERIFY(w.Model().ScrollBar().shown);
        // isHidden is asked and not isVisible, because the chart itself is never shown and a child
        // of a hidden window is never visible.
        QVERIFY(!w.ScrollBar()->isHidden());
        // Pages as a click beside the slider would. The page is the 100 intervals in view, so the
        // first sample moves from 0 to 100.
        w.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(w.Model().ScrollPos(), 100);
        QCOMPARE(w.Model().FirstVisible(), 100);
        // 999 intervals hold all 1000 samples, so nothing is left to scroll to.
        w.Update([&](TrendModel& m) { m.SetVisibleCount(999); });
        QVERIFY(w.ScrollBar()->isHidden());
    }

    void renderAtAnySize() {
        TrendChart w;
        w.resize(300, 200);
        Fill(w, 50);
        const QImage image = w.Render(QSize(800, 500));
        QCOMPARE(image.size(), QSize(800, 500));
        // For the widget's width of 300 the right margin and frame take 43, which gives 257.
        // Laying out the picture of 800 x 500 must not change that.
        QCOMPARE(w.Model().Plot().right, 257);  // the widget's own layout is untouched
        // The picture is saved only when the variable is set, and it names the folder to save in;
        // whether the saving worked does not affect the test.
        if (qEnvironmentVariableIsSet("KELVO_SCREENSHOTS"))
            image.save(qEnvironmentVariable("KELVO_SCREENSHOTS") + "/chart.png");
    }
};

// Supplies main() with the QApplication that the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TrendChartTest)
#include "trend_chart_test.moc"

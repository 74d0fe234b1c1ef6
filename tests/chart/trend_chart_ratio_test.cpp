// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The chart on a screen of more than one pixel per unit (run under QT_SCALE_FACTOR): drawn at the
// screen's pixels, not stretched, and the hover still only a strip of the picture.
#include <QtTest>
#include <cmath>
#include <cstring>

#include "chart/trend_chart.h"
#include "support/mouse.h"

using namespace kelvo;
using kelvo::test::MoveMouse;

namespace {

// Rising and falling curves: lines that no stretched picture could draw at the finer pixels.
void FillRamps(TrendChart& w, int samples) {
    w.Update([&](TrendModel& m) {
        m.InitData(4, samples);
        m.SetXRange(0, static_cast<float>(samples - 1));
        m.SetVisibleCount(samples - 1);
        m.SetXGridStep(10);
        m.SetXLabelLines(2);
        m.SetPlotBkColor(FromBgr(0x000000));
        for (int c = 0; c < 4; ++c) {
            m.SelectCurve(c);
            m.SetCurvePen(1, LineStyle::Solid);
            m.SetCurveRange(c, 0, 100);
            bool changed = false;
            m.SetCurveGridStep(c, 10, changed);
            for (int k = 0; k < samples; ++k)
                m.SetSampleValue(k, c % 2 ? 100.0f * k / samples : 100.0f - 77.0f * k / samples);
        }
        for (int k = 0; k < samples; ++k) m.SetSampleTime(k, 1767600000u + 60u * k);
        m.SetDualAxes(true);
        m.SetAxisCurve(0, 0);
        m.SetAxisCurve(1, 1);
    });
}

}  // namespace

class TrendChartRatioTest : public QObject {
    Q_OBJECT

private slots:
    void drawnAtTheScreensPixels() {
        TrendChart w;
        w.resize(601, 401);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        FillRamps(w, 200);
        const qreal ratio = w.devicePixelRatioF();
        QVERIFY2(ratio > 1, "run with QT_SCALE_FACTOR above 1");
        const QImage& back = w.BackBuffer();
        QCOMPARE(back.devicePixelRatio(), ratio);
        QCOMPARE(back.size(), QSize(int(std::ceil(601 * ratio)), int(std::ceil(401 * ratio))));

        // A stretched picture repeats every pixel in whole blocks; count the blocks that are
        // not uniform inside the plot.
        const int block = int(std::round(ratio));
        if (std::abs(ratio - block) < 1e-9) {
            const Rect plot = w.Model().Plot();
            int mixed = 0;
            for (int y = plot.top * block; y + block <= plot.bottom * block; y += block)
                for (int x = plot.left * block; x + block <= plot.right * block; x += block) {
                    const QRgb first = back.pixel(x, y);
                    bool uniform = true;
                    for (int dy = 0; dy < block; ++dy)
                        for (int dx = 0; dx < block; ++dx)
                            uniform = uniform && back.pixel(x + dx, y + dy) == first;
                    if (!uniform) ++mixed;
                }
            QVERIFY2(mixed > 100, qPrintable(QString("only %1 mixed blocks").arg(mixed)));
        }
        // The copy for the clipboard is the same picture and carries the ratio.
        const QImage copy = w.Render(w.size(), ratio);
        QCOMPARE(copy.devicePixelRatio(), ratio);
        QCOMPARE(copy.size(), back.size());
    }

    void hoverIsAStripAtAnyRatio() {
        TrendChart w;
        w.resize(600, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        FillRamps(w, 100);
        const TrendModel& m = w.Model();
        const QImage before = w.BackBuffer().copy();
        const int paints = w.PaintCount();
        MoveMouse(w, QPoint(m.SampleX(40) + 1, m.Plot().top + 40));
        QCOMPARE(w.HoverLineX(), m.SampleX(40));
        QCOMPARE(w.PaintCount(), paints);  // no curve drawn again
        QVERIFY(w.BackBuffer() != before);
        MoveMouse(w, QPoint(m.SampleX(60) + 1, m.Plot().top + 40));
        MoveMouse(w, QPoint(2, 2));
        QCOMPARE(w.HoverLineX(), -1);
        // The line is gone without a trace; only the read-out row shows the last sample.
        const QImage after = w.BackBuffer();
        const qreal ratio = w.devicePixelRatioF();
        const int stripBottom = int(std::ceil((m.Plot().top - 1) * ratio));
        for (int y = stripBottom; y < after.height(); ++y)
            QVERIFY2(std::memcmp(after.constScanLine(y), before.constScanLine(y),
                                 std::size_t(after.bytesPerLine())) == 0,
                     qPrintable(QString("row %1 differs").arg(y)));
    }
};

QTEST_MAIN(TrendChartRatioTest)
#include "trend_chart_ratio_test.moc"

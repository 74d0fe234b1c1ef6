// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The comparison view: every series in its own colour on one axis, the legend's names and
// read-out, the channel and unit, removing series.
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>

#include "chart/trend_painter.h"
#include "view/compare_view.h"

using namespace kelvo;

namespace {

// Base time in whole seconds. Every offset counts from here, so the tests can turn a grid time
// back into a record number.
constexpr std::uint32_t kStart = 800000000;

// A run of `count` records a minute apart from `offset` seconds after kStart, each series at its
// own temperature level so that no curve hides another.
CompareSource Run(int n, int count, std::uint32_t offset) {
    std::vector<DisplaySample> samples;
    for (int i = 0; i < count; ++i) {
        // The wave swings by 1 either way, while temperature levels lie 6 apart: run 0 stays
        // within 3 to 5 and run 1 within 9 to 11. At record 0 the wave is zero, which leaves round
        // values to compare.
        const float wave = static_cast<float>(std::sin(i / 25.0));
        samples.push_back({kStart + offset + 60u * static_cast<std::uint32_t>(i),
                           4.0f + 6.0f * static_cast<float>(n) + wave, 30.0f + 5.0f * n + wave,
                           500.0f + 150.0f * static_cast<float>(n) + 20 * wave});
    }
    return MakeCompareSource("room " + std::to_string(n + 1) + ".CRec", kDevType, 60,
                             std::move(samples));
}

// Counts exact matches only, so blended edge pixels are left out. The scan lines are read as QRgb,
// so the image must have 32 bits per pixel; the mask drops the top byte, which RGB32 fills with
// 0xFF.
int CountColour(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return count;
}

// sendEvent delivers the move before it returns, so callers can read the hover index and legend
// straight afterwards.
void HoverAt(QWidget* chart, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
}

}  // namespace

class CompareViewTest : public QObject {
    Q_OBJECT

private slots:
    void everySeriesInItsOwnColour() {
        CompareView view;
        view.resize(1000, 640);
        // Six rooms, started at different times, 20000 records each.
        for (int n = 0; n < kMaxCompareSeries; ++n)
            QVERIFY(view.AddSource(Run(n, 20000, 600u * static_cast<std::uint32_t>(n) + 7u * n)));
        QVERIFY2(!view.AddSource(Run(0, 10, 0)), "a seventh series finds no room");
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The grab covers the whole view, not only the chart, so a matching pixel anywhere in it
        // counts.
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int n = 0; n < kMaxCompareSeries; ++n) {
            const int pixels = CountColour(shot, ToQColor(kCompareColours[n]).rgb());
            QVERIFY2(pixels > 200, qPrintable(QString("series %1: %2 pixels").arg(n).arg(pixels)));
        }
        QCOMPARE(view.Legend()->topLevelItemCount(), kMaxCompareSeries);
        QCOMPARE(view.Legend()->topLevelItem(2)->text(1), QString("room 3.CRec"));
    }

    void theReadoutFollowsTheMouse() {
        CompareView view;
        view.resize(1000, 640);
        view.AddSource(Run(0, 100, 0));
        // The first run spans 0 to 5940 seconds, this one only 3000 to 3540.
        view.AddSource(Run(1, 10, 3000));  // begins 50 minutes later
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* chartWidget = view.findChild<TrendChart*>();
        const TrendChart& chart = *chartWidget;
        const Rect plot = chart.Model().Plot();
        // Near the left edge: only the first run has records there.
        HoverAt(chartWidget, QPoint(plot.left + 2, (plot.top + plot.bottom) / 2));
        const int sample = chart.Model().HoverIndex();
        QVERIFY(sample >= 0);
        const QString first = view.Legend()->topLevelItem(0)->text(2);
        const QString second = view.Legend()->topLevelItem(1)->text(2);
        QVERIFY2(first.contains(QString::fromUtf8("\u2103 at ")), qPrintable(first));
        QVERIFY2(second.contains("no reading"), qPrintable(second));
        // The value read out is a recorded one: the first run's record at the grid time.
        const std::uint32_t t = view.Grid().TimeAt(sample);
        const CompareSource run = Run(0, 100, 0);
        // Adding 30 before dividing rounds to the nearest record: 89 seconds gives 1, 90 gives 2.
        const auto& rec = run.samples[(t - kStart + 30) / 60];
        QVERIFY2(first.startsWith(QString::number(static_cast<double>(rec.temperature), 'f', 2)),
                 qPrintable(first));

        // In the second run's span both read out.
        const int at = plot.left + (plot.right - plot.left) * 55 / 100;
        // Over a plot spanning the first run's 5940 seconds, 55 % is about 3267, within the second
        // run's 3000 to 3540.
        HoverAt(chartWidget, QPoint(at, (plot.top + plot.bottom) / 2));
        QVERIFY2(view.Legend()->topLevelItem(1)->text(2).contains(" at "),
                 qPrintable(view.Legend()->topLevelItem(1)->text(2)));
    }

    // The chart's read-out box and the legend give one reading for one cursor: where a series'
    // records fall between the grid's times (its line is drawn between them), both name the
    // record nearest the cursor, not the line.
    void theBoxAndTheLegendReadTheSameRecord() {
        CompareView view;
        view.resize(1000, 640);
        view.AddSource(Run(0, 100, 0));
        view.AddSource(Run(1, 100, 20));  // 20 s after the first's: between its grid points
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* chartWidget = view.findChild<TrendChart*>();
        const TrendModel& model = chartWidget->Model();
        const Rect plot = model.Plot();
        int differs = 0;
        for (int tenth = 1; tenth <= 9; ++tenth) {
            HoverAt(chartWidget, QPoint(plot.left + (plot.right - plot.left) * tenth / 10,
                                        (plot.top + plot.bottom) / 2));
            const int sample = model.HoverIndex();
            const auto boxes = model.Readout(
                sample, [](const std::string& t) { return static_cast<int>(t.size()); });
            QCOMPARE(boxes.size(), std::size_t{3});  // the time and two series
            for (int n = 0; n < 2; ++n) {
                const std::string box = boxes[static_cast<std::size_t>(n) + 1].value;
                const QString legend = view.Legend()->topLevelItem(n)->text(2);
                QVERIFY2(legend.startsWith(QString::fromStdString(box)),
                         qPrintable(QString::fromStdString(box) + " / " + legend));
            }
            const float drawn = view.Grid().values[1][static_cast<std::size_t>(sample)];
            differs += QString::number(static_cast<double>(drawn), 'f', 2) !=
                       QString::fromStdString(boxes[2].value).section(' ', 0, 0);
        }
        QVERIFY2(differs > 0, "the line between the records is not what is read out");
    }

    // Loggers the archive placed in their zones are compared on real time and shown on the first
    // one's clock: a Berlin room and a New York room read at the same instants line up, and
    // both runs through Berlin's autumn hour are there; with a source on its wall clock alone,
    // all go back to their wall clocks.
    void placedSourcesLineUpOnRealTime() {
        const std::int64_t first = 1792882800;  // 2026-10-25 01:00 in Berlin (CEST)
        std::vector<DisplaySample> berlin, newYork;
        std::vector<std::int64_t> instants;
        for (int i = 0; i < 16; ++i) {
            const std::int64_t t = first + 900 * i;
            const int berlinOffset = t < 1792890000 ? 7200 : 3600;
            berlin.push_back({static_cast<std::uint32_t>(t + berlinOffset), 20.0f + i, 40, 600});
            newYork.push_back({static_cast<std::uint32_t>(t - 4 * 3600), 10.0f + i, 40, 600});
            instants.push_back(t);
        }
        CompareView view;
        view.resize(1000, 640);
        view.AddSource(
            MakeCompareSource("berlin", kDevType, 900, berlin, {}, instants, "Europe/Berlin"));
        view.AddSource(MakeCompareSource("new york", kDevType, 900, newYork, {}, instants,
                                         "America/New_York"));
        const CompareGrid& grid = view.Grid();
        QCOMPARE(grid.count, 16);
        QCOMPARE(static_cast<std::int64_t>(grid.start), first);
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(grid.values[0][static_cast<std::size_t>(i)], 20.0f + static_cast<float>(i));
            QCOMPARE(grid.values[1][static_cast<std::size_t>(i)], 10.0f + static_cast<float>(i));
        }
        view.ShowReadingsAt(5);  // 02:15 on Berlin's clock, its first run
        QVERIFY2(view.Legend()->topLevelItem(1)->text(2).endsWith("02:15:00 +02:00"),
                 qPrintable(view.Legend()->topLevelItem(1)->text(2)));
        view.ShowReadingsAt(9);  // 02:15 again, the second run
        QVERIFY2(view.Legend()->topLevelItem(1)->text(2).endsWith("02:15:00 +01:00"),
                 qPrintable(view.Legend()->topLevelItem(1)->text(2)));
        view.AddSource(Run(0, 10, 0));
        QCOMPARE(view.Grid().start, kStart);  // the wall clocks again: Run's is the earliest
    }

    void channelUnitAndRemoval() {
        CompareView view;
        view.resize(800, 500);
        view.AddSource(Run(0, 50, 0));
        view.AddSource(Run(1, 50, 0));
        // Held by reference, so the checks below see the model as unit, channel and series change.
        const TrendModel& model = view.Chart().Model();
        QCOMPARE(model.Curve(0).values[0], Run(0, 50, 0).samples[0].temperature);
        view.SetUnit(Fahrenheit);
        // Compared with a tolerance because float rounding may differ; record 0 goes from 4 to
        // 39.2 degrees.
        QVERIFY(std::fabs(model.Curve(0).values[0] -
                          (Run(0, 50, 0).samples[0].temperature * 1.8f + 32)) < 1e-3f);
        auto* channel = view.findChild<QComboBox*>();
        channel->setCurrentIndex(kCurveCo2);
        QCOMPARE(model.Curve(1).values[0], Run(1, 50, 0).samples[0].co2);
        QVERIFY(model.Curve(0).visible && model.Curve(1).visible && !model.Curve(2).visible);

        QPushButton* remove = nullptr;
        for (auto* b : view.findChildren<QPushButton*>())
            if (b->text().contains("Remove")) remove = b;
        // The null check comes first, as the loop may find no such button. With no legend row
        // selected there is nothing to remove, so the button is disabled.
        QVERIFY(remove && !remove->isEnabled());
        view.Legend()->topLevelItem(0)->setSelected(true);
        QVERIFY(remove->isEnabled());
        remove->click();
        QCOMPARE(view.SourceCount(), 1);
        QCOMPARE(view.Legend()->topLevelItem(0)->text(1), QString("room 2.CRec"));
        // The remaining series moves down to curve 0 and keeps the CO2 channel: 500 + 150 = 650.
        QCOMPARE(model.Curve(0).values[0], Run(1, 50, 0).samples[0].co2);
        QVERIFY(!model.Curve(1).visible);
    }

    void emptyAndTinyWindows() {
        // No series, and every size down to nothing: nothing to draw, nothing to break.
        CompareView view;
        view.show();
        for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(120, 80), QSize(1000, 640)}) {
            view.resize(size);
            // Handles the events pending for this size before the next resize replaces it.
            QCoreApplication::processEvents();
            view.ShowReadingsAt(0);
        }
        view.AddSource(Run(0, 1, 0));
        for (const QSize size : {QSize(0, 0), QSize(40, 30), QSize(1000, 640)}) {
            view.resize(size);
            QCoreApplication::processEvents();
            // Index 5 lies past the single record and must be tolerated. Index 0 follows so that
            // the legend ends on a real reading for the check below.
            view.ShowReadingsAt(5);
            view.ShowReadingsAt(0);
        }
        QVERIFY(view.Legend()->topLevelItem(0)->text(2).contains(" at "));
    }
};

QTEST_MAIN(CompareViewTest)
#include "compare_view_test.moc"

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The record view with a scripted host: arrangement, zoom, filters, curves, time window, clipboard.
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest>
#include <cmath>
#include <map>

#include "chart/trend_painter.h"
#include "support/fake_view_host.h"
#include "support/record_fixtures.h"
#include "tables/statistics.h"
#include "view/record_view.h"
#include "view/shown_time.h"

using namespace kelvo;

namespace {

DisplaySampleSet Samples(int count, std::uint16_t interval = 60) {
    std::vector<test::Reading> readings;
    const std::uint32_t t0 = test::At(2024, 3, 5, 14, 7, 9);
    for (int i = 0; i < count; ++i)
        readings.push_back(
            {t0 + static_cast<std::uint32_t>(interval) * static_cast<std::uint32_t>(i),
             static_cast<std::uint16_t>(i % 10 == 0 ? 1200 : 800), 2345, 5012});
    auto set = test::MakeRecordSet(readings, 1000, interval);
    return ConvertRecordSet(*set);
}

struct Fixture {
    Fixture() : view(host) {
        host.trendPos = 0;
        view.resize(1000, 600);
        view.OnInitialUpdate();
    }
    void Show(const DisplaySampleSet& set) {
        host.dataLoaded = true;
        view.ShowSampleSet(&set);
    }
    void Pick(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    test::FakeViewHost host;
    RecordView view;
};

}  // namespace

class RecordViewTest : public QObject {
    Q_OBJECT

private slots:
    void arrangeViewCases() {
        Fixture f;
        const QRect p = f.view.PlaceholderRect();
        // A window 100 pixels high lays out as if it were 120.
        f.view.resize(1000, 100);
        f.view.ArrangeView();
        const int split = 120 - static_cast<int>(2.0 * 120 / 5);
        QCOMPARE(f.view.RecordList()->geometry(), QRect(p.left(), 0, p.width(), split));
        QCOMPARE(f.view.SummaryList()->geometry(),
                 QRect(p.left(), split + 1, p.width(), 120 - split - 1));
        QCOMPARE(f.view.Chart()->geometry(),
                 QRect(p.left() + p.width(), 0, 1000 - p.left() - p.width(), 120));

        // Trend cleared: the tables share the area, 3/5 and 2/5.
        f.view.resize(1000, 600);
        f.view.TrendBox()->click();
        const int width = 1000 - p.left();
        const int tableSplit = 1000 - static_cast<int>(2.0 * width / 5);
        QCOMPARE(f.view.RecordList()->geometry(), QRect(p.left(), 0, tableSplit - p.left(), 600));
        QCOMPARE(f.view.SummaryList()->geometry(),
                 QRect(tableSplit + 1, 0, 1000 - tableSplit - 1, 600));
        QVERIFY(f.view.Chart()->isHidden());

        // Neither: nothing moves.
        const QRect before = f.view.RecordList()->geometry();
        f.view.ListBox()->click();
        f.view.resize(900, 500);
        QCOMPARE(f.view.RecordList()->geometry(), before);

        // Vertical arrangement is remembered in the settings.
        f.view.ListBox()->click();
        f.view.TrendBox()->click();
        f.view.ArrangementGroup()->button(1)->click();
        QCOMPARE(f.host.trendPos, 1);
        QCOMPARE(f.view.Chart()->geometry().top(), p.top() + p.height());
        // However short the window, the chart keeps a height while Trend is ticked: the tables
        // give way down to half.
        for (int height = 0; height <= 900; height += 10) {
            f.view.resize(900, height);
            f.view.ArrangeView();
            const QRect chart = f.view.Chart()->geometry();
            QVERIFY2(chart.height() >= std::min(120, height / 2 - 1),
                     qPrintable(QString("height %1: chart %2").arg(height).arg(chart.height())));
            QCOMPARE(chart.top() + chart.height(), std::max(height, 0));
        }
    }

    // The figures are computed when their tab shows, and for the records shown then: opening
    // records with the summary in front computes none.
    void statisticsWaitForTheirTab() {
        Fixture f;
        f.view.show();
        const DisplaySampleSet set = Samples(300);
        f.Show(set);
        QCoreApplication::processEvents();
        QCOMPARE(f.view.StatisticsComputed(), 0);
        QTabBar* tabs = f.view.PanelTabs();
        QVERIFY(tabs->isVisible());
        tabs->setCurrentIndex(RecordView::kStatisticsTab);
        QCOMPARE(f.view.StatisticsComputed(), 1);
        tabs->setCurrentIndex(RecordView::kLevelsTab);
        QCOMPARE(f.view.StatisticsComputed(), 1);  // once for both tabs
        f.view.SetTimeWindow(set.samples[10].time, set.samples[50].time);
        QCOMPARE(f.view.StatisticsComputed(), 2);  // the tab in front shows the new figures
        tabs->setCurrentIndex(RecordView::kSummaryTab);
        const DisplaySampleSet other = Samples(40);
        f.Show(other);
        QCOMPARE(f.view.StatisticsComputed(), 2);
        tabs->setCurrentIndex(RecordView::kStatisticsTab);
        QCOMPARE(f.view.StatisticsComputed(), 3);
        const QAbstractItemModel* figures = f.view.StatisticsList()->model();
        int values = -1;
        for (int r = 0; r < figures->rowCount(); ++r)
            if (figures->index(r, 0).data().toString() == "Values") values = r;
        QVERIFY(values >= 0);
        QCOMPARE(figures->index(values, 1).data().toString(), QString("40"));  // shown now
    }

    void zoom() {
        Fixture f;
        const DisplaySampleSet set = Samples(500);
        f.Show(set);
        f.Pick(f.view.TimeZoomList(), 2);  // Zoom Out 2X
        QCOMPARE(f.view.Chart()->Model().VisibleCount(), 998);
        QCOMPARE(f.view.Chart()->Model().XGridStep(), 100.0f);
        f.Pick(f.view.TimeZoomList(), 6);  // Zoom In 10X
        QCOMPARE(f.view.Chart()->Model().VisibleCount(), 49);
        QCOMPARE(f.view.Chart()->Model().XGridStep(), 5.0f);
        f.Pick(f.view.ValueZoomList(), 4);  // Zoom In 4X: temperature and humidity share (0, 100)
        const TrendCurve& temp = f.view.Chart()->Model().Curve(0);
        QCOMPARE(temp.minValue, 0.0f);
        QCOMPARE(temp.maxValue, 25.0f);
        QCOMPARE(temp.gridStep, 2.5f);
        // A unit change refills and keeps the zoom the list shows.
        f.view.UnitGroup()->button(Fahrenheit)->click();
        QCOMPARE(f.view.Chart()->Model().Curve(0).maxValue, 25.0f);
        QCOMPARE(f.host.tempUnit, Fahrenheit);
    }

    void setShownEndToEnd() {
        Fixture f;
        QCOMPARE(ToBgr(f.view.Chart()->Model().PlotBkColor()), 0x32281Eu);
        QVERIFY(!f.view.TimeZoomList()->isEnabled());
        const DisplaySampleSet set = Samples(2880, 300);
        f.Show(set);
        QCOMPARE(f.view.TitleText(), std::string(" Total Records:2880 Browse:All Records:2880"));
        QCOMPARE(f.host.titleUpdates, 1);
        QCOMPARE(f.view.RecordList()->model()->rowCount(), 2880);
        QCOMPARE(f.view.RecordTable().Columns(), 7u);
        QCOMPARE(f.view.RecordTable().rowBackground[0].rgb, 0xFFDF7Au);
        QCOMPARE(f.view.RecordTable().rowBackground[1].rgb, 0xFAFAFAu);
        const TextTable& summary = f.view.SummaryTable();
        QCOMPARE(std::string(summary.Cell(0, 1)), std::string("05/03/2024 14:07:09"));
        QCOMPARE(std::string(summary.Cell(2, 1)), std::string("300 s"));
        QCOMPARE(std::string(summary.Cell(4, 1)), std::string("288"));
        QCOMPARE(f.view.Chart()->Model().SampleCount(), 2880);
        QCOMPARE(ToBgr(f.view.Chart()->Model().PlotBkColor()), 0x000000u);
        QVERIFY(f.view.TimeZoomList()->isEnabled());
        QVERIFY(!f.view.CurveBox(0)->isHidden());
        QVERIFY(!f.view.Chart()->Model().Curve(2).visible);  // the dew point starts hidden
        const TrendCurve& co2 = f.view.Chart()->Model().Curve(3);
        QVERIFY(co2.limitEnabled[1] && !co2.limitEnabled[0]);
        QCOMPARE(co2.limitValue[1], 1000.0f);

        // Alarm records only: six columns, rows renumbered; the summary stays.
        f.view.FilterGroup()->button(AlarmRecords)->click();
        QCOMPARE(f.view.RecordTable().Columns(), 6u);
        QCOMPARE(f.view.ShownCount(), 288);
        QCOMPARE(std::string(f.view.RecordTable().Cell(1, 0)), std::string("2"));
        QCOMPARE(std::string(f.view.SummaryTable().Cell(1, 1)), std::string("2880"));
        QCOMPARE(f.view.Chart()->Model().SampleCount(), 288);
    }

    void lastCurveBoxCannotBeCleared() {
        Fixture f;
        const DisplaySampleSet set = Samples(20);
        f.Show(set);
        f.view.CurveBox(0)->click();
        f.view.CurveBox(1)->click();
        QVERIFY(!f.view.Chart()->Model().Curve(1).visible);
        f.view.CurveBox(3)->click();  // the last checked one
        QVERIFY(f.view.CurveBox(3)->isChecked());
        QVERIFY(f.view.Chart()->Model().Curve(3).visible);
    }

    void tableAndChartFollowEachOther() {
        Fixture f;
        const DisplaySampleSet set = Samples(50);
        f.Show(set);
        QTableView* list = f.view.RecordList();
        emit list->doubleClicked(list->model()->index(7, 0));
        QCOMPARE(f.view.Chart()->Model().CursorIndex(), 7);
        emit f.view.Chart()->sampleDoubleClicked(12);
        QCOMPARE(list->currentIndex().row(), 12);
        // Sorted by CO2 the rows keep their records: a double click still marks its own sample.
        list->sortByColumn(kColCo2, Qt::DescendingOrder);
        const QModelIndex second = list->model()->index(1, 0);
        const int record = list->model()->data(second).toInt();
        QCOMPARE(record % 10, 1);  // an alarm record (1200 ppm) sorts to the top
        emit list->doubleClicked(second);
        QCOMPARE(f.view.Chart()->Model().CursorIndex(), record - 1);
    }

    // The group frames' own style stands over the window's style, whichever it is, and not over
    // the desktop's default: titles and everything else inside the boxes look like the window.
    void groupFramesKeepTheWindowStyle() {
        const QString before = QApplication::style()->name();
        QApplication::setStyle("windows");
        {
            Fixture f;
            for (QGroupBox* box : f.view.findChildren<QGroupBox*>()) {
                const auto* proxy = qobject_cast<const QProxyStyle*>(box->style());
                QVERIFY(proxy);
                QCOMPARE(proxy->baseStyle()->name(), QString("windows"));
            }
        }
        QApplication::setStyle(before);
    }

    // A title click moves the selection with its record; a refill keeps the chosen order, and
    // Record ascending gives the records' own order back.
    void selectionFollowsItsRecordThroughSorts() {
        Fixture f;
        const DisplaySampleSet set = Samples(50);
        f.Show(set);
        QTableView* list = f.view.RecordList();
        auto recordAt = [list](int row) {
            return list->model()->index(row, kColRecord).data().toInt();
        };
        emit f.view.Chart()->sampleDoubleClicked(12);
        list->sortByColumn(kColCo2, Qt::DescendingOrder);
        QCOMPARE(recordAt(list->currentIndex().row()), 13);
        const QModelIndexList selected = list->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(recordAt(selected.front().row()), 13);
        QCOMPARE(recordAt(0), 41);  // the alarms (1200 ppm) first, the last one on top
        f.view.UnitGroup()->button(Fahrenheit)->click();
        QCOMPARE(recordAt(0), 41);
        list->sortByColumn(kColRecord, Qt::AscendingOrder);
        for (int row : {0, 13, 49}) QCOMPARE(recordAt(row), row + 1);
    }

    // A time window selected on the chart: shaded, its statistics beside the whole set's, the
    // table brought to it; new records end it.
    void timeWindowDrivesTables() {
        Fixture f;
        const DisplaySampleSet set = Samples(300);
        f.Show(set);
        TrendChart* chart = f.view.Chart();
        const TrendModel& m = chart->Model();
        const int y = m.Plot().top + 30;
        const QPoint a(m.SampleX(120) + 1, y), b(m.SampleX(180) + 1, y);
        const int first = m.SampleAtColumn(a.x()), last = m.SampleAtColumn(b.x());
        QTest::mousePress(chart, Qt::LeftButton, {}, a);
        QMouseEvent move(QEvent::MouseMove, b, chart->mapToGlobal(b), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, b);
        QVERIFY(f.view.HasTimeWindow());
        QCOMPARE(f.view.WindowFrom(), set.samples[static_cast<std::size_t>(first)].time);
        QCOMPARE(f.view.WindowTo(), set.samples[static_cast<std::size_t>(last)].time);
        QCOMPARE(m.Selection(), (SampleSpan{first, last}));

        // The window's statistics in their own tab: its period, then its figures.
        const auto* model = f.view.WindowStatisticsList()->model();
        const DisplaySampleSet slice = SliceSamples(set, f.view.WindowFrom(), f.view.WindowTo());
        const TextTable window = BuildStatisticsPanel(ComputeStatistics(
            slice, Celsius, {std::begin(kDefaultCo2Thresholds), std::end(kDefaultCo2Thresholds)}));
        QVERIFY(f.view.PanelTabs()->isTabVisible(RecordView::kWindowTab));
        QCOMPARE(model->rowCount(), 1 + static_cast<int>(window.Rows()));
        QCOMPARE(model->index(0, 0).data().toString(), QString("Period"));
        QCOMPARE(model->index(0, 1).data().toString(),
                 QString::fromStdString(FormatWallClock(f.view.WindowFrom(), "%d/%m/%y %H:%M:%S")));
        QCOMPARE(model->index(0, 3).data().toString(),
                 QString::fromStdString(FormatWallClock(f.view.WindowTo(), "%d/%m/%y %H:%M:%S")));
        QCOMPARE(f.view.WindowStatisticsList()->columnSpan(0, 3), 2);
        for (std::size_t r = 0; r < window.Rows(); ++r)
            for (std::size_t c = 0; c < window.Columns(); ++c)
                QCOMPARE(
                    model->index(static_cast<int>(r + 1), static_cast<int>(c)).data().toString(),
                    ShownIsoWallClock(window.Cell(r, c)).isEmpty()
                        ? QString::fromStdString(std::string(window.Cell(r, c)))
                        : ShownIsoWallClock(window.Cell(r, c)));
        QCOMPARE(f.view.StatisticsList()->model()->rowCount(), static_cast<int>(window.Rows()));
        QCOMPARE(f.view.RecordList()->rowAt(0), first);

        // A unit change keeps the window; the typed bar sets one; new records end it.
        f.view.UnitGroup()->button(Fahrenheit)->click();
        QCOMPARE(m.Selection(), (SampleSpan{first, last}));
        const QRect chartAlone = f.view.Chart()->geometry();
        f.view.ShowWindowBar(true);
        QVERIFY(!f.view.WindowBar()->isHidden());
        // The bar takes a strip above the chart and never lies over it (nor its read-out).
        QVERIFY(!f.view.WindowBar()->geometry().intersects(f.view.Chart()->geometry()));
        QCOMPARE(f.view.Chart()->geometry().bottom(), chartAlone.bottom());
        QVERIFY(f.view.Chart()->geometry().top() > chartAlone.top());
        const auto edits = f.view.WindowBar()->findChildren<QDateTimeEdit*>();
        QCOMPARE(edits.size(), 2);
        edits[0]->setDateTime(QDateTime::fromSecsSinceEpoch(set.samples[10].time, Qt::UTC));
        edits[1]->setDateTime(QDateTime::fromSecsSinceEpoch(set.samples[19].time + 30, Qt::UTC));
        for (auto* button : f.view.WindowBar()->findChildren<QPushButton*>())
            if (button->text() == "&Apply") button->click();
        QCOMPARE(m.Selection(), (SampleSpan{10, 19}));
        QCOMPARE(f.view.WindowTo(), set.samples[19].time + 30);
        // Other records while the bar shows: it shows their span, not the window that ended.
        const DisplaySampleSet other = Samples(40);
        f.view.ShowSampleSet(&other);
        QVERIFY(!f.view.HasTimeWindow());
        QVERIFY(m.Selection().Empty());
        QCOMPARE(edits[0]->dateTime().toSecsSinceEpoch(), qint64{other.samples.front().time});
        QCOMPARE(edits[1]->dateTime().toSecsSinceEpoch(), qint64{other.samples.back().time});
        f.view.ShowSampleSet(&set);
        f.view.ShowWindowBar(false);
        QCOMPARE(f.view.Chart()->geometry(), chartAlone);
    }

    // A free zoom shows "Custom" in the time list until a step or Home is chosen.
    void freeZoomInTheTimeList() {
        Fixture f;
        const DisplaySampleSet set = Samples(300);
        f.Show(set);
        TrendChart* chart = f.view.Chart();
        QComboBox* list = f.view.TimeZoomList();
        const Rect plot = chart->Model().Plot();
        const QPoint middle((plot.left + plot.right) / 2, plot.top + 20);
        QWheelEvent wheel(middle, chart->mapToGlobal(middle), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart, &wheel);
        QCOMPARE(list->count(), 8);
        QCOMPARE(list->currentText(), QString("Custom"));
        f.Pick(list, 4);  // Zoom In 2X
        QCOMPARE(list->count(), 7);
        QCOMPARE(chart->Model().VisibleCount(), 149);
        QTest::keyClick(chart, Qt::Key_Home);
        QCOMPARE(list->currentIndex(), 3);  // Restore(1x)
        QCOMPARE(chart->Model().VisibleCount(), 299);

        // Fitting the values to the records in view, and back to the list's ranges.
        const TrendCurve& temperature = chart->Model().Curve(kCurveTemperature);
        const TrendCurve& co2 = chart->Model().Curve(kCurveCo2);
        const float min = temperature.minValue, max = temperature.maxValue;
        f.view.SetFitValuesToVisible(true);
        // Temperature, humidity and dew point share the left axis: 12.47 to 50.12, padded.
        QVERIFY2(temperature.minValue > 10 && temperature.minValue < 12.47f &&
                     temperature.maxValue > 50.12f && temperature.maxValue < 53,
                 qPrintable(QString("%1..%2").arg(temperature.minValue).arg(temperature.maxValue)));
        QVERIFY(co2.minValue > 700 && co2.minValue < 800 && co2.maxValue > 1200);
        f.view.SetFitValuesToVisible(false);
        QCOMPARE(temperature.minValue, min);
        QCOMPARE(temperature.maxValue, max);
    }

    void copyTrendAndDownloadButton() {
        Fixture f;
        const DisplaySampleSet set = Samples(20);
        f.Show(set);
        f.view.CopyTrendToClipboard();
        const QImage image = QGuiApplication::clipboard()->image();
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), f.view.Chart()->size());
        f.view.DownloadButton()->click();
        QCOMPARE(f.host.downloadRequests, 1);
    }

    // Any client size, in both arrangements, at every zoom of either list: the view lays itself
    // out without negative extents, the panel's tabs and table stay inside the summary's place,
    // and the chart never draws into a plot that is not there.
    void everyClientSize() {
        Fixture f;
        f.view.show();  // a hidden widget defers its resize events, and with them the painting
        const DisplaySampleSet set = Samples(3000);
        f.Show(set);
        f.view.SetTimeWindow(set.samples[100].time, set.samples[200].time);
        f.view.PanelTabs()->setCurrentIndex(RecordView::kWindowTab);
        const QSize sizes[] = {{0, 0},     {1, 1},     {1, 700},    {1000, 1},
                               {120, 120}, {300, 200}, {450, 450},  {700, 300},
                               {700, 450}, {701, 451}, {1000, 600}, {1600, 1200}};
        for (int arrangement : {0, 1}) {
            f.view.ArrangementGroup()->button(arrangement)->click();
            for (int timeZoom = 0; timeZoom < f.view.TimeZoomList()->count(); ++timeZoom) {
                f.Pick(f.view.TimeZoomList(), timeZoom);
                for (int valueZoom = 0; valueZoom < f.view.ValueZoomList()->count(); ++valueZoom) {
                    f.Pick(f.view.ValueZoomList(), valueZoom);
                    for (const QSize& size : sizes) {
                        const QString where = QString("%1x%2, arrangement %3, zoom %4/%5")
                                                  .arg(size.width())
                                                  .arg(size.height())
                                                  .arg(arrangement)
                                                  .arg(timeZoom)
                                                  .arg(valueZoom);
                        f.view.resize(size);
                        for (QWidget* part : {static_cast<QWidget*>(f.view.Chart()),
                                              static_cast<QWidget*>(f.view.RecordList()),
                                              static_cast<QWidget*>(f.view.SummaryList())}) {
                            QVERIFY2(part->width() >= 0 && part->height() >= 0, qPrintable(where));
                        }
                        for (QWidget* part : {static_cast<QWidget*>(f.view.PanelTabs()),
                                              static_cast<QWidget*>(f.view.StatisticsList()),
                                              static_cast<QWidget*>(f.view.WindowStatisticsList())})
                            QVERIFY2(part->isHidden() || f.view.SummaryList()->geometry().contains(
                                                             part->geometry()),
                                     qPrintable(where + ": the panel leaves the summary's place"));
                        const TrendChart* chart = f.view.Chart();
                        if (chart->Model().PlotBigEnough()) continue;
                        const QImage picture = chart->Render(chart->size());
                        const QRgb background = chart->palette().color(QPalette::Window).rgb();
                        QVERIFY2(picture.isNull() ||
                                     picture.pixel(picture.width() / 2, picture.height() / 2) ==
                                         background,
                                 qPrintable(where + ": a plot too small to draw in was drawn"));
                    }
                }
            }
        }
    }

    // While a download disables the view, the table's text greys like every control's; a title
    // keeps room for the sort arrow where it shows.
    void disabledTextAndTitleRoom() {
        Fixture f;
        f.view.show();
        const DisplaySampleSet set = Samples(30);
        f.Show(set);
        QTableView* table = f.view.RecordList();
        auto blackPixels = [&] {
            const QImage image = table->viewport()->grab().toImage();
            int black = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    black += (image.pixel(x, y) & 0xFFFFFF) == 0;
            return black;
        };
        QVERIFY(blackPixels() > 0);  // enabled: black text on the rows
        f.view.setEnabled(false);
        QCOMPARE(blackPixels(), 0);
        f.view.setEnabled(true);

        const QHeaderView* header = table->horizontalHeader();
        const int arrow = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        for (const int column : {int(kColRecord), int(kColCo2)}) {
            table->sortByColumn(column, Qt::DescendingOrder);
            QCoreApplication::processEvents();
            const QString title =
                table->model()->headerData(column, Qt::Horizontal).toString().section('\n', 0, 0);
            const int needed = QFontMetrics(header->font()).horizontalAdvance(title) + arrow;
            QVERIFY2(header->isSortIndicatorShown() && table->columnWidth(column) >= needed,
                     qPrintable(QString("%1: %2").arg(title).arg(table->columnWidth(column))));
        }
        table->sortByColumn(kColRecord, Qt::AscendingOrder);
    }

    // The plain rows follow a dark desktop palette, readably; under the light one they keep their
    // own (250, 250, 250); the alarm rows keep their colour under both.
    void tableFollowsADarkPalette() {
        auto luminance = [](QRgb c) {
            auto channel = [](int v) {
                const double s = v / 255.0;
                return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) +
                   0.0722 * channel(qBlue(c));
        };
        auto contrast = [&](QRgb a, QRgb b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(45, 45, 45));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::Button, QColor(50, 50, 50));
        dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
        for (const bool darkTheme : {false, true}) {
            Fixture f;
            if (darkTheme) f.view.setPalette(dark);
            f.view.show();
            const DisplaySampleSet set = Samples(30);
            f.Show(set);
            QTableView* table = f.view.RecordList();
            const QImage image = table->viewport()->grab().toImage();
            // The cell's own colour (the commonest) and its text's contrast against it.
            auto cell = [&](int row) {
                const QRect r = table->visualRect(table->model()->index(row, 1));
                std::map<QRgb, int> counts;
                for (int y = r.top() + 1; y < r.bottom(); ++y)
                    for (int x = r.left() + 1; x < r.right(); ++x)
                        ++counts[image.pixel(x, y) & 0xFFFFFF];
                const QRgb background =
                    std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                        return a.second < b.second;
                    })->first;
                double best = 1;
                for (const auto& [colour, n] : counts)
                    best = std::max(best, contrast(colour, background));
                return std::make_pair(background, best);
            };
            int plain = -1, alarm = -1;
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                const QColor shade =
                    table->model()->index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color();
                (shade == QColor(250, 250, 250) ? plain : alarm) = row;
            }
            QVERIFY(plain >= 0 && alarm >= 0);
            const auto [plainBackground, plainContrast] = cell(plain);
            const auto [alarmBackground, alarmContrast] = cell(alarm);
            QVERIFY2(plainContrast >= 4.5, qPrintable(QString::number(plainContrast)));
            QVERIFY2(alarmContrast >= 4.5, qPrintable(QString::number(alarmContrast)));
            QCOMPARE(alarmBackground, QColor(0xFF, 0xDF, 0x7A).rgb() & 0xFFFFFF);
            if (darkTheme)
                QVERIFY(QColor(plainBackground).lightness() < 128);
            else
                QCOMPARE(plainBackground, QColor(250, 250, 250).rgb() & 0xFFFFFF);
        }
    }

    // The form's group frames are etched lines in the palette's shadow and light, under any
    // palette: a frame left to a fixed picture would stay light on a dark desktop.
    void groupFramesFollowThePalette() {
        Fixture f;
        QPalette marked = f.view.palette();
        marked.setColor(QPalette::Mid, Qt::red);
        marked.setColor(QPalette::Light, Qt::green);
        f.view.setPalette(marked);
        f.view.show();
        const auto boxes = f.view.findChildren<QGroupBox*>();
        QVERIFY(!boxes.isEmpty());
        for (QGroupBox* box : boxes) {
            const QImage image = box->grab().toImage();
            const int y = image.height() - image.height() / 4;  // below any title
            QCOMPARE(image.pixelColor(0, y), QColor(Qt::red));
            QCOMPARE(image.pixelColor(1, y), QColor(Qt::green));
            QCOMPARE(image.pixelColor(image.width() - 2, y), QColor(Qt::red));
            QCOMPARE(image.pixelColor(image.width() - 1, y), QColor(Qt::green));
        }
    }

    // The panel's tabs sit over the summary's empty bottom: the summary keeps its place, each tab
    // shows its table in the summary's place, the levels follow the thresholds at once, and a unit
    // change recomputes them.
    void statisticsInThePanel() {
        Fixture f;
        f.view.show();
        f.view.resize(1200, 800);
        const DisplaySampleSet set = Samples(30);
        f.Show(set);
        const QRect summary = f.view.SummaryList()->geometry();
        QTabBar* tabs = f.view.PanelTabs();
        QVERIFY(tabs->isVisible());
        QVERIFY(!tabs->isTabVisible(RecordView::kWindowTab));
        QVERIFY(summary.contains(tabs->geometry()));
        QVERIFY(!f.view.StatisticsList()->isVisible());
        tabs->setCurrentIndex(RecordView::kStatisticsTab);
        QCOMPARE(f.host.panelTab,
                 static_cast<int>(RecordView::kStatisticsTab));  // kept for next time
        QVERIFY(f.view.StatisticsList()->isVisible());
        QCOMPARE(f.view.StatisticsList()->geometry().topLeft(), summary.topLeft());
        QCOMPARE(f.view.StatisticsList()->geometry().bottom() + 1, tabs->geometry().top());
        QAbstractItemModel* stats = f.view.StatisticsList()->model();
        QCOMPARE(stats->index(2, 0).data().toString(), QString("Max"));
        QCOMPARE(stats->index(2, 4).data().toString(), QString("1200"));  // CO2 maximum
        QCOMPARE(stats->index(0, 1).data().toString(), QString("23.45"));
        QVERIFY(stats->index(1, 1).data().toString().contains('\n'));  // date over time of day
        QVERIFY(f.view.StatisticsList()->rowHeight(1) > f.view.StatisticsList()->rowHeight(0));
        tabs->setCurrentIndex(RecordView::kLevelsTab);
        QVERIFY(f.view.LevelsList()->isVisible() && !f.view.StatisticsList()->isVisible());
        QAbstractItemModel* levels = f.view.LevelsList()->model();
        QCOMPARE(levels->columnCount(), 3);  // the alarm value (1000) and 1400
        QCOMPARE(levels->headerData(1, Qt::Horizontal).toString(), QString("1000 (alarm)"));
        QCOMPARE(levels->index(2, 0).data().toString(), QString("Events"));
        QCOMPARE(levels->index(2, 1).data().toString(), QString("3"));  // records 0, 10, 20
        f.view.SetCo2Thresholds({700, 1400, 1100});
        QCOMPARE(levels->columnCount(), 5);
        QCOMPARE(levels->index(1, 2).data().toString(), QString("100.00 %"));
        QCOMPARE(f.view.SummaryList()->geometry(), summary);
        QButtonGroup* units = nullptr;
        for (QButtonGroup* group : f.view.findChildren<QButtonGroup*>())
            if (group->button(Fahrenheit) && group->button(Fahrenheit)->text() == QString("\u2109"))
                units = group;
        QVERIFY(units);
        units->button(Fahrenheit)->click();
        QCOMPARE(stats->index(0, 1).data().toString(), QString("74.21"));
        // Too small for the summary's rows and the tabs: the summary shows alone.
        f.view.resize(600, 300);
        QVERIFY(!tabs->isVisible());
        QVERIFY(!f.view.LevelsList()->isVisible());
        QVERIFY(f.view.SummaryList()->isVisible());
    }

    void secondViewRefuses() {
        Fixture f;
        auto* second = new RecordView(f.host);
        QVERIFY(!second->OnInitialUpdate());
        QCOMPARE(f.host.prompts.said.back(), std::string("warning: 已有一个Record窗,不能再建!"));
        QCOMPARE(f.host.registered, &f.view);
        QCoreApplication::sendPostedEvents(second, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(RecordViewTest)
#include "record_view_test.moc"

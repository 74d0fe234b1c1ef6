// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "compare_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "chart/record_chart.h"
#include "chart/trend_painter.h"
#include "core/calendar.h"
#include "core/numbers.h"
#include "shown_time.h"
#include "tables/record_tables.h"
#include "tables/statistics.h"

namespace kelvo {

namespace {

// The read-out's columns in characters: the time, then each series' value.
constexpr int kCompareReadoutWidths[] = {18, 10, 10, 10, 10, 10, 10};
// One width for the time plus one for each series. The constructor hands the whole array with its
// size to the chart, so raising kMaxCompareSeries without adding a width stops the build here
// instead of leaving a read-out column without one.
static_assert(std::size(kCompareReadoutWidths) == kMaxCompareSeries + 1);
constexpr int kSwatchSize = 12;
// A curve that is never shown carries the value axes, so that their labels are black rather
// than in one series' colour; it follows the series' curves.
constexpr int kAxisCurve = kMaxCompareSeries;
// The axis curve takes the index after the last series, so loops over kChartCurves reach one past
// the end of kCompareColours and must pick that curve's colour separately.
constexpr int kChartCurves = kMaxCompareSeries + 1;
constexpr RgbColour kAxisColour = FromBgr(0x000000);
constexpr int kLegendRows = kMaxCompareSeries;
constexpr QSize kMinimumChartSize(320, 200);

// The last name is the number of columns, so a new column goes before it.
enum LegendColumn { kColumnSeries, kColumnSource, kColumnReading, kLegendColumns };

// Dew point has no case of its own: like temperature it falls through to the chosen temperature
// unit.
const char* ChannelUnit(Curve channel, TemperatureUnit unit) {
    if (channel == kCurveHumidity) return "%RH";
    if (channel == kCurveCo2) return "PPM";
    return TemperatureUnitText(unit);
}

// Counted from 1 for the reader: index 0 reads "1". The chart's axis names and the legend both
// take the label from here, so they agree.
std::string SeriesLabel(std::size_t index) {
    return std::to_string(index + 1);
}

}  // namespace

// The widgets come first, then the chart settings that no source changes, then the connections.
// Rebuild comes last because it writes to the chart, the note, the legend and the buttons, all of
// which must exist by then.
CompareView::CompareView(QWidget* parent) : QWidget(parent) {
    channelBox_ = new QComboBox(this);
    // The order must follow the values of Curve: the box's index is cast straight to a Curve, and
    // SetChannel uses the channel as an index.
    channelBox_->addItems({tr("Temperature"), tr("Humidity"), tr("Dew point"), tr("CO2")});
    auto* channelLabel = new QLabel(tr("&Channel:"), this);
    channelLabel->setBuddy(channelBox_);
    channelBox_->setAccessibleName(tr("Channel"));
    unitBox_ = new QComboBox(this);
    // Celsius must stay at index 0 and Fahrenheit at 1: the handler below reads 1 as Fahrenheit,
    // and SetUnit uses the unit as the index.
    unitBox_->addItems({QString::fromUtf8(TemperatureUnitText(Celsius)),
                        QString::fromUtf8(TemperatureUnitText(Fahrenheit))});
    auto* unitLabel = new QLabel(tr("&Unit:"), this);
    unitLabel->setBuddy(unitBox_);
    unitBox_->setAccessibleName(tr("Temperature unit"));
    addFiles_ = new QPushButton(tr("Add &Files..."), this);
    addArchive_ = new QPushButton(tr("Add from &Archive..."), this);
    remove_ = new QPushButton(tr("&Remove"), this);

    auto* controls = new QHBoxLayout;
    controls->addWidget(channelLabel);
    controls->addWidget(channelBox_);
    controls->addWidget(unitLabel);
    controls->addWidget(unitBox_);
    controls->addStretch(1);
    controls->addWidget(addFiles_);
    controls->addWidget(addArchive_);
    controls->addWidget(remove_);

    chart_ = new TrendChart(this);
    chart_->setAccessibleName(tr("Comparison chart"));
    chart_->setMinimumSize(kMinimumChartSize);
    chart_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    legend_ = new QTreeWidget(this);
    legend_->setAccessibleName(tr("Series"));
    legend_->setColumnCount(kLegendColumns);
    legend_->setHeaderLabels({tr("Series"), tr("Records of"), tr("Reading at the cursor")});
    legend_->setRootIsDecorated(false);
    legend_->setUniformRowHeights(true);
    legend_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    legend_->header()->setStretchLastSection(true);
    legend_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The legend is as high as a full set of rows from the start, so adding a series doesn't take
    // height from the chart. With a font 16 pixels high a row counts 22; with a smaller font the
    // swatch's 12 decides and a row counts 18.
    const int rowHeight = std::max(fontMetrics().height(), kSwatchSize) + 6;
    legend_->setFixedHeight(legend_->header()->sizeHint().height() + kLegendRows * rowHeight +
                            2 * legend_->frameWidth());

    note_ = new QLabel(this);
    note_->setWordWrap(true);
    note_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(chart_, 1);
    layout->addWidget(note_);
    layout->addWidget(legend_);

    TrendChart& w = *chart_;
    w.Update([&](TrendModel& m) {
        m.SetTextFontCell(kChartCharWidth, kChartCharHeight);
        m.SetTimeFormat(ShownWallClockPattern());
        m.SetXLabelLines(2);
        m.SetPlotBkColor(kPlotBackground);
        m.SetMarginColor(kChartMargin);
        m.UseReadoutWidths(true);
        m.SetReadoutWidths(static_cast<int>(std::size(kCompareReadoutWidths)),
                           kCompareReadoutWidths);
        m.InitData(kChartCurves, 0);
        for (int c = 0; c < kChartCurves; ++c) {
            m.SelectCurve(c);
            m.SetCurvePen(kCurvePenWidth, LineStyle::Solid);
            bool changed = false;
            // The colours end with the last series; the axis curve after them must not index the
            // array.
            m.SetCurveColor(c, c == kAxisCurve ? kAxisColour : kCompareColours[c], changed);
        }
        m.SetNodeRadius(0);
    });

    connect(channelBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetChannel(static_cast<Curve>(index)); });
    connect(unitBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetUnit(index == 1 ? Fahrenheit : Celsius); });
    connect(addFiles_, &QPushButton::clicked, this, &CompareView::addFilesRequested);
    connect(addArchive_, &QPushButton::clicked, this, &CompareView::addArchiveRequested);
    connect(remove_, &QPushButton::clicked, this, &CompareView::RemoveSelected);
    connect(legend_, &QTreeWidget::itemSelectionChanged, this, &CompareView::UpdateButtons);
    connect(chart_, &TrendChart::hovered, this, &CompareView::ShowReadingsAt);
    // A free zoom keeps the time grid in tenths of what is shown.
    connect(chart_, &TrendChart::timeWindowChanged, this, [this](int, int count) {
        chart_->Update(
            [&](TrendModel& m) { m.SetXGridStep(TimeGridStep(static_cast<float>(count))); });
    });
    Rebuild();
}

// At the limit nothing changes: neither the sources nor the chart is touched. The limit also keeps
// the source index within kCompareColours, which FillLegend reads without a check.
bool CompareView::AddSource(CompareSource source) {
    if (SourceCount() >= kMaxCompareSeries) return false;
    sources_.push_back(std::move(source));
    Rebuild();
    return true;
}

// channel_ is set before the box because setCurrentIndex emits currentIndexChanged at once, which
// calls this method again; that inner call finds the channel already set and returns. Set the
// other way round, one change would rebuild twice.
void CompareView::SetChannel(Curve channel) {
    if (channel_ == channel) return;
    channel_ = channel;
    if (channelBox_->currentIndex() != channel) channelBox_->setCurrentIndex(channel);
    Rebuild();
}

// The same order as in SetChannel, for the same reason: unit_ first, so that the box's signal ends
// at the first test.
void CompareView::SetUnit(TemperatureUnit unit) {
    if (unit_ == unit) return;
    unit_ = unit;
    if (unitBox_->currentIndex() != unit) unitBox_->setCurrentIndex(unit);
    Rebuild();
}

void CompareView::RemoveSelected() {
    // A legend row is the index of its source, as FillLegend adds one row for each source in
    // order. The rows are gathered before anything is erased, since Rebuild deletes the items.
    std::vector<int> rows;
    for (QTreeWidgetItem* item : legend_->selectedItems())
        rows.push_back(legend_->indexOfTopLevelItem(item));
    // Sorting through reverse iterators puts the highest row first, so an erase moves no row still
    // to come. With rows 1 and 3 of five selected, 3 goes, then 1; erasing 1 first would move the
    // old 3 to 2 and the second erase would hit the old 4.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows)
        if (row >= 0 && row < SourceCount())
            sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(row));
    Rebuild();
}

void CompareView::UpdateButtons() {
    const bool full = SourceCount() >= kMaxCompareSeries;
    addFiles_->setEnabled(!full);
    addArchive_->setEnabled(!full);
    remove_->setEnabled(!legend_->selectedItems().isEmpty());
}

// On instants the zone's offset is looked up for each time, not once for the chart, so a span
// across a clock change shows the right wall clock on both sides of it.
std::uint32_t CompareView::ShownTime(std::uint32_t time) const {
    if (!onInstants_) return time;
    return static_cast<std::uint32_t>(time + shownZone_.OffsetAtInstant(time));
}

// The offset follows the wall clock only on instants. It tells apart two moments that read the
// same when clocks are set back.
std::string CompareView::ShownTimeText(std::uint32_t time) const {
    const std::string wall = ShownWallClock(ShownTime(time));
    return onInstants_ ? wall + " " + OffsetText(shownZone_.OffsetAtInstant(time)) : wall;
}

void CompareView::Rebuild() {
    // Loggers the archive placed are compared on real time, shown on the first one's clock;
    // with any source on its wall clock alone, all are compared on their wall clocks.
    onInstants_ = AllOnInstants(sources_);
    // The shown zone is the first source's. If its text doesn't parse, all sources fall back to
    // wall clocks. This must be settled before SeriesOf runs, which is told which of the two times
    // to use.
    Result why;
    if (!onInstants_ || !ClockZone::Parse(sources_.front().zone, shownZone_, why))
        onInstants_ = false;
    series_.clear();
    for (const CompareSource& source : sources_)
        series_.push_back(SeriesOf(source, channel_, unit_, onInstants_));
    grid_ = BuildCompareGrid(series_, kMaxSamples);
    const CurveRange range = CompareRange(series_, channel_);
    const int decimals = kChannelDecimals[channel_];
    const char* unit = ChannelUnit(channel_, unit_);

    TrendChart& w = *chart_;
    w.Update([&](TrendModel& m) {
        // The model is sized for the grid before times and values are written by index.
        m.InitData(kChartCurves, grid_.count);
        const float span = TimeSpan(grid_.count);
        m.SetXRange(0, span);
        m.SetVisibleCount(Trunc(span));
        m.SetXGridStep(TimeGridStep(span));
        for (int i = 0; i < grid_.count; ++i) m.SetSampleTime(i, ShownTime(grid_.TimeAt(i)));
        for (int c = 0; c < kChartCurves; ++c) {
            const auto n = static_cast<std::size_t>(c);
            // SetSampleValue and SetSampleReading name no curve: they write to the one selected
            // here.
            m.SelectCurve(c);
            m.SetAxisName(c, SeriesLabel(n).c_str(), unit);
            m.SetValueDecimals(c, decimals);
            m.SetAxisDecimals(c, decimals);
            // Each curve, the axis curve included, gets the one range found over all series, so
            // equal values lie at equal heights and the axis labels hold for every series.
            m.SetCurveRange(c, range.min, range.max);
            bool changed = false;
            m.SetCurveGridStep(c, CurveGridStep(range, 1, GridStep::Rounded), changed);
            // The axis curve and the places of series not yet added have no column in the grid and
            // get no values.
            if (n < grid_.values.size()) {
                const std::vector<float>& values = grid_.values[n];
                for (int i = 0; i < grid_.count; ++i) {
                    m.SetSampleValue(i, values[static_cast<std::size_t>(i)]);
                    // The box reads out the record the legend names, not the line between two.
                    const CompareReading r = ReadingAt(series_[n], grid_.TimeAt(i));
                    m.SetSampleReading(i,
                                       r.found ? r.value : std::numeric_limits<float>::quiet_NaN());
                }
            }
            bool valid = false;
            m.ShowCurve(c, c != kAxisCurve && n < series_.size() && grid_.count > 0, valid);
        }
        // One scale for all, labelled on both sides.
        m.SetDualAxes(true);
        m.SetAxisCurve(0, kAxisCurve);
        m.SetAxisCurve(1, kAxisCurve);
    });

    // The shortest interval among series that have records; 0 means none found yet. Intervals of
    // 300 and 60 give 60, so a grid step of 120 shows the note. Empty series are passed over, as
    // they have no points that the grid could thin out.
    std::uint32_t finest = 0;
    for (const CompareSeries& s : series_)
        if (!s.times.empty()) finest = finest == 0 ? s.intervalS : std::min(finest, s.intervalS);
    const bool coarse = grid_.count > 0 && grid_.step > finest;
    note_->setText(tr("The span is long: the chart shows one point every %1 s. The legend reads "
                      "out the records themselves.")
                       .arg(grid_.step));
    note_->setVisible(coarse);
    FillLegend();
}

// Clearing drops the items with their selection and readings, so both are brought up to date at
// the end: the reading from the chart's present hover index, the buttons from the now empty
// selection.
void CompareView::FillLegend() {
    legend_->clear();
    for (std::size_t n = 0; n < sources_.size(); ++n) {
        auto* item = new QTreeWidgetItem(legend_);
        QPixmap swatch(kSwatchSize, kSwatchSize);
        swatch.fill(ToQColor(kCompareColours[n]));
        item->setIcon(kColumnSeries, QIcon(swatch));
        item->setText(kColumnSeries, QString::fromStdString(SeriesLabel(n)));
        item->setText(kColumnSource, QString::fromStdString(sources_[n].name));
        item->setToolTip(kColumnSource, QString::fromStdString(sources_[n].name));
    }
    legend_->resizeColumnToContents(kColumnSeries);
    legend_->resizeColumnToContents(kColumnSource);
    ShowReadingsAt(chart_->Model().HoverIndex());
    UpdateButtons();
}

// Reads the series' own records, not the grid's values, and gives the time of the record found,
// which can differ from the grid time under the cursor. A sample outside the grid, such as -1,
// blanks the column.
void CompareView::ShowReadingsAt(int sample) {
    const bool onGrid = sample >= 0 && sample < grid_.count;
    const char* unit = ChannelUnit(channel_, unit_);
    for (std::size_t n = 0; n < series_.size(); ++n) {
        QTreeWidgetItem* item = legend_->topLevelItem(static_cast<int>(n));
        // Rebuild replaces series_ before FillLegend replaces the rows, so in between there can be
        // fewer rows than series.
        if (!item) break;
        QString text;
        if (onGrid) {
            const CompareReading r = ReadingAt(series_[n], grid_.TimeAt(sample));
            // A record that holds no finite value reads the same as no record.
            if (!r.found || !std::isfinite(r.value)) {
                text = tr("no reading");
            } else {
                text = tr("%1 %2 at %3")
                           .arg(static_cast<double>(r.value), 0, 'f', kChannelDecimals[channel_])
                           .arg(QString::fromUtf8(unit),
                                QString::fromStdString(ShownTimeText(r.time)));
            }
        }
        item->setText(kColumnReading, text);
    }
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The record view's time window: a span chosen on the chart (a rubber band or free zoom), shaded
// there and shown in the bar over the chart, where it can be typed.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "chart/record_chart.h"
#include "chart/trend_painter.h"
#include "core/calendar.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "file_words.h"
#include "record_view.h"
#include "record_view_parts.h"
#include "settings/locale_conventions.h"
#include "shown_time.h"
#include "text_table_model.h"

namespace kelvo {

using namespace record_view_parts;

// Keeps a time window in windowFrom_, windowTo_ and hasWindow_, and brings the chart, the
// statistics and the bar into line with it. A selection on the chart comes in as table rows and is
// turned into times; the bar's Apply button hands over typed times; both meet in SetTimeWindow,
// which shades the rows and refills the fields. The window is held as times, not rows, so its rows
// are looked up anew at each shading. The bar is built on first use, and its fields are null until
// then. A selection that is not a valid row range clears the window.
void RecordView::OnChartSelection(int first, int last) {
    const TextTable& table = recordModel_->Rows().Frame();
    if (first < 0 || last < first || !sampleSet_ ||
        static_cast<std::size_t>(last) >= table.rowSample.size()) {
        ClearTimeWindow();
        return;
    }
    // A table row is not itself a sample index; rowSample leads from one to the other. The two
    // times are put in order below, as a later row can carry an earlier time.
    auto timeOf = [&](int row) {
        return sampleSet_
            ->samples[static_cast<std::size_t>(table.rowSample[static_cast<std::size_t>(row)])]
            .time;
    };
    SetTimeWindow(std::min(timeOf(first), timeOf(last)), std::max(timeOf(first), timeOf(last)));
}

// The ends may come in either order: fields typed as 10:00 to 08:00 give the window 08:00 to
// 10:00, and the fields are refilled that way round. Without samples the call changes nothing.
void RecordView::SetTimeWindow(std::uint32_t from, std::uint32_t to) {
    if (!sampleSet_ || sampleCount_ <= 0) return;
    hasWindow_ = true;
    windowFrom_ = std::min(from, to);
    windowTo_ = std::max(from, to);
    ShadeTimeWindow();
    RefreshStatistics();
    // toEdit_ is made right after fromEdit_, so one test covers both.
    if (fromEdit_) {
        fromEdit_->setDateTime(QDateTime::fromSecsSinceEpoch(windowFrom_, Qt::UTC));
        toEdit_->setDateTime(QDateTime::fromSecsSinceEpoch(windowTo_, Qt::UTC));
    }
}

void RecordView::ClearTimeWindow() {
    if (!hasWindow_) return;
    // The flag falls before the calls below, because ShowWindowInBar reads it to go back to
    // proposing the whole span.
    hasWindow_ = false;
    chart_->SetSelection(-1, -1);
    RefreshStatistics();
    ShowWindowInBar();
}

// The bar shows the window applied, else the whole span of the records shown, as a proposal.
void RecordView::ShowWindowInBar() {
    if (!fromEdit_ || !sampleSet_ || sampleSet_->samples.empty()) return;
    // Searched for rather than taken from the first and last sample, so the span holds even where
    // times do not rise from sample to sample.
    const auto [lo, hi] = std::minmax_element(
        sampleSet_->samples.begin(), sampleSet_->samples.end(),
        [](const DisplaySample& a, const DisplaySample& b) { return a.time < b.time; });
    const std::uint32_t from = hasWindow_ ? windowFrom_ : lo->time;
    const std::uint32_t to = hasWindow_ ? windowTo_ : hi->time;
    fromEdit_->setDateTime(QDateTime::fromSecsSinceEpoch(from, Qt::UTC));
    toEdit_->setDateTime(QDateTime::fromSecsSinceEpoch(to, Qt::UTC));
}

// The window's rows on the chart, and the record table brought to the first of them.
void RecordView::ShadeTimeWindow() {
    // Reads sampleSet_ unchecked; SetTimeWindow has tested it before calling.
    const TextTable& table = recordModel_->Rows().Frame();
    int first = -1, last = -1;
    for (std::size_t k = 0; k < table.rowSample.size(); ++k) {
        const std::uint32_t t =
            sampleSet_->samples[static_cast<std::size_t>(table.rowSample[k])].time;
        // Both ends belong to the window. Only the first and last row inside are kept, so a row
        // between them whose time lies outside is shaded too.
        if (t < windowFrom_ || t > windowTo_) continue;
        if (first < 0) first = static_cast<int>(k);
        last = static_cast<int>(k);
    }
    // With no row inside, this passes -1, -1, the same as ClearTimeWindow, but the window itself
    // stays applied.
    chart_->SetSelection(first, last);
    if (first < 0) return;
    // first counts rows in the table's own order; a sorted record table shows that row elsewhere,
    // so ShownRow translates it before scrolling.
    const QModelIndex row = recordModel_->index(recordModel_->ShownRow(first), 0);
    recordList_->scrollTo(row, QAbstractItemView::PositionAtTop);
}

// Follows a change of the visible range: refits the values, sets the time grid for the new count,
// then makes the zoom box name the step that gives this count.
void RecordView::OnChartWindow(int, int count) {
    FitValuesToVisible();
    chart_->Update([&](TrendModel& m) { m.SetXGridStep(TimeGridStep(static_cast<float>(count))); });
    int step = -1;
    // Compared as whole records, at least one: a span of 100 and a factor of 0.25 match a count of
    // 25. Where several steps give the same count, the last of them wins.
    for (int i = 0; i < kZoomSteps; ++i)
        if (Trunc(std::max(timeSpan_ * kTimeZoomFactors[i], 1.0f)) == count) step = i;
    if (step >= 0) {
        DropCustomZoom();
        timeZoom_->setCurrentIndex(step);
        return;
    }
    // No fixed step fits. The custom entry sits right after the fixed ones, at index kZoomSteps,
    // and is added only if it is not there yet.
    if (timeZoom_->count() == kZoomSteps) timeZoom_->addItem(tr(kCustomZoom));
    timeZoom_->setCurrentIndex(kZoomSteps);
}

// Positions here count within ShownSamples, the samples left by the filter, not within sampleSet_.
// A span with no shown sample leaves the chart as it is.
void RecordView::ShowSpanOnChart(std::uint32_t from, std::uint32_t to,
                                 const std::function<double(std::uint32_t)>& fittedCo2) {
    if (!sampleSet_ || !chart_) return;
    const std::vector<int> shown = ShownSamples(alarms_, filter_);
    int first = -1, last = -1;
    for (int k = 0; k < static_cast<int>(shown.size()); ++k) {
        const std::uint32_t t =
            sampleSet_->samples[static_cast<std::size_t>(shown[static_cast<std::size_t>(k)])].time;
        if (t < from || t > to) continue;
        if (first < 0) first = k;
        last = k;
    }
    if (first < 0) return;
    // A quarter of the span on each side, but at least 2 records. For positions 10 to 29 the
    // margin is 4, begin is 6 and count is 28, cut short if the shown samples end sooner.
    const int margin = std::max(2, (last - first) / 4);
    const int begin = std::max(0, first - margin);
    const int count =
        std::min(static_cast<int>(shown.size()) - begin, last - first + 1 + 2 * margin);
    // Without fittedCo2 the overlay goes to the chart empty. Otherwise it holds one value for each
    // position from first to last, worked out at that sample's own time.
    TrendOverlay overlay;
    if (fittedCo2) {
        overlay.curve = kCurveCo2;
        overlay.first = first;
        overlay.color = kFittedLineColour;
        for (int k = first; k <= last; ++k)
            overlay.values.push_back(static_cast<float>(fittedCo2(
                sampleSet_->samples[static_cast<std::size_t>(shown[static_cast<std::size_t>(k)])]
                    .time)));
    }
    chart_->Update([&](TrendModel& m) {
        m.ShowTimeWindow({begin, count});
        m.SetCursorIndex(first);
        m.SetOverlay(std::move(overlay));
    });
    // Called directly, so that the value scale, the grid and the zoom box match the range just
    // set.
    OnChartWindow(begin, count);
}

void RecordView::BuildWindowBar() {
    auto* bar = new QFrame(this);
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setAutoFillBackground(true);
    bar->setAccessibleName(tr("Time window"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    auto edit = [&](const QString& label, const QString& name) {
        auto* text = new QLabel(label, bar);
        auto* e = new QDateTimeEdit(bar);
        e->setTimeSpec(Qt::UTC);  // the logger's clock has no zone: shown as recorded
        e->setDisplayFormat(DateTimeFieldFormat());
        e->setAccessibleName(name);
        text->setBuddy(e);
        layout->addWidget(text);
        layout->addWidget(e);
        return e;
    };
    fromEdit_ = edit(tr("F&rom"), tr("From"));
    toEdit_ = edit(tr("T&o"), tr("To"));
    auto* apply = new QPushButton(tr("&Apply"), bar);
    auto* clear = new QPushButton(tr("C&lear"), bar);
    layout->addWidget(apply);
    layout->addWidget(clear);
    // Reads the fields at the click, not while they are edited; typing alone moves no window.
    connect(apply, &QPushButton::clicked, this, [this] {
        SetTimeWindow(static_cast<std::uint32_t>(fromEdit_->dateTime().toSecsSinceEpoch()),
                      static_cast<std::uint32_t>(toEdit_->dateTime().toSecsSinceEpoch()));
    });
    connect(clear, &QPushButton::clicked, this, &RecordView::ClearTimeWindow);
    bar->hide();
    windowBar_ = bar;
}

// The fields are filled before the bar appears, and the focus comes last, when the field is
// visible and can take typing at once.
void RecordView::ShowWindowBar(bool show) {
    if (!windowBar_) BuildWindowBar();
    if (show) ShowWindowInBar();
    windowBar_->setVisible(show);
    ArrangeView();  // the chart gives the bar its top strip, and takes it back
    if (show) fromEdit_->setFocus(Qt::OtherFocusReason);
}

// Above the chart at its right end, in a strip the chart gives up while the bar shows (over the
// chart it would hide the read-out, drawn along the chart's top); a chart narrower than the bar
// lends it room from the left.
void RecordView::PlaceWindowBar() {
    // Expects the chart at its full geometry: the strip is cut from whatever is there, so a second
    // call without a new layout would cut it twice.
    if (!windowBar_ || windowBar_->isHidden()) return;
    const QRect chart = chart_->geometry();
    const int height = windowBar_->sizeHint().height();
    // Two pixels more than the bar, yet the chart keeps at least one pixel of height. A bar 30
    // high moves a chart at top 100, height 400, to top 132, height 368.
    const int strip = std::clamp(height + 2, 0, std::max(chart.height() - 1, 0));
    if (!chart_->isHidden() && strip > 0)
        chart_->setGeometry(chart.left(), chart.top() + strip, chart.width(),
                            chart.height() - strip);
    const int width = std::min(windowBar_->sizeHint().width(), std::max(this->width(), 0));
    // Two pixels in from the chart's right edge, but not past the view's left. A chart at 200, 300
    // wide, with a bar of 400 puts the bar at 98.
    const int left = std::max(chart.left() + chart.width() - width - 2, 0);
    windowBar_->setGeometry(left, chart.top(), width, height);
    windowBar_->raise();
}

}  // namespace kelvo

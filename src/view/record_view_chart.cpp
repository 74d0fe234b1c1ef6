// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The record view's chart control: curves, zoom steps and free zoom, the value axes fitted to
// what is in view, the chart's menu, the picture for the clipboard.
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
#include "text_table_model.h"

namespace kelvo {

using namespace record_view_parts;

void RecordView::SetUpChart() {
    TrendChart& w = *chart_;
    // The look is the record chart's own; before any data the view shows an empty span with the
    // axes' starting ranges.
    w.Update([&](TrendModel& m) {
        m.InitData(kCurveCount, 1);
        m.SetXRange(0, 1);
        m.SetVisibleCount(1);
        m.SetXGridStep(0.1f);
        SetUpRecordChart(m, unit_);
        NameCurves(m);
        m.SetPlotBkColor(kInitialPlotBackground);
        for (int c = 0; c < kCurveCount; ++c) {
            bool changed = false;
            m.SetCurveRange(c, 0, kStartRangeMax);
            m.SetCurveGridStep(c, kStartGridStep, changed);
        }
        m.InitData(kCurveCount, 0);
        m.SetDualAxes(true);
        m.SetAxisCurve(0, 0);
        m.SetAxisCurve(1, 1);
    });
    w.EnableSampleDoubleClick(true);
}

void RecordView::EnableZoomControls(bool enable) {
    timeZoom_->setEnabled(enable);
    valueZoom_->setEnabled(enable);
    nodeTagBox_->setEnabled(enable);
}

void RecordView::ApplyCurveRanges(float factor, GridStep grid) {
    chart_->Update([&](TrendModel& m) { SetCurveRanges(m, factor, grid); });
}

void RecordView::SetCurveRanges(TrendModel& m, float factor, GridStep grid) const {
    for (int c = 0; c < kCurveCount; ++c) {
        const CurveRange& r = curveRanges_[static_cast<std::size_t>(c)];
        m.SelectCurve(c);
        m.SetCurveRange(c, r.min, r.max / factor);
        bool changed = false;
        m.SetCurveGridStep(c, CurveGridStep(r, factor, grid), changed);
    }
}

bool RecordView::AnyCurveShown(const std::array<bool, kCurveCount>& checked) const {
    for (int k = 0; k < curveCount_; ++k)
        if (checked[static_cast<std::size_t>(k)]) return true;
    return false;
}

void RecordView::OnCurveCheck(int curve, bool checked) {
    auto next = curveChecked_;
    next[static_cast<std::size_t>(curve)] = checked;
    if (!AnyCurveShown(next)) {  // the last curve shown stays shown
        curveBoxes_[static_cast<std::size_t>(curve)]->setChecked(!checked);
        return;
    }
    curveChecked_ = next;
    ShowCurves();
}

void RecordView::ShowCurves() {
    if (!AnyCurveShown(curveChecked_) || !host_.DataLoaded()) return;
    chart_->Update([&](TrendModel& m) {
        for (int c = 0; c < kCurveCount; ++c) {
            bool valid = false;
            m.ShowCurve(c, c < curveCount_ && curveChecked_[static_cast<std::size_t>(c)], valid);
        }
    });
}

void RecordView::ApplyTimeZoom() {
    if (timeZoom_->currentIndex() >= kZoomSteps) {
        // A refill shows the whole recording again, which no free zoom is.
        DropCustomZoom();
        timeZoom_->setCurrentIndex(kTimeZoomRestore);
    }
    const int selection = timeZoom_->currentIndex();
    if (shownCount_ == 0 || selection < 0 || selection >= kZoomSteps) return;
    float span = timeSpan_ * kTimeZoomFactors[selection];
    chart_->Update([&](TrendModel& m) {
        span = std::max(span, 1.0f);
        m.SetVisibleCount(Trunc(span));
        m.SetXGridStep(TimeGridStep(span));
    });
}

void RecordView::ApplyValueZoom() {
    fitValues_ = false;  // a step of the list is a choice of ranges
    const int selection = valueZoom_->currentIndex();
    if (shownCount_ == 0 || selection < 0 || selection >= kZoomSteps) return;
    // Deliberately unrounded: a zoom picked from the list keeps the tenth of the range as its
    // grid step, while a refill rounds it; the axis labels differ on purpose.
    ApplyCurveRanges(kValueZoomFactors[selection], GridStep::Exact);
}

void RecordView::OnNodeTag(bool on) {
    nodeTag_ = on;
    chart_->Update([&](TrendModel& m) { m.SetNodeRadius(nodeTag_ ? kNodeRadiusOn : 0); });
}

void RecordView::OnChartNotify(int sample) {
    if (sample < 0 || sample >= recordModel_->rowCount()) return;
    const QModelIndex shown = recordModel_->index(recordModel_->ShownRow(sample), 0);
    recordList_->scrollTo(shown);
    recordList_->selectRow(shown.row());
}

void RecordView::OnChartMenu(const QPoint& at) {
    if (shownCount_ == 0) return;
    QMenu menu(this);
    QAction* zoom =
        menu.addAction(tr("&Zoom to Selection"), chart_, [this] { chart_->ZoomToSelection(); });
    zoom->setShortcut(Qt::Key_Return);
    zoom->setEnabled(!chart_->Model().Selection().Empty());
    QAction* whole =
        menu.addAction(tr("&Whole Recording"), chart_, [this] { chart_->ShowWholeRecording(); });
    whole->setShortcut(Qt::Key_Home);
    QAction* clear = menu.addAction(tr("&Clear Selection"), this, [this] { ClearTimeWindow(); });
    clear->setShortcut(Qt::Key_Escape);
    clear->setEnabled(hasWindow_);
    menu.addSeparator();
    QAction* fit = menu.addAction(tr("&Fit Values to Visible Records"));
    fit->setCheckable(true);
    fit->setChecked(fitValues_);
    connect(fit, &QAction::toggled, this, &RecordView::SetFitValuesToVisible);
    menu.exec(chart_->mapToGlobal(at));
}

void RecordView::SetFitValuesToVisible(bool fit) {
    fitValues_ = fit;
    if (fit)
        FitValuesToVisible();
    else
        ApplyValueZoom();  // back to the ranges the Y-Axis list gives
}

// The value axes rescaled to the records in view: the left axis's curves share one range, as
// their axis is labelled for all of them, and CO2 has its own.
void RecordView::FitValuesToVisible() {
    if (!fitValues_ || shownCount_ == 0) return;
    const TrendModel& m = chart_->Model();
    std::array<CurveRange, 2> range{CurveRange{1e30f, -1e30f}, CurveRange{1e30f, -1e30f}};
    for (int c = 0; c < curveCount_; ++c) {
        CurveRange& r = range[c == kCurveCo2 ? 1 : 0];
        const std::vector<float>& values = m.Curve(c).values;
        for (int k = m.FirstVisible(); k < m.FirstVisible() + m.VisibleSamples(); ++k) {
            const float v = values[static_cast<std::size_t>(k)];
            if (!std::isfinite(v)) continue;
            r.min = std::min(r.min, v);
            r.max = std::max(r.max, v);
        }
    }
    chart_->Update([&](TrendModel& m) {
        for (int c = 0; c < curveCount_; ++c) {
            CurveRange r = range[c == kCurveCo2 ? 1 : 0];
            if (r.min > r.max) continue;
            const float pad = std::max((r.max - r.min) * kFitPadding, kFitMinimumSpan / 2);
            r = {r.min - pad, r.max + pad};
            m.SelectCurve(c);
            m.SetCurveRange(c, r.min, r.max);
            bool changed = false;
            m.SetCurveGridStep(c, (r.max - r.min) / kGridLines, changed);
        }
    });
}

void RecordView::DropCustomZoom() {
    while (timeZoom_->count() > kZoomSteps) timeZoom_->removeItem(kZoomSteps);
}

void RecordView::CopyTrendToClipboard() {
    if (!host_.DataLoaded() || !chart_) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(chart_->Render(chart_->size(), chart_->devicePixelRatioF()));
}

void RecordView::NameCurves(TrendModel& m) const {
    const char* u = TemperatureUnitText(unit_);
    m.SetAxisName(kCurveTemperature, tr("Temp").toUtf8().constData(), u);
    m.SetAxisName(kCurveHumidity, tr("Humi").toUtf8().constData(),
                  kCurveSetup[kCurveHumidity].unit);
    m.SetAxisName(kCurveDewPoint, tr("DP").toUtf8().constData(), u);
    m.SetAxisName(kCurveCo2, tr("CO2").toUtf8().constData(), kCurveSetup[kCurveCo2].unit);
    // The chart draws single bytes: a mark outside ASCII falls back to the point.
    const QChar mark = LocaleDecimalMark();
    m.SetDecimalMark(mark.unicode() < 0x80 ? mark.toLatin1() : '.');
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_view.h"

#include "file_words.h"
#include "health/health_tables.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "chart/record_chart.h"
#include "chart/trend_painter.h"
#include "core/calendar.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "dialog_units.h"
#include "etched_group_style.h"
#include "record_view_parts.h"
#include "settings/locale_conventions.h"
#include "text_table_model.h"

namespace kelvo {

using namespace record_view_parts;

// BuildForm passes each control of the form here once. Single controls go to their member; radio
// buttons join a group under the value of the choice they stand for. That value is the id
// OnFilter, OnUnit and OnArrangement receive and the one ShowState looks the button up by, so the
// two uses must stay the same. A control without a slot is kept only by its parent.
void RecordView::Keep(FormSlot slot, QWidget* widget) {
    // Null for a control that is not a button; only the radio slots below use it. The static casts
    // of the other slots rely on the form giving each slot a control of the matching kind.
    auto* button = qobject_cast<QAbstractButton*>(widget);
    switch (slot) {
        case FormSlot::None:
            return;
        case FormSlot::Download:
            downloadButton_ = static_cast<QPushButton*>(widget);
            return;
        case FormSlot::AlarmRecords:
            filterGroup_->addButton(button, AlarmRecords);
            return;
        case FormSlot::AllRecords:
            filterGroup_->addButton(button, AllRecords);
            return;
        case FormSlot::Celsius:
            unitGroup_->addButton(button, Celsius);
            return;
        case FormSlot::Fahrenheit:
            unitGroup_->addButton(button, Fahrenheit);
            return;
        case FormSlot::Horizontal:
            arrangementGroup_->addButton(button, kHorizontal);
            return;
        case FormSlot::Vertical:
            arrangementGroup_->addButton(button, kVertical);
            return;
        case FormSlot::ShowList:
            showListBox_ = static_cast<QCheckBox*>(widget);
            return;
        case FormSlot::ShowTrend:
            showTrendBox_ = static_cast<QCheckBox*>(widget);
            return;
        case FormSlot::TimeZoom:
            timeZoom_ = static_cast<QComboBox*>(widget);
            return;
        case FormSlot::ValueZoom:
            valueZoom_ = static_cast<QComboBox*>(widget);
            return;
        case FormSlot::NodeTag:
            nodeTagBox_ = static_cast<QCheckBox*>(widget);
            return;
        case FormSlot::Legend:
            legendFrame_ = static_cast<QFrame*>(widget);
            return;
    }
}

// Both fonts derive from the font the widget starts with, so they are made before BuildForm sets
// the form font on the view. Nothing is filled here: models, lists and chart get their first
// contents in OnInitialUpdate.
RecordView::RecordView(RecordViewHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    formFont_ = font();
    formFont_.setPointSize(kFormFontPoints);
    viewFont_ = font();
    viewFont_.setPixelSize(kViewFontPixels);
    unit_ = host.TempUnit();
    BuildForm();
}

RecordView::~RecordView() = default;

TextTable RecordView::RecordTable() const {
    return recordModel_->Rows().Table();
}
const TextTable& RecordView::SummaryTable() const {
    return summaryModel_->Table();
}

// The tab bar's style, with the room beside each tab's words halved when asked.
class TabSpaceStyle : public QProxyStyle {
public:
    // Only stores the wish. A tab bar that already uses this style must be given it again to
    // measure anew, as FitTabs does.
    void SetTight(bool tight) { tight_ = tight; }
    bool Tight() const { return tight_; }
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        // Only the horizontal tab space changes, in whole pixels: 24 becomes 12, 25 also 12. Every
        // other metric passes through as the base style gives it.
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        return tight_ && metric == PM_TabBarTabHSpace ? base / 2 : base;
    }

private:
    bool tight_ = false;
};

namespace {

// A translated text longer than the form's place for it widens its control, as far as the
// control beside it or the edge of its group allows: the form's places are the English texts'.
void FitTextsToTheirControls(const std::vector<std::pair<const FormControl*, QWidget*>>& made,
                             const DialogUnits& du) {
    constexpr int kGapUnits = 2;
    // The gap is given in dialog units, so it grows with the form's font like the places
    // themselves.
    const int gap = du.Rect(0, 0, kGapUnits, 0).width();
    auto isText = [](FormKind kind) {
        return kind == FormKind::Radio || kind == FormKind::Check || kind == FormKind::Label ||
               kind == FormKind::Button;
    };
    // Geometry is read afresh for each control, so one widened earlier in the list already counts
    // at its new width for those after it.
    for (const auto& [control, widget] : made) {
        if (!isText(control->kind)) continue;
        const QRect r = widget->geometry();
        const int needed = widget->sizeHint().width();
        if (needed <= r.width()) continue;
        // The nearest obstacle to the right sets the limit: the inner edge of an enclosing group
        // or frame, or the left edge of a control whose rows overlap this one's, each less the
        // gap. A control at 10, 50 wide, that needs 90, with a neighbour at 80 and a gap of 4,
        // gets the limit 76 and so the width 66.
        int limit = std::numeric_limits<int>::max();
        for (const auto& [other, otherWidget] : made) {
            if (otherWidget == widget) continue;
            const QRect o = otherWidget->geometry();
            const bool encloses = o.contains(r);
            if (encloses && (other->kind == FormKind::Group || other->kind == FormKind::Frame))
                limit = std::min(limit, o.left() + o.width() - gap);
            else if (!encloses && o.left() >= r.left() + r.width() - gap && o.top() < r.bottom() &&
                     o.bottom() > r.top())
                limit = std::min(limit, o.left() - gap);
        }
        // The outer maximum keeps a control from shrinking: a limit of 55 for a control at 10
        // would leave 45, but its 50 stay.
        widget->resize(std::max(r.width(), std::min(needed, limit - r.left())), r.height());
    }
}

}  // namespace

// Builds each child once, at its place in the form. The order matters: groups before the controls
// that join them, controls before their texts are fitted, models before the tables that show them,
// and the connections after what they connect. ArrangeView later moves the tables and the chart;
// the form's controls stay where this puts them.
void RecordView::BuildForm() {
    setFont(formFont_);
    const DialogUnits du(formFont_);
    // Made before the loop, as Keep adds the radio buttons to them.
    filterGroup_ = new QButtonGroup(this);
    unitGroup_ = new QButtonGroup(this);
    arrangementGroup_ = new QButtonGroup(this);
    QLabel* lastLabel = nullptr;
    // Over the window's style: a proxy without a base would use the desktop's default instead.
    auto* groupStyle = new EtchedGroupStyle(QStyleFactory::create(style()->name()));
    // QWidget::setStyle doesn't take ownership, so the view owns the style that the group boxes
    // share.
    groupStyle->setParent(this);
    std::vector<std::pair<const FormControl*, QWidget*>> made;
    for (const FormControl& c : kForm) {
        QWidget* widget = MakeControl(c.kind, tr(c.text), this);
        if (c.kind == FormKind::Group) widget->setStyle(groupStyle);
        widget->setGeometry(du.Rect(c.x, c.y, c.width, c.height));
        made.emplace_back(&c, widget);
        if (c.kind == FormKind::Group || c.kind == FormKind::Frame) widget->lower();  // behind
        // A list is named by the label before it, for screen readers as for Alt+letter.
        if (c.kind == FormKind::Label) lastLabel = static_cast<QLabel*>(widget);
        if (c.kind == FormKind::Combo && lastLabel) {
            lastLabel->setBuddy(widget);
            widget->setAccessibleName(lastLabel->text().remove(':'));
        }
        Keep(c.slot, widget);
    }
    // Only now are all neighbours in place; inside the loop a control would be measured against
    // just those made before it.
    FitTextsToTheirControls(made, du);
    // The curve boxes have no text of their own (the legend row beside each is unlabelled):
    // screen readers get the curve's name.
    const QString curveNames[kCurveCount] = {tr("Temperature"), tr("Humidity"), tr("Dew point"),
                                             tr("CO2")};
    // The boxes stay hidden until OnInitialUpdate or ShowSampleSet knows how many curves there
    // are. Their geometry counts even while hidden: LegendPitch and paintEvent take the legend's
    // rows from it.
    for (int k = 0; k < kCurveCount; ++k) {
        auto* box = new QCheckBox(this);
        box->setAccessibleName(curveNames[k]);
        box->setToolTip(curveNames[k]);
        box->setGeometry(
            du.Rect(kCurveBoxX, kCurveBoxY + kCurveBoxPitch * k, kCurveBoxWidth, kCurveBoxPitch));
        box->hide();
        curveBoxes_[static_cast<std::size_t>(k)] = box;
    }
    auto rect = [&du](const int(&r)[4]) { return du.Rect(r[0], r[1], r[2], r[3]); };
    // No widget lies here. ArrangeView uses the rectangle for the tables' left edge, for their
    // right edge when the chart stands beside them, and for their lower edge when it lies below.
    placeholder_ = rect(kPlaceholder);

    recordModel_ = new RecordTableModel(this);
    recordModel_->SetFont(viewFont_);
    summaryModel_ = new TextTableModel(this);
    summaryModel_->SetFont(viewFont_);
    summaryModel_->SetLabelColumn(0);
    // The common set-up of the record list, the summary and the panel's tables. Rows have one
    // fixed height, which ArrangePanel multiplies by the row count to find where the summary ends.
    auto table = [&](QAbstractItemModel* model, QRect r) {
        auto* view = new QTableView(this);
        view->setModel(model);
        view->setGeometry(r);
        view->setFont(viewFont_);
        view->setShowGrid(true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setWordWrap(false);
        view->verticalHeader()->hide();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(QFontMetrics(viewFont_).height() + 4);
        view->horizontalHeader()->setFont(viewFont_);
        view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        view->horizontalHeader()->setHighlightSections(false);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setItemDelegate(new TableCellDelegate(view));
        return view;
    };
    recordList_ = table(recordModel_, rect(kRecordListRect));
    recordList_->setAccessibleName(tr("Records"));
    recordList_->setSelectionMode(QAbstractItemView::SingleSelection);
    recordList_->setSortingEnabled(true);
    // Enabling sorting also shows the header's sort arrow, so hiding it must come after.
    recordList_->horizontalHeader()->setSortIndicatorShown(false);
    summaryList_ = table(summaryModel_, rect(kSummaryListRect));
    summaryList_->setAccessibleName(tr("Record parameters"));
    summaryList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    summaryList_->horizontalHeader()->setSectionsClickable(false);
    statsModel_ = new TextTableModel(this);
    statsModel_->SetFont(viewFont_);
    statsModel_->SetLabelColumn(0);
    levelsModel_ = new TextTableModel(this);
    levelsModel_->SetFont(viewFont_);
    levelsModel_->SetLabelColumn(0);
    windowModel_ = new TextTableModel(this);
    windowModel_->SetFont(viewFont_);
    windowModel_->SetLabelColumn(0);
    statsList_ = table(statsModel_, rect(kSummaryListRect));
    statsList_->setAccessibleName(tr("Statistics"));
    levelsList_ = table(levelsModel_, rect(kSummaryListRect));
    levelsList_->setAccessibleName(tr("Time above CO2 levels"));
    windowList_ = table(windowModel_, rect(kSummaryListRect));
    windowList_->setAccessibleName(tr("Statistics of the time window"));
    healthModel_ = new TextTableModel(this);
    healthModel_->SetFont(viewFont_);
    healthModel_->SetLabelColumn(0);
    healthList_ = table(healthModel_, rect(kSummaryListRect));
    healthList_->setAccessibleName(tr("Sensor health"));
    // The panel's tables start hidden; ArrangePanel lays the one whose tab is chosen over the
    // summary.
    for (QTableView* list : {statsList_, levelsList_, windowList_, healthList_}) {
        list->horizontalHeader()->setSectionsClickable(false);
        list->hide();
    }

    panelTabs_ = new QTabBar(this);
    // The bar doesn't own a style set on it, so the view does. The pointer is kept for FitTabs,
    // which switches the tight spacing.
    tabStyle_ = new TabSpaceStyle();
    tabStyle_->setParent(this);
    panelTabs_->setStyle(tabStyle_);
    panelTabs_->setShape(QTabBar::RoundedSouth);
    panelTabs_->setFont(viewFont_);
    panelTabs_->setDrawBase(false);
    panelTabs_->setAutoFillBackground(true);  // over the summary's bottom, scroll bar included
    panelTabs_->setExpanding(false);
    panelTabs_->setElideMode(Qt::ElideNone);
    // Short names: four tabs must fit the summary's width in the vertical arrangement.
    const std::pair<const char*, const char*> tabs[] = {
        {QT_TR_NOOP("Summary"), QT_TR_NOOP("The record parameters")},
        {QT_TR_NOOP("Statistics"), QT_TR_NOOP("Statistics of each channel over all records")},
        {QT_TR_NOOP("CO2"), QT_TR_NOOP("Time above each CO2 level")},
        {QT_TR_NOOP("Health"),
         QT_TR_NOOP("Whether the sensor can be trusted: the records the health checks flag")},
        {QT_TR_NOOP("Window"), QT_TR_NOOP("Statistics of the selected time window")}};
    // The tabs' order is that of the tab constants used as indexes throughout, from kSummaryTab to
    // kWindowTab; a tab moved here must move there too.
    for (const auto& [name, tip] : tabs)
        panelTabs_->setTabToolTip(panelTabs_->addTab(tr(name)), tr(tip));
    // Hidden, not removed, so that the indexes hold whether or not there is a window.
    panelTabs_->setTabVisible(kWindowTab, false);
    panelTabs_->hide();
    // Connected only after the tabs are added: the first tab added becomes current and emits
    // currentChanged, which would tell the host the summary tab before OnInitialUpdate has asked
    // for the remembered one.
    connect(panelTabs_, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab != kWindowTab) host_.SetPanelTab(tab);  // a window is not there at the next start
        if (tab != kSummaryTab) EnsureStatistics();
        ArrangePanel();
    });

    chart_ = new TrendChart(this);
    chart_->setAccessibleName(tr("Trend chart"));
    chart_->setGeometry(rect(kChartRect));

    connect(downloadButton_, &QPushButton::clicked, this, [this] { host_.RequestDownload(); });
    // The controls only report a change; the view keeps the state.
    connect(filterGroup_, &QButtonGroup::idClicked, this, &RecordView::OnFilter);
    // idClicked comes from the user's click only. ShowState can therefore check a button without
    // starting another refill.
    connect(unitGroup_, &QButtonGroup::idClicked, this, &RecordView::OnUnit);
    connect(arrangementGroup_, &QButtonGroup::idClicked, this, &RecordView::OnArrangement);
    // Each of the two boxes reports its own new state; the other's is taken from the member. As
    // with the radio buttons, setChecked emits no clicked signal, so ShowState doesn't come back
    // through here.
    connect(showListBox_, &QCheckBox::clicked, this,
            [this](bool on) { OnListTrend(on, showTrend_); });
    connect(showTrendBox_, &QCheckBox::clicked, this,
            [this](bool on) { OnListTrend(showList_, on); });
    connect(nodeTagBox_, &QCheckBox::clicked, this, &RecordView::OnNodeTag);
    for (int k = 0; k < kCurveCount; ++k)
        connect(curveBoxes_[static_cast<std::size_t>(k)], &QCheckBox::clicked, this,
                [this, k](bool checked) { OnCurveCheck(k, checked); });
    // activated is emitted for a choice by the user, also of the entry already shown, and not for
    // setCurrentIndex. The resets of the lists in code therefore apply no zoom; that code calls
    // ApplyTimeZoom itself where it needs it.
    connect(timeZoom_, &QComboBox::activated, this, [this](int index) {
        if (index >= kZoomSteps) return;  // "Custom" names a free zoom; it is not a step
        DropCustomZoom();
        ApplyTimeZoom();
    });
    connect(valueZoom_, &QComboBox::activated, this, [this](int) { ApplyValueZoom(); });
    connect(recordList_, &QTableView::doubleClicked, this, &RecordView::OnRecordDoubleClicked);
    connect(chart_, &TrendChart::sampleDoubleClicked, this, &RecordView::OnChartNotify);
    connect(chart_, &TrendChart::selectionChanged, this, &RecordView::OnChartSelection);
    connect(chart_, &TrendChart::timeWindowChanged, this, &RecordView::OnChartWindow);
    chart_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chart_, &QWidget::customContextMenuRequested, this, &RecordView::OnChartMenu);
    // Gives the list a known start, the records' own order. It runs before the connection below,
    // so it doesn't fit columns for a list that has no contents yet.
    recordList_->sortByColumn(kColRecord, Qt::AscendingOrder);
    // An arrow only once the rows are sorted otherwise than in the records' own order (its room
    // goes with it: a narrow list needs that room for the alarm mark).
    connect(recordList_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                recordList_->horizontalHeader()->setSortIndicatorShown(column != kColRecord ||
                                                                       order != Qt::AscendingOrder);
                FitRecordColumns();
            });
}

// The second half of the construction, which needs the host's answer. A repeated call does nothing
// and returns true. When the host refuses the registration, the view warns, hides and is deleted
// once control is back in the event loop, so after false the caller must not keep the pointer.
bool RecordView::OnInitialUpdate() {
    if (initialised_) return true;
    if (!host_.RegisterRecordView(this)) {
        host_.Prompts().ShowWarning(
            QString::fromUtf8(kSecondViewWarning).arg(kRecordName).toStdString());
        hide();
        deleteLater();
        return false;
    }
    initialised_ = true;
    recordModel_->SetRows(RecordRows(DisplaySampleSet{}, AlarmFlags{}, filter_, Celsius));
    TextTable summary = BuildSummaryTable(SummaryTexts{}, 0);
    // The table is built for its titles and widths only; without its cells the summary starts as a
    // header with no rows.
    summary.cells.clear();
    summaryModel_->SetTable(summary);
    SetColumnWidths(recordList_, recordModel_->Rows().Frame());
    SetColumnWidths(summaryList_, summary);
    // Any value but kVertical counts as horizontal, so arrangement_ is always the id of a button
    // in the group.
    arrangement_ = host_.TrendPos() == kVertical ? kVertical : kHorizontal;
    // Only the tabs from summary to health are restored. The window tab is hidden until a time
    // window is selected, and its index is never given to the host.
    if (const int tab = host_.PanelTab(); tab >= kSummaryTab && tab <= kHealthTab)
        panelTabs_->setCurrentIndex(tab);
    for (int k = 0; k < kCurveCount; ++k)
        curveBoxes_[static_cast<std::size_t>(k)]->setVisible(k < curveCount_);
    ShowState();
    SetUpChart();
    for (const char* item : kTimeZoomItems) timeZoom_->addItem(tr(item));
    timeZoom_->setCurrentIndex(kTimeZoomRestore);
    for (const char* item : kValueZoomItems) valueZoom_->addItem(tr(item));
    valueZoom_->setCurrentIndex(0);
    EnableZoomControls(shownCount_ > 0);
    ArrangeView();
    return true;
}

// Brings the controls in line with the members, which hold the state. A group returns null for an
// id it doesn't know, so filter_, unit_ and arrangement_ must hold only values Keep registered;
// the handlers reduce what they receive to those.
void RecordView::ShowState() {
    filterGroup_->button(filter_)->setChecked(true);
    unitGroup_->button(unit_)->setChecked(true);
    arrangementGroup_->button(arrangement_)->setChecked(true);
    showListBox_->setChecked(showList_);
    showTrendBox_->setChecked(showTrend_);
    nodeTagBox_->setChecked(nodeTag_);
    for (int k = 0; k < kCurveCount; ++k)
        curveBoxes_[static_cast<std::size_t>(k)]->setChecked(
            curveChecked_[static_cast<std::size_t>(k)]);
}

// Switches the view to another set of records. A null set leaves the present one shown. The
// pointer is kept, not a copy, and is read again on each filter, unit or statistics change, so the
// set must live and stay unchanged until another replaces it.
void RecordView::ShowSampleSet(const DisplaySampleSet* set) {
    if (!set) return;
    const TrendChart::Batch batch(*chart_);
    kind_ = set->kind;
    // Sets that measure fewer than three quantities get no curve boxes at all; the others get one
    // for each curve.
    curveCount_ = MeasuredQuantities(kind_) >= 3 ? kCurveCount : 0;
    ++setsShown_;
    ShowCurves();
    sampleSet_ = set;
    sampleCount_ = set->header.recordCount;
    // Reset before FillView, which applies the zoom factor this list shows.
    valueZoom_->setCurrentIndex(0);
    // FillView filters by these flags and the summary states their count, so they must belong to
    // the new set before either runs.
    alarms_ = ComputeAlarmFlags(*set);
    // A window selected in the old set means nothing in the new one. Cleared before FillView,
    // which would shade it, and before RefreshStatistics, which would keep its tab.
    hasWindow_ = false;
    FillView(filter_);
    // FillView shows the whole time span, so the zoom is applied after it; OnFilter and OnUnit
    // keep the same order.
    ApplyTimeZoom();
    summaryModel_->SetTable(BuildSummaryTable(*set, alarms_.count));
    // After the summary's new table: this arranges the panel, which counts the summary's rows to
    // see whether the tabs fit below them.
    RefreshStatistics();
    UpdateViewTitle();
    for (int k = 0; k < kCurveCount; ++k)
        curveBoxes_[static_cast<std::size_t>(k)]->setVisible(k < curveCount_);
    ShowWindowInBar();  // this set's, not the one shown before
}

// The notes are kept as well as marked, as FillView marks them again whenever the shown records
// change.
void RecordView::SetTimelineNotes(std::vector<TimelineNote> notes) {
    notes_ = std::move(notes);
    chart_->Update([&](TrendModel& m) { MarkNotes(m); });
}

// A note marks the shown record whose time it falls in (the last at or before it) to the last
// at or before its end; one before the first record or after the last's interval marks none.
void RecordView::MarkNotes(TrendModel& m) const {
    std::vector<TrendMark> marks;
    const std::size_t shown = shownValues_.empty() ? 0 : static_cast<std::size_t>(shownCount_);
    if (sampleSet_ && shown > 0 && !notes_.empty()) {
        // rowSample leads from a shown row to its sample. Under the alarm filter the two differ,
        // and a note can then only mark rows that are shown.
        const TextTable& table = recordModel_->Rows().Frame();
        const auto timeOf = [&](std::size_t k) {
            return sampleSet_->samples[static_cast<std::size_t>(table.rowSample[k])].time;
        };
        // The sum is made in 64 bits, as the last time plus its interval could pass the 32-bit
        // range. The end itself lies outside: a note that starts exactly there marks nothing.
        const std::uint64_t end =
            std::uint64_t{timeOf(shown - 1)} +
            SampleInterval(*sampleSet_, static_cast<std::size_t>(table.rowSample[shown - 1]));
        for (const TimelineNote& note : notes_) {
            if (note.to < timeOf(0) || note.from >= end) continue;
            // Both start at the first record, which covers a note that begins before it and ends
            // later. With records at 0, 60 and 120, a note from 70 to 130 gets first 1 and last 2.
            // The scan takes the last match, so it relies on times that ascend.
            int first = 0, last = 0;
            for (std::size_t k = 0; k < shown; ++k) {
                if (timeOf(k) <= note.from) first = static_cast<int>(k);
                if (timeOf(k) <= note.to) last = static_cast<int>(k);
            }
            // A note that ends before it starts still marks one record, not a reversed range.
            marks.push_back({first, std::max(first, last), note.text});
        }
    }
    // Also called with an empty list, which takes away the marks of an earlier fill.
    m.SetMarks(std::move(marks));
}

// Empties the list and the chart but keeps the sample set and the notes, so a change of filter can
// fill them again. Clearing shownValues_ also tells MarkNotes that there is nothing to mark.
void RecordView::ClearView() {
    shownValues_.clear();
    recordModel_->SetRows(RecordRows(DisplaySampleSet{}, AlarmFlags{}, filter_, unit_));
    chart_->Update([&](TrendModel& m) { m.InitData(kCurveCount, 0); });
    EnableZoomControls(false);
}

// Fills the list first and the chart from the list's rows, so both show the same records in the
// same order. No usable set, or the alarm filter on a set without alarms, leaves an empty view and
// the count 0, which is why the count is reset before the test.
void RecordView::FillView(RecordFilter filter) {
    shownCount_ = 0;
    if (sampleCount_ < 1 || !sampleSet_ || (filter == AlarmRecords && alarms_.count == 0)) {
        ClearView();
        return;
    }
    // Override cursors stack, so this needs its restore at the end. The early return above lies
    // before it; a new return further down must restore the cursor too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DisplaySampleSet& set = *sampleSet_;
    // Cells are formatted as the table shows them: the view reads `set` as long as it shows it.
    recordModel_->SetRows(RecordRows(set, alarms_, filter, unit_));
    const TextTable& table = recordModel_->Rows().Frame();
    // The widths of the cells are measured before the fit, which compares them with the list's
    // room.
    MeasureRecordCells();
    FitRecordColumns();
    shownCount_ = static_cast<int>(recordModel_->Rows().Rows());
    if (shownCount_ > 0) recordList_->scrollToBottom();
    EnableZoomControls(shownCount_ > 0);

    TrendChart& w = *chart_;
    w.Update([&](TrendModel& m) {
        NameCurves(m);
        m.InitData(kCurveCount, shownCount_);
        timeSpan_ = TimeSpan(shownCount_);
        m.SetXRange(0, timeSpan_);
        m.SetVisibleCount(Trunc(timeSpan_));
        m.SetXGridStep(static_cast<float>(InitialTimeGridStep(shownCount_)));
        std::vector<CurveValues> values;
        values.reserve(static_cast<std::size_t>(shownCount_));
        for (int k = 0; k < shownCount_; ++k) {
            // Chart sample k is row k of the unsorted table, not the k-th sample of the set.
            // OnRecordDoubleClicked relies on this to set the chart's cursor from a table row.
            const DisplaySample& s =
                set.samples[static_cast<std::size_t>(table.rowSample[static_cast<std::size_t>(k)])];
            const CurveValues v = DisplayValues(s, unit_, kind_);
            for (int c = 0; c < kCurveCount; ++c) {
                // SetSampleValue writes to the selected curve, so the selection must come before
                // each value.
                m.SelectCurve(c);
                m.SetSampleValue(k, v[static_cast<std::size_t>(c)]);
            }
            m.SetSampleTime(k, s.time);
            values.push_back(v);
        }
        curveRanges_ =
            ComputeCurveRanges(values, set.header.co2AlarmPpm, MeasuredQuantities(kind_));
        // Kept together with their unit and whether the filter let all records through.
        // EnsureStatistics uses the values again only when both still fit. The move comes after
        // the ranges, which read the same values.
        shownValues_ = std::move(values);
        shownValuesUnit_ = unit_;
        shownValuesAll_ = filter == AllRecords;
        SetRecordAxes(m, set.header.co2AlarmPpm);
        m.SetPlotBkColor(kPlotBackground);
        // The value zoom the list shows stays applied when a filter or unit change refills.
        const int zoom = valueZoom_->currentIndex();
        // An empty list has the index -1; the test turns that into the factor 1 instead of reading
        // before the array.
        SetCurveRanges(m, zoom >= 0 && zoom < kZoomSteps ? kValueZoomFactors[zoom] : 1.0f,
                       GridStep::Rounded);
        MarkNotes(m);
    });
    ShowState();
    ShowCurves();
    if (hasWindow_) ShadeTimeWindow();
    FitValuesToVisible();
    QApplication::restoreOverrideCursor();
}

void RecordView::UpdateViewTitle() {
    // "Browse" always reads "All", also under the alarm filter: the count after it tells them
    // apart.
    titleText_ = ViewTitleText("", sampleCount_, kBrowseAll, shownCount_);
    setWindowTitle(QString::fromStdString(titleText_));
    host_.UpdateRecordTitle();
}

// Lays out tables and chart for the present size, arrangement and check boxes, then what depends
// on them. ChartHeightFor computes the chart's height by the same rules without moving anything,
// so a change to the heights here must be made there too.
void RecordView::ArrangeView() {
    if (!chart_ || !recordList_) return;
    const QRect c = rect();
    const QRect& p = placeholder_;
    // Right and bottom are one past the last pixel, so that widths and heights are plain
    // differences; QRect's own right() and bottom() are one less.
    const int cTop = c.top(), cRight = c.left() + c.width(), cBottom = c.top() + c.height();
    const int pLeft = p.left(), pRight = p.left() + p.width(), pBottom = p.top() + p.height();
    // Splits the width between the records on the left and the summary on the right, with one free
    // pixel between them. It returns the right edge it used, which can lie beyond the view when
    // that is too narrow, so that a chart below gets the same width.
    auto tablesSideBySide = [&](int height) {
        int r = cRight;
        if (r - pLeft < kMinArrangeExtent) r = pLeft + kMinArrangeExtent;
        const int split = r - SummaryShare(r - pLeft);
        Place(recordList_, pLeft, cTop, split - pLeft, height);
        Place(summaryList_, split + 1, cTop, r - split - 1, height);
        return r;
    };
    if (showList_ && showTrend_ && arrangement_ == kHorizontal) {
        // A view lower than the minimum is laid out at the minimum and cut off at the bottom, not
        // squeezed further.
        int b = cBottom;
        if (cBottom - cTop < kMinArrangeExtent) b = cTop + kMinArrangeExtent;
        const int split = b - SummaryShare(b - cTop);
        Place(recordList_, pLeft, cTop, pRight - pLeft, split - cTop);
        Place(summaryList_, pLeft, split + 1, pRight - pLeft, b - split - 1);
        Place(chart_, pRight, cTop, cRight - pRight, b - cTop);
        recordList_->show();
        summaryList_->show();
        chart_->show();
    } else if (showList_ && showTrend_) {
        // Below the tables' place the chart would get nothing in a short window: the tables give
        // way until the chart has its minimum, and at worst each has half.
        int tablesBottom = pBottom;
        // Were the minimum 200, with the tables' place ending at 400, a view 500 high would end
        // the tables at 300 and give the chart 200. A view 300 high would take the half, 150 for
        // each, since 100 for the tables is less.
        if (cBottom - pBottom < kMinArrangeExtent)
            tablesBottom = std::max(cBottom - kMinArrangeExtent, cTop + (cBottom - cTop) / 2);
        const int r = tablesSideBySide(tablesBottom - cTop);
        Place(chart_, pLeft, tablesBottom, r - pLeft, cBottom - tablesBottom);
        recordList_->show();
        summaryList_->show();
        chart_->show();
    } else if (showTrend_) {
        Place(chart_, pLeft, cTop, cRight - pLeft, cBottom - cTop);
        chart_->show();
        recordList_->hide();
        summaryList_->hide();
    } else if (showList_) {
        tablesSideBySide(cBottom - cTop);
        chart_->hide();
        recordList_->show();
        summaryList_->show();
    }
    // The record columns depend on the list's new width, and the panel copies the summary's new
    // geometry, so both follow the placing.
    FitRecordColumns();
    ArrangePanel();
    const int pitch = LegendPitch();
    const QRect frame = legendFrame_->geometry();
    legendFrame_->setGeometry(frame.left(), frame.top(), frame.width(),
                              kLegendRowsKind7 * pitch + 4);
    PlaceWindowBar();
    update();
}

// The widest cell of each column, measured as the delegate draws it on the rows that hold the
// longest texts: measuring every one of 20000 rows would cost the first paint more than the table.
void RecordView::MeasureRecordCells() {
    const int columns = recordModel_->columnCount();
    recordCellWidths_.assign(static_cast<std::size_t>(columns), 0);
    // The delegate measures with the list's own style and font, so the widths match what it
    // paints.
    QStyleOptionViewItem option;
    option.initFrom(recordList_->viewport());
    option.font = recordList_->font();
    const int grid = recordList_->showGrid() ? 1 : 0;
    twoLineTimeWidth_ = 0;
    for (const std::size_t row : recordModel_->Rows().RowsOfLongestCells()) {
        // The longest cells are known by their row in the unsorted table, while the model is asked
        // by its shown row, which differs once the user has sorted.
        const int shown = recordModel_->ShownRow(static_cast<int>(row));
        for (int c = 0; c < columns; ++c) {
            const int width = recordList_->itemDelegate()
                                  ->sizeHint(option, recordModel_->index(shown, c))
                                  .width();
            int& widest = recordCellWidths_[static_cast<std::size_t>(c)];
            widest = std::max(widest, width + grid);
        }
        if (columns > kColTime) {  // the date over the time: the margins of one line, the wider
            const QString time = recordModel_->index(shown, kColTime).data().toString();
            const QFontMetrics cells(option.font);
            const qsizetype space = time.lastIndexOf(' ');
            const int lines = std::max(cells.horizontalAdvance(time.left(space)),
                                       cells.horizontalAdvance(time.mid(space + 1)));
            // The cell's width less the whole text leaves the margins, and the wider of the two
            // lines is added to them. A cell of 130 with a text of 110, a date of 60 and a time of
            // 50 needs 130 - 110 + 60 = 80. A text without a space counts whole for both lines.
            twoLineTimeWidth_ =
                std::max(twoLineTimeWidth_,
                         recordCellWidths_[kColTime] - cells.horizontalAdvance(time) + lines);
        }
    }
}

// The table's own widths where they fit the list. Where they would push CO2 and the alarm mark
// out of sight (the first-run size), each column as wide as its cells and its title, the unit
// below the title's words and room for the sort arrow only where it shows; where even that is
// too wide (800 x 600), the time's date over its time, in rows of two lines.
void RecordView::FitRecordColumns() {
    if (!recordList_ || !recordModel_) return;
    const TextTable& frame = recordModel_->Rows().Frame();
    const int columns = static_cast<int>(frame.widths.size());
    // The room for columns is the list less its frame, a visible row header and, once there are
    // rows, the scroll bar. The bar's size hint is used, so the result doesn't depend on whether
    // the bar shows at this moment.
    int room = recordList_->width() - 2 * recordList_->frameWidth();
    if (!recordList_->verticalHeader()->isHidden()) room -= recordList_->verticalHeader()->width();
    if (recordModel_->rowCount() > 0) room -= recordList_->verticalScrollBar()->sizeHint().width();
    const QHeaderView* header = recordList_->horizontalHeader();
    const QFontMetrics metrics(header->font());
    const QStyle* style = header->style();
    const int margin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int mark = style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    // Worked out first and set once: each change of the titles makes the header measure again.
    std::vector<int> widths(static_cast<std::size_t>(columns));
    int sum = 0;
    for (int c = 0; c < columns; ++c) {  // the table's own, with one-line titles
        const auto n = static_cast<std::size_t>(c);
        sum += widths[n] =
            TableColumnWidth(header, frame.widths[n], recordModel_->TitleText(c, false));
    }
    bool unitsBelow = false, timeInTwoLines = false;
    // Until a fill has measured the cells, their list of widths is empty and differs in size from
    // the columns; the table's own widths then stay.
    if (sum > room && recordCellWidths_.size() == widths.size()) {
        unitsBelow = true;
        sum = 0;
        for (int c = 0; c < columns; ++c) {
            const auto n = static_cast<std::size_t>(c);
            int width = recordCellWidths_[n];
            const bool arrow =
                header->isSortIndicatorShown() && c == header->sortIndicatorSection();
            for (const QString& line : recordModel_->TitleText(c, true).split('\n'))
                width = std::max(
                    width, metrics.horizontalAdvance(line) + margin + (arrow ? mark + margin : 0));
            // The narrow width replaces the table's own only where it is smaller: cells that need
            // 110 in a column of 90 still get 90, so this step never widens the table.
            sum += widths[n] = std::min(width, widths[n]);
        }
        // Still too wide: only the time column has a text that can be broken over two lines. Its
        // title counts as well, so the narrower column doesn't cut it.
        if (sum > room && columns > kColTime) {
            timeInTwoLines = true;
            int width = twoLineTimeWidth_;
            const bool arrow =
                header->isSortIndicatorShown() && header->sortIndicatorSection() == kColTime;
            width =
                std::max(width, metrics.horizontalAdvance(recordModel_->TitleText(kColTime, true)) +
                                    margin + (arrow ? mark + margin : 0));
            widths[kColTime] = std::min(width, widths[kColTime]);
        }
    }
    recordModel_->SetUnitsBelowTitles(unitsBelow);
    SetTimeInTwoLines(timeInTwoLines);
    // Widths that haven't changed are not set again, as this runs on every resize.
    for (int c = 0; c < columns; ++c)
        if (recordList_->columnWidth(c) != widths[static_cast<std::size_t>(c)])
            recordList_->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

void RecordView::SetTimeInTwoLines(bool two) {
    // Called with each fit of the columns; without a change, the rows and the scroll position are
    // left alone.
    if (recordModel_->TimeInTwoLines() == two) return;
    const QScrollBar* bar = recordList_->verticalScrollBar();
    // Read before the rows change height, which moves the bar's maximum: afterwards a list at its
    // end would no longer look like one.
    const bool atEnd = bar->value() == bar->maximum();  // the newest records, as a fill shows them
    recordModel_->SetTimeInTwoLines(two);
    const int line = QFontMetrics(viewFont_).height();
    // Four pixels are added to the lines, as when the table was made. With a line of 15 a row is
    // 19 high, or 34 with two lines.
    recordList_->verticalHeader()->setDefaultSectionSize(line * (two ? 2 : 1) + 4);
    if (atEnd) recordList_->scrollToBottom();
}

int RecordView::ControlsBottom() const {
    constexpr int kMargin = 4;  // the frame's own line below its last row
    // bottom() is the frame's last pixel, so 1 is added to get the edge below it.
    return legendFrame_ ? legendFrame_->geometry().bottom() + 1 + kMargin : 0;
}

int RecordView::ChartHeightFor(int viewHeight) const {
    if (!showTrend_) return 0;
    const int cTop = 0, cBottom = viewHeight;
    if (!showList_ || arrangement_ == kHorizontal)
        return showList_ ? std::max(cBottom - cTop, kMinArrangeExtent) : cBottom - cTop;
    // As ArrangeView: below the tables, which give way down to half the view.
    const int pBottom = placeholder_.top() + placeholder_.height();
    int tablesBottom = pBottom;
    if (cBottom - pBottom < kMinArrangeExtent)
        tablesBottom = std::max(cBottom - kMinArrangeExtent, cTop + (cBottom - cTop) / 2);
    return cBottom - tablesBottom;
}

// Finds the lowest view height, not below the controls and not above the present height, at which
// the chart keeps the given share of its height. With the chart alone, a view of 800, a share of
// 0.5 and controls ending at 300 the result is 400; with controls ending at 500 it is 500. Halving
// works because ChartHeightFor never falls as the view grows.
int RecordView::LeastHeightKeepingChart(int viewHeight, double share) const {
    const double kept = share * ChartHeightFor(viewHeight);
    int low = std::min(ControlsBottom(), viewHeight), high = viewHeight;
    while (low < high) {  // the chart grows with the view: the least height that keeps it
        const int middle = low + (high - low) / 2;
        if (ChartHeightFor(middle) >= kept)
            high = middle;
        else
            low = middle + 1;
    }
    return high;
}

// The row pitch of the legend from the first and third check boxes, with the rounding of the
// layout it was taken from: not simply their distance, and not to be tidied into one.
int RecordView::LegendPitch() const {
    // In exact arithmetic this is half the distance between the two lower edges, but the division
    // cuts towards zero at another place. With a top of 100 and lower edges 113 and 138 it gives
    // -1 / 2 = 0, then 13, where half the distance gives 12.
    const QRect b1 = curveBoxes_[0]->geometry(), b3 = curveBoxes_[2]->geometry();
    const int t1 = b1.top(), bottom1 = b1.top() + b1.height(), bottom3 = b3.top() + b3.height();
    return (2 * t1 - 3 * bottom1 + bottom3) / 2 - t1 + bottom1;
}

void RecordView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeView();
}

// Paints the legend on the view itself, in rows that start at the first check box and follow
// LegendPitch, so each curve's row stands beside its box.
void RecordView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int pitch = LegendPitch();
    QRect f = legendFrame_->geometry().adjusted(-1, -1, 1, 1);
    const QRect b1 = curveBoxes_[0]->geometry();
    const int indent = b1.width() + 2;
    p.setFont(viewFont_);
    p.setBackgroundMode(Qt::TransparentMode);
    // One fixed text gives the width for all labels, so the line samples start at the same place
    // in each row, whatever the label's length.
    const int w = QFontMetrics(viewFont_).horizontalAdvance(kLegendMeasureText);
    int left = f.left() + 4;
    const int right = f.left() + f.width() - 4;
    int top = b1.top();
    for (int n = 0; n < kLegendRowsKind7; ++n) {
        const LegendRow& row = kLegendRows[n];
        const int bottom = top + pitch;
        // Rows that belong to a curve begin to the right of its check box; the others use the full
        // width.
        const int rowLeft = row.curve ? left + indent : left;
        p.fillRect(QRect(rowLeft, top, right - rowLeft, pitch),
                   n % 2 == 0 ? QColor(220, 220, 220) : QColor(200, 200, 200));
        p.setPen(ToQColor(row.color));
        p.drawText(QRect(rowLeft, top, right - rowLeft, pitch),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tr(row.label));
        p.setPen(QPen(ToQColor(row.color), 1, row.style));
        const int y = (top + bottom) / 2;
        p.drawLine(left + w + 4, y, right - 2, y);
        top = bottom;
    }
}

// The panel's titles depend on the arrangement, so they are fitted before the layout runs.
void RecordView::OnArrangement(int arrangement) {
    arrangement_ = arrangement == kVertical ? kVertical : kHorizontal;
    FitPanel();
    ArrangeView();
    host_.SetTrendPos(arrangement_);
}

void RecordView::OnListTrend(bool showList, bool showTrend) {
    showList_ = showList;
    showTrend_ = showTrend;
    ArrangeView();
}

// Without records the choice is only remembered and used by the next ShowSampleSet. The statistics
// are not refreshed: they cover the whole set, whatever the filter shows.
void RecordView::OnFilter(int filter) {
    filter_ = filter == AlarmRecords ? AlarmRecords : AllRecords;
    if (!sampleSet_ || sampleCount_ <= 0) return;
    const TrendChart::Batch batch(*chart_);
    FillView(filter_);
    ApplyTimeZoom();
    UpdateViewTitle();
}

// The host learns the unit even when no records are shown. Unlike the filter, the unit changes the
// figures in the statistics, so these are refreshed after the fill.
void RecordView::OnUnit(int unit) {
    unit_ = unit == Fahrenheit ? Fahrenheit : Celsius;
    host_.SetTempUnit(unit_);
    if (!sampleSet_ || sampleCount_ <= 0) return;
    const TrendChart::Batch batch(*chart_);
    FillView(filter_);
    ApplyTimeZoom();
    RefreshStatistics();
}

void RecordView::SetCo2Thresholds(std::vector<int> levels) {
    co2Thresholds_ = std::move(levels);
    RefreshStatistics();
}

void RecordView::SetMktActivation(double kelvin) {
    mktActivation_ = kelvin;
    RefreshStatistics();
}

void RecordView::SetHealthProfile(const Profile& profile) {
    healthProfile_ = profile;
    RefreshStatistics();
}

// Marks the figures as out of date without computing them; EnsureStatistics does that once a tab
// needs them, so a change made while only the summary shows costs nothing. The current tab leaves
// the window tab before that is hidden, and recordsChanged goes out even when the set is empty.
void RecordView::RefreshStatistics() {
    statisticsStale_ = true;
    const bool showWindow = hasWindow_ && sampleSet_ && sampleCount_ > 0;
    if (!showWindow && panelTabs_->currentIndex() == kWindowTab)
        panelTabs_->setCurrentIndex(kStatisticsTab);
    panelTabs_->setTabVisible(kWindowTab, showWindow);
    ArrangePanel();
    emit recordsChanged();
}

// Computes the figures of all panel tables together, at most once for each RefreshStatistics, so
// it may be called on any occasion. Without records the tables are emptied, so that nothing of an
// earlier set remains.
void RecordView::EnsureStatistics() {
    if (!statisticsStale_) return;
    statisticsStale_ = false;
    if (!sampleSet_ || sampleCount_ <= 0) {
        statsModel_->SetTable({});
        levelsModel_->SetTable({});
        windowModel_->SetTable({});
        healthModel_->SetTable({});
        return;
    }
    ++statisticsComputed_;
    // All records shown: the table's values are the whole set's, computed once.
    const bool haveValues = shownValuesAll_ && shownValuesUnit_ == unit_ &&
                            shownValues_.size() == sampleSet_->samples.size();
    // The values kept by the last fill are used only if they cover the whole set in the present
    // unit; under the alarm filter they are computed from the samples.
    const RecordStatistics stats =
        haveValues
            ? ComputeStatistics(*sampleSet_, shownValues_, unit_, co2Thresholds_, mktActivation_)
            : ComputeStatistics(*sampleSet_, unit_, co2Thresholds_, mktActivation_);
    statsModel_->SetTable(BuildStatisticsPanel(stats));
    levelsModel_->SetTable(BuildThresholdPanel(stats));
    healthModel_->SetTable(
        BuildHealthPanel(CheckDownloadHealth(*sampleSet_, healthProfile_), *sampleSet_));
    windowModel_->SetTable(
        hasWindow_
            ? BuildWindowPanel(ComputeStatistics(SliceSamples(*sampleSet_, windowFrom_, windowTo_),
                                                 unit_, co2Thresholds_, mktActivation_),
                               windowFrom_, windowTo_)
            : TextTable{});
    // Spans belong to the view and outlast a new table, so they are cleared first. In the first
    // row each of the two times takes two columns: 1 and 2, then 3 and 4.
    windowList_->clearSpans();
    if (hasWindow_) {
        windowList_->setSpan(0, 1, 1, 2);  // the period's first time
        windowList_->setSpan(0, 3, 1, 2);  // and its last
    }
    FitPanel();
}

// The vertical arrangement gives the panel height but little width, the horizontal the reverse:
// the units go below the titles in the first only.
void RecordView::FitPanel() {
    for (TextTableModel* model : {statsModel_, levelsModel_, windowModel_, healthModel_})
        model->SetUnitsBelowTitles(arrangement_ == kVertical);
    for (QTableView* list : {statsList_, levelsList_, windowList_, healthList_}) FitToCells(list);
}

// The panel takes the summary's place and size, with its tabs over the summary's empty bottom;
// where the summary's rows would not clear the tabs, the summary shows alone.
void RecordView::ArrangePanel() {
    if (!panelTabs_) return;
    const QRect summary = summaryList_->geometry();
    const int rowHeight = summaryList_->verticalHeader()->defaultSectionSize();
    const int headerHeight = summaryList_->horizontalHeader()->sizeHint().height();
    const int tabsHeight = panelTabs_->sizeHint().height();
    // The tabs may only cover empty space. A summary at 0 with a header of 20 and 10 rows of 19
    // ends at 2 + 20 + 190 = 212; with tabs 24 high its bottom must be at 236 or below.
    const int rowsBottom = summary.top() + 2 + headerHeight + summaryModel_->rowCount() * rowHeight;
    // isHidden asks whether the list itself was hidden, so this also holds before the window has
    // been shown, when isVisible would be false.
    const bool shown = !summaryList_->isHidden() && sampleSet_ && sampleCount_ > 0 &&
                       summary.bottom() - tabsHeight >= rowsBottom;
    panelTabs_->setVisible(shown);
    // Without tabs the summary is shown, but the bar keeps its current tab, which comes back once
    // there is room again.
    const int tab = shown ? panelTabs_->currentIndex() : kSummaryTab;
    if (tab != kSummaryTab) EnsureStatistics();  // shown now: figures for the records shown
    const QRect area(summary.left(), summary.top(), summary.width(), summary.height() - tabsHeight);
    const std::pair<QTableView*, int> lists[] = {{statsList_, kStatisticsTab},
                                                 {levelsList_, kLevelsTab},
                                                 {healthList_, kHealthTab},
                                                 {windowList_, kWindowTab}};
    // The chosen table is raised over the summary, which stays shown beneath it, as its geometry
    // is what the panel follows. The tabs are raised last, above both.
    for (const auto& [list, index] : lists) {
        list->setVisible(tab == index);
        if (tab != index) continue;
        list->setGeometry(area);
        list->raise();
    }
    if (!shown) return;
    FitTabs(summary.width());
    Place(panelTabs_, summary.left(), summary.bottom() + 1 - tabsHeight, summary.width(),
          tabsHeight);
    panelTabs_->raise();
}

// Five tabs side by side where the summary is narrow: first less room beside each tab's words,
// then the words a little smaller, never below a size still read at a glance.
void RecordView::FitTabs(int width) {
    constexpr int kSmallestTabPixels = 11;
    int visible = 0;
    for (int i = 0; i < panelTabs_->count(); ++i) visible += panelTabs_->isTabVisible(i) ? 1 : 0;
    // Fitted once for a width and the tabs shown: the panel is arranged on every resize.
    if (width == fittedTabsWidth_ && visible == fittedTabsShown_) return;
    fittedTabsWidth_ = width;
    fittedTabsShown_ = visible;
    const auto tight = [this](bool on) {
        if (tabStyle_->Tight() == on) return;
        tabStyle_->SetTight(on);
        panelTabs_->setStyle(tabStyle_);  // a style's metrics are read again only when it is set
    };
    // Starts again from the full font and spacing, so that a panel made wider gets its larger tabs
    // back.
    QFont font = viewFont_;
    panelTabs_->setFont(font);
    tight(false);
    if (panelTabs_->sizeHint().width() <= width) return;
    tight(true);
    // Takes one pixel off at a time and measures again. At 11 pixels it stops, even if the tabs
    // are still wider than the panel.
    while (panelTabs_->sizeHint().width() > width && font.pixelSize() > kSmallestTabPixels) {
        font.setPixelSize(font.pixelSize() - 1);
        panelTabs_->setFont(font);
    }
}

void RecordView::OnRecordDoubleClicked(const QModelIndex& index) {
    if (recordModel_->rowCount() == 0 || !index.isValid()) return;
    // The clicked row is a place in the sorted list; TableRow turns it into the row of the
    // unsorted table, which is the chart's sample index. A negative result leaves the cursor where
    // it is.
    const int row = recordModel_->TableRow(index.row());
    if (row >= 0) chart_->Update([&](TrendModel& m) { m.SetCursorIndex(row); });
}

}  // namespace kelvo

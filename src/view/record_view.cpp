#include "record_view.h"
#include "file_words.h"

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
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "chart/record_chart.h"
#include "chart/trend_painter.h"
#include "core/calendar.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "dialog_units.h"
#include "etched_group_style.h"
#include "export/exporter.h"
#include "settings/locale_conventions.h"
#include "text_table_model.h"
#include "view_ids.h"

namespace kelvo {

namespace {

constexpr int kFormFontPoints = 9;
constexpr int kViewFontPixels = 12;  // the 14-pixel cell of the view's font
constexpr int kMinArrangeExtent = 120;

// Holds a widget's paints while a change sets many of its settings, so that the chart draws
// one picture at the end instead of one per setting. Nested holds release with the outermost.
class PaintsHeld {
public:
    explicit PaintsHeld(QWidget* widget) : widget_(widget), held_(widget->updatesEnabled()) {
        if (held_) widget_->setUpdatesEnabled(false);
    }
    ~PaintsHeld() {
        if (held_) widget_->setUpdatesEnabled(true);
    }
    PaintsHeld(const PaintsHeld&) = delete;
    PaintsHeld& operator=(const PaintsHeld&) = delete;

private:
    QWidget* widget_;
    bool held_;
};

// The table's own widths, but never narrower than a title with its sort arrow: "Record" must not
// be cut to "Recor".
void SetColumnWidths(QTableView* view, const TextTable& table) {
    const QHeaderView* header = view->horizontalHeader();
    const QFontMetrics metrics(header->font());
    const QStyle* style = header->style();
    const int room = style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) +
                     4 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < static_cast<int>(table.widths.size()); ++c) {
        const auto column = static_cast<std::size_t>(c);
        const int wanted = table.widths[column];
        const QString shown = view->model()->headerData(c, Qt::Horizontal).toString();
        const int title = metrics.horizontalAdvance(shown) + room;
        view->setColumnWidth(c, wanted > 0 ? std::max(wanted, title) : wanted);
    }
}

bool DarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() < 128;
}

// Cells keep the colours the table gives them, with two exceptions. While the view is disabled (a
// download runs) the text greys like every other control's. Under a dark desktop palette the
// plain rows take the palette's own colours, so the list is not the one light panel left; the
// alarm rows keep their colour, which is their meaning.
class TableCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!option->widget) return;
        const QPalette& palette = option->widget->palette();
        if (DarkPalette(palette) &&
            option->backgroundBrush.color() == FromRgbColour(kRowBackground)) {
            option->backgroundBrush = palette.base();
            option->palette.setBrush(QPalette::Text, palette.text());
        }
        if (!(option->state & QStyle::State_Enabled))
            option->palette.setBrush(QPalette::Text,
                                     palette.brush(QPalette::Disabled, QPalette::Text));
    }
};

// A client narrower or lower than the form gives negative extents: they mean nothing to show.
void Place(QWidget* widget, int x, int y, int width, int height) {
    widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
}
constexpr int kNodeRadiusOn = 3;
constexpr int kLegendRowsKind7 = 5;
constexpr const char* kLegendMeasureText = "Low Alarm(dB)";
constexpr const char* kSecondViewWarning = "已有一个%1窗,不能再建!";
constexpr const char* kRecordName = "Record";
constexpr const char* kExportFilter = QT_TRANSLATE_NOOP(
    "kelvo::RecordView",
    "Excel File(*.xls)|*.xls|Excel Workbook(*.xlsx)|*.xlsx|CSV File(*.csv)|*.csv|Text "
    "File(*.txt)|*.txt|");

constexpr const char* kReportFilter =
    QT_TRANSLATE_NOOP("kelvo::RecordView", "PDF File(*.pdf)|*.pdf|");

struct LegendRow {
    const char* label;
    ColorRef color;
    Qt::PenStyle style;
    bool curve;
};
constexpr LegendRow kLegendRows[kLegendRowsKind7] = {
    {"", 0x000080, Qt::SolidLine, true},
    {"", 0x0080FF, Qt::SolidLine, true},
    {"", 0xFF0000, Qt::SolidLine, true},
    {"", 0x800000, Qt::SolidLine, true},
    {QT_TRANSLATE_NOOP("kelvo::RecordView", "CO2 Alarm"), kAlarmLineColour, Qt::DashLine, false}};

constexpr const char* kTimeZoomItems[] = {QT_TRANSLATE_NOOP("kelvo::RecordView", "Zoom Out 10X"),
                                          QT_TRANSLATE_NOOP("kelvo::RecordView", "Zoom Out 5X"),
                                          QT_TRANSLATE_NOOP("kelvo::RecordView", "Zoom Out 2X"),
                                          QT_TRANSLATE_NOOP("kelvo::RecordView", "Restore(1x)"),
                                          QT_TRANSLATE_NOOP("kelvo::RecordView", "Zoom In 2X"),
                                          QT_TRANSLATE_NOOP("kelvo::RecordView", "Zoom In 5X"),
                                          QT_TRANSLATE_NOOP("kelvo::RecordView", "Zoom In 10X")};
constexpr float kTimeZoomFactors[] = {10, 5, 2, 1, 0.5f, 1.0f / 5, 1.0f / 10};
constexpr int kTimeZoomRestore = 3;
// Beside the steps: what the time list shows while the zoom is free.
constexpr const char* kCustomZoom = QT_TRANSLATE_NOOP("kelvo::RecordView", "Custom");
constexpr const char* kWindowTimeFormat = "%Y-%m-%d %H:%M:%S";
// Fitting the value axes to the records in view leaves this share of the span free above and
// below, and never spans less than this.
constexpr float kFitPadding = 0.05f;
constexpr float kFitMinimumSpan = 1.0f;
constexpr const char* kValueZoomItems[] = {QT_TRANSLATE_NOOP("kelvo::RecordView", "Restore(1x)"),
                                           QT_TRANSLATE_NOOP("kelvo::RecordView", "Zoom In 1.2X"),
                                           QT_TRANSLATE_NOOP("kelvo::RecordView", "Zoom In 1.5X"),
                                           QT_TRANSLATE_NOOP("kelvo::RecordView", "Zoom In 2X"),
                                           QT_TRANSLATE_NOOP("kelvo::RecordView", "Zoom In 4X"),
                                           QT_TRANSLATE_NOOP("kelvo::RecordView", "Zoom In 8X"),
                                           QT_TRANSLATE_NOOP("kelvo::RecordView", "Zoom In 16X")};
constexpr float kValueZoomFactors[] = {1, 1.2f, 1.5f, 2, 4, 8, 16};
constexpr int kZoomSteps = 7;  // entries in each zoom list
static_assert(std::size(kTimeZoomFactors) == kZoomSteps &&
              std::size(kValueZoomFactors) == kZoomSteps);

// Where the tables share the room, the second (the summary) gets two fifths of it.
int SummaryShare(int extent) {
    return Trunc(2.0 * extent / 5);
}

// The form's parts placed in code rather than from the control table, in dialog units.
constexpr int kPlaceholder[] = {112, 9, 232, 206};
constexpr int kRecordListRect[] = {113, 151, 222, 69};
constexpr int kSummaryListRect[] = {115, 224, 221, 96};
constexpr int kChartRect[] = {279, 18, 129, 357};

// The form, control by control, in dialog units: what it is, its text, where it goes and which
// member or button group keeps it. Creation order is the tab order.
struct FormControl {
    FormKind kind;
    const char* text;
    int x, y, width, height;
    FormSlot slot;
};
constexpr FormControl kForm[] = {
    {FormKind::Group, "", 3, 1, 109, 343, FormSlot::None},
    {FormKind::Button, QT_TRANSLATE_NOOP("kelvo::RecordView", "Data Download"), 5, 7, 102, 20,
     FormSlot::Download},
    {FormKind::Group, QT_TRANSLATE_NOOP("kelvo::RecordView", "Records"), 3, 37, 109, 69,
     FormSlot::None},
    {FormKind::Radio, QT_TRANSLATE_NOOP("kelvo::RecordView", "Alarm Records"), 16, 49, 62, 9,
     FormSlot::AlarmRecords},
    {FormKind::Radio, QT_TRANSLATE_NOOP("kelvo::RecordView", "All Records"), 16, 63, 62, 9,
     FormSlot::AllRecords},
    {FormKind::Group, QT_TRANSLATE_NOOP("kelvo::RecordView", "Temperature Units"), 3, 78, 109, 28,
     FormSlot::None},
    {FormKind::Radio, "\u2103", 16, 91, 29, 9, FormSlot::Celsius},
    {FormKind::Radio, "\u2109", 51, 91, 29, 9, FormSlot::Fahrenheit},
    {FormKind::Group, QT_TRANSLATE_NOOP("kelvo::RecordView", "List && Trend"), 3, 113, 109, 232,
     FormSlot::None},
    {FormKind::Radio, QT_TRANSLATE_NOOP("kelvo::RecordView", "Horizontal"), 8, 124, 53, 12,
     FormSlot::Horizontal},
    {FormKind::Radio, QT_TRANSLATE_NOOP("kelvo::RecordView", "Vertical"), 8, 138, 53, 12,
     FormSlot::Vertical},
    {FormKind::Separator, "", 62, 124, 1, 29, FormSlot::None},
    {FormKind::Check, QT_TRANSLATE_NOOP("kelvo::RecordView", "List"), 68, 124, 39, 12,
     FormSlot::ShowList},
    {FormKind::Check, QT_TRANSLATE_NOOP("kelvo::RecordView", "Trend"), 68, 138, 39, 12,
     FormSlot::ShowTrend},
    {FormKind::Group, QT_TRANSLATE_NOOP("kelvo::RecordView", "Trend"), 3, 153, 109, 192,
     FormSlot::None},
    {FormKind::Label, QT_TRANSLATE_NOOP("kelvo::RecordView", "X-Axis:"), 11, 163, 25, 12,
     FormSlot::None},
    {FormKind::Combo, "", 42, 162, 65, 13, FormSlot::TimeZoom},
    {FormKind::Label, QT_TRANSLATE_NOOP("kelvo::RecordView", "Y-Axis:"), 11, 180, 25, 12,
     FormSlot::None},
    {FormKind::Combo, "", 42, 179, 65, 13, FormSlot::ValueZoom},
    {FormKind::Check, QT_TRANSLATE_NOOP("kelvo::RecordView", "Node Tag"), 9, 192, 63, 12,
     FormSlot::NodeTag},
    {FormKind::Frame, "", 5, 206, 106, 60, FormSlot::Legend},
};
// The curve check boxes: one row each inside the legend frame.
constexpr int kCurveBoxX = 7, kCurveBoxY = 209, kCurveBoxWidth = 9, kCurveBoxPitch = 11;

QWidget* MakeControl(FormKind kind, const QString& text, QWidget* parent) {
    switch (kind) {
        case FormKind::Group:
            return new QGroupBox(text, parent);
        case FormKind::Button:
            return new QPushButton(text, parent);
        case FormKind::Radio:
            return new QRadioButton(text, parent);
        case FormKind::Check:
            return new QCheckBox(text, parent);
        case FormKind::Label:
            return new QLabel(text, parent);
        case FormKind::Combo:
            return new QComboBox(parent);
        case FormKind::Separator: {
            auto* line = new QFrame(parent);
            line->setFrameShape(QFrame::VLine);
            return line;
        }
        case FormKind::Frame: {
            auto* frame = new QFrame(parent);
            frame->setFrameShape(QFrame::Box);
            return frame;
        }
    }
    return new QWidget(parent);
}

}  // namespace

void RecordView::Keep(FormSlot slot, QWidget* widget) {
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

RecordView::RecordView(RecordViewHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    formFont_ = font();
    formFont_.setPointSize(kFormFontPoints);
    viewFont_ = font();
    viewFont_.setPixelSize(kViewFontPixels);
    unit_ = host.TempUnit() == Fahrenheit ? Fahrenheit : Celsius;
    BuildForm();
}

RecordView::~RecordView() = default;

TextTable RecordView::RecordTable() const {
    return recordModel_->Rows().Table();
}
const TextTable& RecordView::SummaryTable() const {
    return summaryModel_->Table();
}

void RecordView::BuildForm() {
    setFont(formFont_);
    const DialogUnits du(formFont_);
    filterGroup_ = new QButtonGroup(this);
    unitGroup_ = new QButtonGroup(this);
    arrangementGroup_ = new QButtonGroup(this);
    QLabel* lastLabel = nullptr;
    // Over the window's style: a proxy without a base would use the desktop's default instead.
    auto* groupStyle = new EtchedGroupStyle(QStyleFactory::create(style()->name()));
    groupStyle->setParent(this);
    for (const FormControl& c : kForm) {
        QWidget* widget = MakeControl(c.kind, tr(c.text), this);
        if (c.kind == FormKind::Group) widget->setStyle(groupStyle);
        widget->setGeometry(du.Rect(c.x, c.y, c.width, c.height));
        if (c.kind == FormKind::Group || c.kind == FormKind::Frame) widget->lower();  // behind
        // A list is named by the label before it, for screen readers as for Alt+letter.
        if (c.kind == FormKind::Label) lastLabel = static_cast<QLabel*>(widget);
        if (c.kind == FormKind::Combo && lastLabel) {
            lastLabel->setBuddy(widget);
            widget->setAccessibleName(lastLabel->text().remove(':'));
        }
        Keep(c.slot, widget);
    }
    // The curve boxes have no text of their own (the legend row beside each is unlabelled):
    // screen readers get the curve's name.
    const QString curveNames[kCurveCount] = {tr("Temperature"), tr("Humidity"), tr("Dew point"),
                                             tr("CO2")};
    for (int k = 0; k < kCurveCount; ++k) {
        auto* box = new QCheckBox(this);
        box->setAccessibleName(curveNames[k]);
        box->setGeometry(
            du.Rect(kCurveBoxX, kCurveBoxY + kCurveBoxPitch * k, kCurveBoxWidth, kCurveBoxPitch));
        box->hide();
        curveBoxes_[static_cast<std::size_t>(k)] = box;
    }
    auto rect = [&du](const int(&r)[4]) { return du.Rect(r[0], r[1], r[2], r[3]); };
    placeholder_ = rect(kPlaceholder);

    recordModel_ = new RecordTableModel(this);
    recordModel_->SetFont(viewFont_);
    summaryModel_ = new TextTableModel(this);
    summaryModel_->SetFont(viewFont_);
    summaryModel_->SetLabelColumn(0);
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
    statsList_ = table(statsModel_, rect(kSummaryListRect));
    statsList_->setAccessibleName(tr("Statistics"));
    levelsList_ = table(levelsModel_, rect(kSummaryListRect));
    levelsList_->setAccessibleName(tr("Time above CO2 levels"));
    for (QTableView* list : {statsList_, levelsList_}) {
        list->horizontalHeader()->setSectionsClickable(false);
        list->hide();
    }

    chart_ = new TrendChart(this);
    chart_->setAccessibleName(tr("Trend chart"));
    chart_->SetControlId(kIdTrendChart);
    chart_->setGeometry(rect(kChartRect));

    connect(downloadButton_, &QPushButton::clicked, this, [this] { host_.RequestDownload(); });
    // The controls only report a change; the view keeps the state.
    connect(filterGroup_, &QButtonGroup::idClicked, this, &RecordView::OnFilter);
    connect(unitGroup_, &QButtonGroup::idClicked, this, &RecordView::OnUnit);
    connect(arrangementGroup_, &QButtonGroup::idClicked, this, &RecordView::OnArrangement);
    connect(showListBox_, &QCheckBox::clicked, this,
            [this](bool on) { OnListTrend(on, showTrend_); });
    connect(showTrendBox_, &QCheckBox::clicked, this,
            [this](bool on) { OnListTrend(showList_, on); });
    connect(nodeTagBox_, &QCheckBox::clicked, this, &RecordView::OnNodeTag);
    for (int k = 0; k < kCurveCount; ++k)
        connect(curveBoxes_[static_cast<std::size_t>(k)], &QCheckBox::clicked, this,
                [this, k](bool checked) { OnCurveCheck(k, checked); });
    connect(timeZoom_, &QComboBox::activated, this, [this](int index) {
        if (index >= kZoomSteps) return;  // "Custom" names a free zoom; it is not a step
        DropCustomZoom();
        ApplyTimeZoom();
    });
    connect(valueZoom_, &QComboBox::activated, this, [this](int) { ApplyValueZoom(); });
    connect(recordList_, &QTableView::doubleClicked, this, &RecordView::OnRecordDoubleClicked);
    connect(chart_, &TrendChart::trendNotify, this, &RecordView::OnChartNotify);
    connect(chart_, &TrendChart::selectionChanged, this, &RecordView::OnChartSelection);
    connect(chart_, &TrendChart::timeWindowChanged, this, &RecordView::OnChartWindow);
    chart_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chart_, &QWidget::customContextMenuRequested, this, &RecordView::OnChartMenu);
    recordList_->horizontalHeader()->setSortIndicatorShown(true);
    recordList_->sortByColumn(kColRecord, Qt::AscendingOrder);
}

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
    summary.cells.clear();
    summaryModel_->SetTable(summary);
    SetColumnWidths(recordList_, recordModel_->Rows().Frame());
    SetColumnWidths(summaryList_, summary);
    arrangement_ = host_.TrendPos() == kVertical ? kVertical : kHorizontal;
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

void RecordView::SetUpChart() {
    TrendChart& w = *chart_;
    w.EnableRedraw(false);
    w.InitData(kCurveCount, 1);
    w.SetXRange(0, 1);
    w.SetVisibleCount(1);
    w.SetXGridStep(0.1f);
    w.SetAxisName(-1, "", nullptr);
    w.SetValueDecimals(-1, kValueDecimalsBeforeData);
    w.UseReadoutWidths(true);
    w.SetTextFont(kChartCharWidth, kChartCharHeight);
    w.SetReadoutWidths(static_cast<int>(std::size(kReadoutWidths)), kReadoutWidths);
    w.SetTimeFormat(kRecordTimeFormat);
    w.SetXLabelLines(2);
    w.SetValueDecimals(-1, 0);
    w.SetPlotBkColor(kInitialPlotBackground);
    w.SetMarginColor(kChartMargin);
    for (int c = 0; c < kCurveCount; ++c) {
        const CurveSetup& s = kCurveSetup[c];
        w.SelectCurve(c);
        w.SetCurvePen(kCurvePenWidth, kSolidStyle);
        w.SetAxisName(c, s.name, s.unit);
        w.SetCurveColor(c, s.color);
        w.SetValueDecimals(c, s.decimals);
        w.SetAxisDecimals(c, s.decimals);
        w.SetCurveRange(c, 0, kStartRangeMax);
        w.SetCurveGridStep(c, kStartGridStep);
    }
    w.SetNodeRadius(0);
    w.InitData(kCurveCount, 0);
    w.SetDualAxes(true);
    w.SetAxisCurve(0, 0);
    w.SetAxisCurve(1, 1);
    w.EnableDblClkNotify(true);
    w.EnableRedraw(true);
}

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

void RecordView::EnableZoomControls(bool enable) {
    timeZoom_->setEnabled(enable);
    valueZoom_->setEnabled(enable);
    nodeTagBox_->setEnabled(enable);
}

void RecordView::ShowSampleSet(const DisplaySampleSet* set) {
    if (!set) return;
    const PaintsHeld held(chart_);
    kind_ = set->kind;
    curveCount_ = MeasuredQuantities(kind_) >= 3 ? kCurveCount : 0;
    exportPath_.clear();
    ShowCurves();
    sampleSet_ = set;
    sampleCount_ = set->header.recordCount;
    valueZoom_->setCurrentIndex(0);
    alarms_ = ComputeAlarmFlags(*set);
    hasWindow_ = false;
    FillView(filter_);
    ApplyTimeZoom();
    summaryModel_->SetTable(BuildSummaryTable(*set, alarms_.count));
    RefreshStatistics();
    UpdateViewTitle();
    for (int k = 0; k < kCurveCount; ++k)
        curveBoxes_[static_cast<std::size_t>(k)]->setVisible(k < curveCount_);
}

void RecordView::ClearView() {
    shownValues_.clear();
    recordModel_->SetRows(RecordRows(DisplaySampleSet{}, AlarmFlags{}, filter_, unit_));
    chart_->EnableRedraw(false);
    chart_->InitData(kCurveCount, 0);
    chart_->EnableRedraw(true);
    EnableZoomControls(false);
}

void RecordView::FillView(RecordFilter filter) {
    shownCount_ = 0;
    if (sampleCount_ < 1 || !sampleSet_ || (filter == AlarmRecords && alarms_.count == 0)) {
        ClearView();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DisplaySampleSet& set = *sampleSet_;
    // Cells are formatted as the table shows them: the view reads `set` as long as it shows it.
    recordModel_->SetRows(RecordRows(set, alarms_, filter, unit_));
    const TextTable& table = recordModel_->Rows().Frame();
    SetColumnWidths(recordList_, table);
    shownCount_ = static_cast<int>(recordModel_->Rows().Rows());
    if (shownCount_ > 0) recordList_->scrollToBottom();
    EnableZoomControls(shownCount_ > 0);

    TrendChart& w = *chart_;
    w.EnableRedraw(false);
    const char* u = TemperatureUnitText(unit_);
    w.SetAxisName(kCurveTemperature, "Temp", u);
    w.SetAxisName(kCurveDewPoint, "DP", u);
    w.SetAxisName(kCurveCo2, "CO2", "PPM");
    w.InitData(kCurveCount, shownCount_);
    timeSpan_ = TimeSpan(shownCount_);
    w.SetXRange(0, timeSpan_);
    w.SetVisibleCount(Trunc(timeSpan_));
    w.SetXGridStep(static_cast<float>(InitialTimeGridStep(shownCount_)));
    std::vector<CurveValues> values;
    values.reserve(static_cast<std::size_t>(shownCount_));
    for (int k = 0; k < shownCount_; ++k) {
        const DisplaySample& s =
            set.samples[static_cast<std::size_t>(table.rowSample[static_cast<std::size_t>(k)])];
        const CurveValues v = DisplayValues(s, unit_, kind_);
        for (int c = 0; c < kCurveCount; ++c) {
            w.SelectCurve(c);
            w.SetSampleValue(k, v[static_cast<std::size_t>(c)]);
        }
        w.SetSampleTime(k, s.time);
        values.push_back(v);
    }
    curveRanges_ = ComputeCurveRanges(values, set.header.co2AlarmPpm, MeasuredQuantities(kind_));
    shownValues_ = std::move(values);
    shownValuesUnit_ = unit_;
    shownValuesAll_ = filter == AllRecords;
    w.SetDualAxes(true);
    w.SetAxisCurve(0, kCurveTemperature);
    w.SetAxisCurve(1, kCurveCo2);
    const float limits[2] = {0, static_cast<float>(set.header.co2AlarmPpm)};
    const ColorRef colours[2] = {kAlarmLineColour, kAlarmLineColour};
    const int styles[2] = {kDashStyle, kDashDotDotStyle};
    w.SetLimitLines(kCurveCo2, limits, colours, styles);
    w.EnableLimitLines(kCurveCo2, false, true);
    w.SetPlotBkColor(kPlotBackground);
    // The value zoom the list shows stays applied when a filter or unit change refills.
    const int zoom = valueZoom_->currentIndex();
    ApplyCurveRanges(zoom >= 0 && zoom < kZoomSteps ? kValueZoomFactors[zoom] : 1.0f,
                     GridStep::Rounded);
    w.EnableRedraw(true);
    ShowState();
    ShowCurves();
    if (hasWindow_) ShadeTimeWindow();
    FitValuesToVisible();
    QApplication::restoreOverrideCursor();
}

void RecordView::ApplyCurveRanges(float factor, GridStep grid) {
    for (int c = 0; c < kCurveCount; ++c) {
        const CurveRange& r = curveRanges_[static_cast<std::size_t>(c)];
        chart_->SelectCurve(c);
        chart_->SetCurveRange(c, r.min, r.max / factor);
        chart_->SetCurveGridStep(c, CurveGridStep(r, factor, grid));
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
    chart_->EnableRedraw(false);
    for (int c = 0; c < kCurveCount; ++c)
        chart_->ShowCurve(c, c < curveCount_ && curveChecked_[static_cast<std::size_t>(c)]);
    chart_->EnableRedraw(true);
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
    chart_->EnableRedraw(false);
    span = std::max(span, 1.0f);
    chart_->SetVisibleCount(Trunc(span));
    chart_->SetXGridStep(TimeGridStep(span));
    chart_->EnableRedraw(true);
}

void RecordView::ApplyValueZoom() {
    fitValues_ = false;  // a step of the list is a choice of ranges
    const int selection = valueZoom_->currentIndex();
    if (shownCount_ == 0 || selection < 0 || selection >= kZoomSteps) return;
    chart_->EnableRedraw(false);
    // Deliberately unrounded: a zoom picked from the list keeps the tenth of the range as its
    // grid step, while a refill rounds it; the axis labels differ on purpose.
    ApplyCurveRanges(kValueZoomFactors[selection], GridStep::Exact);
    chart_->EnableRedraw(true);
}

void RecordView::UpdateViewTitle() {
    // "Browse" always reads "All", also under the alarm filter: the count after it tells them
    // apart.
    titleText_ = ViewTitleText("", sampleCount_, kBrowseAll, shownCount_);
    setWindowTitle(QString::fromStdString(titleText_));
    host_.UpdateRecordTitle();
}

void RecordView::ArrangeView() {
    if (!chart_ || !recordList_) return;
    const QRect c = rect();
    const QRect& p = placeholder_;
    const int cTop = c.top(), cRight = c.left() + c.width(), cBottom = c.top() + c.height();
    const int pLeft = p.left(), pRight = p.left() + p.width(), pBottom = p.top() + p.height();
    auto tablesSideBySide = [&](int height) {
        int r = cRight;
        if (r - pLeft < kMinArrangeExtent) r = pLeft + kMinArrangeExtent;
        const int split = r - SummaryShare(r - pLeft);
        Place(recordList_, pLeft, cTop, split - pLeft, height);
        Place(summaryList_, split + 1, cTop, r - split - 1, height);
        return r;
    };
    if (showList_ && showTrend_ && arrangement_ == kHorizontal) {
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
        const int r = tablesSideBySide(pBottom - cTop);
        Place(chart_, pLeft, pBottom, r - pLeft, cBottom - pBottom);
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
    ArrangeStatistics();
    const int pitch = LegendPitch();
    const QRect frame = legendFrame_->geometry();
    legendFrame_->setGeometry(frame.left(), frame.top(), frame.width(),
                              kLegendRowsKind7 * pitch + 4);
    PlaceWindowBar();
    update();
}

// The row pitch of the legend from the first and third check boxes, with the rounding of the
// layout it was taken from: not simply their distance, and not to be tidied into one.
int RecordView::LegendPitch() const {
    const QRect b1 = curveBoxes_[0]->geometry(), b3 = curveBoxes_[2]->geometry();
    const int t1 = b1.top(), bottom1 = b1.top() + b1.height(), bottom3 = b3.top() + b3.height();
    return (2 * t1 - 3 * bottom1 + bottom3) / 2 - t1 + bottom1;
}

void RecordView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeView();
}

void RecordView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int pitch = LegendPitch();
    QRect f = legendFrame_->geometry().adjusted(-1, -1, 1, 1);
    const QRect b1 = curveBoxes_[0]->geometry();
    const int indent = b1.width() + 2;
    p.setFont(viewFont_);
    p.setBackgroundMode(Qt::TransparentMode);
    const int w = QFontMetrics(viewFont_).horizontalAdvance(kLegendMeasureText);
    int left = f.left() + 4;
    const int right = f.left() + f.width() - 4;
    int top = b1.top();
    for (int n = 0; n < kLegendRowsKind7; ++n) {
        const LegendRow& row = kLegendRows[n];
        const int bottom = top + pitch;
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

void RecordView::OnArrangement(int arrangement) {
    arrangement_ = arrangement == kVertical ? kVertical : kHorizontal;
    ArrangeView();
    host_.SetTrendPos(arrangement_);
}

void RecordView::OnListTrend(bool showList, bool showTrend) {
    showList_ = showList;
    showTrend_ = showTrend;
    ArrangeView();
}

void RecordView::OnNodeTag(bool on) {
    nodeTag_ = on;
    chart_->EnableRedraw(false);
    chart_->SetNodeRadius(nodeTag_ ? kNodeRadiusOn : 0);
    chart_->EnableRedraw(true);
}

void RecordView::OnFilter(int filter) {
    filter_ = filter == AlarmRecords ? AlarmRecords : AllRecords;
    if (!sampleSet_ || sampleCount_ <= 0) return;
    const PaintsHeld held(chart_);
    FillView(filter_);
    ApplyTimeZoom();
    UpdateViewTitle();
}

void RecordView::OnUnit(int unit) {
    unit_ = unit == Fahrenheit ? Fahrenheit : Celsius;
    host_.SetTempUnit(unit_);
    if (!sampleSet_ || sampleCount_ <= 0) return;
    const PaintsHeld held(chart_);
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

void RecordView::RefreshStatistics() {
    if (!sampleSet_ || sampleCount_ <= 0) {
        statsModel_->SetTable({});
        levelsModel_->SetTable({});
    } else {
        // All records shown: the table's values are the whole set's, computed once.
        const bool haveValues = shownValuesAll_ && shownValuesUnit_ == unit_ &&
                                shownValues_.size() == sampleSet_->samples.size();
        const RecordStatistics stats =
            haveValues ? ComputeStatistics(*sampleSet_, shownValues_, unit_, co2Thresholds_,
                                           mktActivation_)
                       : ComputeStatistics(*sampleSet_, unit_, co2Thresholds_, mktActivation_);
        if (hasWindow_)
            statsModel_->SetTable(BuildStatisticsTable(
                stats, ComputeStatistics(SliceSamples(*sampleSet_, windowFrom_, windowTo_), unit_,
                                         co2Thresholds_, mktActivation_)));
        else
            statsModel_->SetTable(BuildStatisticsTable(stats));
        levelsModel_->SetTable(BuildThresholdTable(stats));
        SetColumnWidths(statsList_, statsModel_->Table());
        SetColumnWidths(levelsList_, levelsModel_->Table());
    }
    ArrangeStatistics();
}

// Below the summary's rows, over its empty part: the summary keeps its place and size, and the
// statistics show only where there is room for a few of their rows.
void RecordView::ArrangeStatistics() {
    if (!statsList_) return;
    const QRect summary = summaryList_->geometry();
    const int rowHeight = summaryList_->verticalHeader()->defaultSectionSize();
    const int headerHeight = summaryList_->horizontalHeader()->height();
    constexpr int kGap = 6, kFewRows = 3;
    const int top = summary.top() + 2 + headerHeight + summaryModel_->rowCount() * rowHeight + kGap;
    const int room = summary.bottom() - 2 - top;
    const bool shown = !summaryList_->isHidden() && statsModel_->rowCount() > 0 &&
                       room >= 2 * (headerHeight + kFewRows * rowHeight);
    statsList_->setVisible(shown);
    levelsList_->setVisible(shown);
    if (!shown) return;
    const int statsHeight =
        std::min(room / 2 + room / 4, headerHeight + statsModel_->rowCount() * rowHeight + 4);
    const int left = summary.left() + 2, width = summary.width() - 4;
    Place(statsList_, left, top, width, statsHeight);
    Place(levelsList_, left, top + statsHeight + kGap, width, room - statsHeight - kGap);
    statsList_->raise();
    levelsList_->raise();
}

void RecordView::OnRecordDoubleClicked(const QModelIndex& index) {
    if (recordModel_->rowCount() == 0 || !index.isValid()) return;
    const int row = recordModel_->TableRow(index.row());
    if (row >= 0) chart_->SetCursorIndex(row);
}

void RecordView::OnChartNotify(int, int, int sample) {
    // The chart names no curve (all share one area), so the sample alone picks the row.
    if (sample < 0 || sample >= recordModel_->rowCount()) return;
    const QModelIndex shown = recordModel_->index(recordModel_->ShownRow(sample), 0);
    recordList_->scrollTo(shown);
    recordList_->selectRow(shown.row());
}

void RecordView::OnExport() {
    if (!host_.DataLoaded()) return;
    bool windowOnly = false;
    if (!ChooseExportScope(QT_TR_NOOP("Export"), windowOnly)) return;
    if (exportPath_.empty())
        exportPath_ = host_.RecordFolder() + "/" + FileBaseName(host_.RecordFile()).Stem() + ".xls";
    FileDialogSpec spec;
    spec.caption = "Export";
    spec.initialPath = exportPath_;
    spec.filter = tr(kExportFilter).toStdString();
    spec.defaultExtension = "xls";
    spec.confirmOverwrite = true;
    const auto chosen = host_.Prompts().SaveFileName(spec);
    if (!chosen) return;
    const auto accepted = AcceptedExportPath(*chosen);
    if (!accepted) return;
    exportPath_ = *accepted;
    // The tables of the records exported: those shown, or the window's built the same way.
    const DisplaySampleSet window =
        windowOnly ? SliceSamples(*sampleSet_, windowFrom_, windowTo_) : DisplaySampleSet{};
    const DisplaySampleSet& set = windowOnly ? window : *sampleSet_;
    ViewTables windowTables = windowOnly ? BuildViewTables(window, filter_, unit_) : ViewTables{};
    const TextTable& summary = windowOnly ? windowTables.summary : SummaryTable();
    const TextTable records = windowOnly ? std::move(windowTables.records) : RecordTable();
    const RecordStatistics stats = ComputeStatistics(set, unit_, co2Thresholds_, mktActivation_);
    const TextTable statistics = BuildStatisticsTable(stats);
    const TextTable thresholds = BuildThresholdTable(stats);
    ExportExtras extras;
    extras.recordTimes = RecordRowTimes(records, set);
    extras.statistics = &statistics;
    extras.thresholds = &thresholds;
    extras.csv = LocaleUsesDecimalComma() ? kDecimalCommaCsv : kRfc4180Csv;
    const Result exported = ExportTables(exportPath_, summary, records, extras);
    if (exported) {
        host_.Prompts().ShowInformation(words::Exported(exportPath_).toStdString());
        return;
    }
    host_.Prompts().ShowWarning(words::ExportFailed(exportPath_, exported.Reason()).toStdString());
}

bool RecordView::ChooseExportScope(const char* what, bool& windowOnly) {
    windowOnly = false;
    if (!hasWindow_ || !sampleSet_) return true;
    const int choice = host_.Prompts().AskChoice(
        tr("%1: a time window is selected, %2 to %3. Which records?")
            .arg(tr(what), QString::fromStdString(FormatWallClock(windowFrom_, kWindowTimeFormat)),
                 QString::fromStdString(FormatWallClock(windowTo_, kWindowTimeFormat)))
            .toStdString(),
        {tr("Selected window only").toStdString(), tr("All records").toStdString()});
    if (choice < 0) return false;
    windowOnly = choice == 0;
    return true;
}

RecordReport RecordView::BuildReport(bool windowOnly) const {
    ReportRequest request;
    request.fileName = FileBaseName(host_.RecordFile()).name;
    request.unit = unit_;
    request.thresholds = co2Thresholds_;
    request.activationOverR = mktActivation_;
    request.curves = curveChecked_;
    if (!sampleSet_) return {};
    if (windowOnly && hasWindow_)
        return BuildRecordReport(SliceSamples(*sampleSet_, windowFrom_, windowTo_), request);
    return BuildRecordReport(*sampleSet_, request);
}

void RecordView::OnExportReport() {
    if (!host_.DataLoaded() || !sampleSet_) return;
    bool windowOnly = false;
    if (!ChooseExportScope(QT_TR_NOOP("Export Report"), windowOnly)) return;
    FileDialogSpec spec;
    spec.caption = tr("Export Report").toStdString();
    spec.initialPath =
        host_.RecordFolder() + "/" + FileBaseName(host_.RecordFile()).Stem() + ".pdf";
    spec.filter = tr(kReportFilter).toStdString();
    spec.defaultExtension = "pdf";
    spec.confirmOverwrite = true;
    const auto chosen = host_.Prompts().SaveFileName(spec);
    if (!chosen) return;
    const auto accepted = AcceptedExportPath(*chosen);
    if (!accepted) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RecordReport report = BuildReport(windowOnly);
    const Result written = WriteReportPdf(
        *accepted, report.Content(), LocaleUsesLetterPaper() ? PaperSize::Letter : PaperSize::A4);
    QApplication::restoreOverrideCursor();
    if (written) {
        host_.Prompts().ShowInformation(words::Exported(*accepted).toStdString());
        return;
    }
    host_.Prompts().ShowWarning(words::ExportFailed(*accepted, written.Reason()).toStdString());
}

void RecordView::OnChartSelection(int first, int last) {
    const TextTable& table = recordModel_->Rows().Frame();
    if (first < 0 || last < first || !sampleSet_ ||
        static_cast<std::size_t>(last) >= table.rowSample.size()) {
        ClearTimeWindow();
        return;
    }
    auto timeOf = [&](int row) {
        return sampleSet_
            ->samples[static_cast<std::size_t>(table.rowSample[static_cast<std::size_t>(row)])]
            .time;
    };
    SetTimeWindow(std::min(timeOf(first), timeOf(last)), std::max(timeOf(first), timeOf(last)));
}

void RecordView::SetTimeWindow(std::uint32_t from, std::uint32_t to) {
    if (!sampleSet_ || sampleCount_ <= 0) return;
    hasWindow_ = true;
    windowFrom_ = std::min(from, to);
    windowTo_ = std::max(from, to);
    ShadeTimeWindow();
    RefreshStatistics();
    if (fromEdit_) {
        fromEdit_->setDateTime(QDateTime::fromSecsSinceEpoch(windowFrom_, Qt::UTC));
        toEdit_->setDateTime(QDateTime::fromSecsSinceEpoch(windowTo_, Qt::UTC));
    }
}

void RecordView::ClearTimeWindow() {
    if (!hasWindow_) return;
    hasWindow_ = false;
    chart_->SetSelection(-1, -1);
    RefreshStatistics();
}

// The window's rows on the chart, and the record table brought to the first of them.
void RecordView::ShadeTimeWindow() {
    const TextTable& table = recordModel_->Rows().Frame();
    int first = -1, last = -1;
    for (std::size_t k = 0; k < table.rowSample.size(); ++k) {
        const std::uint32_t t =
            sampleSet_->samples[static_cast<std::size_t>(table.rowSample[k])].time;
        if (t < windowFrom_ || t > windowTo_) continue;
        if (first < 0) first = static_cast<int>(k);
        last = static_cast<int>(k);
    }
    chart_->SetSelection(first, last);
    if (first < 0) return;
    const QModelIndex row = recordModel_->index(recordModel_->ShownRow(first), 0);
    recordList_->scrollTo(row, QAbstractItemView::PositionAtTop);
}

void RecordView::OnChartWindow(int, int count) {
    FitValuesToVisible();
    chart_->SetXGridStep(TimeGridStep(static_cast<float>(count)));
    int step = -1;
    for (int i = 0; i < kZoomSteps; ++i)
        if (Trunc(std::max(timeSpan_ * kTimeZoomFactors[i], 1.0f)) == count) step = i;
    if (step >= 0) {
        DropCustomZoom();
        timeZoom_->setCurrentIndex(step);
        return;
    }
    if (timeZoom_->count() == kZoomSteps) timeZoom_->addItem(tr(kCustomZoom));
    timeZoom_->setCurrentIndex(kZoomSteps);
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
    chart_->EnableRedraw(false);
    for (int c = 0; c < curveCount_; ++c) {
        CurveRange r = range[c == kCurveCo2 ? 1 : 0];
        if (r.min > r.max) continue;
        const float pad = std::max((r.max - r.min) * kFitPadding, kFitMinimumSpan / 2);
        r = {r.min - pad, r.max + pad};
        chart_->SelectCurve(c);
        chart_->SetCurveRange(c, r.min, r.max);
        chart_->SetCurveGridStep(c, (r.max - r.min) / kGridLines);
    }
    chart_->EnableRedraw(true);
}

void RecordView::DropCustomZoom() {
    while (timeZoom_->count() > kZoomSteps) timeZoom_->removeItem(kZoomSteps);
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
        e->setDisplayFormat("yyyy-MM-dd HH:mm:ss");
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
    connect(apply, &QPushButton::clicked, this, [this] {
        SetTimeWindow(static_cast<std::uint32_t>(fromEdit_->dateTime().toSecsSinceEpoch()),
                      static_cast<std::uint32_t>(toEdit_->dateTime().toSecsSinceEpoch()));
    });
    connect(clear, &QPushButton::clicked, this, &RecordView::ClearTimeWindow);
    bar->hide();
    windowBar_ = bar;
}

void RecordView::ShowWindowBar(bool show) {
    if (!windowBar_) BuildWindowBar();
    if (show && sampleSet_ && !sampleSet_->samples.empty()) {
        const auto [lo, hi] = std::minmax_element(
            sampleSet_->samples.begin(), sampleSet_->samples.end(),
            [](const DisplaySample& a, const DisplaySample& b) { return a.time < b.time; });
        const std::uint32_t from = hasWindow_ ? windowFrom_ : lo->time;
        const std::uint32_t to = hasWindow_ ? windowTo_ : hi->time;
        fromEdit_->setDateTime(QDateTime::fromSecsSinceEpoch(from, Qt::UTC));
        toEdit_->setDateTime(QDateTime::fromSecsSinceEpoch(to, Qt::UTC));
    }
    windowBar_->setVisible(show);
    PlaceWindowBar();
    if (show) fromEdit_->setFocus(Qt::OtherFocusReason);
}

// Over the chart's top edge, at its right end; a chart narrower than the bar lends it room from
// the left.
void RecordView::PlaceWindowBar() {
    if (!windowBar_ || windowBar_->isHidden()) return;
    const QRect chart = chart_->geometry();
    const int width = std::min(windowBar_->sizeHint().width(), std::max(this->width(), 0));
    const int left = std::max(chart.left() + chart.width() - width - 2, 0);
    windowBar_->setGeometry(left, chart.top() + 2, width, windowBar_->sizeHint().height());
    windowBar_->raise();
}

void RecordView::CopyTrendToClipboard() {
    if (!host_.DataLoaded() || !chart_) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(chart_->Render(chart_->size(), chart_->devicePixelRatioF()));
}

}  // namespace kelvo

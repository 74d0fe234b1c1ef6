// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "assessment_panel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "assess/assessment_tables.h"
#include "text_table_model.h"

namespace kelvo {

namespace {

// Shows a finished assessment in a window: a verdict line, a table of criteria and, beside it,
// tabs with four more tables and a painted weekday-hour map of CO2. ShowAssessment hands the
// results to each table through ShowTable, which also measures the columns, and ShareWidth then
// splits the width by those measures, so it has to come last. Choices go back out as signals: a
// picked profile by its id, a double-clicked decay by its fit. The map keeps its own copy of the
// values, and its painting and its tooltips must use the same geometry.
constexpr const char* kWeekdays[7] = {QT_TRANSLATE_NOOP("kelvo::Co2HeatMapView", "Sun"),
                                      QT_TRANSLATE_NOOP("kelvo::Co2HeatMapView", "Mon"),
                                      QT_TRANSLATE_NOOP("kelvo::Co2HeatMapView", "Tue"),
                                      QT_TRANSLATE_NOOP("kelvo::Co2HeatMapView", "Wed"),
                                      QT_TRANSLATE_NOOP("kelvo::Co2HeatMapView", "Thu"),
                                      QT_TRANSLATE_NOOP("kelvo::Co2HeatMapView", "Fri"),
                                      QT_TRANSLATE_NOOP("kelvo::Co2HeatMapView", "Sat")};

// The sentences of the assessment's tables, in the window's language.
[[maybe_unused]] constexpr const char* kTableSentences[] = {
    QT_TRANSLATE_NOOP("kelvo::assessment", "%1 to %2 %3"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "at least %1 %2"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "at most %1 %2"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "still on"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "below %1 %2"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "above %1 %2"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "CO2 does not fall over the period"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "R² %1 is below %2: not one exponential decay"),
    QT_TRANSLATE_NOOP("kelvo::assessment",
                      "%1 of %2 days pass (mean below %3 ppm, no run above %4 ppm over %5 min)"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "; category %1 met for %2 % of occupied time"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "CO2 category (target %1)"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "%1 within, %2 excursions"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "%1 within, %2 excursion"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "; highest MKT of %1 h %2 °C"),
    QT_TRANSLATE_NOOP("kelvo::assessment", " (the records span less)"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "TWPI %1 years, lifetime multiplier %2"),
    QT_TRANSLATE_NOOP("kelvo::assessment", "%1 of %2 decays fitted"),
    QT_TRANSLATE_NOOP("kelvo::assessment", ", mean %1 air changes/h"),
};

// Passed to the table builders as their way to look up a sentence. The context must be the one
// kTableSentences are marked with; a sentence without a translation comes back in English.
std::string Translated(const char* english) {
    return QCoreApplication::translate("kelvo::assessment", english).toStdString();
}

// The view is the model's parent and so deletes it; the caller gets the model through the
// reference, to fill later.
QTableView* NewList(QWidget* parent, TextTableModel*& model) {
    auto* view = new QTableView(parent);
    model = new TextTableModel(view);
    view->setModel(model);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setStretchLastSection(true);
    // Titles of several words, and times, on two lines: the columns are then as narrow as
    // their cells allow, and each row as high as its lines.
    model->SetTitlesInTwoLines(true);
    model->SetRowsOnPalette(true);
    // The vertical header sets the row heights even while hidden, so rows grow when a cell wraps.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return view;
}

}  // namespace

// The map is only painted, so without this name assistive technology would have no text for it.
Co2HeatMapView::Co2HeatMapView(QWidget* parent) : QWidget(parent) {
    setAccessibleName(tr("Mean CO2 by weekday and hour"));
}

void Co2HeatMapView::SetMap(const Co2HeatMap& map) {
    map_ = map;
    // Starts true and stays so only if every hour of every day has zero seconds; a single hour
    // with time in it makes the map drawable.
    empty_ = true;
    for (const auto& day : map.seconds)
        for (std::uint64_t seconds : day) empty_ &= seconds == 0;
    update();
}

// The left margin for the weekday names. Painting and tooltips both take it from here, so that a
// pointer position maps to the cell drawn under it.
int Co2HeatMapView::LabelWidth() const {
    return QFontMetrics(font()).horizontalAdvance(QStringLiteral("Mon")) + 8;
}

int Co2HeatMapView::LabelHeight() const {
    return QFontMetrics(font()).height() + 2;
}

bool Co2HeatMapView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const QPoint at = static_cast<QHelpEvent*>(event)->pos();
    const int width = this->width() - LabelWidth(), height = this->height() - LabelHeight();
    // The label margins belong to no cell. The size checks also keep the divisions below from
    // dividing by zero when the widget is smaller than its margins.
    if (empty_ || width <= 0 || height <= 0 || at.x() < LabelWidth() || at.y() < LabelHeight()) {
        QToolTip::hideText();
        return true;
    }
    // Scaled in integers, multiplying first: with a width of 480, a point 100 pixels past the
    // labels gives 100 * 24 / 480 = 5, the hour from 5:00. The upper limit holds a position at or
    // past the right edge in the last column.
    const int hour = std::min(23, (at.x() - LabelWidth()) * 24 / width);
    const int row = std::min(6, (at.y() - LabelHeight()) * 7 / height);
    // The map's days start with Sunday, the rows with Monday: row 0 is day 1 (Mon), row 6 is day 7
    // % 7 = 0 (Sun).
    const auto day = static_cast<std::size_t>((row + 1) % 7);
    const double mean = map_.mean[day][static_cast<std::size_t>(hour)];
    // NaN marks an hour without a mean; it gets no tooltip, and must not reach lround, which has
    // no defined result for it.
    if (std::isnan(mean)) {
        QToolTip::hideText();
        return true;
    }
    // The hour is given as a span, so the last column reads 23:00-24:00. Chained arg calls fill
    // the lowest numbered place left, so their order must follow the numbers.
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       tr("%1 %2:00-%3:00: %4 ppm")
                           .arg(tr(kWeekdays[day]))
                           .arg(hour, 2, 10, QChar('0'))
                           .arg(hour + 1, 2, 10, QChar('0'))
                           .arg(std::lround(mean)),
                       this);
    return true;
}

void Co2HeatMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int labelWidth = LabelWidth();
    const int top = LabelHeight();
    const int width = this->width() - labelWidth, height = this->height() - top;
    if (width <= 0 || height <= 0) return;
    if (empty_) {
        painter.drawText(rect(), Qt::AlignCenter, tr("No CO2 records"));
        return;
    }
    // Kept fractional so that the cells fill the whole width: 500 pixels give 20.83 per hour,
    // where whole pixels would leave 20 unused at the right.
    const double cellWidth = width / 24.0, cellHeight = height / 7.0;
    // Where two digits do not fit a cell, only every third hour is labelled: 0, 3, 6 and so on to
    // 21.
    for (int h = 0; h < 24; h += cellWidth < metrics.horizontalAdvance("00") + 2 ? 3 : 1)
        painter.drawText(QRectF(labelWidth + h * cellWidth, 0, cellWidth, top), Qt::AlignCenter,
                         QString::number(h));
    // Decided once for the whole map, by the width of four digits, so that either all cells with a
    // mean show their number or none does.
    const bool numbers =
        cellWidth >= metrics.horizontalAdvance("8888") + 2 && cellHeight >= metrics.height();
    for (int row = 0; row < 7; ++row) {
        const auto day = static_cast<std::size_t>((row + 1) % 7);  // Monday first
        const double y = top + row * cellHeight;
        // Set anew for each row, because the numbers of the row before leave the pen black, which
        // may be unreadable on a dark palette.
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(0, y, labelWidth - 4, cellHeight),
                         Qt::AlignRight | Qt::AlignVCenter, tr(kWeekdays[day]));
        for (std::size_t h = 0; h < 24; ++h) {
            const QRectF cell(labelWidth + static_cast<double>(h) * cellWidth, y, cellWidth,
                              cellHeight);
            const double mean = map_.mean[day][h];
            if (std::isnan(mean)) {
                // Grey sets an hour without a mean apart from one with a low value.
                painter.fillRect(cell, QColor(0xEEEEEE));
                continue;
            }
            // The report's shades: one map, one scale, on screen and on paper.
            painter.fillRect(cell, QColor(static_cast<QRgb>(Co2Shade(mean).rgb)));
            if (numbers) {
                painter.setPen(Qt::black);
                painter.drawText(cell, Qt::AlignCenter, QString::number(std::lround(mean)));
            }
        }
    }
}

AssessmentPanel::AssessmentPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(tr("&Profile:"), this);
    profiles_ = new QComboBox(this);
    profiles_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    profiles_->setMinimumContentsLength(28);
    label->setBuddy(profiles_);
    verdict_ = new QLabel(this);
    verdict_->setWordWrap(true);
    verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(label);
    top->addWidget(profiles_);
    top->addWidget(verdict_, 1);
    layout->addLayout(top);
    // The criteria are added first and the tabs second; ShareWidth gives its two sizes in that
    // order.
    body_ = new QSplitter(Qt::Horizontal, this);
    body_->setChildrenCollapsible(false);
    criteria_ = NewList(body_, criteriaModel_);
    // The figures take the width the splitter leaves and wrap in it.
    criteria_->setWordWrap(true);
    body_->addWidget(criteria_);
    layout->addWidget(body_, 1);
    tabs_ = new QTabWidget(body_);
    days_ = NewList(tabs_, daysModel_);
    excursions_ = NewList(tabs_, excursionsModel_);
    alarms_ = NewList(tabs_, alarmsModel_);
    decays_ = NewList(tabs_, decaysModel_);
    decays_->setToolTip(tr("Double-click a decay to show it on the chart"));
    // The criteria and their results, the days' results, the sides and the fits' results are
    // words of their own: shown in the window's language.
    criteriaModel_->SetLabelColumn(0);
    criteriaModel_->AddLabelColumn(1);
    daysModel_->SetLabelColumn(4);
    excursionsModel_->SetLabelColumn(0);
    excursionsModel_->AddLabelColumn(1);
    decaysModel_->SetLabelColumn(8);
    heatMap_ = new Co2HeatMapView(tabs_);
    tabs_->addTab(days_, tr("Days"));
    tabs_->addTab(excursions_, tr("Excursions"));
    tabs_->addTab(alarms_, tr("Alarms"));
    tabs_->addTab(decays_, tr("CO2 decays"));
    tabs_->addTab(heatMap_, tr("Weekday and hour"));
    body_->addWidget(tabs_);
    // Emitted when the handle is dragged, not by setSizes. From then on ShareWidth leaves the
    // user's split alone.
    connect(body_, &QSplitter::splitterMoved, this, [this] { userShared_ = true; });
    // activated comes only from the user's choice, so selecting a profile in code does not report
    // it as chosen.
    connect(profiles_, &QComboBox::activated, this,
            [this](int index) { emit profileChosen(profiles_->itemData(index).toString()); });
    // The table row serves as index into decayFits_, so both must keep the same order. The bounds
    // check covers a row without a fit.
    connect(decays_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const auto row = static_cast<std::size_t>(index.row());
        if (row < decayFits_.size()) emit decayChosen(decayFits_[row]);
    });
}

void AssessmentPanel::SetProfiles(const std::vector<std::pair<std::string, std::string>>& profiles,
                                  const std::string& current) {
    // Clearing and refilling changes the current index several times; blocked, the box reports
    // none of these passing states.
    const QSignalBlocker quiet(profiles_);
    profiles_->clear();
    for (const auto& [id, title] : profiles)
        profiles_->addItem(QString::fromStdString(title), QString::fromStdString(id));
    // An id that is not in the list gives index -1, which leaves the box without a selection.
    profiles_->setCurrentIndex(profiles_->findData(QString::fromStdString(current)));
}

void AssessmentPanel::ShowTable(QTableView* view, TextTableModel* model, const TextTable& table) {
    model->SetTable(table);
    QHeaderView* header = view->horizontalHeader();
    // A table without columns gives -1; the loops then do nothing and the checks on last skip the
    // column settings.
    const int last = model->columnCount() - 1;
    if (view == criteria_) {
        // The figures take the width the splitter leaves and wrap in it; a long criterion's name
        // wraps too, so that the tabs beside keep room for their columns.
        constexpr int kNameMost = 150;
        for (int c = 0; c < last; ++c) view->resizeColumnToContents(c);
        // Only when another column follows: a sole column is the one that stretches, and a fixed
        // width would not apply to it.
        if (last > 0) view->setColumnWidth(0, std::min(view->columnWidth(0), kNameMost));
        if (last >= 0) header->setSectionResizeMode(last, QHeaderView::Stretch);
        return;
    }
    // Measured without the last column's stretch: what the table needs to show every column.
    header->setStretchLastSection(false);
    view->resizeColumnsToContents();
    int columns = 0;
    for (int c = 0; c <= last; ++c) columns += view->columnWidth(c);
    // Kept per view for ShareWidth. A stretched last column would count the pane's present width
    // as needed, and the tabs could then never shrink.
    columnsWidth_[view] = columns;
    header->setStretchLastSection(true);
}

void AssessmentPanel::ShareWidth() {
    if (userShared_ || !body_) return;
    int wanted = 0;
    // One tab shows at a time, so the widest table decides. Room for the scroll bar is always
    // counted, so that its appearing hides no column.
    for (const QTableView* view : {days_, excursions_, alarms_, decays_}) {
        const auto measured = columnsWidth_.find(view);
        const int columns = measured == columnsWidth_.end() ? 0 : measured->second;
        wanted = std::max(wanted, columns + view->verticalScrollBar()->sizeHint().width() +
                                      2 * view->frameWidth());
    }
    wanted += 2 * tabs_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs_) + 4;
    const int total = body_->width() - body_->handleWidth();
    // The criteria need their names and results whole and some room for the figures, which wrap;
    // the tabs' columns cannot.
    constexpr int kFiguresLeast = 110;
    int criteria = kFiguresLeast + criteria_->verticalScrollBar()->sizeHint().width() +
                   2 * criteria_->frameWidth();
    for (int c = 0; c + 1 < criteria_->model()->columnCount(); ++c)
        criteria += criteria_->columnWidth(c);
    // The tabs get what they want as far as the criteria leave it, but at least a third. Of 900
    // pixels with 500 wanted, criteria needing 450 leave the tabs 450; criteria needing 700 would
    // leave 200, so the tabs get 300.
    const int tabs = std::max(std::min(wanted, total - criteria), total / 3);
    body_->setSizes({total - tabs, tabs});
}

void AssessmentPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ShareWidth();
}

void AssessmentPanel::ShowAssessment(const Assessment& a) {
    static const char* const kVerdicts[] = {QT_TR_NOOP("Result: pass"), QT_TR_NOOP("Result: fail"),
                                            QT_TR_NOOP("Figures only"),
                                            QT_TR_NOOP("No records to judge")};
    const Verdict verdict = a.Overall();
    // The verdict's numeric value picks the text, so the texts must stay in the order of the
    // enumerators.
    verdict_->setText(tr(kVerdicts[static_cast<int>(verdict)]));
    // The empty sheet matters: it removes the colour an earlier verdict or message left on the
    // label.
    verdict_->setStyleSheet(verdict == Verdict::Fail   ? "color: #B71C1C; font-weight: bold"
                            : verdict == Verdict::Pass ? "color: #1B5E20; font-weight: bold"
                                                       : "");
    ShowTable(criteria_, criteriaModel_, BuildCriteriaTable(a, Translated));
    ShowTable(days_, daysModel_, a.dailyCo2 ? BuildDayTable(*a.dailyCo2) : TextTable{});
    ShowTable(excursions_, excursionsModel_, BuildExcursionTable(a));
    ShowTable(alarms_, alarmsModel_, BuildAlarmTable(a, Translated));
    ShowTable(decays_, decaysModel_, BuildDecayTable(a, Translated));
    // A copy, so that a later double-click does not depend on the assessment still existing.
    decayFits_ = a.decays ? *a.decays : std::vector<DecayFit>{};
    heatMap_->SetMap(a.heatMap);
    // Tabs without a matching part in the assessment are disabled, not removed, so the others keep
    // their places. The map's tab stays enabled, as the map itself says when it has no records.
    tabs_->setTabEnabled(tabs_->indexOf(days_), a.dailyCo2.has_value());
    tabs_->setTabEnabled(tabs_->indexOf(excursions_), !a.ranges.empty());
    tabs_->setTabEnabled(tabs_->indexOf(alarms_), !a.profile.alarms.empty());
    tabs_->setTabEnabled(tabs_->indexOf(decays_), a.decays.has_value());
    ShareWidth();
}

void AssessmentPanel::ShowMessage(const QString& text) {
    verdict_->setText(text);
    verdict_->setStyleSheet("color: #B71C1C");
    for (TextTableModel* model : {criteriaModel_, daysModel_, excursionsModel_, decaysModel_})
        model->SetTable({});
    // With no fits held, the double-click handler's bounds check lets no decay of the earlier
    // assessment through.
    decayFits_.clear();
    heatMap_->SetMap({});
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record view's own constants and helpers, shared by the files it is written in (the form,
// the chart control, the time window, the exports). Not for other users.

#include <QGroupBox>
#include <QHeaderView>
#include <QPalette>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <iterator>

#include "chart/record_chart.h"
#include "dialog_units.h"
#include "record_view.h"
#include "tables/text_table.h"
#include "text_table_model.h"

namespace kelvo::record_view_parts {

constexpr int kFormFontPoints = 9;
constexpr int kViewFontPixels = 12;  // the 14-pixel cell of the view's font
constexpr int kMinArrangeExtent = 120;

// A column's own width, but never narrower than its title with the sort arrow: "Record" must
// not be cut to "Recor". A width of 0 or less (a hidden column) stays as it is.
inline int TableColumnWidth(const QHeaderView* header, int wanted, const QString& title) {
    const QStyle* style = header->style();
    const int room = style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) +
                     4 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int titleWidth = QFontMetrics(header->font()).horizontalAdvance(title) + room;
    return wanted > 0 ? std::max(wanted, titleWidth) : wanted;
}

// The table's own widths, each as TableColumnWidth keeps it.
inline void SetColumnWidths(QTableView* view, const TextTable& table) {
    for (int c = 0; c < static_cast<int>(table.widths.size()); ++c)
        view->setColumnWidth(
            c, TableColumnWidth(view->horizontalHeader(), table.widths[static_cast<std::size_t>(c)],
                                view->model()->headerData(c, Qt::Horizontal).toString()));
}

// Columns as wide as their widest cell or title, and a row of several lines as high as its lines:
// for the panel's tables, whose cells are short but whose times take two lines. The cells are
// measured as the view's delegate draws them, margins and all, so none is cut short. A cell
// spanning two columns (its right neighbour empty in a spanned row) only has to fit both.
inline void FitToCells(QTableView* view) {
    const QAbstractItemModel* model = view->model();
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.font = view->font();
    const int grid = view->showGrid() ? 1 : 0;
    auto cellWidth = [&](int r, int c) {
        return view->itemDelegate()->sizeHint(option, model->index(r, c)).width() + grid + 1;
    };
    const QFontMetrics metrics(view->horizontalHeader()->font());
    const int headerMargin =
        2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view->horizontalHeader());
    for (int c = 0; c < model->columnCount(); ++c) {
        int width = 0;
        for (const QString& line : model->headerData(c, Qt::Horizontal).toString().split('\n'))
            width = std::max(width, metrics.horizontalAdvance(line) + headerMargin);
        for (int r = 0; r < model->rowCount(); ++r)
            if (view->columnSpan(r, c) == 1) width = std::max(width, cellWidth(r, c));
        view->setColumnWidth(c, width);
    }
    const int lineHeight = view->verticalHeader()->defaultSectionSize();
    const int lineSpacing = QFontMetrics(view->font()).height();
    for (int r = 0; r < model->rowCount(); ++r) {
        int lines = 1;
        for (int c = 0; c < model->columnCount(); ++c) {
            lines = std::max(
                lines, static_cast<int>(model->index(r, c).data().toString().count('\n')) + 1);
            if (c + 1 < model->columnCount() && view->columnSpan(r, c) == 2) {
                const int short_ =
                    cellWidth(r, c) - view->columnWidth(c) - view->columnWidth(c + 1);
                if (short_ > 0) view->setColumnWidth(c + 1, view->columnWidth(c + 1) + short_);
            }
        }
        view->setRowHeight(r, lineHeight + (lines - 1) * lineSpacing);
    }
}

inline bool DarkPalette(const QPalette& palette) {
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
inline void Place(QWidget* widget, int x, int y, int width, int height) {
    widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
}
constexpr int kNodeRadiusOn = 3;
// A fitted model drawn over the records: yellow, 0x00BBGGRR.
constexpr RgbColour kFittedLineColour = FromBgr(0x00FFFF);
constexpr int kLegendRowsKind7 = 5;
constexpr const char* kLegendMeasureText = "Low Alarm(dB)";
constexpr const char* kSecondViewWarning = "已有一个%1窗,不能再建!";
constexpr const char* kRecordName = "Record";
struct LegendRow {
    const char* label;
    RgbColour color;
    Qt::PenStyle style;
    bool curve;
};
constexpr LegendRow kLegendRows[kLegendRowsKind7] = {
    {"", FromBgr(0x000080), Qt::SolidLine, true},
    {"", FromBgr(0x0080FF), Qt::SolidLine, true},
    {"", FromBgr(0xFF0000), Qt::SolidLine, true},
    {"", FromBgr(0x800000), Qt::SolidLine, true},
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
inline int SummaryShare(int extent) {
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

inline QWidget* MakeControl(FormKind kind, const QString& text, QWidget* parent) {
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

}  // namespace kelvo::record_view_parts

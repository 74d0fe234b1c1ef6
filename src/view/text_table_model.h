// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <cstdint>
#include <vector>

#include "tables/record_tables.h"
#include "tables/text_table.h"

namespace kelvo {

// A text table on screen: cells, titles and row colours straight from the table builder.
// The one conversion of a table colour.
QColor FromRgbColour(RgbColour colour);
// The locale's decimal mark, which the tables and the chart share; a point where the locale's is
// not a single character.
QChar LocaleDecimalMark();

class TextTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TextTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetTable(TextTable table);
    const TextTable& Table() const { return table_; }
    void SetFont(const QFont& font) { font_ = font; }
    // The column whose cells are labels (shown in the window's language), or -1 for none.
    void SetLabelColumn(int column) { labelColumns_ = column < 0 ? 0 : 1u << column; }
    // Another such column.
    void AddLabelColumn(int column) { labelColumns_ |= 1u << column; }
    bool IsLabelColumn(int column) const {
        return column >= 0 && column < 32 && (labelColumns_ >> column & 1u) != 0;
    }
    // Titles with a unit in brackets show it on a second line: for narrow tables.
    void SetUnitsBelowTitles(bool below);
    // Titles of several words take two lines, split at the space nearest their middle (the unit
    // goes below, where there is one), and so do dates with times (the time below): for tables
    // whose titles are wider than their cells.
    void SetTitlesInTwoLines(bool two);
    // Rows the table gives a white background show the palette's instead (a dark theme stays
    // dark); rows of another colour keep it.
    void SetRowsOnPalette(bool onPalette) { onPalette_ = onPalette; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TextTable table_;
    QFont font_;
    std::uint32_t labelColumns_ = 0;  // a bit per column
    QChar decimalMark_ = '.';         // the locale's, read when a table is set
    bool unitsBelow_ = false;
    bool twoLines_ = false;
    bool onPalette_ = false;
};

// The record table on screen: the same look, each cell formatted when the view asks for it,
// sorted by a click on a column title. Rows keep their records, so colours, the selection and
// the chart link follow them; the chosen order holds through a refill.
class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit RecordTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetRows(RecordRows rows);
    const RecordRows& Rows() const { return rows_; }
    void SetFont(const QFont& font) { font_ = font; }
    // Titles with a unit in brackets show it on a second line; the title's text is the same.
    void SetUnitsBelowTitles(bool below);
    bool UnitsBelowTitles() const { return unitsBelow_; }
    // A column's title as shown, with its unit below or not, whichever is set now.
    QString TitleText(int column, bool unitBelow) const;
    // The time's date over its time: for a table too narrow for both on one line.
    void SetTimeInTwoLines(bool two);
    bool TimeInTwoLines() const { return timeInTwoLines_; }
    // Between the rows as shown and the table's own rows (the order of Rows()).
    int TableRow(int shownRow) const;
    int ShownRow(int tableRow) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void Reorder();

    RecordRows rows_;
    QFont font_;
    QChar decimalMark_ = '.';  // the locale's, read when rows are set
    int sortColumn_ = kColRecord;
    bool descending_ = false;
    bool unitsBelow_ = false;
    bool timeInTwoLines_ = false;
    // Shown row -> table row and back; both empty in the records' own order, which is how a
    // table is filled, so that 20000 rows are not sorted at each fill.
    std::vector<int> order_, shownOf_;
};

}  // namespace kelvo

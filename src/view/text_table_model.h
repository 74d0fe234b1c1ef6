#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

#include "tables/record_tables.h"
#include "tables/text_table.h"

namespace kelvo {

// A text table on screen: cells, titles and row colours straight from the table builder.
// The one conversion of a table colour.
QColor FromRgbColour(RgbColour colour);

class TextTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TextTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetTable(TextTable table);
    const TextTable& Table() const { return table_; }
    void SetFont(const QFont& font) { font_ = font; }
    // The column whose cells are labels (shown in the window's language), or -1 for none.
    void SetLabelColumn(int column) { labelColumn_ = column; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TextTable table_;
    QFont font_;
    int labelColumn_ = -1;
};

// The record table on screen: the same look, each cell formatted when the view asks for it.
class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit RecordTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetRows(RecordRows rows);
    const RecordRows& Rows() const { return rows_; }
    void SetFont(const QFont& font) { font_ = font; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    RecordRows rows_;
    QFont font_;
};

}  // namespace kelvo

#pragma once

#include <QSortFilterProxyModel>

namespace kelvo {

// Sorting the record table by a column header: numbers compare as numbers, times and record
// numbers in record order. Rows keep their records, so colours and the chart link follow them.
class RecordSortModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Record or time ascending is the records' own order: shown as it comes, without sorting
    // 20000 rows again each time the table is filled.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

}  // namespace kelvo

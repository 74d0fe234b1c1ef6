#pragma once

#include <QSortFilterProxyModel>

namespace kelvo {

// Sorting the record table by a column header: numbers compare as numbers, times and record
// numbers in record order. Rows keep their records, so colours and the chart link follow them.
class RecordSortModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

}  // namespace kelvo

/*
 * Orders table rows by what their column holds: the source row for record and time, a number for
 * measured values, and text without regard to case for the rest. Equal cells keep source order
 * when ascending.
 */
#include "record_sort_model.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "tables/record_tables.h"
#include "text_table_model.h"

namespace kelvo {

namespace {

// Text that does not start with a number leaves the value at minus infinity too.
double NumberOf(const QString& text) {
    const std::string s = text.toStdString();
    double value = -std::numeric_limits<double>::infinity();  // empty cells sort first
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

}  // namespace

void RecordSortModel::sort(int column, Qt::SortOrder order) {
    const bool ownOrder =
        (column == kColRecord || column == kColTime) && order == Qt::AscendingOrder;
    // Column -1 makes the proxy drop its sorting and show the source order.
    QSortFilterProxyModel::sort(ownOrder ? -1 : column, order);
}

bool RecordSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    switch (left.column()) {
        case kColRecord:
        case kColTime:
            // These are source indexes, so the row is the record's position.
            return left.row() < right.row();
        case kColTemperature:
        case kColHumidity:
        case kColDewPoint:
        case kColCo2: {
            const double a = NumberOf(left.data().toString()),
                         b = NumberOf(right.data().toString());
            return a != b ? a < b : left.row() < right.row();
        }
        default: {
            const int order = QString::compare(left.data().toString(), right.data().toString(),
                                               Qt::CaseInsensitive);
            return order != 0 ? order < 0 : left.row() < right.row();
        }
    }
}

}  // namespace kelvo

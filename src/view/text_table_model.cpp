#include "text_table_model.h"

#include <QBrush>
#include <QColor>

namespace kelvo {

QColor FromRgbColour(RgbColour colour) {
    const std::uint32_t rgb = colour.rgb;
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void TextTableModel::SetTable(TextTable table) {
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

int TextTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.Rows());
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.Columns());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(
                table_.Cell(row, static_cast<std::size_t>(index.column())));
        case Qt::BackgroundRole:
            if (row < table_.rowBackground.size())
                return QBrush(FromRgbColour(table_.rowBackground[row]));
            return {};
        case Qt::ForegroundRole:
            if (!table_.rowBackground.empty()) return QBrush(Qt::black);
            return {};
        case Qt::FontRole:
            return font_;
        case Qt::TextAlignmentRole:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(table_.Columns()))
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromStdString(table_.titles[static_cast<std::size_t>(section)]);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

}  // namespace kelvo

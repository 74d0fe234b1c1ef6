// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_table_model.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QLocale>
#include <string_view>

#include "shown_time.h"
#include "tables/statistics.h"

namespace kelvo {

namespace {

// The tables are built in English, the same for the screen, the files and the CLI; on screen the
// titles and the summary's labels show in the window's language. Files keep English: they are data.
[[maybe_unused]] constexpr const char* kScreenTexts[] = {
    QT_TRANSLATE_NOOP("kelvo::tables", "Record"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Time"),
    QT_TRANSLATE_NOOP("kelvo::tables", "TEMP(\u2103)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "TEMP(\u2109)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Humidity(%RH)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "DP(\u2103)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "DP(\u2109)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "CO2(PPM)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Alarm"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Record Parameters"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Content"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Start Time"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Total Records"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Record Interval"),
    QT_TRANSLATE_NOOP("kelvo::tables", "CO2 AlarmV"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Alarm Records"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Statistics"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Temp(\u2103)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Temp(\u2109)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Humi(%RH)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Minimum"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Minimum at"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Maximum"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Maximum at"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Mean"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Std. deviation"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Values"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Left out"),
    QT_TRANSLATE_NOOP("kelvo::tables", "MKT"),
    QT_TRANSLATE_NOOP("kelvo::tables", "CO2 above(PPM)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Time above"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Share"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Events"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Longest event"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Longest from"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Peak(PPM)"),
    QT_TRANSLATE_NOOP("kelvo::tables", " (alarm)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Min"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Min at"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Max"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Max at"),
    QT_TRANSLATE_NOOP("kelvo::tables", "SD"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Period"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Longest"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Peak"),
    // The assessment's titles and labels.
    QT_TRANSLATE_NOOP("kelvo::tables", "Criterion"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Result"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Figures"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Date"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Occupied"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Mean CO2 (ppm)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Longest run above"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Channel"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Side"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Start"),
    QT_TRANSLATE_NOOP("kelvo::tables", "End"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Duration"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Extreme"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Excess"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Records"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Peak (ppm)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "End (ppm)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Air changes/h"),
    QT_TRANSLATE_NOOP("kelvo::tables", "R²"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Hour"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Daily CO2"),
    QT_TRANSLATE_NOOP("kelvo::tables", "CO2 bands (occupied)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Rebreathed fraction (occupied)"),
    QT_TRANSLATE_NOOP("kelvo::tables", "CO2 category"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Temperature"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Humidity"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Dew point"),
    QT_TRANSLATE_NOOP("kelvo::tables", "CO2"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Absolute humidity"),
    QT_TRANSLATE_NOOP("kelvo::tables", "VPD"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Preservation"),
    QT_TRANSLATE_NOOP("kelvo::tables", "CO2 decays"),
    QT_TRANSLATE_NOOP("kelvo::tables", "pass"),
    QT_TRANSLATE_NOOP("kelvo::tables", "fail"),
    QT_TRANSLATE_NOOP("kelvo::tables", "info"),
    QT_TRANSLATE_NOOP("kelvo::tables", "no data"),
    QT_TRANSLATE_NOOP("kelvo::tables", "FAIL"),
    QT_TRANSLATE_NOOP("kelvo::tables", "above"),
    QT_TRANSLATE_NOOP("kelvo::tables", "below"),
    QT_TRANSLATE_NOOP("kelvo::tables", "fitted"),
    // The Health panel.
    QT_TRANSLATE_NOOP("kelvo::tables", "Check"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Records"),
    QT_TRANSLATE_NOOP("kelvo::tables", "First"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Flagged records"),
    QT_TRANSLATE_NOOP("kelvo::tables", "No finding"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Temperature range"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Humidity range"),
    QT_TRANSLATE_NOOP("kelvo::tables", "CO2 range"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Humidity held"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Flat line"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Spike"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Reads low"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Baseline jump"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Clamped"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Time back"),
    QT_TRANSLATE_NOOP("kelvo::tables", "Far from download"),
};

// Looks the whole text up under "kelvo::tables". Qt hands back the source text where it finds no
// translation, so a label outside the list above shows in English.
QString OnScreen(const std::string& english) {
    // A CO2 level that is the logger's alarm value: the number, marked.
    constexpr std::string_view suffix = " (alarm)";
    // The number differs from table to table and cannot be a translation key, so only the suffix
    // is looked up: "1000 (alarm)" becomes "1000" plus the translated mark. A text that is nothing
    // but the suffix goes through the plain lookup.
    if (english.size() > suffix.size() && english.ends_with(suffix))
        return QString::fromStdString(english.substr(0, english.size() - suffix.size())) +
               QCoreApplication::translate("kelvo::tables", " (alarm)");
    const QByteArray utf8 = QByteArray::fromStdString(english);
    return QCoreApplication::translate("kelvo::tables", utf8.constData());
}

// A value in the locale's decimal mark, as the chart shows it: a point between two digits (times
// and labels have none).
QString InLocale(std::string_view cell, QChar mark) {
    QString text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
    if (mark == '.') return text;
    // Starts at the second character and stops before the last, so both neighbours exist, also for
    // an empty or one-letter text. With a comma as mark "21.5" becomes "21,5", while a point after
    // a letter stays.
    for (qsizetype i = 1; i + 1 < text.size(); ++i)
        if (text[i] == '.' && text[i - 1].isDigit() && text[i + 1].isDigit()) text[i] = mark;
    return text;
}

}  // namespace

// InLocale replaces one character by one, so a locale whose mark is longer than that gets the
// point.
QChar LocaleDecimalMark() {
    const QString mark = QLocale().decimalPoint();
    return mark.size() == 1 ? mark[0] : QChar('.');
}

// Red is in the high byte of the three and blue in the low one: 0xFF8000 gives 255, 128, 0.
QColor FromRgbColour(RgbColour colour) {
    const std::uint32_t rgb = colour.rgb;
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

namespace {

// Everything of a cell but its text: the row's colour, the font, the alignment.
QVariant CellLook(const TextTable& table, int row, int role, const QFont& font) {
    // The row counts in the table's own order, so a sorted model translates its shown row before
    // calling.
    const auto r = static_cast<std::size_t>(row);
    switch (role) {
        case Qt::BackgroundRole:
            // A table may carry no colours, or fewer than it has rows; a row without one gets an
            // empty value, which leaves the background to the view.
            if (r < table.rowBackground.size())
                return QBrush(FromRgbColour(table.rowBackground[r]));
            return {};
        case Qt::ForegroundRole:
            // Once a table has row colours all its text is black, as the light text of a dark
            // palette could be unreadable on them.
            if (!table.rowBackground.empty()) return QBrush(Qt::black);
            return {};
        case Qt::FontRole:
            return font;
        case Qt::TextAlignmentRole:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

// "Humidity(%RH)" over two lines: "Humidity" above, "(%RH)" below.
QString UnitBelow(QString text) {
    // The break goes in front of a space that precedes the bracket, and the replace then drops
    // that space: "Mean CO2 (ppm)" becomes "Mean CO2" over "(ppm)". A text with no bracket, or one
    // that begins with it, is not split.
    const qsizetype bracket = text.indexOf('(');
    if (bracket > 0) text.insert(text[bracket - 1] == ' ' ? bracket - 1 : bracket, '\n');
    return text.replace("\n ", "\n");
}

// Shared by both models for their headers. Row headers and sections outside the table give an
// empty value, which turns into an empty string where a caller asks for text.
QVariant TitleData(const TextTable& table, int section, Qt::Orientation orientation, int role) {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(table.Columns()))
        return {};
    if (role == Qt::DisplayRole) return OnScreen(table.titles[static_cast<std::size_t>(section)]);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

}  // namespace

// The decimal mark is read again with each table, inside the reset, so views never draw the new
// cells with the old mark. A change of locale therefore shows with the next table set.
void TextTableModel::SetTable(TextTable table) {
    beginResetModel();
    table_ = std::move(table);
    decimalMark_ = LocaleDecimalMark();
    endResetModel();
}

// A valid parent is a cell, and cells have no children: zero rows and columns there keep the table
// flat for views that ask.
int TextTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.Rows());
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.Columns());
}

// The text is tried in a fixed order: a label column is translated, an ISO time takes the window's
// form, and the rest has its decimal mark changed. Time must come before the mark, as a date
// written with points, such as "05.01.26", would otherwise have them swapped.
QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (onPalette_ && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
        // A white row is the palette's own; a coloured one keeps its colour, with black text.
        const auto r = static_cast<std::size_t>(index.row());
        // An empty value leaves both background and text to the palette, so the two match. Rows
        // past the end of the colour list count as white.
        if (r >= table_.rowBackground.size() || table_.rowBackground[r] == RgbColour(0xFFFFFF))
            return {};
    }
    // The tooltip goes on with the display text; every other role concerns the cell's look alone.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return CellLook(table_, index.row(), role, font_);
    const std::string_view cell = table_.Cell(static_cast<std::size_t>(index.row()),
                                              static_cast<std::size_t>(index.column()));
    if (IsLabelColumn(index.column())) return OnScreen(std::string(cell));
    // A table's ISO time in the window's form; the date over its time where titles take two
    // lines too (a day with its weekday stays on one line).
    if (QString time = ShownIsoWallClock(cell, twoLines_ && role == Qt::DisplayRole);
        !time.isEmpty())
        return time;
    return InLocale(cell, decimalMark_);
}

// Takes precedence over the two-line titles in headerData: while it is on, a title breaks only at
// its bracket.
void TextTableModel::SetUnitsBelowTitles(bool below) {
    if (below == unitsBelow_) return;
    unitsBelow_ = below;
    // An empty table has no section to report, and its last section would be -1.
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TextTableModel::SetTitlesInTwoLines(bool two) {
    twoLines_ = two;
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Splits the translated title, so where it breaks depends on the language. A space in front of a
// bracket comes first: "Mean CO2 (ppm)" breaks there. Failing that, the space nearest the middle
// is taken, and a title with no space stays whole.
QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    QVariant title = TitleData(table_, section, orientation, role);
    if (twoLines_ && !unitsBelow_ && role == Qt::DisplayRole && orientation == Qt::Horizontal) {
        const QString text = title.toString();
        const qsizetype bracket = text.indexOf('(');
        qsizetype split = bracket > 0 && text[bracket - 1] == ' ' ? bracket - 1 : -1;
        if (split < 0) {
            constexpr qsizetype kShort = 10;  // a title this short stays on one line
            const qsizetype middle = text.size() / 2;
            // Steps outwards from the middle, right before left at equal distance. "Std.
            // deviation" has 14 characters and middle 7; nothing is found until d is 3, where
            // index 4 holds the space, giving "Std." over "deviation". "Minimum at", with 10
            // characters, is left alone.
            for (qsizetype d = 0; text.size() > kShort && d <= middle && split < 0; ++d) {
                // The bound is needed because d may reach middle, and for an even length middle +
                // d is then one past the end. On the left, index 0 is left out, so the first line
                // is not empty.
                if (middle + d < text.size() && text[middle + d] == ' ')
                    split = middle + d;
                else if (middle - d > 0 && text[middle - d] == ' ')
                    split = middle - d;
            }
        }
        return split > 0 ? QString(text).replace(split, 1, '\n') : text;
    }
    if (unitsBelow_ && role == Qt::DisplayRole) return UnitBelow(title.toString());
    return title;
}

// The sorting chosen earlier carries over to the new rows. Reorder has to run before the reset
// ends, as views then ask for cells, and the old order may name rows that no longer exist.
void RecordTableModel::SetRows(RecordRows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    decimalMark_ = LocaleDecimalMark();
    Reorder();
    endResetModel();
}

// Builds two maps: order_ leads from shown row to table row, shownOf_ back again. Both stay empty
// while the rows show in their own order, and TableRow and ShownRow then return the row they were
// given.
void RecordTableModel::Reorder() {
    order_.clear();
    shownOf_.clear();
    // No sort column, or Record or Time ascending, counts as the rows' own order, which spares the
    // sort and the maps.
    const bool ownOrder =
        sortColumn_ < 0 || ((sortColumn_ == kColRecord || sortColumn_ == kColTime) && !descending_);
    if (ownOrder || rows_.Rows() == 0) return;
    order_ = RecordOrder(rows_, sortColumn_, descending_);
    // RecordOrder has to name each row exactly once, or the writes below leave gaps or run out of
    // range. With order_ 2, 0, 1 the inverse becomes 1, 2, 0: table row 0 is shown in row 1.
    shownOf_.resize(order_.size());
    for (std::size_t shown = 0; shown < order_.size(); ++shown)
        shownOf_[static_cast<std::size_t>(order_[shown])] = static_cast<int>(shown);
}

// A row outside the map comes back unchanged, so -1 for "no row" stays -1.
int RecordTableModel::TableRow(int shownRow) const {
    if (order_.empty() || shownRow < 0 || shownRow >= static_cast<int>(order_.size()))
        return shownRow;
    return order_[static_cast<std::size_t>(shownRow)];
}

// The inverse of TableRow, for callers that hold a row of the table, as the time window does when
// it scrolls to its first record.
int RecordTableModel::ShownRow(int tableRow) const {
    if (shownOf_.empty() || tableRow < 0 || tableRow >= static_cast<int>(shownOf_.size()))
        return tableRow;
    return shownOf_[static_cast<std::size_t>(tableRow)];
}

// Only the maps change; the rows in rows_ stay where they are. The signal goes out before the
// persistent indexes are read, as views may make theirs in answer to it.
void RecordTableModel::sort(int column, Qt::SortOrder order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selection and the current row stay on their records.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> tableRows;
    tableRows.reserve(static_cast<std::size_t>(before.size()));
    // Has to use the old order, so it comes before Reorder. With order_ 2, 0, 1 an index on shown
    // row 0 is noted as record 2; back in the rows' own order it moves to shown row 2.
    for (const QModelIndex& index : before) tableRows.push_back(TableRow(index.row()));
    sortColumn_ = column;
    descending_ = order == Qt::DescendingOrder;
    Reorder();
    // Built in step with before, as changePersistentIndexList pairs the two lists by position. The
    // columns stay, since only rows move.
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k)
        after.push_back(
            index(ShownRow(tableRows[static_cast<std::size_t>(k)]), before[k].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.Rows());
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.Columns());
}

// The shown row becomes a table row first, so text and row colour come from the same record under
// any sorting.
QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = TableRow(index.row());
    if (role != Qt::DisplayRole) return CellLook(rows_.Frame(), row, role, font_);
    // Handed to Cell as its buffer and declared out here, so that it lives as long as the view in
    // cell is read.
    RecordRows::CellText text;
    const std::string_view cell =
        rows_.Cell(static_cast<std::size_t>(row), static_cast<std::size_t>(index.column()), text);
    if (timeInTwoLines_ && index.column() == kColTime) {
        QString shown = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
        // Breaks at the last space, the one before the time, so spaces within the date stay.
        if (const qsizetype space = shown.lastIndexOf(' '); space > 0) shown[space] = '\n';
        return shown;
    }
    return InLocale(cell, decimalMark_);
}

void RecordTableModel::SetTimeInTwoLines(bool two) {
    if (two == timeInTwoLines_) return;
    timeInTwoLines_ = two;
    // Only the Time column changes its text. Without rows there is no valid index to report.
    if (rowCount() > 0) emit dataChanged(index(0, kColTime), index(rowCount() - 1, kColTime));
}

void RecordTableModel::SetUnitsBelowTitles(bool below) {
    if (below == unitsBelow_) return;
    unitsBelow_ = below;
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// The caller picks the form, whatever unitsBelow_ says, so a title can also be had in the form the
// header is not showing. A column outside the table gives an empty text.
QString RecordTableModel::TitleText(int column, bool unitBelow) const {
    const QString title =
        TitleData(rows_.Frame(), column, Qt::Horizontal, Qt::DisplayRole).toString();
    return unitBelow ? UnitBelow(title) : title;
}

// Only the title's text depends on the unit setting; alignment and the other roles go straight to
// TitleData.
QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return TitleText(section, unitsBelow_);
    return TitleData(rows_.Frame(), section, orientation, role);
}

}  // namespace kelvo

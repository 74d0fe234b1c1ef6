// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "workbook.h"

#include <algorithm>
#include <charconv>

#include "tables/record_tables.h"

namespace kelvo {

namespace {

// Describes the export as sheets for the workbook writers, each with a name, titles, a type per
// column and a pointer to its rows. The dated form starts from the plain two sheets, retypes the
// time column and may add a stacked statistics sheet. Cell texts stay in the caller's tables,
// which must outlive the sheets. Types go by position, so this list must follow the record table's
// column order.
constexpr ColumnType kRecordColumnTypes[] = {
    ColumnType::Number, ColumnType::Text,   ColumnType::Number, ColumnType::Number,
    ColumnType::Number, ColumnType::Number, ColumnType::Text};

// Shows a date exactly as the record table's time text ("%d/%m/%y %H:%M:%S").
constexpr const char* kRecordDateFormat = "dd/mm/yy hh:mm:ss";

// The statistics table, an empty row, then the CO2 levels with their titles as a row.
TextTable StackStatistics(const TextTable& statistics, const TextTable& thresholds) {
    TextTable sheet;
    // The wider table sets the width, and shorter rows are filled with empty cells so that each
    // row has the same number: with widths 5 and 3, a threshold row ends in two empty cells.
    const std::size_t columns = std::max(statistics.Columns(), thresholds.Columns());
    sheet.titles = statistics.titles;
    sheet.titles.resize(columns);
    auto add = [&](auto cell, std::size_t count) {
        for (std::size_t c = 0; c < columns; ++c)
            sheet.cells.push_back(c < count ? cell(c) : std::string_view());
    };
    for (std::size_t r = 0; r < statistics.Rows(); ++r)
        add([&](std::size_t c) { return statistics.Cell(r, c); }, statistics.Columns());
    add([](std::size_t) { return std::string_view(); }, 0);
    add([&](std::size_t c) { return std::string_view(thresholds.titles[c]); },
        thresholds.Columns());
    for (std::size_t r = 0; r < thresholds.Rows(); ++r)
        add([&](std::size_t c) { return thresholds.Cell(r, c); }, thresholds.Columns());
    return sheet;
}

}  // namespace

std::vector<WorkbookSheet> ExportSheets(const TextTable& summary, const TextTable& records) {
    WorkbookSheet data{"Data Record", records.titles, {}, &records};
    for (std::size_t c = 0; c < records.Columns(); ++c)
        data.types.push_back(c < std::size(kRecordColumnTypes) ? kRecordColumnTypes[c]
                                                               : ColumnType::Text);
    WorkbookSheet parameters{"Parameters", summary.titles,
                             std::vector<ColumnType>(summary.Columns(), ColumnType::Text),
                             &summary};
    return {data, parameters};
}

std::vector<WorkbookSheet> ExportSheetsWithDates(const TextTable& summary, const TextTable& records,
                                                 const std::vector<std::uint32_t>& recordTimes,
                                                 const TextTable* statistics,
                                                 const TextTable* thresholds,
                                                 TextTable& statisticsSheet) {
    std::vector<WorkbookSheet> sheets = ExportSheets(summary, records);
    // This reference must not be used after the push_back below, which may move the sheets.
    WorkbookSheet& data = sheets.front();
    // Without exactly one time per row, the column keeps its listed type and the writers use its
    // text.
    if (recordTimes.size() == records.Rows() && data.types.size() > kColTime) {
        data.types[kColTime] = ColumnType::DateTime;
        data.rowTimes = &recordTimes;
        data.dateFormat = kRecordDateFormat;
    }
    if (statistics && thresholds) {
        // Filled in the caller's object because the sheet keeps a pointer to it; a local table
        // would be gone on return.
        statisticsSheet = StackStatistics(*statistics, *thresholds);
        sheets.push_back({"Statistics", statisticsSheet.titles,
                          std::vector<ColumnType>(statisticsSheet.Columns(), ColumnType::Auto),
                          &statisticsSheet});
    }
    return sheets;
}

bool ParseNumberCell(std::string_view text, double& value) {
    if (text.empty()) return false;
    // Locale-independent: the cells always use a point, whatever the desktop's locale.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12.5 ppm" stops at the space and gives false, though
    // `value` already holds 12.5. Callers must go by the result.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace kelvo

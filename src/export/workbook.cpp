#include "workbook.h"

#include <charconv>

namespace kelvo {

namespace {

constexpr ColumnType kRecordColumnTypes[] = {
    ColumnType::Number, ColumnType::Text,   ColumnType::Number, ColumnType::Number,
    ColumnType::Number, ColumnType::Number, ColumnType::Text};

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

bool ParseNumberCell(const std::string& text, double& value) {
    if (text.empty()) return false;
    // Locale-independent: the cells always use a point, whatever the desktop's locale.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace kelvo

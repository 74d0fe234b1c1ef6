#include "csv_export.h"

#include "core/calendar.h"
#include "core/safe_file.h"
#include "core/text_formats.h"
#include "tables/record_tables.h"
#include "workbook.h"

namespace kelvo {

namespace {

constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";
constexpr const char* kCsvTimeFormat = "%Y-%m-%d %H:%M:%S";

void AppendNumber(std::string& out, std::string_view text, CsvStyle style) {
    std::string number(text);
    for (char& c : number)
        if (c == '.') c = style.decimalMark;
    AppendCsvField(out, number);
}

}  // namespace

std::string BuildCsvExport(const TextTable& records, const std::vector<std::uint32_t>& times,
                           CsvStyle style) {
    const std::vector<ColumnType> types = ExportSheets({}, records).front().types;
    const std::size_t columns = records.Columns();
    const bool timed = times.size() == records.Rows();
    std::string out = kUtf8Bom;
    out.reserve(records.cells.size() * 8 + 256);
    for (std::size_t c = 0; c < columns; ++c) {
        AppendCsvField(out, c == kColTime && timed ? kCsvTimeTitle : records.titles[c]);
        out += c + 1 < columns ? style.separator : '\r';
    }
    out += '\n';
    for (std::size_t r = 0; r < records.Rows(); ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (c == kColTime && timed)
                out += FormatWallClock(times[r], kCsvTimeFormat);
            else if (types[c] == ColumnType::Number)
                AppendNumber(out, records.Cell(r, c), style);
            else
                AppendCsvField(out, records.Cell(r, c));
            out += c + 1 < columns ? style.separator : '\r';
        }
        out += '\n';
    }
    return out;
}

Result ExportToCsv(const std::string& path, const TextTable& records,
                   const std::vector<std::uint32_t>& times, CsvStyle style) {
    const std::string bytes = BuildCsvExport(records, times, style);
    return WriteFileSafely(path, bytes.data(), bytes.size());
}

}  // namespace kelvo

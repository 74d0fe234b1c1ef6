#include "csv_export.h"

#include "core/calendar.h"
#include "core/safe_file.h"
#include "tables/record_tables.h"
#include "workbook.h"

namespace kelvo {

namespace {

constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";
constexpr const char* kCsvTimeFormat = "%Y-%m-%d %H:%M:%S";

// Readers guess the separator, or offer several at once (LibreOffice splits at comma, semicolon
// and tab unless told otherwise): a field holding any of them is quoted, so "22,10" stays one.
constexpr std::string_view kQuoted = ",;\t\"\r\n";

void AppendField(std::string& out, std::string_view text) {
    if (text.find_first_of(kQuoted) == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendNumber(std::string& out, std::string_view text, CsvStyle style) {
    std::string number(text);
    for (char& c : number)
        if (c == '.') c = style.decimalMark;
    AppendField(out, number);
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
        AppendField(out, c == kColTime && timed ? kCsvTimeTitle : records.titles[c]);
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
                AppendField(out, records.Cell(r, c));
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

#include "text_export.h"

#include "core/safe_file.h"
#include "utf16.h"

namespace kelvo {

namespace {

constexpr std::size_t kTitleLimit = 127;
constexpr std::size_t kCellLimit = 49;

void Append(std::string& out, const std::u16string& text) {
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
}

void AppendTable(std::string& out, const TextTable& table, bool withTitles) {
    const std::size_t columns = table.Columns();
    if (withTitles) {
        std::u16string line;
        for (std::size_t c = 0; c < columns; ++c) {
            // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal + string".
            line += u'"';
            line += CutUtf16(Utf8ToUtf16(table.titles[c]), kTitleLimit);
            line += u'"';
            line += c + 1 < columns ? u"," : u"\r\n";
        }
        Append(out, line);
    }
    std::u16string line;
    for (std::size_t r = 0; r < table.Rows(); ++r) {
        line.clear();
        for (std::size_t c = 0; c < columns; ++c) {
            line += CutUtf16(Utf8ToUtf16(std::string(table.Cell(r, c))), kCellLimit);
            line += c + 1 < columns ? u"," : u"\r\n";
        }
        Append(out, line);
    }
}

}  // namespace

std::string BuildTextExport(const TextTable& summary, const TextTable& records) {
    std::string out = "\xFF\xFE";
    out.reserve(records.cells.size() * 16 + 1024);
    AppendTable(out, summary, false);
    AppendTable(out, records, true);
    return out;
}

Result ExportToText(const std::string& path, const TextTable& summary, const TextTable& records) {
    const std::string bytes = BuildTextExport(summary, records);
    return WriteFileSafely(path, bytes.data(), bytes.size());
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_export.h"

#include "core/safe_file.h"
#include "utf16.h"

namespace kelvo {

namespace {

// Turns the summary and record tables into comma-separated UTF-16LE text through a single row loop
// that hands each finished line to a sink. Each text goes from UTF-8 to UTF-16, is cut, joined
// into its line and then split into bytes. One route gathers the lines in a string and saves it in
// one go; the other passes them on while the record rows are still being read.
constexpr std::size_t kTitleLimit = 127;
constexpr std::size_t kCellLimit = 49;

void Append(std::string& out, const std::u16string& text) {
    for (char16_t c : text) {
        // The low byte goes first whatever the host's byte order: U+20AC becomes AC 20.
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
}

// The one writer of the text export's tables, over any table that gives titles and cells.
template <typename Title, typename Cell>
void EmitTable(std::size_t rows, std::size_t columns, bool withTitles, Title title, Cell cell,
               const LineSink& sink) {
    std::string bytes;
    if (withTitles) {
        std::u16string line;
        for (std::size_t c = 0; c < columns; ++c) {
            // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal + string".
            line += u'"';
            line += CutUtf16(Utf8ToUtf16(std::string(title(c))), kTitleLimit);
            line += u'"';
            // The last column ends the line: with three columns, two commas and then CR LF. With
            // no columns the line stays empty.
            line += c + 1 < columns ? u"," : u"\r\n";
        }
        Append(bytes, line);
        sink(bytes);
    }
    std::u16string line;
    for (std::size_t r = 0; r < rows; ++r) {
        line.clear();
        for (std::size_t c = 0; c < columns; ++c) {
            // Each cell is copied before the next one is asked for, so its view need last only
            // until then.
            line += CutUtf16(Utf8ToUtf16(std::string(cell(r, c))), kCellLimit);
            line += c + 1 < columns ? u"," : u"\r\n";
        }
        // The buffer is reused, and without this the title line or the previous row would go out
        // again. A sink must therefore take what it needs before it returns.
        bytes.clear();
        Append(bytes, line);
        sink(bytes);
    }
}

void EmitTable(const TextTable& table, bool withTitles, const LineSink& sink) {
    EmitTable(
        table.Rows(), table.Columns(), withTitles,
        [&](std::size_t c) { return std::string_view(table.titles[c]); },
        [&](std::size_t r, std::size_t c) { return table.Cell(r, c); }, sink);
}

// Neither byte is zero, so the mark keeps its full length as a C string.
constexpr const char* kUtf16Bom = "\xFF\xFE";

}  // namespace

std::string BuildTextExport(const TextTable& summary, const TextTable& records) {
    std::string out = kUtf16Bom;
    // Only an estimate, eight UTF-16 units a cell: 1000 cells reserve 17024 bytes. Longer text
    // just makes the string grow.
    out.reserve(records.cells.size() * 16 + 1024);
    const LineSink sink = [&out](std::string_view bytes) { out += bytes; };
    EmitTable(summary, false, sink);
    EmitTable(records, true, sink);
    return out;
}

void WriteTextExport(const TextTable& summary, const RecordRows& records, const LineSink& sink) {
    sink(kUtf16Bom);
    EmitTable(summary, false, sink);
    RecordRows::CellText text;
    EmitTable(
        records.Rows(), records.Columns(), true,
        [&](std::size_t c) { return std::string_view(records.Frame().titles[c]); },
        [&](std::size_t r, std::size_t c) { return records.Cell(r, c, text); }, sink);
}

Result ExportToText(const std::string& path, const TextTable& summary, const TextTable& records) {
    const std::string bytes = BuildTextExport(summary, records);
    return WriteFileSafely(path, bytes.data(), bytes.size());
}

}  // namespace kelvo

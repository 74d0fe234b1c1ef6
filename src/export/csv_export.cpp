// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "csv_export.h"

#include <algorithm>
#include <array>

#include "core/calendar.h"
#include "core/safe_file.h"
#include "core/text_formats.h"
#include "tables/record_tables.h"
#include "workbook.h"

namespace kelvo {

namespace {

// Turns a record table into CSV: a header line, then one line per row. BuildCsvExport and
// WriteCsvExport both hand EmitCsv small functions that fetch titles, cells and times; the first
// gathers the lines in one string, the second passes them on to the caller's sink as they are
// made. ExportToCsv builds the whole text before WriteFileSafely touches the target.
constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";
constexpr const char* kCsvTimeFormat = "%Y-%m-%d %H:%M:%S";

// A number as the table writes it, with the style's decimal mark, quoted as any field; the
// mark goes in without a string of its own.
void AppendNumber(std::string& out, std::string_view text, CsvStyle style) {
    // Text of up to 64 characters is converted on the stack; longer text takes the slower path
    // through a string. With a comma as the mark, 22.10 becomes 22,10 and AppendCsvField then puts
    // quotes around it.
    std::array<char, 64> marked;
    if (text.size() > marked.size()) {
        std::string number(text);
        std::replace(number.begin(), number.end(), '.', style.decimalMark);
        AppendCsvField(out, number);
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i)
        marked[i] = text[i] == '.' ? style.decimalMark : text[i];
    AppendCsvField(out, std::string_view(marked.data(), text.size()));
}

}  // namespace

namespace {

// The one writer of the CSV export, over any table that gives titles and cells: a line at a
// time into `sink`.
template <typename Title, typename Cell, typename Time>
void EmitCsv(std::size_t rows, std::size_t columns, const std::vector<ColumnType>& types,
             bool timed, Title title, Cell cell, Time time, CsvStyle style, const LineSink& sink) {
    // The byte order mark is part of the header line, so it reaches the sink once, ahead of the
    // first title.
    std::string line = style.byteOrderMark ? kUtf8Bom : "";
    for (std::size_t c = 0; c < columns; ++c) {
        AppendCsvField(line, c == kColTime && timed ? std::string_view(kCsvTimeTitle) : title(c));
        // The last column gets the carriage return in place of a separator, and the newline added
        // after the loop completes the CRLF.
        line += c + 1 < columns ? style.separator : '\r';
    }
    line += '\n';
    sink(line);
    WallClockText clock;
    for (std::size_t r = 0; r < rows; ++r) {
        // The same string is reused for each row, so a sink must use or copy the line before it
        // returns.
        line.clear();
        for (std::size_t c = 0; c < columns; ++c) {
            // Without times, this column falls through to the table's own title and cell text.
            if (c == kColTime && timed)
                line += FormatWallClock(time(r), kCsvTimeFormat, clock);
            else if (types[c] == ColumnType::Number)
                AppendNumber(line, cell(r, c), style);
            else
                AppendCsvField(line, cell(r, c));
            line += c + 1 < columns ? style.separator : '\r';
        }
        line += '\n';
        sink(line);
    }
}

}  // namespace

std::string BuildCsvExport(const TextTable& records, const std::vector<std::uint32_t>& times,
                           CsvStyle style) {
    // The types are indexed by the table's column numbers, so this sheet's columns must match the
    // table's in order and number.
    const std::vector<ColumnType> types = ExportSheets({}, records).front().types;
    std::string out;
    out.reserve(records.cells.size() * 8 + 256);
    // Times are used only if there is one for each row; otherwise time(r) is never called, which
    // keeps times[r] in range.
    EmitCsv(
        records.Rows(), records.Columns(), types, times.size() == records.Rows(),
        [&](std::size_t c) { return std::string_view(records.titles[c]); },
        [&](std::size_t r, std::size_t c) { return records.Cell(r, c); },
        [&](std::size_t r) { return times[r]; }, style,
        [&out](std::string_view line) { out += line; });
    return out;
}

void WriteCsvExport(const RecordRows& records, const DisplaySampleSet& set, CsvStyle style,
                    const LineSink& sink) {
    const std::vector<ColumnType> types = ExportSheets({}, records.Frame()).front().types;
    // One buffer serves all cells; EmitCsv appends each cell to the line before asking for the
    // next.
    RecordRows::CellText text;
    EmitCsv(
        records.Rows(), records.Columns(), types, true,
        [&](std::size_t c) { return std::string_view(records.Frame().titles[c]); },
        [&](std::size_t r, std::size_t c) { return records.Cell(r, c, text); },
        [&](std::size_t r) {
            // rowSample maps a table row to its index in set.samples, so the set must be the one
            // the rows were made from.
            return set.samples[static_cast<std::size_t>(records.Frame().rowSample[r])].time;
        },
        style, sink);
}

Result ExportToCsv(const std::string& path, const TextTable& records,
                   const std::vector<std::uint32_t>& times, CsvStyle style) {
    const std::string bytes = BuildCsvExport(records, times, style);
    return WriteFileSafely(path, bytes.data(), bytes.size());
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Any cell texts through the .xls writer, read back with an independent reader: every text
// cell must come back as written (cut to the workbook's limit).
#include <freexl.h>

#include <cstdint>
#include <string>

#include "export/utf16.h"
#include "export/workbook.h"
#include "export/xls_writer.h"
#include "fuzz_support.h"

namespace {

// Builds a one-sheet workbook from the input's texts, opens it with FreeXL through a memory file
// and compares the last column of each data row with the text cut to kWorkbookCellLimit.
// HasLoneSurrogate first makes sure the cut text is well-formed UTF-16; ToUtf8 then gives the
// bytes the reader should return.
std::string ToUtf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A surrogate pair becomes one code point, and ++i steps over its second unit: D83D DE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// True for a high surrogate with no low one right after it, or a low one with no high one before
// it. A proper pair is skipped whole, so that its second half is not taken for a lone one.
bool HasLoneSurrogate(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0xD800 && text[i] < 0xDC00) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] >= 0xE000) return true;
            ++i;
        } else if (text[i] >= 0xDC00 && text[i] < 0xE000) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvo;
    const std::vector<std::string> texts = fuzz::Texts(data, size);
    TextTable table;
    table.titles = {"Record", "Time", "Text"};
    for (const std::string& t : texts)
        for (std::string_view cell :
             {std::string_view("1"), std::string_view(t), std::string_view(t)})
            table.cells.push_back(cell);
    const std::vector<WorkbookSheet> sheets = {
        {"Data Record",
         table.titles,
         {ColumnType::Number, ColumnType::Text, ColumnType::Text},
         &table}};
    const std::string bytes = BuildXlsWorkbook(sheets);
    const fuzz::MemoryFile file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());

    const void* handle = nullptr;
    if (freexl_open(file.Path().c_str(), &handle) != FREEXL_OK) __builtin_trap();
    freexl_select_active_worksheet(handle, 0);
    unsigned int rows = 0;
    unsigned short columns = 0;
    freexl_worksheet_dimensions(handle, &rows, &columns);
    // One title row and one row for each text: input with two separators makes three texts and so
    // 4 rows.
    if (rows != texts.size() + 1 || columns != 3) __builtin_trap();
    // Row 0 holds the titles, so row r belongs to texts[r - 1].
    for (unsigned int r = 1; r < rows; ++r) {
        const std::u16string wide = CutUtf16(Utf8ToUtf16(texts[r - 1]), kWorkbookCellLimit);
        FreeXL_CellValue cell;
        freexl_get_cell_value(handle, r, 2, &cell);
        // An empty text is expected back as a null cell, not as an empty string, so there is no
        // text value to compare.
        if (wide.empty()) {
            if (cell.type != FREEXL_CELL_NULL) __builtin_trap();
            continue;
        }
        if (cell.type != FREEXL_CELL_SST_TEXT) __builtin_trap();
        if (HasLoneSurrogate(wide)) __builtin_trap();  // never written: no reader could decode it
        // The reader hands texts out as C strings: compare up to a NUL character.
        const std::u16string shown = wide.substr(0, wide.find(u'\0'));
        if (ToUtf8(shown) != cell.value.text_value) __builtin_trap();
    }
    freexl_close(handle);
    return 0;
}

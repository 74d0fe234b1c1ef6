// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Any cell texts through the text export: the bytes must decode to exactly the lines built
// from the cut cells, with one byte-order mark.
#include <cstdint>
#include <string>

#include "export/text_export.h"
#include "export/utf16.h"
#include "fuzz_support.h"

// Fills a summary and a records table with the input's texts, exports both, decodes the bytes by
// hand and compares them with lines assembled here. Only the cutting and the UTF-8 conversion are
// taken from the program.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvo;
    const std::vector<std::string> texts = fuzz::Texts(data, size);
    TextTable summary;
    summary.titles = {"Record Parameters", "Content"};
    TextTable records;
    // Texts returns at least one string, even for empty input, so front() is valid.
    records.titles = {texts.front(), "Time"};
    for (const std::string& t : texts) {
        for (std::string_view cell : {std::string_view(t), std::string_view("x")})
            summary.cells.push_back(cell);
        for (std::string_view cell : {std::string_view("1"), std::string_view(t)})
            records.cells.push_back(cell);
    }
    const std::string bytes = BuildTextExport(summary, records);
    if (bytes.size() % 2 != 0 || bytes.compare(0, 2, "\xFF\xFE") != 0) __builtin_trap();
    std::u16string decoded;
    // Starts after the mark and joins low byte first: 41 00 gives 0x0041. The uint8_t casts keep a
    // byte such as 0xFF from being sign-extended.
    for (std::size_t i = 2; i < bytes.size(); i += 2)
        decoded.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    std::u16string expected;
    // Summary rows come first, without their titles; a comma inside a text is expected as it is,
    // unquoted.
    for (const std::string& t : texts) expected += CutUtf16(Utf8ToUtf16(t), 49) + u",x\r\n";
    expected += u"\"" + CutUtf16(Utf8ToUtf16(texts.front()), 127) + u"\",\"Time\"\r\n";
    for (const std::string& t : texts) expected += u"1," + CutUtf16(Utf8ToUtf16(t), 49) + u"\r\n";
    if (decoded != expected) __builtin_trap();
    return 0;
}

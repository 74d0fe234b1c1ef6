// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "utf16.h"

#include "core/utf8.h"

namespace kelvo {

namespace {

// Converts UTF-8 to UTF-16 and shortens the result on whole characters. Code points from this
// value up take a surrogate pair, those below one unit.
constexpr char32_t kFirstSupplementary = 0x10000;

}  // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = NextUtf8(text, i);
        i += step.bytes;
        char32_t cp = step.codePoint;
        if (cp >= kFirstSupplementary) {
            // U+1F600 leaves 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00.
            cp -= kFirstSupplementary;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::size_t Utf16Units(char32_t codePoint) {
    return codePoint >= kFirstSupplementary ? 2 : 1;
}

std::u16string CutUtf16(std::u16string text, std::size_t units) {
    if (text.size() <= units) return text;
    // A high surrogate in the last kept place would lose its partner, so it goes too: a limit of
    // 49 may keep 48.
    if (units > 0 && text[units - 1] >= 0xD800 && text[units - 1] < 0xDC00) --units;
    text.resize(units);
    return text;
}

}  // namespace kelvo

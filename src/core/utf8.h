// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvo {

// One step of the one UTF-8 walker: the character at a byte offset and how many bytes it takes.
// A malformed byte is U+FFFD taking one byte; a sequence cut short by the end takes the rest.
struct Utf8Step {
    char32_t codePoint;
    std::size_t bytes;
};
inline constexpr char32_t kReplacementCharacter = 0xFFFD;
Utf8Step NextUtf8(std::string_view text, std::size_t at);

// Characters of a UTF-8 text, counted by the bytes that start one; on a terminal or in the
// chart's fixed-width font each takes one place.
std::size_t Utf8CharCount(const std::string& text);
// The first `count` characters, never splitting one.
std::string Utf8CutChars(const std::string& text, std::size_t count);
// At most `bytes` bytes of the text, never splitting a character.
std::string Utf8Prefix(const std::string& text, std::size_t bytes);

}  // namespace kelvo

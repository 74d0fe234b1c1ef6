// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "utf8.h"

namespace kelvo {

namespace {

// Decodes UTF-8 one step at a time and counts or cuts text by characters. NextUtf8 validates what
// it reads, while the counting and cutting functions only look for bytes that are not
// continuations, so they pass malformed text through unchanged.
bool StartsCharacter(unsigned char c) {
    return (c & 0xC0) != 0x80;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kSurrogateFirst = 0xD800, kSurrogateEnd = 0xE000;

}  // namespace

Utf8Step NextUtf8(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (c < 0x80) return {c, 1};
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return {kReplacementCharacter, 1};
    }
    if (at + extra >= text.size()) return {kReplacementCharacter, text.size() - at};  // cut short
    bool valid = true;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if (!IsContinuation(next)) valid = false;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogate halves and values past U+10FFFF are not characters.
    constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is refused. Only its
    // first byte is consumed, and the walk resumes at the next one.
    if (cp < kLeast[extra] || cp > kLastCodePoint || (cp >= kSurrogateFirst && cp < kSurrogateEnd))
        valid = false;
    if (!valid) return {kReplacementCharacter, 1};
    return {cp, extra + 1};
}

std::size_t Utf8CharCount(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += StartsCharacter(c) ? 1 : 0;
    return n;
}

std::string Utf8CutChars(const std::string& text, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (StartsCharacter(static_cast<unsigned char>(text[i]))) {
            if (chars == count) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

std::string Utf8Prefix(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[end] is the first byte left out; if it continues a character, the cut moves back to
    // that character's start. Cutting "aé" to 2 bytes gives "a".
    std::size_t end = bytes;
    while (end > 0 && !StartsCharacter(static_cast<unsigned char>(text[end]))) --end;
    return text.substr(0, end);
}

}  // namespace kelvo

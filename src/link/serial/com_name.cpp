// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "com_name.h"

#include <strings.h>

#include <cctype>

namespace kelvo {

namespace {
// Scans a text for its first "COM" and accumulates the digits right after it, under a lenient or a
// strict match chosen by the caller.
constexpr const char* kCom = "COM";
constexpr std::size_t kComLength = 3;
constexpr std::size_t kMaxDigits = 6;  // far past any COM number, short of overflow
}  // namespace

std::optional<int> ParseComName(const std::string& text, ComNameMatch match) {
    std::size_t at = std::string::npos;
    for (std::size_t i = 0; i + kComLength <= text.size(); ++i) {
        if (strncasecmp(text.c_str() + i, kCom, kComLength) == 0) {
            at = i;
            break;
        }
    }
    if (at == std::string::npos || (match == ComNameMatch::Whole && at != 0)) return std::nullopt;
    int number = 0;
    std::size_t digits = 0;
    for (std::size_t i = at + kComLength;
         i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Leading zeros count towards the limit, so "COM0000007" gives none.
        if (++digits > kMaxDigits) return std::nullopt;
        number = number * 10 + (text[i] - '0');
    }
    // "COM7x" fails here: 0 + 3 + 1 is 4, but the text has 5 characters. Plain "COM" fails for
    // lack of digits.
    if (match == ComNameMatch::Whole && (digits == 0 || at + kComLength + digits != text.size()))
        return std::nullopt;
    return number;
}

}  // namespace kelvo

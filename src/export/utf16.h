// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace kelvo {

// UTF-8 to UTF-16; a malformed byte becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
// UTF-16 units the code point takes.
std::size_t Utf16Units(char32_t codePoint);
// At most `units` UTF-16 units, never splitting a surrogate pair.
std::u16string CutUtf16(std::u16string text, std::size_t units);

}  // namespace kelvo

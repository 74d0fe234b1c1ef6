#pragma once

#include <cstddef>
#include <string>

namespace kelvo {

// Characters of a UTF-8 text, counted by the bytes that start one; on a terminal or in the
// chart's fixed-width font each takes one place.
std::size_t Utf8CharCount(const std::string& text);
// The first `count` characters, never splitting one.
std::string Utf8CutChars(const std::string& text, std::size_t count);
// At most `bytes` bytes of the text, never splitting a character.
std::string Utf8Prefix(const std::string& text, std::size_t bytes);

}  // namespace kelvo

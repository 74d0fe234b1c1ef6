#include "utf8.h"

namespace kelvo {

namespace {

bool StartsCharacter(unsigned char c) { return (c & 0xC0) != 0x80; }

}  // namespace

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
    std::size_t end = bytes;
    while (end > 0 && !StartsCharacter(static_cast<unsigned char>(text[end]))) --end;
    return text.substr(0, end);
}

}  // namespace kelvo

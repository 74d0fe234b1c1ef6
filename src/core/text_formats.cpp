// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_formats.h"

#include "json_writer.h"

#include <cstdio>

#include "utf8.h"

namespace kelvo {

namespace {

// Quotes CSV fields and JSON strings and fills numbered places in sentence templates. Each
// function works in one pass, and fields free of the characters listed here are copied unquoted.
constexpr std::string_view kCsvQuoted = ",;\t\"\r\n";

}  // namespace

void AppendCsvField(std::string& out, std::string_view text) {
    if (text.find_first_of(kCsvQuoted) == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string JsonQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    AppendJsonQuoted(out, text);
    return out;
}

std::string FillPlaces(std::string_view pattern, std::initializer_list<std::string> args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // Only one digit is read, so "%10" is place 1 followed by "0". Inserted values are not
        // scanned again: a "%2" inside an argument stays as text.
        if (pattern[i] == '%' && next >= '1' && next <= '9' &&
            static_cast<std::size_t>(next - '1') < args.size()) {
            out += *(args.begin() + (next - '1'));
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace kelvo

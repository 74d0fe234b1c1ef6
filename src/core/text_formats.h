// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The one way a field goes into CSV and a string into JSON, for every file and stream the
// program writes; and the one way a sentence's template takes its values.
namespace kelvo {

// Appends a CSV field. Readers guess the separator, or offer several at once (LibreOffice splits
// at comma, semicolon and tab unless told otherwise): a field holding any of them, a quote or a
// line break is quoted, its quotes doubled, so "22,10" stays one field.
void AppendCsvField(std::string& out, std::string_view text);

// A JSON string literal of `text`: quotes, backslashes and control characters escaped; a byte
// that is no part of a UTF-8 character becomes U+FFFD, so the result is always valid JSON.
std::string JsonQuoted(std::string_view text);

// A sentence's template ("%1 of %2 days") with %1 .. %9 filled in from `args`; a place with no
// value stays as written.
std::string FillPlaces(std::string_view pattern, std::initializer_list<std::string> args);

}  // namespace kelvo

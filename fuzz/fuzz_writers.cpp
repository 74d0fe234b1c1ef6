// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Any text through the CSV field rule, the JSON string writer and a line-protocol row: the CSV
// field reads back as the text, the JSON string is valid UTF-8 without raw control characters,
// and a line-protocol point is one line.
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/cli_output.h"
#include "core/text_formats.h"
#include "core/utf8.h"
#include "fuzz_support.h"

namespace {

// RFC 4180 reading of one field.
std::string ReadCsvField(const std::string& field) {
    if (field.empty() || field.front() != '"') return field;
    std::string text;
    for (std::size_t i = 1; i + 1 < field.size(); ++i) {
        if (field[i] == '"') ++i;  // a doubled quote
        text += field[i];
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvo;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string field;
    AppendCsvField(field, text);
    if (ReadCsvField(field) != text) __builtin_trap();

    const std::string json = JsonQuoted(text);
    for (std::size_t at = 0; at < json.size();) {
        const Utf8Step step = NextUtf8(json, at);
        if (step.codePoint < 0x20) __builtin_trap();
        if (step.codePoint == kReplacementCharacter && json.compare(at, 3, "\xEF\xBF\xBD") != 0)
            __builtin_trap();
        at += step.bytes;
    }

    static std::FILE* sink = std::fopen("/dev/null", "w");
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* out = ::open_memstream(&buffer, &length);
    {
        cli::RowWriter writer(out, cli::OutputFormat::Influx, {{"logger", text}});
        writer.Write({cli::NumberField("co2", "812"), cli::TextField(text, text)});
        writer.Finish();
    }
    std::fclose(out);
    const std::string line(buffer, length);
    std::free(buffer);
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) __builtin_trap();
    std::fputs(line.c_str(), sink);
    return 0;
}

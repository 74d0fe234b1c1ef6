// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "json_writer.h"

#include <charconv>
#include <cstdio>

#include "utf8.h"

namespace kelvo {

namespace {

// Builds JSON text by appending it to a caller's string. Whatever is written into a container, key
// or value, first passes through BeforeValue, which puts in the comma or line break due, unless a
// key has just been written. The stack empty_ carries the state: Open pushes a flag, Close pops
// it, and its size is the nesting depth. The caller pairs each Begin with its End and gives each
// key one value.
std::string_view KeyEnd(JsonLayout layout) {
    return layout == JsonLayout::Compact ? ":" : ": ";
}

// Bytes from 0x80 up are not plain, so they reach NextUtf8 and are checked. DEL (0x7F) is plain,
// since JSON lets it stand unescaped.
bool Plain(unsigned char c) {
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

}  // namespace

void AppendJsonQuoted(std::string& out, std::string_view text) {
    out += '"';
    std::size_t at = 0;
    while (at < text.size()) {
        // Runs of plain ASCII, the common case, go in whole.
        std::size_t run = at;
        while (run < text.size() && Plain(static_cast<unsigned char>(text[run]))) ++run;
        out.append(text, at, run - at);
        at = run;
        if (at >= text.size()) break;
        const Utf8Step step = NextUtf8(text, at);
        const char32_t c = step.codePoint;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else if (c == kReplacementCharacter) {
            // A U+FFFD that the text itself holds also lands here and comes out unchanged.
            out += "\xEF\xBF\xBD";  // U+FFFD
        } else {
            out.append(text, at, step.bytes);
        }
        // The step must cover at least one byte, or the loop would never end.
        at += step.bytes;
    }
    out += '"';
}

JsonKey::JsonKey(std::string_view name, JsonLayout layout) : name_(name) {
    AppendJsonQuoted(text_, name);
    text_ += KeyEnd(layout);
}

JsonWriter::JsonWriter(std::string& out, JsonLayout layout, int indentedLevels)
    : out_(out),
      layout_(layout),
      indentedLevels_(static_cast<std::size_t>(indentedLevels)),
      separator_(layout == JsonLayout::Compact ? "," : ", ") {}

// Depth 1 is the outermost container. With two indented levels, depths 1 and 2 get lines of their
// own and depth 3 stays on one line.
bool JsonWriter::Indents(std::size_t depth) const {
    return layout_ == JsonLayout::Indented && depth >= 1 && depth <= indentedLevels_;
}

void JsonWriter::BeforeMember() {
    // Outside any container there is nothing to separate.
    if (empty_.empty()) return;
    const bool first = empty_.back() != 0;
    empty_.back() = 0;
    if (layout_ != JsonLayout::Indented || !Indents(empty_.size())) {
        if (!first) out_ += separator_;
        return;
    }
    // A bare comma, not separator_, so no blank is left before the line break.
    if (!first) out_ += ',';
    out_ += '\n';
    out_.append(2 * empty_.size(), ' ');
}

void JsonWriter::Open(char bracket) {
    // Must come before the push: the bracket is a member of the parent, so the parent's flag
    // decides its comma.
    BeforeValue();
    out_ += bracket;
    empty_.push_back(1);
}

void JsonWriter::Close(char bracket) {
    // Flag and depth are read before the pop, while they still describe the container being
    // closed. An empty one closes on the same line, as {}; otherwise the bracket is indented one
    // level less than the members.
    const bool wasEmpty = empty_.empty() || empty_.back() != 0;
    const std::size_t depth = empty_.size();
    if (!empty_.empty()) empty_.pop_back();
    if (!wasEmpty && Indents(depth)) {
        out_ += '\n';
        out_.append(2 * (depth - 1), ' ');
    }
    out_ += bracket;
}

JsonWriter& JsonWriter::BeginObject() {
    Open('{');
    return *this;
}
JsonWriter& JsonWriter::EndObject() {
    Close('}');
    return *this;
}
JsonWriter& JsonWriter::BeginArray() {
    Open('[');
    return *this;
}
JsonWriter& JsonWriter::EndArray() {
    Close(']');
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    // The comma belongs before the key. Setting afterKey_ then keeps the value's own BeforeValue
    // from writing another.
    BeforeValue();
    AppendJsonQuoted(out_, key);
    out_ += KeyEnd(layout_);
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::Key(const JsonKey& key) {
    BeforeValue();
    out_ += key.Text();
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
    BeforeValue();
    AppendJsonQuoted(out_, text);
    return *this;
}

JsonWriter& JsonWriter::Number(std::string_view text) {
    BeforeValue();
    if (text.empty())
        out_.append("null", 4);
    else
        out_.append(text.data(), text.size());
    return *this;
}

JsonWriter& JsonWriter::Integer(long long value) {
    BeforeValue();
    // The longest value, the lowest long long, takes 20 characters with its sign, so to_chars has
    // room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    if (value)
        out_.append("true", 4);
    else
        out_.append("false", 5);
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::Raw(std::string_view json) {
    BeforeValue();
    out_ += json;
    return *this;
}

}  // namespace kelvo

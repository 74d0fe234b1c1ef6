// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>
#include <vector>

// The one way the program writes JSON: into a string, member by member, the writer keeping the
// commas and the nesting. A key that recurs in every row is quoted once, as a JsonKey.
namespace kelvo {

// How members are laid out.
enum class JsonLayout {
    Compact,   // {"a":1,"b":[2,3]}
    Spaced,    // {"a": 1, "b": [2, 3]}
    Indented,  // members of the outer levels on lines of their own, two spaces a level
};

// A key quoted, with what follows it, once for all the rows that use it.
class JsonKey {
public:
    JsonKey(std::string_view name, JsonLayout layout);
    const std::string& Name() const { return name_; }
    const std::string& Text() const { return text_; }

private:
    std::string name_;
    std::string text_;  // "name": (or "name":)
};

class JsonWriter {
public:
    // Appends to `out`. With Indented, containers nested deeper than `indentedLevels` are Spaced.
    explicit JsonWriter(std::string& out, JsonLayout layout = JsonLayout::Spaced,
                        int indentedLevels = 2);

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& Key(const JsonKey& key);  // made with this writer's layout
    JsonWriter& String(std::string_view text);
    // A number as written ("22.10"); "" is null.
    JsonWriter& Number(std::string_view text);
    JsonWriter& Integer(long long value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    // A value that is JSON already.
    JsonWriter& Raw(std::string_view json);

    JsonLayout Layout() const { return layout_; }

private:
    void BeforeValue() {
        if (afterKey_)
            afterKey_ = false;
        else
            BeforeMember();
    }
    void BeforeMember();
    void Open(char bracket);
    void Close(char bracket);
    bool Indents(std::size_t depth) const;

    std::string& out_;
    JsonLayout layout_;
    std::size_t indentedLevels_;
    std::vector<char> empty_;     // per open container: nothing written in it yet
    std::string_view separator_;  // between the members of a container not indented
    bool afterKey_ = false;
};

// Appends `text` as a JSON string literal: quotes, backslashes and control characters escaped;
// a byte that is no part of a UTF-8 character becomes U+FFFD, so the result is always valid.
void AppendJsonQuoted(std::string& out, std::string_view text);

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "core/json_writer.h"
#include "core/text_formats.h"

namespace kelvo {
namespace {

// Compares, case by case, the exact text that AppendCsvField adds to an empty string and that
// JsonQuoted returns. A CSV field holding a comma, semicolon, tab, quote or line break is wrapped
// in quotes with inner quotes doubled; an empty one stays bare.
TEST(TextFormats, CsvFieldsQuotedWhereAReaderWouldSplitThem) {
    struct Case {
        const char* text;
        const char* field;
    } cases[] = {
        {"812", "812"},
        {"22,10", "\"22,10\""},
        {"a;b", "\"a;b\""},
        {"a\tb", "\"a\tb\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendCsvField(out, c.text);
        EXPECT_EQ(out, c.field) << c.text;
    }
}

TEST(TextFormats, JsonStringsAreAlwaysValid) {
    struct Case {
        std::string text;
        std::string json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"tab\there\n", "\"tab\\u0009here\\u000a\""},
        {"Büro 2", "\"Büro 2\""},
        {"bad\xff"
         "byte",
         "\"bad\xEF\xBF\xBD"
         "byte\""},
        {"cut\xC3", "\"cut\xEF\xBF\xBD\""},
        {"over\xC0\xAF", "\"over\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonQuoted(c.text), c.json) << c.text;
}

// A template's places take their values in any order; a percent sign that is no place stays.
// One document in each layout: commas and nesting kept by the writer, empty containers closed
// where they open, a key made once the same as one quoted each time.
TEST(TextFormats, JsonWriterLayouts) {
    struct Case {
        JsonLayout layout;
        const char* expected;
    } cases[] = {
        {JsonLayout::Compact, R"({"a":1,"b":[2,"x\"y"],"c":{},"d":[],"e":null,"f":true})"},
        {JsonLayout::Spaced,
         R"({"a": 1, "b": [2, "x\"y"], "c": {}, "d": [], "e": null, "f": true})"},
        {JsonLayout::Indented,
         "{\n  \"a\": 1,\n  \"b\": [\n    2,\n    \"x\\\"y\"\n  ],\n  \"c\": {},\n  "
         "\"d\": [],\n  \"e\": null,\n  \"f\": true\n}"},
    };
    for (const auto& c : cases) {
        std::string out;
        JsonWriter json(out, c.layout);
        const JsonKey a("a", c.layout);
        json.BeginObject().Key(a).Integer(1).Key("b").BeginArray().Number("2").String("x\"y");
        json.EndArray().Key("c").BeginObject().EndObject().Key("d").BeginArray().EndArray();
        json.Key("e").Number("").Key("f").Bool(true).EndObject();
        EXPECT_EQ(out, c.expected);
    }
}

TEST(TextFormats, TemplatesTakeTheirValues) {
    EXPECT_EQ(FillPlaces("%1 of %2 days", {"3", "5"}), "3 of 5 days");
    EXPECT_EQ(FillPlaces("%2 rooms of %1 fail.", {"4", "2"}), "2 rooms of 4 fail.");
    EXPECT_EQ(FillPlaces("100.0 % within", {}), "100.0 % within");
    EXPECT_EQ(FillPlaces("%3 left as written, %1 kept", {"a"}), "%3 left as written, a kept");
    EXPECT_EQ(FillPlaces("ends in %", {"x"}), "ends in %");
    EXPECT_EQ(FillPlaces("%1%1", {"%2"}), "%2%2");  // a value is never read as a place
}

}  // namespace
}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/clock_zone.h"
#include "core/json_writer.h"
#include "output_forms.h"
#include "tables/display_samples.h"

// The machine forms' rows: one value per field, written as CSV, JSON, NDJSON or line protocol by
// one writer, a row at a time.
namespace kelvo {

// One value of an output row. Times are the logger's wall clock (calendar seconds), and once
// placed in a zone carry their offset and real instant too.
struct OutputField {
    enum Kind { Number, Integer, Text, Bool, Null, Time };
    std::string key;
    Kind kind = Text;
    std::string text;          // Number and Integer as written, Text as it is
    std::uint32_t time = 0;    // Time
    bool flag = false;         // Bool
    bool placed = false;       // Time: `offset` and `instant` known
    int offset = 0;            // seconds east of UTC
    std::int64_t instant = 0;  // Unix seconds
};
using OutputRow = std::vector<OutputField>;

OutputField NumberField(std::string key, std::string_view number);  // "" gives null
OutputField IntegerField(std::string key, long long value);
OutputField TextField(std::string key, std::string text);
OutputField BoolField(std::string key, bool value);
OutputField TimeField(std::string key, std::uint32_t seconds);
// Sets a Number field to MachineNumber(number); "" gives null.
void SetNumber(OutputField& field, std::string_view number);
// A number's text as a machine form gives it: "-0.00" (the table's text for a value just below
// zero) loses its sign, as a database's numeric has none at zero.
std::string_view MachineNumber(std::string_view number);
// A record's derived channels, after its own: "absolute_humidity" (g/m³) and "vpd" (kPa).
void AppendDerivedFields(OutputRow& row, const DisplaySample& sample);
// The same fields of a row made by AppendDerivedFields, from `at`, set for another sample.
void SetDerivedFields(OutputRow& row, std::size_t at, const DisplaySample& sample);

// Gives a row's time fields a known instant (its offset is the wall time's distance from it).
void PlaceAt(OutputRow& row, std::int64_t instant);
// The times of a row that stand alone (a minimum's time, a start time), each with its own offset
// (ClockZone::OffsetOf), the instant where it has one. Without a zone it does nothing.
void PlaceLoneTimes(OutputRow& row, const ClockZone* zone);

// "2026-01-05T08:00:00": ISO 8601 without a zone; with its offset once placed.
std::string IsoTime(std::uint32_t seconds);
// The same as a JSON string, quotes included, into `text`; the date is worked out only when the
// day differs from the last one this text was given.
class IsoTimeText {
public:
    std::string_view Quoted(std::uint32_t seconds, bool placed, int offset);

private:
    std::int64_t day_ = -1;
    char text_[40] = {};
    std::size_t size_ = 0;
};
std::string IsoTime(const OutputField& time);
// A row as one JSON object, spaced.
std::string JsonObject(const OutputRow& row);
void AppendJsonObject(JsonWriter& json, const OutputRow& row);

// Rows one at a time, so that memory stays flat however many rows there are: CSV (RFC 4180,
// titles from the first row's keys), one JSON array, one JSON object per line, or line protocol
// (measurement "kelvo", the tags given, the row's placed Time field as its time, the other
// numbers as fields). Rows of one shape share their quoted keys. Finish closes what the form
// needs closed (a JSON array).
class RowWriter {
public:
    RowWriter(std::FILE* out, OutputForm form,
              const std::vector<std::pair<std::string, std::string>>& tags = {});
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;
    void Write(const OutputRow& row);
    // A row of the JSON forms written member by member by `fill` (a JsonWriter& taker), for rows
    // made straight from their source; the other forms take no such row.
    template <class Fill>
    void WriteObject(Fill fill) {
        if (form_ != OutputForm::Json && form_ != OutputForm::Ndjson) return;
        if (form_ == OutputForm::Json) pending_ += rows_ ? ",\n  " : "[\n  ";
        JsonWriter json(pending_);
        fill(json);
        if (form_ == OutputForm::Ndjson) pending_ += '\n';
        Wrote();
    }
    // `shape`: a row whose keys title a CSV that got no row.
    void Finish(const OutputRow& shape = {});

private:
    void Wrote();
    void Flush();
    void AppendJsonRow(const OutputRow& row);
    std::FILE* out_;
    OutputForm form_;
    std::string influxHead_;
    std::string pending_;        // written in blocks
    std::vector<JsonKey> keys_;  // the last row's keys, quoted
    long long rows_ = 0;
};

// Whole lists of rows in the same forms.
void WriteRows(std::FILE* out, OutputForm form, const std::vector<OutputRow>& rows,
               const std::vector<std::pair<std::string, std::string>>& tags = {});

}  // namespace kelvo

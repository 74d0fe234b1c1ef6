// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output_rows.h"

#include <algorithm>
#include <cstring>

#include "core/calendar.h"
#include "core/text_formats.h"
#include "tables/derived_channels.h"
#include "tables/record_tables.h"
#include "tables/statistics.h"

namespace kelvo {

namespace {

// Makes typed fields, places their times in a zone and writes rows of them in the machine forms. A
// row is built with the field makers, its times are then placed by PlaceAt or PlaceLoneTimes, and
// it goes to a RowWriter. The writer gathers text in pending_ and writes it out in blocks; its row
// count decides whether titles, an opening bracket or a comma is due. Finish comes after the last
// row, since it closes a JSON array and titles an empty CSV.
constexpr const char* kIsoPattern = "%Y-%m-%dT%H:%M:%S";
// Rows gather to about this many bytes before they are written.
constexpr std::size_t kBlockBytes = 1 << 16;

// The CSV text of a field: a null becomes an empty field, while numbers and text pass as they are
// and get their quoting from AppendCsvField.
std::string PlainText(const OutputField& field) {
    switch (field.kind) {
        case OutputField::Time:
            return IsoTime(field);
        case OutputField::Bool:
            return field.flag ? "true" : "false";
        case OutputField::Null:
            return "";
        default:
            return field.text;
    }
}

// Line protocol escapes: commas, equals signs, spaces and backslashes in tags and keys.
std::string InfluxKey(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Line protocol has no escape for a line break, a tab or another control character:
        // each becomes a space, escaped as one.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
        if (c == ',' || c == '=' || c == ' ' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Adds one line of head, fields and time: an integer co2 of 412 at instant 600 gives
// "kelvo,logger=A co2=412i 600000000000".
void AppendInfluxLine(std::string& line, const std::string& head, const OutputRow& row) {
    std::string fields;
    long long when = 0;
    bool timed = false;
    for (const OutputField& f : row) {
        // The first placed Time field becomes the line's timestamp. Time fields before it are
        // dropped here, and later ones fall through to the last branch below and are dropped
        // there.
        if (f.kind == OutputField::Time && !timed) {
            when = f.instant;
            timed = f.placed;
            continue;
        }
        std::string value;
        if (f.kind == OutputField::Number)
            value = f.text;
        else if (f.kind == OutputField::Integer)
            value = f.text + "i";
        else if (f.kind == OutputField::Bool)
            value = f.flag ? "true" : "false";
        else if (f.kind == OutputField::Text)
            value = JsonQuoted(f.text);
        else
            continue;  // a missing value is no field
        if (!fields.empty()) fields += ',';
        fields += InfluxKey(f.key);
        fields += '=';
        fields += value;
    }
    // Line protocol has no line without a field, so a row of nulls and times adds nothing.
    if (fields.empty()) return;
    line += head;
    line += ' ';
    line += fields;
    if (timed) {
        line += ' ';
        line += std::to_string(when);
        // Nine zeros turn whole seconds into nanoseconds, line protocol's default precision. A row
        // without a placed time carries no timestamp.
        line += "000000000";
    }
    line += '\n';
}

void AppendCsvTitles(std::string& text, const OutputRow& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i) text += ',';
        AppendCsvField(text, row[i].key);
    }
    text += "\r\n";
}

void AppendValue(JsonWriter& json, const OutputField& f) {
    switch (f.kind) {
        case OutputField::Number:
        case OutputField::Integer:
            json.Number(f.text);
            break;
        case OutputField::Null:
            json.Null();
            break;
        case OutputField::Bool:
            json.Bool(f.flag);
            break;
        case OutputField::Time: {
            // The quoted view points into this local, so it must be used before the case ends.
            IsoTimeText text;
            json.Raw(text.Quoted(f.time, f.placed, f.offset));
            break;
        }
        case OutputField::Text:
            json.String(f.text);
            break;
    }
}

}  // namespace

// Drops the minus when only zeros and decimal marks follow: "-0.00" becomes "0.00", "-0.05" keeps
// its sign, and a lone "-" is left alone. The result is a view into the caller's text and lives no
// longer than that.
std::string_view MachineNumber(std::string_view number) {
    if (number.size() > 1 && number[0] == '-' &&
        number.find_first_not_of("0.,", 1) == std::string_view::npos)
        number.remove_prefix(1);
    return number;
}

// Sets kind as well as text, so a reused field can go from null to a number and back.
void SetNumber(OutputField& field, std::string_view number) {
    number = MachineNumber(number);
    field.kind = number.empty() ? OutputField::Null : OutputField::Number;
    field.text.assign(number);
}

OutputField NumberField(std::string key, std::string_view number) {
    OutputField field;
    field.key = std::move(key);
    SetNumber(field, number);
    return field;
}
OutputField IntegerField(std::string key, long long value) {
    OutputField field;
    field.key = std::move(key);
    field.kind = OutputField::Integer;
    field.text = std::to_string(value);
    return field;
}
// The kind is left at its default, which is Text.
OutputField TextField(std::string key, std::string text) {
    OutputField field;
    field.key = std::move(key);
    field.text = std::move(text);
    return field;
}
OutputField BoolField(std::string key, bool value) {
    OutputField field;
    field.key = std::move(key);
    field.kind = OutputField::Bool;
    field.flag = value;
    return field;
}
OutputField TimeField(std::string key, std::uint32_t seconds) {
    OutputField field;
    field.key = std::move(key);
    field.kind = OutputField::Time;
    field.time = seconds;
    return field;
}

// Puts in null fields for the keys first and lets SetDerivedFields fill them, so new and reused
// rows get their values the same way.
void AppendDerivedFields(OutputRow& row, const DisplaySample& sample) {
    const std::size_t at = row.size();
    for (const char* key : kDerivedKeys) row.push_back(NumberField(key, ""));
    SetDerivedFields(row, at, sample);
}

// Fills row[at] and row[at + 1] without a bounds check; at must be the row's size before
// AppendDerivedFields was called. The keys stay as they are.
void SetDerivedFields(OutputRow& row, std::size_t at, const DisplaySample& sample) {
    // Shared by both numbers: SetNumber copies the first into its field before the second is
    // formatted.
    FixedText text;
    const DerivedValues derived = DerivedOf(sample.temperature, sample.humidity);
    SetNumber(row[at], FormatFixed(derived.absoluteHumidity, kDerivedDecimals[0], text));
    SetNumber(row[at + 1], FormatFixed(derived.vapourPressureDeficit, kDerivedDecimals[1], text));
}

// Gives the same instant to every Time field of the row, replacing an earlier placing.
void PlaceAt(OutputRow& row, std::int64_t instant) {
    for (OutputField& f : row)
        if (f.kind == OutputField::Time) {
            f.instant = instant;
            // A wall time of 1003600 with instant 1000000 gives 3600, one hour east of UTC.
            f.offset = static_cast<int>(static_cast<std::int64_t>(f.time) - instant);
            f.placed = true;
        }
}

void PlaceLoneTimes(OutputRow& row, const ClockZone* zone) {
    if (!zone) return;
    // Fields already placed are skipped, so after PlaceAt this changes nothing. A time for which
    // the zone gives no offset stays unplaced and is written without one.
    for (OutputField& f : row)
        if (f.kind == OutputField::Time && !f.placed && zone->OffsetOf(f.time, f.offset)) {
            f.instant = static_cast<std::int64_t>(f.time) - f.offset;
            f.placed = true;
        }
}

std::string IsoTime(std::uint32_t seconds) {
    return FormatWallClock(seconds, kIsoPattern);
}

// Returns a view into text_, which the next call overwrites. The opening quote and the date are
// kept between calls; what follows them is written afresh each time.
std::string_view IsoTimeText::Quoted(std::uint32_t seconds, bool placed, int offset) {
    // Digits, dashes and colons: nothing to escape.
    const std::int64_t day = seconds / 86400;
    // day_ starts at -1, which no unsigned time can give, so the first call fills in the date.
    if (day != day_) {
        WallClockText date;
        const std::string_view wall = FormatWallClock(seconds, "%Y-%m-%dT", date);
        text_[0] = '"';
        // Leaves 15 bytes behind the longest date: 8 for the time, 1 for the closing quote and 6
        // for the offset.
        const std::size_t n = std::min(wall.size(), sizeof text_ - 16);
        std::memcpy(text_ + 1, wall.data(), n);
        size_ = 1 + n;
        day_ = day;
    }
    // 29105 seconds into the day give 8, 5 and 5, written as 08:05:05.
    const unsigned inDay = seconds % 86400;
    const unsigned parts[] = {inDay / 3600, inDay / 60 % 60, inDay % 60};
    std::size_t n = size_;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i) text_[n++] = ':';
        text_[n++] = static_cast<char>('0' + parts[i] / 10);
        text_[n++] = static_cast<char>('0' + parts[i] % 10);
    }
    if (placed) {
        const std::string zone = OffsetText(offset);
        // Cut to the room left, with one byte held back for the closing quote.
        const std::size_t z = std::min(zone.size(), sizeof text_ - n - 1);
        std::memcpy(text_ + n, zone.data(), z);
        n += z;
    }
    text_[n++] = '"';
    return {text_, n};
}

std::string IsoTime(const OutputField& time) {
    return time.placed ? IsoTime(time.time) + OffsetText(time.offset) : IsoTime(time.time);
}

void AppendJsonObject(JsonWriter& json, const OutputRow& row) {
    json.BeginObject();
    for (const OutputField& f : row) {
        json.Key(f.key);
        AppendValue(json, f);
    }
    json.EndObject();
}

std::string JsonObject(const OutputRow& row) {
    std::string out;
    JsonWriter json(out);
    AppendJsonObject(json, row);
    return out;
}

RowWriter::RowWriter(std::FILE* out, OutputForm form,
                     const std::vector<std::pair<std::string, std::string>>& tags)
    : out_(out), form_(form) {
    if (form_ != OutputForm::Influx) return;
    influxHead_ = "kelvo";
    for (const auto& [key, value] : tags) {
        influxHead_ += ',';
        influxHead_ += InfluxKey(key);
        influxHead_ += '=';
        influxHead_ += InfluxKey(value);
    }
}

// Writes what is still pending but closes nothing: a JSON array gets its bracket from Finish.
// After Finish there is nothing left to write.
RowWriter::~RowWriter() {
    Flush();
}

void RowWriter::Flush() {
    if (!pending_.empty()) std::fwrite(pending_.data(), 1, pending_.size(), out_);
    pending_.clear();
}

void RowWriter::AppendJsonRow(const OutputRow& row) {
    // The keys are quoted once for all rows of one shape.
    bool same = keys_.size() == row.size();
    // Names are compared in order, so the same keys in another order count as a new shape.
    for (std::size_t i = 0; same && i < row.size(); ++i) same = keys_[i].Name() == row[i].key;
    if (!same) {
        keys_.clear();
        for (const OutputField& f : row) keys_.emplace_back(f.key, JsonLayout::Spaced);
    }
    // Writes straight onto the end of pending_, which spares a string per row.
    JsonWriter json(pending_);
    json.BeginObject();
    for (std::size_t i = 0; i < row.size(); ++i) {
        json.Key(keys_[i]);
        AppendValue(json, row[i]);
    }
    json.EndObject();
}

void RowWriter::Write(const OutputRow& row) {
    switch (form_) {
        case OutputForm::Csv:
            // The titles come from the first row and the values go by position, so later rows must
            // have the same fields in the same order.
            if (rows_ == 0) AppendCsvTitles(pending_, row);
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i) pending_ += ',';
                AppendCsvField(pending_, PlainText(row[i]));
            }
            pending_ += "\r\n";
            break;
        case OutputForm::Json:
            // The separator goes before a row, since the writer cannot know whether another will
            // follow.
            pending_ += rows_ ? ",\n  " : "[\n  ";
            AppendJsonRow(row);
            break;
        case OutputForm::Ndjson:
            AppendJsonRow(row);
            pending_ += '\n';
            break;
        case OutputForm::Influx:
            AppendInfluxLine(pending_, influxHead_, row);
            break;
        default:
            // Leaves before Wrote, so a row that was not written is not counted.
            return;  // no machine form
    }
    Wrote();
}

// Counts the row after its text is added: Write tests rows_ for the first row before this. Blocks
// are cut between rows, so a flush from here ends on a whole row.
void RowWriter::Wrote() {
    ++rows_;
    if (pending_.size() >= kBlockBytes) Flush();
}

void RowWriter::Finish(const OutputRow& shape) {
    // With no rows the opening bracket was not written either, so both brackets come from here.
    if (form_ == OutputForm::Json) pending_ += rows_ ? "\n]\n" : "[]\n";
    // An empty result is still a table with its titles.
    if (form_ == OutputForm::Csv && rows_ == 0 && !shape.empty()) AppendCsvTitles(pending_, shape);
    Flush();
}

// Passes no shape to Finish, so an empty list gives "[]" as JSON and nothing at all as CSV.
void WriteRows(std::FILE* out, OutputForm form, const std::vector<OutputRow>& rows,
               const std::vector<std::pair<std::string, std::string>>& tags) {
    RowWriter writer(out, form, tags);
    for (const OutputRow& row : rows) writer.Write(row);
    writer.Finish();
}

}  // namespace kelvo

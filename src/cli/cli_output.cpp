// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli_output.h"

#include "core/text_formats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "core/calendar.h"
#include "core/paths.h"
#include "core/utf8.h"
#include "tables/derived_channels.h"
#include "tables/record_tables.h"
#include "tables/statistics.h"

namespace kelvo::cli {

std::string WithControlsEscaped(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

namespace {

std::string Formatted(const char* format, std::va_list args) {
    std::va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

}  // namespace

void Say(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string text = WithControlsEscaped(Formatted(format, args));
    va_end(args);
    if (text.rfind("kelvo-cli", 0) != 0) std::fputs("kelvo-cli: ", stderr);
    std::fputs(text.c_str(), stderr);
}

bool RefuseTerminalForBinary(const char* command, const char* form) {
    if (::isatty(STDOUT_FILENO) == 0) return false;
    Say("kelvo-cli %s: %s is not for a terminal: redirect standard output or name a file with -o\n",
        command, form);
    return true;
}

void SayFault(const char* command, const std::string& what, const char* failed,
              const std::string& why) {
    std::string line = "kelvo-cli: ";
    if (command && *command) (line += command) += ": ";
    ((line += what) += ": ") += failed;
    if (!why.empty()) (line += ": ") += why;
    line += '\n';
    std::fputs(WithControlsEscaped(line).c_str(), stderr);
}

void SayMore(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fputs(WithControlsEscaped(Formatted(format, args)).c_str(), stderr);
    va_end(args);
}

namespace {

const char* const kFormatNames[] = {"table", "csv", "json", "ndjson", "influx"};

const char* FormatName(OutputFormat format) {
    return kFormatNames[static_cast<int>(format)];
}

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

}  // namespace

void PrintAligned(const TextTable& table, bool withTitles) {
    std::vector<std::size_t> widths(table.Columns(), 0);
    for (std::size_t c = 0; c < table.Columns(); ++c) {
        if (withTitles) widths[c] = Utf8CharCount(table.titles[c]);
        for (std::size_t r = 0; r < table.Rows(); ++r)
            widths[c] = std::max(widths[c], Utf8CharCount(std::string(table.Cell(r, c))));
    }
    auto line = [&](auto cell) {
        std::string text;
        for (std::size_t c = 0; c < table.Columns(); ++c) {
            const std::string value(cell(c));
            text += value;
            if (c + 1 < table.Columns())
                text += std::string(widths[c] - Utf8CharCount(value) + 2, ' ');
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        std::puts(text.c_str());
    };
    if (withTitles) line([&](std::size_t c) { return std::string_view(table.titles[c]); });
    for (std::size_t r = 0; r < table.Rows(); ++r)
        line([&](std::size_t c) { return table.Cell(r, c); });
}

OutputField NumberField(std::string key, std::string number) {
    // "-0.00" is the table's text for a value just below zero; a machine form gives the number,
    // which has no sign at zero (as a database's numeric has none).
    if (number.size() > 1 && number[0] == '-' &&
        number.find_first_not_of("0.,", 1) == std::string::npos)
        number.erase(0, 1);
    OutputField field;
    field.key = std::move(key);
    field.kind = number.empty() ? OutputField::Null : OutputField::Number;
    field.text = std::move(number);
    return field;
}
OutputField IntegerField(std::string key, long long value) {
    OutputField field;
    field.key = std::move(key);
    field.kind = OutputField::Integer;
    field.text = std::to_string(value);
    return field;
}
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

void AppendDerivedFields(OutputRow& row, const DisplaySample& sample) {
    row.push_back(NumberField(
        kDerivedKeys[0],
        FormatFixed(AbsoluteHumidity(sample.temperature, sample.humidity), kDerivedDecimals[0])));
    row.push_back(NumberField(
        kDerivedKeys[1], FormatFixed(VapourPressureDeficit(sample.temperature, sample.humidity),
                                     kDerivedDecimals[1])));
}

const OptionSpec kFromOption{"from", "T",
                             "the first time, \"YYYY-MM-DD HH:MM:SS\" on the logger's clock"};
const OptionSpec kToOption{"to", "T", "the last time (inclusive)"};

bool ParseLoggerTime(const std::string& text, std::uint32_t& seconds) {
    const auto parsed = ParseWallClock(text);
    if (parsed) seconds = *parsed;
    return parsed.has_value();
}

bool TimeBounds(const ParsedArgs& args, const char* command, std::uint32_t& from,
                std::uint32_t& to) {
    from = 0;
    to = 0xFFFFFFFF;
    for (const auto& [name, bound] : {std::pair{"from", &from}, std::pair{"to", &to}}) {
        if (!args.Has(name)) continue;
        if (!ParseLoggerTime(args.Value(name), *bound)) {
            Say("kelvo-cli %s: --%s takes \"YYYY-MM-DD HH:MM:SS\" on the logger's "
                "clock, not '%s'\n",
                command, name, args.Value(name).c_str());
            return false;
        }
    }
    if (from > to) {
        Say("kelvo-cli %s: --from is after --to\n", command);
        return false;
    }
    return true;
}

OptionSpec FormatOption(const char* valueName) {
    return {"format", valueName, "the output's form (the first is the default)"};
}

bool ChooseOutput(const ParsedArgs& args, const char* command,
                  const std::vector<OutputFormat>& allowed, OutputChoice& choice,
                  const std::string& knownZone) {
    const std::string name = args.Value("format", FormatName(allowed.front()));
    bool found = false;
    std::string names;
    for (OutputFormat format : allowed) {
        if (!names.empty()) names += ", ";
        names += FormatName(format);
        if (name == FormatName(format)) {
            choice.format = format;
            found = true;
        }
    }
    if (!found) {
        Say("kelvo-cli %s: --format is one of %s\n", command, names.c_str());
        return false;
    }
    const std::string zone = args.Has("tz") ? args.Value("tz") : knownZone;
    if (!zone.empty()) {
        Result why;
        if (!ClockZone::Parse(zone, choice.zone, why)) {
            Say("kelvo-cli %s: %s\n", command, why.Reason().c_str());
            return false;
        }
        choice.hasZone = true;
    }
    if (choice.format == OutputFormat::Influx && !choice.hasZone) {
        Say("kelvo-cli %s: --format influx needs --tz ZONE (such as Europe/Berlin or "
            "+01:00): the logger's clock has no zone of its own\n",
            command);
        return false;
    }
    return true;
}

namespace {

// Said after a refusal: how to get the rows all the same.
constexpr const char* kWallClockInstead =
    " (without a zone, leaving out --tz or giving --tz '' where the archive knows one, the "
    "times are written as the logger's wall clock)";

}  // namespace

TimePlacer::TimePlacer(const OutputChoice& choice)
    : active_(choice.hasZone), placer_(choice.zone, false) {}

bool TimePlacer::Place(OutputRow& row, const char* command) {
    if (!active_) return true;
    for (OutputField& f : row) {
        if (f.kind != OutputField::Time) continue;
        if (const Result placed = placer_.Place(f.time, f.instant, f.offset); !placed) {
            Say("kelvo-cli %s: %s%s\n", command, placed.Reason().c_str(), kWallClockInstead);
            return false;
        }
        f.placed = true;
    }
    return true;
}

bool PlaceSamples(const OutputChoice& choice, DisplaySampleSet& set, const char* command) {
    set.instants.clear();
    if (!choice.hasZone) return true;
    WallClockPlacer placer(choice.zone, false);
    std::vector<std::int64_t> instants(set.samples.size());
    int offset = 0;
    for (std::size_t i = 0; i < instants.size(); ++i)
        if (const Result placed = placer.Place(set.samples[i].time, instants[i], offset); !placed) {
            Say("kelvo-cli %s: %s%s\n", command, placed.Reason().c_str(), kWallClockInstead);
            return false;
        }
    set.instants = std::move(instants);
    return true;
}

void PlaceAt(OutputRow& row, std::int64_t instant) {
    for (OutputField& f : row)
        if (f.kind == OutputField::Time) {
            f.instant = instant;
            f.offset = static_cast<int>(static_cast<std::int64_t>(f.time) - instant);
            f.placed = true;
        }
}

void PlaceLoneTimes(OutputRow& row, const OutputChoice& choice) {
    if (!choice.hasZone) return;
    for (OutputField& f : row)
        if (f.kind == OutputField::Time && !f.placed && choice.zone.OffsetOf(f.time, f.offset)) {
            f.instant = static_cast<std::int64_t>(f.time) - f.offset;
            f.placed = true;
        }
}

bool TimePlacer::Place(std::vector<OutputRow>& rows, const char* command) {
    for (OutputRow& row : rows)
        if (!Place(row, command)) return false;
    return true;
}

std::string IsoTime(std::uint32_t seconds) {
    return FormatWallClock(seconds, "%Y-%m-%dT%H:%M:%S");
}

std::string IsoTime(const OutputField& time) {
    return time.placed ? IsoTime(time.time) + OffsetText(time.offset) : IsoTime(time.time);
}

std::string JsonObject(const OutputRow& row) {
    std::string out = "{";
    for (std::size_t i = 0; i < row.size(); ++i) {
        const OutputField& f = row[i];
        if (i) out += ", ";
        out += JsonQuoted(f.key);
        out += ": ";
        switch (f.kind) {
            case OutputField::Number:
            case OutputField::Integer:
                out += f.text;
                break;
            case OutputField::Null:
                out += "null";
                break;
            case OutputField::Bool:
                out += f.flag ? "true" : "false";
                break;
            case OutputField::Time:
                out += JsonQuoted(IsoTime(f));
                break;
            case OutputField::Text:
                out += JsonQuoted(f.text);
                break;
        }
    }
    return out + "}";
}

namespace {

std::string InfluxLine(const std::string& head, const OutputRow& row) {
    std::string fields;
    long long when = 0;
    bool timed = false;
    for (const OutputField& f : row) {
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
    if (fields.empty()) return {};
    std::string line = head;
    line += ' ';
    line += fields;
    if (timed) {
        line += ' ';
        line += std::to_string(when);
        line += "000000000";
    }
    line += '\n';
    return line;
}

}  // namespace

RowWriter::RowWriter(std::FILE* out, OutputFormat format,
                     const std::vector<std::pair<std::string, std::string>>& tags)
    : out_(out), format_(format) {
    if (format_ != OutputFormat::Influx) return;
    influxHead_ = "kelvo";
    for (const auto& [key, value] : tags) {
        influxHead_ += ',';
        influxHead_ += InfluxKey(key);
        influxHead_ += '=';
        influxHead_ += InfluxKey(value);
    }
}

void RowWriter::Write(const OutputRow& row) {
    std::string text;
    switch (format_) {
        case OutputFormat::Csv:
            if (rows_ == 0) {
                for (std::size_t i = 0; i < row.size(); ++i) {
                    if (i) text += ',';
                    AppendCsvField(text, row[i].key);
                }
                text += "\r\n";
            }
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i) text += ',';
                AppendCsvField(text, PlainText(row[i]));
            }
            text += "\r\n";
            break;
        case OutputFormat::Json:
            text = rows_ ? ",\n  " : "[\n  ";
            text += JsonObject(row);
            break;
        case OutputFormat::Ndjson:
            text = JsonObject(row) + "\n";
            break;
        case OutputFormat::Influx:
            text = InfluxLine(influxHead_, row);
            break;
        case OutputFormat::Table:
            return;
    }
    std::fwrite(text.data(), 1, text.size(), out_);
    ++rows_;
}

void RowWriter::Finish(const OutputRow& shape) {
    if (format_ == OutputFormat::Json) std::fputs(rows_ ? "\n]\n" : "[]\n", out_);
    // An empty result is still a table with its titles.
    if (format_ == OutputFormat::Csv && rows_ == 0 && !shape.empty()) {
        std::string text;
        for (std::size_t i = 0; i < shape.size(); ++i) {
            if (i) text += ',';
            AppendCsvField(text, shape[i].key);
        }
        text += "\r\n";
        std::fwrite(text.data(), 1, text.size(), out_);
    }
}

namespace {

void WriteAll(std::FILE* out, OutputFormat format, const std::vector<OutputRow>& rows,
              const std::vector<std::pair<std::string, std::string>>& tags = {}) {
    RowWriter writer(out, format, tags);
    for (const OutputRow& row : rows) writer.Write(row);
    writer.Finish();
}

}  // namespace

void WriteCsv(std::FILE* out, const std::vector<OutputRow>& rows) {
    WriteAll(out, OutputFormat::Csv, rows);
}

void WriteJsonArray(std::FILE* out, const std::vector<OutputRow>& rows) {
    WriteAll(out, OutputFormat::Json, rows);
}

void WriteNdjson(std::FILE* out, const std::vector<OutputRow>& rows) {
    WriteAll(out, OutputFormat::Ndjson, rows);
}

void WriteInflux(std::FILE* out, const std::vector<OutputRow>& rows,
                 const std::vector<std::pair<std::string, std::string>>& tags) {
    WriteAll(out, OutputFormat::Influx, rows, tags);
}

bool RowSink::Open(const std::string& output) {
    if (output == "-") {
        out_ = stdout;
        return true;
    }
    if (const Result created = file_.Create(output); !created) return Fail(output, created);
    // Rows go through stdio onto the temporary file; the commit renames it whole.
    const int fd = ::open(file_.TempPath().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    out_ = fd < 0 ? nullptr : ::fdopen(fd, "w");
    path_ = output;
    if (!out_ && fd >= 0) ::close(fd);
    return out_ != nullptr || Fail(output, Result::SystemError(errno));
}

bool RowSink::Close() {
    // stdio keeps a write that failed mid-way (a full disk) only in the stream's error flag:
    // the close alone may still say all went well.
    if (out_ == stdout) return FinishStandardOutput("") == kExitOk;
    const bool failedBefore = std::ferror(out_) != 0;
    const int error = errno;
    const bool closed = std::fclose(out_) == 0;
    out_ = nullptr;
    const int reason = failedBefore ? error : errno;
    if (failedBefore || !closed) file_.Fail(Result::SystemError(reason ? reason : EIO));
    if (const Result committed = file_.Commit(); !committed) return Fail(path_, committed);
    return true;
}

void RowSink::Abandon() {
    if (out_ && out_ != stdout) std::fclose(out_);
    out_ = nullptr;
    file_.Abandon();
}

bool RowSink::Fail(const std::string& path, const Result& why) {
    SayFault(nullptr, path, "export failed", why.Reason());
    return false;
}

int CheckOutput(const char* command, const std::string& output,
                const std::vector<std::string>& inputs, const std::vector<OutputForm>& forms) {
    if (output == "-") return kExitOk;
    // A name without an ending of ours is the command's first form (text where it writes text).
    const OutputForm form = NamedOutputForm(output).value_or(forms.front());
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) {
        std::string endings;
        for (const OutputForm f : forms) {
            if (!endings.empty()) endings += ", ";
            endings += OutputFormEnding(f);
        }
        Say("kelvo-cli %s: %s: %s does not write %s files; it writes %s\n", command, output.c_str(),
            command, OutputFormEnding(form), endings.c_str());
        return kExitUsage;
    }
    if (const Result allowed = CheckOutputAgainstInputs(output, inputs, form); !allowed) {
        Say("kelvo-cli %s: %s: refused, nothing written: %s\n", command, output.c_str(),
            allowed.Reason().c_str());
        return kExitFailure;
    }
    return kExitOk;
}

TemporaryFolder::~TemporaryFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool TemporaryFolder::Make() {
    path_ = MakeTemporaryFolder("kelvo");
    return !path_.empty();
}

Result CopyToStandardOutput(const std::string& path) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Result::SystemError(errno);
    // Straight to the descriptor, past stdio, so that a failure keeps its cause.
    int writeError = std::fflush(stdout) == 0 ? 0 : errno;
    char buffer[65536];
    ssize_t got = 0;
    while (!writeError && (got = ::read(in, buffer, sizeof buffer)) > 0) {
        if (const Result written =
                kelvo::WriteAll(STDOUT_FILENO, buffer, static_cast<std::size_t>(got));
            !written)
            writeError = written.error ? written.error : EIO;
    }
    const int readError = got < 0 ? errno : 0;
    ::close(in);
    if (writeError) {
        FinishStandardOutput("report", writeError);
        return Result::Failure("Standard output could not be written", writeError);
    }
    if (readError) return Result::SystemError(readError);
    return Result::Ok();
}

namespace {
bool gStandardOutputFailureSaid = false;
}  // namespace

int FinishStandardOutput(const char* command, int knownError) {
    errno = 0;
    if (!knownError && std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitOk;
    const int error = knownError ? knownError : errno ? errno : EIO;
    if (!gStandardOutputFailureSaid)
        Say("kelvo-cli%s%s: cannot write to standard output: %s\n", *command ? " " : "", command,
            std::strerror(error));
    gStandardOutputFailureSaid = true;
    return kExitFailure;
}

bool StandardOutputFailureSaid() {
    return gStandardOutputFailureSaid;
}

}  // namespace kelvo::cli

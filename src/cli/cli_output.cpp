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

// Carries a command's messages to standard error and its results to standard output or a file.
// Messages are formatted first and escaped afterwards, so control characters in a file or logger
// name show as text. A command settles form and zone with ChooseOutput, and TimePlacer or
// PlaceSamples then puts its times into that zone. A RowSink is opened before rows are written and
// then closed or abandoned; a file takes its name only at the commit in Close. Failures of
// standard output meet in FinishStandardOutput, whose flag keeps the same failure from being said
// twice.
std::string WithControlsEscaped(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Through a signed char a UTF-8 byte such as 0xC3 would be negative, pass the test for
        // values below 0x20 and be escaped; as an unsigned char it is copied through.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) {
            // Four characters and the closing NUL: the byte 0x1B becomes \x1B.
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

// Formats in two passes: the first only measures, the second writes. The measuring pass uses up
// its argument list, so it works on a copy and leaves `args` for the second. An empty result and a
// formatting error both give an empty string.
std::string Formatted(const char* format, std::va_list args) {
    std::va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    if (size <= 0) return {};
    // One byte more than the text, because vsnprintf also writes a closing NUL; the resize below
    // drops it again.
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
    // The name is added only where the text does not begin with it, so callers may write
    // "kelvo-cli show: ..." themselves without having it doubled.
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

namespace {}  // namespace

// Measures every column first and pads afterwards. Widths count UTF-8 characters, not bytes, or a
// cell with an umlaut would push the next column out of line. In a column 5 wide, "CO2" is
// followed by 5 - 3 + 2 = 4 spaces; spaces at the end of a line are trimmed.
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

const OptionSpec kFromOption{"from", "T",
                             "the first time, \"YYYY-MM-DD HH:MM:SS\" on the logger's clock"};
const OptionSpec kToOption{"to", "T", "the last time (inclusive)"};

// Leaves `seconds` as it was when the text is not a time.
bool ParseLoggerTime(const std::string& text, std::uint32_t& seconds) {
    const auto parsed = ParseWallClock(text);
    if (parsed) seconds = *parsed;
    return parsed.has_value();
}

bool TimeBounds(const ParsedArgs& args, const char* command, std::uint32_t& from,
                std::uint32_t& to) {
    // These defaults are the open ends: 0 and the largest 32-bit time stay in place for a bound
    // that is not given, so the order check below holds for one bound alone.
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
                  const std::vector<OutputForm>& allowed, OutputChoice& choice,
                  const std::string& knownZone) {
    // Without --format the word of the first allowed form is looked up like a typed one, so the
    // loop also sets the default. The loop does not stop at a match, since `names` has to be
    // complete for the message.
    const std::string name = args.Value("format", Describe(allowed.front()).word);
    bool found = false;
    std::string names;
    for (OutputForm format : allowed) {
        if (!names.empty()) names += ", ";
        names += Describe(format).word;
        if (name == Describe(format).word) {
            choice.format = format;
            found = true;
        }
    }
    if (!found) {
        Say("kelvo-cli %s: --format is one of %s\n", command, names.c_str());
        return false;
    }
    // The test is whether --tz was given, not whether it has a value: --tz '' therefore sets aside
    // the zone the archive knows and leaves the times on the wall clock.
    const std::string zone = args.Has("tz") ? args.Value("tz") : knownZone;
    if (!zone.empty()) {
        Result why;
        if (!ClockZone::Parse(zone, choice.zone, why)) {
            Say("kelvo-cli %s: %s\n", command, why.Reason().c_str());
            return false;
        }
        choice.hasZone = true;
    }
    if ((choice.format == OutputForm::Influx || choice.format == OutputForm::OpenMetrics) &&
        !choice.hasZone) {
        Say("kelvo-cli %s: --format %s needs --tz ZONE (such as Europe/Berlin or "
            "+01:00): the logger's clock has no zone of its own\n",
            command, Describe(choice.format).word);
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

// Fills in the instant and offset of the row's time fields. The placer is kept from call to call,
// so rows must come in their output order through one TimePlacer, also when they arrive in pages.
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
    // Placed into a list of its own and moved into the set only when every sample has its place;
    // after a refusal set.instants is empty, not half filled.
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

void PlaceLoneTimes(OutputRow& row, const OutputChoice& choice) {
    PlaceLoneTimes(row, choice.hasZone ? &choice.zone : nullptr);
}

bool TimePlacer::Place(std::vector<OutputRow>& rows, const char* command) {
    for (OutputRow& row : rows)
        if (!Place(row, command)) return false;
    return true;
}

bool RowSink::Open(const std::string& output) {
    if (output == "-") {
        out_ = stdout;
        return true;
    }
    if (const Result created = file_.Create(output); !created) return Fail(output, created);
    // Rows go through stdio onto the temporary file; the commit renames it whole.
    const int fd = ::open(file_.TempPath().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // When fdopen fails the descriptor still belongs to this function and is closed below; once it
    // succeeds, fclose closes both.
    out_ = fd < 0 ? nullptr : ::fdopen(fd, "w");
    path_ = output;
    if (!out_ && fd >= 0) ::close(fd);
    return out_ != nullptr || Fail(output, Result::SystemError(errno));
}

bool RowSink::Close() {
    // stdio keeps a write that failed mid-way (a full disk) only in the stream's error flag:
    // the close alone may still say all went well.
    if (out_ == stdout) return FinishStandardOutput("") == kExitOk;
    // The error flag and errno are read before fclose, which can change errno.
    const bool failedBefore = std::ferror(out_) != 0;
    const int error = errno;
    const bool closed = std::fclose(out_) == 0;
    out_ = nullptr;
    const int reason = failedBefore ? error : errno;
    // The fault is handed to the file before the commit, so that a short file does not replace a
    // good one. EIO stands in where no cause was left in errno.
    if (failedBefore || !closed) file_.Fail(Result::SystemError(reason ? reason : EIO));
    if (const Result committed = file_.Commit(); !committed) return Fail(path_, committed);
    return true;
}

void RowSink::Abandon() {
    // Standard output belongs to the whole program and is left open; only a stream opened by Open
    // is closed.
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
    const OutputForm form = FormOfName(output).value_or(forms.front());
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) {
        Say("kelvo-cli %s: %s: %s does not write %s files; it writes %s\n", command, output.c_str(),
            command, Describe(form).ending, FormEndings(forms).c_str());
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
    // The overload with an error code is used so that a folder that cannot be removed does not
    // throw out of a destructor.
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
    // Saved before the close, which may change errno.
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
    // Cleared so that a value left by an earlier call is not named as the cause; if the stream's
    // error flag is set but flushing leaves no errno, EIO is reported.
    errno = 0;
    if (!knownError && std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitOk;
    const int error = knownError ? knownError : errno ? errno : EIO;
    if (!gStandardOutputFailureSaid)
        Say("kelvo-cli%s%s: cannot write to standard output: %s\n", *command ? " " : "", command,
            std::strerror(error));
    // A later check, such as the one main() makes, still returns the failure but no longer repeats
    // the message.
    gStandardOutputFailureSaid = true;
    return kExitFailure;
}

bool StandardOutputFailureSaid() {
    return gStandardOutputFailureSaid;
}

}  // namespace kelvo::cli

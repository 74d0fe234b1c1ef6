// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_formats.h"

#include "cli_args.h"
#include "core/clock_zone.h"
#include "core/result.h"
#include "core/safe_file.h"
#include "export/output_forms.h"
#include "export/output_rows.h"
#include "tables/display_samples.h"
#include "tables/text_table.h"

namespace kelvo::cli {

// A message on standard error. It starts with the program's name (unless it names the command
// already), and control characters, such as an escape sequence in a file or logger name, show as
// \xNN instead of reaching the terminal. SayMore goes on the same message.
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SayMore(const char* format, ...) __attribute__((format(printf, 1, 2)));
// True, after saying so, when standard output is a terminal: a binary form (a record file, a PDF)
// is for a pipe or a file, never for the screen.
bool RefuseTerminalForBinary(const char* command, const char* form);
// A fault with a file or the archive, in one line: "kelvo-cli: COMMAND: WHAT: FAILED: WHY"
// (no command part where `command` is null, no reason where `why` is empty).
void SayFault(const char* command, const std::string& what, const char* failed,
              const std::string& why);
std::string WithControlsEscaped(std::string_view text);

// A table as aligned columns of text, with or without its titles.
void PrintAligned(const TextTable& table, bool withTitles);

// The machine-readable forms of a command's output, beside its aligned table.
inline const std::vector<OutputForm> kAllFormats{
    OutputForm::Table, OutputForm::Csv, OutputForm::Json, OutputForm::Ndjson, OutputForm::Influx};

// --from T and --to T: "YYYY-MM-DD HH:MM:SS" on the logger's clock, both inclusive; a bound not
// given leaves that end open. False after saying what is wrong.
bool TimeBounds(const ParsedArgs& args, const char* command, std::uint32_t& from,
                std::uint32_t& to);
// "YYYY-MM-DD HH:MM:SS" on the logger's clock, checked to be a real time.
bool ParseLoggerTime(const std::string& text, std::uint32_t& seconds);
extern const OptionSpec kFromOption;
extern const OptionSpec kToOption;

// Where streamed rows go: standard output, or a file written whole or not at all.
class RowSink {
public:
    bool Open(const std::string& output);
    std::FILE* Out() const { return out_; }
    // Commits the file; false after saying why (a write that failed mid-way included).
    bool Close();
    void Abandon();

private:
    bool Fail(const std::string& path, const Result& why);
    SafeFile file_;
    std::string path_;
    std::FILE* out_ = nullptr;
};

// A private folder for a file that goes to standard output once whole; removed with what it
// holds.
class TemporaryFolder {
public:
    TemporaryFolder() = default;
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    bool Make();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Flushes standard output; when it fails (a full disk, a closed pipe) says so once, with the
// cause, and returns kExitFailure. main() checks again after every command.
int FinishStandardOutput(const char* command, int knownError = 0);
bool StandardOutputFailureSaid();

// Copies a file to standard output; the failure of either side is the result.
Result CopyToStandardOutput(const std::string& path);

// Checks -o before anything is written: its ending names one of the `forms` the command writes
// (else a usage error; a name with no ending of ours stands for the first form), and it would not
// destroy an input (CheckOutputAgainstInputs). Returns kExitOk, or the exit code after saying why.
// "-" is standard output and always passes.
int CheckOutput(const char* command, const std::string& output,
                const std::vector<std::string>& inputs, const std::vector<OutputForm>& forms);

// The --format option: the formats a command takes, the first being the default.
OptionSpec FormatOption(const char* valueName);
inline const OptionSpec kTzOption{
    "tz", "ZONE",
    "the zone or offset of the logger's clock (Europe/Berlin, +01:00, UTC):\n"
    "                          times then carry their offset; --format influx needs one"};

// Reads --format and --tz or says what is wrong (false: exit 2). `knownZone` is the logger's own
// zone where the archive keeps one: --tz overrides it.
struct OutputChoice {
    OutputForm format = OutputForm::Table;
    bool hasZone = false;
    ClockZone zone;
};
bool ChooseOutput(const ParsedArgs& args, const char* command,
                  const std::vector<OutputForm>& allowed, OutputChoice& choice,
                  const std::string& knownZone = {});

// Places each row's times in the chosen zone, in row order (a repeated hour resolved by that
// order); false after saying which time cannot be placed. Two records on one instant are refused
// in every form, never written twice or merged. Without a zone it does nothing.
class TimePlacer {
public:
    explicit TimePlacer(const OutputChoice& choice);
    bool Place(std::vector<OutputRow>& rows, const char* command);
    bool Place(OutputRow& row, const char* command);

private:
    bool active_;
    WallClockPlacer placer_;
};

// The instants of every sample of a download (set.instants), placed in the download's own order
// before any part of it is taken, so that rows of a part (alarm records, a time window) get the
// instants the whole download gives them. The same refusals as TimePlacer; without a zone it
// places nothing.
bool PlaceSamples(const OutputChoice& choice, DisplaySampleSet& set, const char* command);

// The times of a row that stand alone (a minimum's time, a start time), each with its own offset
// (ClockZone::OffsetOf), the instant where it has one. Without a zone it does nothing.
void PlaceLoneTimes(OutputRow& row, const OutputChoice& choice);

}  // namespace kelvo::cli

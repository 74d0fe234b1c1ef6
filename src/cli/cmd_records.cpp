// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Commands on record files: show, export, stats, report and assess; and the profiles.
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "alarm_output.h"
#include "assess/profile.h"
#include "assess_output.h"
#include "calibration_output.h"
#include "cli_commands.h"
#include "cli_output.h"
#include "core/calendar.h"
#include "core/paths.h"
#include "core/record_file.h"
#include "core/utf8.h"
#include "export/exporter.h"
#include "export/record_output.h"
#include "export/text_export.h"
#include "health/sensor_health.h"
#include "health_output.h"
#include "report/report_module.h"
#include "report_output.h"
#include "settings/locale_conventions.h"
#include "settings/record_folder.h"
#include "settings/settings.h"
#include "stats_output.h"
#include "tables/record_tables.h"
#include "tables/statistics.h"

namespace kelvo::cli {

namespace {

const OptionSpec kAlarmsOption{"alarms", nullptr,
                               "only the alarm records (CO2 above the alarm value)"};
const OptionSpec kFahrenheitOption{"fahrenheit", nullptr, "temperatures in degrees Fahrenheit"};

// The time window of --from and --to; false after saying what is wrong with it.
// An end left open is, once the file is read, its earliest or latest record's time: documents
// state the period they hold, not the end of the clock.
struct SampleWindow {
    // Both ends belong to the window, as the messages below put it: at or after, at or before. The
    // two values count only when `given` is set.
    std::uint32_t from = 0, to = 0;
    // True when at least one end was named. When false, LoadSamples keeps the whole file and
    // leaves from and to as they are.
    bool given = false;
    // Set for an end that was not named, and so both are true when no window was given at all.
    // They tell LoadSamples which end it may move to the records' own times.
    bool openFrom = false, openTo = false;
};
// Runs before the file is read, so a mistyped time is reported without waiting for the records.
// The open ends still hold what TimeBounds gave them until LoadSamples closes them.
bool WindowOf(const ParsedArgs& args, const char* command, SampleWindow& window) {
    window.given = args.Has("from") || args.Has("to");
    window.openFrom = !args.Has("from");
    window.openTo = !args.Has("to");
    return TimeBounds(args, command, window.from, window.to);
}

// The file's records as the record view shows them, within the window; false after saying why
// not.
bool LoadSamples(const std::string& path, SampleWindow& window, DisplaySampleSet& samples,
                 int* fileRecords = nullptr, const OutputChoice* placeBy = nullptr,
                 const char* command = "") {
    // The raw set is needed only until ConvertRecordSet has made the samples, and is freed when
    // the function returns.
    auto set = std::make_unique<RecordSet>();
    RecordCounts counts;
    const Result read = path == "-" ? ReadRecordStream(STDIN_FILENO, set.get(), &counts)
                                    : ReadRecordFile(path, set.get(), &counts);
    // Only a failed read ends here. A file with fewer records than it should have goes on below
    // with a note, and the command can still succeed.
    if (!read) {
        SayFault(command, path, "cannot be opened", read.Reason());
        return false;
    }
    // A file cut short is read as far as it goes, and said to be so.
    if (counts.Short())
        Say("kelvo-cli: %s %s\n", WithControlsEscaped(path).c_str(),
            RecordCountsNote(counts).c_str());
    // From here on the work is on display samples; the raw records are not looked at again.
    samples = ConvertRecordSet(*set);
    // Placed whole, before a window is taken: its records keep the instants the download's own
    // order gives them.
    if (placeBy && !PlaceSamples(*placeBy, samples, command)) return false;
    // Counted before the window cuts the set, so that a document can state both numbers. With 1000
    // records in the file and 200 in the window this gives 1000.
    if (fileRecords) *fileRecords = static_cast<int>(samples.samples.size());
    // Without a window the set stays whole and from and to are not adjusted, which is why callers
    // look at `given` before they use them.
    if (!window.given) return true;
    const bool anyRecords = !samples.samples.empty();
    // The first and last record in file order, noted before the slice below replaces the set. They
    // serve the message about an empty window, where the sliced set has no record left to ask.
    const std::uint32_t firstTime = anyRecords ? samples.samples.front().time : 0;
    const std::uint32_t lastTime = anyRecords ? samples.samples.back().time : 0;
    if (anyRecords) {
        // Records need not be in time order, since a logger's clock can be set back. The earliest
        // and latest are therefore searched for, not taken from the two ends.
        const auto [earliest, latest] = std::minmax_element(
            samples.samples.begin(), samples.samples.end(),
            [](const DisplaySample& a, const DisplaySample& b) { return a.time < b.time; });
        // min and max keep from at or before to. With records from 1000 to 3000 and only --to 500,
        // from becomes 500 and not 1000; with only --from 5000, to becomes 5000 and not 3000.
        // Either way the slice is an empty window, not a reversed one.
        if (window.openFrom) window.from = std::min(earliest->time, window.to);
        if (window.openTo) window.to = std::max(latest->time, window.from);
    }
    // Works with the closed ends, so an end nobody named leaves out no record on its side.
    samples = SliceSamples(samples, window.from, window.to);
    // Said plainly, the same in every command; what is written holds its titles and no record.
    if (samples.samples.empty()) {
        // Formatted after the open ends were moved. An end that was open may now equal the other
        // one, and so the messages below name only the ends that were given.
        const std::string from = FormatWallClock(window.from, "%Y-%m-%d %H:%M:%S");
        const std::string to = FormatWallClock(window.to, "%Y-%m-%d %H:%M:%S");
        // An end nobody gave is said as open, not as the other end.
        if (window.openTo)
            Say("kelvo-cli: %s: no record lies at or after %s", path.c_str(), from.c_str());
        else if (window.openFrom)
            Say("kelvo-cli: %s: no record lies at or before %s", path.c_str(), to.c_str());
        else
            Say("kelvo-cli: %s: no record lies between %s and %s", path.c_str(), from.c_str(),
                to.c_str());
        // A file without records has no span to state, and its zero times would read as a real
        // date.
        if (anyRecords)
            SayMore(" (its records run from %s to %s)",
                    FormatWallClock(firstTime, "%Y-%m-%d %H:%M:%S").c_str(),
                    FormatWallClock(lastTime, "%Y-%m-%d %H:%M:%S").c_str());
        SayMore("; the output holds no record\n");
    }
    // An empty window is a success: the caller still writes its titles or its empty statistics,
    // and the exit code does not tell it from a window with records.
    return true;
}

std::string FileArgument(const ParsedArgs& args, const char* command) {
    // No name and several names are both refused. The empty string returned is the sign of
    // failure, so callers test for it and end with a usage error without a message of their own.
    const auto& files = args.Values("");
    if (files.size() == 1) return files.front();
    Say("kelvo-cli %s: name one record file\n", command);
    return {};
}

// The levels given, else the ones kept in the settings (as the window uses); false after saying
// what is wrong with one.
bool Thresholds(const ParsedArgs& args, const char* command, const AppSettings& settings,
                std::vector<int>& thresholds) {
    // Emptied first, because the levels are appended one at a time and the caller's vector may
    // already hold some.
    thresholds.clear();
    for (const std::string& text : args.Values("threshold")) {
        long long ppm = 0;
        // The first bad level stops the command, and the levels before it are not used either.
        if (!ParseInt(text, 1, 65535, ppm)) {
            Say("kelvo-cli %s: --threshold takes 1..65535 ppm, not '%s'\n", command, text.c_str());
            return false;
        }
        thresholds.push_back(static_cast<int>(ppm));
    }
    // Given levels replace the kept ones and are not added to them: with 1000 and 1400 in the
    // settings, --threshold 800 counts the time above 800 alone.
    if (args.Values("threshold").empty()) thresholds = settings.Co2Thresholds;
    return true;
}

// The decimal comma style needs two things: a locale that uses it and no --csv rfc4180. A locale
// with a decimal point gets the RFC 4180 style either way.
CsvStyle CsvStyleOf(const ParsedArgs& args) {
    return args.Value("csv") == "rfc4180" || !LocaleUsesDecimalComma() ? kRfc4180Csv
                                                                       : kDecimalCommaCsv;
}

// The logger's name in machine-readable output: the file's stem ("stdin" for "-").
std::string LoggerName(const std::string& path) {
    // Two files with the same stem in different folders give the same name here; the full path
    // goes into the output separately as the source file.
    return path == "-" ? "stdin" : FileBaseName(path).Stem();
}

// The result points to the set and to the zone inside the choice instead of holding them, so both
// must live until the output is written. Without a chosen zone the pointer is null.
RecordOutput RecordsOf(const OutputChoice& choice, const std::string& path,
                       const DisplaySampleSet& set, RecordFilter filter, TemperatureUnit unit,
                       const SampleWindow& window, int fileRecords) {
    RecordOutput o;
    o.set = &set;
    o.logger = LoggerName(path);
    o.sourceFile = path;
    o.filter = filter;
    o.unit = unit;
    o.window = window.given;
    o.from = window.from;
    o.to = window.to;
    o.fileRecords = fileRecords;
    o.zone = choice.hasZone ? &choice.zone : nullptr;
    return o;
}

// The health thresholds and timetable of the profile last chosen, else the defaults.
Profile HealthProfile() {
    Profile profile;
    // The profile is reset after a failed search, so that nothing the search may have left in it
    // mixes with the defaults. No message is given, since the health flags are an addition to the
    // output and not what was asked for.
    if (!FindProfile(SettingsStore().Load().AssessProfile, DefaultProfileFolders(ProgramFolder()),
                     profile))
        profile = Profile{};
    return profile;
}

// Writes the record view's content in a machine-readable form, a row at a time, each record
// with its health flag; false after saying why not.
bool WriteRecords(std::FILE* out, const OutputChoice& choice, const std::string& path,
                  const DisplaySampleSet& set, RecordFilter filter, TemperatureUnit unit,
                  const SampleWindow& window = {}, int fileRecords = 0,
                  const std::optional<CalibratedSamples>& calibrated = std::nullopt) {
    // Health is judged on the set handed in, which is the measured one: the callers pass corrected
    // values separately. A calibration therefore cannot change a record's flag.
    const SensorHealth health = CheckDownloadHealth(set, HealthProfile());
    RecordOutput output = RecordsOf(choice, path, set, filter, unit, window, fileRecords);
    // A pointer to the local result above, good because the output is written before this function
    // returns.
    output.health = &health;
    // Left unset without a calibration. With one, the output gets the measured and the corrected
    // values side by side.
    if (calibrated) output.calibrated = &*calibrated;
    WriteRecordOutput(out, choice.format, output);
    return true;
}

// The summary, then the record table with its titles, in aligned columns; the widths come from a
// first look over the cells, so no table is built.
void PrintView(const DisplaySampleSet& set, RecordFilter filter, TemperatureUnit unit) {
    // Computed once for both parts, so that the alarm count in the summary and the rows that the
    // filter picks rest on the same flags.
    const AlarmFlags alarms = ComputeAlarmFlags(set);
    PrintAligned(BuildSummaryTable(set, alarms.count), false);
    std::puts("");
    const RecordRows rows(set, alarms, filter, unit);
    const std::size_t columns = rows.Columns();
    // One buffer lent to Cell for each cell in turn. A returned view may point into it, so the
    // text is copied before the next cell is asked for.
    RecordRows::CellText text;
    std::vector<std::size_t> widths(columns, 0);
    for (std::size_t c = 0; c < columns; ++c) {
        // Widths are in characters, not bytes: "°C" is two characters but three bytes in UTF-8,
        // and counting bytes would push the columns out of line.
        widths[c] = Utf8CharCount(rows.Frame().titles[c]);
        // Each cell is formatted here for its width and again when it is printed. That costs time
        // but keeps memory small, however many records the file has.
        for (std::size_t r = 0; r < rows.Rows(); ++r)
            widths[c] = std::max(widths[c], Utf8CharCount(std::string(rows.Cell(r, c, text))));
    }
    std::string line;
    // Prints one line from any source of cells, so the titles and the records share the same
    // padding. The line's memory is reused from row to row.
    auto print = [&](auto cell) {
        line.clear();
        for (std::size_t c = 0; c < columns; ++c) {
            const std::string value(cell(c));
            line += value;
            // Pads to the column's width and two blanks more: a value of 4 characters in a column
            // of 11 is followed by 9. The subtraction is unsigned and cannot wrap, because the
            // first pass took the widest of these same cells. The last column gets no padding.
            if (c + 1 < columns) line.append(widths[c] - Utf8CharCount(value) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        line += '\n';
        // Written by length and not as a C string, so the text needs no terminating zero and a
        // percent sign in it means nothing.
        std::fwrite(line.data(), 1, line.size(), stdout);
    };
    print([&](std::size_t c) { return std::string_view(rows.Frame().titles[c]); });
    // Must walk the same rows as the width pass above, or a wider cell could appear for which no
    // room was measured.
    for (std::size_t r = 0; r < rows.Rows(); ++r)
        print([&](std::size_t c) { return rows.Cell(r, c, text); });
}

int RunShow(const ParsedArgs& args) {
    // The options are checked before the file is read, so a wrong one costs no reading and gives a
    // usage error. A file that cannot be read gives a failure instead.
    const std::string path = FileArgument(args, "show");
    if (path.empty()) return kExitUsage;
    OutputChoice choice;
    if (!ChooseOutput(args, "show", kAllFormats, choice)) return kExitUsage;
    SampleWindow window;
    if (!WindowOf(args, "show", window)) return kExitUsage;
    DisplaySampleSet samples;
    int fileRecords = 0;
    // The table writes wall-clock times: only the machine forms place them.
    const OutputChoice* placeBy = choice.format != OutputForm::Table ? &choice : nullptr;
    // fileRecords is filled with the count before the window, which the machine forms state next
    // to the window.
    if (!LoadSamples(path, window, samples, &fileRecords, placeBy, "show")) return kExitFailure;
    std::optional<CalibratedSamples> calibrated;
    // The measured samples stay untouched and the corrected ones go into `calibrated`, which stays
    // empty when there is nothing to correct. Both are needed below.
    if (!CalibrateFileSamples(args, "show", samples, calibrated)) return kExitUsage;
    // The unit and the filter are applied when rows are written; the samples themselves stay as
    // they are.
    const TemperatureUnit unit = args.Has("fahrenheit") ? Fahrenheit : Celsius;
    const RecordFilter filter = args.Has("alarms") ? AlarmRecords : AllRecords;
    // The machine forms get both sets of values and return here, before the table is built.
    if (choice.format != OutputForm::Table)
        return WriteRecords(stdout, choice, path, samples, filter, unit, window, fileRecords,
                            calibrated)
                   ? kExitOk
                   : kExitFailure;
    // The table shows the corrected values alone; the message above says so.
    PrintView(calibrated ? calibrated->set : samples, filter, unit);
    return kExitOk;
}

// "-o -": the text forms of the export go to standard output, the binary ones cannot.
int ExportToStandardOutput(const ParsedArgs& args, const std::string& path, SampleWindow window) {
    // CSV when --format is absent.
    const std::string format = args.Value("format", "csv");
    const std::optional<OutputForm> form = FormOfWord(format);
    // Tested before the list of forms below, so that someone who asks for a workbook is told to
    // name a file and does not just get the list of words.
    if (form && Describe(*form).binary) {
        Say("kelvo-cli export: a .%s file is binary and is not written to standard "
            "output; give -o a file name\n",
            format.c_str());
        return kExitUsage;
    }
    const std::vector<OutputForm> forms{OutputForm::Csv, OutputForm::Text, OutputForm::Json};
    // Catches a word that names no form and a form that is not offered here, such as ndjson. Past
    // this line `form` holds a value, which the comparisons below rely on.
    if (!form || std::find(forms.begin(), forms.end(), *form) == forms.end()) {
        Say("kelvo-cli export: with -o - the --format is csv, txt or json\n");
        return kExitUsage;
    }
    DisplaySampleSet samples;
    int fileRecords = 0;
    if (!LoadSamples(path, window, samples, &fileRecords, nullptr, "show")) return kExitFailure;
    std::optional<CalibratedSamples> calibrated;
    if (!CalibrateFileSamples(args, "export", samples, calibrated)) return kExitUsage;
    const TemperatureUnit unit = args.Has("fahrenheit") ? Fahrenheit : Celsius;
    const RecordFilter filter = args.Has("alarms") ? AlarmRecords : AllRecords;
    // JSON goes through the same writer as show and so carries health flags and both sets of
    // values. It must branch off before the corrected samples replace the measured ones.
    if (form == OutputForm::Json) {
        OutputChoice json;
        json.format = OutputForm::Json;
        WriteRecords(stdout, json, path, samples, filter, unit, window, fileRecords, calibrated);
        return FinishStandardOutput("export");
    }
    // CSV and text have one value a cell, so the corrected set takes the place of the measured
    // one. The alarm flags are computed after this and follow the corrected CO2.
    if (calibrated) samples = calibrated->set;
    const AlarmFlags alarms = ComputeAlarmFlags(samples);
    const RecordRows rows(samples, alarms, filter, unit);
    // The writers hand over pieces of text as views, so the length is passed along and no
    // terminating zero is expected.
    const LineSink out = [](std::string_view bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    };
    // The mark is taken off the CSV because a program reading from a pipe would see it as part of
    // the first title.
    if (form == OutputForm::Text)
        WriteTextExport(BuildSummaryTable(samples, alarms.count), rows, out);
    else
        WriteCsvExport(rows, samples, WithoutByteOrderMark(CsvStyleOf(args)), out);
    // The exit code comes from here, since buffered output may fail only when it is flushed.
    return FinishStandardOutput("export");
}

// Two ways lead out of this function: "-" goes to ExportToStandardOutput, a file name is written
// here in the form its ending asks for. The checks before the fork hold for both.
int RunExport(const ParsedArgs& args) {
    const std::string path = FileArgument(args, "export");
    if (path.empty()) return kExitUsage;
    if (!args.Has("output")) {
        Say("kelvo-cli export: -o OUT is required\n");
        return kExitUsage;
    }
    // Checked whatever the output's form is, so a wrong word is refused even where no CSV is
    // written. CsvStyleOf can then treat all but rfc4180 as the locale's style.
    const std::string csv = args.Value("csv", "locale");
    if (csv != "locale" && csv != "rfc4180") {
        Say("kelvo-cli export: --csv is locale or rfc4180\n");
        return kExitUsage;
    }
    SampleWindow window;
    if (!WindowOf(args, "export", window)) return kExitUsage;
    const std::string chosen = args.Value("output");
    if (const int checked = CheckOutput("export", chosen, {path},
                                        {OutputForm::Text, OutputForm::Xls, OutputForm::Xlsx,
                                         OutputForm::Csv, OutputForm::Json, OutputForm::Ndjson});
        checked != kExitOk)
        return checked;
    // Must come before the next check, which refuses --format: for standard output that option is
    // allowed.
    if (chosen == "-") return ExportToStandardOutput(args, path, window);
    if (args.Has("format")) {
        Say("kelvo-cli export: --format goes with -o -; a file's form follows its "
            "ending\n");
        return kExitUsage;
    }
    // The window's rules for the chosen name: blanks trimmed, an extension required.
    const auto accepted = AcceptedExportPath(args.Value("output"));
    if (!accepted) {
        Say("kelvo-cli export: OUT needs a file name with an extension (.xls, .xlsx, .csv or "
            ".txt)\n");
        return kExitUsage;
    }
    // A reference into `accepted`, which lives until the function returns. From here on the
    // trimmed name is used, not the one typed.
    const std::string& output = *accepted;
    DisplaySampleSet samples;
    int fileRecords = 0;
    // The file is read before an output is opened, so an unreadable input leaves no new file
    // behind.
    if (!LoadSamples(path, window, samples, &fileRecords, nullptr, "export")) return kExitFailure;
    std::optional<CalibratedSamples> calibrated;
    if (!CalibrateFileSamples(args, "export", samples, calibrated)) return kExitUsage;
    const TemperatureUnit unit = args.Has("fahrenheit") ? Fahrenheit : Celsius;
    // JSON and NDJSON are written row by row from the samples and return from this block; the
    // tables built further down serve the other forms.
    if (const OutputForm form = ViewExportForm(output);
        form == OutputForm::Json || form == OutputForm::Ndjson) {
        // The same rows as -o - with --format json, written whole or not at all.
        OutputChoice choice;
        choice.format = form == OutputForm::Json ? OutputForm::Json : OutputForm::Ndjson;
        RowSink sink;
        if (!sink.Open(output)) return kExitFailure;
        // The measured samples are passed with the corrected ones beside them, as for show. The
        // replacement by the corrected set comes only after this block.
        if (!WriteRecords(sink.Out(), choice, path, samples,
                          args.Has("alarms") ? AlarmRecords : AllRecords, unit, window, fileRecords,
                          calibrated)) {
            sink.Abandon();
            return kExitFailure;
        }
        // Closing can fail even though the rows were written, for example on a full disk, so
        // success is claimed only after it.
        if (!sink.Close()) return kExitFailure;
        if (args.Has("verbose")) std::printf("%s\n", WithControlsEscaped(output).c_str());
        return kExitOk;
    }
    // The view's forms hold one value a cell: the corrected one, as the message said.
    if (calibrated) samples = calibrated->set;
    // Built from the corrected samples when there are any, like the statistics below, so that the
    // sheets of one workbook agree.
    ViewTables tables =
        BuildViewTables(samples, args.Has("alarms") ? AlarmRecords : AllRecords, unit);
    // The summary gets the window and the count of the whole file, so a reader can tell that the
    // records are a part of it. Without a window these rows are left out.
    if (window.given)
        AddWindowRows(tables.summary, samples, fileRecords, window.from, window.to,
                      FileBaseName(path).name);
    const AppSettings settings = SettingsStore().Load();
    // Statistics cover the records in the window, with the CO2 levels kept in the settings: export
    // has no --threshold. --alarms narrows the record table but not these numbers.
    const RecordStatistics stats =
        ComputeStatistics(samples, unit, settings.Co2Thresholds, settings.MktActivationK);
    const TextTable statistics = BuildStatisticsTable(stats);
    const TextTable thresholds = BuildThresholdTable(stats);
    // Holds pointers to the two tables above, which must stay alive until ExportTables returns.
    ExportExtras extras;
    // The times are worked out from the finished record table, so they match its rows even when
    // --alarms left some records out.
    extras.recordTimes = RecordRowTimes(tables.records, samples);
    extras.statistics = &statistics;
    extras.thresholds = &thresholds;
    extras.csv = CsvStyleOf(args);
    if (const Result exported = ExportTables(output, tables.summary, tables.records, extras);
        !exported) {
        SayFault("export", output, "export failed", exported.Reason());
        return kExitFailure;
    }
    // Silent on success, as its neighbours are; the file's name with -v.
    if (args.Has("verbose")) std::printf("%s\n", WithControlsEscaped(output).c_str());
    return kExitOk;
}

// Options and levels are checked first, then the records are loaded, corrected and counted. The
// order matters at the end: statistics taken before the correction would show measured values.
int RunStats(const ParsedArgs& args) {
    const std::string path = FileArgument(args, "stats");
    if (path.empty()) return kExitUsage;
    OutputChoice choice;
    if (!ChooseOutput(args, "stats", kAllFormats, choice)) return kExitUsage;
    // Read once for both things it gives here: the CO2 levels when none are named, and the
    // activation value of the mean kinetic temperature.
    const AppSettings settings = SettingsStore().Load();
    std::vector<int> thresholds;
    if (!Thresholds(args, "stats", settings, thresholds)) return kExitUsage;
    SampleWindow window;
    if (!WindowOf(args, "stats", window)) return kExitUsage;
    DisplaySampleSet samples;
    // As in show, only the machine forms have their records placed in a zone; for the table a null
    // pointer skips that step.
    const OutputChoice* placeBy = choice.format != OutputForm::Table ? &choice : nullptr;
    if (!LoadSamples(path, window, samples, nullptr, placeBy, "stats")) return kExitFailure;
    std::optional<CalibratedSamples> calibrated;
    if (!CalibrateFileSamples(args, "stats", samples, calibrated)) return kExitUsage;
    // A minimum or a mean is one number, so the corrected values take the place of the measured
    // ones.
    if (calibrated) samples = calibrated->set;
    const RecordStatistics stats =
        ComputeStatistics(samples, args.Has("fahrenheit") ? Fahrenheit : Celsius, thresholds,
                          settings.MktActivationK);
    // The last record in file order, after the window was taken. An empty set has no back(), so
    // zero stands in for its time.
    const std::uint32_t last = samples.samples.empty() ? 0 : samples.samples.back().time;
    return WriteStatistics(choice, stats, last, LoggerName(path), "stats", &samples.instants)
               ? kExitOk
               : kExitUsage;
}

// A record file, or a logger's span in the archive (`path` left empty): one of them; false after
// saying what is wrong.
bool FileOrLogger(const ParsedArgs& args, const char* command, std::string& path) {
    // True with an empty path means the archive, true with a path means a file. Callers tell the
    // two apart by path.empty(), so this must be cleared even if the caller's string held
    // something.
    path.clear();
    if (args.Has("logger")) {
        if (args.Values("").empty()) return true;
        Say("kelvo-cli %s: name a record file or --logger NAME, not both\n", command);
        return false;
    }
    path = FileArgument(args, command);
    // FileArgument has already said what is wrong when it gives back nothing.
    return !path.empty();
}

int RunHealth(const ParsedArgs& args) {
    std::string path;
    if (!FileOrLogger(args, "health", path)) return kExitUsage;
    // Kept under its own name, because past this point an empty path is a choice and not an error.
    const bool fromArchive = path.empty();
    OutputChoice choice;
    // InfluxDB's form is not in this list, unlike for show and stats.
    if (!ChooseOutput(args, "health",
                      {OutputForm::Table, OutputForm::Csv, OutputForm::Json, OutputForm::Ndjson},
                      choice))
        return kExitUsage;
    Profile profile;
    // Unlike HealthProfile, which falls back without a word, a profile that cannot be had ends the
    // command here: its thresholds are what the answer rests on.
    if (int exitCode = kExitUsage; !ChosenProfile(args, "health", profile, exitCode))
        return exitCode;
    // The archive takes over with the raw options. The window below is the one of a file, whose
    // open ends are closed by that file's records.
    if (fromArchive) return RunArchiveHealth(args, profile, choice);
    SampleWindow window;
    if (!WindowOf(args, "health", window)) return kExitUsage;
    DisplaySampleSet samples;
    if (!LoadSamples(path, window, samples, nullptr, nullptr, "health")) return kExitFailure;
    // No calibration is applied: the check is about the sensor, and corrected values would hide or
    // create what it looks for.
    WriteHealth(choice, CheckDownloadHealth(samples, profile), samples, LoggerName(path), profile);
    return FinishStandardOutput("health");
}

// The same course as health up to the profile. Then the rules are checked, and a file's records
// are corrected before they are judged.
int RunAlarms(const ParsedArgs& args) {
    std::string path;
    if (!FileOrLogger(args, "alarms", path)) return kExitUsage;
    const bool fromArchive = path.empty();
    OutputChoice choice;
    if (!ChooseOutput(args, "alarms",
                      {OutputForm::Table, OutputForm::Csv, OutputForm::Json, OutputForm::Ndjson},
                      choice))
        return kExitUsage;
    Profile profile;
    if (int exitCode = kExitUsage; !ChosenProfile(args, "alarms", profile, exitCode))
        return exitCode;
    // A profile without rules would give an empty list that reads like "no alarm". It is therefore
    // a usage error, told before the file or the archive is read.
    if (profile.alarms.empty()) {
        Say("kelvo-cli alarms: the profile %s has no alarm rules ([alarm NAME]); cold-chain and "
            "room-temperature have, and a copy of any profile may add its own\n",
            profile.id.c_str());
        return kExitUsage;
    }
    if (fromArchive) return RunArchiveAlarms(args, profile, choice);
    SampleWindow window;
    if (!WindowOf(args, "alarms", window)) return kExitUsage;
    DisplaySampleSet samples;
    if (!LoadSamples(path, window, samples, nullptr, nullptr, "alarms")) return kExitFailure;
    std::optional<CalibratedSamples> calibrated;
    if (!CalibrateFileSamples(args, "alarms", samples, calibrated)) return kExitUsage;
    // The rules compare against thresholds, so the corrected values decide: with a threshold of
    // 8.0, a reading of 8.2 corrected by -0.5 to 7.7 is not above it.
    if (calibrated) samples = calibrated->set;
    // Alarms are judged within the window alone. One that began before its start is seen only from
    // the first record inside it.
    WriteAlarms(choice, EvaluateAlarms(samples, profile), LoggerName(path), profile);
    return FinishStandardOutput("alarms");
}

int RunAssess(const ParsedArgs& args) {
    const std::string path = FileArgument(args, "assess");
    if (path.empty()) return kExitUsage;
    AssessChoice choice;
    // Usage unless ChooseAssessment sets another code before it returns false.
    int exitCode = kExitUsage;
    if (!ChooseAssessment(args, "assess", choice, exitCode)) return exitCode;
    SampleWindow window;
    if (!WindowOf(args, "assess", window)) return kExitUsage;
    DisplaySampleSet samples;
    if (!LoadSamples(path, window, samples, nullptr, nullptr, "assess")) return kExitFailure;
    std::optional<CalibratedSamples> calibrated;
    if (!CalibrateFileSamples(args, "assess", samples, calibrated)) return kExitUsage;
    if (calibrated) samples = calibrated->set;
    // The assessment is told whether the window was asked for, as the samples alone do not show
    // that they were cut.
    return WriteAssessment(choice, samples, window.given);
}

int RunProfiles(const ParsedArgs& args) {
    const ProfileFolders folders = DefaultProfileFolders(ProgramFolder());
    // The modes are tried in a fixed order: --copy, then --names, then the full list. With --copy
    // given, --names has no effect.
    if (args.Has("copy")) {
        std::string written;
        // Without --as an empty new name is passed. The path or name that was written comes back
        // in `written` and is the one line printed, so a script can pick it up.
        const Result copied = CopyProfile(args.Value("copy"), args.Value("as"), folders, written);
        if (!copied) {
            Say("kelvo-cli profiles: %s\n", copied.Reason().c_str());
            // A profile nobody has is a usage error, as for assess and report.
            return ProfileFaultExitCode(args.Value("copy"));
        }
        std::printf("%s\n", written.c_str());
        return kExitOk;
    }
    // Reached only without --copy, since that branch has returned, so --as has nothing to name.
    if (args.Has("as")) {
        Say("kelvo-cli profiles: --as goes with --copy\n");
        return kExitUsage;
    }
    if (args.Has("names")) {  // for shells' completions and scripts: the names alone
        for (const ProfileEntry& entry : ListProfiles(folders))
            std::printf("%s\n", entry.id.c_str());
        return FinishStandardOutput("profiles");
    }
    // Each profile is read to show its title. One that cannot be read stays in the list with its
    // reason in the title's place, so a single bad file does not hide the others.
    for (const ProfileEntry& entry : ListProfiles(folders)) {
        Profile profile;
        const Result read = ReadProfile(entry.path, profile);
        // The name is padded to 22 characters and not cut, so a longer one pushes its row to the
        // right. The temporary string with the reason lives until printf returns.
        std::printf("%-22s %-8s %s\n", entry.id.c_str(), entry.shipped ? "shipped" : "own",
                    read ? profile.title.c_str() : ("(faulty) " + read.Reason()).c_str());
    }
    std::printf("Your own profiles: %s\n", folders.user.c_str());
    return FinishStandardOutput("profiles");
}

int RunReport(const ParsedArgs& args) {
    // The building report is a command of its own behind the same word. It is split off first,
    // because the checks below for a file and a PDF output do not hold for it.
    if (args.Has("archive")) {
        if (!args.Values("").empty()) {
            Say("kelvo-cli report --archive: the rooms come from the archive, not from '%s'\n",
                WithControlsEscaped(args.Values("").front()).c_str());
            return kExitUsage;
        }
        return RunBuildingReport(args);
    }
    // These options are known to the command as a whole, so the parser lets them through. Without
    // --archive they would have no effect, and saying so is better than leaving them out in
    // silence.
    for (const char* option : {"logger", "building", "all", "format"})
        if (args.Has(option)) {
            Say("kelvo-cli report: --%s is for a building report (--archive)\n", option);
            return kExitUsage;
        }
    const std::string path = FileArgument(args, "report");
    if (path.empty()) return kExitUsage;
    if (!args.Has("output")) {
        Say("kelvo-cli report: -o OUT.pdf is required\n");
        return kExitUsage;
    }
    ReportForm form;
    if (!ReadReportForm(args, "report", form)) return kExitUsage;
    const std::string output = args.Value("output");
    if (const int checked = CheckOutput("report", output, {path}, {OutputForm::Pdf});
        checked != kExitOk)
        return checked;
    // The request is filled step by step: from the settings and options first, then from the
    // records, because the window and the corrections are known only after loading.
    const AppSettings settings = SettingsStore().Load();
    ReportRequest request;
    request.fileName = FileBaseName(path).name;
    request.unit = args.Has("fahrenheit") ? Fahrenheit : Celsius;
    request.activationOverR = settings.MktActivationK;
    request.withRecords = args.Has("with-records");
    request.language = form.language;
    // Goes straight into the request. Given levels replace those of the settings, as for stats.
    if (!Thresholds(args, "report", settings, request.thresholds)) return kExitUsage;
    SampleWindow window;
    if (!WindowOf(args, "report", window)) return kExitUsage;
    // No profile is taken from the settings here: without --profile the report simply has no
    // assessment, where assess and alarms fall back to the one last chosen.
    if (args.Has("profile")) {
        Profile profile;
        const Result found =
            FindProfile(args.Value("profile"), DefaultProfileFolders(ProgramFolder()), profile);
        if (!found) {
            Say("kelvo-cli report: %s\n", found.Reason().c_str());
            return ProfileFaultExitCode(args.Value("profile"));
        }
        // Moved, as the local profile is not used again. It is set only inside this block, so a
        // report without --profile has none.
        request.profile = std::move(profile);
        request.userWindow = window.given;
    }
    DisplaySampleSet samples;
    int fileRecords = 0;
    if (!LoadSamples(path, window, samples, &fileRecords, nullptr, "report")) return kExitFailure;
    std::optional<CalibratedSamples> calibrated;
    if (!CalibrateFileSamples(args, "report", samples, calibrated)) return kExitUsage;
    if (calibrated) {
        // The report holds corrected values, and this list lets it name the corrections behind
        // them. It is gathered before the samples are replaced.
        for (const AppliedCalibration& a : calibrated->applied)
            request.calibrations.push_back(a.calibration);
        samples = calibrated->set;
    }
    // Must follow LoadSamples, which closes the open ends: with only --from given, the end stated
    // here is the latest record's time. fileRecords is the count before the cut.
    if (window.given) request.window = ReportRequest::Period{window.from, window.to, fileRecords};
    // The lambda writes to the name it is handed and not to `output`, so WriteReportOutput decides
    // where the PDF goes. It holds references to the samples, the request and the form, which all
    // live until this call returns.
    return WriteReportOutput(args, output, [&](const ReportModule& module, const std::string& to) {
        return module.writePdf(samples, request, form.paper, to);
    });
}

}  // namespace

// The options of both kinds of report share one table. Those marked "with --archive" must also
// stand in the list that RunReport refuses without it.
const Command& ReportCommand() {
    static const Command command{
        {"report",
         "Writes a PDF report of a record file: the logger settings, the statistics and the time\n"
         "above each CO2 level, the trend chart, the CO2 events above the alarm and, with\n"
         "--with-records, every record; with --profile, the assessment by that profile. The\n"
         "page size follows the locale unless given; the language is English unless given.\n"
         "With --archive, a building report: the rooms the archive holds (by --logger, by\n"
         "--building as archive describe set it, or --all) judged by --profile over the period,\n"
         "ranked worst first on the first page, then each room's own report; as CSV or JSON,\n"
         "the ranking alone. A room with no records in the period is listed as such.\n"
         "Silent on success; -v names the file written.\n"
         "usage: kelvo-cli report FILE -o OUT.pdf [--fahrenheit] [--threshold PPM]...\n"
         "                        [--with-records] [--page a4|letter] [--profile P]\n"
         "                        [--lang en|de] [-v] [--from T] [--to T]\n"
         "       kelvo-cli report --archive (--logger NAME... | --building TEXT | --all)\n"
         "                        --profile P -o OUT.pdf|.csv|.json [--format pdf|csv|json]\n"
         "                        [--from T] [--to T] [--lang en|de] [--page a4|letter]",
         {{"output", "OUT.pdf", "the PDF file to write", 'o'},
          kFahrenheitOption,
          {"threshold", "PPM", "a CO2 level to count the time above (repeatable)"},
          {"with-records", nullptr, "the record table as well"},
          {"page", "a4|letter", "the page size (default: the locale's)"},
          {"profile", "NAME|FILE", "add the assessment by this profile (see 'profiles')"},
          {"lang", "en|de", "the report's language: English (default) or German"},
          {"verbose", nullptr, "name the file written", 'v'},
          kFromOption,
          kToOption,
          {"archive", nullptr, "a building report of loggers the archive holds"},
          {"logger", "NAME", "with --archive: a logger to report on (repeatable)"},
          {"building", "TEXT", "with --archive: every logger of this building"},
          {"all", nullptr, "with --archive: every logger the archive holds"},
          {"format", "pdf|csv|json", "with --archive: the report, or the ranking alone"},
          kCalibrationOption},
         true},
        RunReport};
    return command;
}

// The --format words and the usage text are plain strings that nothing here compares with the
// code, so a new form has to be added in both.
const Command& AssessCommand() {
    static const Command command{
        {"assess",
         "Judges a record file by a profile: a classroom's school days by their CO2, an\n"
         "office's CO2 category, a fridge's or store's excursions and mean kinetic\n"
         "temperature, a collection's preservation index, the air change rate from CO2 decays.\n"
         "FILE '-' is standard input.\n"
         "usage: kelvo-cli assess FILE|- [--profile NAME|FILE] [--from T] [--to T]\n"
         "                        [--format table|csv|json|ndjson] [--rows KIND] [--skip-flagged]",
         {kProfileOption, FormatOption("table|csv|json|ndjson"), kRowsOption, kSkipFlaggedOption,
          kFromOption, kToOption, kCalibrationOption},
         true},
        RunAssess};
    return command;
}

// There is no calibration option, in keeping with RunHealth, which judges the measured readings.
const Command& HealthCommand() {
    static const Command command{
        {"health",
         "Checks whether a record file's sensor can be trusted, record by record: readings out\n"
         "of range, humidity held at 0 or 100 %RH, CO2 that does not move, jumps too large for\n"
         "the time between two records, a nightly baseline below outdoor or that steps, CO2\n"
         "clamped at 400 ppm, times that go back, a newest record far from the download. The\n"
         "thresholds are the profile's. The readings are never changed. FILE '-' is standard\n"
         "input.\n"
         "usage: kelvo-cli health FILE|-|--logger NAME [--profile NAME|FILE] [--from T]\n"
         "                        [--to T] [--format table|csv|json|ndjson]",
         {{"logger", "NAME", "a logger of the archive instead of a file"},
          kProfileOption,
          FormatOption("table|csv|json|ndjson"),
          kFromOption,
          kToOption},
         true},
        RunHealth};
    return command;
}

// Options that only the archive uses stand here too, because RunAlarms hands its arguments on to
// RunArchiveAlarms unchanged.
const Command& AlarmsCommand() {
    static const Command command{
        {"alarms",
         "The alarms of a record file (or a logger's span in the archive) by a profile's alarm\n"
         "rules: a channel above or below a threshold for longer than a delay, in one stretch\n"
         "(single) or in all (cumulative); each with its start, its end or \"still on\" at the\n"
         "newest record, its duration and its extreme. The profile is the one named, else the\n"
         "one last chosen in the window. FILE '-' is standard input.\n"
         "usage: kelvo-cli alarms FILE|-|--logger NAME [--profile NAME|FILE] [--from T]\n"
         "                        [--to T] [--format table|csv|json|ndjson]",
         {{"logger", "NAME", "a logger of the archive instead of a file"},
          kProfileOption,
          FormatOption("table|csv|json|ndjson"),
          kFromOption,
          kToOption,
          kCalibrationOption,
          kCalibratedOption},
         true},
        RunAlarms};
    return command;
}

// The three options belong to RunProfiles' modes; with none of them the command prints the full
// list and the folder of your own profiles.
const Command& ProfilesCommand() {
    static const Command command{
        {"profiles",
         "Lists the assessment profiles, shipped and your own, or copies one into your own\n"
         "folder to change it.\n"
         "usage: kelvo-cli profiles [--names | --copy NAME [--as NEW]]",
         {{"names", nullptr, "only the profiles' names, one a line"},
          {"copy", "NAME", "copy this profile into your own folder"},
          {"as", "NEW", "the copy's name (default: the same)"}},
         false},
        RunProfiles};
    return command;
}

// --threshold may be repeated, and RunStats reads it through Values, which gives back the whole
// list, and not through Value.
const Command& StatsCommand() {
    static const Command command{
        {"stats",
         "Prints a record file's statistics over all records: per channel the minimum and\n"
         "maximum with their times, mean, standard deviation and counts, the mean kinetic\n"
         "temperature, and per CO2 level (the logger's alarm value and the levels given, else\n"
         "those kept in the settings) the time above it, its share, events and the peak.\n"
         "usage: kelvo-cli stats FILE|- [--fahrenheit] [--threshold PPM]...\n"
         "                       [--format table|csv|json|ndjson|influx] [--tz ZONE]\n"
         "                       [--from T] [--to T]",
         {kFahrenheitOption,
          {"threshold", "PPM", "a CO2 level to count the time above (repeatable)"},
          FormatOption("table|csv|json|ndjson|influx"),
          kTzOption,
          kFromOption,
          kToOption,
          kCalibrationOption},
         true},
        RunStats};
    return command;
}

// --alarms and --fahrenheit come from the constants at the top, which export uses as well, so a
// change to their help text shows in both commands.
const Command& ShowCommand() {
    static const Command command{
        {"show",
         "Prints a record file's summary and record table as the record view shows them, or the\n"
         "records as CSV, JSON, NDJSON or InfluxDB line protocol. FILE '-' is standard input.\n"
         "usage: kelvo-cli show FILE|- [--alarms] [--fahrenheit]\n"
         "                      [--format table|csv|json|ndjson|influx] [--tz ZONE]\n"
         "                      [--from T] [--to T]",
         {kAlarmsOption, kFahrenheitOption, FormatOption("table|csv|json|ndjson|influx"), kTzOption,
          kFromOption, kToOption, kCalibrationOption},
         true},
        RunShow};
    return command;
}

// --quiet is accepted but changes nothing, as RunExport is silent without --verbose. Taking it out
// would make scripts that pass it fail.
const Command& ExportCommand() {
    static const Command command{
        {"export",
         "Exports a record file as the record view's Export does: .xls or .xlsx workbook by the\n"
         "ending of OUT (the .xlsx with dates and a Statistics sheet), .csv the record table as\n"
         "CSV, any other ending a UTF-16 text file. OUT '-' writes the CSV, text or JSON form\n"
         "(--format) to standard output. Silent on success; -v names the file written.\n"
         "usage: kelvo-cli export FILE|- -o OUT|- [--alarms] [--fahrenheit] [--csv "
         "locale|rfc4180]\n"
         "                        [--format csv|txt|json] [-v] [--from T] [--to T]",
         {{"output", "OUT", "the file to write, or - for standard output", 'o'},
          kAlarmsOption,
          kFahrenheitOption,
          {"format", "csv|txt|json", "the form written to standard output with -o -"},
          {"quiet", nullptr, "no message on success (the default; kept for scripts)", 'q'},
          {"verbose", nullptr, "name the file written", 'v'},
          kCalibrationOption,
          {"csv", "locale|rfc4180",
           "the CSV's separator and decimal mark: the locale's (default) or ',' and '.'"},
          kFromOption,
          kToOption},
         true},
        RunExport};
    return command;
}

}  // namespace kelvo::cli

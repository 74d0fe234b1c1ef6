// Commands on record files: show, export and stats.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cli_commands.h"
#include "core/paths.h"
#include "core/record_file.h"
#include "core/utf8.h"
#include "export/exporter.h"
#include "export/report.h"
#include "settings/locale_conventions.h"
#include "settings/settings.h"
#include "tables/record_tables.h"
#include "tables/statistics.h"

namespace kelvo::cli {

namespace {

const OptionSpec kAlarmsOption{"alarms", nullptr,
                               "only the alarm records (CO2 above the alarm value)"};
const OptionSpec kFahrenheitOption{"fahrenheit", nullptr, "temperatures in degrees Fahrenheit"};

// The file's records as the record view shows them, or false after saying why.
bool LoadSamples(const std::string& path, DisplaySampleSet& samples) {
    auto set = std::make_unique<RecordSet>();
    if (const Result read = ReadRecordFile(path, set.get()); !read) {
        std::fprintf(stderr, "File:%s\nCan not be opened!\n%s\n", path.c_str(),
                     read.Reason().c_str());
        return false;
    }
    samples = ConvertRecordSet(*set, kDevType);
    return true;
}

// The tables the record view shows for this file, or false after saying why.
bool LoadTables(const std::string& path, const ParsedArgs& args, ViewTables& tables) {
    DisplaySampleSet samples;
    if (!LoadSamples(path, samples)) return false;
    tables = BuildViewTables(samples, args.Has("alarms") ? AlarmRecords : AllRecords,
                             args.Has("fahrenheit") ? Fahrenheit : Celsius);
    return true;
}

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

std::string FileArgument(const ParsedArgs& args, const char* command) {
    const auto& files = args.Values("");
    if (files.size() == 1) return files.front();
    std::fprintf(stderr, "kelvo-cli %s: name one record file\n", command);
    return {};
}

// The levels given, else the ones kept in the settings (as the window uses); false after saying
// what is wrong with one.
bool Thresholds(const ParsedArgs& args, const char* command, const AppSettings& settings,
                std::vector<int>& thresholds) {
    thresholds.clear();
    for (const std::string& text : args.Values("threshold")) {
        long long ppm = 0;
        if (!ParseInt(text, 1, 65535, ppm)) {
            std::fprintf(stderr, "kelvo-cli %s: --threshold takes 1..65535 ppm, not '%s'\n",
                         command, text.c_str());
            return false;
        }
        thresholds.push_back(static_cast<int>(ppm));
    }
    if (args.Values("threshold").empty()) thresholds = settings.Co2Thresholds;
    return true;
}

int RunShow(const ParsedArgs& args) {
    const std::string path = FileArgument(args, "show");
    if (path.empty()) return kExitUsage;
    ViewTables tables;
    if (!LoadTables(path, args, tables)) return kExitFailure;
    PrintAligned(tables.summary, false);
    std::puts("");
    PrintAligned(tables.records, true);
    return kExitOk;
}

int RunExport(const ParsedArgs& args) {
    const std::string path = FileArgument(args, "export");
    if (path.empty()) return kExitUsage;
    if (!args.Has("output")) {
        std::fprintf(stderr, "kelvo-cli export: -o OUT is required\n");
        return kExitUsage;
    }
    // The window's rules for the chosen name: blanks trimmed, an extension required.
    const auto accepted = AcceptedExportPath(args.Value("output"));
    if (!accepted) {
        std::fprintf(
            stderr,
            "kelvo-cli export: OUT needs a file name with an extension (.xls, .xlsx, .csv or "
            ".txt)\n");
        return kExitUsage;
    }
    const std::string& output = *accepted;
    const std::string csv = args.Value("csv", "locale");
    if (csv != "locale" && csv != "rfc4180") {
        std::fprintf(stderr, "kelvo-cli export: --csv is locale or rfc4180\n");
        return kExitUsage;
    }
    DisplaySampleSet samples;
    if (!LoadSamples(path, samples)) return kExitFailure;
    const TemperatureUnit unit = args.Has("fahrenheit") ? Fahrenheit : Celsius;
    const ViewTables tables =
        BuildViewTables(samples, args.Has("alarms") ? AlarmRecords : AllRecords, unit);
    const AppSettings settings = SettingsStore().Load();
    const RecordStatistics stats =
        ComputeStatistics(samples, unit, settings.Co2Thresholds, settings.MktActivationK);
    const TextTable statistics = BuildStatisticsTable(stats);
    const TextTable thresholds = BuildThresholdTable(stats);
    ExportExtras extras;
    extras.recordTimes = RecordRowTimes(tables.records, samples);
    extras.statistics = &statistics;
    extras.thresholds = &thresholds;
    extras.csv = csv == "rfc4180" || !LocaleUsesDecimalComma() ? kRfc4180Csv : kDecimalCommaCsv;
    if (const Result exported = ExportTables(output, tables.summary, tables.records, extras);
        !exported) {
        std::fprintf(stderr, "File:%s\nExport Failed!\n%s\n", output.c_str(),
                     exported.Reason().c_str());
        return kExitFailure;
    }
    std::printf("File:%s\nSuccessfully Exported.\n", output.c_str());
    return kExitOk;
}

int RunStats(const ParsedArgs& args) {
    const std::string path = FileArgument(args, "stats");
    if (path.empty()) return kExitUsage;
    const std::string format = args.Value("format", "table");
    if (format != "table" && format != "json") {
        std::fprintf(stderr, "kelvo-cli stats: --format is table or json\n");
        return kExitUsage;
    }
    const AppSettings settings = SettingsStore().Load();
    std::vector<int> thresholds;
    if (!Thresholds(args, "stats", settings, thresholds)) return kExitUsage;
    DisplaySampleSet samples;
    if (!LoadSamples(path, samples)) return kExitFailure;
    const RecordStatistics stats =
        ComputeStatistics(samples, args.Has("fahrenheit") ? Fahrenheit : Celsius, thresholds,
                          settings.MktActivationK);
    if (format == "json") {
        std::fputs(StatisticsJson(stats).c_str(), stdout);
        return kExitOk;
    }
    PrintAligned(BuildStatisticsTable(stats), true);
    std::puts("");
    PrintAligned(BuildThresholdTable(stats), true);
    return kExitOk;
}

int RunReport(const ParsedArgs& args) {
    const std::string path = FileArgument(args, "report");
    if (path.empty()) return kExitUsage;
    if (!args.Has("output")) {
        std::fprintf(stderr, "kelvo-cli report: -o OUT.pdf is required\n");
        return kExitUsage;
    }
    const std::string paper = args.Value("page", LocaleUsesLetterPaper() ? "letter" : "a4");
    if (paper != "a4" && paper != "letter") {
        std::fprintf(stderr, "kelvo-cli report: --page is a4 or letter\n");
        return kExitUsage;
    }
    const std::string output = args.Value("output");
    const AppSettings settings = SettingsStore().Load();
    ReportRequest request;
    request.fileName = FileBaseName(path).name;
    request.unit = args.Has("fahrenheit") ? Fahrenheit : Celsius;
    request.activationOverR = settings.MktActivationK;
    request.withRecords = args.Has("with-records");
    if (!Thresholds(args, "report", settings, request.thresholds)) return kExitUsage;
    DisplaySampleSet samples;
    if (!LoadSamples(path, samples)) return kExitFailure;
    // Fonts need a GUI application; no display is needed for a PDF.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "kelvo-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const RecordReport report = BuildRecordReport(samples, request);
    const Result written = WriteReportPdf(output, report.Content(),
                                          paper == "letter" ? PaperSize::Letter : PaperSize::A4);
    if (!written) {
        std::fprintf(stderr, "File:%s\nReport Failed!\n%s\n", output.c_str(),
                     written.Reason().c_str());
        return kExitFailure;
    }
    std::printf("File:%s\nReport written.\n", output.c_str());
    return kExitOk;
}

}  // namespace

const Command& ReportCommand() {
    static const Command command{
        {"report",
         "Writes a PDF report of a record file: the logger settings, the statistics and the time\n"
         "above each CO2 level, the trend chart, the CO2 events above the alarm and, with\n"
         "--with-records, every record. The page size follows the locale unless given.\n"
         "usage: kelvo-cli report FILE -o OUT.pdf [--fahrenheit] [--threshold PPM]...\n"
         "                        [--with-records] [--page a4|letter]",
         {{"output", "OUT.pdf", "the PDF file to write", 'o'},
          kFahrenheitOption,
          {"threshold", "PPM", "a CO2 level to count the time above (repeatable)"},
          {"with-records", nullptr, "the record table as well"},
          {"page", "a4|letter", "the page size (default: the locale's)"}},
         true},
        RunReport};
    return command;
}

const Command& StatsCommand() {
    static const Command command{
        {"stats",
         "Prints a record file's statistics over all records: per channel the minimum and\n"
         "maximum with their times, mean, standard deviation and counts, the mean kinetic\n"
         "temperature, and per CO2 level (the logger's alarm value and the levels given, else\n"
         "those kept in the settings) the time above it, its share, events and the peak.\n"
         "usage: kelvo-cli stats FILE [--fahrenheit] [--threshold PPM]... [--format table|json]",
         {kFahrenheitOption,
          {"threshold", "PPM", "a CO2 level to count the time above (repeatable)"},
          {"format", "table|json", "the output: aligned tables (default) or JSON"}},
         true},
        RunStats};
    return command;
}

const Command& ShowCommand() {
    static const Command command{
        {"show",
         "Prints a record file's summary and record table as the record view shows them.\n"
         "usage: kelvo-cli show FILE [--alarms] [--fahrenheit]",
         {kAlarmsOption, kFahrenheitOption},
         true},
        RunShow};
    return command;
}

const Command& ExportCommand() {
    static const Command command{
        {"export",
         "Exports a record file as the record view's Export does: .xls or .xlsx workbook by the\n"
         "ending of OUT (the .xlsx with dates and a Statistics sheet), .csv the record table as\n"
         "CSV, any other ending a UTF-16 text file.\n"
         "usage: kelvo-cli export FILE -o OUT [--alarms] [--fahrenheit] [--csv locale|rfc4180]",
         {{"output", "OUT", "the file to write", 'o'},
          kAlarmsOption,
          kFahrenheitOption,
          {"csv", "locale|rfc4180",
           "the CSV's separator and decimal mark: the locale's (default) or ',' and '.'"}},
         true},
        RunExport};
    return command;
}

}  // namespace kelvo::cli

// Commands on record files: show and export.
#include <cstdio>
#include <memory>

#include "cli_commands.h"
#include "core/paths.h"
#include "core/record_file.h"
#include "core/utf8.h"
#include "export/exporter.h"
#include "tables/record_tables.h"

namespace kelvo::cli {

namespace {

const OptionSpec kAlarmsOption{"alarms", nullptr,
                               "only the alarm records (CO2 above the alarm value)"};
const OptionSpec kFahrenheitOption{"fahrenheit", nullptr, "temperatures in degrees Fahrenheit"};

// The tables the record view shows for this file, or false after saying why.
bool LoadTables(const std::string& path, const ParsedArgs& args, ViewTables& tables) {
    auto set = std::make_unique<RecordSet>();
    if (const Result read = ReadRecordFile(path, set.get()); !read) {
        std::fprintf(stderr, "File:%s\nCan not be opened!\n%s\n", path.c_str(),
                     read.Reason().c_str());
        return false;
    }
    const DisplaySampleSet samples = ConvertRecordSet(*set, kDevType);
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
            "kelvo-cli export: OUT needs a file name with an extension (.xls, .xlsx or .txt)\n");
        return kExitUsage;
    }
    const std::string& output = *accepted;
    ViewTables tables;
    if (!LoadTables(path, args, tables)) return kExitFailure;
    if (const Result exported = ExportTables(output, tables.summary, tables.records); !exported) {
        std::fprintf(stderr, "File:%s\nExport Failed!\n%s\n", output.c_str(),
                     exported.Reason().c_str());
        return kExitFailure;
    }
    std::printf("File:%s\nSuccessfully Exported.\n", output.c_str());
    return kExitOk;
}

}  // namespace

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
         "ending of OUT, any other ending a UTF-16 text file.\n"
         "usage: kelvo-cli export FILE -o OUT [--alarms] [--fahrenheit]",
         {{"output", "OUT", "the file to write", 'o'}, kAlarmsOption, kFahrenheitOption},
         true},
        RunExport};
    return command;
}

}  // namespace kelvo::cli

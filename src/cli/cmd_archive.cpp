// The record archive: archive add, list, export and stats.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "archive/record_archive.h"
#include "cli_commands.h"
#include "cli_output.h"
#include "core/calendar.h"
#include "core/paths.h"
#include "core/record_file.h"
#include "core/safe_file.h"
#include "export/exporter.h"
#include "settings/locale_conventions.h"
#include "settings/settings.h"
#include "stats_output.h"
#include "tables/record_tables.h"
#include "tables/statistics.h"

namespace kelvo::cli {

namespace {

std::unique_ptr<RecordArchive> OpenArchiveOrSay() {
    Result why;
    auto archive = OpenRecordArchive(ArchiveLocation(), why);
    if (!archive)
        std::fprintf(stderr, "Archive:%s\nCan not be opened!\n%s\n",
                     ShownLocation(ArchiveLocation()).c_str(), why.Reason().c_str());
    return archive;
}

int Add(const ParsedArgs& args, const std::vector<std::string>& files) {
    if (files.empty()) {
        std::fprintf(stderr, "kelvo-cli archive add: name one or more record files\n");
        return kExitUsage;
    }
    auto archive = OpenArchiveOrSay();
    if (!archive) return kExitFailure;
    int status = kExitOk;
    for (const std::string& file : files) {
        auto set = std::make_unique<RecordSet>();
        if (const Result read = ReadRecordFile(file, set.get()); !read) {
            std::fprintf(stderr, "File:%s\nCan not be opened!\n%s\n", file.c_str(),
                         read.Reason().c_str());
            status = kExitFailure;
            continue;
        }
        const std::string logger = args.Value("logger", FileBaseName(file).Stem());
        ImportReport report;
        if (const Result added = archive->Import(logger, *set, report); !added) {
            std::fprintf(stderr, "File:%s\nCan not be archived!\n%s\n", file.c_str(),
                         added.Reason().c_str());
            status = kExitFailure;
            continue;
        }
        if (!args.Has("quiet"))
            std::printf("%s: %d records as '%s': %d added, %d already held, %d conflicts\n",
                        file.c_str(), report.records, logger.c_str(), report.added,
                        report.unchanged, report.conflicts);
    }
    return status;
}

int List(const ParsedArgs& args) {
    OutputChoice choice;
    if (!ChooseOutput(
            args, "archive list",
            {OutputFormat::Table, OutputFormat::Csv, OutputFormat::Json, OutputFormat::Ndjson},
            choice))
        return kExitUsage;
    auto archive = OpenArchiveOrSay();
    if (!archive) return kExitFailure;
    std::vector<ArchivedLogger> loggers;
    if (const Result listed = archive->Loggers(loggers); !listed) {
        std::fprintf(stderr, "%s\n", listed.Reason().c_str());
        return kExitFailure;
    }
    std::vector<OutputRow> rows;
    rows.reserve(loggers.size());
    for (const ArchivedLogger& l : loggers)
        rows.push_back({TextField("logger", l.name), TimeField("first", l.first),
                        TimeField("last", l.last), IntegerField("records", l.records)});
    switch (choice.format) {
        case OutputFormat::Csv:
            WriteCsv(stdout, rows);
            break;
        case OutputFormat::Json:
            WriteJsonArray(stdout, rows);
            break;
        case OutputFormat::Ndjson:
            WriteNdjson(stdout, rows);
            break;
        default:
            for (const ArchivedLogger& l : loggers)
                std::printf("%-24s  %s  %s  %lld\n", l.name.c_str(),
                            FormatWallClock(l.first, "%Y-%m-%d %H:%M:%S").c_str(),
                            FormatWallClock(l.last, "%Y-%m-%d %H:%M:%S").c_str(), l.records);
    }
    return kExitOk;
}

// The span a command names, as a record set, or null after saying why.
std::unique_ptr<RecordSet> LoadSpan(const ParsedArgs& args, const char* command) {
    if (!args.Has("logger")) {
        std::fprintf(stderr, "kelvo-cli archive %s: --logger NAME is required\n", command);
        return nullptr;
    }
    std::uint32_t from = 0, to = 0;
    if (!TimeBounds(args, "archive", from, to)) return nullptr;
    auto archive = OpenArchiveOrSay();
    if (!archive) return nullptr;
    ArchiveSpan span;
    if (const Result read = archive->Span(args.Value("logger"), from, to, kMaxRecords, span);
        !read) {
        std::fprintf(stderr, "%s\n", read.Reason().c_str());
        return nullptr;
    }
    if (span.records.empty()) {
        std::fprintf(stderr, "kelvo-cli archive %s: no records of '%s' in that span\n", command,
                     args.Value("logger").c_str());
        return nullptr;
    }
    if (span.more) {
        std::fprintf(stderr,
                     "kelvo-cli archive %s: the span holds more than %d records, which a record "
                     "set cannot; narrow it with --from and --to (it ends at %s)\n",
                     command, kMaxRecords,
                     FormatWallClock(static_cast<std::uint32_t>(span.records.back().time),
                                     "%Y-%m-%d %H:%M:%S")
                         .c_str());
        return nullptr;
    }
    return SpanRecordSet(span);
}

int Export(const ParsedArgs& args) {
    const std::string output = args.Value("output");
    if (output.empty()) {
        std::fprintf(stderr, "kelvo-cli archive export: -o OUT is required\n");
        return kExitUsage;
    }
    auto set = LoadSpan(args, "export");
    if (!set) return kExitFailure;
    const bool toStdout = output == "-";
    if (!toStdout && HasRecordFileEnding(output)) {
        if (const Result written = WriteRecordFile(output, set.get()); !written) {
            std::fprintf(stderr, "File:%s\nCan not be saved!\n%s\n", output.c_str(),
                         written.Reason().c_str());
            return kExitFailure;
        }
        return kExitOk;
    }
    const DisplaySampleSet samples = ConvertRecordSet(*set, kDevType);
    const ViewTables tables = BuildViewTables(samples, AllRecords, Celsius);
    constexpr std::string_view kJson = ".json";
    const bool json = output.size() > kJson.size() &&
                      std::equal(kJson.rbegin(), kJson.rend(), output.rbegin(), [](char a, char b) {
                          return a == std::tolower(static_cast<unsigned char>(b));
                      });
    if (toStdout || json) {
        std::string text = "[";
        for (std::size_t r = 0; r < tables.records.Rows(); ++r) {
            const DisplaySample& s =
                samples.samples[static_cast<std::size_t>(tables.records.rowSample[r])];
            OutputRow row{TimeField("time", s.time)};
            for (int c = 0; c < kCurveCount; ++c)
                row.push_back(NumberField(
                    kChannelKeys[c], std::string(tables.records.Cell(r, kColTemperature + c))));
            text += r ? ",\n  " : "\n  ";
            text += JsonObject(row);
        }
        text += "\n]\n";
        if (toStdout) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
        }
        // A file is written as every export is: whole, or not at all.
        if (const Result written = WriteFileSafely(output, text.data(), text.size()); !written) {
            std::fprintf(stderr, "File:%s\nExport Failed!\n%s\n", output.c_str(),
                         written.Reason().c_str());
            return kExitFailure;
        }
        return kExitOk;
    }
    ExportExtras extras;
    extras.recordTimes = RecordRowTimes(tables.records, samples);
    extras.csv = LocaleUsesDecimalComma() ? kDecimalCommaCsv : kRfc4180Csv;
    if (const Result exported = ExportTables(output, tables.summary, tables.records, extras);
        !exported) {
        std::fprintf(stderr, "File:%s\nExport Failed!\n%s\n", output.c_str(),
                     exported.Reason().c_str());
        return kExitFailure;
    }
    return kExitOk;
}

int Stats(const ParsedArgs& args) {
    OutputChoice choice;
    if (!ChooseOutput(args, "archive stats", kAllFormats, choice)) return kExitUsage;
    auto set = LoadSpan(args, "stats");
    if (!set) return kExitFailure;
    const AppSettings settings = SettingsStore().Load();
    const DisplaySampleSet samples = ConvertRecordSet(*set, kDevType);
    const RecordStatistics stats =
        ComputeStatistics(samples, args.Has("fahrenheit") ? Fahrenheit : Celsius,
                          settings.Co2Thresholds, settings.MktActivationK);
    return WriteStatistics(choice, stats, samples.samples.back().time, args.Value("logger"),
                           "archive stats")
               ? kExitOk
               : kExitUsage;
}

int Push(const ParsedArgs& args) {
    const std::string target = args.Value("to");
    if (!IsServerLocation(target)) {
        std::fprintf(stderr, "kelvo-cli archive push: --to postgresql://... names the server\n");
        return kExitUsage;
    }
    auto local = OpenArchiveOrSay();
    if (!local) return kExitFailure;
    Result why;
    auto server = OpenRecordArchive(target, why);
    std::vector<PushedLogger> pushed;
    if (server) why = PushArchive(*local, *server, pushed);
    if (!args.Has("quiet"))
        for (const PushedLogger& p : pushed)
            std::printf("%s: %d records pushed: %d added, %d already held, %d conflicts\n",
                        p.name.c_str(), p.report.records, p.report.added, p.report.unchanged,
                        p.report.conflicts);
    if (!why) {
        std::fprintf(stderr,
                     "Archive:%s\nThe push stopped: %s\nWhat was pushed is kept; push again to "
                     "go on.\n",
                     ShownLocation(target).c_str(), why.Reason().c_str());
        return kExitFailure;
    }
    return kExitOk;
}

int RunArchive(const ParsedArgs& args) {
    std::vector<std::string> words = args.Values("");
    if (words.empty()) {
        std::fprintf(stderr, "kelvo-cli archive: add, list, export, stats or push?\n");
        return kExitUsage;
    }
    const std::string action = words.front();
    words.erase(words.begin());
    if (action == "add") return Add(args, words);
    if (!words.empty()) {
        std::fprintf(stderr, "kelvo-cli archive %s: unexpected argument '%s'\n", action.c_str(),
                     words.front().c_str());
        return kExitUsage;
    }
    if (action == "list") return List(args);
    if (action == "export") return Export(args);
    if (action == "stats") return Stats(args);
    if (action == "push") return Push(args);
    std::fprintf(stderr, "kelvo-cli archive: no action '%s' (add, list, export, stats, push)\n",
                 action.c_str());
    return kExitUsage;
}

}  // namespace

const Command& ArchiveCommand() {
    static const Command command{
        {"archive",
         "The record archive across downloads, kept in $XDG_DATA_HOME/kelvo/archive.sqlite (or\n"
         "where KELVO_ARCHIVE names: a file, or postgresql://... for a team's server). Records\n"
         "are keyed by logger and time: overlapping downloads merge, and a differing record\n"
         "replaces the one held (a conflict). push copies this archive to a server; pushing\n"
         "again adds only what is new, and goes on after an interruption.\n"
         "usage: kelvo-cli archive add FILE... [--logger NAME]\n"
         "       kelvo-cli archive list [--format table|csv|json|ndjson]\n"
         "       kelvo-cli archive export --logger NAME [--from T] [--to T] -o OUT|-\n"
         "       kelvo-cli archive stats --logger NAME [--from T] [--to T] [--format FORM]\n"
         "       kelvo-cli archive push --to postgresql://USER@HOST/DATABASE\n"
         "T is \"YYYY-MM-DD HH:MM:SS\" on the logger's clock, both bounds inclusive; OUT ends in\n"
         ".CRec, .csv, .xls, .xlsx, .txt or .json.",
         {{"logger", "NAME", "the logger's name (default for add: the file's name)"},
          {"from", "T", "the span's first time"},
          {"to", "T|URI", "the span's last time; for push, the server to copy to"},
          {"output", "OUT", "the file to write, or - for JSON on standard output", 'o'},
          {"fahrenheit", nullptr, "temperatures in degrees Fahrenheit (stats)"},
          FormatOption("table|csv|json|ndjson|influx"),
          kTzOption,
          {"quiet", nullptr, "no report of what was added", 'q'}},
         true},
        RunArchive};
    return command;
}

}  // namespace kelvo::cli

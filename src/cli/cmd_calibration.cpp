// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// calibration add, list and remove: in the archive, or in the settings for record files.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "archive/audit_trail.h"
#include "archive_access.h"
#include "calibration_output.h"
#include "cli_commands.h"
#include "cli_output.h"
#include "core/calendar.h"
#include "settings/settings.h"

namespace kelvo::cli {

namespace {

// Sends the first word after "calibration" to add, list or remove, each of which works on the
// archive or, with --settings, on the settings. Adding builds and checks the whole calibration
// from the options before it opens a store, so a mistake in the options leaves both stores
// untouched. Listing gathers the entries of the chosen store into one list of logger and
// calibration pairs, and makes both the machine-readable rows and the aligned table from it. The
// exit status tells wrong usage apart from work that failed.
const std::vector<OutputForm> kListForms{OutputForm::Table, OutputForm::Csv, OutputForm::Json,
                                         OutputForm::Ndjson};

// A number of the command line, said when it is none.
bool NumberOption(const ParsedArgs& args, const char* name, double& value) {
    // An absent option counts as success and leaves value as the caller had it, so the defaults of
    // the calibration stay in force.
    if (!args.Has(name)) return true;
    const auto read = ParseCalibrationNumber(args.Value(name));
    if (!read) {
        Say("kelvo-cli calibration add: --%s takes a number, not '%s'\n", name,
            args.Value(name).c_str());
        return false;
    }
    value = *read;
    return true;
}

// Works like NumberOption: an absent option keeps the caller's day. That is how --date falls back
// to today, which CalibrationOf stores beforehand.
bool DayOption(const ParsedArgs& args, const char* name, std::uint32_t& day) {
    if (!args.Has(name)) return true;
    const auto read = ParseDay(args.Value(name));
    if (!read) {
        Say("kelvo-cli calibration add: --%s takes a day as YYYY-MM-DD, not '%s'\n", name,
            args.Value(name).c_str());
        return false;
    }
    day = *read;
    return true;
}

// The calibration the options describe; false after saying what is wrong with them.
bool CalibrationOf(const ParsedArgs& args, Calibration& c) {
    const auto channel = CalibratedChannelOfKey(args.Value("channel"));
    if (!channel) {
        Say("kelvo-cli calibration add: --channel is temperature, humidity or co2\n");
        return false;
    }
    c.channel = *channel;
    // --point may be repeated, and one value may itself hold several points, so each parsed list
    // is appended. A value that yields no point at all is refused like a malformed one.
    for (const std::string& text : args.Values("point")) {
        const auto points = ParsePointsText(text);
        if (!points || points->empty()) {
            Say("kelvo-cli calibration add: --point takes REFERENCE:READING, not '%s'\n",
                text.c_str());
            return false;
        }
        c.points.insert(c.points.end(), points->begin(), points->end());
    }
    if (!NumberOption(args, "offset", c.offset) || !NumberOption(args, "gain", c.gain))
        return false;
    // Either option alone turns the fit off. With --gain 1.02 and two points, the gain is 1.02,
    // the offset keeps its default, and the points are only carried along in the calibration.
    if (!args.Has("offset") && !args.Has("gain")) {
        // From the points alone: an offset from one, a line through two or more.
        if (c.points.empty()) {
            Say("kelvo-cli calibration add: give --offset (and --gain), or the --point values "
                "compared\n");
            return false;
        }
        // A gain is asked for only with two points or more. By corrected = gain x raw + offset,
        // the single point 20:19.5 gives offset 0.5 at gain 1, while 0:2 and 50:42 give gain 50 /
        // 40 = 1.25 and offset 0 - 1.25 x 2 = -2.5. Equal readings leave no difference to divide
        // by.
        if (!FitCalibration(c.points, c.points.size() > 1, c.offset, c.gain)) {
            Say("kelvo-cli calibration add: the points' readings are all the same: no gain "
                "follows from them; give --offset\n");
            return false;
        }
    }
    const std::uint32_t today = ComputerToday();
    c.calibrated = today;
    if (!DayOption(args, "date", c.calibrated) || !DayOption(args, "due", c.due)) return false;
    // A day and a logger time share one scale, so the day itself serves as its midnight. This has
    // to follow the reading of --date, or the default would be today even when another day was
    // given, and precede --valid-from, which overwrites it.
    c.validFrom = c.calibrated;
    if (args.Has("valid-from") && !ParseLoggerTime(args.Value("valid-from"), c.validFrom)) {
        Say("kelvo-cli calibration add: --valid-from takes \"YYYY-MM-DD HH:MM:SS\" on the "
            "logger's clock\n");
        return false;
    }
    c.reference = args.Value("reference");
    c.certificate = args.Value("certificate");
    // Checked last, because the offset, gain and times are final only now, whether they were
    // typed, fitted or left at their defaults.
    if (const Result checked = CheckCalibration(c); !checked) {
        Say("kelvo-cli calibration add: %s\n", checked.Reason().c_str());
        return false;
    }
    return true;
}

int Add(const ParsedArgs& args) {
    if (!args.Has("logger") || !args.Has("channel")) {
        Say("kelvo-cli calibration add: --logger NAME and --channel CHANNEL are required\n");
        return kExitUsage;
    }
    const std::string logger = args.Value("logger");
    Calibration c;
    if (!CalibrationOf(args, c)) return kExitUsage;
    // The number printed at the end arrives by two ways: the settings put it into the calibration,
    // the archive into this variable.
    long long id = 0;
    if (args.Has("settings")) {
        // Author and time of writing are filled in here for the settings only; the archive is
        // handed the calibration without them.
        c.author = OperatingSystemUser();
        c.written = static_cast<std::int64_t>(std::time(nullptr));
        SettingsStore settings;
        if (!settings.AddCalibration(logger, c)) {
            SayFault("calibration add", settings.FilePath(), "cannot be written", "");
            return kExitFailure;
        }
        id = c.id;
    } else {
        auto archive = OpenArchiveOrSay(ArchiveAccess::Write);
        if (!archive) return kExitFailure;
        // A name the archive does not know ends the command before a reason is asked for and
        // before anything is written.
        if (!KnownLogger(*archive, logger, "calibration add")) return kExitFailure;
        // The reason must be with the archive before the change it explains, so this comes ahead
        // of the call that adds.
        TakeReason(args, *archive);
        if (const Result added = archive->AddCalibration(logger, c, id); !added) {
            Say("kelvo-cli calibration add: %s\n", added.Reason().c_str());
            // EINVAL means the archive refused the values given, which is a matter of usage; other
            // errors count as failures of the work itself.
            return added.error == EINVAL ? kExitUsage : kExitFailure;
        }
    }
    if (!args.Has("quiet"))
        std::printf("calibration %lld added: %s from %s\n", id, CorrectionText(c).c_str(),
                    FormatWallClock(c.validFrom, "%Y-%m-%d %H:%M:%S").c_str());
    // The calibration is already stored here, so a status other than success from finishing the
    // output does not mean that nothing was added.
    return FinishStandardOutput("calibration add");
}

int List(const ParsedArgs& args) {
    OutputChoice choice;
    if (!ChooseOutput(args, "calibration list", kListForms, choice)) return kExitUsage;
    // The logger's name travels beside each calibration, so the code after both branches need not
    // know which store an entry came from.
    std::vector<std::pair<std::string, Calibration>> listed;
    if (args.Has("settings")) {
        SettingsStore settings;
        std::vector<std::string> loggers = args.Has("logger")
                                               ? std::vector<std::string>{args.Value("logger")}
                                               : settings.CalibratedLoggers();
        for (const std::string& logger : loggers) {
            // Counted afresh for each logger, so the message names the right one. Entries that can
            // be read are still listed, and unreadable ones do not change the exit status.
            int unreadable = 0;
            for (Calibration& c : settings.Calibrations(logger, &unreadable))
                listed.emplace_back(logger, std::move(c));
            if (unreadable)
                Say("kelvo-cli calibration list: %d calibration(s) kept for '%s' cannot be "
                    "read\n",
                    unreadable, logger.c_str());
        }
    } else {
        auto archive = OpenArchiveOrSay(ArchiveAccess::Read);
        if (!archive) return kExitFailure;
        // Without --logger there is no name to check; each calibration then brings its own
        // logger's name in the result.
        if (args.Has("logger") && !KnownLogger(*archive, args.Value("logger"), "calibration list"))
            return kExitFailure;
        std::vector<ArchivedCalibration> calibrations;
        if (const Result read = archive->Calibrations(args.Value("logger"), calibrations); !read) {
            Say("kelvo-cli calibration list: %s\n", read.Reason().c_str());
            return kExitFailure;
        }
        for (ArchivedCalibration& c : calibrations)
            listed.emplace_back(c.logger, std::move(c.calibration));
    }
    // Read once for the whole listing, so that rows are not judged against different days when
    // midnight passes meanwhile.
    const std::uint32_t today = ComputerToday();
    std::vector<OutputRow> rows;
    rows.reserve(listed.size());
    for (const auto& [logger, c] : listed) rows.push_back(CalibrationRow(logger, c, today));
    if (choice.format != OutputForm::Table) {
        WriteRows(stdout, choice.format, rows);
        return FinishStandardOutput("calibration list");
    }
    TextTable table;
    table.titles = {"Id",         "Logger",     "Channel", "Correction",
                    "Valid from", "Calibrated", "Due",     "Reference"};
    for (const auto& [logger, c] : listed) {
        std::string due = c.due ? DayText(c.due) : "-";
        // A day of 0 means none was given and has to be ruled out first, since 0 is less than
        // today. The comparison is strict: a calibration due today is not yet overdue.
        if (c.due && c.due < today) due += " (overdue)";
        std::string reference = c.reference;
        // Reference "Probe A" with certificate "C-17" becomes "Probe A, C-17"; a certificate alone
        // stands without the comma.
        if (!c.certificate.empty()) reference += (reference.empty() ? "" : ", ") + c.certificate;
        // The cells go into one flat list, eight to a row in the order of the titles above. A new
        // column needs its title and its cell at the same position, or the later cells shift.
        // Logger and reference are free text, so their control characters are escaped before they
        // reach the terminal.
        for (const std::string& cell :
             {std::to_string(c.id), WithControlsEscaped(logger),
              std::string(CalibratedChannelKey(c.channel)), CorrectionText(c),
              FormatWallClock(c.validFrom, "%Y-%m-%d %H:%M:%S"),
              c.calibrated ? DayText(c.calibrated) : "-", due, WithControlsEscaped(reference)})
            table.cells.push_back(cell);
    }
    PrintAligned(table, true);
    return FinishStandardOutput("calibration list");
}

int Remove(const ParsedArgs& args, const std::string& number) {
    long long id = 0;
    // The lower bound of 1 refuses zero and negative numbers along with words, before either store
    // is opened.
    if (!ParseInt(number, 1, INT64_MAX, id)) {
        Say("kelvo-cli calibration remove: name the calibration's number, as calibration list "
            "shows it\n");
        return kExitUsage;
    }
    if (args.Has("settings")) {
        // The settings keep calibrations under their logger, so the number alone does not find one
        // there; in the archive it does.
        if (!args.Has("logger")) {
            Say("kelvo-cli calibration remove: --settings needs --logger NAME\n");
            return kExitUsage;
        }
        // A false result covers both a number that is not there and a failed write, which is why
        // the message names the two together.
        if (!SettingsStore().RemoveCalibration(args.Value("logger"), id)) {
            Say("kelvo-cli calibration remove: the settings keep no calibration %lld for '%s', "
                "or cannot be written\n",
                id, args.Value("logger").c_str());
            return kExitFailure;
        }
    } else {
        auto archive = OpenArchiveOrSay(ArchiveAccess::Write);
        if (!archive) return kExitFailure;
        TakeReason(args, *archive);
        if (const Result removed = archive->RemoveCalibration(id); !removed) {
            Say("kelvo-cli calibration remove: %s\n", removed.Reason().c_str());
            return kExitFailure;
        }
    }
    if (!args.Has("quiet")) std::printf("calibration %lld removed\n", id);
    return FinishStandardOutput("calibration remove");
}

int RunCalibration(const ParsedArgs& args) {
    const std::vector<std::string> words = args.Values("");
    // The number of words is tested first, so words[0] is not read when none was given. It also
    // sends "add" with a stray word, or "remove" without a number, to the usage message.
    if (words.size() == 1 && words[0] == "add") return Add(args);
    if (words.size() == 1 && words[0] == "list") return List(args);
    if (words.size() == 2 && words[0] == "remove") return Remove(args, words[1]);
    Say("kelvo-cli calibration: add, list or remove ID?\n");
    return kExitUsage;
}

}  // namespace

// The command is built on the first call and lives until the program ends, so callers may keep the
// reference.
const Command& CalibrationCommand() {
    static const Command command{
        {"calibration",
         "Calibrations of a logger's sensors: what each was compared against, and the\n"
         "correction that follows, corrected = gain x raw + offset, from its valid-from time on\n"
         "the logger's clock. Kept in the archive (with the audit trail's reason), or with "
         "--settings for\n"
         "record files outside it. Readings are never changed: show, export, stats, assess and\n"
         "report correct them with --calibration NAME (a file) or --calibrated (the archive) and\n"
         "say so. An overdue calibration is said wherever the logger's readings are shown.\n"
         "usage: kelvo-cli calibration add --logger NAME --channel temperature|humidity|co2\n"
         "                                 [--offset N] [--gain N] [--point REF:READING]...\n"
         "                                 [--date DAY] [--valid-from T] [--due DAY]\n"
         "                                 [--reference TEXT] [--certificate TEXT] [--settings]\n"
         "       kelvo-cli calibration list [--logger NAME] [--settings]\n"
         "                                  [--format table|csv|json|ndjson]\n"
         "       kelvo-cli calibration remove ID [--settings --logger NAME]\n"
         "Without --offset and --gain the points give them: one point an offset, more a line.\n"
         "DAY is YYYY-MM-DD; T is \"YYYY-MM-DD HH:MM:SS\" (default: DAY at midnight).",
         {{"logger", "NAME", "the logger the calibration is of"},
          {"channel", "CHANNEL", "add: temperature, humidity or co2"},
          {"offset", "N", "add: what is added to the reading, in the channel's unit"},
          {"gain", "N", "add: what the reading is multiplied by first (default 1)"},
          {"point", "REF:READING", "add: a point compared: the reference's value and the reading"},
          {"date", "DAY", "add: the day of the calibration (default: today)"},
          {"valid-from", "T", "add: the time it applies from (default: the day's midnight)"},
          {"due", "DAY", "add: the day the next one is due"},
          {"reference", "TEXT", "add: the reference instrument"},
          {"certificate", "TEXT", "add: the reference's certificate"},
          {"settings", nullptr, "in the settings, for record files outside the archive"},
          FormatOption("table|csv|json|ndjson"),
          {"reason", "TEXT", "add, remove: why, kept in the audit trail (asked on a terminal)"},
          {"quiet", nullptr, "add, remove: no word of what was done", 'q'}},
         true},
        RunCalibration};
    return command;
}

}  // namespace kelvo::cli

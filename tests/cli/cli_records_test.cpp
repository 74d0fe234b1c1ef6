// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// kelvo-cli show and export on record files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/record_file.h"
#include "support/process.h"
#include "support/record_fixtures.h"
#include "support/simulator_process.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

using test::kCli;
using test::RunProcess;
using test::TempDir;

// Writes two records 60 s apart and returns the file's path. Temperature and humidity are given in
// hundredths, so 2345 shows as 23.45 and 5012 as 50.12. With the alarm at 1000 PPM, 812 is below
// it and 1234 above, which gives each test one record of either kind. The check is an EXPECT
// because ASSERT macros cannot be used in a function that returns a value.
std::string WriteFixture(const TempDir& dir) {
    const std::uint32_t t0 = test::At(2024, 3, 5, 14, 7, 9);
    auto set = test::MakeRecordSet({{t0, 812, 2345, 5012}, {t0 + 60, 1234, 2400, 5100}});
    const std::string path = dir.File("run7.CRec");
    EXPECT_TRUE(WriteRecordFile(path, set.get()).ok);
    return path;
}

TEST(CliShow, SummaryThenAlignedTable) {
    TempDir dir;
    const std::string file = WriteFixture(dir);
    auto r = RunProcess({kCli, "show", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The comparison covers the column widths too. A row without an alarm ends right after its CO2
    // value, with no blanks to fill the last column.
    EXPECT_EQ(r.out,
              "Start Time       05/03/2024 14:07:09\n"
              "Total Records    2\n"
              "Record Interval  60 s\n"
              "CO2 AlarmV       1000 PPM\n"
              "Alarm Records    1\n"
              "\n"
              "Record  Time               TEMP(℃)  Humidity(%RH)  DP(℃)  CO2(PPM)  Alarm\n"
              "1       05/03/24 14:07:09  23.45    50.12          12.47  812\n"
              "2       05/03/24 14:08:09  24.00    51.00          13.24  1234      ***\n");
    // With --alarms only the second record is left; it is numbered 1 and the Alarm column is gone.
    // 24.00 °C becomes 24 × 1.8 + 32 = 75.20. The dew point reads 55.84, whereas converting the
    // printed 13.24 would round to 55.83, so the expected value depends on the digits that the
    // Celsius table does not show.
    r = RunProcess({kCli, "show", file, "--alarms", "--fahrenheit"});
    EXPECT_NE(r.out.find("Record  Time               TEMP(℉)  Humidity(%RH)  DP(℉)  CO2(PPM)\n"
                         "1       05/03/24 14:08:09  75.20    51.00          55.84  1234\n"),
              std::string::npos)
        << r.out;
}

// --from and --to take the records of a time window, both ends inclusive; the window is a set of
// the file's own numbers.
TEST(CliShow, TimeWindow) {
    TempDir dir;
    const std::string file = WriteFixture(dir);
    // A case with exit code 0 lists the times expected in order, possibly none; with any other
    // code only the error message is checked.
    struct Case {
        std::vector<std::string> bounds;
        int exitCode;
        std::vector<std::string> rows;  // the times shown
        const char* firstRow = "";      // the number the first row has in the file
    };
    // The bounds sit on or one second beside a record: 14:08:09 takes in the second record and
    // 14:08:08 leaves it out. A window between the two records is valid and empty, while reversed
    // bounds, 30 February, a "T" between date and time, and a word are usage errors. The newline
    // in "\n2," ties the number to the start of a row.
    const std::vector<Case> cases = {
        {{"--from", "2024-03-05 14:08:09"}, 0, {"14:08:09"}, "\n2,"},
        {{"--to", "2024-03-05 14:08:08"}, 0, {"14:07:09"}, "\n1,"},
        {{"--from", "2024-03-05 14:07:09", "--to", "2024-03-05 14:08:09"},
         0,
         {"14:07:09", "14:08:09"},
         "\n1,"},
        {{"--from=2024-03-05 14:07:10", "--to=2024-03-05 14:08:08"}, 0, {}},
        {{"--from", "2024-03-05 14:08:09", "--to", "2024-03-05 14:07:09"}, 2, {}},
        {{"--from", "2024-02-30 00:00:00"}, 2, {}},
        {{"--to", "2024-03-05T14:08:09"}, 2, {}},
        {{"--from", "yesterday"}, 2, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> command = {kCli, "show", file, "--format", "csv"};
        command.insert(command.end(), c.bounds.begin(), c.bounds.end());
        const auto r = RunProcess(command);
        SCOPED_TRACE(c.bounds.front() + " " + c.bounds.back());
        ASSERT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.exitCode != 0) {
            // The message must go on with an option name after the command, so the user sees which
            // bound was refused.
            EXPECT_NE(r.err.find("kelvo-cli show: --"), std::string::npos) << r.err;
            continue;
        }
        std::vector<std::string> times;
        std::size_t at = 0;
        // Both records lie between 14:07 and 14:09, so "T14:0" occurs in each row's time. The text
        // after the T is 8 characters long, and stepping 9 moves past the T and the time together.
        while ((at = r.out.find("T14:0", at)) != std::string::npos) {
            times.push_back(r.out.substr(at + 1, 8));
            at += 9;
        }
        EXPECT_EQ(times, c.rows) << r.out;
        // An empty window has no first row, and searching for its empty string would succeed
        // without proving anything.
        if (!c.rows.empty()) {
            EXPECT_NE(r.out.find(c.firstRow), std::string::npos) << r.out;
        }
    }
    // JSON of a window: the summary stays the file's, the window gives its period (an open end
    // is the file's last record, not the end of the clock), its source and its own counts, and
    // the records keep their numbers.
    const auto json =
        RunProcess({kCli, "show", file, "--format", "json", "--from", "2024-03-05 14:08:09"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // Each part is searched for separately. The total stays 2 while the window counts 1, and the
    // one record shown is still number 2.
    for (const std::string& part :
         {std::string("\"total_records\": 2, \"record_interval_s\""),
          "\"window\": {\"source_file\": \"" + file +
              "\", \"from\": \"2024-03-05T14:08:09\", \"to\": \"2024-03-05T14:08:09\"",
          std::string("\"records\": 1, \"alarm_records\": "), std::string("{\"record\": 2, ")})
        EXPECT_NE(json.out.find(part), std::string::npos) << part << "\n" << json.out;
}

TEST(CliExport, MessagesAndFormats) {
    TempDir dir;
    const std::string file = WriteFixture(dir);
    for (const char* name : {"out.xls", "out.xlsx", "out.txt"}) {
        const std::string out = dir.File(name);
        const auto r = RunProcess({kCli, "export", file, "-o", out, "--alarms"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "") << "silent on success";
        EXPECT_EQ(r.err, "");
    }
    // -v names the file written, alone on its line.
    EXPECT_EQ(RunProcess({kCli, "export", file, "-o", dir.File("named.txt"), "-v"}).out,
              dir.File("named.txt") + "\n");
    EXPECT_EQ(test::ReadBytes(dir.File("out.xls")).substr(0, 4), "\xD0\xCF\x11\xE0");
    EXPECT_EQ(test::ReadBytes(dir.File("out.xlsx")).substr(0, 2), "PK");
    EXPECT_EQ(test::ReadBytes(dir.File("out.txt")).substr(0, 2), "\xFF\xFE");

    auto r = RunProcess({kCli, "export", file, "-o", dir.File("no/folder/x.xls")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "kelvo-cli: export: " + dir.File("no/folder/x.xls") +
                         ": export failed: No such file or directory\n");

    // Every message names the program; a name's control characters (here an escape sequence
    // that would turn a terminal red) show escaped.
    test::WriteBytes(dir.File("bad.CRec"), "not a record file");
    test::WriteBytes(dir.File("red\x1b[31m.CRec"), "not a record file");
    for (const char* command : {"show", "export", "stats", "report"})
        for (const auto& [name, shown] :
             {std::pair{std::string("bad.CRec"), std::string("bad.CRec")},
              std::pair{std::string("red\x1b[31m.CRec"), std::string("red\\x1B[31m.CRec")}}) {
            r = RunProcess({kCli, command, dir.File(name), "-o", dir.File("y.txt")});
            if (std::string(command) == "show" || std::string(command) == "stats")
                r = RunProcess({kCli, command, dir.File(name)});
            if (std::string(command) == "report")
                r = RunProcess({kCli, command, dir.File(name), "-o", dir.File("y.pdf")});
            EXPECT_EQ(r.exitCode, 1) << command;
            EXPECT_EQ(r.err, "kelvo-cli: " + std::string(command) + ": " + dir.File(shown) +
                                 ": cannot be opened: The file is too short to be a record file\n")
                << command;
        }
    EXPECT_EQ(RunProcess({kCli, "export", file}).exitCode, 2);
    EXPECT_EQ(RunProcess({kCli, "show"}).exitCode, 2);
}

// The window's rules for the export's name hold in the CLI too; inputs that are no files end at
// once instead of blocking.
TEST(CliExport, PathRulesAndInputsThatAreNoFiles) {
    TempDir dir;
    const std::string file = WriteFixture(dir);
    // Three names are refused: one without an ending, one that is nothing but an ending, and one
    // of blanks only. Blanks around a good name are dropped, so "blanks.txt" followed by two
    // spaces is written as "blanks.txt".
    struct Case {
        std::string output;
        int exitCode;
        const char* written;  // the file that must exist afterwards, or nullptr
    } cases[] = {
        {dir.File("noext"), 2, nullptr},
        {dir.File(".xls"), 2, nullptr},
        {"   ", 2, nullptr},
        {dir.File("blanks.txt") + "  ", 0, "blanks.txt"},
        {"  " + dir.File("lead.xlsx"), 0, "lead.xlsx"},
    };
    for (const auto& c : cases) {
        // The brackets make leading and trailing blanks visible in a failure message.
        SCOPED_TRACE("[" + c.output + "]");
        const auto r = RunProcess({kCli, "export", file, "-o", c.output});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.written) {
            EXPECT_TRUE(std::filesystem::is_regular_file(dir.File(c.written)));
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("noext")));
    EXPECT_FALSE(std::filesystem::exists(dir.File(".xls")));

    ::mkfifo(dir.File("pipe.CRec").c_str(), 0600);
    // Nothing ever writes to the FIFO, so a plain open for reading would wait forever. timeout
    // kills the command after 20 seconds, and the status is then 128 + 9 = 137 instead of the
    // expected 1.
    for (const char* command : {"show", "export"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> argv = {"/usr/bin/timeout",   "-s", "KILL", "20", kCli, command,
                                         dir.File("pipe.CRec")};
        // export needs an output name; without it the run would end with status 2 before the FIFO
        // was looked at.
        if (std::string(command) == "export") argv.insert(argv.end(), {"-o", dir.File("out.txt")});
        const auto r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, 1) << "137 means it blocked on the FIFO";
        EXPECT_TRUE(r.err.find("It is not a regular file") != std::string::npos) << r.err;
    }
}

// GNU rules: options anywhere, "--" ends them, "--opt=value" and "-oVALUE"; mistakes give exit
// status 2 with the command's usage.
TEST(CliArguments, GnuRules) {
    TempDir dir;
    const std::string file = WriteFixture(dir);
    std::filesystem::copy_file(file, dir.File("-dash.CRec"));
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* inOutput;  // on stdout when it succeeds, on stderr when it fails
    } cases[] = {
        {{"show", file, "--fahrenheit"}, 0, "\u2109"},
        {{"show", "--fahrenheit", "--", dir.File("-dash.CRec")}, 0, "\u2109"},
        {{"export", file, "--output=" + dir.File("eq.txt"), "-v"}, 0, "eq.txt"},
        {{"export", file, "-o" + dir.File("glued.csv"), "--csv=rfc4180", "-v"}, 0, "glued.csv"},
        {{"show", "--bogus", file}, 2, "unknown option --bogus\nusage: kelvo-cli show FILE"},
        {{"show", "-x", file}, 2, "unknown option -x"},
        {{"show", "--alarms=yes", file}, 2, "option --alarms takes no value"},
        {{"export", file, "-o"}, 2, "option -o needs a value\nusage: kelvo-cli export FILE"},
        {{"export", file, "--output"}, 2, "option --output needs a value"},
        {{"show", file, file}, 2, "name one record file"},
        // A bad value is a usage error in every command; a profile file with a mistake fails.
        {{"stats", file, "--threshold", "0"}, 2, "kelvo-cli stats: --threshold takes 1..65535"},
        {{"report", file, "-o", dir.File("r.pdf"), "--page", "a5"}, 2, "--page is a4 or letter"},
        {{"assess", file, "--profile", "nosuch"}, 2, "kelvo-cli assess: no profile 'nosuch'"},
        {{"report", file, "-o", dir.File("r.pdf"), "--profile", "nosuch"}, 2, "no profile"},
        {{"assess", file, "--profile", file}, 1, "kelvo-cli assess: "},
        {{"report", file}, 2, "-o OUT.pdf is required"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{kCli};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const auto r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        const std::string& text = c.exitCode == 0 ? r.out : r.err;
        EXPECT_NE(text.find(c.inOutput), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

// Only the commands that draw load the GUI libraries: the rest start without them.
TEST(CliLibraries, GuiOnlyForTheReport) {
    // Each command runs on a valid file and must succeed, so the list of libraries comes from a
    // complete run and not from an early exit.
    TempDir dir;
    const std::string file = WriteFixture(dir);
    struct Case {
        std::vector<std::string> command;
        bool draws;
    } cases[] = {
        {{"stats", file}, false},
        {{"show", file}, false},
        {{"export", file, "-o", dir.File("x.txt")}, false},
        {{"report", file, "-o", dir.File("x.pdf")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.front());
        // LD_DEBUG=libs makes the dynamic loader report its library searches on stderr. Setting it
        // through env limits it to the CLI process.
        std::vector<std::string> argv = {"/usr/bin/env", "LD_DEBUG=libs", kCli};
        argv.insert(argv.end(), c.command.begin(), c.command.end());
        const auto r = RunProcess(argv);
        // The loader's report is long, so a failure shows only the last 2000 characters, where the
        // command's own error is likely to be.
        EXPECT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
        // The comparison works both ways: report has to show the library, which also proves that
        // the loader's report was captured for the other commands.
        EXPECT_EQ(r.err.find("libQt6Gui") != std::string::npos, c.draws);
    }
}

// Mistakes as a user makes them: one line that names the command and what is wrong, the status
// of its kind (2 for usage), nothing written; an end not given is said as open.
TEST(CliConventions, MistakesSayOneLineAndWriteNothing) {
    TempDir dir;
    const std::string file = WriteFixture(dir);
    ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    const std::string pdf = dir.File("out.pdf");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string said;
    } cases[] = {
        {{"show", file, "--from", "2030-01-01 00:00:00"},
         0,
         ": no record lies at or after 2030-01-01 00:00:00 (its records run from"},
        {{"show", file, "--to", "2000-01-01 00:00:00"},
         0,
         ": no record lies at or before 2000-01-01 00:00:00 (its records run from"},
        {{"assess", file, "--rows", "days"},
         2,
         "kelvo-cli assess: --rows goes with --format csv or ndjson\n"},
        {{"profiles", "--copy", "nosuch"}, 2, "kelvo-cli profiles: "},
        {{"assess", file, "--profile", "nosuch"}, 2, "kelvo-cli assess: "},
        {{"report", file, "-o", pdf, "--lang", "fr"}, 2, "kelvo-cli report: --lang is en or de\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {kCli};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        const test::ProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, c.status) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
    ::unsetenv("XDG_CONFIG_HOME");
}

// A binary form (a PDF, a record file) written to "-" goes to a pipe or a file, never to a
// terminal, where it would be noise and could work the terminal's controls.
TEST(CliConventions, BinaryFormsRefuseATerminal) {
    if (::access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "no script(1) to give a terminal";
    TempDir dir;
    const std::string file = WriteFixture(dir);
    ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    // script(1) runs the command with a terminal as its standard output.
    const test::ProcessResult r = RunProcess(
        {"/usr/bin/script", "-qec", std::string(kCli) + " report " + file + " -o -", "/dev/null"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("kelvo-cli report: a PDF is not for a terminal"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("%PDF"), std::string::npos);
    // Through a pipe it is written as before.
    const test::ProcessResult piped = RunProcess({kCli, "report", file, "-o", "-"});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out.rfind("%PDF-", 0), 0u);
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace kelvo

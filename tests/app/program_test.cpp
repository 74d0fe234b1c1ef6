// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The program as a user starts it, under hostile settings and with inputs that once hung it:
// every run ends, within a bound, with the right status and message.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "core/record_file.h"
#include "support/process.h"
#include "support/record_fixtures.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A string, since it goes straight into the argument list of timeout(1), which counts a bare
// number as seconds.
constexpr const char* kBound = "30";  // seconds; a run that takes longer has hung
// SIGKILL is signal 9, and 128 plus the signal number gives 137. The 124 that timeout(1) reports
// for gentler signals does not apply to the KILL used here.
constexpr int kTimedOut = 128 + 9;    // timeout(1) had to kill it

// Writes `records` readings, one minute apart, to run.CRec in `dir` and returns its path, or an
// empty string when the write fails.
std::string RecordFile(const TempDir& dir, int records) {
    std::vector<test::Reading> readings;
    // The second field cycles through 700 to 1499, so it fits 16 bits for any count: reading 799
    // has 1499 and reading 800 is back at 700.
    for (int i = 0; i < records; ++i)
        readings.push_back({test::At(2024, 3, 5, 14, 7, 9) + 60u * static_cast<std::uint32_t>(i),
                            static_cast<std::uint16_t>(700 + i % 800), 2345, 5012});
    const std::string path = dir.File("run.CRec");
    auto set = test::MakeRecordSet(readings);
    if (!WriteRecordFile(path, set.get())) return {};
    return path;
}

// The program on its own settings folder, offscreen, bounded by a timeout.
test::ProcessResult RunKelvo(const TempDir& dir, std::vector<std::string> args) {
    ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // KILL cannot be caught or ignored, so even a program stuck in its own handlers ends. The
    // variables above are set in the test process itself and outlast this call, which is why tests
    // that need another platform set it again.
    std::vector<std::string> argv = {"/usr/bin/timeout", "-s", "KILL", kBound, KELVO_APP_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProcess(argv);
}

// Has to agree with the XDG_CONFIG_HOME that RunKelvo sets, "config" under the same folder;
// otherwise the program would never see the settings a test has planted.
std::string IniPath(const TempDir& dir) {
    return dir.File("config/Tarnwick/Kelvo_ENU.ini");
}

// Call it before RunKelvo. The folders come first because writing a file does not create its
// parents.
void WriteIni(const TempDir& dir, const std::string& body) {
    fs::create_directories(dir.File("config/Tarnwick"));
    test::WriteBytes(IniPath(dir), body);
}

// Settings are in the INI form of QSettings: %20 is a space in a group name, and a backslash in a
// key separates subgroups. The caller ends each value line with a newline.
std::string Section(const std::string& values) {
    return "[KelvoTest%20Communication%20Tool]\n" + values;
}

// Answered on a machine without any display: no window system is asked for at all, and a
// mistaken line is a usage error, as in kelvo-cli.
TEST(Program, CommandLineNeedsNoDisplay) {
    // `out` and `err` are fragments to be found somewhere in the streams, not whole outputs; the
    // exit code is compared exactly, 0 for an answered request and 2 for a usage error.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--version"}, 0, "kelvo " KELVO_VERSION "\nCopyright (C) ", ""},
        {{"-V"}, 0, "GPLv3+", ""},
        {{"--help"}, 0, "--screenshot PNG", ""},
        {{"-h"}, 0, "Report problems to <", ""},
        {{"-platform", "offscreen", "--help"}, 0, "--port DEV", ""},
        {{"--port", "/dev/ttyUSB0", "--version"}, 0, "kelvo " KELVO_VERSION, ""},
        {{"--bogus"}, 2, "", "kelvo: unknown option '--bogus'\nusage: kelvo"},
        {{"-v"}, 2, "", "unknown option '-v'"},
        {{"--port"}, 2, "", "'--port' needs a value"},
        {{"a.CRec", "b.CRec"}, 2, "", "one record file at a time"},
    };
    for (const auto& c : cases) {
        // Only the first argument labels a failure, so no case may have an empty list. Two cases
        // share the label "--port"; their exit codes, 0 and 2, tell them apart.
        SCOPED_TRACE(c.args.front());
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);  // would abort if a window system were opened
        // Built here and not through RunKelvo, which would set the platform to offscreen and so
        // hide an attempt to open a window system.
        std::vector<std::string> argv = {"/usr/bin/timeout", "-s", "KILL", kBound, KELVO_APP_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const test::ProcessResult r = test::RunProcess(argv);
        // Also catches a hang, since a killed run ends with kTimedOut and no case expects that.
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // Finding a fragment does not rule out other text, so a successful run must also leave
        // stderr silent.
        if (c.exitCode == 0) {
            EXPECT_EQ(r.err, "");
        }
    }
}

// Without a window system to reach, the program says so in one line and ends, where Qt would
// abort it.
TEST(Program, NoDisplayIsSaid) {
    // The platform decides which variables the reason mentions: with none chosen both displays are
    // reported, with xcb only DISPLAY, with wayland only WAYLAND_DISPLAY. The cases with :77 count
    // on no X server answering there.
    const struct {
        const char* display;   // null: not set
        const char* platform;  // QT_QPA_PLATFORM; null: not set
        const char* why;
    } cases[] = {
        {nullptr, nullptr, "(DISPLAY is not set and WAYLAND_DISPLAY is not set)"},
        {":77", nullptr, "(no X server answers on display :77 and WAYLAND_DISPLAY is not set)"},
        {nullptr, "xcb", "(DISPLAY is not set)"},
        {":77.0", "xcb", "(no X server answers on display :77.0)"},
        {nullptr, "wayland", "(WAYLAND_DISPLAY is not set)"},
    };
    for (const auto& c : cases) {
        // A std::string must not be built from a null pointer, so an unset variable is shown as
        // "-".
        SCOPED_TRACE(std::string(c.display ? c.display : "-") + " " +
                     (c.platform ? c.platform : "-"));
        ::unsetenv("WAYLAND_DISPLAY");
        // Unsetting matters as much as setting: the third case would otherwise inherit ":77" from
        // the second.
        if (c.display)
            ::setenv("DISPLAY", c.display, 1);
        else
            ::unsetenv("DISPLAY");
        if (c.platform)
            ::setenv("QT_QPA_PLATFORM", c.platform, 1);
        else
            ::unsetenv("QT_QPA_PLATFORM");
        // Started without arguments, so that it wants its window, and without RunKelvo, whose
        // offscreen platform would need no display.
        const test::ProcessResult r =
            test::RunProcess({"/usr/bin/timeout", "-s", "KILL", kBound, KELVO_APP_PATH});
        // Status 1 keeps a failed start apart from the 2 of a usage error.
        EXPECT_EQ(r.exitCode, 1) << r.err;
        // Exactly one newline means exactly one line; any further diagnostics from Qt would raise
        // the count.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // rfind with position 0 can match only at the very start, so nothing may be printed before
        // the message.
        EXPECT_EQ(r.err.rfind("kelvo: there is no display to open the window on ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    }
    ::unsetenv("DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Each case starts the program on one bad settings file, loads a large record file and takes a
// screenshot: the run has to end in time, succeed and leave a real picture.
TEST(Program, StartsUnderHostileSettings) {
    // The first byte is a NUL, so a string made from the bare pointer would be empty. The table
    // passes the length, less the terminating NUL, to keep all the bytes.
    static const char kGarbage[] = "\x00\xff[[[\n=\n\x01\x02garbage";
    // Carries its own section header, so it goes into the table as it is, while manyPorts holds
    // only the values and is wrapped by Section there.
    std::string manyRecent = "[KelvoTest%20Communication%20Tool]\n";
    for (int i = 1; i <= 10000; ++i)
        manyRecent += "Recent%20File%20List\\File" + std::to_string(i) + "=/r/" +
                      std::to_string(i) + ".CRec\n";
    std::string manyPorts;
    for (int i = 1; i <= 10000; ++i)
        manyPorts += "COMPORTS\\COM" + std::to_string(i) + "=/dev/ttyX" + std::to_string(i) + "\n";
    const struct {
        const char* name;
        // A std::string and not a C string, because the garbage case contains a NUL.
        std::string ini;
    } cases[] = {
        {"garbage bytes", std::string(kGarbage, sizeof kGarbage - 1)},
        {"huge size", Section("WINSIZE\\Cx=20000\nWINSIZE\\Cy=20000\n")},
        {"absurd size", Section("WINSIZE\\Cx=2147483647\nWINSIZE\\Cy=-2147483648\n")},
        {"tiny size", Section("WINSIZE\\Cx=1\nWINSIZE\\Cy=1\n")},
        {"small size, horizontal",
         Section("WINSIZE\\Cx=450\nWINSIZE\\Cy=300\nTREND\\TrendPos=0\n")},
        {"small size, vertical", Section("WINSIZE\\Cx=700\nWINSIZE\\Cy=450\nTREND\\TrendPos=1\n")},
        {"zero size", Section("WINSIZE\\Cx=0\nWINSIZE\\Cy=0\n")},
        {"wrong types",
         Section("WINSIZE\\Cx=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1)\nWINSIZE\\Cy=a, b, c\n"
                 "RECORD\\TempUnit=@ByteArray(\\xff)\nTREND\\TrendPos=-1\nSELCOMM\\Comm=1e99\n")},
        {"10000 recent files", manyRecent},
        {"10000 COM ports", Section(manyPorts)},
        {"long paths", Section("RECORD\\DatRecFile=" + std::string(100000, 'p') + "\n")},
    };
    // Lives outside the loop, so the 20000 records are written once and read by every case.
    TempDir data;
    const std::string file = RecordFile(data, 20000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so neither settings saved by an earlier run nor its shot.png
        // can influence the result.
        TempDir dir;
        WriteIni(dir, c.ini);
        const auto r = RunKelvo(dir, {file, "--screenshot", dir.File("shot.png")});
        // ASSERT leaves the whole test at the first hang; with eleven cases of 30 seconds each,
        // going on could take five and a half minutes.
        ASSERT_NE(r.exitCode, kTimedOut) << "the start hung";
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // file_size throws when the picture is missing, which also fails the test; the lower bound
        // rules out an empty or stub file.
        EXPECT_GT(fs::file_size(dir.File("shot.png")), 1000u);
    }
}

TEST(Program, SettingsFileThatIsNoFile) {
    // Opening a FIFO for reading normally blocks until a writer comes, which is how a settings
    // file can hang a start. A folder can be opened but not read as a file.
    const std::function<void(const std::string&)> makers[] = {
        [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
        [](const std::string& p) { fs::create_directory(p); },
    };
    for (const auto& make : makers) {
        TempDir dir;
        // Neither mkfifo nor create_directory makes missing parents, so the folder has to exist
        // before the maker runs. WriteIni is no use here, as it would leave a regular file.
        fs::create_directories(dir.File("config/Tarnwick"));
        make(IniPath(dir));
        const auto r = RunKelvo(dir, {"--screenshot", dir.File("shot.png")});
        ASSERT_NE(r.exitCode, kTimedOut) << "the start hung on the settings file";
        // An unusable settings file is not fatal: the program reports it on stderr and still takes
        // its screenshot.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("ignored: it is not a regular file"), std::string::npos) << r.err;
        // The program must not have put a regular file of its own in place of what it found, for
        // instance when saving settings.
        EXPECT_FALSE(fs::is_regular_file(IniPath(dir)));
    }
}

// A refused record file in a screenshot run: the message goes to stderr and the run fails,
// instead of waiting for a click that never comes.
TEST(Program, RefusedFilesEndTheScreenshotRun) {
    // `make` prepares the bad input in the folder it is given and returns the path to open;
    // `reason` is the text that must follow the general message.
    const struct {
        const char* name;
        std::function<std::string(const TempDir&)> make;
        const char* reason;
    } cases[] = {
        {"FIFO",
         [](const TempDir& d) {
             ::mkfifo(d.File("p.CRec").c_str(), 0600);
             return d.File("p.CRec");
         },
         "It is not a regular file (a FIFO, device or socket)"},
        {"folder",
         [](const TempDir& d) {
             fs::create_directory(d.File("f.CRec"));
             return d.File("f.CRec");
         },
         "Is a directory"},
        {"missing", [](const TempDir& d) { return d.File("none.CRec"); },
         "No such file or directory"},
        {"damaged",
         [](const TempDir& d) {
             // Forty bytes of 'x' make a regular, readable file, so the refusal has to come from
             // its contents and not from opening it.
             test::WriteBytes(d.File("d.CRec"), std::string(40, 'x'));
             return d.File("d.CRec");
         },
         "It is not a record file (unknown header)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The path is kept because the message must repeat it exactly as it was passed on the
        // command line.
        const std::string path = c.make(dir);
        const auto r = RunKelvo(dir, {path, "--screenshot", dir.File("shot.png")});
        ASSERT_NE(r.exitCode, kTimedOut) << "the run hung";
        EXPECT_EQ(r.exitCode, 1);
        // Path, general message and reason are searched as one piece, so they must appear in this
        // order with nothing between them.
        EXPECT_NE(r.err.find("File:" + path + "\nCan not be opened!\n" + c.reason),
                  std::string::npos)
            << r.err;
    }
}

// The picture cannot be written to any of the three targets, and each must give an error that
// names the target.
TEST(Program, ScreenshotTargetsOfTheWrongKind) {
    TempDir dir;
    ::mkfifo(dir.File("shot.png").c_str(), 0600);
    fs::create_directory(dir.File("folder.png"));
    // /dev/full opens like a normal device but fails each write with "no space left", so here the
    // error appears only while writing. The folder fails on opening already.
    for (const std::string& target :
         {dir.File("shot.png"), dir.File("folder.png"), std::string("/dev/full")}) {
        SCOPED_TRACE(target);
        const auto r = RunKelvo(dir, {"--screenshot", target});
        // Opening a FIFO for writing normally blocks until a reader comes, and none ever does
        // here.
        ASSERT_NE(r.exitCode, kTimedOut);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("kelvo: cannot save " + target), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace kelvo

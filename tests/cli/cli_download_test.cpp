// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// kelvo-cli download against the simulated logger: what lands in the file, and every way it fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "core/record_file.h"
#include "link/simulator/simulated_logger.h"
#include "support/process.h"
#include "support/simulator_process.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

using test::BackgroundProcess;
using test::kCli;
using test::ProcessResult;
using test::RunProcess;
using test::SimulatorProcess;
using test::TempDir;

// An empty part is found at position 0, so a table row whose expected text is "" passes whatever
// the command printed.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The same options feed a simulator process, which the CLI reads through its device, and a
// SimulatedLogger built in the test, which supplies the expected values. The comparison rests on
// one seed giving the same records in both, so no recorded data is needed.
TEST(CliDownload, FileHoldsExactlyWhatTheLoggerServes) {
    const std::vector<std::string> options = {
        "--records", "2000",   "--alarm", "900",     "--interval",
        "30",        "--seed", "7",       "--start", "2025-10-26 01:30:00",
        "--baud",    "0"};
    SimulatorProcess sim(options);
    TempDir dir;
    const std::string file = dir.File("run.CRec");
    const ProcessResult r =
        RunProcess({kCli, "download", "--port", sim.device, "-o", file, "--yes"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "Saved 2000 records to " + file)) << r.out;
    EXPECT_TRUE(Contains(r.out, "Start Time: 26/10/2025 01:30:00")) << r.out;

    // These repeat the option list above: 2000 records, alarm 900, interval 30, seed 7 and the
    // start time. A value changed in one place but not the other makes the two loggers differ, and
    // the checks below fail.
    SimOptions expectedOptions;
    expectedOptions.records = 2000;
    expectedOptions.alarmPpm = 900;
    expectedOptions.intervalS = 30;
    expectedOptions.seed = 7;
    ASSERT_TRUE(ParseCalendarTime("2025-10-26 01:30:00", expectedOptions.startTime));
    const SimulatedLogger logger(expectedOptions);

    auto set = std::make_unique<RecordSet>();
    ASSERT_TRUE(ReadRecordFile(file, set.get()).ok);
    // The size check catches bytes written after the last record, which reading the set back need
    // not reveal. At the 18 bytes plus 10 a record that CliFaultMatrix counts, 2000 records make
    // 20018.
    EXPECT_EQ(std::filesystem::file_size(file), RecordImageSize(2000));
    EXPECT_EQ(set->magic, kRecordMagic);
    EXPECT_EQ(set->recordCount, 2000);
    EXPECT_EQ(set->co2AlarmPpm, 900);
    EXPECT_EQ(set->recordIntervalS, 30);
    // The braces hand the macro a copy of the field, not a reference into the set, and refuse to
    // compile if the conversion could narrow the value.
    EXPECT_EQ(std::uint32_t{set->startTime}, logger.RecordTime(0));
    // ASSERT ends the test at the first wrong record and prints its index; with EXPECT, records
    // shifted by one place could print thousands of failures. The r declared inside is a record
    // and hides the process result of the same name.
    for (int i = 0; i < 2000; ++i) {
        const MeasurementRecord r = set->records[i];
        ASSERT_EQ(static_cast<std::uint32_t>(r.time), logger.RecordTime(i)) << i;
        ASSERT_EQ(r.co2, logger.RecordCo2(i)) << i;
        ASSERT_EQ(r.temperature, logger.RecordTemperature(i)) << i;
        ASSERT_EQ(r.humidity, logger.RecordHumidity(i)) << i;
    }
}

// Every complete download also goes into the archive, unless told not to; an archive that
// cannot be written never costs the saved file.
TEST(CliDownload, CompleteDownloadsAreArchived) {
    SimulatorProcess sim({"--records", "120", "--baud", "0"});
    TempDir dir;
    ::setenv("KELVO_ARCHIVE", dir.File("archive.sqlite").c_str(), 1);
    // The rows share one simulator and one run.CRec, and their order matters: the first puts 120
    // records into archive.sqlite, so the second, downloading the same 120 again, must add 0 and
    // find all of them held. The last two rows name other archives.
    const struct {
        std::vector<std::string> extra;
        const char* archive;  // KELVO_ARCHIVE for the run
        int exitCode;
        const char* said;
        // Zero picks the opposite check below: the listing must then have no row for 'run'.
        long long heldAfter;
    } cases[] = {
        {{}, "archive.sqlite", 0, "Archived as 'run': 120 added, 0 already held", 120},
        {{}, "archive.sqlite", 0, "Archived as 'run': 0 added, 120 already held", 120},
        {{"--no-archive"}, "other.sqlite", 0, "", 0},
        {{}, "run.CRec/under-a-file.sqlite", 0, "not added to the archive", 0},
    };
    // XDG_DATA_HOME has to be set before this test runs, as a std::string cannot be made from a
    // null pointer.
    const std::string pending = std::string(std::getenv("XDG_DATA_HOME")) + "/kelvo/pending";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        // In the last row this is a path below run.CRec, which is a regular file. No folder can
        // exist there, so the archive cannot be created even by root, whom permission bits would
        // not stop.
        const std::string archive = dir.File(c.archive);
        ::setenv("KELVO_ARCHIVE", archive.c_str(), 1);
        // The same file each time: an earlier download is replaced only when asked to.
        std::vector<std::string> argv{kCli, "download",           "--port", sim.device,
                                      "-o", dir.File("run.CRec"), "--yes",  "--force"};
        argv.insert(argv.end(), c.extra.begin(), c.extra.end());
        const ProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_TRUE(std::filesystem::exists(dir.File("run.CRec")));
        EXPECT_TRUE(Contains(r.out + r.err, c.said)) << r.out << r.err;
        const ProcessResult listed = RunProcess({kCli, "archive", "list", "--format", "csv"});
        // The commas on both sides make the count a whole CSV field, so 120 is not found inside
        // 1200.
        if (c.heldAfter)
            EXPECT_TRUE(Contains(listed.out, "," + std::to_string(c.heldAfter) + ","))
                << listed.out << listed.err;
        else
            EXPECT_FALSE(Contains(listed.out, "run,")) << listed.out;
    }
    // The download the archive could not take waits whole for the next chance.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pending),
                            std::filesystem::directory_iterator()),
              2);
    // The folder lies under XDG_DATA_HOME, not in this test's own folder, so its entries would
    // otherwise still be there for a later test.
    std::filesystem::remove_all(pending);
    ::unsetenv("KELVO_ARCHIVE");
}

// Each row starts its own simulator and folder, so a fault or a leftover file cannot affect the
// next row. A checksum that is bad once is recovered from and ends with status 0 and a file; one
// that stays bad ends with status 1 and no file.
TEST(CliDownload, FaultsAndRefusals) {
    struct Case {
        const char* name;
        std::vector<std::string> simOptions;
        int exitCode;
        std::string errorPart;  // "" when stderr must not mention a failure
        bool fileWritten;
    } cases[] = {
        {"bad checksum once", {"--fault", "crc-once@15"}, 0, "", true},
        {"bad checksum always", {"--fault", "crc-always@15"}, 1, "Download Error!", false},
        {"hang-up mid-transfer",
         {"--records", "3000", "--fault", "hangup@3"},
         1,
         "Download Error!",
         false},
        {"silent logger",
         {"--fault", "silent-info"},
         1,
         "Failed to read information from <",
         false},
        {"no records", {"--records", "0"}, 1, "No data record,you cannot download!", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows are const, so the option common to all of them is added to a copy.
        std::vector<std::string> options = c.simOptions;
        options.insert(options.end(), {"--baud", "0"});
        SimulatorProcess sim(options);
        TempDir dir;
        const std::string file = dir.File("f.CRec");
        const ProcessResult r =
            RunProcess({kCli, "download", "--port", sim.device, "-o", file, "--yes"});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.errorPart.empty()) {
            EXPECT_FALSE(Contains(r.err, "Error")) << r.err;
        } else {
            EXPECT_TRUE(Contains(r.err, c.errorPart)) << r.err;
        }
        EXPECT_EQ(std::filesystem::exists(file), c.fileWritten);
        // Counting the names in the folder also catches a partial file under another name: one
        // entry after a success, none after a failure.
        EXPECT_EQ(dir.Names().size(), c.fileWritten ? 1u : 0u) << "no stray temporary file";
        // A hang-up is noticed at once: only the pacing pauses before it take time.
        if (std::string(c.name) == "hang-up mid-transfer") {
            EXPECT_LT(r.seconds, 5.0);
        }
    }
}

TEST(CliDownload, AbsentDeviceAndUnwritableFolder) {
    TempDir dir;
    ProcessResult r = RunProcess(
        {kCli, "download", "--port", "/dev/kelvo-absent", "-o", dir.File("a.CRec"), "--yes"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.err, "</dev/kelvo-absent> Open failed!")) << r.err;

    // The device is the same absent one, yet the complaint is about the folder: the target is
    // checked before the port is opened.
    r = RunProcess(
        {kCli, "download", "--port", "/dev/kelvo-absent", "-o", "/kelvo/no/folder/a.CRec"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.err, "kelvo-cli: download: /kelvo/no/folder/a.CRec: cannot be saved: "))
        << r.err;

    // There is no -o here. Status 2 is that of a usage error, while trying to open /dev/null as a
    // logger ends with 1 in CliLogger, so the command line is judged before the port.
    r = RunProcess({kCli, "download", "--port", "/dev/null"});
    EXPECT_EQ(r.exitCode, 2);
}

TEST(CliDownload, DeclinedQuestionDownloadsNothing) {
    SimulatorProcess sim({"--baud", "0"});
    TempDir dir;
    const ProcessResult r =
        RunProcess({kCli, "download", "--port", sim.device, "-o", dir.File("a.CRec")});
    EXPECT_EQ(r.exitCode, 3) << "the status of a break";
    // The total and the question go to stderr. The simulator holds 300 records when --records is
    // not given, so a change of that default has to be followed here.
    EXPECT_TRUE(Contains(r.err, "Total 300 Records.\nAre you sure to download data?")) << r.err;
    EXPECT_TRUE(Contains(r.err, "kelvo-cli download: nothing downloaded\n")) << r.err;
    EXPECT_TRUE(dir.Names().empty());
    // Stop returns the exit status, so the simulator has ended and its log is complete before the
    // test looks for a line that must be absent.
    sim.Stop();
    EXPECT_FALSE(Contains(sim.Log(), "read records")) << sim.Log();
}

// A download is saved as a record file, and an earlier one is not replaced without a word:
// another ending is a usage error, an existing file is refused without a terminal unless
// --force replaces it; nothing is transferred before.
TEST(CliDownload, EndingsAndEarlierFiles) {
    SimulatorProcess sim({"--baud", "0", "--records", "20"});
    TempDir dir;
    const std::string earlier = dir.File("room.CRec");
    // The content is plain text and not a record set, so a replaced file shows in the byte
    // comparisons below.
    test::WriteBytes(earlier, "the earlier download");
    const struct {
        std::vector<std::string> extra;
        std::string target;
        int status;
        // This part starts right after the target path and runs to the line end, so each row pins
        // the whole message.
        const char* said;
    } cases[] = {
        {{}, dir.File("notes.txt"), 2, ": a download is saved as a record file (.CRec)\n"},
        {{}, earlier, 1, " exists; --force replaces it\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // --yes is given as well, which shows that agreeing to the download does not also agree to
        // replacing a file.
        std::vector<std::string> argv = {kCli, "download", "--port", sim.device,
                                         "-o", c.target,   "--yes",  "--no-archive"};
        argv.insert(argv.end(), c.extra.begin(), c.extra.end());
        const ProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, c.status) << r.err;
        EXPECT_TRUE(Contains(r.err, "kelvo-cli download: " + c.target + c.said)) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("notes.txt")));
    EXPECT_EQ(test::ReadBytes(earlier), "the earlier download");
    const ProcessResult forced = RunProcess({kCli, "download", "--port", sim.device, "-o", earlier,
                                             "--yes", "--no-archive", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_NE(test::ReadBytes(earlier), "the earlier download");
}

// Without --port the logger is found by scanning, and the port that answered is remembered.
TEST(CliDownload, FindsTheLoggerAndRemembersItsPort) {
    SimulatorProcess sim({"--baud", "0", "--records", "45"});
    ::setenv("KELVO_PORTS", sim.device.c_str(), 1);
    const ProcessResult ports = RunProcess({kCli, "ports"});
    ASSERT_EQ(ports.exitCode, 0);
    std::string comOfSimulator;
    // Walks the port list line by line and keeps the first word of the line that names the
    // simulator's device. A last line without a newline gives npos: substr then takes the rest of
    // the text, and setting the position to the size ends the loop.
    for (std::size_t at = 0; at < ports.out.size();) {
        const auto end = ports.out.find('\n', at);
        const std::string line = ports.out.substr(at, end - at);
        if (Contains(line, sim.device)) comOfSimulator = line.substr(0, line.find(' '));
        at = end == std::string::npos ? ports.out.size() : end + 1;
    }
    ASSERT_FALSE(comOfSimulator.empty()) << ports.out;

    TempDir dir;
    // KELVO_PORTS is still set for this run, so the scan has the simulator's device to find.
    const ProcessResult r = RunProcess({kCli, "download", "-o", dir.File("a.CRec"), "--yes"});
    ::unsetenv("KELVO_PORTS");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("a.CRec")));

    // KELVO_PORTS is gone by now, so the COM name from the earlier list has to lead to the device
    // without it.
    const ProcessResult info = RunProcess({kCli, "info", "--port", comOfSimulator});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    const std::string ini = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Tarnwick/Kelvo_ENU.ini";
    const std::string settings = test::ReadBytes(ini);
    // The settings hold the bare number: for COM5, substr(3) leaves 5 and the text looked for is
    // SELCOMM\Comm=5, with a single backslash.
    EXPECT_TRUE(Contains(settings, "SELCOMM\\Comm=" + comOfSimulator.substr(3))) << settings;
}

TEST(CliDownload, InterruptWithoutATerminalStopsWithUserBreak) {
    SimulatorProcess sim({"--records", "3000"});
    TempDir dir;
    BackgroundProcess download(
        {kCli, "download", "--port", sim.device, "-o", dir.File("a.CRec"), "--yes"});
    // The signal has to arrive while the transfer is running. 3000 records keep it busy well past
    // this pause; with a short download the process could have ended by itself with status 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(download.Stop(SIGINT), 3);
    EXPECT_TRUE(Contains(download.Errors(), "User Break!")) << download.Errors();
    EXPECT_TRUE(dir.Names().empty());
}

// Targets that can never take the file are refused before anything is sent to the logger.
TEST(CliDownload, WrongTargetsRefusedBeforeTheTransfer) {
    SimulatorProcess sim({"--baud", "0", "--records", "45"});
    TempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    // A relative link target is resolved from the link's own folder, so "folder" means the one
    // created just above, whatever the working directory.
    std::filesystem::create_directory_symlink("folder", dir.File("link-to-folder"));
    ::mkfifo(dir.File("pipe.CRec").c_str(), 0600);
    const struct {
        std::string target;
        const char* reason;
    } cases[] = {
        {dir.File("folder"), "Is a directory"},
        {dir.File("link-to-folder"), "Is a directory"},
        {dir.File("folder/"), "Is a directory"},
        {dir.File("pipe.CRec"), "It is a FIFO, not a regular file"},
        {"/dev/null", "It is a device, not a regular file"},
    };
    // Four of the five targets lack the .CRec ending, yet the status is 1 and not the 2 of a usage
    // error, so the kind of target is judged before its ending. Opening the FIFO for writing would
    // wait for a reader, so its kind has to be found without that.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const ProcessResult r =
            RunProcess({kCli, "download", "--port", sim.device, "-o", c.target, "--yes"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(
            Contains(r.err, "kelvo-cli: download: " + c.target + ": cannot be saved: " + c.reason))
            << r.err;
    }
    // One simulator serves all the rows, so this single look at its log covers every refusal.
    EXPECT_FALSE(Contains(sim.Log(), "read records")) << sim.Log();
}

// Without a terminal every block line is printed, the first one included.
TEST(CliDownload, PlainProgressLinesStartWithTheFirstBlock) {
    SimulatorProcess sim({"--baud", "0", "--records", "45"});
    TempDir dir;
    const ProcessResult r =
        RunProcess({kCli, "download", "--port", sim.device, "-o", dir.File("a.CRec"), "--yes"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 45 records arrive in three blocks of 15. 30/45 is 66.7 percent and must print as 67, so the
    // figure is rounded, not cut off. Matching the three lines as one string also fixes their
    // order and leaves no room for a line between them.
    EXPECT_TRUE(Contains(
        r.err, "Downloading 33%(15/45)\nDownloading 67%(30/45)\nDownloading 100%(45/45)\n"))
        << r.err;
}

// Only character devices join the port list: a file or FIFO named by mistake gets no COM number.
TEST(CliPorts, OnlyCharacterDevicesAreListed) {
    SimulatorProcess sim({"--baud", "0"});
    TempDir dir;
    ::mkfifo(dir.File("pipe").c_str(), 0600);
    // The list is separated by colons and mixes a regular file, a FIFO, a folder and the one real
    // device, which must still be listed after the three wrong entries.
    const std::string named =
        "/etc/passwd:" + dir.File("pipe") + ":" + dir.Path().string() + ":" + sim.device;
    ::setenv("KELVO_PORTS", named.c_str(), 1);
    const ProcessResult r = RunProcess({kCli, "ports"});
    ::unsetenv("KELVO_PORTS");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, sim.device)) << r.out;
    // The space after the folder's path marks the end of a name, so it matches the folder as an
    // entry and not as the start of a longer path.
    for (const std::string& wrong :
         {std::string("/etc/passwd"), dir.File("pipe"), dir.Path().string() + " "})
        EXPECT_FALSE(Contains(r.out, wrong)) << r.out;
    // A wrong entry must not be remembered either: once in the settings, it could come back
    // without KELVO_PORTS.
    const std::string ini = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Tarnwick/Kelvo_ENU.ini";
    const std::string settings = test::ReadBytes(ini);
    EXPECT_FALSE(Contains(settings, "/etc/passwd")) << settings;
    EXPECT_FALSE(Contains(settings, dir.File("pipe"))) << settings;

    const ProcessResult info = RunProcess({kCli, "info", "--port", "/etc/passwd"});
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_TRUE(Contains(info.err, "</etc/passwd> Open failed!")) << info.err;
}

}  // namespace
}  // namespace kelvo

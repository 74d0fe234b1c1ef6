// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// kelvo-cli end to end: a simulated logger process on a pseudo-terminal, the CLI against it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/fake_sysfs.h"
#include "support/process.h"
#include "support/simulator_process.h"

namespace kelvo {
namespace {

using test::BackgroundProcess;
using test::ProcessResult;
using test::RunProcess;

using test::kCli;
using SimulatorFixture = test::SimulatorProcess;

TEST(CliInfo, PrintsWhatTheLoggerHolds) {
    SimulatorFixture sim({"--records", "300", "--alarm", "1000", "--interval", "60"});
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the path begins with /dev/.
    ASSERT_EQ(sim.device.rfind("/dev/", 0), 0u) << sim.device;
    const ProcessResult r = RunProcess({kCli, "info", "--port", sim.device});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The whole output is compared, so a changed label, unit or order fails here, as does an extra
    // line.
    EXPECT_EQ(r.out, "Total Records: 300\nRecord Interval: 60 s\nCO2 AlarmV: 1000 PPM\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(sim.Stop(), 0) << "the simulator ends cleanly on SIGTERM";
}

TEST(CliSetTime, SetsTheLoggersClockToLocalTime) {
    SimulatorFixture sim({"--baud", "0"});
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const ProcessResult r = RunProcess({kCli, "set-time", "--port", sim.device});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Set the time OK\n");
    sim.Stop();
    // Only the year is compared, because the clock moves on between reading it here and setting it
    // in the child. tm_year counts from 1900, so 126 stands for 2026.
    const std::string expected = "set clock to " + std::to_string(local.tm_year + 1900) + "-";
    EXPECT_NE(sim.Log().find(expected), std::string::npos) << sim.Log();
}

// The clock keeps the offset it was set in: the archive records it as the logger's zone, and
// places the logger's times with it from then on.
TEST(CliSetTime, RecordsTheOffsetTheClockKeeps) {
    SimulatorFixture sim({"--baud", "0"});
    ::setenv("TZ", "Asia/Kolkata", 1);  // the child's zone: +05:30 all year
    const ProcessResult r = RunProcess({kCli, "set-time", "--port", sim.device, "--logger", "lab"});
    ::unsetenv("TZ");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("offset +05:30: recorded for 'lab'"), std::string::npos) << r.out;
    // The process id keeps test programs running at the same time from sharing the file. The file
    // itself is not examined and is deleted at once: the download is made for what it puts into
    // the archive.
    const std::string file = "/tmp/kelvo-set-time-" + std::to_string(::getpid()) + ".CRec";
    const ProcessResult downloaded = RunProcess(
        {kCli, "download", "--port", sim.device, "-o", file, "--yes", "--logger", "lab", "-q"});
    ::unlink(file.c_str());
    EXPECT_EQ(downloaded.exitCode, 0) << downloaded.err;
    sim.Stop();
    // TZ is no longer set for the download, this listing or the export, so the +05:30 they show
    // has to come from what set-time recorded for 'lab'.
    const ProcessResult listed = RunProcess({kCli, "archive", "list", "--format", "csv"});
    EXPECT_NE(listed.out.find("lab,"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(",+05:30,"), std::string::npos) << listed.out;
    const ProcessResult exported =
        RunProcess({kCli, "archive", "export", "--logger", "lab", "-o", "-", "--format", "ndjson"});
    // The closing quote right after the offset shows that it ends a JSON string, as it does in a
    // timestamp.
    EXPECT_NE(exported.out.find("+05:30\""), std::string::npos) << exported.out.substr(0, 200);
}

// Failures end quickly, name the device and say why; nothing goes to stdout.
TEST(CliLogger, FailuresNameTheDeviceAndTheCode) {
    SimulatorFixture silent({"--fault", "silent-info"});
    // Status 1 stands for a device that failed and 2 for a command line that was refused. The
    // record count in the last row, 65536, is one more than 16 bits can hold.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        // Every part must occur in stderr, in whatever order.
        std::vector<std::string> errorParts;
    } cases[] = {
        {"silent logger",
         {kCli, "info", "--port", silent.device},
         1,
         {"Failed to read information from <" + silent.device + ">!", "(-2"}},
        {"silent logger, set-time",
         {kCli, "set-time", "--port", silent.device},
         1,
         {"Failed to read information from <" + silent.device + ">!"}},
        {"absent device",
         {kCli, "info", "--port", "/dev/kelvo-absent"},
         1,
         {"</dev/kelvo-absent> Open failed!", "No such file or directory"}},
        {"not a serial device",
         {kCli, "info", "--port", "/dev/null"},
         1,
         {"</dev/null> Open failed!"}},
        {"unknown option", {kCli, "info", "--prot", "x"}, 2, {"--prot"}},
        {"unknown command", {kCli, "fly"}, 2, {"fly"}},
        {"bad fault", {kCli, "simulate", "--fault", "crc@x"}, 2, {"crc@x"}},
        {"record count out of range", {kCli, "simulate", "--records", "65536"}, 2, {"--records"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = RunProcess(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, "");
        for (const auto& part : c.errorParts)
            EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    }
}

TEST(CliUdevRule, PrintsInstallsListsRemovesAndRefuses) {
    test::FakeSysfs sysfs;
    // Both adapters have the same vendor and product, so the serial alone tells them apart. The
    // second serial holds a *, which is a wildcard in a udev match and awkward in a file name.
    sysfs.AddTty("ttyUSB0", {{"idVendor", "0403"}, {"idProduct", "6001"}, {"serial", "A1"}});
    sysfs.AddTty("ttyUSB1", {{"idVendor", "0403"}, {"idProduct", "6001"}, {"serial", "B*2"}});
    ::setenv("KELVO_SYSFS", sysfs.Root().c_str(), 1);
    const ProcessResult printed = RunProcess({kCli, "udev-rule", "--port", "/dev/ttyUSB0"});
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_NE(printed.out.find("ATTRS{serial}==\"A1\", TAG+=\"uaccess\""), std::string::npos)
        << printed.out;

    // One file per adapter, readable by all whatever the umask; the first keeps the common link.
    test::TempDir dir;
    ::setenv("KELVO_UDEV_RULES", dir.Path().string().c_str(), 1);
    // The child inherits a mask that takes no bits away, so a file created with the usual 0666
    // would stay writable by all; the 0644 expected below has to be set on purpose. The old mask
    // is put back before the first check, so a failing one cannot leave it at 0.
    const mode_t umask = ::umask(0);
    const ProcessResult first =
        RunProcess({kCli, "udev-rule", "--port", "/dev/ttyUSB0", "--install"});
    const ProcessResult second =
        RunProcess({kCli, "udev-rule", "--port", "/dev/ttyUSB1", "--install"});
    ::umask(umask);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(second.exitCode, 0) << second.err;
    const std::string firstFile = dir.File("70-kelvo-logger-A1.rules");
    // The * becomes _ in the name, and a suffix is added, so this adapter does not share a file
    // with one whose serial really is B_2.
    const std::string secondFile = dir.File("70-kelvo-logger-B_2-1d39585d.rules");
    EXPECT_EQ(test::ReadBytes(firstFile), printed.out);
    const std::string secondRule = test::ReadBytes(secondFile);
    // The rule itself must contain a backslash before the *, or udev would match any serial that
    // starts with B and ends with 2.
    EXPECT_NE(secondRule.find("ATTRS{serial}==\"B\\*2\""), std::string::npos) << secondRule;
    // The newline straight after the name shows that the second rule claims no link but its own.
    EXPECT_NE(secondRule.find("SYMLINK+=\"kelvo-logger-B_2-1d39585d\"\n"), std::string::npos)
        << secondRule;
    for (const std::string& file : {firstFile, secondFile}) {
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
        // The mask drops the file type from st_mode but keeps the setuid, setgid and sticky bits,
        // so none of these may be set either.
        EXPECT_EQ(st.st_mode & 07777, 0644u) << file;
    }
    const ProcessResult listed = RunProcess({kCli, "udev-rule", "--list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("/dev/kelvo-logger-A1 /dev/kelvo-logger\n"), std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("/dev/kelvo-logger-B_2-1d39585d\n"), std::string::npos) << listed.out;

    // Another adapter's rule under the name this one's would take is never written over; a rule's
    // comment is listed with its control characters shown, not sent to the terminal.
    const std::string foreign = dir.File("70-kelvo-logger-A1.rules");
    test::WriteBytes(dir.File("70-kelvo-logger-C3.rules"),
                     "# The KelvoTest logger's adapter: \x1b[2Jevil\n"
                     "SUBSYSTEM==\"tty\", ATTRS{serial}==\"C3\", TAG+=\"uaccess\"\n");
    const ProcessResult escaped = RunProcess({kCli, "udev-rule", "--list"});
    EXPECT_EQ(escaped.out.find('\x1b'), std::string::npos) << escaped.out;
    EXPECT_NE(escaped.out.find("evil"), std::string::npos) << escaped.out;
    // Removed again so that the two installed rules are the only ones left for the steps below.
    std::filesystem::remove(dir.File("70-kelvo-logger-C3.rules"));
    const std::string own = test::ReadBytes(foreign);
    // The file keeps the name that serial A1 leads to but now holds a rule for A:1, so the clash
    // can be noticed only by reading the content.
    test::WriteBytes(foreign, "SUBSYSTEM==\"tty\", ATTRS{serial}==\"A:1\", TAG+=\"uaccess\"\n");
    const ProcessResult clash =
        RunProcess({kCli, "udev-rule", "--port", "/dev/ttyUSB0", "--install"});
    EXPECT_EQ(clash.exitCode, 1);
    EXPECT_NE(clash.err.find("is the rule of another adapter"), std::string::npos) << clash.err;
    EXPECT_NE(test::ReadBytes(foreign).find("A:1"), std::string::npos);
    // Puts the adapter's own rule back, since --remove for ttyUSB0 below has to find it.
    test::WriteBytes(foreign, own);

    // Several rules: --remove must be told which; the link names an unplugged adapter's rule.
    EXPECT_EQ(RunProcess({kCli, "udev-rule", "--remove"}).exitCode, 1);
    EXPECT_EQ(RunProcess({kCli, "udev-rule", "--remove", "--install"}).exitCode, 2);
    // No such link exists in /dev, as udev never saw these rules, so the rule has to be found from
    // the name alone. The other rule is removed through its tty, which is looked up in the fake
    // sysfs.
    const ProcessResult removed =
        RunProcess({kCli, "udev-rule", "--remove", "--port", "/dev/kelvo-logger-B_2-1d39585d"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_FALSE(std::filesystem::exists(secondFile));
    EXPECT_EQ(RunProcess({kCli, "udev-rule", "--remove", "--port", "/dev/ttyUSB0"}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(firstFile));
    ::unsetenv("KELVO_UDEV_RULES");

    // The real rules folder is root's: an ordinary user is told what to run instead.
    std::vector<std::string> asUser = {kCli, "udev-rule", "--port", "/dev/ttyUSB0", "--install"};
    // Root could write to the real folder, so the command is run as an ordinary user.
    // KELVO_UDEV_RULES is already unset, which brings the real folder into play, while KELVO_SYSFS
    // still supplies ttyUSB0.
    if (::geteuid() == 0) {
        if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to drop root";
        asUser.insert(asUser.begin(),
                      {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    const ProcessResult refused = RunProcess(asUser);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("sudo kelvo-cli udev-rule --port /dev/ttyUSB0 --install"),
              std::string::npos)
        << refused.err;

    SimulatorFixture sim({});
    const ProcessResult pty = RunProcess({kCli, "udev-rule", "--port", sim.device});
    ::unsetenv("KELVO_SYSFS");
    EXPECT_EQ(pty.exitCode, 1);
    EXPECT_NE(pty.err.find("is a pseudo-terminal"), std::string::npos) << pty.err;
}

// Each command's help has one usage block; the list of commands gives whole sentences.
TEST(CliLogger, EveryCommandHasHelp) {
    const ProcessResult list = RunProcess({kCli, "--help"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_NE(list.out.find("Report problems to <"), std::string::npos) << list.out;
    std::vector<std::string> commands;
    std::string summary;
    // 10 is the length of "commands:\n", so reading starts at the first command; the loop then
    // ends at the first empty line.
    std::istringstream lines(list.out.substr(list.out.find("commands:\n") + 10));
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        EXPECT_LE(line.size(), 79u) << line;
        // Exactly two spaces of indent start a new command, and a deeper indent continues the
        // summary before it. From "  info  Prints" the name is taken from position 2 up to the
        // space at 6, which gives "info".
        if (line.rfind("  ", 0) == 0 && line[2] != ' ') {
            // A summary is complete only when the next command begins, so it is checked then; the
            // last one is checked after the loop.
            if (!summary.empty()) {
                EXPECT_EQ(summary.back(), '.') << summary;
            }
            commands.push_back(line.substr(2, line.find(' ', 2) - 2));
            summary = line;
        } else {
            summary += line;
        }
    }
    EXPECT_EQ(summary.back(), '.') << summary;
    // Guards the loop below, which would pass without testing a thing if the parsing above had
    // found no commands.
    EXPECT_GE(commands.size(), 14u);
    for (const std::string& command : commands) {
        const ProcessResult r = RunProcess({kCli, command, "--help"});
        EXPECT_EQ(r.exitCode, 0) << command;
        EXPECT_EQ(r.out.rfind("usage: kelvo-cli " + command, 0), 0u) << r.out;
        std::size_t usages = 0;
        for (std::size_t at = r.out.find("usage:"); at != std::string::npos;
             at = r.out.find("usage:", at + 1))
            ++usages;
        EXPECT_EQ(usages, 1u) << r.out;
    }
    // Both spellings must print the same start, with the version this test was built with, so the
    // CLI and the test have to come from the same build.
    for (const char* word : {"--version", "-V"}) {
        const ProcessResult r = RunProcess({kCli, word});
        EXPECT_EQ(r.exitCode, 0) << word;
        EXPECT_EQ(r.out.rfind(std::string("kelvo-cli ") + KELVO_VERSION + "\nCopyright (C) ", 0),
                  0u)
            << r.out;
        EXPECT_NE(r.out.find("GPLv3+"), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace kelvo

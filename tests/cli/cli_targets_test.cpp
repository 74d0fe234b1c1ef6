// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Where each command's output may go: the form follows the name, an input is never written over,
// and standard output that cannot be written is a failure.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/record_file.h"
#include "support/process.h"
#include "support/record_fixtures.h"
#include "support/simulator_process.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace kelvo {
namespace {

using test::kCli;
using test::RunProcess;
using test::TempDir;

// Writes the two-record file the tests use as their input: one record at 2024-03-05 14:07:09 and
// one 60 seconds later, at 14:08:09. EmptyWindow quotes both times in the message it expects, so a
// change here has to be made there too. ASSERT_TRUE needs a function that returns void, and on
// failure it leaves only this function: the calling test goes on without its input.
void WriteRun(const std::string& path) {
    const std::uint32_t t0 = test::At(2024, 3, 5, 14, 7, 9);
    auto set = test::MakeRecordSet({{t0, 812, 2345, 5012}, {t0 + 60, 1234, 2400, 5100}});
    ASSERT_TRUE(WriteRecordFile(path, set.get()).ok);
}

// Each case runs one command on an output name and then checks one of three things: the output
// starts with the given bytes, a file that was there before is unchanged, or no file has appeared.
// Refusal of a name's ending is a usage error with status 2, while a name that passes but leads to
// the input fails with status 1.
TEST(CliTargets, OutputNamesAndInputs) {
    TempDir dir;
    const std::string run = dir.File("run.CRec");
    const std::string other = dir.File("other.CRec");
    WriteRun(run);
    WriteRun(other);
    // The link ends in .txt, a form export does write, so this case gets past the check of the
    // ending and reaches the one that finds input and output to be the same file.
    std::filesystem::create_symlink(run, dir.File("link.txt"));
    const std::string runBytes = test::ReadBytes(run);
    const struct {
        const char* name;
        std::vector<std::string> args;  // after the program; OUT is the name under the folder
        const char* out;
        int exitCode;
        const char* starts;  // the output's first bytes, "" when it must not be written
        // An empty string is found in any text, so the cases with "" here make no demand on
        // standard error.
        const char* err;
    } cases[] = {
        {"export over its input", {"export", run, "-o"}, "run.CRec", 2, "", "does not write .CRec"},
        {"export over another record file",
         {"export", run, "-o"},
         "other.CRec",
         2,
         "",
         "does not write .CRec"},
        {"export through a link to its input",
         {"export", run, "-o"},
         "link.txt",
         1,
         "",
         "It is the file being read"},
        {"export as PDF", {"export", run, "-o"}, "x.pdf", 2, "", "does not write .pdf"},
        {"export as JSON", {"export", run, "-q", "-o"}, "x.json", 0, "{\"logger\": \"run\"", ""},
        {"export as NDJSON", {"export", run, "-q", "-o"}, "x.ndjson", 0, "{\"", ""},
        {"export as CSV", {"export", run, "-q", "-o"}, "x.csv", 0, "\xEF\xBB\xBFRecord", ""},
        {"export as text", {"export", run, "-q", "-o"}, "x.txt", 0, "\xFF\xFE", ""},
        {"export with another ending", {"export", run, "-q", "-o"}, "x.dat", 0, "\xFF\xFE", ""},
        {"report over its input", {"report", run, "-o"}, "run.CRec", 2, "", "does not write .CRec"},
        {"report as text", {"report", run, "-o"}, "x.txt", 2, "", "does not write .txt"},
        {"report as PDF", {"report", run, "-o"}, "x.pdf", 0, "%PDF-", ""},
        {"report as JSON", {"report", run, "-o"}, "x.json", 2, "", "does not write .json"},
        {"export as NDJSON in capitals", {"export", run, "-q", "-o"}, "X.NDJSON", 0, "{\"", ""},
        {"export as a workbook", {"export", run, "-q", "-o"}, "x.xlsx", 0, "PK", ""},
        {"archive export as PDF",
         {"archive", "export", "--logger", "run", "-o"},
         "x.pdf",
         2,
         "",
         "does not write .pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {kCli};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const std::string out = dir.File(c.out);
        // The output path goes last, which is why every args list in the table ends with "-o".
        argv.push_back(out);
        // Taken before the run, since it decides which check applies to a refusal. exists()
        // follows links, so link.txt counts as existing and its saved bytes are those of run.CRec.
        const bool existed = std::filesystem::exists(out);
        const std::string before = existed ? test::ReadBytes(out) : std::string();
        const test::ProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (*c.starts) {
            // rfind with position 0 can match only at the start, so this is a test for a prefix.
            EXPECT_EQ(test::ReadBytes(out).rfind(c.starts, 0), 0u)
                << test::ReadBytes(out).substr(0, 40);
        } else if (existed) {
            EXPECT_EQ(test::ReadBytes(out), before) << "written over";
        } else {
            EXPECT_FALSE(std::filesystem::exists(out)) << "written";
        }
        // The JSON export leaves x.json behind, and the later "report as JSON" case is to show
        // that no such file gets created. Without the removal it would only compare the old file
        // with itself. Removing a file that is not there does no harm.
        std::filesystem::remove(dir.File("x.json"));
    }
    EXPECT_EQ(test::ReadBytes(run), runBytes);
}

// Standard output: every form that can go there, without a byte-order mark; a full one fails with
// its cause.
// A file someone else owns, in a folder one may not write: each form says permission denied and
// leaves the file as it was.
TEST(CliTargets, SomeoneElsesFileIsRefusedWithTheCause) {
    TempDir dir;
    const std::string folder = dir.File("shared");
    std::filesystem::create_directory(folder);
    const std::string run = folder + "/run.CRec";
    WriteRun(run);
    // Mode 0711: other users can pass through the temporary folder to reach the shared one, but
    // cannot list it.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_exec);
    // Mode 0755: others may read and enter the folder but not create, rename or delete anything in
    // it, so an output cannot be put in place by way of a new file beside the target either.
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec);
    for (const char* name : {"out.xlsx", "out.xls", "out.txt", "out.csv", "out.json", "out.pdf"}) {
        SCOPED_TRACE(name);
        const std::string target = folder + "/" + name;
        test::WriteBytes(target, "theirs");
        std::filesystem::permissions(
            target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                        std::filesystem::perms::group_read | std::filesystem::perms::others_read);
        // PDF comes only from report; export would turn the name down with status 2 before it
        // touched the target.
        const std::string command = std::string(name) == "out.pdf" ? "report" : "export";
        // The callback folds its three conditions into one bool, so a failure names the form
        // through SCOPED_TRACE but does not show the program's own message.
        EXPECT_TRUE(test::AsOrdinaryUser([&] {
            const auto r = RunProcess({kCli, command, run, "-o", target});
            return r.exitCode == 1 && r.err.rfind("kelvo-cli", 0) == 0 &&
                   r.err.find("Permission denied") != std::string::npos;
        }));
        EXPECT_EQ(test::ReadBytes(target), "theirs");
    }
}

// A link someone else put in a shared folder such as /tmp is not followed by any output, for root
// as for anyone: the file it names stays as it was.
TEST(CliTargets, ALinkSomeoneElsePutInASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    TempDir dir;
    const std::string run = dir.File("run.CRec");
    WriteRun(run);
    const std::string shared = dir.File("shared");
    std::filesystem::create_directory(shared);
    // Sticky and writable by all, the mode /tmp has. It is set with chmod because the umask would
    // take bits away from a mode given at creation.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string victim = dir.File("victim");
    test::WriteBytes(victim, "victim");
    for (const char* name : {"evil.xlsx", "evil.xls", "evil.txt", "evil.csv", "evil.json",
                             "evil.ndjson", "evil.pdf"}) {
        SCOPED_TRACE(name);
        const std::string link = shared + "/" + name;
        std::filesystem::create_symlink(victim, link);
        // lchown changes the owner of the link itself. chown would follow it and give the victim
        // file away instead, leaving the link with root.
        ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
        const bool pdf = std::string(name) == "evil.pdf";
        const auto r = RunProcess({kCli, pdf ? "report" : "export", run, "-o", link});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("someone else put in a shared folder"), std::string::npos) << r.err;
        EXPECT_EQ(test::ReadBytes(victim), "victim");
        // The link must still be there as well: an output renamed over it would spare the victim
        // but replace the link.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
}

// A workbook that does not fit: the system's reason in the program's words, none of the workbook
// library's own lines (they name the temporary file).
TEST(CliTargets, AWorkbookThatDoesNotFitIsSaidOnce) {
    TempDir dir;
    const std::string run = dir.File("run.CRec");
    WriteRun(run);
    // The shell sets the file size limit and exec hands it on to the program; the words after the
    // script become $0, $1 and $2, so the paths need no quoting. A write past the limit also
    // raises SIGXFSZ, which ends a process by default, so status 1 with a message shows that the
    // program outlived the signal.
    const test::ProcessResult r =
        RunProcess({"/bin/sh", "-c", "ulimit -f 4; exec \"$0\" export \"$1\" -o \"$2\"", kCli, run,
                    dir.File("out.xlsx")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[ERROR]"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(".out.xlsx."), std::string::npos) << "no temporary name: " << r.err;
    // The failed export must not leave a partial workbook under the final name.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.xlsx")));
}

// Each case runs twice: once into a pipe to check how the output starts, and once into a full
// device to check that the failure is reported.
TEST(CliTargets, StandardOutput) {
    TempDir dir;
    const std::string run = dir.File("run.CRec");
    WriteRun(run);
    const struct {
        std::vector<std::string> args;
        // Export's "Record" has to be the very first bytes here, whereas the same export to x.csv
        // starts with a byte-order mark. The empty string for stats accepts any start, which
        // leaves its status and the full device as the real checks.
        const char* starts;
    } cases[] = {
        {{"export", run, "-o", "-"}, "Record"},
        {{"export", run, "-o", "-", "--format", "json"}, "{"},
        {{"report", run, "-o", "-"}, "%PDF-"},
        {{"show", run, "--format", "csv"}, "record"},
        {{"stats", run}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> argv = {kCli};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const test::ProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << r.out.substr(0, 40);
        EXPECT_FALSE(std::filesystem::exists(dir.File("-")));

        // Redirecting needs a shell, so the command is rebuilt as one line with each word in
        // single quotes. This holds as long as no word contains a single quote itself.
        std::string line = "exec";
        for (const std::string& word : argv) line += " '" + word + "'";
        // Every write to /dev/full fails with "No space left on device". Short output may sit in a
        // buffer until the end, so the program has to check its last flush too in order to return
        // 1.
        const test::ProcessResult full = RunProcess({"/bin/sh", "-c", line + " >/dev/full"});
        EXPECT_EQ(full.exitCode, 1) << full.err;
        EXPECT_NE(full.err.find("cannot write to standard output: No space left on device"),
                  std::string::npos)
            << full.err;
    }
}

// A time window without records: said the same way by every command, and what is written still
// has its titles.
TEST(CliTargets, EmptyWindow) {
    TempDir dir;
    const std::string run = dir.File("run.CRec");
    WriteRun(run);
    // Both bounds lie years after the 2024 records, so no record can match.
    const std::vector<std::string> window = {"--from", "2030-01-01 00:00:00", "--to",
                                             "2030-01-02 00:00:00"};
    const struct {
        std::vector<std::string> args;
        const char* out;  // the start of standard output
    } cases[] = {
        {{"show", run, "--format", "csv"}, "record,time,temperature"},
        {{"show", run}, "Start Time"},
        {{"show", run, "--format", "json"}, "{\"logger\": \"run\""},
        {{"stats", run}, "Statistics"},
        {{"export", run, "-o", "-"}, "Record"},
        {{"assess", run}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> argv = {kCli};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.insert(argv.end(), window.begin(), window.end());
        const test::ProcessResult r = RunProcess(argv);
        // An empty window is not an error: the status stays 0 and the notice goes to standard
        // error, which keeps CSV and JSON on standard output free of it.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out.substr(0, 80);
        EXPECT_NE(r.err.find("kelvo-cli: " + run +
                             ": no record lies between 2030-01-01 00:00:00 and 2030-01-02 00:00:00 "
                             "(its records run from 2024-03-05 14:07:09 to 2024-03-05 14:08:09)"),
                  std::string::npos)
            << r.err;
    }
}

}  // namespace
}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Every way a download can fail, through kelvo-cli: the right message, soon after the fault, and
// an earlier file of the chosen name left exactly as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/process.h"
#include "support/simulator_process.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

using test::kCli;
using test::RunProcess;
using test::SimulatorProcess;
using test::TempDir;

constexpr int kRecords = 60;            // four blocks: 0, 15, 30 and 45
constexpr double kPauseSeconds = 0.75;  // before each block of four
constexpr double kAfterFault = 2.0;     // every failure ends this soon after its fault
constexpr double kSlack = 1.5;          // process start-up and a busy machine

struct FaultCase {
    // In the checksum, silent and short rows the number after @ is a record, so @30 strikes block
    // 2. In the hangup rows it is the block itself, so hangup@2 strikes at the same place.
    const char* fault;  // simulator fault, or "" for none
    // Used for the time limit alone. It is not worked out from the fault text, so the two have to
    // be changed together.
    int blockReached;   // block at which the fault strikes (-1: the information request)
    int exitCode;
    const char* message;  // a part of stderr
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase. Without it a failing case would be shown as the raw bytes of the struct, mostly
// pointers.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.fault;
}

// Holds no state of its own: each case builds its simulator and folder inside the test body, so no
// case depends on another having run.
class CliFaultMatrix : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CliFaultMatrix, EndsCleanly) {
    const FaultCase& c = GetParam();
    std::vector<std::string> options = {"--records", std::to_string(kRecords), "--baud", "0"};
    // Tests the first character: an empty fault string begins with the terminating zero, and then
    // no --fault option is passed.
    if (*c.fault) options.insert(options.end(), {"--fault", c.fault});
    SimulatorProcess sim(options);
    TempDir dir;
    const std::string file = dir.File("keep.CRec");
    // These seven bytes are no record set, so both a replaced and a damaged file can be told from
    // the earlier one. Since the file exists, the run below needs --force to get as far as the
    // transfer.
    test::WriteBytes(file, "earlier");
    const auto r =
        RunProcess({kCli, "download", "--port", sim.device, "-o", file, "--yes", "--force"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // Both streams are searched because the success message goes to stdout and the failures to
    // stderr.
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.err;
    if (c.exitCode == 0) {
        // 18 bytes of header and 10 for each of the 60 records make 618.
        EXPECT_EQ(test::ReadBytes(file).size(), 18u + 10u * kRecords);
    } else {
        EXPECT_EQ(test::ReadBytes(file), "earlier");
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"keep.CRec"}) << "no partial or temporary file";
    // Counts the pauses up to and including the one before the struck block. For block 2 that is 3
    // * 0.75 = 2.25 s, which gives a limit of 5.75 s; for -1 it is 0, which leaves 3.5 s. A
    // recovered fault at block 0 still has three pauses to come, 2.25 s, and these must fit into
    // the same allowances.
    const double faultAt = (c.blockReached + 1) * kPauseSeconds;
    EXPECT_LT(r.seconds, faultAt + kAfterFault + kSlack);
}

// The cases are numbered by their position, so a row put in the middle changes the test names of
// those after it. Each fault strikes at the first block, a later one and the last, since the ends
// are where block counting goes wrong most easily.
INSTANTIATE_TEST_SUITE_P(
    Faults, CliFaultMatrix,
    ::testing::Values(FaultCase{"crc-once@0", 0, 0, "Saved 60 records"},
                      FaultCase{"crc-once@30", 2, 0, "Saved 60 records"},
                      FaultCase{"crc-once@45", 3, 0, "Saved 60 records"},
                      FaultCase{"crc-always@0", 0, 1,
                                "Download Error! (-4: the reply's checksum does not match)"},
                      FaultCase{"crc-always@30", 2, 1,
                                "Download Error! (-4: the reply's checksum does not match)"},
                      FaultCase{"crc-always@45", 3, 1,
                                "Download Error! (-4: the reply's checksum does not match)"},
                      FaultCase{"silent@0", 0, 1,
                                "Download Error! (-2: no complete reply within the time limit)"},
                      FaultCase{"silent@30", 2, 1,
                                "Download Error! (-2: no complete reply within the time limit)"},
                      FaultCase{"silent@45", 3, 1,
                                "Download Error! (-2: no complete reply within the time limit)"},
                      FaultCase{"short@0", 0, 1,
                                "Download Error! (-2: no complete reply within the time limit)"},
                      FaultCase{"short@30", 2, 1,
                                "Download Error! (-2: no complete reply within the time limit)"},
                      FaultCase{"short@45", 3, 1,
                                "Download Error! (-2: no complete reply within the time limit)"},
                      FaultCase{"hangup@0", 0, 1, "Download Error!"},
                      FaultCase{"hangup@2", 2, 1, "Download Error!"},
                      FaultCase{"hangup@3", 3, 1, "Download Error!"},
                      FaultCase{"garbage", -1, 1, "Failed to read information from <"},
                      FaultCase{"silent-info", -1, 1, "(-2: no complete reply"},
                      FaultCase{"hangup-info", -1, 1, "Failed to read information from <"}));

TEST(CliFaults, NoRecordsAndAbsentDevice) {
    SimulatorProcess empty({"--records", "0"});
    TempDir dir;
    auto r =
        RunProcess({kCli, "download", "--port", empty.device, "-o", dir.File("a.CRec"), "--yes"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("No data record,you cannot download!"), std::string::npos);
    r = RunProcess(
        {kCli, "download", "--port", "/dev/kelvo-unplugged", "-o", dir.File("a.CRec"), "--yes"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("</dev/kelvo-unplugged> Open failed!"), std::string::npos);
    // Both runs name the same target in this folder, so one check covers them.
    EXPECT_TRUE(dir.Names().empty());
}

// A device the user may not open: the message says how to get the right.
TEST(CliFaults, NoPermissionOnTheDevice) {
    SimulatorProcess sim({});
    std::vector<std::string> command = {kCli, "info", "--port", sim.device};
    if (::geteuid() == 0) {
        // Root opens anything: ask as an ordinary user instead.
        if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to drop root";
        ::chmod(sim.device.c_str(), 0600);
        // The command now runs as a user and group that do not own the device, with no
        // supplementary groups left to grant access; mode 0600 then shuts it out. An ordinary user
        // owns the simulator's device and 0600 would still let them in, hence mode 0 in the other
        // branch.
        command.insert(command.begin(),
                       {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    } else {
        ::chmod(sim.device.c_str(), 0);
    }
    const auto r = RunProcess(command);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Open failed!"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("dialout"), std::string::npos) << r.err;
    // The suggested command has to name the very device that was asked for, so that it can be
    // pasted as it stands.
    EXPECT_NE(r.err.find("sudo kelvo-cli udev-rule --port " + sim.device + " --install"),
              std::string::npos)
        << r.err;
}

TEST(CliFaults, MoreRecordsThanASetHolds) {
    // The 5000 records beyond the limit are left out with a notice on stderr, and the run still
    // counts as a success. The file then holds 18 + 10 * 20000 = 200018 bytes.
    SimulatorProcess sim({"--records", "25000", "--baud", "0"});
    TempDir dir;
    const auto r =
        RunProcess({kCli, "download", "--port", sim.device, "-o", dir.File("big.CRec"), "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("The logger holds 25000 records; only the first 20000 can be downloaded."),
              std::string::npos);
    EXPECT_NE(r.out.find("Saved 20000 records"), std::string::npos);
    EXPECT_EQ(test::ReadBytes(dir.File("big.CRec")).size(), 200018u);
}

// A file system that is full (here: a file-size limit) must not lose the earlier file.
TEST(CliFaults, FullFileSystemKeepsTheEarlierFile) {
    if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no prlimit";
    SimulatorProcess sim({"--records", "300", "--baud", "0"});
    TempDir dir;
    const std::string file = dir.File("keep.CRec");
    test::WriteBytes(file, "earlier");
    // The limit passes from prlimit to the CLI it starts. 300 records need 3018 bytes, so writing
    // fails beyond the first 1000. Linux also sends SIGXFSZ at that point, which by default kills
    // the process; status 1 with a message shows that the CLI outlives it.
    const auto r = RunProcess({"/usr/bin/prlimit", "--fsize=1000", kCli, "download", "--port",
                               sim.device, "-o", file, "--yes", "--force"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(file + ": cannot be saved: File too large"), std::string::npos) << r.err;
    // The rescue copy meets the same limit, and says so.
    EXPECT_NE(r.err.find("The records could not be kept anywhere"), std::string::npos) << r.err;
    EXPECT_EQ(test::ReadBytes(file), "earlier");
}

}  // namespace
}  // namespace kelvo

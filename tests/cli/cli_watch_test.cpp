// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// kelvo-cli watch: loggers plugged in one after another are saved, named without overwriting,
// and a stop in the middle of a download keeps nothing of it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/record_file.h"
#include "support/process.h"
#include "support/simulator_process.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

using test::BackgroundProcess;
using test::kCli;
using test::SimulatorProcess;

// The next line of the watch log that starts with `prefix`; lines before it are kept in `seen`.
std::string Expect(BackgroundProcess& watch, const std::string& prefix, std::string& seen) {
    for (int lines = 0; lines < 20; ++lines) {
        const std::string line = watch.ReadLine(15000);
        seen += line + "\n";
        if (line.rfind(prefix, 0) == 0) return line;
        if (line.empty()) break;
    }
    ADD_FAILURE() << "no line starting with '" << prefix << "' in:\n" << seen;
    return {};
}

std::vector<std::string> RecordFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".CRec") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CliWatch, SavesEachArrivalAndDropsADownloadCutByAStop) {
    test::TempDir dir;
    const std::string devices = dir.File("dev"), out = dir.File("out");
    ASSERT_EQ(::mkdir(devices.c_str(), 0700), 0);
    const std::string link = devices + "/room";
    BackgroundProcess watch({kCli, "watch", "-d", out, "--mkdir", "--port", link});
    std::string seen;
    Expect(watch, "watching for loggers", seen);

    const std::string name = "room_20260105-080000_20260105-083900";
    for (const std::string& file : {name + ".CRec", name + "_2.CRec"}) {
        SimulatorProcess logger({"--records", "40", "--link", link});
        Expect(watch, "arrived " + link, seen);
        EXPECT_EQ(Expect(watch, "saved ", seen),
                  "saved 40 records from " + link + " to " + out + "/" + file);
        Expect(watch, "Archived as 'room'", seen);
        auto set = std::make_unique<RecordSet>();
        ASSERT_TRUE(ReadRecordFile(out + "/" + file, set.get()).ok);
        EXPECT_EQ(set->recordCount, 40);
        logger.Stop();
        Expect(watch, "left " + link, seen);
    }

    // A long download at a slow pace, stopped half-way: nothing of it is kept.
    SimulatorProcess slow({"--records", "20000", "--baud", "19200", "--link", link});
    Expect(watch, "downloading 20000 records from " + link, seen);
    EXPECT_EQ(watch.Stop(), 0) << seen << watch.Errors();
    EXPECT_EQ(RecordFiles(out), (std::vector<std::string>{name + ".CRec", name + "_2.CRec"}));
}

// The device's folder is missing at start, comes with the logger, goes with it (as udev removes
// /dev/serial/by-id with the last adapter) and comes back: every arrival is seen. Events about
// other files in the folder are none of the watch's business.
TEST(CliWatch, FolderThatComesAndGoes) {
    test::TempDir dir;
    const std::string devices = dir.File("dev/serial/by-id"), out = dir.File("out");
    const std::string link = devices + "/usb-logger";
    BackgroundProcess watch({kCli, "watch", "-d", out, "--mkdir", "--port", link});
    std::string seen;
    Expect(watch, "watching for loggers", seen);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::create_directories(devices);
        // A neighbour in the folder is no arrival.
        std::fclose(std::fopen((devices + "/other").c_str(), "w"));
        SimulatorProcess logger({"--records", "5", "--link", link});
        EXPECT_EQ(Expect(watch, "arrived ", seen), "arrived " + link);
        Expect(watch, "saved 5 records", seen);
        logger.Stop();
        std::filesystem::remove_all(dir.File("dev/serial"));
        Expect(watch, "left " + link, seen);
    }
    EXPECT_EQ(watch.Stop(), 0) << seen << watch.Errors();
    EXPECT_EQ(RecordFiles(out).size(), 2u);
}

TEST(CliWatch, RefusesWhatItCannotUse) {
    test::TempDir dir;
    const std::string file = dir.File("plain");
    std::fclose(std::fopen(file.c_str(), "w"));
    auto r =
        test::RunProcess({kCli, "watch", "-d", file + "/sub", "--mkdir", "--port", "/dev/null"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot be made"), std::string::npos) << r.err;
    // A folder typed that does not exist is not made without --mkdir: a typo makes nothing.
    const std::string typo = dir.File("recrods/room");
    r = test::RunProcess({kCli, "watch", "-d", typo, "--port", "/dev/null"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "kelvo-cli watch: the folder " + typo + " does not exist (--mkdir makes it)\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("recrods")));
    r = test::RunProcess({kCli, "watch", "--report", "--lang", "fr", "--port", "/dev/null"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "kelvo-cli watch: --lang is en or de\n");
}

// The report beside each record file in the language asked for.
TEST(CliWatch, ReportsInTheLanguageAsked) {
    test::TempDir dir;
    const std::string devices = dir.File("dev"), out = dir.File("out");
    ASSERT_EQ(::mkdir(devices.c_str(), 0700), 0);
    const std::string link = devices + "/room";
    BackgroundProcess watch(
        {kCli, "watch", "-d", out, "--mkdir", "--port", link, "--report", "--lang", "de"});
    std::string seen;
    Expect(watch, "watching for loggers", seen);
    SimulatorProcess logger({"--records", "40", "--link", link});
    const std::string reported = Expect(watch, "report ", seen);
    const std::string pdf = reported.substr(7);
    const test::ProcessResult text = test::RunProcess({"/usr/bin/pdftotext", pdf, "-"});
    EXPECT_NE(text.out.find("Statistik"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("Statistics"), std::string::npos) << text.out;
    logger.Stop();
    EXPECT_EQ(watch.Stop(), 0) << seen << watch.Errors();
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

// A broker that is away: each download is saved as soon as it is taken, the next logger is
// served, and what could not be published waits in the outbox, none lost.
TEST(CliWatch, ABrokerAwayDelaysNoDownloadAndLosesNothing) {
    test::TempDir dir;
    const std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Tarnwick";
    std::filesystem::create_directories(config);
    std::ofstream(config + "/Kelvo_ENU.ini")
        << "[KelvoTest%20Communication%20Tool]\nMQTT\\Broker=mqtt://10.255.255.1:1883\n"
           "ASSESS\\Profile=cold-chain\n";
    const std::string devices = dir.File("dev"), out = dir.File("out");
    ASSERT_EQ(::mkdir(devices.c_str(), 0700), 0);
    const std::string link = devices + "/fridge";
    BackgroundProcess watch({kCli, "watch", "-d", out, "--mkdir", "--port", link});
    std::string seen;
    Expect(watch, "watching for loggers", seen);
    for (int k = 0; k < 2; ++k) {
        SimulatorProcess logger({"--records", "30", "--link", link});
        Expect(watch, "saved 30 records", seen);
        logger.Stop();
        Expect(watch, "left " + link, seen);
    }
    EXPECT_EQ(RecordFiles(out).size(), 2u);
    EXPECT_EQ(watch.Stop(), 0) << seen << watch.Errors();
    // Both downloads' messages were kept; the second's retained ones replaced the first's.
    const std::string outbox = std::string(std::getenv("XDG_DATA_HOME")) + "/kelvo/outbox/mqtt";
    ASSERT_TRUE(std::filesystem::exists(outbox)) << watch.Errors();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outbox),
                            std::filesystem::directory_iterator()),
              8)
        << watch.Errors();
    std::filesystem::remove(config + "/Kelvo_ENU.ini");
}

}  // namespace
}  // namespace kelvo

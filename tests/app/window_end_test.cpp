// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The program ends with its window, however the window goes: destroyed through the X server, or
// the display lost, in each phase of a plug-and-go download. No download is lost: its record file
// is saved, and it is in the archive or waits in the archive's queue.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "core/record_file.h"
#include "support/process.h"
#include "support/record_fixtures.h"
#include "support/simulator_process.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using test::BackgroundProcess;
using test::TempDir;

constexpr int kHangMs = 10000;  // an end that takes longer has hung

bool Installed(const char* program) {
    return ::access(program, X_OK) == 0;
}

// Waits until `ready` holds, up to 20 s.
bool WaitFor(const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The test's own X server, on a display it picks itself.
class XServer {
public:
    XServer()
        : process_({"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                    "1280x1024x24"}) {
        const std::string number = process_.ReadLine(10000);
        if (!number.empty()) display_ = ":" + number;
    }
    const std::string& Display() const { return display_; }
    void Kill() { process_.Stop(9); }

private:
    BackgroundProcess process_;
    std::string display_;
};

// The X windows of `pid` that are shown, titled with `title` (xdotool's own matching).
std::vector<std::string> ShownWindows(const std::string& display, pid_t pid, const char* title) {
    const test::ProcessResult found =
        test::RunProcess({"/usr/bin/env", "DISPLAY=" + display, "/usr/bin/xdotool", "search",
                          "--onlyvisible", "--pid", std::to_string(pid), "--name", title});
    std::vector<std::string> ids;
    std::istringstream lines(found.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) ids.push_back(line);
    return ids;
}

std::vector<std::string> FilesIn(const std::string& folder, const char* ending) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().string().ends_with(ending)) files.push_back(entry.path());
    return files;
}

TEST(WindowEnd, TheProgramEndsWithItsWindowAndLosesNoDownload) {
    for (const char* program : {"/usr/bin/Xvfb", "/usr/bin/xdotool"})
        if (!Installed(program)) GTEST_SKIP() << program << " is not installed";
    enum class Phase { Idle, Warning, Downloading, Archiving };
    const struct {
        const char* name;
        Phase phase;
        bool displayLost;  // else the window is destroyed
    } cases[] = {
        {"a record file open", Phase::Idle, false},
        {"a warning showing", Phase::Warning, false},
        {"a download under way", Phase::Downloading, false},
        {"the archive locked by another program", Phase::Archiving, false},
        {"display lost, a record file open", Phase::Idle, true},
        {"display lost, a download under way", Phase::Downloading, true},
        {"display lost, the archive locked by another program", Phase::Archiving, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        XServer x;
        ASSERT_FALSE(x.Display().empty());
        // A copy of the program keeps its record folder ("REC" beside it) in the test's folder.
        const std::string program = dir.File("kelvo");
        fs::copy_file(KELVO_APP_PATH, program);
        fs::create_directories(dir.File("config/Tarnwick"));
        test::WriteBytes(dir.File("config/Tarnwick/Kelvo_ENU.ini"),
                         "[KelvoTest%20Communication%20Tool]\nAUTO\\Download=1\n");
        ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
        ::setenv("DISPLAY", x.Display().c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        // Under the address sanitizer: the X11 platform's D-Bus library leaks on its own.
        ::setenv("LSAN_OPTIONS", "suppressions=" KELVO_SOURCE_DIR "/tests/lsan.supp", 1);
        const std::string archive = dir.File("data/kelvo/archive.sqlite");
        sqlite3* lock = nullptr;
        if (c.phase == Phase::Archiving) {
            // An archive another program holds in a long write: the add waits on it.
            const test::ProcessResult made =
                test::RunProcess({test::kCli, "archive", "zone", "--logger", "x", "--tz", "UTC"});
            ASSERT_EQ(made.exitCode, 0) << made.err;
            ASSERT_EQ(sqlite3_open(archive.c_str(), &lock), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        std::vector<std::string> args = {program, "--port", dir.File("logger")};
        if (c.phase == Phase::Idle) {
            auto set = test::MakeRecordSet({{test::At(2024, 3, 5, 14, 7, 9), 812, 2345, 5012}});
            ASSERT_TRUE(WriteRecordFile(dir.File("run.CRec"), set.get()).ok);
            args.push_back(dir.File("run.CRec"));
        } else if (c.phase == Phase::Warning) {
            test::WriteBytes(dir.File("bad.CRec"), "not a record file");
            args.push_back(dir.File("bad.CRec"));
        }
        BackgroundProcess kelvo(args);
        ASSERT_TRUE(WaitFor([&] {
            return !ShownWindows(x.Display(), kelvo.Pid(), "Record").empty();
        })) << kelvo.Errors();
        const std::string window = ShownWindows(x.Display(), kelvo.Pid(), "Record").front();
        std::unique_ptr<test::SimulatorProcess> logger;
        if (c.phase == Phase::Downloading || c.phase == Phase::Archiving) {
            const bool slow = c.phase == Phase::Downloading;
            logger = std::make_unique<test::SimulatorProcess>(
                std::vector<std::string>{"--records", slow ? "20000" : "300", "--baud",
                                         slow ? "19200" : "115200", "--link", dir.File("logger")});
        }
        const std::string records = dir.File("REC");
        if (c.phase == Phase::Downloading) {
            // The progress dialog beside the window.
            ASSERT_TRUE(WaitFor(
                [&] { return ShownWindows(x.Display(), kelvo.Pid(), "KelvoTest").size() >= 2; }));
        } else if (c.phase == Phase::Archiving) {
            ASSERT_TRUE(WaitFor([&] { return !FilesIn(records, ".CRec").empty(); }));
        } else if (c.phase == Phase::Warning) {
            ASSERT_TRUE(WaitFor(
                [&] { return ShownWindows(x.Display(), kelvo.Pid(), "KelvoTest").size() >= 2; }));
        }

        const auto ending = std::chrono::steady_clock::now();
        if (c.displayLost) {
            x.Kill();
        } else {
            test::RunProcess({"/usr/bin/xdotool", "windowclose", window});
        }
        const std::optional<int> ended = kelvo.WaitForExit(kHangMs);
        const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - ending)
                                .count();
        std::fprintf(stderr, "%s: ended after %lld ms\n", c.name, static_cast<long long>(tookMs));
        ASSERT_TRUE(ended) << "still running " << kHangMs << " ms after: " << kelvo.Errors();
        EXPECT_EQ(*ended, c.displayLost ? 1 : 0) << kelvo.Errors();
        if (lock) {
            sqlite3_exec(lock, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(lock);
        }
        if (c.phase == Phase::Archiving) {
            // Saved, and waiting in the queue: the next add takes it.
            EXPECT_EQ(FilesIn(records, ".CRec").size(), 1u);
            EXPECT_EQ(FilesIn(dir.File("data/kelvo/pending"), ".CRec").size(), 1u);
            const test::ProcessResult listed = test::RunProcess({test::kCli, "archive", "list"});
            EXPECT_EQ(listed.exitCode, 0) << listed.err;
            const test::ProcessResult added =
                test::RunProcess({test::kCli, "archive", "add", FilesIn(records, ".CRec").front()});
            EXPECT_EQ(added.exitCode, 0) << added.err;
            EXPECT_TRUE(FilesIn(dir.File("data/kelvo/pending"), ".CRec").empty());
        }
        ::unsetenv("DISPLAY");
    }
}

}  // namespace
}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "core/calendar.h"
#include "core/paths.h"
#include "core/utf8.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

TEST(Paths, AbbreviatedForTheMenu) {
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/home/ann/REC/run7.CRec", "/home/ann/REC/run7.CRec"},  // fits: as it is
        {"/home/ann/measurements/2024/spring/run7.CRec", "/home/.../spring/run7.CRec"},
        {"/home/ann/measurements/2024/a-rather-long-name.CRec", ".../a-rather-long-name.CRec"},
        {"/h/an-exceedingly-long-record-file-name.CRec", "an-exceedingly-long-record-fil"},
        {"relative/folder/with/many/levels/run.CRec", "relative/.../levels/run.CRec"},
        {"/home/ännä/mässungen/frühling/lauf.CRec", "/home/.../frühling/lauf.CRec"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string shown = AbbreviatePath(c.path, 30);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(Utf8CharCount(shown), 30u);
    }
}

TEST(Paths, ExportTargetRules) {
    const struct {
        const char* chosen;
        const char* accepted;  // nullptr: no export, no message
    } cases[] = {
        {"/d/out.xls", "/d/out.xls"},
        {"  /d/out.txt \t", "/d/out.txt"},
        {"/d/out", nullptr},
        {"/d.x/out", nullptr},  // the folder's dot is not the file's
        {"/d/.xls", nullptr},
        {".txt", nullptr},
        {"   ", nullptr},
        {"", nullptr},
        {"/d/a.", "/d/a."},
        {"/d/.hidden.txt", "/d/.hidden.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const auto accepted = AcceptedExportPath(c.chosen);
        if (c.accepted) {
            ASSERT_TRUE(accepted.has_value());
            EXPECT_EQ(*accepted, c.accepted);
        } else {
            EXPECT_FALSE(accepted.has_value());
        }
    }
}

// Records go beside the program only when it is not installed; root's ability to write anywhere
// must not bring them under /usr.
TEST(Paths, RecordPlace) {
    const struct {
        const char* folder;
        bool writable;
        RecordPlace place;
        const char* what;
    } cases[] = {
        {"/usr/bin", false, RecordPlace::Documents, "installed, as a user"},
        {"/usr/bin", true, RecordPlace::Documents, "installed, as root"},
        {"/usr/local/bin", true, RecordPlace::Documents, "local prefix, as root"},
        {"/opt/kelvo/bin", true, RecordPlace::Documents, "under /opt, as root"},
        {"/usr", true, RecordPlace::Documents, "the prefix itself"},
        {"/bin", true, RecordPlace::Documents, "merged /bin"},
        {"/home/ann/kelvo/build/src/app", true, RecordPlace::BesideProgram, "a build folder"},
        {"/usrdata/kelvo", true, RecordPlace::BesideProgram, "a name that only starts like /usr"},
        {"/optical/kelvo", true, RecordPlace::BesideProgram, "a name that only starts like /opt"},
        {"/home/ann/ro", false, RecordPlace::Documents, "a folder the user cannot write"},
        {"", true, RecordPlace::Documents, "no folder known"},
        {"relative/bin", true, RecordPlace::Documents, "not an absolute path"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseRecordPlace(c.folder, c.writable), c.place) << c.what;
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

TEST(Paths, AutoSaveNames) {
    const std::uint32_t first = WallClockToSeconds({2026, 12, 14, 8, 30, 0, 0, 0});
    const std::uint32_t last = WallClockToSeconds({2026, 12, 15, 9, 5, 7, 0, 0});
    struct Case {
        const char* pattern;
        const char* logger;
        std::string want;
    };
    const Case cases[] = {
        {"{logger}_{first}_{last}.CRec", "usb-FTDI_A1",
         "usb-FTDI_A1_20261214-083000_20261215-090507.CRec"},
        {"{logger}.crec", "room", "room.CRec"},  // an ending of any case: .CRec
        {"{logger}.crEc", "room", "room.CRec"},
        {"{first}", "x", "20261214-083000.CRec"},                // an ending is added
        {"../{logger}/x", "a/b", ".._a_b_x.CRec"},               // one name, never a path
        {"{logger}_{last}", "", "logger_20261215-090507.CRec"},  // no name: still a name
        {"{logger}", "..", "logger.CRec"},
        {"{loggr}", "x", "{loggr}.CRec"},  // unknown fields stay as typed
        {"tab\there", "x", "tab_here.CRec"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoSaveName(c.pattern, c.logger, first, last), c.want) << c.pattern;
    // A long logger name is cut on a character, leaving room for a counter and the ending.
    std::string longName;
    for (int i = 0; i < 200; ++i) longName += "\xC3\xA9";  // é, two bytes
    const std::string name = AutoSaveName("{logger}", longName, first, last);
    EXPECT_LE(name.size(), 251u);
    EXPECT_TRUE(name.ends_with("\xC3\xA9.CRec")) << name;
}

TEST(Paths, UnusedPathsNeverOverwrite) {
    test::TempDir dir;
    const std::string folder = dir.Path().string();
    EXPECT_EQ(UnusedPath(folder, "a.CRec"), folder + "/a.CRec");
    for (const char* taken : {"a.CRec", "a_2.CRec"})
        std::fclose(std::fopen((folder + "/" + taken).c_str(), "w"));
    EXPECT_EQ(UnusedPath(folder, "a.CRec"), folder + "/a_3.CRec");
    // A dangling link is taken too: writing through it would create its target.
    ASSERT_EQ(::symlink("/nonexistent/target", (folder + "/b.CRec").c_str()), 0);
    EXPECT_EQ(UnusedPath(folder, "b.CRec"), folder + "/b_2.CRec");
}

}  // namespace
}  // namespace kelvo

#include <gtest/gtest.h>

#include "core/paths.h"
#include "core/utf8.h"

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

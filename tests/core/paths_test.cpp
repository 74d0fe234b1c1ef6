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

}  // namespace
}  // namespace kelvo

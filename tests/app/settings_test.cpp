#include <gtest/gtest.h>

#include <QSettings>

#include "app/settings.h"

namespace kelvo {
namespace {

const QString kGroup = "KelvoTest Communication Tool/";

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Raw().clear(); }
    static QSettings& Raw() {
        static QSettings raw(QSettings::IniFormat, QSettings::UserScope, "Tarnwick", "Kelvo_ENU");
        raw.sync();
        return raw;
    }
};

TEST_F(SettingsTest, FirstRunDefaultsAndEverythingWrittenBack) {
    SettingsStore store;
    const AppSettings a = store.Load();
    EXPECT_EQ(a.Cx, 1000);
    EXPECT_EQ(a.Cy, 700);
    EXPECT_EQ(a.Comm, 1);
    EXPECT_EQ(a.TempUnit, 0);
    EXPECT_EQ(a.TrendPos, 1);
    EXPECT_EQ(a.MaxN, 432000);
    EXPECT_EQ(a.DatRecFile, "");
    EXPECT_TRUE(a.recentFiles.empty());
    store.Save(a);

    QSettings& raw = Raw();
    raw.sync();
    const struct {
        const char* key;
        QVariant value;
    } expected[] = {
        {"WINSIZE/Cx", 1000},          {"WINSIZE/Cy", 700},
        {"READPARAM/DevType", 7},      {"READPARAM/ReadParamInterval", 1},
        {"READPARAM/EnAutoReadParam", 1}, {"SELCOMM/Comm", 1},
        {"RECORD/TempUnit", 0},        {"RECORD/MaxN", 432000},
        {"RECORD/DatRecFile", ""},     {"TREND/TrendPos", 1},
    };
    for (const auto& e : expected)
        EXPECT_EQ(raw.value(kGroup + e.key).toString(), e.value.toString()) << e.key;
    EXPECT_TRUE(store.FilePath().find("Tarnwick/Kelvo_ENU.ini") != std::string::npos);
}

TEST_F(SettingsTest, LoadRules) {
    struct Case {
        const char* key;
        QVariant stored;
        int AppSettings::*member;
        int loaded;
    } cases[] = {
        {"SELCOMM/Comm", 0, &AppSettings::Comm, 1},
        {"SELCOMM/Comm", -3, &AppSettings::Comm, 1},
        {"SELCOMM/Comm", 4, &AppSettings::Comm, 4},
        {"SELCOMM/Comm", "four", &AppSettings::Comm, 1},
        {"RECORD/TempUnit", 2, &AppSettings::TempUnit, 0},
        {"RECORD/TempUnit", 1, &AppSettings::TempUnit, 1},
        {"RECORD/MaxN", 100, &AppSettings::MaxN, 14400},
        {"RECORD/MaxN", 20000, &AppSettings::MaxN, 20000},
        {"WINSIZE/Cx", -5, &AppSettings::Cx, -5},
        {"TREND/TrendPos", 7, &AppSettings::TrendPos, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Raw().clear();
        Raw().setValue(kGroup + c.key, c.stored);
        Raw().sync();
        SettingsStore store;
        EXPECT_EQ(store.Load().*c.member, c.loaded);
    }
}

TEST_F(SettingsTest, RoundTripWithRecentFilesAndComPorts) {
    AppSettings a;
    a.Cx = 1234;
    a.Comm = 3;
    a.DatRecFile = "/home/u/REC/a.CRec";
    for (int i = 0; i < 10; ++i) a.recentFiles.push_back("/r/" + std::to_string(i) + ".CRec");
    {
        SettingsStore store;
        store.Save(a);
        store.SaveComPort(2, "/dev/serial/by-id/usb-X-if00");
        store.SaveComPort(5, "/dev/pts/7");
        store.SaveComm(5);
    }
    SettingsStore store;
    const AppSettings b = store.Load();
    EXPECT_EQ(b.Cx, 1234);
    EXPECT_EQ(b.Comm, 5);
    EXPECT_EQ(b.DatRecFile, a.DatRecFile);
    ASSERT_EQ(b.recentFiles.size(), 8u);
    EXPECT_EQ(b.recentFiles.front(), "/r/0.CRec");
    EXPECT_EQ(Raw().value(kGroup + "Recent File List/File8").toString(), "/r/7.CRec");
    PortNumberTable table;
    store.LoadComPorts(table);
    EXPECT_EQ(table.NumberOf("/dev/serial/by-id/usb-X-if00"), 2);
    EXPECT_EQ(table.NumberOf("/dev/pts/7"), 5);
    EXPECT_EQ(table.Assign("/dev/ttyS9", "/dev/ttyS9"), 1) << "lowest free number";
}

}  // namespace
}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QSettings>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "settings/settings.h"

namespace kelvo {
namespace {

// The slash at the end is part of the prefix, so a test appends the rest of the key directly:
// kGroup + "WINSIZE/Cx" names the value Cx in WINSIZE under this group.
const QString kGroup = "KelvoTest Communication Tool/";

// All tests work on the same settings, so each starts by emptying them. A test writes raw values
// through Raw() and reads them through a SettingsStore, or the other way round, which checks the
// stored form and not just that the store agrees with itself.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Raw().clear(); }
    // One QSettings serves the whole run. The sync on entry writes what is pending and picks up
    // what others wrote, but it runs before whatever the caller does with the result. A setValue
    // made through Raw() therefore needs another sync after it before a store is opened.
    static QSettings& Raw() {
        static QSettings raw(QSettings::IniFormat, QSettings::UserScope, "Tarnwick", "Kelvo_ENU");
        raw.sync();
        return raw;
    }
};

// With nothing stored, Load must supply every default itself. Saving that result must then put the
// keys in the table below into the settings, including READPARAM ones that the checks on the
// loaded values do not touch.
TEST_F(SettingsTest, FirstRunDefaultsAndEverythingWrittenBack) {
    SettingsStore store;
    const AppSettings a = store.Load();
    EXPECT_EQ(a.WindowWidth, 1000);
    EXPECT_EQ(a.WindowHeight, 700);
    EXPECT_EQ(a.PreferredPort, 1);
    EXPECT_EQ(a.Unit, 0);
    EXPECT_EQ(a.TrendPosition, 1);
    EXPECT_EQ(a.MaxPoints, 432000);
    EXPECT_EQ(a.LastRecordFile, "");
    EXPECT_TRUE(a.recentFiles.empty());
    store.Save(a);

    QSettings& raw = Raw();
    raw.sync();
    const struct {
        const char* key;
        QVariant value;
    } expected[] = {
        {"WINSIZE/Cx", 1000},
        {"WINSIZE/Cy", 700},
        {"READPARAM/DevType", 7},
        {"READPARAM/ReadParamInterval", 1},
        {"READPARAM/EnAutoReadParam", 1},
        {"SELCOMM/Comm", 1},
        {"RECORD/TempUnit", 0},
        {"RECORD/MaxN", 432000},
        {"RECORD/DatRecFile", ""},
        {"TREND/TrendPos", 1},
    };
    // Compared as text, so it does not matter whether a number comes back as a number or as the
    // text an INI file holds.
    for (const auto& e : expected)
        EXPECT_EQ(raw.value(kGroup + e.key).toString(), e.value.toString()) << e.key;
    // The folder and file name are those Raw() is opened with. If they differed, the tests would
    // write to one file and load from another.
    EXPECT_TRUE(store.FilePath().find("Tarnwick/Kelvo_ENU.ini") != std::string::npos);
}

// The unit is one of two: anything else stored loads as Celsius.
TEST_F(SettingsTest, TemperatureUnitIsOneOfTwo) {
    // Both the number 1 and the text "1", the form an INI file gives, mean Fahrenheit.
    const std::pair<QVariant, TemperatureUnit> cases[] = {{0, Celsius},   {1, Fahrenheit},
                                                          {2, Celsius},   {-1, Celsius},
                                                          {"x", Celsius}, {"1", Fahrenheit}};
    for (const auto& [stored, loaded] : cases) {
        Raw().clear();
        Raw().setValue(kGroup + "RECORD/TempUnit", stored);
        Raw().sync();
        EXPECT_EQ(SettingsStore().Load().Unit, loaded) << stored.toString().toStdString();
    }
}

// Each row stores one value and checks one int member. A usable value is kept and an unusable one
// gives the default, but RECORD/MaxN has a floor instead: 100 and even -2147483647 load as 14400,
// not as the default 432000, while 20000 stays. TREND/TrendPos keeps a 7, so code that uses the
// position must cope with numbers it does not know.
TEST_F(SettingsTest, LoadRules) {
    struct Case {
        const char* key;
        QVariant stored;
        // A pointer to member lets one table and one loop cover different settings, as long as
        // they are plain int members of AppSettings.
        int AppSettings::*member;
        int loaded;
    } cases[] = {
        {"SELCOMM/Comm", 0, &AppSettings::PreferredPort, 1},
        {"SELCOMM/Comm", -3, &AppSettings::PreferredPort, 1},
        {"SELCOMM/Comm", 4, &AppSettings::PreferredPort, 4},
        {"SELCOMM/Comm", "four", &AppSettings::PreferredPort, 1},
        {"RECORD/MaxN", 100, &AppSettings::MaxPoints, 14400},
        {"RECORD/MaxN", 20000, &AppSettings::MaxPoints, 20000},
        {"WINSIZE/Cx", -5, &AppSettings::WindowWidth,
         1000},  // an absurd size loads like a missing one
        {"TREND/TrendPos", 7, &AppSettings::TrendPosition, 7},
        // Whatever a damaged or hostile file holds loads as something the program can use: the
        // default where the stored value is not a value of its kind.
        {"WINSIZE/Cx", "garbage", &AppSettings::WindowWidth, 1000},
        {"WINSIZE/Cx", 0, &AppSettings::WindowWidth, 1000},
        {"WINSIZE/Cx", 2147483647, &AppSettings::WindowWidth, 1000},
        {"WINSIZE/Cx", "99999999999999999999", &AppSettings::WindowWidth, 1000},
        {"WINSIZE/Cx", 800, &AppSettings::WindowWidth, 800},
        {"WINSIZE/Cy", 1000000, &AppSettings::WindowHeight, 700},
        {"WINSIZE/Cy", "1e9", &AppSettings::WindowHeight, 700},
        {"WINSIZE/Cy", QStringList{"1", "2"}, &AppSettings::WindowHeight, 700},
        {"WINSIZE/Cy", 600, &AppSettings::WindowHeight, 600},
        {"SELCOMM/Comm", "COM3", &AppSettings::PreferredPort, 1},
        {"RECORD/MaxN", -2147483647, &AppSettings::MaxPoints, 14400},
        {"TREND/TrendPos", "Vertical", &AppSettings::TrendPosition, 1},
        {"STATISTICS/PanelTab", 2, &AppSettings::PanelTab, 2},
        {"STATISTICS/PanelTab", 3, &AppSettings::PanelTab, 3},  // health
        {"STATISTICS/PanelTab", 4, &AppSettings::PanelTab, 0},  // the window's: none at start
        {"STATISTICS/PanelTab", -1, &AppSettings::PanelTab, 0},
        {"ASSESS/Shown", 1, &AppSettings::AssessShown, 1},
        {"ASSESS/Shown", 2, &AppSettings::AssessShown, 0},
        {"ASSESS/Shown", "yes", &AppSettings::AssessShown, 0},
        {"STATISTICS/PanelTab", "Statistics", &AppSettings::PanelTab, 0},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message. A list of two entries has no text form in QVariant,
        // so for those rows nothing follows the equals sign.
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
        // Clearing first leaves the row's key as the only one stored, so no row can pass or fail
        // because of the one before it.
        Raw().clear();
        Raw().setValue(kGroup + c.key, c.stored);
        Raw().sync();
        SettingsStore store;
        EXPECT_EQ(store.Load().*c.member, c.loaded);
    }
}

// Plug and go downloads without a question, so only a plain 1 switches it on, and a pattern
// that is not text, is blank or is huge leaves the default.
TEST_F(SettingsTest, AutoDownloadLoadRules) {
    // A row sets one key but states all three results, so a key that also switched something else
    // on would be caught: AUTO/Report at 1 must leave the download off.
    const struct {
        const char* key;
        QVariant stored;
        bool download, report;
        std::string pattern;
    } cases[] = {
        {"AUTO/Download", 1, true, false, kDefaultAutoNamePattern},
        {"AUTO/Download", 2, false, false, kDefaultAutoNamePattern},
        {"AUTO/Download", "yes", false, false, kDefaultAutoNamePattern},
        {"AUTO/Download", -1, false, false, kDefaultAutoNamePattern},
        {"AUTO/Report", 1, false, true, kDefaultAutoNamePattern},
        {"AUTO/Report", QStringList{"1", "1"}, false, false, kDefaultAutoNamePattern},
        {"AUTO/NamePattern", "{logger}.CRec", false, false, "{logger}.CRec"},
        {"AUTO/NamePattern", "   ", false, false, kDefaultAutoNamePattern},
        {"AUTO/NamePattern", QString(5000, 'x'), false, false, kDefaultAutoNamePattern},
        {"AUTO/NamePattern", QStringList{"a", "b"}, false, false, kDefaultAutoNamePattern},
        {"AUTO/NamePattern", 42, false, false, kDefaultAutoNamePattern},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
        Raw().clear();
        Raw().setValue(kGroup + c.key, c.stored);
        Raw().sync();
        const AppSettings loaded = SettingsStore().Load();
        EXPECT_EQ(loaded.AutoDownload, c.download);
        EXPECT_EQ(loaded.AutoReport, c.report);
        EXPECT_EQ(loaded.AutoNamePattern, c.pattern);
    }
}

// The assessment profile is a name looked up among the profiles: never a path, never other than
// text, else the default.
TEST_F(SettingsTest, AssessProfileLoadRules) {
    // Blanks around a name are trimmed, so " cold-chain " is found as cold-chain. A slash, a
    // leading dot or 65 characters make the value no name at all, and the profile falls back to
    // classroom.
    const struct {
        QVariant stored;
        std::string loaded;
    } cases[] = {
        {"office", "office"},
        {" cold-chain ", "cold-chain"},
        {"../../etc/passwd", "classroom"},
        {"/tmp/mine.ini", "classroom"},
        {".hidden", "classroom"},
        {"", "classroom"},
        {QString(65, 'a'), "classroom"},
        {QStringList{"office", "lab"}, "classroom"},
        {-1, "classroom"},
        {QByteArray("\xff\xfe"), "classroom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        Raw().clear();
        Raw().setValue(kGroup + "ASSESS/Profile", c.stored);
        Raw().sync();
        EXPECT_EQ(SettingsStore().Load().AssessProfile, c.loaded);
    }
}

// Stored thresholds are read leniently, keeping what is usable, while typed ones are checked
// strictly. Both sides are tested here, along with the activation value kept in the same
// STATISTICS group. An unquoted comma in an INI file makes QSettings return a list, so text and
// list must load alike.
TEST_F(SettingsTest, Co2ThresholdsLoadRules) {
    const struct {
        QVariant stored;
        std::vector<int> loaded;
    } cases[] = {
        {"800,1200", {800, 1200}},
        {QStringList{"800", "1200"}, {800, 1200}},  // written by hand, without quotes
        {" 900 , 900, 70000, -5, x, 0", {900}},     // blanks, repeats and junk dropped
        {"garbage", {1000, 1400}},                  // nothing usable: the defaults
        {"", {}},  // the user's choice: the logger's alarm value alone
        {12345, {12345}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        Raw().clear();
        Raw().setValue(kGroup + "STATISTICS/Co2Thresholds", c.stored);
        Raw().sync();
        EXPECT_EQ(SettingsStore().Load().Co2Thresholds, c.loaded);
    }
    // Empty parts are skipped without using up the limit on the number of thresholds: a hundred of
    // them come before the 5, and it is still found.
    EXPECT_EQ(ParseCo2Thresholds(std::string(100, ',') + "5"), std::vector<int>{5});
    std::string many;
    // Forty different values, 1 to 40, so dropping repeats cannot be what brings the count down to
    // 16.
    for (int i = 1; i <= 40; ++i) many += std::to_string(i) + ",";
    EXPECT_EQ(ParseCo2Thresholds(many).size(), 16u);
    // What a person types is taken whole or refused with the part at fault.
    for (const auto& [typed, fault] :
         std::vector<std::pair<std::string, std::string>>{{"800, 1200", ""},
                                                          {"  ", ""},
                                                          {"800, abc, 0", "abc"},
                                                          {"800,,1200", "(empty)"},
                                                          {"0", "0"},
                                                          {"65536", "65536"},
                                                          {"1.5", "1.5"},
                                                          {many, "17"}}) {
        // Only the first fault is reported: "800, abc, 0" gives abc although 0 is refused as well.
        // A blank part is shown as (empty) so that there is something to show. In the list of
        // forty the first entry past the limit of 16 is at fault, and as the values count up from
        // 1, that entry is 17.
        EXPECT_EQ(FirstInvalidCo2Threshold(typed), fault) << typed;
    }
    // Exponent notation is accepted, so "9.5e3" loads as 9500. Zero, negative, not-a-number and
    // very large values give the default 10000, just as plain words do.
    for (const auto& [stored, loaded] : std::vector<std::pair<QVariant, double>>{{9500, 9500},
                                                                                 {"9.5e3", 9500},
                                                                                 {0, 10000},
                                                                                 {-1, 10000},
                                                                                 {"nan", 10000},
                                                                                 {1e12, 10000},
                                                                                 {"warm", 10000}}) {
        Raw().clear();
        Raw().setValue(kGroup + "STATISTICS/MktActivationK", stored);
        Raw().sync();
        EXPECT_EQ(SettingsStore().Load().MktActivationK, loaded) << stored.toString().toStdString();
    }
    AppSettings written;
    written.Co2Thresholds = {600, 2000};
    // Saved by one store and loaded by another, so the list has to survive its stored form and
    // cannot simply be remembered by the object.
    SettingsStore().Save(written);
    EXPECT_EQ(SettingsStore().Load().Co2Thresholds, (std::vector<int>{600, 2000}));
}

TEST_F(SettingsTest, RoundTripWithRecentFilesAndComPorts) {
    AppSettings a;
    a.WindowWidth = 1234;
    a.PreferredPort = 3;
    a.LastRecordFile = "/home/u/REC/a.CRec";
    // Two more than the eight that are kept. The stored keys count from 1 and the paths from 0, so
    // File8 holds /r/7.CRec, the last to survive.
    for (int i = 0; i < 10; ++i) a.recentFiles.push_back("/r/" + std::to_string(i) + ".CRec");
    {
        // The block ends this store's life before the next one is opened, so what is checked below
        // has passed through the settings.
        SettingsStore store;
        store.Save(a);
        store.SaveComPort(2, "/dev/serial/by-id/usb-X-if00");
        store.SaveComPort(5, "/dev/pts/7");
        // Must come after Save, which stores the preferred port as 3. This later call replaces
        // just that one setting, so 5 is loaded while the window width stays 1234.
        store.SaveComm(5);
    }
    SettingsStore store;
    const AppSettings b = store.Load();
    EXPECT_EQ(b.WindowWidth, 1234);
    EXPECT_EQ(b.PreferredPort, 5);
    EXPECT_EQ(b.LastRecordFile, a.LastRecordFile);
    ASSERT_EQ(b.recentFiles.size(), 8u);
    EXPECT_EQ(b.recentFiles.front(), "/r/0.CRec");
    EXPECT_EQ(Raw().value(kGroup + "Recent File List/File8").toString(), "/r/7.CRec");
    PortNumberTable table;
    // Puts the saved numbers 2 and 5 into an empty table. A device not seen before then gets 1,
    // the lowest number neither of them holds.
    store.LoadComPorts(table);
    EXPECT_EQ(table.NumberOf("/dev/serial/by-id/usb-X-if00"), 2);
    EXPECT_EQ(table.NumberOf("/dev/pts/7"), 5);
    EXPECT_EQ(table.Assign("/dev/ttyS9", "/dev/ttyS9"), 1) << "lowest free number";
}

// The name confirmed for an adapter comes back for that adapter only, whatever its characters;
// a value of another type is no name.
TEST_F(SettingsTest, ConfirmedLoggerNamesPerAdapter) {
    // Slashes and backslashes separate groups in QSettings keys, and an equals sign separates key
    // from value in an INI file. Names holding them, or letters outside ASCII, must still come
    // back whole and not run into one another.
    const std::string adapters[] = {"usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                                    "usb-odd/name\\with=signs and spaces", "usb-\xc3\xa4"};
    {
        SettingsStore store;
        int n = 0;
        for (const std::string& adapter : adapters)
            store.SaveLoggerName(adapter, "room " + std::to_string(++n));
        store.SaveLoggerName("", "nobody");
    }
    SettingsStore store;
    int n = 0;
    for (const std::string& adapter : adapters)
        EXPECT_EQ(store.LoggerNameFor(adapter), "room " + std::to_string(++n)) << adapter;
    EXPECT_EQ(store.LoggerNameFor("usb-other"), "");
    EXPECT_EQ(store.LoggerNameFor(""), "");
    // Written directly because SaveLoggerName takes only text and could not store a list.
    Raw().setValue(kGroup + "LOGGERS/usb-list", QStringList{"a", "b"});
    Raw().sync();
    EXPECT_EQ(SettingsStore().LoggerNameFor("usb-list"), "");
}

// Calibrations of loggers whose files lie outside the archive: kept per logger under any name,
// read back exactly; entries spoiled in the file (every field of the wrong kind) are counted and
// never applied, and a new one never takes their number.
TEST_F(SettingsTest, CalibrationsPerLoggerAndSpoiledOnesRefused) {
    // The pattern for every entry in this test. A gain of 1.0125 has no exact binary form, so it
    // compares equal after loading only if enough digits were written. The comma and quotes in the
    // reference are characters an INI file has to escape.
    Calibration co2;
    co2.channel = CalibratedChannel::Co2;
    co2.offset = -23.25;
    co2.gain = 1.0125;
    co2.validFrom = 1772323200;
    co2.calibrated = 1772323200;
    co2.points = {{400, 423.25}};
    co2.reference = "bench, \"A\"";
    const std::string loggers[] = {"office", "odd/name\\with=signs", "\xc3\xa4"};
    {
        SettingsStore store;
        for (const std::string& logger : loggers) {
            // AddCalibration writes the number it gave into its argument, so a copy is passed and
            // the pattern stays unnumbered. Each logger counts on its own, so all three get 1.
            Calibration c = co2;
            ASSERT_TRUE(store.AddCalibration(logger, c));
            EXPECT_EQ(c.id, 1);
        }
        EXPECT_FALSE(store.AddCalibration("", co2));
    }
    SettingsStore store;
    for (const std::string& logger : loggers) {
        const std::vector<Calibration> kept = store.Calibrations(logger);
        ASSERT_EQ(kept.size(), 1u) << logger;
        Calibration expected = co2;
        expected.id = 1;
        EXPECT_EQ(kept[0], expected) << logger;
    }
    auto names = store.CalibratedLoggers();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names.size(), 3u);
    // One field to spoil per entry. The values include numbers out of range, such as a gain of 0
    // or an offset of 1e999 that overflows a double, as well as text that is no number, lists and
    // half a point.
    const struct {
        const char* key;
        QVariant value;
    } spoiled[] = {
        {"gain", "0"},        {"gain", "-2"},          {"gain", QStringList{"1", "2"}},
        {"offset", "1e999"},  {"offset", "twenty"},    {"channel", "pressure"},
        {"valid_from", "-5"}, {"valid_from", "1e12"},  {"due", "yesterday"},
        {"points", "400:"},   {"written", QVariant()}, {"channel", 7},
    };
    // Number 1 is the intact entry added above, so the first spoiled one gets 2.
    int number = 2;
    for (const auto& s : spoiled) {
        Calibration c = co2;
        ASSERT_TRUE(store.AddCalibration("office", c));
        ASSERT_EQ(c.id, number++);
        Raw().sync();
        // An entry is a group of its own below its logger, named by its number, with one key per
        // field.
        const QString key = kGroup + "CALIBRATIONS/office/" + QString::number(c.id) + "/" + s.key;
        // An invalid QVariant in the table means that the key is taken away, which tests an entry
        // with a field missing.
        if (s.value.isValid())
            Raw().setValue(key, s.value);
        else
            Raw().remove(key);
        Raw().sync();
        int unreadable = 0;
        const std::vector<Calibration> kept = SettingsStore().Calibrations("office", &unreadable);
        EXPECT_EQ(kept.size(), 1u) << s.key;
        // Spoiled entries stay in the file from round to round. With number 4 just added, entries
        // 2, 3 and 4 are unreadable, which makes 3.
        EXPECT_EQ(unreadable, c.id - 1) << s.key;
    }
    // An entry whose name is not a number is counted as unreadable too. Together with the twelve
    // spoiled ones that makes 13.
    Raw().setValue(kGroup + "CALIBRATIONS/office/garbage/gain", "1");
    Raw().sync();
    int unreadable = 0;
    EXPECT_EQ(SettingsStore().Calibrations("office", &unreadable).size(), 1u);
    EXPECT_EQ(unreadable, static_cast<int>(std::size(spoiled)) + 1);
    Calibration after = co2;
    ASSERT_TRUE(SettingsStore().AddCalibration("office", after));
    // The spoiled entries hold 2 to 13, so the new one gets 14. Counting only the readable entries
    // would give 2 and collide with one still in the file.
    EXPECT_EQ(after.id, number);
    EXPECT_TRUE(SettingsStore().RemoveCalibration("office", 1));
    // The entry is already gone, so removing it again reports failure. What remains readable is
    // the one numbered 14.
    EXPECT_FALSE(SettingsStore().RemoveCalibration("office", 1));
    EXPECT_EQ(SettingsStore().Calibrations("office").size(), 1u);
}

// Relative paths are resolved against the current folder and unusable entries are skipped. Repeats
// are dropped too: File5 adds nothing to File1.
TEST_F(SettingsTest, StoredPathsAreCheckedAndMadeAbsolute) {
    Raw().setValue(kGroup + "RECORD/DatRecFile", "relative/run.CRec");
    Raw().setValue(kGroup + "Recent File List/File1", "a.CRec");
    Raw().setValue(kGroup + "Recent File List/File2", QString(5000, 'x'));
    Raw().setValue(kGroup + "Recent File List/File3", QStringList{"x", "y"});
    Raw().setValue(kGroup + "Recent File List/File4", "/data/b.CRec");
    Raw().setValue(kGroup + "Recent File List/File5", "a.CRec");  // the same as File1
    QSettings& raw = Raw();  // each Raw() syncs: once for the 10000 entries
    // Starts just past the last slot in use, File8. Only two of the first eight give a path, so
    // there would be room for /x.CRec, and its absence from the result shows that later slots are
    // not used to fill the list.
    for (int i = 9; i < 10000; ++i)
        raw.setValue(kGroup + QString("Recent File List/File%1").arg(i), "/x.CRec");
    raw.sync();
    SettingsStore store;
    const AppSettings a = store.Load();
    const std::string here = QDir::currentPath().toStdString();
    EXPECT_EQ(a.LastRecordFile, here + "/relative/run.CRec");
    EXPECT_EQ(a.recentFiles, (std::vector<std::string>{here + "/a.CRec", "/data/b.CRec"}));
}

// A settings file that is not a file blocks nothing and is never written: the defaults load.
TEST_F(SettingsTest, SettingsFileThatIsNoFile) {
    const std::string path = SettingsStore().FilePath();
    // The path must be free before the first maker runs, and the folder must exist, as none of the
    // makers creates it.
    std::filesystem::remove(path);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Each of these goes wrong in its own way when opened as a file: a pipe without a writer
    // blocks the reader, a directory cannot be read as a file, and /dev/zero never ends.
    const std::function<void()> makers[] = {
        [&] { ::mkfifo(path.c_str(), 0600); },
        [&] { std::filesystem::create_directory(path); },
        [&] { std::filesystem::create_symlink("/dev/zero", path); },
    };
    for (const auto& make : makers) {
        make();
        {
            SettingsStore store;
            AppSettings a = store.Load();
            EXPECT_EQ(a.WindowWidth, 1000);
            // A changed value, so that Save has something new it would have to write.
            a.WindowWidth = 640;
            store.Save(a);
            store.SaveComm(4);
        }
        // Checked after the store is destroyed, so that a write held back until then would show as
        // well. Saving by putting a new file in place of the old one would leave a regular file
        // here.
        EXPECT_FALSE(std::filesystem::is_regular_file(path));
        // Frees the path for the next maker. For the link this removes the link itself, not the
        // device it points to.
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace kelvo

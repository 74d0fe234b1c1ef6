// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Profile files: the shipped ones read, each kind of fault named by file, line and key, and the
// user's own folder found before the shipped one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assess/profile.h"
#include "support/temp_dir.h"

using namespace kelvo;

namespace {

// The temporary stream closes at the end of the statement, so the text is on disk when the next
// call reads it. An existing file is replaced, and binary mode keeps every byte as given. A failed
// open goes unnoticed here, so the folder must exist first.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

// Every shipped profile reads, with exactly the figures it promises.
TEST(Profile, ShippedProfilesRead) {
    const std::string folder = KELVO_SOURCE_DIR "/res/profiles";
    // Only the shipped folder is set, which is why each entry in the list must come back marked as
    // shipped.
    ProfileFolders folders;
    folders.shipped = {folder};
    const auto list = ListProfiles(folders);
    std::vector<std::string> ids;
    for (const ProfileEntry& entry : list) {
        ids.push_back(entry.id);
        // A fresh profile for each file, so no title can carry over from the one read before.
        Profile p;
        const Result read = ReadProfile(entry.path, p);
        EXPECT_TRUE(read) << read.Reason();
        EXPECT_TRUE(entry.shipped);
        EXPECT_FALSE(p.titles["de"].empty()) << entry.id;
    }
    // The order is compared too. A profile added to the folder also needs its id here, in its
    // alphabetical place.
    EXPECT_EQ(ids,
              (std::vector<std::string>{"classroom", "classroom-mechanical", "cold-chain",
                                        "collection", "grow-room", "office", "room-temperature"}));
    Profile p;
    ASSERT_TRUE(FindProfile("classroom", folders, p));
    // Times are minutes after midnight: 9 * 60 = 540 is 09:00, and 15 * 60 + 30 = 930 is 15:30.
    EXPECT_EQ(p.timetable.startMinute, 9 * 60);
    EXPECT_EQ(p.timetable.endMinute, 15 * 60 + 30);
    // The week starts on Sunday, so the two false entries at the ends are Sunday and Saturday.
    EXPECT_EQ(p.timetable.days, (std::array<bool, 7>{false, true, true, true, true, true, false}));
    EXPECT_EQ(p.dailyCo2->meanBelow, 1500);
    EXPECT_EQ(p.dailyCo2->runAbove, 2000);
    EXPECT_EQ(p.dailyCo2->runMaxMinutes, 20);
    EXPECT_EQ(p.co2Bands->edges, (std::vector<double>{1000, 2000}));
    EXPECT_TRUE(p.rebreathed);
    EXPECT_EQ(p.outdoorCo2, 420);
    ASSERT_TRUE(FindProfile("classroom-mechanical", folders, p));
    EXPECT_EQ(p.dailyCo2->meanBelow, 1000);
    EXPECT_EQ(p.dailyCo2->runAbove, 1500);
    ASSERT_TRUE(FindProfile("office", folders, p));
    // Limits separate categories, so three of them make four. They count from the outdoor level,
    // not from zero.
    EXPECT_EQ(p.co2Categories->limits, (std::vector<double>{550, 800, 1350}));
    EXPECT_EQ(p.co2Categories->compliancePercent, 95);
    EXPECT_EQ(p.timetable.startMinute, 8 * 60);
    EXPECT_EQ(p.timetable.endMinute, 18 * 60);
    ASSERT_TRUE(FindProfile("cold-chain", folders, p));
    // at() throws when the profile has no range, so a missing one fails the test instead of
    // reading past the end.
    EXPECT_EQ(p.ranges.at(0).mktWindowHours, 24);
    EXPECT_EQ(*p.ranges.at(0).mktLimit, 8);
    ASSERT_TRUE(FindProfile("room-temperature", folders, p));
    EXPECT_EQ(p.ranges.at(0).mktWindowHours, 30 * 24);
    EXPECT_EQ(*p.ranges.at(0).mktLimit, 25);
    ASSERT_TRUE(FindProfile("collection", folders, p));
    EXPECT_EQ(p.ranges.size(), 2u);
    EXPECT_TRUE(p.preservation);
    ASSERT_TRUE(FindProfile("grow-room", folders, p));
    // This is the second range, so the order in which the profile gives its ranges matters to this
    // check.
    EXPECT_EQ(p.ranges.at(1).channel, AssessChannel::Vpd);
    EXPECT_EQ(*p.ranges.at(1).min, 0.8);
}

// Each kind of fault, with the place it is named at.
TEST(Profile, FaultsNameFileLineAndKey) {
    // The message is only a fragment of the expected reason. It may stop short or begin in the
    // middle, which leaves the rest of the wording free to change.
    struct Case {
        const char* text;
        const char* message;
    };
    // Many texts end in a bare [decay]. It gives the profile a criterion, so that "names no
    // criterion" cannot hide the fault meant. A wrong key or value is named at its own line; a
    // missing key or a clash within a section is named at the heading. The limits 550 and 800 make
    // three categories, so a target of 4 is one too many.
    const Case cases[] = {
        {"outdoor_co2 = 400\n", "room.ini:1: outdoor_co2: keys belong to a section"},
        {"[profile]\noutdoor_co2 = abc\n[decay]\n",
         "room.ini:2: outdoor_co2: expected a number from 0 to 5000, not 'abc'"},
        {"[profile]\noutdoor_co2 = -5\n[decay]\n", "room.ini:2: outdoor_co2: expected a number"},
        {"[profile]\noutdoor_co2 = 1e400\n[decay]\n", "room.ini:2: outdoor_co2: expected"},
        {"[decay]\nmin_records = 6.5\n", "room.ini:2: min_records: expected a whole number"},
        {"[decay]\nmin_recrods = 6\n", "room.ini:2: min_recrods: not a key of [decay]"},
        {"[decay]\n[decay]\n", "room.ini:2: [decay] appears twice"},
        {"[decay]\nnoise_ppm = 1\nnoise_ppm = 2\n", "room.ini:3: noise_ppm: given twice"},
        {"[ventilation]\n", "room.ini:1: [ventilation]: not a section of a profile"},
        {"[decay\n", "room.ini:1: a section is written [name]"},
        {"[decay]\njust words\n", "room.ini:2: expected key = value"},
        {"[timetable]\ndays = Mon-Fri\nhours = 15:30-09:00\n[decay]\n",
         "room.ini:3: hours: expected HH:MM-HH:MM"},
        {"[timetable]\ndays = Mon Funday\n[decay]\n", "room.ini:2: days: expected days"},
        {"[timetable]\nhours = 09:00-15:00\n[decay]\n",
         "room.ini:1: [timetable]: 'days' is required"},
        {"[timetable]\ndays = Mon\nholidays = 2025-02-30\n[decay]\n",
         "room.ini:3: holidays: expected dates"},
        {"[timetable]\ndays = Mon\nholidays = 2025-03-10..2025-03-01\n[decay]\n",
         "room.ini:3: holidays: expected dates"},
        {"[co2-bands]\nedges = 2000 1000\n", "room.ini:2: edges: the numbers must rise"},
        {"[co2-bands]\n", "room.ini:1: [co2-bands]: 'edges' is required"},
        {"[co2-categories]\nlimits_above_outdoor = 550 800\ntarget = 4\n",
         "room.ini:3: target: there are only 3 categories"},
        {"[range]\nmin = 1\n", "room.ini:1: [range]: name the channel"},
        {"[range pressure]\nmin = 1\n", "room.ini:1: [range pressure]: no channel 'pressure'"},
        {"[range humidity]\nrequired_percent = 90\n", "room.ini:1: [range humidity]: 'min' or"},
        {"[range humidity]\nmin = 60\nmax = 40\n", "'max' is below 'min'"},
        {"[range co2]\nmax = 800\nmkt_window_hours = 24\n", "of temperature only"},
        {"[decay]\nend_excess = 300\n", "'end_excess' must be below 'min_peak_excess'"},
        {"[decay]\n[health]\ntemperature_sensor_range = 10\n",
         "room.ini:3: temperature_sensor_range: expected the lowest and the highest"},
        {"[decay]\n[health]\ntemperature_sensor_range = -100 85\n",
         "room.ini:2: [health]: the sensor's range must lie within the possible range"},
        {"[decay]\n[health]\nspike_pmm = 10\n", "room.ini:3: spike_pmm: not a key of [health]"},
        {"[profile]\ntitle = Nothing to judge\n", "room.ini: names no criterion"},
        {"", "room.ini: names no criterion"},
    };
    for (const Case& c : cases) {
        Profile p;
        // The text is passed in directly, and "room.ini" serves only as the name the messages
        // begin with.
        const Result read = ParseProfile(c.text, "room.ini", p);
        ASSERT_FALSE(read) << c.text;
        EXPECT_NE(read.Reason().find(c.message), std::string::npos)
            << c.text << "\ngave: " << read.Reason();
    }
    // Comments, blank lines, a byte-order mark, spaces and case are all fine.
    Profile p;
    // The first three bytes are the UTF-8 byte-order mark. A hex escape takes in every hex digit
    // that follows it, so the '#' right after the mark also ends the last escape; a letter from a
    // to f there would become part of it.
    const Result read = ParseProfile(
        "\xEF\xBB\xBF# mine\n\n[Profile]\n  Title = Mine  \n title[de] = Meins\n; note\n"
        "[timetable]\ndays = sat-mon\nholidays = 2025-01-01, 2025-12-24..2025-12-26\n[decay]\n",
        "room.ini", p);
    ASSERT_TRUE(read) << read.Reason();
    EXPECT_EQ(p.Title("de"), "Meins");
    // There is no French title, so the plain one is given.
    EXPECT_EQ(p.Title("fr"), "Mine");
    // The range sat-mon runs over the end of the week: Saturday is index 6, then Sunday 0 and
    // Monday 1.
    EXPECT_EQ(p.timetable.days,
              (std::array<bool, 7>{true, true, false, false, false, false, true}));
    // One single date and one span of three days make two entries, as a span is kept whole and not
    // split into days.
    EXPECT_EQ(p.timetable.holidays.size(), 2u);
}

// The user's own folder comes first, a copy never replaces a file there, and a name is never a
// path; targets that are not profile files say what they are.
// The health section changes the thresholds it names and keeps the others' defaults.
TEST(Profile, HealthThresholds) {
    Profile p;
    ASSERT_TRUE(
        ParseProfile("[decay]\n[health]\nspike_ppm = 600\ntemperature_sensor_range = -10 50\n"
                     "baseline_days = 3\n",
                     "room.ini", p));
    EXPECT_EQ(p.health.spikePpm, 600);
    // The two numbers of the one key become the lowest and the highest value, in that order.
    EXPECT_EQ(p.health.temperatureSensorMin, -10);
    EXPECT_EQ(p.health.temperatureSensorMax, 50);
    EXPECT_EQ(p.health.baselineDays, 3);
    // Compared with a default-built HealthRules and not with a number, so the check follows the
    // default when it changes.
    EXPECT_EQ(p.health.flatLineMinutes, HealthRules{}.flatLineMinutes);
}

// The steps build on each other: the copy made first is later overwritten, then found and listed
// in place of the shipped file.
TEST(Profile, FoldersCopiesAndTargets) {
    test::TempDir dir;
    const std::string shipped = dir.File("shipped"), user = dir.File("user/kelvo/profiles");
    std::filesystem::create_directories(shipped);
    Write(shipped + "/office.ini", "[profile]\ntitle = Shipped\n[decay]\n");
    Write(shipped + "/bad name.ini", "[decay]\n");
    // The second shipped folder does not exist, and listing and finding must carry on regardless.
    ProfileFolders folders{user, {shipped, dir.File("missing")}};
    std::string written;
    // An empty new name keeps the profile's own id, hence office.ini below.
    ASSERT_TRUE(CopyProfile("office", "", folders, written));
    EXPECT_EQ(written, user + "/office.ini");
    EXPECT_FALSE(CopyProfile("office", "", folders, written));  // exists already
    // The first three are refused as names. The empty one stands for "office" again and fails
    // because that copy exists already.
    for (const char* name : {"../x", "a/b", ".hidden", ""})
        EXPECT_FALSE(CopyProfile("office", name, folders, written)) << name;
    // The new title tells the user's file from the shipped one, which has the same id.
    Write(user + "/office.ini", "[profile]\ntitle = Mine\n[decay]\n");
    Profile p;
    ASSERT_TRUE(FindProfile("office", folders, p));
    EXPECT_EQ(p.title, "Mine");
    // Both folders hold office.ini, yet the id is listed once, for the user's file.
    const auto list = ListProfiles(folders);
    ASSERT_EQ(list.size(), 1u);  // "bad name" is no id
    EXPECT_FALSE(list[0].shipped);
    const Result missing = FindProfile("attic", folders, p);
    EXPECT_EQ(missing.Reason(), "no profile 'attic'; the profiles are office");
    // The name ends like a profile's but belongs to a directory, so the ending alone must not be
    // enough.
    std::filesystem::create_directories(dir.File("d.ini"));
    EXPECT_NE(FindProfile(dir.File("d.ini"), folders, p).Reason().find("not a regular file"),
              std::string::npos);
    EXPECT_NE(FindProfile("/dev/null", folders, p).Reason().find("not a regular file"),
              std::string::npos);
    // 2 << 20 is 2,097,152 characters, all in one comment line. Without a limit on size the text
    // would merely name no criterion, so the expected reason shows that the size was checked.
    Write(dir.File("big.ini"), std::string(2 << 20, '#'));
    EXPECT_NE(FindProfile(dir.File("big.ini"), folders, p).Reason().find("larger than"),
              std::string::npos);
}

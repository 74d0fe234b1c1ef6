// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace kelvo {

// What an assessment is made of, read from a profile file (see docs/profiles.md). Every criterion
// is optional; a profile computes the ones it names.

// The channels a criterion can look at: the record's own and those derived from them.
enum class AssessChannel { Temperature, Humidity, DewPoint, Co2, AbsoluteHumidity, Vpd };
inline constexpr int kAssessChannelCount = 6;
// "temperature", "humidity", "dew_point", "co2", "absolute_humidity", "vpd".
const char* ChannelKey(AssessChannel channel);
// "°C", "%RH", "°C", "ppm", "g/m³", "kPa".
const char* ChannelUnit(AssessChannel channel);
std::optional<AssessChannel> ChannelFromKey(const std::string& key);

// When a room is in use, on the logger's wall clock. Without one, all time counts as occupied.
struct Timetable {
    bool given = false;
    std::array<bool, 7> days{};  // 0 = Sunday
    int startMinute = 0;         // of the day, inclusive
    int endMinute = 24 * 60;     // exclusive
    // Dates (days since 1970-01-01) the room is not in use, both ends inclusive.
    std::vector<std::pair<std::int64_t, std::int64_t>> holidays;

    bool Occupied(std::uint32_t wallClock) const;
};

// A day passes when the mean CO2 over its occupied records is below `meanBelow` and no run of
// occupied records above `runAbove` lasts more than `runMaxMinutes`.
struct DailyCo2Rule {
    double meanBelow = 1500;
    double runAbove = 2000;
    double runMaxMinutes = 20;
};

// The share of occupied time in each CO2 band between the edges (below the first, from one edge
// to the next inclusive, above the last).
struct Co2BandsRule {
    std::vector<double> edges;
};

// Categories by CO2 above outdoor: up to the first limit is category I, and so on; above the
// last the next. The best category met for `compliancePercent` of occupied time; with a target,
// the criterion passes when that category is the target or better.
struct Co2CategoryRule {
    std::vector<double> limits;
    double compliancePercent = 95;
    int target = 0;  // 1 = I; 0: no target
};

// A channel kept between limits: the time below, within and above, the excursions beyond them,
// and optionally the highest mean kinetic temperature of any window of the given length.
struct RangeRule {
    AssessChannel channel = AssessChannel::Temperature;
    std::optional<double> min, max;
    // The share of the time within, in percent, to pass; without it the range is reported only.
    std::optional<double> requiredPercent;
    bool occupiedOnly = false;
    double mktWindowHours = 0;  // 0: none
    std::optional<double> mktLimit;
    double activationOverR = 10000;  // K
};

// Decay periods of CO2 after the room empties, fitted for the air change rate.
struct DecayRule {
    double minPeakExcess = 200;  // ppm above outdoor at the peak
    double endExcess = 100;      // the decay ends below this excess
    double minMinutes = 30;
    int minRecords = 6;
    double minRSquared = 0.9;
    double noisePpm = 10;  // a rise of up to this much above the lowest value so far is noise
};

// The thresholds of the sensor health checks (section [health]); a profile without the section
// takes these.
struct HealthRules {
    // Gross range: outside the sensor's range a reading is suspect, outside what a room can hold
    // it is no reading at all (a temperature of 653.36 °C is a raw 65336).
    double temperatureSensorMin = -40, temperatureSensorMax = 85;
    double temperaturePossibleMin = -90, temperaturePossibleMax = 100;
    double co2SensorMax = 10000;
    double co2PossibleMax = 100000;
    // Humidity held at exactly 0 or 100 %RH this long is a sensor that stopped.
    double humidityHeldMinutes = 60;
    // CO2 unchanged this long while temperature or humidity vary.
    double flatLineMinutes = 120;
    // A CO2 step of more than this between records at most `spikeMinutes` apart.
    double spikePpm = 1000;
    double spikeMinutes = 5;
    // The nightly baseline (the 5th percentile of hourly means in unoccupied time, the night
    // without a timetable) this far below outdoor for `baselineDays` days: the sensor reads low.
    double baselineLowPpm = 50;
    int baselineDays = 7;
    // A lasting step of the baseline between days.
    double baselineJumpPpm = 50;
    // Exactly this CO2 for this long: the sensor clamps.
    double clampedPpm = 400;
    double clampedMinutes = 240;
    // The newest record this far from the download time: the clock or the recording is off.
    double newestRecordMinutes = 60;
};

// An alarm: a channel beyond a threshold, once for longer than a delay (single) or in all for
// longer than it (cumulative), read from a section [alarm NAME].
enum class AlarmComparison { Above, Below };
enum class AlarmKind { Single, Cumulative };
struct AlarmRule {
    std::string name;  // the section's: "warm"
    AssessChannel channel = AssessChannel::Temperature;
    AlarmComparison comparison = AlarmComparison::Above;
    bool inclusive = false;  // a value at the threshold counts as beyond it
    double threshold = 0;
    AlarmKind kind = AlarmKind::Single;
    double delayMinutes = 0;
    // Single: beyond until the value is back past the threshold by this much.
    double hysteresis = 0;
    // Cumulative: the time beyond is summed over periods of this length from the first record's
    // midnight; 0 sums it over all the records.
    double periodHours = 0;
    bool occupiedOnly = false;
};

struct Profile {
    std::string id;                             // the file's stem: "classroom"
    std::string path;                           // where it was read
    std::string title;                          // as written, in English
    std::map<std::string, std::string> titles;  // by language: "de"
    double outdoorCo2 = 420;
    double volumeM3 = 0;  // 0: not known
    Timetable timetable;
    std::optional<DailyCo2Rule> dailyCo2;
    std::optional<Co2BandsRule> co2Bands;
    bool rebreathed = false;
    std::optional<Co2CategoryRule> co2Categories;
    std::vector<RangeRule> ranges;
    bool preservation = false;
    std::optional<DecayRule> decay;
    HealthRules health;
    std::vector<AlarmRule> alarms;  // in the file's order

    // The title in `language` ("de"), else the English one.
    const std::string& Title(const std::string& language) const;
    // Whether any of its criteria is about CO2: a report by it shows the CO2 sections then only.
    bool NamesCo2() const;
};

// Reads a profile's text; `fileName` names it in the messages ("classroom.ini:12: hours: ...").
Result ParseProfile(const std::string& text, const std::string& fileName, Profile& profile);
// Reads the file at `path`.
Result ReadProfile(const std::string& path, Profile& profile);

// Where profiles are found: the user's own folder first (read-write), then the shipped ones.
struct ProfileFolders {
    std::string user;                  // $XDG_CONFIG_HOME/kelvo/profiles
    std::vector<std::string> shipped;  // read-only
};
// The user's folder from the environment: $XDG_CONFIG_HOME, else $HOME/.config.
std::string UserProfileFolder();
// The user's folder, then the shipped ones: beside a program run from its build or unpacked
// folder (<program>/../share/kelvo/profiles), then the installed one.
ProfileFolders DefaultProfileFolders(const std::string& programFolder);

struct ProfileEntry {
    std::string id;
    std::string path;
    bool shipped = false;
};
// Every profile by id, a user's own hiding a shipped one of the same id; sorted by id.
std::vector<ProfileEntry> ListProfiles(const ProfileFolders& folders);
// A profile by id ("classroom") or by path (anything with a '/' or ending in ".ini").
Result FindProfile(const std::string& nameOrPath, const ProfileFolders& folders, Profile& profile);
// Copies profile `id` into the user's folder as `newId` (the same id when empty); refuses to
// replace a file there.
Result CopyProfile(const std::string& id, const std::string& newId, const ProfileFolders& folders,
                   std::string& written);

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>

#include "core/calendar.h"
#include "core/paths.h"
#include "core/safe_file.h"

#ifndef KELVO_DATA_DIR
// Has to stay a string literal, because DefaultProfileFolders joins "/profiles" to it by literal
// concatenation. A build may define its own folder before this point.
#define KELVO_DATA_DIR "/usr/share/kelvo"
#endif

namespace kelvo {

namespace {

// Indexed by the numeric value of AssessChannel, in both directions: ChannelKey looks a key up and
// ChannelFromKey turns the position found back into the enum. The order must therefore follow the
// enum, and the keys stay in lower case because ParseProfile lowers section names before they are
// compared.
constexpr const char* kChannelKeys[kAssessChannelCount] = {
    "temperature", "humidity", "dew_point", "co2", "absolute_humidity", "vpd"};
// In the same order as kChannelKeys, since ChannelUnit uses the same index.
constexpr const char* kChannelUnits[kAssessChannelCount] = {"°C",  "%RH",  "°C",
                                                            "ppm", "g/m³", "kPa"};
// Sunday is 0. The position found here becomes the index into Timetable::days, which Occupied
// later reads by WallClock's weekday, so both must number the days alike.
constexpr const char* kDayNames[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
// 1048576 bytes. ReadSmallFile accepts a file of exactly this size and refuses one byte more.
constexpr std::size_t kMaxProfileBytes = 1 << 20;

// Besides blanks this strips '\r', which std::getline leaves at the end of each line of a file
// with CRLF endings; without that, a heading would not end in ']' and numbers would fail to parse.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    // Text of blanks alone has to leave here, since substr with npos as its start would throw.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 text pass through as
// they are.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // The added blank closes the last word, which would otherwise be lost. Runs of separators give
    // no empty words: "400,  800" yields "400" and "800".
    for (char c : text + " ") {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// One section's keys as read, each with its line, so a fault names where it is.
struct Entry {
    std::string value;
    int line = 0;
    // Set when the key is looked up through Reader::Find, or by hand for the title[...] keys;
    // Reader::Unused reports the keys where it is still false.
    bool used = false;
};
struct Section {
    std::string name;  // "range temperature"
    int line = 0;
    // Keys are in lower case and unique, both ensured by ParseProfile. The map sorts them, so with
    // several unknown keys Unused names the first by alphabet and not the first in the file.
    std::map<std::string, Entry> keys;
};

// Typed access to one section. The reading methods share a contract: an absent key is a success
// and leaves `out` as it was, so the caller's default stands, while a bad value gives a Failure
// naming file, line and key. The section is held by reference because lookups mark its entries as
// used, so it must outlive the reader.
class Reader {
public:
    Reader(const std::string& fileName, Section& section) : file_(fileName), section_(section) {}

    // Does not mark the key as used. A key that is tested here but not read afterwards would still
    // be reported by Unused.
    bool Has(const std::string& key) const { return section_.keys.count(key) != 0; }

    // Both bounds are allowed values. The whole text must be a number: "20 C" fails because strtod
    // stops before the end, and "nan" and "inf" fail the isfinite test.
    Result Number(const std::string& key, double low, double high, double& out) {
        Entry* entry = Find(key);
        if (!entry) return Result::Ok();
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so a value left by
        // an earlier call would look like a fault here.
        errno = 0;
        const double value = std::strtod(entry->value.c_str(), &end);
        // The empty value needs its own test: strtod converts nothing and leaves `end` at the
        // terminating null, which would pass as a complete 0.
        if (entry->value.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value) ||
            value < low || value > high)
            return Fault(*entry, key,
                         "expected a number from " + Plain(low) + " to " + Plain(high) + ", not '" +
                             entry->value + "'");
        out = value;
        return Result::Ok();
    }
    // Leaves `out` empty when the key is absent, so callers can tell a limit that was not given
    // from a limit of 0. This is what lets a range have just one side.
    Result Number(const std::string& key, double low, double high, std::optional<double>& out) {
        if (!Has(key)) return Result::Ok();
        double value = 0;
        Result read = Number(key, low, high, value);
        if (read) out = value;
        return read;
    }
    Result Integer(const std::string& key, int low, int high, int& out) {
        // Starts from the current `out`, so an absent key passes through Number and the
        // whole-number test and comes back unchanged.
        double value = out;
        Result read = Number(key, low, high, value);
        if (!read) return read;
        // Find cannot return null here: without the key, `value` still holds an int and so is
        // whole. "3.5" fails while "3.0" and "3e0" are accepted as 3.
        if (value != std::floor(value)) return Fault(*Find(key), key, "expected a whole number");
        out = static_cast<int>(value);
        return Result::Ok();
    }
    Result Flag(const std::string& key, bool& out) {
        Entry* entry = Find(key);
        if (!entry) return Result::Ok();
        const std::string value = Lower(entry->value);
        if (value == "yes" || value == "true" || value == "on" || value == "1") {
            out = true;
        } else if (value == "no" || value == "false" || value == "off" || value == "0") {
            out = false;
        } else {
            return Fault(*entry, key, "expected yes or no, not '" + entry->value + "'");
        }
        return Result::Ok();
    }
    // One of `choices`, in any case.
    Result Word(const std::string& key, const std::vector<std::string>& choices, std::string& out) {
        Entry* entry = Find(key);
        if (!entry) return Result::Ok();
        const std::string value = Lower(entry->value);
        if (std::find(choices.begin(), choices.end(), value) == choices.end()) {
            std::string listed;
            for (const std::string& c : choices) listed += (listed.empty() ? "" : " or ") + c;
            return Fault(*entry, key, "expected " + listed + ", not '" + entry->value + "'");
        }
        out = value;
        return Result::Ok();
    }
    // Numbers in rising order, separated by spaces or commas.
    Result Numbers(const std::string& key, double low, double high, std::vector<double>& out) {
        Entry* entry = Find(key);
        if (!entry) return Result::Ok();
        // Once the key is present the caller's defaults are dropped, not added to. On a fault
        // `out` may hold the numbers read so far, so it is of use only after a success.
        out.clear();
        for (const std::string& word : Words(entry->value)) {
            char* end = nullptr;
            const double value = std::strtod(word.c_str(), &end);
            if (*end != '\0' || !std::isfinite(value) || value < low || value > high)
                return Fault(*entry, key,
                             "expected numbers from " + Plain(low) + " to " + Plain(high) +
                                 ", not '" + word + "'");
            // Equal neighbours are refused too: "400 400" fails, so the list is strictly rising.
            if (!out.empty() && value <= out.back())
                return Fault(*entry, key, "the numbers must rise");
            out.push_back(value);
        }
        // Catches a key written with nothing, or with separators alone, after the '='.
        if (out.empty()) return Fault(*entry, key, "expected at least one number");
        return Result::Ok();
    }
    // Marks the key as used, which is how Unused knows what a section understands. Code that takes
    // an entry directly from section_.keys has to set the mark itself.
    Entry* Find(const std::string& key) {
        auto found = section_.keys.find(key);
        if (found == section_.keys.end()) return nullptr;
        found->second.used = true;
        return &found->second;
    }
    // Gives "name.ini:7: max: ...", pointing at the key's own line; SectionFault does the same
    // with the heading's line, for faults that concern a missing key or several keys together.
    Result Fault(const Entry& entry, const std::string& key, const std::string& what) const {
        return Result::Failure(file_ + ":" + std::to_string(entry.line) + ": " + key + ": " + what);
    }
    Result SectionFault(const std::string& what) const {
        return Result::Failure(file_ + ":" + std::to_string(section_.line) + ": [" + section_.name +
                               "]: " + what);
    }
    // Keys nobody asked for are typing errors: a criterion silently left at its default would
    // judge the room by other figures than the user wrote.
    Result Unused() const {
        for (const auto& [key, entry] : section_.keys)
            if (!entry.used) return Fault(entry, key, "not a key of [" + section_.name + "]");
        return Result::Ok();
    }

    // A stream prints 100 as "100", where std::to_string would give "100.000000". Six significant
    // digits are kept, so 1000000 appears as "1e+06" in a message.
    static std::string Plain(double value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }

private:
    std::string file_;
    Section& section_;
};

// Minutes since midnight, from exactly HH:MM: "09:30" gives 9 * 60 + 30 = 570, and "9:30" is
// refused for its length. The length test comes first, so the fixed positions below exist.
std::optional<int> MinuteOfDay(const std::string& text) {
    if (text.size() != 5 || text[2] != ':') return std::nullopt;
    for (std::size_t i : {0u, 1u, 3u, 4u})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    // 24:00 is accepted and gives 1440, so that hours can run to the end of the day; 24:01 is not.
    if (minutes > 59 || hours > 24 || (hours == 24 && minutes != 0)) return std::nullopt;
    return hours * 60 + minutes;
}

// Takes midnight of the date in wall-clock seconds and divides by 86400, the same division
// Timetable::Occupied applies to a record's time, so holidays are compared as whole days.
std::optional<std::int64_t> DayNumber(const std::string& date) {
    const auto seconds = ParseWallClock(date + " 00:00:00");
    if (!seconds) return std::nullopt;
    return static_cast<std::int64_t>(*seconds / 86400);
}

Result ReadTimetable(Reader& reader, Timetable& timetable) {
    // Switches Occupied from "each moment counts" to the days, hours and holidays read here. The
    // days are cleared first, so just the ones named in the file remain.
    timetable.given = true;
    timetable.days.fill(false);
    if (Entry* entry = reader.Find("days")) {
        // Words are split at blanks before the dash is looked for, so "Mon-Fri" works, while "Mon
        // - Fri" leaves a lone "-" that is refused.
        for (const std::string& word : Words(Lower(entry->value))) {
            const auto dash = word.find('-');
            auto index = [](const std::string& name) {
                for (int d = 0; d < 7; ++d)
                    if (name == kDayNames[d]) return d;
                return -1;
            };
            // Without a dash, substr(0, npos) is the whole word, and `last` below becomes the same
            // day.
            const int first = index(word.substr(0, dash));
            const int last = dash == std::string::npos ? first : index(word.substr(dash + 1));
            if (first < 0 || last < 0)
                return reader.Fault(*entry, "days",
                                    "expected days as Mon Tue ... or Mon-Fri, not '" + word + "'");
            // The end is tested after the day is set and the step wraps around the week: Fri-Mon
            // marks 5, 6, 0 and 1, and Mon-Mon marks Monday alone. Both indexes were checked
            // above, so the loop reaches `last` within seven steps.
            for (int d = first;; d = (d + 1) % 7) {
                timetable.days[static_cast<std::size_t>(d)] = true;
                if (d == last) break;
            }
        }
    } else {
        return reader.SectionFault("'days' is required");
    }
    // Optional: without the key the timetable keeps its default minutes. Blanks around the dash
    // are allowed here because both halves are trimmed.
    if (Entry* entry = reader.Find("hours")) {
        const auto dash = entry->value.find('-');
        const auto start = MinuteOfDay(Trim(entry->value.substr(0, dash)));
        const auto end = dash == std::string::npos
                             ? std::nullopt
                             : MinuteOfDay(Trim(entry->value.substr(dash + 1)));
        // The end must be later than the start, so 22:00-06:00 is refused; 00:00-24:00 gives 0 to
        // 1440.
        if (!start || !end || *end <= *start)
            return reader.Fault(*entry, "hours",
                                "expected HH:MM-HH:MM within one day, not '" + entry->value + "'");
        timetable.startMinute = *start;
        timetable.endMinute = *end;
    }
    if (Entry* entry = reader.Find("holidays")) {
        for (const std::string& word : Words(entry->value)) {
            const auto dots = word.find("..");
            // A date without ".." becomes a period whose first and last day are the same. Both
            // ends belong to the holiday, as Occupied tests them inclusively.
            const auto first = DayNumber(word.substr(0, dots));
            const auto last = dots == std::string::npos ? first : DayNumber(word.substr(dots + 2));
            if (!first || !last || *last < *first)
                return reader.Fault(
                    *entry, "holidays",
                    "expected dates as YYYY-MM-DD or YYYY-MM-DD..YYYY-MM-DD, not '" + word + "'");
            timetable.holidays.emplace_back(*first, *last);
        }
    }
    return Result::Ok();
}

// Reads over the defaults already in `h`, so a section may change a single figure. Reading goes on
// after a fault, but the first one is what gets returned.
Result ReadHealth(Reader& reader, HealthRules& h) {
    Result read;
    // Keeps the first fault and ignores later ones, which may merely follow from it.
    auto check = [&](Result r) {
        if (read && !r) read = std::move(r);
    };
    auto range = [&](const char* key, double low, double high, double& min, double& max) {
        std::vector<double> pair;
        check(reader.Numbers(key, low, high, pair));
        // Numbers accepts a list of any length, so the pair is enforced here: one number or three
        // are a fault. An absent key leaves `pair` empty and both limits untouched.
        if (pair.size() == 2) {
            min = pair[0];
            max = pair[1];
        } else if (!pair.empty()) {
            check(reader.Fault(*reader.Find(key), key, "expected the lowest and the highest"));
        }
    };
    range("temperature_sensor_range", -1000, 1000, h.temperatureSensorMin, h.temperatureSensorMax);
    range("temperature_possible_range", -1000, 1000, h.temperaturePossibleMin,
          h.temperaturePossibleMax);
    check(reader.Number("co2_sensor_max", 1, 1e6, h.co2SensorMax));
    check(reader.Number("co2_possible_max", 1, 1e7, h.co2PossibleMax));
    check(reader.Number("humidity_held_minutes", 1, 1e6, h.humidityHeldMinutes));
    check(reader.Number("flat_line_minutes", 1, 1e6, h.flatLineMinutes));
    check(reader.Number("spike_ppm", 1, 1e6, h.spikePpm));
    check(reader.Number("spike_minutes", 0, 1e6, h.spikeMinutes));
    check(reader.Number("baseline_low_ppm", 0, 1e6, h.baselineLowPpm));
    check(reader.Integer("baseline_days", 1, 3660, h.baselineDays));
    check(reader.Number("baseline_jump_ppm", 1, 1e6, h.baselineJumpPpm));
    check(reader.Number("clamped_ppm", 0, 1e6, h.clampedPpm));
    check(reader.Number("clamped_minutes", 1, 1e6, h.clampedMinutes));
    check(reader.Number("newest_record_minutes", 1, 1e7, h.newestRecordMinutes));
    if (!read) return read;
    // Compared after all keys are read, so the order in the file does not matter. Defaults take
    // part too: widening the sensor's range alone can run past the default possible range.
    if (h.temperatureSensorMin < h.temperaturePossibleMin ||
        h.temperatureSensorMax > h.temperaturePossibleMax)
        return reader.SectionFault("the sensor's range must lie within the possible range");
    if (h.co2SensorMax > h.co2PossibleMax)
        return reader.SectionFault("'co2_sensor_max' is above 'co2_possible_max'");
    return Result::Ok();
}

Result ReadAlarm(Reader& reader, const std::string& name, std::vector<AlarmRule>& alarms) {
    AlarmRule rule;
    rule.name = Trim(name);
    // Checked before anything is read, as Reader's methods treat an absent key as a success and
    // would leave the default in place unnoticed.
    for (const char* key : {"channel", "compare", "threshold", "type", "delay_minutes"})
        if (!reader.Has(key)) return reader.SectionFault("'" + std::string(key) + "' is required");
    Result read;
    auto check = [&](Result r) {
        if (read && !r) read = std::move(r);
    };
    std::string channel, compare, type;
    check(reader.Word("channel",
                      {"temperature", "humidity", "dew_point", "co2", "absolute_humidity", "vpd"},
                      channel));
    check(reader.Word("compare", {"above", "below"}, compare));
    check(reader.Flag("inclusive", rule.inclusive));
    check(reader.Number("threshold", -1e6, 1e6, rule.threshold));
    check(reader.Word("type", {"single", "cumulative"}, type));
    check(reader.Number("delay_minutes", 0, 60.0 * 24 * 3660, rule.delayMinutes));
    check(reader.Number("hysteresis", 0, 1e6, rule.hysteresis));
    check(reader.Number("period_hours", 0, 24.0 * 3660, rule.periodHours));
    check(reader.Flag("occupied_only", rule.occupiedOnly));
    if (!read) return read;
    // Dereferenced without a test, which holds as long as the choices given to Word above are all
    // in kChannelKeys. A channel added to one list has to be added to the other.
    rule.channel = *ChannelFromKey(channel);
    rule.comparison = compare == "below" ? AlarmComparison::Below : AlarmComparison::Above;
    rule.kind = type == "cumulative" ? AlarmKind::Cumulative : AlarmKind::Single;
    // Has is asked instead of looking at the figure, because a key written with its default value
    // would otherwise go unnoticed.
    if (rule.kind == AlarmKind::Single && reader.Has("period_hours"))
        return reader.SectionFault("'period_hours' goes with a cumulative alarm");
    if (rule.kind == AlarmKind::Cumulative && reader.Has("hysteresis"))
        return reader.SectionFault("'hysteresis' goes with a single alarm");
    alarms.push_back(rule);
    return Result::Ok();
}

// Dispatches on the first word of the heading and fills the matching part of `profile`. Parts are
// stored even when a value was faulty; ParseProfile passes in a scratch profile and drops it on
// failure, so none of that reaches its caller.
Result ReadSection(const std::string& fileName, Section& section, Profile& profile) {
    Reader reader(fileName, section);
    Result read;
    const std::vector<std::string> words = Words(section.name);
    // Only a range names something after its kind.
    std::string kind = words.empty() ? std::string() : words.front();
    // Alarms may have further words as well as ranges. For other kinds an extra word empties
    // `kind`, so [decay fast] ends in the last branch as an unknown section.
    if (words.size() != 1 && kind != "range" && kind != "alarm") kind.clear();
    auto check = [&](Result r) {
        if (read && !r) read = std::move(r);
    };
    if (kind == "range") {
        if (words.size() != 2) return reader.SectionFault("name the channel: [range temperature]");
        const auto channel = ChannelFromKey(words[1]);
        if (!channel)
            return reader.SectionFault("no channel '" + words[1] +
                                       "'; the channels are temperature, humidity, dew_point, "
                                       "co2, absolute_humidity and vpd");
        RangeRule rule;
        rule.channel = *channel;
        check(reader.Number("min", -1e6, 1e6, rule.min));
        check(reader.Number("max", -1e6, 1e6, rule.max));
        check(reader.Number("required_percent", 0, 100, rule.requiredPercent));
        check(reader.Flag("occupied_only", rule.occupiedOnly));
        check(reader.Number("mkt_window_hours", 0, 24 * 366, rule.mktWindowHours));
        check(reader.Number("mkt_limit", -100, 200, rule.mktLimit));
        check(reader.Number("activation_k", 1, 1e6, rule.activationOverR));
        if (!read) return read;
        // One limit is enough, and an absent one stays an empty optional. Equal limits pass the
        // next test.
        if (!rule.min && !rule.max) return reader.SectionFault("'min' or 'max' is required");
        if (rule.min && rule.max && *rule.max < *rule.min)
            return reader.SectionFault("'max' is below 'min'");
        // A window of 0 leaves the mean kinetic temperature out, so this restriction applies to
        // positive windows alone.
        if (rule.mktWindowHours > 0 && rule.channel != AssessChannel::Temperature)
            return reader.SectionFault("the mean kinetic temperature is of temperature only");
        profile.ranges.push_back(rule);
    } else if (kind == "profile") {
        // Translated titles have open-ended names, so they are collected by pattern and marked as
        // used by hand; otherwise Unused would refuse them.
        for (auto& [key, entry] : section.keys) {
            if (key.rfind("title[", 0) == 0 && key.back() == ']') {
                entry.used = true;
                // Takes the text between the brackets: "title[de]" has 9 characters, and 2 of them
                // from position 6 are "de". ParseProfile has lowered the key, so the language is
                // stored in lower case.
                profile.titles[key.substr(6, key.size() - 7)] = entry.value;
            }
        }
        if (Entry* title = reader.Find("title")) profile.title = title->value;
        check(reader.Number("outdoor_co2", 0, 5000, profile.outdoorCo2));
        check(reader.Number("volume_m3", 0, 1e7, profile.volumeM3));
    } else if (kind == "timetable") {
        check(ReadTimetable(reader, profile.timetable));
    } else if (kind == "daily-co2") {
        DailyCo2Rule rule;
        check(reader.Number("mean_below", 0, 100000, rule.meanBelow));
        check(reader.Number("run_above", 0, 100000, rule.runAbove));
        check(reader.Number("run_max_minutes", 0, 24 * 60, rule.runMaxMinutes));
        profile.dailyCo2 = rule;
    } else if (kind == "co2-bands") {
        Co2BandsRule rule;
        if (!reader.Has("edges")) return reader.SectionFault("'edges' is required");
        check(reader.Numbers("edges", 0, 100000, rule.edges));
        profile.co2Bands = rule;
    } else if (kind == "rebreathed") {
        profile.rebreathed = true;
    } else if (kind == "co2-categories") {
        Co2CategoryRule rule;
        if (!reader.Has("limits_above_outdoor"))
            return reader.SectionFault("'limits_above_outdoor' is required");
        check(reader.Numbers("limits_above_outdoor", 0, 100000, rule.limits));
        check(reader.Number("compliance_percent", 0, 100, rule.compliancePercent));
        check(reader.Integer("target", 0, 9, rule.target));
        // Limits divide the scale into one category more than their number: with three limits,
        // target 4 is accepted and 5 refused. The test waits for a clean read because `limits` may
        // be incomplete after a fault.
        if (read && rule.target > static_cast<int>(rule.limits.size()) + 1)
            return reader.Fault(
                *reader.Find("target"), "target",
                "there are only " + std::to_string(rule.limits.size() + 1) + " categories");
        profile.co2Categories = rule;
    } else if (kind == "preservation") {
        profile.preservation = true;
    } else if (kind == "decay") {
        DecayRule rule;
        check(reader.Number("min_peak_excess", 0, 100000, rule.minPeakExcess));
        check(reader.Number("end_excess", 1, 100000, rule.endExcess));
        check(reader.Number("min_minutes", 0, 24 * 60, rule.minMinutes));
        check(reader.Integer("min_records", 3, 100000, rule.minRecords));
        check(reader.Number("min_r_squared", 0, 1, rule.minRSquared));
        check(reader.Number("noise_ppm", 0, 1000, rule.noisePpm));
        // Also compares against defaults, so giving just one of the two keys can bring them into
        // conflict.
        if (read && rule.endExcess >= rule.minPeakExcess)
            return reader.SectionFault("'end_excess' must be below 'min_peak_excess'");
        profile.decay = rule;
    } else if (kind == "health") {
        check(ReadHealth(reader, profile.health));
    } else if (kind == "alarm") {
        if (words.size() < 2) return reader.SectionFault("name the alarm: [alarm warm]");
        // Everything after the first blank is the name, so [alarm too warm] is called "too warm",
        // in lower case like the rest of the heading.
        check(ReadAlarm(reader, section.name.substr(section.name.find_first_of(" \t") + 1),
                        profile.alarms));
    } else {
        return reader.SectionFault("not a section of a profile");
    }
    // A faulty value is reported before an unknown key.
    if (!read) return read;
    return reader.Unused();
}

// A profile is small; anything larger is not one, and is not read whole into memory.
Result ReadSmallFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Result::SystemError(errno);
    text.clear();
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no error; the same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved before close, which may overwrite errno.
            const int error = errno;
            ::close(fd);
            return Result::SystemError(error);
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        // Tested after each block, so a huge file costs at most one 8192-byte block beyond the
        // limit before reading stops.
        if (text.size() > kMaxProfileBytes) {
            ::close(fd);
            return Result::Failure("larger than a profile can be (1 MiB)");
        }
    }
    ::close(fd);
    return Result::Ok();
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The id becomes a file name in CopyProfile. Refusing '/' and a leading '.' keeps it a single
// visible name within the folder, and a leading '-' would read as an option on a command line.
bool ValidId(const std::string& id) {
    if (id.empty() || id.size() > 64 || id.front() == '.' || id.front() == '-') return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.';
    });
}

}  // namespace

const char* ChannelKey(AssessChannel channel) {
    return kChannelKeys[static_cast<int>(channel)];
}

const char* ChannelUnit(AssessChannel channel) {
    return kChannelUnits[static_cast<int>(channel)];
}

// Compares exactly, so the key must already be in lower case.
std::optional<AssessChannel> ChannelFromKey(const std::string& key) {
    for (int c = 0; c < kAssessChannelCount; ++c)
        if (key == kChannelKeys[c]) return static_cast<AssessChannel>(c);
    return std::nullopt;
}

bool Timetable::Occupied(std::uint32_t wallClock) const {
    // Without a timetable each moment counts as occupied, so rules marked occupied_only then cover
    // all the records.
    if (!given) return true;
    const WallClock clock = SecondsToWallClock(wallClock);
    if (!days[static_cast<std::size_t>(clock.weekday)]) return false;
    const int minute = clock.hour * 60 + clock.minute;
    // The start belongs to the hours and the end does not: with 09:00-17:00, minutes 540 to 1019
    // are occupied and 17:00 itself, 1020, is not.
    if (minute < startMinute || minute >= endMinute) return false;
    const std::int64_t day = wallClock / 86400;
    for (const auto& [first, last] : holidays)
        if (day >= first && day <= last) return false;
    return true;
}

// An empty translation falls back to the plain title just like a missing one. Languages were
// stored in lower case and are matched exactly, so `language` has to be given that way.
const std::string& Profile::Title(const std::string& language) const {
    const auto found = titles.find(language);
    return found != titles.end() && !found->second.empty() ? found->second : title;
}

// Works in two passes: the lines are first gathered into sections, then each section is
// interpreted by ReadSection. `profile` supplies id and path, and is replaced as a whole on
// success; on failure it is left as it was.
Result ParseProfile(const std::string& text, const std::string& fileName, Profile& profile) {
    std::vector<Section> sections;
    std::set<std::string> seen;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fault = [&](const std::string& what) {
        return Result::Failure(fileName + ":" + std::to_string(number) + ": " + what);
    };
    while (std::getline(lines, line)) {
        ++number;
        // A UTF-8 byte order mark would otherwise stand before the first '[' and make the heading
        // look like a key.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        const std::string trimmed = Trim(line);
        // Comments take a whole line. A '#' or ';' further along belongs to the value.
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') continue;
        if (trimmed.front() == '[') {
            if (trimmed.back() != ']') return fault("a section is written [name]");
            Section section;
            section.name = Lower(Trim(trimmed.substr(1, trimmed.size() - 2)));
            section.line = number;
            // Several ranges are allowed, one per channel.
            if (!seen.insert(section.name).second)
                return fault("[" + section.name + "] appears twice");
            sections.push_back(std::move(section));
            continue;
        }
        // Splits at the first '=', so the value may contain more of them.
        const auto equals = trimmed.find('=');
        if (equals == std::string::npos) return fault("expected key = value");
        const std::string key = Lower(Trim(trimmed.substr(0, equals)));
        if (key.empty()) return fault("expected key = value");
        if (sections.empty()) return fault(key + ": keys belong to a section, such as [profile]");
        Entry entry{Trim(trimmed.substr(equals + 1)), number, false};
        // Keys go to the latest heading. emplace leaves an existing entry alone and reports it, so
        // a repeated key is a fault and does not silently replace the first.
        if (!sections.back().keys.emplace(key, entry).second)
            return fault(key + ": given twice in [" + sections.back().name + "]");
    }
    // Starts from defaults, so nothing from an earlier content of `profile` survives except id and
    // path.
    Profile read;
    read.id = profile.id;
    read.path = profile.path;
    for (Section& section : sections) {
        Result sectionRead = ReadSection(fileName, section, read);
        if (!sectionRead) return sectionRead;
    }
    if (read.title.empty()) read.title = read.id;
    // A timetable or [health] section does not count as a criterion, so a profile with those alone
    // is refused.
    if (!read.dailyCo2 && !read.co2Bands && !read.rebreathed && !read.co2Categories &&
        read.ranges.empty() && !read.preservation && !read.decay && read.alarms.empty())
        return Result::Failure(fileName + ": names no criterion to assess");
    profile = std::move(read);
    return Result::Ok();
}

// Sets id and path before parsing, since ParseProfile takes them over and uses the id as title
// when none is given. Both are therefore changed even if the parsing then fails.
Result ReadProfile(const std::string& path, Profile& profile) {
    const std::string fileName = FileBaseName(path).name;
    // Checked before opening, because opening a FIFO for reading would block until something
    // writes to it.
    if (!IsRegularFile(path))
        return Result::Failure(
            fileName + ": " +
            (::access(path.c_str(), F_OK) == 0 ? "not a regular file" : "no such profile file"));
    std::string text;
    const Result read = ReadSmallFile(path, text);
    // Puts the file name before the reason and passes the error code on.
    if (!read) return Result::Failure(fileName + ": " + read.Reason(), read.error);
    profile.id = FileBaseName(path).Stem();
    profile.path = path;
    return ParseProfile(text, fileName, profile);
}

std::string UserProfileFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require, and
    // ~/.config is used instead.
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return base + "/kelvo/profiles";
}

ProfileFolders DefaultProfileFolders(const std::string& programFolder) {
    ProfileFolders folders;
    folders.user = UserProfileFolder();
    // The folder beside the program comes first, so a profile there takes precedence over one of
    // the same id in the data folder.
    folders.shipped = {programFolder + "/../share/kelvo/profiles", KELVO_DATA_DIR "/profiles"};
    return folders;
}

// The first folder to offer an id wins, so a user's profile hides a shipped one of the same name.
// The map also gives the result sorted by id.
std::vector<ProfileEntry> ListProfiles(const ProfileFolders& folders) {
    std::map<std::string, ProfileEntry> found;
    auto scan = [&](const std::string& folder, bool shipped) {
        DIR* dir = ::opendir(folder.c_str());
        // A folder that cannot be opened, such as a user folder not created yet, simply adds
        // nothing.
        if (!dir) return;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // The length test drops a file called just ".ini", which would have an empty id.
            if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".ini") != 0) continue;
            const std::string id = name.substr(0, name.size() - 4);
            std::string path = folder;
            path += '/';
            path += name;
            if (!ValidId(id) || found.count(id) || !IsRegularFile(path)) continue;
            found[id] = {id, path, shipped};
        }
        ::closedir(dir);
    };
    if (!folders.user.empty()) scan(folders.user, false);
    for (const std::string& folder : folders.shipped) scan(folder, true);
    std::vector<ProfileEntry> list;
    list.reserve(found.size());
    for (auto& [id, entry] : found) list.push_back(entry);
    return list;
}

Result FindProfile(const std::string& nameOrPath, const ProfileFolders& folders, Profile& profile) {
    // A '/' or the ending ".ini" makes it a path: "office" is looked up in the folders, while
    // "office.ini" is read relative to the current directory.
    const bool isPath =
        nameOrPath.find('/') != std::string::npos ||
        (nameOrPath.size() > 4 && nameOrPath.compare(nameOrPath.size() - 4, 4, ".ini") == 0);
    if (isPath) return ReadProfile(nameOrPath, profile);
    // Stops at the first match and returns its result, so a faulty user profile is reported and
    // the shipped one of the same id is not tried instead.
    for (const ProfileEntry& entry : ListProfiles(folders))
        if (entry.id == nameOrPath) return ReadProfile(entry.path, profile);
    std::string known;
    for (const ProfileEntry& entry : ListProfiles(folders))
        known += (known.empty() ? "" : ", ") + entry.id;
    return Result::Failure(
        "no profile '" + nameOrPath + "'" +
        (known.empty() ? std::string(" (none is installed)") : "; the profiles are " + known));
}

Result CopyProfile(const std::string& id, const std::string& newId, const ProfileFolders& folders,
                   std::string& written) {
    // Without a new name the copy keeps the id. In the user folder it then takes the place of the
    // shipped profile in ListProfiles.
    const std::string target = newId.empty() ? id : newId;
    if (!ValidId(target))
        return Result::Failure("'" + target +
                               "' is not a profile name: letters, digits, '-', '_' and '.' only");
    Profile profile;
    // Finding also parses, so a file with faults is not copied. The bytes are read again below,
    // because the copy is the text itself with its comments and not something rebuilt from
    // `profile`.
    Result found = FindProfile(id, folders, profile);
    if (!found) return found;
    std::string text;
    Result read = ReadSmallFile(profile.path, text);
    if (!read) return read;
    if (!MakeFolders(folders.user)) return Result::SystemError(errno);
    // Set before the existence test, so the caller has the path even when the copy is refused.
    written = folders.user + "/" + target + ".ini";
    if (written == profile.path || ::access(written.c_str(), F_OK) == 0)
        return Result::Failure(written + " exists already");
    return WriteFileSafely(written, text.data(), text.size());
}

// The CO₂ criteria count by their mere presence, ranges by their channel: a profile with just
// [range temperature] gives false, and adding [range co2] makes it true.
bool Profile::NamesCo2() const {
    if (dailyCo2 || co2Bands || rebreathed || co2Categories || decay) return true;
    return std::any_of(ranges.begin(), ranges.end(),
                       [](const RangeRule& r) { return r.channel == AssessChannel::Co2; });
}

}  // namespace kelvo

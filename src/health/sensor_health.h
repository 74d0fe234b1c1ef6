// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assess/profile.h"
#include "tables/display_samples.h"

// Whether the sensor could be trusted, record by record: checks in the manner of the QARTOD
// tests, each raising a flag beside the reading, never changing or dropping it.
namespace kelvo {

// The flags' values are QARTOD's, so that a machine form means the same to anyone who reads one.
enum class HealthFlag : std::uint8_t {
    Pass = 1,
    NotEvaluated = 2,
    Suspect = 3,
    Fail = 4,
    Missing = 9
};

enum class HealthChannel { Temperature, Humidity, Co2, Time };
inline constexpr int kHealthChannelCount = 4;

enum class HealthTest {
    GrossRange,       // outside the sensor's range (suspect) or the possible one (fail)
    HumidityHeld,     // exactly 0 or 100 %RH held
    FlatLine,         // CO2 unchanged while temperature or humidity vary
    Spike,            // a CO2 step too large for the time between two records
    Co2ReadsLow,      // the nightly baseline below outdoor for days on end
    Co2BaselineJump,  // a lasting step of the baseline between days
    Co2Clamped,       // exactly the clamping value for long
    TimeBackwards,    // a record no later than the one before it
    NewestRecord,     // the newest record far from the download time
};

// "gross_range", "flat_line", ...; "temperature", "co2", "time"; "pass", "suspect", ...
const char* HealthTestKey(HealthTest test);
const char* HealthChannelKey(HealthChannel channel);
const char* HealthFlagKey(HealthFlag flag);

// One check that raised a flag over a stretch of records (both ends inclusive).
struct HealthFinding {
    HealthTest test = HealthTest::GrossRange;
    HealthChannel channel = HealthChannel::Co2;
    HealthFlag flag = HealthFlag::Suspect;
    std::size_t first = 0, last = 0;  // samples
    // What was found, in the test's own unit: the value out of range, the minutes held, the
    // step in ppm, the baseline's shortfall below outdoor, the minutes off the download time.
    double found = 0;
};

using RecordFlags = std::array<HealthFlag, kHealthChannelCount>;

struct SensorHealth {
    std::vector<RecordFlags> flags;       // per sample: the worst flag of each channel
    std::vector<std::uint16_t> tests;     // per sample, the tests that flagged it: 1 << test
    std::vector<HealthFinding> findings;  // ordered by first record, then test
    int suspectRecords = 0;               // records whose worst flag is suspect
    int failedRecords = 0;                // records with a failed channel

    // The worst flag of the sample over its channels (fail, then suspect, then missing).
    HealthFlag Worst(std::size_t sample) const;
    int FlaggedRecords() const { return suspectRecords + failedRecords; }
    // Suspect or failed in any channel.
    bool Flagged(std::size_t sample) const;
    // "spike+flat_line": the tests that flagged the sample, in the tests' order; "" for none.
    std::string TestsOf(std::size_t sample) const;
};

// Checks every record of `set` by the profile's health rules; its timetable says which time is
// unoccupied (without one, the night from 00:00 to 06:00) and its outdoor CO2 where the
// baseline should lie. `downloadWallClock`: when the download began, on the clock the logger
// keeps (the set's download time is UTC); without it the newest record is not checked.
SensorHealth CheckSensorHealth(const DisplaySampleSet& set, const Profile& profile,
                               std::optional<std::uint32_t> downloadWallClock = std::nullopt);

// The same for a download as it came: its download time (UTC) on this computer's clock, the
// clock Set Time gives the logger.
SensorHealth CheckDownloadHealth(const DisplaySampleSet& set, const Profile& profile);

// The set without the records `health` flags (suspect or failed in any channel), each record
// kept with its own interval, alarm value and instant; `leftOut` says how many went.
DisplaySampleSet WithoutFlagged(const DisplaySampleSet& set, const SensorHealth& health,
                                int& leftOut);

}  // namespace kelvo

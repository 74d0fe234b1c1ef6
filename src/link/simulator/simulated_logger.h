// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/calendar.h"

namespace kelvo {

struct SimFault {
    enum Kind { CrcOnce, CrcAlways, Silent, Short, Garbage, Hangup, SilentInfo, HangupInfo };
    Kind kind;
    int at = 0;  // a record's index (the block holding it is hit), or blocks served for Hangup
};

// Parses "crc-once@I", "crc-always@I", "silent@I", "short@I", "garbage", "hangup@K",
// "silent-info", "hangup-info".
bool ParseSimFault(const std::string& text, SimFault& fault);
// Parses "YYYY-MM-DD HH:MM:SS" into calendar seconds.
bool ParseCalendarTime(const std::string& text, std::uint32_t& seconds);

struct SimOptions {
    int records = 300;
    int alarmPpm = 1000;
    int intervalS = 60;
    std::uint32_t startTime = 0;  // calendar seconds of record 0; 0 picks the default
    std::uint64_t seed = 1;
    int baud = 115200;  // 0: as fast as possible
    std::vector<SimFault> faults;
};

inline constexpr int kSimMaxRecords = 65535;
inline constexpr const char* kSimDefaultStart = "2026-01-05 08:00:00";

// The logger's side of the protocol, without any I/O: request bytes in, reply bytes out.
class SimulatedLogger {
public:
    struct Reply {
        std::vector<std::uint8_t> bytes;  // may be empty: the logger stays silent
        bool hangUp = false;              // close the line instead of answering
        std::string note;                 // what was asked, for the request log
    };

    explicit SimulatedLogger(SimOptions options);

    // Feeds received bytes; returns one reply per complete, valid request frame. Noise and
    // frames with a bad checksum are skipped, as a real logger ignores them.
    std::vector<Reply> Feed(const std::uint8_t* data, std::size_t size);

    // Record `index` as it goes on the wire (16 bytes, readings big-endian).
    void WireRecord(int index, std::uint8_t* out) const;
    // Its readings and wall-clock time, as the logger measured them.
    std::uint32_t RecordTime(int index) const;
    std::uint16_t RecordCo2(int index) const;
    std::uint16_t RecordTemperature(int index) const;
    std::uint16_t RecordHumidity(int index) const;

    // The clock last set by the computer; valid once ClockWasSet().
    bool ClockWasSet() const { return clockSet_; }
    const WallClock& ClockSetTo() const { return clockSetTo_; }
    const SimOptions& Options() const { return options_; }

private:
    Reply Handle(const std::vector<std::uint8_t>& frame);
    Reply ReadInfo();
    Reply ReadRecords(int start, int count);
    Reply SetClock(const std::uint8_t* payload);
    const SimFault* FaultAt(SimFault::Kind kind, int at) const;
    // A fault of `kind` set at one of the records `start`..`start + count - 1`.
    const SimFault* FaultIn(SimFault::Kind kind, int start, int count) const;
    bool HasFault(SimFault::Kind kind) const;

    SimOptions options_;
    std::vector<std::uint8_t> pending_;
    std::vector<int> crcOnceSpent_;
    int blocksServed_ = 0;
    bool clockSet_ = false;
    WallClock clockSetTo_{};
};

}  // namespace kelvo

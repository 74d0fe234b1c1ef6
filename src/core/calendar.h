// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

#pragma pack(push, 1)
// Packed-decimal date and time; byte 4 is never read or written by the codec.
struct BcdDateTime {
    std::uint8_t second;
    std::uint8_t minute;
    std::uint8_t hour;
    std::uint8_t day;
    std::uint8_t unused;
    std::uint8_t month;
    std::uint8_t year;     // year within the century
    std::uint8_t century;  // 0: 1900s, 1: 2000s
};
#pragma pack(pop)
static_assert(sizeof(BcdDateTime) == 8);

// Calendar fields of a time stamp, in their natural ranges (month 1..12, day 1..31).
struct WallClock {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int weekday;  // 0 = Sunday
    int yearDay;  // 0 = January 1st
};

std::uint8_t PackBcd(unsigned value);  // 100 and above become 0x99
std::uint8_t UnpackBcd(std::uint8_t byte);

bool IsLeapYear(int year);

// Calendar seconds of the packed date; 32-bit arithmetic. Months above 12 count as 12.
std::int32_t BcdToSeconds(const BcdDateTime& bcd);
void SecondsToBcd(std::uint32_t seconds, BcdDateTime& bcd);

// A UTC time on this computer's wall clock, the clock Set Time gives a logger (a download's
// time is kept in UTC, its records on the logger's clock); none for 0 or a time it cannot place.
std::optional<std::uint32_t> ComputerWallClock(std::uint32_t utc);

// Calendar fields of an unsigned stamp, straight from the seconds: no time zone involved.
WallClock SecondsToWallClock(std::uint32_t seconds);
std::uint32_t WallClockToSeconds(const WallClock& clock);

// The one way a record time is shown: strftime-style pattern applied to the calendar fields.
// A result longer than 127 characters, or none, gives the empty text.
std::string FormatWallClock(std::uint32_t seconds, const char* pattern);
// The same into `text`, for tables that format thousands of times without a string each.
using WallClockText = std::array<char, 128>;
std::string_view FormatWallClock(std::uint32_t seconds, const char* pattern, WallClockText& text);
// The one reading of a typed time: "YYYY-MM-DD HH:MM:SS" exactly, a date that exists, within what
// 32-bit calendar seconds hold (1970-01-01 00:00:00 to 2106-02-07 06:28:15); nothing otherwise.
std::optional<std::uint32_t> ParseWallClock(std::string_view text);
// A table's cell that begins with an ISO date ("2026-01-05"), alone or followed by a space or a
// line break and either a time ("09:00" or "09:00:00") or other words ("Mon"): its parts, so that
// a window or a document can show it in its own form. Nothing for any other cell.
struct IsoCell {
    std::uint32_t seconds = 0;  // the date, and the time when there is one
    bool hasTime = false;
    bool hasSeconds = false;
    char between = ' ';     // what follows the date
    std::string_view rest;  // the words after the date when they are no time
};
std::optional<IsoCell> ReadIsoCell(std::string_view cell);
// The C library's fields of a wall-clock time, daylight saving left for the library to decide.
std::tm CalendarFields(const WallClock& clock);

}  // namespace kelvo

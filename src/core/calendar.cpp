#include "calendar.h"

#include <ctime>

namespace kelvo {

namespace {

constexpr int kEpochYear = 1970;
constexpr int kMonthsPerYear = 12;
constexpr std::uint32_t kSecondsPerDay = 86400;
constexpr int kEpochWeekday = 4;
constexpr std::size_t kMaxFormattedLength =
    127;  // a longer text is shown as empty  // 1970-01-01 was a Thursday
constexpr int kMonthDays[kMonthsPerYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int MonthLength(int monthIndex, int year) {
    return monthIndex == 1 && IsLeapYear(year) ? 29 : kMonthDays[monthIndex];
}

int YearLength(int year) {
    return IsLeapYear(year) ? 366 : 365;
}

}  // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::uint8_t PackBcd(unsigned value) {
    if (value >= 100) return 0x99;
    return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

std::uint8_t UnpackBcd(std::uint8_t byte) {
    return static_cast<std::uint8_t>((byte >> 4) * 10 + (byte & 0x0F));
}

std::int32_t BcdToSeconds(const BcdDateTime& bcd) {
    const int year = 1900 + 100 * UnpackBcd(bcd.century) + UnpackBcd(bcd.year);
    int month = UnpackBcd(bcd.month);
    if (month > kMonthsPerYear) month = kMonthsPerYear;

    int leapYears = 0;
    for (int y = kEpochYear; y < year; ++y) leapYears += IsLeapYear(y) ? 1 : 0;
    // Unsigned arithmetic wraps like the logger's 32-bit count without signed overflow.
    std::uint32_t days = 365u * static_cast<std::uint32_t>(year - kEpochYear) +
                         static_cast<std::uint32_t>(leapYears);
    for (int m = 0; m < month - 1; ++m) days += static_cast<std::uint32_t>(MonthLength(m, year));
    const std::uint32_t total =
        ((((days + UnpackBcd(bcd.day) - 1u) * 24u + UnpackBcd(bcd.hour)) * 60u +
          UnpackBcd(bcd.minute)) *
             60u +
         UnpackBcd(bcd.second));
    return static_cast<std::int32_t>(total);
}

WallClock SecondsToWallClock(std::uint32_t seconds) {
    WallClock clock{};
    std::uint32_t days = seconds / kSecondsPerDay;
    const std::uint32_t rest = seconds % kSecondsPerDay;
    clock.weekday = static_cast<int>((days + kEpochWeekday) % 7);

    int year = kEpochYear;
    while (days > 365) {
        days -= static_cast<std::uint32_t>(YearLength(year));
        ++year;
    }
    if (days == 365 && !IsLeapYear(year)) {
        ++year;
        days = 0;
    }
    clock.yearDay = static_cast<int>(days);
    int month = 0;
    while (month < kMonthsPerYear) {
        const auto length = static_cast<std::uint32_t>(MonthLength(month, year));
        if (days < length) break;
        days -= length;
        ++month;
    }
    clock.year = year;
    clock.month = month + 1;
    clock.day = static_cast<int>(days) + 1;
    clock.hour = static_cast<int>(rest / 3600);
    clock.minute = static_cast<int>(rest % 3600 / 60);
    clock.second = static_cast<int>(rest % 60);
    return clock;
}

std::uint32_t WallClockToSeconds(const WallClock& clock) {
    std::uint32_t days = 0;
    for (int y = kEpochYear; y < clock.year; ++y) days += static_cast<std::uint32_t>(YearLength(y));
    for (int m = 0; m < clock.month - 1 && m < kMonthsPerYear; ++m)
        days += static_cast<std::uint32_t>(MonthLength(m, clock.year));
    days += static_cast<std::uint32_t>(clock.day - 1);
    return ((days * 24u + static_cast<std::uint32_t>(clock.hour)) * 60u +
            static_cast<std::uint32_t>(clock.minute)) *
               60u +
           static_cast<std::uint32_t>(clock.second);
}

void SecondsToBcd(std::uint32_t seconds, BcdDateTime& bcd) {
    const WallClock clock = SecondsToWallClock(seconds);
    const int yearsSince1900 = clock.year - 1900;
    bcd.century = yearsSince1900 >= 100 ? 1 : 0;
    bcd.year = PackBcd(static_cast<unsigned>(yearsSince1900 % 100));
    bcd.month = PackBcd(static_cast<unsigned>(clock.month));
    bcd.day = PackBcd(static_cast<unsigned>(clock.day));
    bcd.hour = PackBcd(static_cast<unsigned>(clock.hour));
    bcd.minute = PackBcd(static_cast<unsigned>(clock.minute));
    bcd.second = PackBcd(static_cast<unsigned>(clock.second));
}

namespace {

// The numeric fields written directly: strftime looks at the time zone on every call, which is a
// tenth of the start with a full table, and these fields do not depend on the locale. False for
// a pattern with anything else, which then goes to strftime.
bool FormatNumericFields(const WallClock& clock, const char* pattern, std::string& out) {
    auto two = [&out](int value) {
        out += static_cast<char>('0' + value / 10 % 10);
        out += static_cast<char>('0' + value % 10);
    };
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        switch (*++p) {
            case 'd':
                two(clock.day);
                break;
            case 'm':
                two(clock.month);
                break;
            case 'y':
                two(clock.year % 100);
                break;
            case 'Y':
                if (clock.year < 1000 || clock.year > 9999) return false;
                two(clock.year / 100);
                two(clock.year % 100);
                break;
            case 'H':
                two(clock.hour);
                break;
            case 'M':
                two(clock.minute);
                break;
            case 'S':
                two(clock.second);
                break;
            case '%':
                out += '%';
                break;
            default:
                return false;
        }
    }
    return out.size() <= kMaxFormattedLength;
}

}  // namespace

std::tm CalendarFields(const WallClock& clock) {
    std::tm fields{};
    fields.tm_year = clock.year - 1900;
    fields.tm_mon = clock.month - 1;
    fields.tm_mday = clock.day;
    fields.tm_hour = clock.hour;
    fields.tm_min = clock.minute;
    fields.tm_sec = clock.second;
    fields.tm_wday = clock.weekday;
    fields.tm_yday = clock.yearDay;
    fields.tm_isdst = -1;  // unknown: the stamp is wall-clock time of no particular zone
    return fields;
}

std::string FormatWallClock(std::uint32_t seconds, const char* pattern) {
    if (!pattern || !*pattern) return {};
    const WallClock clock = SecondsToWallClock(seconds);
    if (std::string fast; FormatNumericFields(clock, pattern, fast)) return fast;
    const std::tm fields = CalendarFields(clock);
    char text[kMaxFormattedLength + 1];
    const std::size_t n = std::strftime(text, sizeof text, pattern, &fields);
    return std::string(text, n);
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "calendar.h"

#include <ctime>

namespace kelvo {

namespace {

constexpr int kEpochYear = 1970;
constexpr int kMonthsPerYear = 12;
constexpr std::uint32_t kSecondsPerDay = 86400;
constexpr int kEpochWeekday = 4;                  // 1970-01-01 was a Thursday
constexpr std::size_t kMaxFormattedLength = 127;  // a longer text is shown as empty
// February has its common length here; MonthLength adds the leap day.
constexpr int kMonthDays[kMonthsPerYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// `monthIndex` counts from 0 for January and is not checked, so callers must keep it within 0 to
// 11 or the table is read outside its bounds.
int MonthLength(int monthIndex, int year) {
    return monthIndex == 1 && IsLeapYear(year) ? 29 : kMonthDays[monthIndex];
}

int YearLength(int year) {
    return IsLeapYear(year) ? 366 : 365;
}

}  // namespace

// The century rule matters within the 32-bit range: 2000 is a leap year, but 2100 is not.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// One decimal digit per half byte: 59 becomes 0x59. Values of 100 and more do not fit in two
// digits and become 0x99.
std::uint8_t PackBcd(unsigned value) {
    if (value >= 100) return 0x99;
    return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

// The half bytes are not checked for being decimal digits: 0x59 gives 59, but 0x1F gives 10 + 15 =
// 25. Callers have to expect values outside the usual range of a field.
std::uint8_t UnpackBcd(std::uint8_t byte) {
    return static_cast<std::uint8_t>((byte >> 4) * 10 + (byte & 0x0F));
}

// The century counts from 1900, so century 1 with year 0x24 is 2024. Fields other than the month
// are not limited, and a too large day or hour simply runs on into the following time. The result
// is the 32-bit count read as signed: from January 2038 on it is negative, and casting it back to
// unsigned restores it.
std::int32_t BcdToSeconds(const BcdDateTime& bcd) {
    const int year = 1900 + 100 * UnpackBcd(bcd.century) + UnpackBcd(bcd.year);
    int month = UnpackBcd(bcd.month);
    // Keeps the month loop below within the table of month lengths. A month of 0 needs no such
    // care: the loop then does not run and the date counts as January.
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

// Works for the whole 32-bit range. As an example, 951782400 is day 11016, shifted 730484, era 4
// and day 146096 of it. That gives year 399 of the era, day 365 of the year and month 11 from
// March, hence 2000-02-29.
WallClock SecondsToWallClock(std::uint32_t seconds) {
    WallClock clock{};
    const std::uint32_t days = seconds / kSecondsPerDay;
    const std::uint32_t rest = seconds % kSecondsPerDay;
    // Weekdays count from Sunday as 0, as in std::tm.
    clock.weekday = static_cast<int>((days + kEpochWeekday) % 7);
    // Days to a date in 400-year eras of years that begin on March 1st, so that the leap day
    // ends the year (H. Hinnant's civil_from_days): a table of 20000 records converts each time
    // at a constant cost rather than counting years from 1970.
    const std::uint32_t shifted = days + 719468;  // days from 0000-03-01
    const std::uint32_t era = shifted / 146097;
    const std::uint32_t dayOfEra = shifted - era * 146097;
    // Takes out the leap days before dividing by 365: one day per four years off, one per century
    // back, and one off on the era's last day. Without the last term, day 146096 would give year
    // 400 instead of 399.
    const std::uint32_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::uint32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Five months from March have 31 + 30 + 31 + 30 + 31 = 153 days, and the pattern repeats from
    // August, so a division replaces a table. Months 10 and 11 are January and February.
    const std::uint32_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    clock.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    clock.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // January and February belong to the era year that began the March before, so the calendar
    // year is one more.
    clock.year = static_cast<int>(yearOfEra + era * 400) + (clock.month <= 2 ? 1 : 0);
    // Days count from 0 on January 1st, which is day 306 after March 1st. March 1st itself is day
    // 59, or 60 in a leap year.
    clock.yearDay = clock.month <= 2
                        ? static_cast<int>(dayOfYear) - 306
                        : static_cast<int>(dayOfYear) + 59 + (IsLeapYear(clock.year) ? 1 : 0);
    clock.hour = static_cast<int>(rest / 3600);
    clock.minute = static_cast<int>(rest % 3600 / 60);
    clock.second = static_cast<int>(rest % 60);
    return clock;
}

// Accepts a date alone, a date with a time, or a date with other text, parted by a space or a line
// break. The parts are brought to the one shape ParseWallClock reads: "2024-05-01 12:30" is read
// as "2024-05-01 12:30:00", and a date without a time as midnight.
std::optional<IsoCell> ReadIsoCell(std::string_view cell) {
    constexpr std::size_t kDate = 10;
    if (cell.size() < kDate) return std::nullopt;
    IsoCell read;
    std::string iso(cell.substr(0, kDate));
    if (cell.size() > kDate) {
        read.between = cell[kDate];
        if (read.between != ' ' && read.between != '\n') return std::nullopt;
        const std::string_view after = cell.substr(kDate + 1);
        // Looks at the length and the colons alone; ParseWallClock checks the digits and ranges.
        // So "25:00" counts as a time and makes the cell unreadable, rather than being kept as
        // other text. The length test comes first because it guards the indexing.
        const bool time = (after.size() == 5 || after.size() == 8) && after[2] == ':' &&
                          (after.size() == 5 || after[5] == ':');
        if (time) {
            read.hasTime = true;
            read.hasSeconds = after.size() == 8;
            iso += ' ';
            iso += after;
            if (!read.hasSeconds) iso += ":00";
        } else {
            // A separator with nothing behind it is refused.
            if (after.empty()) return std::nullopt;
            read.rest = after;
        }
    }
    if (!read.hasTime) iso += " 00:00:00";
    const std::optional<std::uint32_t> seconds = ParseWallClock(iso);
    if (!seconds) return std::nullopt;
    read.seconds = *seconds;
    return read;
}

// Takes exactly this shape, with leading zeros and no surrounding blanks, and a date that exists.
std::optional<std::uint32_t> ParseWallClock(std::string_view text) {
    constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
    }
    // Relies on the shape check above: each character it reads is known to be a digit.
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    WallClock clock{};
    clock.year = number(0, 4);
    clock.month = number(5, 2);
    clock.day = number(8, 2);
    clock.hour = number(11, 2);
    clock.minute = number(14, 2);
    clock.second = number(17, 2);
    constexpr int kLastYear = 2106;
    // The order counts: the month is checked before MonthLength uses it as an index. February 29th
    // passes in leap years alone.
    if (clock.year < kEpochYear || clock.year > kLastYear || clock.month < 1 ||
        clock.month > kMonthsPerYear || clock.day < 1 ||
        clock.day > MonthLength(clock.month - 1, clock.year) || clock.hour > 23 ||
        clock.minute > 59 || clock.second > 59)
        return std::nullopt;
    // 2106 ends early: the last second 32 bits hold.
    if (clock.year == kLastYear) {
        // The last second is 2106-02-07 06:28:15. The keys leave out the year, which is the same
        // on both sides; 32 per month exceeds the highest day, so they sort like the dates.
        const WallClock last = SecondsToWallClock(0xFFFFFFFFu);
        const auto key = [](const WallClock& c) {
            return ((((c.month * 32 + c.day) * 24 + c.hour) * 60 + c.minute) * 60) + c.second;
        };
        if (key(clock) > key(last)) return std::nullopt;
    }
    return WallClockToSeconds(clock);
}

// The reverse of SecondsToWallClock, without using the weekday or the day of the year. It checks
// no ranges: a count past 32 bits wraps, which ParseWallClock prevents by refusing late dates
// first.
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

// Writes the form BcdToSeconds reads: 2024 is 124 years after 1900, so century 1 and year 0x24.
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
bool FormatNumericFields(const WallClock& clock, const char* pattern, WallClockText& text,
                         std::size_t& length) {
    std::size_t n = 0;
    // Goes on counting when the buffer is full, so that the end can tell a text that was too long
    // from one that fits exactly.
    auto put = [&](char c) {
        if (n < kMaxFormattedLength) text[n] = c;
        ++n;
    };
    auto two = [&](int value) {
        put(static_cast<char>('0' + value / 10 % 10));
        put(static_cast<char>('0' + value % 10));
    };
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') {
            put(*p);
            continue;
        }
        // A lone '%' at the end reads the terminating zero here and returns through the default,
        // before the loop could step past the pattern's end.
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
                put('%');
                break;
            default:
                // The buffer may already hold the first fields; strftime then writes it again from
                // the start.
                return false;
        }
    }
    // A text that is too long is still handled, with length 0, and does not go on to strftime.
    length = n <= kMaxFormattedLength ? n : 0;
    return true;
}

}  // namespace

// std::tm counts years from 1900 and months from 0, and its weekday and day of the year are filled
// in too, as strftime reads them directly for patterns such as %a and %j.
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

// The view points into `text`, so it holds just as long as the caller keeps that buffer unchanged.
// A null or empty pattern gives an empty view.
std::string_view FormatWallClock(std::uint32_t seconds, const char* pattern, WallClockText& text) {
    if (!pattern || !*pattern) return {};
    const WallClock clock = SecondsToWallClock(seconds);
    std::size_t length = 0;
    if (FormatNumericFields(clock, pattern, text, length)) return {text.data(), length};
    const std::tm fields = CalendarFields(clock);
    // strftime returns 0 when the text does not fit, which gives an empty view; the buffer's
    // content must not be used then.
    length = std::strftime(text.data(), text.size(), pattern, &fields);
    return {text.data(), length};
}

std::string FormatWallClock(std::uint32_t seconds, const char* pattern) {
    WallClockText text;
    // The copy is needed because the view refers to the local buffer.
    return std::string(FormatWallClock(seconds, pattern, text));
}

// Zero stands for no time and gives no result. The offset is the one in force in the computer's
// zone at that instant, summer time included: 3600 in a zone one hour ahead gives 7200.
std::optional<std::uint32_t> ComputerWallClock(std::uint32_t utc) {
    if (utc == 0) return std::nullopt;
    const std::time_t at = utc;
    std::tm local{};
    if (!localtime_r(&at, &local)) return std::nullopt;
    // Added in 64 bits, because the sum can leave the 32-bit range at both ends, such as just
    // after 1970 in a zone behind UTC.
    const std::int64_t wall = std::int64_t{utc} + local.tm_gmtoff;
    if (wall < 0 || wall > 0xFFFFFFFFLL) return std::nullopt;
    return static_cast<std::uint32_t>(wall);
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shown_time.h"

#include <QCoreApplication>
#include <QTimeZone>

#include "core/calendar.h"

namespace kelvo {

namespace {

// Translated, so that the form follows the window's language as its words do.
constexpr const char* kWithSeconds = QT_TRANSLATE_NOOP("kelvo::time", "%d/%m/%y %H:%M:%S");
constexpr const char* kWithoutSeconds = QT_TRANSLATE_NOOP("kelvo::time", "%d/%m/%y %H:%M");
// In Qt's notation, as it goes to a date-time field; the other patterns here are for
// FormatWallClock.
constexpr const char* kField = QT_TRANSLATE_NOOP("kelvo::time", "dd/MM/yyyy HH:mm:ss");
constexpr const char* kDateOnly = QT_TRANSLATE_NOOP("kelvo::time", "%d/%m/%y");
// The weekdays a table's day carries after its date ("2026-01-05 Mon").
[[maybe_unused]] constexpr const char* kDayNames[] = {
    QT_TRANSLATE_NOOP("kelvo::time", "Mon"), QT_TRANSLATE_NOOP("kelvo::time", "Tue"),
    QT_TRANSLATE_NOOP("kelvo::time", "Wed"), QT_TRANSLATE_NOOP("kelvo::time", "Thu"),
    QT_TRANSLATE_NOOP("kelvo::time", "Fri"), QT_TRANSLATE_NOOP("kelvo::time", "Sat"),
    QT_TRANSLATE_NOOP("kelvo::time", "Sun")};

}  // namespace

// The translated pattern is kept in a local, so that the pointer passed to FormatWallClock stays
// valid through the call.
std::string ShownWallClock(std::uint32_t seconds, bool withSeconds) {
    const QByteArray pattern =
        QCoreApplication::translate("kelvo::time", withSeconds ? kWithSeconds : kWithoutSeconds)
            .toUtf8();
    return FormatWallClock(seconds, pattern.constData());
}

std::string ShownWallClockPattern() {
    return QCoreApplication::translate("kelvo::time", kWithSeconds).toStdString();
}

// An empty result tells the caller that the cell is no ISO time, so it can treat the text
// otherwise. Seconds show only if the cell had them.
QString ShownIsoWallClock(std::string_view cell, bool timeBelow) {
    const std::optional<IsoCell> read = ReadIsoCell(cell);
    if (!read) return {};
    if (!read->hasTime) {  // a day: "2026-01-05 Mon"
        const QByteArray pattern = QCoreApplication::translate("kelvo::time", kDateOnly).toUtf8();
        QString shown = QString::fromStdString(FormatWallClock(read->seconds, pattern.constData()));
        // The weekday is looked up by its English name and keeps the character that stood before
        // it. The copy to std::string gives translate the closing null a string_view lacks.
        if (!read->rest.empty())
            shown += QChar(read->between) +
                     QCoreApplication::translate("kelvo::time", std::string(read->rest).c_str());
        return shown;
    }
    QString shown = QString::fromStdString(ShownWallClock(read->seconds, read->hasSeconds));
    // The last space is the one before the time, even if a translated date has spaces of its own:
    // "05/01/26 08:00" breaks after "26".
    if (read->between == '\n' || timeBelow)
        if (const qsizetype space = shown.lastIndexOf(' '); space > 0) shown[space] = '\n';
    return shown;
}

QString DateTimeFieldFormat() {
    return QCoreApplication::translate("kelvo::time", kField);
}

// Built from calendar fields in UTC, which has no clock changes, so no hour is skipped or doubled.
QDateTime WallClockField(std::uint32_t seconds) {
    const WallClock c = SecondsToWallClock(seconds);
    return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second),
                     QTimeZone::utc());
}

// Takes the date and time as the field displays them, not its instant, so the field's zone does
// not enter the result.
std::uint32_t WallClockOfField(const QDateTime& field) {
    const QDate d = field.date();
    const QTime t = field.time();
    return WallClockToSeconds(
        {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0, 0});
}

}  // namespace kelvo

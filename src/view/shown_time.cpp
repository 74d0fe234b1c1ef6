// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shown_time.h"

#include <QCoreApplication>

#include "core/calendar.h"

namespace kelvo {

namespace {

// Translated, so that the form follows the window's language as its words do.
constexpr const char* kWithSeconds = QT_TRANSLATE_NOOP("kelvo::time", "%d/%m/%y %H:%M:%S");
constexpr const char* kWithoutSeconds = QT_TRANSLATE_NOOP("kelvo::time", "%d/%m/%y %H:%M");
constexpr const char* kField = QT_TRANSLATE_NOOP("kelvo::time", "dd/MM/yyyy HH:mm:ss");

bool Digits(std::string_view text, std::size_t from, std::size_t count) {
    for (std::size_t k = from; k < from + count; ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    return true;
}

}  // namespace

std::string ShownWallClock(std::uint32_t seconds, bool withSeconds) {
    const QByteArray pattern =
        QCoreApplication::translate("kelvo::time", withSeconds ? kWithSeconds : kWithoutSeconds)
            .toUtf8();
    return FormatWallClock(seconds, pattern.constData());
}

std::string ShownWallClockPattern() {
    return QCoreApplication::translate("kelvo::time", kWithSeconds).toStdString();
}

QString ShownIsoWallClock(std::string_view cell) {
    constexpr std::size_t kDate = 10, kShort = 16, kLong = 19;
    if (cell.size() != kShort && cell.size() != kLong) return {};
    const char between = cell[kDate];
    if ((between != ' ' && between != '\n') || cell[4] != '-' || cell[7] != '-' ||
        cell[13] != ':' || (cell.size() == kLong && cell[16] != ':') || !Digits(cell, 0, 4) ||
        !Digits(cell, 5, 2) || !Digits(cell, 8, 2) || !Digits(cell, 11, 2) ||
        !Digits(cell, 14, 2) || (cell.size() == kLong && !Digits(cell, 17, 2)))
        return {};
    std::string iso(cell);
    iso[kDate] = ' ';
    if (iso.size() == kShort) iso += ":00";
    const std::optional<std::uint32_t> seconds = ParseWallClock(iso);
    if (!seconds) return {};
    QString shown = QString::fromStdString(ShownWallClock(*seconds, cell.size() == kLong));
    if (between == '\n')
        if (const qsizetype space = shown.lastIndexOf(' '); space > 0) shown[space] = '\n';
    return shown;
}

QString DateTimeFieldFormat() {
    return QCoreApplication::translate("kelvo::time", kField);
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

// The one date-time form of what the window adds around the record view (its panel tabs, the
// Assessment panel, Compare, the Time Window Bar, the archive's dialogs): the record table's own
// form, in the window's language ("05/01/26 08:00:00"; German "05.01.26 08:00:00"). Fields that are
// typed into keep the year whole.
namespace kelvo {

std::string ShownWallClock(std::uint32_t seconds, bool withSeconds = true);
// Its pattern, for a chart's time labels.
std::string ShownWallClockPattern();
// A cell holding an ISO date-time ("2026-01-05 09:00" or with seconds, a space or a line break
// between date and time) in that form, the break kept, or an ISO day ("2026-01-05 Mon") as the
// form's date; empty when the cell is neither.
// `timeBelow`: the time under its date, whatever the cell had between them.
QString ShownIsoWallClock(std::string_view cell, bool timeBelow = false);
// The display format of a date-time field, in Qt's notation.
QString DateTimeFieldFormat();
// A logger's wall-clock time in a date-time field as it is: no zone, no daylight-saving shift;
// and back.
QDateTime WallClockField(std::uint32_t seconds);
std::uint32_t WallClockOfField(const QDateTime& field);

}  // namespace kelvo

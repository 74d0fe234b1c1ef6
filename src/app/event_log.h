// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace kelvo {

// What plug and go did, one time-stamped line per event, kept in
// $XDG_STATE_HOME/kelvo/plug-and-go.log so that a result seen for a moment can be read again.
QString EventLogPath();
// False when the line could not be kept (the caller still shows it).
bool AppendToEventLog(const QString& line);
// The last `lines` lines, oldest first.
QString ReadEventLog(int lines);

}  // namespace kelvo

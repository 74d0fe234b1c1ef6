// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include "link/protocol/download_engine.h"
#include "link/session/connection.h"

// The window's words for what the logger session reports, in the user's language. English is
// the texts' own.
namespace kelvo::words {

QString ScanFailure(const ConnectOutcome& outcome);
QString Clock(const ClockOutcome& outcome);
// The end of a download that did not complete.
// "User Break!", or "Download Error!" with the link's last outcome in words when it failed.
QString DownloadEnd(DownloadResult result, int linkResult);
QString LinkFault(int code);
QString NoRecords();
QString Capped(int records);
QString ConfirmDownload(int records);
QString StopQuestion();
QString Downloading();
// What follows a refusal for missing rights on `device`: how to get them.
QString PermissionHint(const QString& device);

}  // namespace kelvo::words

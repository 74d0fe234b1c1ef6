// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace kelvo {

// Commands the record view handles.
enum ViewCommandId : int {
    kCmdExport = 32795,
    kCmdCopyTrend = 32796,
    kCmdExportReport = 32797,
    kCmdPrint = 32798,
};

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace kelvo {

// Controls of the record view's form that the program refers to by id: the chart names itself
// in its notifications.
enum ViewControlId : int {
    kIdTrendChart = 711,
};

// Commands the record view handles.
enum ViewCommandId : int {
    kCmdExport = 32795,
    kCmdCopyTrend = 32796,
    kCmdExportReport = 32797,
    kCmdPrint = 32798,
};

}  // namespace kelvo

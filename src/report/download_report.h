// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "report.h"
#include "settings/settings.h"

namespace kelvo {

// The report plug and go and watch write beside a download: in the settings' unit, CO2 levels and
// activation energy, in `language` ("de" or English).
inline ReportRequest DownloadReportRequest(const AppSettings& settings,
                                           const std::string& language) {
    ReportRequest request;
    request.unit = settings.Unit;
    request.thresholds = settings.Co2Thresholds;
    request.activationOverR = settings.MktActivationK;
    request.language = language;
    return request;
}

}  // namespace kelvo

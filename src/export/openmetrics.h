// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "output_rows.h"

namespace kelvo {

// A history in the OpenMetrics text form, with timestamps, as Prometheus' promtool builds blocks
// from: a gauge family per channel (kelvo_temperature_celsius, kelvo_relative_humidity_percent,
// kelvo_dew_point_celsius, kelvo_co2_ppm), one series per logger, labelled as given. The format
// wants each family whole, so the rows are sorted into families as they come (the later ones
// wait in temporary files) and put together by Finish.
class OpenMetricsWriter {
public:
    OpenMetricsWriter(std::FILE* out,
                      const std::vector<std::pair<std::string, std::string>>& labels);
    ~OpenMetricsWriter();
    OpenMetricsWriter(const OpenMetricsWriter&) = delete;
    OpenMetricsWriter& operator=(const OpenMetricsWriter&) = delete;

    // A reading's row: its "time" field placed (an instant), its values under "temperature",
    // "humidity", "dew_point" and "co2"; a value that is null is left out. A row with no instant
    // is refused.
    Result Write(const OutputRow& row);
    // The families one after the other, and "# EOF"; a failure of a temporary file (a full temp
    // disk) is said.
    Result Finish();

    static constexpr int kFamilies = 4;

private:
    std::FILE* out_;
    std::string series_;  // {logger="…",…}
    std::array<std::FILE*, kFamilies> later_{};
    std::array<std::string, kFamilies> pending_;
    Result status_;
    void Flush(int family);
};

// A label value as OpenMetrics quotes it: backslash, double quote and line feed escaped.
std::string OpenMetricsLabel(const std::string& value);

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "archive_history.h"

#include <algorithm>

namespace kelvo {

// Turns archive spans into sample sets. SpanSamples converts one page; ReadHistory pulls pages
// from a HistoryReader until Next returns false, joins them into one set and gathers what they say
// about assumed settings. The first page supplies the header and download time, and the per-sample
// lists are extended together with the samples so that their indexes keep matching.
DisplaySampleSet SpanSamples(const ArchiveSpan& span) {
    DisplaySampleSet set;
    // The header's count has 16 bits, so 70000 records would be stated as 65535, while samples
    // still receives them all.
    set.header = {static_cast<std::uint16_t>(std::min<std::size_t>(span.records.size(), 0xFFFF)),
                  span.alarmPpm, span.intervalS, span.startTime};
    set.downloadTime = span.downloadTime;
    set.samples.reserve(span.records.size());
    for (const MeasurementRecord& r : span.records) set.samples.push_back(ToDisplaySample(r));
    set.intervals = span.intervals;
    set.alarms = span.alarms;
    if (span.instants) set.instants = span.places;
    return set;
}

Result ReadHistory(RecordArchive& archive, const std::string& logger, std::uint32_t from,
                   std::uint32_t to, ArchiveHistory& history) {
    history = {};
    DisplaySampleSet& samples = history.samples;
    HistoryReader reader(archive, logger, from, to);
    ArchiveSpan page;
    while (reader.Next(page)) {
        history.assumedRecords += page.assumedRecords;
        history.assumed |= page.assumed;
        // Each assumed interval is kept once, in order of first appearance: pages with 60, 300 and
        // then 300, 600 give 60, 300, 600.
        for (std::uint16_t interval : page.assumedIntervals)
            if (std::find(history.assumedIntervals.begin(), history.assumedIntervals.end(),
                          interval) == history.assumedIntervals.end())
                history.assumedIntervals.push_back(interval);
        if (samples.samples.empty()) {
            samples = SpanSamples(page);
            continue;
        }
        const DisplaySampleSet more = SpanSamples(page);
        samples.samples.insert(samples.samples.end(), more.samples.begin(), more.samples.end());
        samples.intervals.insert(samples.intervals.end(), more.intervals.begin(),
                                 more.intervals.end());
        samples.alarms.insert(samples.alarms.end(), more.alarms.begin(), more.alarms.end());
        samples.instants.insert(samples.instants.end(), more.instants.begin(), more.instants.end());
    }
    // Next also returns false on a failure. The pages joined so far then stay in history, with
    // alternatives still 0.
    if (!reader.Status()) return reader.Status();
    // The logger's alarm level is its newest setting.
    if (!samples.alarms.empty()) samples.header.co2AlarmPpm = samples.alarms.back();
    history.alternatives = reader.Alternatives();
    return Result::Ok();
}

}  // namespace kelvo

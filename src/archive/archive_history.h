// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record_archive.h"
#include "tables/display_samples.h"

namespace kelvo {

// A logger's history as the views and reports read it: page by page, or whole.

inline constexpr std::size_t kHistoryPageRecords = kMaxRecords;

// The samples of a span, each with its own download's interval and alarm value.
DisplaySampleSet SpanSamples(const ArchiveSpan& span);

// A logger's history between two times, page by page, in the order of its places (its instants
// where its zone is known).
class HistoryReader {
public:
    HistoryReader(RecordArchive& archive, std::string logger, std::uint32_t from, std::uint32_t to)
        : archive_(archive), logger_(std::move(logger)), from_(from), to_(to) {}
    // The next page; false at the end or after a failure (see Status).
    bool Next(ArchiveSpan& page) {
        if (done_) return false;
        status_ = archive_.Span(logger_, from_, to_, kHistoryPageRecords, page, after_);
        if (!status_ || page.records.empty()) return done_ = true, false;
        alternatives_ += page.alternatives;
        if (!page.more) done_ = true;
        after_ = page.places.back();
        return true;
    }
    const Result& Status() const { return status_; }
    long long Alternatives() const { return alternatives_; }

private:
    RecordArchive& archive_;
    std::string logger_;
    std::uint32_t from_, to_;
    std::int64_t after_ = kBeforeEveryPlace;
    bool done_ = false;
    Result status_;
    long long alternatives_ = 0;
};

// The whole history between two times in one set (the logger's alarm level its newest setting),
// with what the pages said of it.
struct ArchiveHistory {
    DisplaySampleSet samples;
    long long alternatives = 0;  // times that hold other readings too
    // Records from an earlier schema's archive that kept no settings (see ArchiveSpan).
    long long assumedRecords = 0;
    int assumed = 0;
    std::vector<std::uint16_t> assumedIntervals;
};
Result ReadHistory(RecordArchive& archive, const std::string& logger, std::uint32_t from,
                   std::uint32_t to, ArchiveHistory& history);

}  // namespace kelvo

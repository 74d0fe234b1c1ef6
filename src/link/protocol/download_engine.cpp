// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "download_engine.h"

#include <algorithm>
#include <cstdio>

#include "logger_commands.h"

namespace kelvo {

namespace {

// Downloads the logger's records block by block and keeps the progress figures shown meanwhile.
// RunTransfer guards Transfer, which splits the set's record count into blocks and, for each,
// reports progress, reads the records into the set and then looks for a stop request.
// PrepareRecordSet has to run first, because the loop takes its length from the set's header.
// ProgressState is where threads meet: its atomics carry the progress, the cancel flag and the
// answer to the stop question.
constexpr int kPacingBudgetMs = 3000;
constexpr int kMinPauseMs = 50;
constexpr int kMaxPauseMs = 800;
constexpr int kLastBlockPauseMs = 100;

int BlockCount(int count) {
    return (count + kMaxBlockRecords - 1) / kMaxBlockRecords;
}

}  // namespace

void ProgressState::SetProgress(int done, int count) {
    // The casts through 32 bits keep a negative count from spreading sign bits over the half that
    // holds `done`.
    progress_.store(static_cast<std::uint64_t>(static_cast<std::uint32_t>(done)) << 32 |
                    static_cast<std::uint32_t>(count));
}

Progress ProgressState::Now() const {
    const std::uint64_t word = progress_.load();
    return {static_cast<int>(word >> 32), static_cast<int>(word & 0xFFFFFFFFu)};
}

std::string ProgressState::Text() const {
    const Progress p = Now();
    return p.count > 0 ? ProgressText(p.done, p.count) : std::string();
}

int ProgressPercent(int done, int count) {
    // An empty download counts as finished, which also avoids dividing by zero; 15 of 200 gives
    // 7.5 + 0.5, so 8.
    if (count <= 0) return 100;
    // Single precision, rounded half up: the download tests pin the record each percent shows at.
    float percent = static_cast<float>(static_cast<double>(done) / count * 100.0 + 0.5);
    percent = std::clamp(percent, 1.0f, 100.0f);
    return static_cast<int>(percent);
}

std::string ProgressText(int done, int count) {
    char text[64];
    std::snprintf(text, sizeof text, "%d%%(%d/%d)", ProgressPercent(done, count), done, count);
    return text;
}

int BlockPauseMs(int blocks, bool lastBlock) {
    if (lastBlock) return kLastBlockPauseMs;
    // Spreads the budget over the blocks: 14 blocks give 3000 / 14 = 214 ms each, 3 blocks are
    // held to 800 and 60 or more to 50.
    return std::clamp(kPacingBudgetMs / std::max(blocks, 1), kMinPauseMs, kMaxPauseMs);
}

DownloadOffer OfferFor(const DeviceInfo& info) {
    if (info.recordCount == 0) return DownloadOffer::NoRecords;
    return info.recordCount > kMaxRecords ? DownloadOffer::Capped : DownloadOffer::All;
}

bool ProgressState::StopAnswered(bool& stop) const {
    // Loaded once, so `stop` and the return value describe the same answer; while there is none,
    // `stop` is set to false.
    const int answer = answer_.load();
    stop = answer == kStop;
    return answer == kStop || answer == kGoOn;
}

void PrepareRecordSet(RecordSet& set, const DeviceInfo& info, std::uint32_t downloadTime) {
    set.downloadTime = downloadTime;
    SetHeaderInfo(set, info);
    set.recordCount = std::min<std::uint16_t>(set.recordCount, kMaxRecords);
}

namespace {

DownloadResult Transfer(DownloadJob& job, DownloadHost& host, const std::atomic<bool>* abort) {
    SerialLink& link = *job.link;
    RecordSet& set = *job.records;
    const int count = std::min<int>(set.recordCount, kMaxRecords);
    const int blocks = BlockCount(count);
    host.TransferBegins(blocks);
    bool stop = false;
    int lastPercent = -1;
    for (int i = 0; i < blocks; ++i) {
        if (stop) return DownloadResult::UserBreak;
        if (abort && abort->load()) return DownloadResult::UserBreak;
        const bool lastBlock = i == blocks - 1;
        // A remainder of 0 means the last block is full: 200 records end with a block of 5, 30
        // records with one of 15.
        const int size =
            lastBlock && count % kMaxBlockRecords ? count % kMaxBlockRecords : kMaxBlockRecords;
        const int start = kMaxBlockRecords * i;
        const int done = start + size;
        const int percent = ProgressPercent(done, count);
        host.SetProgress(done, count);
        if (percent != lastPercent || lastBlock) {
            host.BlockBegins(i + 1);
            lastPercent = percent;
            host.Pause(BlockPauseMs(blocks, lastBlock));
        }
        // One immediate retry: a single bad frame on a long cable should not end a download.
        LinkResult read = LoadRecordBlock(link, size, start, set);
        if (read != LinkResult::Ok) read = LoadRecordBlock(link, size, start, set);
        job.lastLinkResult = LinkCode(read);
        if (read != LinkResult::Ok) {
            // The owner pulled the line away: an end it asked for, not a fault of the logger.
            return abort && abort->load() ? DownloadResult::UserBreak : DownloadResult::Error;
        }
        if (i == 0) set.startTime = static_cast<std::uint32_t>(set.records[0].time);
        if (host.CancelRequested()) {
            if (host.ConfirmStop())
                stop = true;
            else
                host.ClearCancel();
        }
    }
    // A stop confirmed after the last block never reaches the check at the loop's top, yet still
    // ends as a user break.
    return stop ? DownloadResult::UserBreak : DownloadResult::Complete;
}

}  // namespace

DownloadResult RunTransfer(DownloadJob& job, DownloadHost& host, const std::atomic<bool>* abort) {
    // Set first, so an error without an exchange, such as a job with no link, leaves Ok as the
    // link result.
    job.lastLinkResult = LinkCode(LinkResult::Ok);
    try {
        if (job.link && job.records) return Transfer(job, host, abort);
    } catch (...) {
        // Whatever went wrong, the owner must get its end or the window stays locked.
    }
    return DownloadResult::Error;
}

}  // namespace kelvo

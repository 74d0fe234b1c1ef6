/*
 * Downloads the logger's records block by block and keeps the user interface informed.
 * ConfirmDownload and PrepareRecordSet come first, because the transfer takes its record count
 * from the prepared set. RunTransfer then wraps the block loop between a start and a finish
 * notification, and DownloadWorker runs it on a thread of its own. Progress text crosses between
 * threads under a mutex; warnings, questions and cancel requests go through DownloadHost.
 */
#include "download_engine.h"

#include <algorithm>
#include <cstdio>

#include "logger_commands.h"

namespace kelvo {

namespace {

constexpr int kPacingBudgetMs = 3000;
constexpr int kMinPauseMs = 50;
constexpr int kMaxPauseMs = 800;
constexpr int kLastBlockPauseMs = 100;

// Rounds up so that a partial block counts: with blocks of 15, 200 records give 214 / 15 = 14, and
// 0 records give 0.
int BlockCount(int count) {
    return (count + kMaxBlockRecords - 1) / kMaxBlockRecords;
}

}  // namespace

void ProgressState::SetText(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = text;
}

// Returns a copy made under the lock, so the reader never holds a string that SetText is changing.
std::string ProgressState::Text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
}

int ProgressPercent(int done, int count) {
    if (count <= 0) return 100;
    // Single precision, as the logger's users have always seen the figures rounded.
    float percent = static_cast<float>(static_cast<double>(done) / count * 100.0 + 0.5);
    // Keeps the start of a long download from showing 0%: 15 of 20000 comes to 0.575 and is raised
    // to 1.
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
    // Shares the budget among the blocks within limits: 14 blocks pause 214 ms each, 3 blocks are
    // held to 800 and 100 blocks are raised to 50.
    return std::clamp(kPacingBudgetMs / std::max(blocks, 1), kMinPauseMs, kMaxPauseMs);
}

bool ConfirmDownload(const DeviceInfo& info, UserPrompts& prompts) {
    const int n = info.recordCount;
    if (n == 0) {
        prompts.ShowWarning(kNoRecordsText);
        return false;
    }
    if (n > kMaxRecords) {
        prompts.ShowInformation("The logger holds " + std::to_string(n) +
                                " records; only the first " + std::to_string(kMaxRecords) +
                                " can be downloaded.");
    }
    return prompts.AskOkCancel("Total " + std::to_string(n) +
                               " Records.\nAre you sure to download data?");
}

void PrepareRecordSet(RecordSet& set, const DeviceInfo& info, std::uint32_t downloadTime) {
    set.downloadTime = downloadTime;
    SetHeaderInfo(set, info);
    // The cap comes after SetHeaderInfo so that it applies to the count that call leaves in the
    // set.
    set.recordCount = std::min<std::uint16_t>(set.recordCount, kMaxRecords);
}

namespace {

int Transfer(SerialLink& link, RecordSet& set, DownloadHost& host, int* lastLinkResult) {
    const int count = std::min<int>(set.recordCount, kMaxRecords);
    const int blocks = BlockCount(count);
    host.PostDownloadNotify(kNotifyTransferBegins, blocks);
    bool stop = false;
    int lastPercent = -1;
    for (int i = 0; i < blocks; ++i) {
        // An accepted stop takes effect here, before the next block is requested.
        if (stop) {
            host.ShowWarning(kUserBreakText);
            return kDownloadUserBreak;
        }
        const bool lastBlock = i == blocks - 1;
        // A remainder of 0 means that the last block is full: 200 records end with a block of 5,
        // 195 with one of 15.
        const int size =
            lastBlock && count % kMaxBlockRecords ? count % kMaxBlockRecords : kMaxBlockRecords;
        const int start = kMaxBlockRecords * i;
        const int done = start + size;
        const int percent = ProgressPercent(done, count);
        host.SetProgressText(ProgressText(done, count));
        // Notifies and pauses only when the shown percentage moves, so a download of many blocks
        // is not slowed at each one. Starting from -1 makes the first block count as a change.
        if (percent != lastPercent || lastBlock) {
            host.PostDownloadNotify(kNotifyBlockBegins, i + 1);
            lastPercent = percent;
            host.Pause(BlockPauseMs(blocks, lastBlock));
        }
        // One immediate retry: a single bad frame on a long cable should not end a download.
        if (!LoadRecordBlock(link, size, start, set, lastLinkResult) &&
            !LoadRecordBlock(link, size, start, set, lastLinkResult)) {
            host.ShowWarning(kDownloadErrorText);
            return kDownloadError;
        }
        if (i == 0) set.startTime = static_cast<std::uint32_t>(set.records[0].time);
        if (host.CancelRequested()) {
            // Declining clears the request; otherwise the question would return after every block.
            if (host.AskOkCancel(kStopQuestionText))
                stop = true;
            else
                host.ClearCancel();
        }
    }
    // Reached when the stop was accepted after the last block, which the test at the top of the
    // loop no longer sees.
    if (stop) {
        host.ShowWarning(kUserBreakText);
        return kDownloadUserBreak;
    }
    return kDownloadComplete;
}

}  // namespace

int RunTransfer(SerialLink& link, RecordSet& set, DownloadHost& host, int* lastLinkResult) {
    int result = kDownloadError;
    try {
        host.PostDownloadNotify(kNotifyStarted, 1);
        result = Transfer(link, set, host, lastLinkResult);
    } catch (...) {
        // Whatever went wrong, the window must get its end message or it stays locked.
        result = kDownloadError;
    }
    host.PostDownloadNotify(kNotifyFinished, result);
    return result;
}

void DownloadWorker::Start(SerialLink& link, RecordSet& set, DownloadHost& host,
                           int* lastLinkResult) {
    // Assigning to a std::thread that is still joinable terminates the program, so an earlier
    // transfer is waited for first.
    Join();
    // The thread holds references to the link, set and host and a raw pointer to the result, so
    // all of them must outlive the transfer, up to Join.
    thread_ = std::thread(
        [&link, &set, &host, lastLinkResult] { RunTransfer(link, set, host, lastLinkResult); });
}

void DownloadWorker::Join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace kelvo

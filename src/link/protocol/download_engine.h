// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/record_set.h"
#include "serial_link.h"

namespace kelvo {

// How a transfer ended.
enum class DownloadResult {
    Complete,
    Error,      // the line failed (the job's last link result says how)
    UserBreak,  // the user stopped it, or its owner went away
};

// Everything the transfer needs from outside. Called on the transfer's thread; none of it may
// wait for a person without a way out.
class DownloadHost {
public:
    virtual ~DownloadHost() = default;
    // Both must reach the user interface in the order they were called.
    virtual void TransferBegins(int blocks) = 0;
    // `block` counts from 1; told only when the shown percentage moves, and for the last block.
    virtual void BlockBegins(int block) = 0;
    // `done` of `count` records read; each host shows it in its own way.
    virtual void SetProgress(int done, int count) = 0;
    virtual bool CancelRequested() = 0;
    virtual void ClearCancel() = 0;
    // The user asked to stop: true to stop, false to go on. The transfer holds while the user's
    // side decides; a host that waits for the answer waits in steps an abort can end.
    virtual bool ConfirmStop() = 0;
    // A pause that cannot fail: returns after `ms`, or sooner when the transfer is aborted.
    virtual void Pause(int ms) = 0;
};

// Progress as the worker reports it: records done of a count. Both travel in one atomic word, so
// a reader never sees the count of one block with the progress of another.
struct Progress {
    int done = 0;
    int count = 0;  // 0: nothing reported yet
};

// The progress dialog's shared state: the cancel flag the user raises and the worker clears, and
// the progress the worker writes and the window or terminal shows.
class ProgressState {
public:
    void RequestCancel() { cancel_.store(1); }
    bool CancelRequested() const { return cancel_.load() != 0; }
    void ClearCancel() { cancel_.store(0); }
    // The question "stop?" and its answer, raised by whoever asks it.
    void AskStop() { answer_.store(kAsking); }
    void AnswerStop(bool stop) { answer_.store(stop ? kStop : kGoOn); }
    bool StopAsked() const { return answer_.load() == kAsking; }
    bool StopAnswered(bool& stop) const;
    void SetProgress(int done, int count);
    void Reset() { SetProgress(0, 0); }
    Progress Now() const;
    // "8%(15/200)", or "" before the first block.
    std::string Text() const;

private:
    static constexpr int kNone = 0, kAsking = 1, kStop = 2, kGoOn = 3;
    std::atomic<int> cancel_{0};
    std::atomic<int> answer_{kNone};
    std::atomic<std::uint64_t> progress_{0};
};

// Whole-number percentage shown for `done` of `count` records (1..100).
int ProgressPercent(int done, int count);
// "8%(15/200)"
std::string ProgressText(int done, int count);
// Length of the pause before a block whose percentage changed.
int BlockPauseMs(int blocks, bool lastBlock);

// What a logger's record count allows: nothing, all of them, or the first kMaxRecords.
enum class DownloadOffer { NoRecords, All, Capped };
DownloadOffer OfferFor(const DeviceInfo& info);

// Readies the set for a download: download time, header from the logger's information, the
// record count capped at what the set can hold.
void PrepareRecordSet(RecordSet& set, const DeviceInfo& info, std::uint32_t downloadTime);

// A download in flight, owned by the transfer while it runs: the record set it fills, the port it
// has on lease (nobody else touches it until the job is handed back) and its results.
struct DownloadJob {
    SerialLink* link = nullptr;
    std::shared_ptr<RecordSet> records;  // header prepared by PrepareRecordSet
    int lastLinkResult = 0;              // LinkCode of the last exchange
};

// Reads every record the set's header counts, in blocks of 15, into the job's set, and always
// returns, whatever the line or the host does. A raised `abort` stops at the next block without
// a question (the owner is going away).
DownloadResult RunTransfer(DownloadJob& job, DownloadHost& host,
                           const std::atomic<bool>* abort = nullptr);

}  // namespace kelvo

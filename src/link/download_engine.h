#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "core/record_set.h"
#include "prompts.h"
#include "serial_link.h"

namespace kelvo {

// DownloadNotify codes (the first value of a notification) and results (the second value of the
// final one).
enum DownloadNotifyCode : int {
    kNotifyStarted = 0,         // value 1
    kNotifyTransferBegins = 1,  // value: number of blocks
    kNotifyBlockBegins = 2,     // value: block number, from 1
    kNotifyFinished = 3,        // value: DownloadResult
};

enum DownloadResult : int {
    kDownloadComplete = 1,
    kDownloadError = 2,
    kDownloadUserBreak = 3,
};

inline constexpr const char* kDownloadErrorText = "Download Error!";
inline constexpr const char* kUserBreakText = "User Break!";
inline constexpr const char* kStopQuestionText = "Do you want to stop downloading records?";
inline constexpr const char* kNoRecordsText = "No data record,you cannot download!";
inline constexpr const char* kDownloadingText = "Downloading, please wait...";

// Everything the transfer needs from outside. Called on the worker thread.
class DownloadHost {
public:
    virtual ~DownloadHost() = default;
    // Notifications must reach the user interface in the order they were posted.
    virtual void PostDownloadNotify(int code, int value) = 0;
    // `done` of `count` records read; each host shows it in its own way.
    virtual void SetProgress(int done, int count) = 0;
    virtual void ShowWarning(const std::string& text) = 0;
    virtual bool AskOkCancel(const std::string& text) = 0;  // true for OK
    virtual bool CancelRequested() = 0;
    virtual void ClearCancel() = 0;
    // A pause that cannot fail: returns after `ms`, whatever happens.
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
    void SetProgress(int done, int count);
    void Reset() { SetProgress(0, 0); }
    Progress Now() const;
    // "8%(15/200)", or "" before the first block.
    std::string Text() const;

private:
    std::atomic<int> cancel_{0};
    std::atomic<std::uint64_t> progress_{0};
};

// Whole-number percentage shown for `done` of `count` records (1..100).
int ProgressPercent(int done, int count);
// "8%(15/200)"
std::string ProgressText(int done, int count);
// Length of the pause before a block whose percentage changed.
int BlockPauseMs(int blocks, bool lastBlock);

// Asks the user to confirm a download of the logger's records; false when there is nothing to
// download or the user declines. A logger holding more than a record set can take is announced.
bool ConfirmDownload(const DeviceInfo& info, UserPrompts& prompts);

// Readies the set for a download: download time, header from the logger's information, the
// record count capped at what the set can hold.
void PrepareRecordSet(RecordSet& set, const DeviceInfo& info, std::uint32_t downloadTime);

// A download in flight, owned by the transfer while it runs: the record set it fills, the port it
// has on lease (nobody else touches it until the job is handed back) and its results.
struct DownloadJob {
    SerialLink* link = nullptr;
    std::unique_ptr<RecordSet> records;  // header prepared by PrepareRecordSet
    int lastLinkResult = 0;
    int result = kDownloadError;
};

// Reads every record the set's header counts, in blocks of 15, into the job's set. Always posts
// exactly one kNotifyFinished, as its last act, and returns the same result. A raised `abort`
// stops at the next block without a question or a message (the window is going away).
int RunTransfer(DownloadJob& job, DownloadHost& host, const std::atomic<bool>* abort = nullptr);

// The transfer on its own thread. The job goes in with Start and comes back with Finish, after
// the final notification.
class DownloadWorker {
public:
    DownloadWorker() = default;
    DownloadWorker(const DownloadWorker&) = delete;
    DownloadWorker& operator=(const DownloadWorker&) = delete;
    ~DownloadWorker();  // raises the abort flag, then joins
    void Start(std::unique_ptr<DownloadJob> job, DownloadHost& host);
    // Waits for the transfer and hands the job back; none when no job was started.
    std::unique_ptr<DownloadJob> Finish();

private:
    std::thread thread_;
    std::unique_ptr<DownloadJob> job_;
    std::atomic<bool> abort_{false};
};

}  // namespace kelvo

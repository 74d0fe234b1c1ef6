#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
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
    virtual void SetProgressText(const std::string& text) = 0;
    virtual void ShowWarning(const std::string& text) = 0;
    virtual bool AskOkCancel(const std::string& text) = 0;  // true for OK
    virtual bool CancelRequested() = 0;
    virtual void ClearCancel() = 0;
    // A pause that cannot fail: returns after `ms`, whatever happens.
    virtual void Pause(int ms) = 0;
};

// The progress dialog's shared state: the cancel flag the user raises and the worker clears, and
// the progress text the worker writes and the window paints.
class ProgressState {
public:
    void RequestCancel() { cancel_.store(1); }
    bool CancelRequested() const { return cancel_.load() != 0; }
    void ClearCancel() { cancel_.store(0); }
    void SetText(const std::string& text);
    std::string Text() const;

private:
    std::atomic<int> cancel_{0};
    mutable std::mutex mutex_;
    std::string text_;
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

// Reads every record the set's header counts, in blocks of 15, into the set. Always posts exactly
// one kNotifyFinished, as its last act, and returns the same result.
int RunTransfer(SerialLink& link, RecordSet& set, DownloadHost& host, int* lastLinkResult);

// The transfer on its own thread.
class DownloadWorker {
public:
    ~DownloadWorker() { Join(); }
    void Start(SerialLink& link, RecordSet& set, DownloadHost& host, int* lastLinkResult);
    void Join();

private:
    std::thread thread_;
};

}  // namespace kelvo

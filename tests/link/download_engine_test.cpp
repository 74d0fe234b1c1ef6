#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "link/download_engine.h"
#include "link/frame.h"
#include "link/logger_commands.h"
#include "support/fake_links.h"
#include "support/fake_view_host.h"

namespace kelvo {
namespace {

using test::SimulatorLink;

// Records what the transfer asks of the window; answers its questions from a script.
class RecordingHost : public DownloadHost {
public:
    void PostDownloadNotify(int code, int value) override { notes.push_back({code, value}); }
    void SetProgress(int done, int count) override {
        texts.push_back(ProgressText(done, count));
        if (cancelAtText == static_cast<int>(texts.size())) cancel = true;
    }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    bool AskOkCancel(const std::string& text) override {
        questions.push_back(text);
        if (throwOnAsk) throw std::runtime_error("window gone");
        const bool answer = answers.empty() ? false : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return answer;
    }
    bool CancelRequested() override { return cancel; }
    void ClearCancel() override {
        cancel = false;
        ++clears;
    }
    void Pause(int ms) override { pauses.push_back(ms); }

    int Finals() const {
        int n = 0;
        for (const auto& [code, value] : notes) n += code == kNotifyFinished ? 1 : 0;
        return n;
    }

    std::vector<std::pair<int, int>> notes;
    std::vector<std::string> texts, warnings, questions;
    std::vector<int> pauses;
    std::vector<bool> answers;
    bool cancel = false;
    int cancelAtText = 0;  // raise the cancel flag while this block (1-based) is read
    int clears = 0;
    bool throwOnAsk = false;
};

SimOptions Logger(int records, std::vector<std::string> faults = {}) {
    SimOptions o;
    o.records = records;
    for (const auto& text : faults) {
        SimFault f{};
        ParseSimFault(text, f);
        o.faults.push_back(f);
    }
    return o;
}

struct Download {
    explicit Download(SimOptions options) : link(options) {
        set = std::make_unique<RecordSet>();
        DeviceInfo info{};
        EXPECT_GE(ReadDeviceInfo(link, info), 0);
        PrepareRecordSet(*set, info, 1700000000);
        link.requests.clear();
    }
    int Run() {
        DownloadJob job{&link, std::move(set)};
        const int result = RunTransfer(job, host);
        set = std::move(job.records);
        lastLinkResult = job.lastLinkResult;
        return result;
    }

    SimulatorLink link;
    std::unique_ptr<RecordSet> set;
    RecordingHost host;
    int lastLinkResult = 0;
};

TEST(DownloadEngine, BlocksTextsAndPauses) {
    struct Case {
        int records;
        int blocks;
        std::string firstText, lastText;
        int lastBlockSize;
        std::vector<int> pauses;
    } cases[] = {
        {200,
         14,
         "8%(15/200)",
         "100%(200/200)",
         5,
         {214, 214, 214, 214, 214, 214, 214, 214, 214, 214, 214, 214, 214, 100}},
        {15, 1, "100%(15/15)", "100%(15/15)", 15, {100}},
        {16, 2, "94%(15/16)", "100%(16/16)", 1, {800, 100}},
        {1, 1, "100%(1/1)", "100%(1/1)", 1, {100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        Download d(Logger(c.records));
        EXPECT_EQ(d.Run(), kDownloadComplete);
        ASSERT_EQ(d.host.texts.size(), static_cast<std::size_t>(c.blocks));
        EXPECT_EQ(d.host.texts.front(), c.firstText);
        EXPECT_EQ(d.host.texts.back(), c.lastText);
        EXPECT_EQ(d.host.pauses, c.pauses);
        EXPECT_EQ(d.link.requests.back()[6], c.lastBlockSize);
        EXPECT_EQ(d.host.notes.front(), std::make_pair(int{kNotifyStarted}, 1));
        EXPECT_EQ(d.host.notes[1], std::make_pair(int{kNotifyTransferBegins}, c.blocks));
        EXPECT_EQ(d.host.notes.back(),
                  std::make_pair(int{kNotifyFinished}, int{kDownloadComplete}));
        EXPECT_TRUE(d.host.warnings.empty());
        for (int i = 0; i < c.records; ++i)
            ASSERT_EQ(d.set->records[i].co2, d.link.logger.RecordCo2(i)) << i;
        EXPECT_EQ(std::uint32_t{d.set->startTime}, d.link.logger.RecordTime(0));
    }
}

// A full logger pauses only when the whole percentage moves: 100 short pauses and the last one.
TEST(DownloadEngine, FullLoggerPausesRarely) {
    Download d(Logger(20000));
    EXPECT_EQ(d.Run(), kDownloadComplete);
    EXPECT_EQ(d.link.requests.size(), 1334u);
    std::vector<int> expected(100, 50);
    expected.push_back(100);
    EXPECT_EQ(d.host.pauses, expected);
    int blockNotes = 0;
    for (const auto& [code, value] : d.host.notes) blockNotes += code == kNotifyBlockBegins ? 1 : 0;
    EXPECT_EQ(blockNotes, 101);
}

TEST(DownloadEngine, OneImmediateRetry) {
    struct Case {
        const char* fault;
        int result;
        std::vector<std::string> warnings;
        int requests;
        int lastLinkResult;
    } cases[] = {
        {"crc-once@0", kDownloadComplete, {}, 3, 0},
        {"crc-once@15", kDownloadComplete, {}, 3, 0},
        {"crc-always@15",
         kDownloadError,
         {"Download Error!"},
         3,
         LinkCode(LinkResult::BadChecksum)},
        {"silent@0", kDownloadError, {"Download Error!"}, 2, LinkCode(LinkResult::ShortReply)},
        {"hangup@1", kDownloadError, {"Download Error!"}, 2, LinkCode(LinkResult::WriteFailed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Download d(Logger(30, {c.fault}));
        EXPECT_EQ(d.Run(), c.result);
        EXPECT_EQ(d.host.warnings, c.warnings);
        EXPECT_EQ(static_cast<int>(d.link.requests.size()), c.requests);
        EXPECT_EQ(d.lastLinkResult, c.lastLinkResult);
        EXPECT_EQ(d.host.Finals(), 1);
        EXPECT_EQ(d.host.notes.back(), std::make_pair(int{kNotifyFinished}, c.result));
    }
}

TEST(DownloadEngine, CancelConfirmedDuringTheLastBlockStillBreaks) {
    Download d(Logger(200));
    d.host.cancelAtText = 14;
    d.host.answers = {true};
    EXPECT_EQ(d.Run(), kDownloadUserBreak);
    EXPECT_EQ(d.host.questions,
              std::vector<std::string>{"Do you want to stop downloading records?"});
    EXPECT_EQ(d.host.warnings, std::vector<std::string>{"User Break!"});
    EXPECT_EQ(d.link.requests.size(), 14u) << "every record arrived";
    EXPECT_EQ(d.host.notes.back(), std::make_pair(int{kNotifyFinished}, int{kDownloadUserBreak}));
    EXPECT_EQ(d.host.Finals(), 1);
}

TEST(DownloadEngine, CancelConfirmedMidwayStopsBeforeTheNextBlock) {
    Download d(Logger(200));
    d.host.cancelAtText = 3;
    d.host.answers = {true};
    EXPECT_EQ(d.Run(), kDownloadUserBreak);
    EXPECT_EQ(d.link.requests.size(), 3u);
    EXPECT_EQ(d.host.warnings, std::vector<std::string>{"User Break!"});
}

TEST(DownloadEngine, CancelAnsweredWithCancelGoesOnAndAsksAgain) {
    Download d(Logger(200));
    d.host.cancelAtText = 2;
    d.host.answers = {false};
    EXPECT_EQ(d.Run(), kDownloadComplete);
    EXPECT_EQ(d.host.questions.size(), 1u);
    EXPECT_EQ(d.host.clears, 1);
    EXPECT_FALSE(d.host.cancel);
    EXPECT_TRUE(d.host.warnings.empty());

    Download twice(Logger(200));
    twice.host.cancel = true;  // pressed before the first block, and again after it was cleared
    twice.host.cancelAtText = 5;
    twice.host.answers = {false, false};
    EXPECT_EQ(twice.Run(), kDownloadComplete);
    EXPECT_EQ(twice.host.questions.size(), 2u);
}

TEST(DownloadEngine, AFailingWindowStillGetsTheEndMessage) {
    Download d(Logger(200));
    d.host.cancel = true;
    d.host.throwOnAsk = true;
    EXPECT_EQ(d.Run(), kDownloadError);
    EXPECT_EQ(d.host.Finals(), 1);
    EXPECT_EQ(d.host.notes.back(), std::make_pair(int{kNotifyFinished}, int{kDownloadError}));
}

TEST(DownloadEngine, RunsOnAWorkerThread) {
    Download d(Logger(45));
    DownloadWorker worker;
    worker.Start(std::make_unique<DownloadJob>(DownloadJob{&d.link, std::move(d.set)}), d.host);
    const auto job = worker.Finish();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->result, kDownloadComplete);
    EXPECT_EQ(job->records->records[44].co2, d.link.logger.RecordCo2(44));
    EXPECT_EQ(d.host.notes.back(), std::make_pair(int{kNotifyFinished}, int{kDownloadComplete}));
}

// A worker that goes away mid-transfer (the window closing) stops it at the next block: no
// question, no message, one final notification, and no wait for the rest of the records.
TEST(DownloadEngine, DestroyedWorkerStopsItsTransfer) {
    class SlowHost : public RecordingHost {
    public:
        void Pause(int) override { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }
    };
    Download d(Logger(20000));
    SlowHost host;
    const auto start = std::chrono::steady_clock::now();
    {
        DownloadWorker worker;
        worker.Start(std::make_unique<DownloadJob>(DownloadJob{&d.link, std::move(d.set)}), host);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 4.0) << "the whole transfer would take 6 s of pauses";
    EXPECT_EQ(host.Finals(), 1);
    EXPECT_EQ(host.notes.back(), std::make_pair(int{kNotifyFinished}, int{kDownloadUserBreak}));
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(host.warnings.empty());
}

TEST(DownloadEngine, Confirmation) {
    struct Case {
        std::uint16_t count;
        bool answer;
        bool confirmed;
        std::vector<std::string> said;
    } cases[] = {
        {0, true, false, {"warning: No data record,you cannot download!"}},
        {200, true, true, {"question: Total 200 Records.\nAre you sure to download data?"}},
        {200, false, false, {"question: Total 200 Records.\nAre you sure to download data?"}},
        {25000,
         true,
         true,
         {"information: The logger holds 25000 records; only the first 20000 can be downloaded.",
          "question: Total 25000 Records.\nAre you sure to download data?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        test::ScriptedPrompts prompts;
        prompts.answers = {c.answer};
        EXPECT_EQ(ConfirmDownload(DeviceInfo{c.count, 1000, 60, 0}, prompts), c.confirmed);
        EXPECT_EQ(prompts.said, c.said);
    }
}

TEST(DownloadEngine, OversizedLoggerDownloadsTheFirst20000) {
    Download d(Logger(25000));
    EXPECT_EQ(d.set->recordCount, 20000);
    EXPECT_EQ(d.Run(), kDownloadComplete);
    EXPECT_EQ(d.host.texts.back(), "100%(20000/20000)");
    EXPECT_EQ(d.set->records[19999].co2, d.link.logger.RecordCo2(19999));
}

TEST(DownloadEngine, PrepareCopiesTheHeader) {
    auto set = std::make_unique<RecordSet>();
    PrepareRecordSet(*set, DeviceInfo{300, 1000, 60, 12345}, 1700000000);
    EXPECT_EQ(set->downloadTime, 1700000000u);
    EXPECT_EQ(set->recordCount, 300);
    EXPECT_EQ(set->co2AlarmPpm, 1000);
    EXPECT_EQ(set->recordIntervalS, 60);
    EXPECT_EQ(std::uint32_t{set->startTime}, 12345u);
}

TEST(ProgressState, FlagAndText) {
    ProgressState state;
    EXPECT_FALSE(state.CancelRequested());
    state.RequestCancel();
    state.RequestCancel();
    EXPECT_TRUE(state.CancelRequested());
    state.ClearCancel();
    EXPECT_FALSE(state.CancelRequested());
    EXPECT_EQ(state.Text(), "");
    state.SetProgress(15, 200);
    EXPECT_EQ(state.Text(), "8%(15/200)");
}

}  // namespace
}  // namespace kelvo

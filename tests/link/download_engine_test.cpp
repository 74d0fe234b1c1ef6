// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "link/protocol/download_engine.h"
#include "link/protocol/frame.h"
#include "link/protocol/logger_commands.h"
#include "support/fake_links.h"

namespace kelvo {
namespace {

using test::SimulatorLink;

// Records what the transfer asks of the window; answers its questions from a script.
class RecordingHost : public DownloadHost {
public:
    // Both kinds of note share one list, so a test can check that the transfer is announced before
    // its first block.
    void TransferBegins(int blocks) override { notes.push_back({"transfer", blocks}); }
    void BlockBegins(int block) override { notes.push_back({"block", block}); }
    void SetProgress(int done, int count) override {
        texts.push_back(ProgressText(done, count));
        // The size is compared after the text is added, so 3 raises the flag at the third text.
        // That block is still read, and the question comes after it.
        if (cancelAtText == static_cast<int>(texts.size())) cancel = true;
    }
    bool ConfirmStop() override {
        questions.push_back("stop?");
        if (throwOnAsk) throw std::runtime_error("window gone");
        // True means stop. Answers are used up from the front, and an empty script means go on.
        const bool answer = answers.empty() ? false : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return answer;
    }
    bool CancelRequested() override { return cancel; }
    void ClearCancel() override {
        cancel = false;
        ++clears;
    }
    // Noted instead of slept, so the tests run at full speed and can compare the exact waits.
    void Pause(int ms) override { pauses.push_back(ms); }

    std::vector<std::pair<std::string, int>> notes;
    std::vector<std::string> texts, questions;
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
        // A fault is written as text, such as "crc-once@15", and parsed into the simulator's own
        // form.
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
        // The information request made above is dropped, so the request counts in the tests cover
        // the transfer alone.
        link.requests.clear();
    }
    DownloadResult Run() {
        DownloadJob job{&link, set};
        const DownloadResult result = RunTransfer(job, host);
        // The job ends with this call, so its last link result is copied out for the test to read.
        lastLinkResult = job.lastLinkResult;
        return result;
    }

    SimulatorLink link;
    std::shared_ptr<RecordSet> set;
    RecordingHost host;
    int lastLinkResult = 0;
};

TEST(DownloadEngine, BlocksTextsAndPauses) {
    // A block holds up to 15 records: 200 records make 13 full blocks (195) and one of 5.
    // Percentages are rounded to the nearest whole: 15/200 is 7.5 and shows as 8%, 15/16 is 93.75
    // and shows as 94%. The last block is followed by a pause of 100; the pauses before it get
    // shorter as the number of blocks grows.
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
        EXPECT_EQ(d.Run(), DownloadResult::Complete);
        ASSERT_EQ(d.host.texts.size(), static_cast<std::size_t>(c.blocks));
        EXPECT_EQ(d.host.texts.front(), c.firstText);
        EXPECT_EQ(d.host.texts.back(), c.lastText);
        EXPECT_EQ(d.host.pauses, c.pauses);
        // Byte 6 of a record request is the number of records asked for, so the last block must
        // ask for just the remainder.
        EXPECT_EQ(d.link.requests.back()[6], c.lastBlockSize);
        EXPECT_EQ(d.host.notes.front(), std::make_pair(std::string("transfer"), c.blocks));
        EXPECT_EQ(d.host.notes.back(), std::make_pair(std::string("block"), c.blocks));
        for (int i = 0; i < c.records; ++i)
            ASSERT_EQ(d.set->records[i].co2, d.link.logger.RecordCo2(i)) << i;
        // The set was prepared from an info whose start time is zero and which ReadDeviceInfo
        // leaves alone, so the transfer itself has to take this from the first record. The braces
        // make a plain copy, since EXPECT_EQ binds its arguments by reference.
        EXPECT_EQ(std::uint32_t{d.set->startTime}, d.link.logger.RecordTime(0));
    }
}

// A full logger pauses only when the whole percentage moves: 100 short pauses and the last one.
TEST(DownloadEngine, FullLoggerPausesRarely) {
    Download d(Logger(20000));
    EXPECT_EQ(d.Run(), DownloadResult::Complete);
    // 1333 full blocks cover 19995 records, and one more fetches the last 5.
    EXPECT_EQ(d.link.requests.size(), 1334u);
    std::vector<int> expected(100, 50);
    expected.push_back(100);
    EXPECT_EQ(d.host.pauses, expected);
    int blockNotes = 0;
    for (const auto& [kind, value] : d.host.notes) blockNotes += kind == "block" ? 1 : 0;
    // Block notes are as sparse as the pauses, so the window is not told of each of the 1334
    // blocks.
    EXPECT_EQ(blockNotes, 101);
}

TEST(DownloadEngine, OneImmediateRetry) {
    // Thirty records make two blocks, starting at records 0 and 15. One bad checksum costs one
    // extra request, 3 in all. A lasting fault at 15 also gives 3: the first block, then two tries
    // at the second. Silence at 0 ends after the two tries at the first block.
    struct Case {
        const char* fault;
        DownloadResult result;
        int requests;
        int lastLinkResult;
    } cases[] = {
        {"crc-once@0", DownloadResult::Complete, 3, 0},
        {"crc-once@15", DownloadResult::Complete, 3, 0},
        {"crc-always@15", DownloadResult::Error, 3, LinkCode(LinkResult::BadChecksum)},
        {"silent@0", DownloadResult::Error, 2, LinkCode(LinkResult::ShortReply)},
        {"hangup@1", DownloadResult::Error, 2, LinkCode(LinkResult::WriteFailed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Download d(Logger(30, {c.fault}));
        EXPECT_EQ(d.Run(), c.result);
        EXPECT_EQ(static_cast<int>(d.link.requests.size()), c.requests);
        // A retry that succeeds wipes the earlier failure, so a completed download ends with 0.
        EXPECT_EQ(d.lastLinkResult, c.lastLinkResult);
    }
}

TEST(DownloadEngine, CancelConfirmedDuringTheLastBlockStillBreaks) {
    Download d(Logger(200));
    // Block 14 is the last one for 200 records, so the question comes when nothing is left to
    // fetch, and the answer still counts.
    d.host.cancelAtText = 14;
    d.host.answers = {true};
    EXPECT_EQ(d.Run(), DownloadResult::UserBreak);
    EXPECT_EQ(d.host.questions, std::vector<std::string>{"stop?"});
    EXPECT_EQ(d.link.requests.size(), 14u) << "every record arrived";
}

TEST(DownloadEngine, CancelConfirmedMidwayStopsBeforeTheNextBlock) {
    Download d(Logger(200));
    d.host.cancelAtText = 3;
    d.host.answers = {true};
    EXPECT_EQ(d.Run(), DownloadResult::UserBreak);
    EXPECT_EQ(d.link.requests.size(), 3u);
}

TEST(DownloadEngine, CancelAnsweredWithCancelGoesOnAndAsksAgain) {
    Download d(Logger(200));
    d.host.cancelAtText = 2;
    d.host.answers = {false};
    EXPECT_EQ(d.Run(), DownloadResult::Complete);
    EXPECT_EQ(d.host.questions.size(), 1u);
    // Going on has to clear the flag; left set, it would bring the question back at a later block.
    EXPECT_EQ(d.host.clears, 1);
    EXPECT_FALSE(d.host.cancel);

    Download twice(Logger(200));
    twice.host.cancel = true;  // pressed before the first block, and again after it was cleared
    twice.host.cancelAtText = 5;
    twice.host.answers = {false, false};
    EXPECT_EQ(twice.Run(), DownloadResult::Complete);
    EXPECT_EQ(twice.host.questions.size(), 2u);
}

TEST(DownloadEngine, AFailingWindowStillGetsTheEndMessage) {
    Download d(Logger(200));
    d.host.cancel = true;
    d.host.throwOnAsk = true;
    // The exception from ConfirmStop must be turned into a result inside RunTransfer; if it
    // escaped, Run would not return.
    EXPECT_EQ(d.Run(), DownloadResult::Error);
}

TEST(DownloadEngine, Offer) {
    // The count is 16 bits wide, so 65535 is the largest a logger can report. The cap starts just
    // above 20000, the most a set takes.
    struct Case {
        std::uint16_t count;
        DownloadOffer offer;
    } cases[] = {
        {0, DownloadOffer::NoRecords},  {1, DownloadOffer::All},        {20000, DownloadOffer::All},
        {20001, DownloadOffer::Capped}, {65535, DownloadOffer::Capped},
    };
    for (const auto& c : cases) EXPECT_EQ(OfferFor(DeviceInfo{c.count, 1000, 60, 0}), c.offer);
}

TEST(DownloadEngine, OversizedLoggerDownloadsTheFirst20000) {
    Download d(Logger(25000));
    // The cap is applied while the set is prepared, before any block is read, so the percentage
    // below runs against 20000 and not 25000.
    EXPECT_EQ(d.set->recordCount, 20000);
    EXPECT_EQ(d.Run(), DownloadResult::Complete);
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
    // A second request changes nothing: this is a flag and not a count, so one ClearCancel is
    // enough.
    state.RequestCancel();
    EXPECT_TRUE(state.CancelRequested());
    state.ClearCancel();
    EXPECT_FALSE(state.CancelRequested());
    EXPECT_EQ(state.Text(), "");
    state.SetProgress(15, 200);
    EXPECT_EQ(state.Text(), "8%(15/200)");
    // StopAnswered returns whether there is an answer and puts the answer itself into its
    // argument. It returns false both before the question is asked and while it is still open.
    bool stop = true;
    EXPECT_FALSE(state.StopAnswered(stop));
    state.AskStop();
    EXPECT_TRUE(state.StopAsked());
    EXPECT_FALSE(state.StopAnswered(stop));
    state.AnswerStop(false);
    EXPECT_TRUE(state.StopAnswered(stop));
    EXPECT_FALSE(stop);
    // Asked anew after the first answer, so this shows that the state can be used for more than
    // one question.
    state.AskStop();
    state.AnswerStop(true);
    EXPECT_TRUE(state.StopAnswered(stop));
    EXPECT_TRUE(stop);
}

}  // namespace
}  // namespace kelvo

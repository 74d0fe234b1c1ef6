// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The logger session against the simulated logger on a pseudo-terminal: whatever happens while it
// works (its owner going away, the port pulled, a second opener, a question nobody answers), it
// ends within a second and keeps what it read.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/serial/serial_port.h"
#include "link/session/logger_session.h"
#include "support/simulator_process.h"

namespace kelvo {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Records what the session says. Its question is a person who never answers: the session must
// not wait for it any more than the real window's box would let it.
class Listener {
public:
    SessionSink Sink() {
        return [this](SessionEvent event) { Note(std::move(event)); };
    }

    // Waits until `what` was said, at most `limitMs`.
    bool WaitFor(const std::string& what, int limitMs) {
        std::unique_lock<std::mutex> lock(mutex);
        return said.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return Has(what); });
    }
    bool Said(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex);
        return Has(what);
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }

    std::mutex mutex;
    std::condition_variable said;
    std::vector<std::string> events;
    ConnectOutcome connect;
    ClockOutcome clock;
    DownloadOutcome download;
    ProbeOutcome probe;

private:
    struct Keep {
        Listener& l;
        void operator()(const session::Connected& e) const { l.connect = e.outcome; }
        void operator()(const session::ClockSet& e) const { l.clock = e.outcome; }
        void operator()(const session::DownloadFinished& e) const { l.download = e.outcome; }
        void operator()(const session::Probed& e) const { l.probe = e.outcome; }
        template <class Other>
        void operator()(const Other&) const {}
    };
    void Note(SessionEvent event) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            std::visit(Keep{*this}, event);
            events.push_back(EventName(event));
        }
        said.notify_all();
    }
    bool Has(const std::string& what) const {
        return std::find(events.begin(), events.end(), what) != events.end();
    }
};

class NoPorts : public PortLister {
public:
    int ListSerialPorts(PortList& list, int) override {
        list.clear();
        return 1;
    }
};

// A session on the simulator's line, connected (unless `connect` is false) and ready to download.
struct Rig {
    explicit Rig(std::vector<std::string> options, bool connect = true) : sim(std::move(options)) {
        session =
            std::make_unique<LoggerSession>(listener.Sink(), std::make_unique<SerialPort>(), ports);
        if (!connect) return;
        session->ConnectTo(ConnectPurpose::Download, sim.device, 0);
        EXPECT_TRUE(listener.WaitFor("connected", 5000));
        EXPECT_TRUE(listener.connect.Ok());
    }
    void Download() {
        auto set = std::make_unique<RecordSet>();
        PrepareRecordSet(*set, listener.connect.info, 1700000000);
        session->Download(std::move(set));
    }

    test::SimulatorProcess sim;
    NoPorts ports;
    Listener listener;
    std::unique_ptr<LoggerSession> session;
};

enum class Phase { Scan, Transfer, Pause, Question };
enum class Event { Destroyed, PortPulled };

TEST(LoggerSession, EndsWithinASecondWhateverHappens) {
    struct Case {
        const char* name;
        Phase phase;
        Event event;
        const char* ends;  // what the session says last
    } cases[] = {
        {"destroyed while a silent port is asked", Phase::Scan, Event::Destroyed, "connected"},
        {"destroyed during a block transfer", Phase::Transfer, Event::Destroyed, "finished"},
        {"destroyed during the pause before a block", Phase::Pause, Event::Destroyed, "finished"},
        {"destroyed with a question pending", Phase::Question, Event::Destroyed, "finished"},
        {"port pulled during a block transfer", Phase::Transfer, Event::PortPulled, "finished"},
        {"port pulled with a question pending", Phase::Question, Event::PortPulled, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = {"--baud", "19200", "--records", "20000"};
        // Sixteen records: the first block waits 0.8 s before it is read.
        if (c.phase == Phase::Pause) options = {"--baud", "0", "--records", "16"};
        if (c.phase == Phase::Scan) options.insert(options.end(), {"--fault", "silent-info"});
        Rig rig(options, c.phase != Phase::Scan);
        switch (c.phase) {
            case Phase::Scan:
                rig.session->ConnectTo(ConnectPurpose::Download, rig.sim.device, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                break;
            case Phase::Transfer:
                rig.Download();
                ASSERT_TRUE(rig.listener.WaitFor("block", 5000));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                break;
            case Phase::Pause:
                rig.Download();
                ASSERT_TRUE(rig.listener.WaitFor("block", 5000));
                break;
            case Phase::Question:
                rig.session->Progress().RequestCancel();
                rig.Download();
                ASSERT_TRUE(rig.listener.WaitFor("stop asked", 5000));
                break;
        }
        const auto start = Clock::now();
        if (c.event == Event::Destroyed) {
            rig.session.reset();
            EXPECT_LT(SecondsSince(start), 1.0);
            if (*c.ends) {
                EXPECT_EQ(rig.listener.Events().back(), c.ends);
            }
        } else {
            rig.sim.Stop();
            // A held transfer reads nothing: the pulled port is found at the next exchange.
            if (*c.ends) {
                EXPECT_TRUE(rig.listener.WaitFor(c.ends, 1000));
            }
            const auto destroyed = Clock::now();
            rig.session.reset();
            EXPECT_LT(SecondsSince(destroyed), 1.0);
        }
        if (rig.listener.Said("finished")) {
            EXPECT_NE(rig.listener.download.result, DownloadResult::Complete);
        }
    }
}

TEST(LoggerSession, AnsweredQuestionStopsOrGoesOn) {
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stop" : "go on");
        Rig rig({"--baud", "0", "--records", "45"});
        rig.session->Progress().RequestCancel();
        rig.Download();
        ASSERT_TRUE(rig.listener.WaitFor("stop asked", 5000));
        rig.session->Progress().AnswerStop(stop);
        ASSERT_TRUE(rig.listener.WaitFor("finished", 10000));
        EXPECT_EQ(rig.listener.download.result,
                  stop ? DownloadResult::UserBreak : DownloadResult::Complete);
    }
}

// A probe asked for while a download runs waits for it: the download keeps every record and the
// probe then finds the logger.
TEST(LoggerSession, SecondOpenerWaitsItsTurn) {
    Rig rig({"--baud", "0", "--records", "45"});
    rig.Download();
    rig.session->Probe(rig.sim.device);
    ASSERT_TRUE(rig.listener.WaitFor("probed", 15000));
    const std::vector<std::string> events = rig.listener.Events();
    const auto finished = std::find(events.begin(), events.end(), "finished");
    const auto probed = std::find(events.begin(), events.end(), "probed");
    EXPECT_LT(finished, probed);
    EXPECT_EQ(rig.listener.download.result, DownloadResult::Complete);
    ASSERT_TRUE(rig.listener.download.records);
    EXPECT_EQ(rig.listener.download.records->recordCount, 45);
    EXPECT_GE(rig.listener.probe.linkResult, 0);
    EXPECT_EQ(rig.listener.probe.records, 45);
}

// The clock is set, and the outcome says so with the offset it was set in.
TEST(LoggerSession, SetsTheClock) {
    Rig rig({"--baud", "0", "--records", "5"});
    rig.listener.clock.result = LinkResult::ShortReply;  // what a dropped outcome would leave
    rig.session->SetClock();
    ASSERT_TRUE(rig.listener.WaitFor("clock set", 5000));
    std::lock_guard<std::mutex> lock(rig.listener.mutex);
    EXPECT_TRUE(rig.listener.clock.Ok()) << LinkCode(rig.listener.clock.result);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_TRUE(localtime_r(&now, &local));
    EXPECT_EQ(rig.listener.clock.utcOffset, local.tm_gmtoff);
}

}  // namespace
}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "link/session/connection.h"
#include "support/fake_links.h"

namespace kelvo {
namespace {

// How a COM number behaves when the connection logic tries it.
struct PortBehaviour {
    int openError = 0;  // non-zero: the open fails with this errno
    // When false, the open succeeds and a byte goes out, but the request never reaches the
    // simulated logger, so no reply comes.
    bool answers = true;
};

// Ports by COM number, with a simulated logger behind those that answer.
class FakeComPort : public ComPort {
public:
    // The attempt is noted before the lookup, so `opened` holds failed opens too, in the order
    // they were made. A number without an entry in `ports` fails with ENOENT, so a case can simply
    // leave out a port that is to be absent.
    bool Open(int n, int, int, int, int) override {
        opened.push_back(n);
        // A failed open must not leave the previous port current, or DevicePath and Write would go
        // on acting on it.
        current = 0;
        const auto it = ports.find(n);
        if (it == ports.end()) {
            error = ENOENT;
            return false;
        }
        error = it->second.openError;
        if (error) return false;
        current = n;
        return true;
    }
    bool OpenDevice(const std::string&) override { return false; }
    void SetInterrupt(const std::atomic<bool>*) override {}
    std::string DevicePath() const override {
        return current ? "/dev/fake" + std::to_string(current) : "";
    }
    void Close() override { current = 0; }
    int LastOpenError() const override { return error; }
    int Purge(int r, int t) override { return logger.Purge(r, t); }
    int Write(const std::uint8_t* b, int n, int limit) override {
        if (!current) return 0;
        // A current port was found in the map when it opened, so this lookup does not add an
        // entry.
        if (!ports[current].answers) return 1;  // goes out, nothing comes back
        return logger.Write(b, n, limit);
    }
    int Read(std::uint8_t* b, int n, int limit) override { return logger.Read(b, n, limit); }

    std::map<int, PortBehaviour> ports;
    std::vector<int> opened;
    int current = 0;
    int error = 0;
    test::SimulatorLink logger{SimOptions{}};
};

class FakeLister : public PortLister {
public:
    // The list is filled whatever `ok` is, so a failed listing can still carry ports that the
    // connection logic has to ignore.
    int ListSerialPorts(PortList& list, int) override {
        ++calls;
        list.clear();
        for (int n : numbers) {
            SerialPortInfo info;
            info.portNumber = n;
            list.push_back(info);
        }
        return ok;
    }
    std::vector<int> numbers;
    int ok = 1;
    int calls = 0;
};

struct Connection {
    FakeComPort port;
    FakeLister lister;
};

// An outcome in one line: the fault, the ports that failed to open and to answer, the device
// whose rights were missing.
std::string Describe(const ConnectOutcome& o) {
    // Indexed by the enum's value, so the order here must follow ConnectFault. Failed opens on 3
    // and 5 read "open failed open:3,5,".
    static const char* const kFaults[] = {"ok", "no port", "open failed", "read failed"};
    std::string text = kFaults[static_cast<int>(o.fault)];
    auto list = [&](const char* what, const std::vector<int>& numbers) {
        if (numbers.empty()) return;
        text += std::string(" ") + what + ":";
        for (int n : numbers) text += std::to_string(n) + ",";
    };
    list("open", o.openFailed);
    list("read", o.readFailed);
    if (!o.deniedDevice.empty()) text += " denied:" + o.deniedDevice;
    return text;
}

TEST(ConnectLogger, Cases) {
    const PortBehaviour answers{0, true}, silent{0, false}, absent{ENOENT, true},
        denied{EACCES, true};
    // The preferred port is tried first, and the ports are listed only if that fails. The listed
    // ones are then tried in order, the preferred one again if it is among them, hence {3, 3, 5}.
    // The first failure is not reported by itself: with 3 and 5 absent the outcome names 3 once. A
    // port that opened but stayed silent outranks one that did not open, so the fault is then a
    // read failure.
    struct Case {
        const char* name;
        int preferred;
        std::map<int, PortBehaviour> ports;
        std::vector<int> listed;
        std::vector<int> tried;
        int answeredOn;  // 0: none
        std::string outcome;
        int listings;
    } cases[] = {
        {"preferred answers", 3, {{3, answers}}, {3, 5}, {3}, 3, "ok", 0},
        {"preferred fails, COM5 answers",
         3,
         {{3, silent}, {5, answers}},
         {3, 5},
         {3, 3, 5},
         5,
         "ok",
         1},
        {"nothing opens",
         3,
         {{3, absent}, {5, absent}},
         {3, 5},
         {3, 3, 5},
         0,
         "open failed open:3,5,",
         1},
        {"short reply and no open",
         1,
         {{3, silent}, {5, absent}},
         {3, 5},
         {1, 3, 5},
         0,
         "read failed open:5, read:3,",
         1},
        {"no ports", 2, {}, {}, {2}, 0, "no port", 1},
        {"port number 0 is never tried", 2, {}, {0}, {2}, 0, "read failed", 1},
        {"port number -1 is tried and fails", 2, {}, {-1}, {2, -1}, 0, "open failed open:-1,", 1},
        {"no rights on the device",
         7,
         {{4, denied}},
         {4},
         {7, 4},
         0,
         "open failed open:4, denied:COM4",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Connection t;
        t.port.ports = c.ports;
        t.lister.numbers = c.listed;
        const ConnectOutcome outcome = ConnectLogger(t.port, t.lister, c.preferred);
        EXPECT_EQ(t.port.opened, c.tried);
        EXPECT_EQ(Describe(outcome), c.outcome);
        EXPECT_EQ(outcome.portNumber, c.answeredOn);
        EXPECT_EQ(t.lister.calls, c.listings);
        if (outcome.Ok()) {
            EXPECT_EQ(outcome.info.recordCount, 300);
            // A successful information request returns the record count, so the link result equals
            // recordCount.
            EXPECT_EQ(outcome.linkResult, 300);
            // The fake gives a path only while a port is open, so the path has to be read before
            // any Close.
            EXPECT_EQ(outcome.devicePath, "/dev/fake" + std::to_string(c.answeredOn));
        }
    }
}

TEST(ConnectLogger, LastLinkResultIsTheLastInformationRequest) {
    Connection t;
    t.port.ports = {{3, {0, false}}};
    t.lister.numbers = {3};
    const ConnectOutcome outcome = ConnectLogger(t.port, t.lister, 3);
    EXPECT_FALSE(outcome.Ok());
    // -2 is the code for a short reply: the single byte that FakeComPort::Write reports does not
    // count as a failed write.
    EXPECT_EQ(outcome.linkResult, -2);
}

TEST(ConnectLogger, ListingFailureIsNoPort) {
    Connection t;
    t.lister.numbers = {3};
    t.lister.ok = 0;
    // Port 3 is listed but has no entry in `ports`, so trying it would end in an open failure
    // instead of NoPort.
    EXPECT_EQ(ConnectLogger(t.port, t.lister, 0).fault, ConnectFault::NoPort);
}

TEST(SetTime, OutcomeCarriesTheCode) {
    Connection t;
    t.port.ports = {{1, {0, true}}};
    t.lister.numbers = {1};
    ASSERT_TRUE(ConnectLogger(t.port, t.lister, 1).Ok());
    // Needs no further Open because ConnectLogger leaves the answering port open; on a closed one
    // the fake's Write returns 0.
    EXPECT_TRUE(SetLoggerClock(t.port).Ok());
    test::ScriptedLink silent;
    const ClockOutcome failed = SetLoggerClock(silent);
    EXPECT_EQ(failed.result, LinkResult::ShortReply);
}

}  // namespace
}  // namespace kelvo

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "link/connection.h"
#include "support/fake_links.h"

namespace kelvo {
namespace {

// How a COM number behaves when the connection logic tries it.
struct PortBehaviour {
    int openError = 0;  // non-zero: the open fails with this errno
    bool answers = true;
};

// Ports by COM number, with a simulated logger behind those that answer.
class FakeComPort : public ComPort {
public:
    int Open(int n, int, int, int, int) override {
        opened.push_back(n);
        current = 0;
        const auto it = ports.find(n);
        if (it == ports.end()) {
            error = ENOENT;
            return 0;
        }
        error = it->second.openError;
        if (error) return 0;
        current = n;
        return 1;
    }
    void Close() override { current = 0; }
    int LastOpenError() const override { return error; }
    int Purge(int r, int t) override { return logger.Purge(r, t); }
    int Write(const std::uint8_t* b, int n, int limit) override {
        if (!current) return 0;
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
    int ListSerialPorts(PortList& list, int) override {
        ++calls;
        list.clear();
        for (int n : numbers) {
            SSerInfo info;
            info.portNumber = n;
            list.push_back(info);
        }
        return ok;
    }
    std::vector<int> numbers;
    int ok = 1;
    int calls = 0;
};

class RecordingPrompts : public UserPrompts {
public:
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    void ShowInformation(const std::string& text) override { information.push_back(text); }
    bool AskOkCancel(const std::string&) override { return true; }
    std::vector<std::string> warnings, information;
};

struct Connection {
    FakeComPort port;
    FakeLister lister;
    RecordingPrompts prompts;
    PortList list;
    DeviceInfo info{};
    int preferred = 1;
    int lastLinkResult = 99;
    LoggerLink Link() { return {port, lister, prompts, list, info, preferred, lastLinkResult}; }
};

TEST(ConnectLogger, Cases) {
    const PortBehaviour answers{0, true}, silent{0, false}, absent{ENOENT, true},
        denied{EACCES, true};
    struct Case {
        const char* name;
        int preferred;
        std::map<int, PortBehaviour> ports;
        std::vector<int> listed;
        int result;
        std::vector<int> tried;
        int preferredAfter;
        std::vector<std::string> warnings;
        int listings;
    } cases[] = {
        {"preferred answers", 3, {{3, answers}}, {3, 5}, 1, {3}, 3, {}, 0},
        {"preferred fails, COM5 answers",
         3,
         {{3, silent}, {5, answers}},
         {3, 5},
         1,
         {3, 3, 5},
         5,
         {},
         1},
        {"nothing opens",
         3,
         {{3, absent}, {5, absent}},
         {3, 5},
         0,
         {3, 3, 5},
         3,
         {"<COM3,5,> Open failed!"},
         1},
        {"short reply and no open",
         1,
         {{3, silent}, {5, absent}},
         {3, 5},
         0,
         {1, 3, 5},
         1,
         {"Failed to read information from <COM3,>!"},
         1},
        {"no ports",
         2,
         {},
         {},
         0,
         {2},
         2,
         {"No valid serial port was found, unable to receive!"},
         1},
        {"port number 0 is never tried",
         2,
         {},
         {0},
         0,
         {2},
         2,
         {"Failed to read information from <COM>!"},
         1},
        {"port number -1 is tried and fails",
         2,
         {},
         {-1},
         0,
         {2, -1},
         2,
         {"<COM-1,> Open failed!"},
         1},
        {"no rights on the device",
         7,
         {{4, denied}},
         {4},
         0,
         {7, 4},
         7,
         {"<COM4,> Open failed!\n" + PermissionHint("COM4")},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Connection t;
        t.preferred = c.preferred;
        t.port.ports = c.ports;
        t.lister.numbers = c.listed;
        LoggerLink link = t.Link();
        EXPECT_EQ(ConnectLogger(link), c.result);
        EXPECT_EQ(t.port.opened, c.tried);
        EXPECT_EQ(t.preferred, c.preferredAfter);
        EXPECT_EQ(t.prompts.warnings, c.warnings);
        EXPECT_EQ(t.lister.calls, c.listings);
        if (c.result) {
            EXPECT_EQ(t.info.recordCount, 300);
            EXPECT_EQ(t.lastLinkResult, 300);
        }
    }
}

TEST(ConnectLogger, LastLinkResultIsTheLastInformationRequest) {
    Connection t;
    t.preferred = 3;
    t.port.ports = {{3, {0, false}}};
    t.lister.numbers = {3};
    LoggerLink link = t.Link();
    EXPECT_EQ(ConnectLogger(link), 0);
    EXPECT_EQ(t.lastLinkResult, -2);
}

TEST(ConnectLogger, ListingFailureIsNoPort) {
    Connection t;
    t.lister.numbers = {3};
    t.lister.ok = 0;
    LoggerLink link = t.Link();
    EXPECT_EQ(ConnectLogger(link), 0);
    EXPECT_EQ(t.prompts.warnings,
              std::vector<std::string>{"No valid serial port was found, unable to receive!"});
}

TEST(SetTime, Messages) {
    struct Case {
        const char* name;
        std::map<int, PortBehaviour> ports;
        std::vector<std::string> warnings, information;
    } cases[] = {
        {"clock set", {{1, {0, true}}}, {}, {"Set the time OK"}},
        {"no logger: only the connection warning",
         {},
         {"No valid serial port was found, unable to receive!"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Connection t;
        t.port.ports = c.ports;
        LoggerLink link = t.Link();
        // What Set Time does in the window and the CLI: connect, then set the clock.
        if (ConnectLogger(link)) SetClockAndReport(link.port, link.prompts, link.lastLinkResult);
        EXPECT_EQ(t.prompts.warnings, c.warnings);
        EXPECT_EQ(t.prompts.information, c.information);
    }
}

TEST(SetTime, FailureShowsTheCode) {
    test::ScriptedLink silent;
    RecordingPrompts prompts;
    int last = 0;
    EXPECT_EQ(SetClockAndReport(silent, prompts, last), 0);
    EXPECT_EQ(last, -2);
    EXPECT_EQ(prompts.warnings,
              std::vector<std::string>{"Communication failure,can not set the time!(-2)"});
}

}  // namespace
}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Publishing's own rules: what a broker's address may be, a logger's node id, and an outbox that
// keeps order, replaces a retained topic's older state and leaves what is not its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "notify/mqtt_client.h"
#include "notify/outbox.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

TEST(Mqtt, BrokerAddresses) {
    const struct {
        const char* address;
        bool ok;
        const char* host;
        int port;
        bool tls;
        const char* user;
    } cases[] = {
        {"mqtt://broker.local", true, "broker.local", 1883, false, ""},
        {"mqtt://127.0.0.1:18830", true, "127.0.0.1", 18830, false, ""},
        {"mqtts://ha.example.org", true, "ha.example.org", 8883, true, ""},
        {"mqtts://kelvo@ha.example.org:8884/", true, "ha.example.org", 8884, true, "kelvo"},
        {"mqtt://[::1]:1884", true, "::1", 1884, false, ""},
        {"mqtt://[::1]", true, "::1", 1883, false, ""},
        {"mqtt://kelvo:secret@ha", false, "", 0, false, ""},  // never a password here
        {"mqtt://ha:0", false, "", 0, false, ""},
        {"mqtt://ha:65536", false, "", 0, false, ""},
        {"mqtt://ha:18a", false, "", 0, false, ""},
        {"mqtt://ha:", false, "", 0, false, ""},
        {"mqtt://", false, "", 0, false, ""},
        {"http://ha:1883", false, "", 0, false, ""},
        {"ha:1883", false, "", 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        MqttBroker broker;
        std::string why;
        EXPECT_EQ(ParseBrokerAddress(c.address, broker, why), c.ok) << why;
        if (!c.ok) {
            EXPECT_FALSE(why.empty());
            EXPECT_EQ(why.find("secret"), std::string::npos);
            continue;
        }
        EXPECT_EQ(broker.host, c.host);
        EXPECT_EQ(broker.port, c.port);
        EXPECT_EQ(broker.tls, c.tls);
        EXPECT_EQ(broker.username, c.user);
    }
}

TEST(Mqtt, NodeIdsNeverMeet) {
    EXPECT_EQ(MqttNodeId("fridge_2-b"), "fridge_2-b");
    std::set<std::string> ids;
    for (const char* name : {"room 12", "room_12", "room/12", "room+12", "room#12", "", "räum"})
        ids.insert(MqttNodeId(name));
    EXPECT_EQ(ids.size(), 7u);
    for (const std::string& id : ids) EXPECT_EQ(id.find_first_of("/+# "), std::string::npos) << id;
}

TEST(Mqtt, TheOutboxKeepsOrderAndTheNewestState) {
    test::TempDir dir;
    Outbox outbox(dir.File("outbox"));
    ASSERT_TRUE(
        outbox.Keep({{"kelvo/a/state", "{\"co2\":1}", true}, {"kelvo/a/event", "first", false}}));
    ASSERT_TRUE(
        outbox.Keep({{"kelvo/a/state", "{\"co2\":2}", true}, {"kelvo/a/event", "second", false}}));
    // Not a message of the outbox: left, and said.
    std::ofstream(dir.File("outbox/000000000000.msg")) << "something else";
    std::string why;
    std::vector<Outbox::Waiting> waiting = outbox.Pending(&why);
    EXPECT_NE(why.find("000000000000.msg"), std::string::npos);
    std::vector<std::string> payloads;
    for (const Outbox::Waiting& w : waiting) payloads.push_back(w.message.payload);
    EXPECT_EQ(payloads, (std::vector<std::string>{"first", "{\"co2\":2}", "second"}));
    outbox.Sent(waiting[0]);
    EXPECT_EQ(outbox.Pending().size(), 2u);
    // A payload with line breaks and bytes of any kind comes back as it went.
    const std::string odd("line one\nline two\r\n\x01\xff", 21);
    ASSERT_TRUE(outbox.Keep({{"kelvo/b", odd, false}}));
    EXPECT_EQ(outbox.Pending().back().message.payload, odd);
    // A folder that cannot be made is said.
    std::ofstream(dir.File("file")) << "x";
    EXPECT_FALSE(Outbox(dir.File("file/outbox")).Keep({{"t", "p", false}}).ok);
}

TEST(Mqtt, ABrokerThatIsNotThereIsSaidInTime) {
    MqttBroker broker;
    broker.host = "127.0.0.1";
    broker.port = 9;  // discard: nothing listens for MQTT here
    broker.timeoutMs = 2000;
    MqttClient client;
    const Result connected = client.Connect(broker);
    EXPECT_FALSE(connected.ok);
    EXPECT_NE(connected.Reason().find("127.0.0.1:9"), std::string::npos) << connected.Reason();
    EXPECT_FALSE(client.Publish({{"t", "p", false}}).ok);
}

}  // namespace
}  // namespace kelvo

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "notify/after_download.h"

namespace kelvo {
namespace {

// A webhook's receiver on loopback: each request answered 204 and its body kept.
class Receiver {
public:
    Receiver() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        socklen_t size = sizeof at;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size);
        port_ = ntohs(at.sin_port);
        ::listen(fd_, 4);
        thread_ = std::thread([this] {
            while (true) {
                const int client = ::accept(fd_, nullptr, nullptr);
                if (client < 0) return;
                char buffer[8192];
                const ssize_t got = ::read(client, buffer, sizeof buffer);
                if (got > 0) {
                    const std::string request(buffer, static_cast<std::size_t>(got));
                    bodies_ += request.substr(request.find("\r\n\r\n") + 4) + "\n";
                    ++requests_;
                }
                const char reply[] = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
                (void)!::write(client, reply, sizeof reply - 1);
                ::close(client);
            }
        });
    }
    ~Receiver() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int Port() const { return port_; }
    int Requests() const { return requests_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::string bodies_;
    std::thread thread_;
};

// What waits is sent when its try is due, once; a failure waits a minute before it is tried
// again, however often a long-running watch asks.
TEST(Notify, WaitingNotificationsGoWhenDueAndOnce) {
    test::TempDir dir;
    ::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
    NotifyOutbox outbox;
    ASSERT_TRUE(outbox.Keep("webhook", "{\"event\":\"test\"}"));
    AfterDownloadSettings settings;
    settings.notify.webhook = "http://127.0.0.1:9/hook";  // nothing listens
    (void)RetryWaiting(settings);
    ASSERT_EQ(outbox.Pending().size(), 1u);
    EXPECT_EQ(outbox.Pending()[0].tries, 1);
    Receiver receiver;
    settings.notify.webhook = "http://127.0.0.1:" + std::to_string(receiver.Port()) + "/hook";
    (void)RetryWaiting(settings);
    EXPECT_EQ(receiver.Requests(), 0) << "its next try is not due yet";
    // Due now: sent, and only once.
    NotifyOutbox::Waiting w = outbox.Pending()[0];
    std::filesystem::remove(w.file);
    ASSERT_TRUE(outbox.Keep("webhook", w.payload));
    (void)RetryWaiting(settings);
    (void)RetryWaiting(settings);
    EXPECT_EQ(receiver.Requests(), 1);
    EXPECT_TRUE(outbox.Pending().empty());
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kelvo

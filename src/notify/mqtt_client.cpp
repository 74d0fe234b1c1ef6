// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt_client.h"

#include <mosquitto.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>

namespace kelvo {

namespace {

// libmosquitto wants its start and end once per process.
struct Library {
    // Talks to an MQTT broker through libmosquitto and turns its callbacks into calls that wait
    // with a time limit. ParseBrokerAddress fills in where the broker is, and Connect makes the
    // handle, starts the network thread and waits for the broker's answer. Publish, Listen and
    // Receive need that connection and fail at once without a handle. The callbacks run on the
    // network thread, record what happened in Impl under its lock and wake the waiting caller
    // through its condition variable. Stop ends the thread and frees the handle, for Disconnect,
    // the destructor and the start of Connect.
    Library() { mosquitto_lib_init(); }
    ~Library() { mosquitto_lib_cleanup(); }
};

void UseLibrary() {
    // The first client made builds this, and C++ has callers on other threads wait until it is
    // built; it is destroyed at process exit.
    static Library library;
}

// For MOSQ_ERR_ERRNO the cause is in errno, which later calls may overwrite, so this has to run
// right after the call that returned the code.
std::string Why(int code) {
    return code == MOSQ_ERR_ERRNO ? Result::SystemError(errno).Reason()
                                  : std::string(mosquitto_strerror(code));
}

}  // namespace

bool ParseBrokerAddress(const std::string& address, MqttBroker& broker, std::string& why) {
    std::string rest;
    if (address.rfind("mqtt://", 0) == 0) {
        broker.tls = false;
        broker.port = 1883;
        rest = address.substr(7);
    } else if (address.rfind("mqtts://", 0) == 0) {
        broker.tls = true;
        broker.port = 8883;
        rest = address.substr(8);
    } else {
        why = "a broker is mqtt://HOST:PORT or mqtts://HOST:PORT";
        return false;
    }
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    // The last '@' divides user and host, so a user name may contain one itself: "a@b@host" gives
    // the user "a@b".
    if (const std::size_t at = rest.rfind('@'); at != std::string::npos) {
        const std::string user = rest.substr(0, at);
        if (user.find(':') != std::string::npos) {
            why =
                "a broker's password goes in KELVO_MQTT_PASSWORD or a file "
                "(--password-file), never in its address";
            return false;
        }
        broker.username = user;
        rest = rest.substr(at + 1);
    }
    // "[::1]:1883" for an IPv6 address, "host:1883" for the others; the port may be left out.
    std::string host = rest;
    std::size_t colon = std::string::npos;
    // With brackets, only a colon right after the closing one starts the port; the colons inside
    // belong to the address.
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close != std::string::npos && close + 1 < rest.size() && rest[close + 1] == ':')
            colon = close + 1;
    } else {
        colon = rest.rfind(':');
    }
    if (colon != std::string::npos) {
        host = rest.substr(0, colon);
        char* end = nullptr;
        const long port = std::strtol(rest.c_str() + colon + 1, &end, 10);
        // The first test catches an address that ends in its colon, the second catches text after
        // the digits, as in "1883x".
        if (colon + 1 >= rest.size() || *end != '\0' || port < 1 || port > 65535) {
            why = "the broker's port is a number from 1 to 65535";
            return false;
        }
        broker.port = static_cast<int>(port);
    }
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty()) {
        why = "the broker's address names no host";
        return false;
    }
    broker.host = host;
    return true;
}

// The callbacks are static and reach this object through the user pointer given to mosquitto_new,
// so it must stay at one address for as long as the handle lives.
struct MqttClient::Impl {
    mosquitto* mosq = nullptr;
    std::mutex lock;
    std::condition_variable changed;
    bool connected = false;
    int connectResult = -1;  // CONNACK's code; -1 before it
    bool lost = false;
    std::set<int> waiting;  // message ids not acknowledged yet
    std::deque<MqttMessage> received;
    int timeoutMs = 10000;
    bool looping = false;

    static void OnConnect(mosquitto*, void* self, int code) {
        auto* me = static_cast<Impl*>(self);
        std::lock_guard<std::mutex> hold(me->lock);
        // Code 0 means accepted; another value is kept so that Connect can report the broker's
        // reason.
        me->connectResult = code;
        me->connected = code == 0;
        me->changed.notify_all();
    }
    static void OnDisconnect(mosquitto*, void* self, int) {
        auto* me = static_cast<Impl*>(self);
        std::lock_guard<std::mutex> hold(me->lock);
        me->connected = false;
        // Ends the waits in Connect, Publish and Receive early, which would otherwise run to their
        // time limit on a broken connection.
        me->lost = true;
        me->changed.notify_all();
    }
    // At QoS 1 libmosquitto calls this once the broker's acknowledgement has arrived, not when the
    // message leaves.
    static void OnPublish(mosquitto*, void* self, int mid) {
        auto* me = static_cast<Impl*>(self);
        std::lock_guard<std::mutex> hold(me->lock);
        me->waiting.erase(mid);
        me->changed.notify_all();
    }
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* m) {
        auto* me = static_cast<Impl*>(self);
        std::lock_guard<std::mutex> hold(me->lock);
        // libmosquitto frees the message when the callback returns, so topic and payload are
        // copied. The payload is taken by its length, since it may contain zero bytes.
        me->received.push_back({m->topic ? m->topic : "",
                                std::string(static_cast<const char*>(m->payload),
                                            static_cast<std::size_t>(m->payloadlen)),
                                m->retain});
        me->changed.notify_all();
    }
    // Does nothing without a handle, so a second call is harmless. The thread works on the handle
    // and must end before the handle is destroyed; where Connect failed before starting the
    // thread, only the handle is freed.
    void Stop() {
        if (!mosq) return;
        if (looping) {
            mosquitto_disconnect(mosq);
            // Forced: a thread stuck on a broker that does not answer is not waited for.
            mosquitto_loop_stop(mosq, true);
            looping = false;
        }
        mosquitto_destroy(mosq);
        mosq = nullptr;
    }
};

MqttClient::MqttClient() : impl_(std::make_unique<Impl>()) {
    UseLibrary();
}

MqttClient::~MqttClient() {
    impl_->Stop();
}

Result MqttClient::Connect(const MqttBroker& broker) {
    impl_->Stop();
    impl_->timeoutMs = broker.timeoutMs;
    // For a null id libmosquitto makes one up, which it accepts only with a clean session, the
    // true passed here.
    impl_->mosq = mosquitto_new(broker.clientId.empty() ? nullptr : broker.clientId.c_str(), true,
                                impl_.get());
    if (!impl_->mosq) return Result::Failure("the MQTT client cannot be made");
    mosquitto_connect_callback_set(impl_->mosq, &Impl::OnConnect);
    mosquitto_disconnect_callback_set(impl_->mosq, &Impl::OnDisconnect);
    mosquitto_publish_callback_set(impl_->mosq, &Impl::OnPublish);
    mosquitto_message_callback_set(impl_->mosq, &Impl::OnMessage);
    if (!broker.username.empty())
        mosquitto_username_pw_set(impl_->mosq, broker.username.c_str(),
                                  broker.password.empty() ? nullptr : broker.password.c_str());
    if (broker.tls) {
        // libmosquitto needs either a file or a directory of authorities, so the system's
        // directory is named when there is no file. It has to be set before connecting.
        const int set = mosquitto_tls_set(
            impl_->mosq, broker.caFile.empty() ? nullptr : broker.caFile.c_str(),
            broker.caFile.empty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
        if (set != MOSQ_ERR_SUCCESS) return Result::Failure("TLS: " + Why(set));
    }
    if (const int started = mosquitto_loop_start(impl_->mosq); started != MOSQ_ERR_SUCCESS)
        return Result::Failure(Why(started));
    impl_->looping = true;
    // Only starts the attempt: the outcome arrives through the callbacks. The 60 is the keepalive
    // in seconds.
    const int asked = mosquitto_connect_async(impl_->mosq, broker.host.c_str(), broker.port, 60);
    if (asked != MOSQ_ERR_SUCCESS)
        return Result::Failure("the broker " + broker.host + ":" + std::to_string(broker.port) +
                               " cannot be reached: " + Why(asked));
    std::unique_lock<std::mutex> hold(impl_->lock);
    const bool answered =
        impl_->changed.wait_for(hold, std::chrono::milliseconds(broker.timeoutMs),
                                [&] { return impl_->connectResult >= 0 || impl_->lost; });
    // Either nothing came within the time limit, or the connection ended before the broker's
    // answer, which leaves the result below 0. The seconds are whole, so 2500 ms reads as 2 s.
    if (!answered || impl_->connectResult < 0)
        return Result::Failure("the broker " + broker.host + ":" + std::to_string(broker.port) +
                               (answered ? " cannot be reached"
                                         : " did not answer within " +
                                               std::to_string(broker.timeoutMs / 1000) + " s" +
                                               (broker.tls ? " (over TLS: or its certificate is "
                                                             "not one the authorities trusted "
                                                             "vouch for)"
                                                           : "")));
    if (impl_->connectResult != 0)
        return Result::Failure("the broker refused the connection: " +
                               std::string(mosquitto_connack_string(impl_->connectResult)));
    return Result::Ok();
}

Result MqttClient::Publish(const std::vector<MqttMessage>& messages) {
    if (!impl_->mosq || !impl_->connected) return Result::Failure("not connected to a broker");
    for (const MqttMessage& m : messages) {
        int mid = 0;
        {
            // The lock is held from sending until the id is noted. Otherwise the acknowledgement
            // could come in between, OnPublish would find nothing to erase, and the id inserted
            // afterwards would wait for good.
            std::lock_guard<std::mutex> hold(impl_->lock);
            const int sent = mosquitto_publish(impl_->mosq, &mid, m.topic.c_str(),
                                               static_cast<int>(m.payload.size()), m.payload.data(),
                                               1, m.retain);
            if (sent != MOSQ_ERR_SUCCESS)
                return Result::Failure("a message to " + m.topic + " was not sent: " + Why(sent));
            impl_->waiting.insert(mid);
        }
    }
    std::unique_lock<std::mutex> hold(impl_->lock);
    // One time limit covers all the messages together, and the wait includes ids that an earlier
    // call left unacknowledged. With no ids waiting it returns at once.
    const bool all = impl_->changed.wait_for(hold, std::chrono::milliseconds(impl_->timeoutMs),
                                             [&] { return impl_->waiting.empty() || impl_->lost; });
    if (!all || !impl_->waiting.empty())
        return Result::Failure(std::to_string(impl_->waiting.size()) +
                               " message(s) were not acknowledged by the broker");
    return Result::Ok();
}

Result MqttClient::Listen(const std::string& topic, int ms,
                          const std::function<void(const MqttMessage&)>& received) {
    if (!impl_->mosq || !impl_->connected) return Result::Failure("not connected to a broker");
    // Only the request is sent here: the broker's confirmation of the subscription is not waited
    // for.
    if (const int asked = mosquitto_subscribe(impl_->mosq, nullptr, topic.c_str(), 1);
        asked != MOSQ_ERR_SUCCESS)
        return Result::Failure("cannot listen to " + topic + ": " + Why(asked));
    return Receive(ms, received);
}

// Hands over whatever is queued, from each topic subscribed to so far, on the caller's thread. The
// deadline uses the steady clock, so a change of the system time does not stretch or cut it.
Result MqttClient::Receive(int ms, const std::function<void(const MqttMessage&)>& received) {
    if (!impl_->mosq || !impl_->connected) return Result::Failure("not connected to a broker");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> hold(impl_->lock);
    while (true) {
        impl_->changed.wait_until(hold, until,
                                  [&] { return !impl_->received.empty() || impl_->lost; });
        while (!impl_->received.empty()) {
            MqttMessage m = std::move(impl_->received.front());
            impl_->received.pop_front();
            // The mutex is not recursive, so a callback that publishes would block on it. The
            // message is already out of the queue, which OnMessage may extend meanwhile.
            hold.unlock();
            received(m);  // may publish: the lock is not held
            hold.lock();
        }
        // Tested after the queue is emptied, so messages that came before the connection broke are
        // still handed over.
        if (impl_->lost) return Result::Failure("the broker closed the connection");
        if (std::chrono::steady_clock::now() >= until) return Result::Ok();
    }
}

void MqttClient::Disconnect() {
    impl_->Stop();
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"
#include "ha_discovery.h"

namespace kelvo {

// Where the broker is and how to reach it. The password is never part of the address.
struct MqttBroker {
    std::string host = "localhost";
    int port = 1883;
    bool tls = false;                // mqtts://, port 8883 by default
    std::string caFile;              // TLS: the authorities trusted; empty: the system's
    std::string username, password;  // the password from a file or the environment only
    std::string clientId;            // empty: one of its own
    int timeoutMs = 10000;           // for the connection and for each acknowledgement
};

// "mqtt://HOST:PORT" or "mqtts://HOST:PORT" (a user, never a password, may stand before '@');
// false with the reason for anything else.
bool ParseBrokerAddress(const std::string& address, MqttBroker& broker, std::string& why);

// A connection to a broker through libmosquitto: every step waits at most the broker's timeout,
// so a broker that is away never holds up a download.
class MqttClient {
public:
    MqttClient();
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    Result Connect(const MqttBroker& broker);
    // Sends each message at QoS 1 and waits until the broker has acknowledged them all.
    Result Publish(const std::vector<MqttMessage>& messages);
    // Calls `received` for each message on `topic` until `ms` have passed.
    Result Listen(const std::string& topic, int ms,
                  const std::function<void(const MqttMessage&)>& received);
    // The same for the topics listened to already, without asking for them again.
    Result Receive(int ms, const std::function<void(const MqttMessage&)>& received);
    void Disconnect();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelvo

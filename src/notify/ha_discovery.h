// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assess/alarms.h"
#include "tables/display_samples.h"

// The messages that tell Home Assistant (and any MQTT reader) what a logger measured: retained
// discovery configuration per sensor, then the newest readings and the alarms' states.
namespace kelvo {

struct MqttMessage {
    std::string topic;
    std::string payload;
    bool retain = false;
    bool operator==(const MqttMessage&) const = default;
};

struct PublishedLogger {
    std::string name;  // as the archive or the file names it
    DisplaySample newest{};
    std::int64_t newestInstant = 0;  // its instant where known, else 0 (the wall clock is sent)
    int intervalS = 600;
    std::vector<std::string> alarmRules;  // the profile's rules, each a binary sensor
    std::vector<Alarm> alarms;            // of the newest download: those still on are ON
};

// The logger's node id in topics and unique ids: letters, digits, '_' and '-', the rest '_',
// with a digest of the whole name where anything was replaced, so that two names never meet.
std::string MqttNodeId(const std::string& logger);

// homeassistant/sensor/<node>/<object>/config for temperature, humidity, dew point and CO2, and
// homeassistant/binary_sensor/<node>/alarm_<rule>/config per alarm rule: retained.
std::vector<MqttMessage> DiscoveryMessages(const PublishedLogger& logger,
                                           const std::string& prefix = "homeassistant");
// kelvo/<node>/state (the newest readings) and kelvo/<node>/alarms (each rule ON or OFF).
std::vector<MqttMessage> StateMessages(const PublishedLogger& logger);

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ha_discovery.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "core/calendar.h"
#include "core/json_writer.h"
#include "core/sha256.h"
#include "tables/record_tables.h"

namespace kelvo {

namespace {

// Builds the MQTT messages through which Home Assistant learns of a logger: retained
// configurations that describe its sensors and retained states that carry their values. Both kinds
// derive the same node id from the logger's name and share the topic helpers, which is how a
// configuration finds its state. The four readings travel in one JSON object and the alarm rules
// in a second, so each configuration carries a template that picks out its own key. Nothing is
// sent here: the messages go back to the caller.
struct Sensor {
    const char* object;
    const char* name;
    const char* deviceClass;
    const char* unit;
};

// The first column is also the key a sensor's template reads from the state, so it must match the
// keys StateMessages writes; a rename on one side only leaves the sensor without a value.
constexpr Sensor kSensors[] = {
    {"temperature", "Temperature", "temperature", "°C"},
    {"humidity", "Humidity", "humidity", "%"},
    {"dew_point", "Dew point", "temperature", "°C"},
    {"co2", "CO2", "carbon_dioxide", "ppm"},
};

// The parts one after the other, in one string.
std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) text += part;
    return text;
}

std::string StateTopic(const std::string& node) {
    return Joined({"kelvo/", node, "/state"});
}

std::string AlarmTopic(const std::string& node) {
    return Joined({"kelvo/", node, "/alarms"});
}

// An alarm rule's name as a JSON key and a topic level.
std::string ObjectOf(const std::string& rule) {
    std::string object;
    // Works byte by byte, so "Too warm" becomes "Too_warm". The unsigned char matters: isalnum is
    // undefined for negative values.
    for (const unsigned char c : rule) object += std::isalnum(c) ? static_cast<char>(c) : '_';
    return object;
}

// Each configuration repeats this block with the same identifier, by which Home Assistant groups
// the sensors under one device.
void Device(JsonWriter& json, const PublishedLogger& logger, const std::string& node) {
    json.Key("device").BeginObject();
    json.Key("identifiers").BeginArray().String(Joined({"kelvo_", node})).EndArray();
    json.Key("name").String(logger.name);
    json.Key("manufacturer").String("Tarnwick");
    json.Key("model").String("KelvoTest data logger");
    json.EndObject();
}

}  // namespace

std::string MqttNodeId(const std::string& logger) {
    std::string node;
    bool replaced = logger.empty();
    for (const unsigned char c : logger) {
        const bool plain = std::isalnum(c) || c == '_' || c == '-';
        node += plain ? static_cast<char>(c) : '_';
        replaced = replaced || !plain;
    }
    // "Lab 1" and "Lab_1" would both read "Lab_1": the first gets an underscore and eight hex
    // digits of its name's SHA-256, the second stays as it is. An empty name counts as replaced
    // too, so the topic level is not left empty.
    if (replaced) {
        node += '_';
        node += Sha256Hex(logger).substr(0, 8);
    }
    return node;
}

std::vector<MqttMessage> DiscoveryMessages(const PublishedLogger& logger,
                                           const std::string& prefix) {
    const std::string node = MqttNodeId(logger.name);
    // Gone stale after three of the logger's intervals without a download: Home Assistant then
    // shows the sensor unavailable rather than an old reading as new.
    const int expire = std::max(3 * logger.intervalS, 3600);
    std::vector<MqttMessage> messages;
    for (const Sensor& s : kSensors) {
        std::string payload;
        JsonWriter json(payload, JsonLayout::Compact);
        json.BeginObject();
        json.Key("name").String(s.name);
        json.Key("device_class").String(s.deviceClass);
        json.Key("state_class").String("measurement");
        json.Key("unit_of_measurement").String(s.unit);
        json.Key("unique_id").String(Joined({"kelvo_", node, "_", s.object}));
        json.Key("object_id").String(Joined({"kelvo_", node, "_", s.object}));
        json.Key("state_topic").String(StateTopic(node));
        json.Key("value_template").String(Joined({"{{ value_json.", s.object, " }}"}));
        // In seconds and never under an hour: an interval of 600 gives 1800, raised to 3600, while
        // 1800 gives 5400.
        json.Key("expire_after").Integer(expire);
        Device(json, logger, node);
        json.EndObject();
        messages.push_back(
            {Joined({prefix, "/sensor/", node, "/", s.object, "/config"}), payload, true});
    }
    for (const std::string& rule : logger.alarmRules) {
        // The prefix keeps a rule named like a reading, such as "humidity", from taking that
        // reading's unique id. The template below reads the key without it, as StateMessages
        // writes it.
        const std::string object = Joined({"alarm_", ObjectOf(rule)});
        std::string payload;
        JsonWriter json(payload, JsonLayout::Compact);
        json.BeginObject();
        json.Key("name").String(Joined({"Alarm ", rule}));
        json.Key("device_class").String("problem");
        json.Key("unique_id").String(Joined({"kelvo_", node, "_", object}));
        json.Key("object_id").String(Joined({"kelvo_", node, "_", object}));
        json.Key("state_topic").String(AlarmTopic(node));
        json.Key("value_template").String(Joined({"{{ value_json.", ObjectOf(rule), " }}"}));
        json.Key("payload_on").String("ON");
        json.Key("payload_off").String("OFF");
        Device(json, logger, node);
        json.EndObject();
        messages.push_back(
            {Joined({prefix, "/binary_sensor/", node, "/", object, "/config"}), payload, true});
    }
    return messages;
}

std::vector<MqttMessage> StateMessages(const PublishedLogger& logger) {
    const std::string node = MqttNodeId(logger.name);
    const DisplaySample& s = logger.newest;
    std::string state;
    JsonWriter json(state, JsonLayout::Compact);
    json.BeginObject();
    json.Key("time").String(FormatWallClock(s.time, "%Y-%m-%dT%H:%M:%S"));
    if (logger.newestInstant != 0) json.Key("instant").Integer(logger.newestInstant);
    json.Key("temperature").Number(FormatFixed(s.temperature, 2));
    json.Key("humidity").Number(FormatFixed(s.humidity, 2));
    const float dew = DewPoint(s.temperature, s.humidity);
    // The dew point is computed from the sample and may be NaN, which JSON cannot express, so null
    // is sent.
    if (std::isnan(dew))
        json.Key("dew_point").Null();
    else
        json.Key("dew_point").Number(FormatFixed(dew, 2));
    json.Key("co2").Number(FormatFixed(s.co2, 0));
    json.EndObject();
    std::vector<MqttMessage> messages{{StateTopic(node), state, true}};
    if (!logger.alarmRules.empty()) {
        std::string alarms;
        JsonWriter a(alarms, JsonLayout::Compact);
        a.BeginObject();
        for (const std::string& rule : logger.alarmRules) {
            // A rule is on while at least one of its alarms has no end. A rule without alarms is
            // sent as OFF, which replaces an ON retained from an earlier download.
            const bool on =
                std::any_of(logger.alarms.begin(), logger.alarms.end(),
                            [&](const Alarm& x) { return x.rule.name == rule && !x.end; });
            a.Key(ObjectOf(rule)).String(on ? "ON" : "OFF");
        }
        a.EndObject();
        messages.push_back({AlarmTopic(node), alarms, true});
    }
    return messages;
}

}  // namespace kelvo

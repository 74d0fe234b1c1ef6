// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "assess/profile.h"
#include "mqtt_client.h"
#include "notifications.h"
#include "outbox.h"
#include "settings/settings.h"
#include "tables/display_samples.h"

// What follows a download where the settings ask for it: the readings published, the alarms
// told. The window, download and watch call it, off their own thread.
namespace kelvo {

// The discovery and state messages of a logger's newest readings, with a binary sensor per alarm
// rule of `profile` (none without one).
std::vector<MqttMessage> LoggerMessages(const DisplaySampleSet& samples, const std::string& logger,
                                        const Profile* profile, const std::string& prefix);
// Sends what waits in the outbox, then `messages`; what cannot go waits there for the next
// time. False when anything is left waiting; `said` gets why.
bool SendOrKeep(const MqttBroker& broker, const std::vector<MqttMessage>& messages,
                MqttClient& client, Outbox& outbox, std::vector<std::string>& said);

struct AfterDownloadSettings {
    MqttSettings mqtt;
    NotifySettings notify;
    std::optional<Profile> profile;  // the one last chosen: its alarm rules
    bool Any() const {
        return !mqtt.broker.empty() || !notify.webhook.empty() || !notify.smtp.empty();
    }
};
AfterDownloadSettings LoadAfterDownloadSettings(const std::string& programFolder);
// A secret: the first line of `file`, else the environment variable `env`; never an option's
// value, which every user of the computer can read in the process list. False when `file` is
// named and cannot be read.
bool ReadSecret(const std::string& file, const char* env, std::string& secret);
// The broker the settings name, with their user, CA file and password; false with why when the
// address is not one.
bool BrokerOf(const MqttSettings& mqtt, MqttBroker& broker, std::string& why);

// The notification targets the settings name, the password read from its file or the
// environment.
NotifyTargets TargetsOf(const NotifySettings& notify);
// What waits in the outboxes sent where it is due (a long-running watch calls it now and then):
// a line for each thing done or failed.
std::vector<std::string> RetryWaiting(const AfterDownloadSettings& settings);

// Publishes where the settings name a broker and tells the alarms' changes where they name a
// webhook or a mail server, each within its timeouts; what cannot go waits in its outbox. A
// line for each thing done or failed.
std::vector<std::string> PublishAfterDownload(const DisplaySampleSet& samples,
                                              const std::string& logger,
                                              const AfterDownloadSettings& settings);

}  // namespace kelvo

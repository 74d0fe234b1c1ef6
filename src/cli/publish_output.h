// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include "assess/profile.h"
#include "notify/mqtt_client.h"
#include "notify/notifications.h"
#include "notify/outbox.h"
#include "tables/display_samples.h"

namespace kelvo::cli {

// The discovery and state messages of a logger's newest readings, with a binary sensor per alarm
// rule of `profile` (none without one).
std::vector<MqttMessage> LoggerMessages(const DisplaySampleSet& samples, const std::string& logger,
                                        const Profile* profile, const std::string& prefix);
// Sends what waits in the outbox, then `messages`; what cannot go waits there for the next
// time. False, after saying why, when anything is left waiting.
bool SendOrKeep(const MqttBroker& broker, const std::vector<MqttMessage>& messages,
                MqttClient& client, Outbox& outbox, const char* command);

// After a download (watch): the readings published where the settings name a broker, and the
// alarms' changes told where they name a webhook or a mail server. Each within its timeouts; what
// cannot go waits in its outbox. Quiet where the settings name neither.
void PublishAfterDownload(const DisplaySampleSet& samples, const std::string& logger);

}  // namespace kelvo::cli

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "after_download.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace kelvo {

namespace {

// Sends the outcome of a download to an MQTT broker and tells alarm changes by webhook or mail.
// Messages for the broker go into an outbox first and are published from there, so what fails now
// is tried again by a later download or by RetryWaiting. Notifications have an outbox of their
// own, and the alarms' state is saved before any are delivered. The two ways are independent:
// trouble with the broker does not keep alarm changes from being told.
std::string Waits(const Result& why, std::size_t count, const Outbox& outbox) {
    return why.Reason() + "; " + std::to_string(count) + " message(s) wait in " + outbox.Folder() +
           " for the next time";
}

}  // namespace

// Without samples there is nothing to publish and the list is empty. Without a profile the
// messages are built with no alarm rules and no alarms.
std::vector<MqttMessage> LoggerMessages(const DisplaySampleSet& samples, const std::string& logger,
                                        const Profile* profile, const std::string& prefix) {
    PublishedLogger published;
    published.name = logger;
    if (samples.samples.empty()) return {};
    // The newest sample is looked up by time and need not be the last one. The empty case has
    // returned above, so the result can be dereferenced.
    const auto newest = std::max_element(
        samples.samples.begin(), samples.samples.end(),
        [](const DisplaySample& a, const DisplaySample& b) { return a.time < b.time; });
    published.newest = *newest;
    const auto index = static_cast<std::size_t>(newest - samples.samples.begin());
    // `instants` may be shorter than `samples`; the newest instant is then left at its default.
    if (index < samples.instants.size()) published.newestInstant = samples.instants[index];
    published.intervalS = static_cast<int>(SampleInterval(samples, index));
    if (profile) {
        for (const AlarmRule& rule : profile->alarms) published.alarmRules.push_back(rule.name);
        published.alarms = EvaluateAlarms(samples, *profile);
    }
    // The discovery messages go ahead of the state messages in the list.
    std::vector<MqttMessage> messages = DiscoveryMessages(published, prefix);
    const std::vector<MqttMessage> state = StateMessages(published);
    messages.insert(messages.end(), state.begin(), state.end());
    return messages;
}

// Returns true only when everything waiting went out, including messages left from earlier runs.
// An empty `messages` therefore just retries what is kept. Sentences for the user are added to
// `said`, mostly about what went wrong.
bool SendOrKeep(const MqttBroker& broker, const std::vector<MqttMessage>& messages,
                MqttClient& client, Outbox& outbox, std::vector<std::string>& said) {
    std::string damaged;
    // Kept before the broker is contacted, so a failed connection loses nothing. If keeping fails,
    // nothing is sent either.
    if (const Result kept = outbox.Keep(messages); !kept) {
        said.push_back("the outbox " + outbox.Folder() + " cannot be written (" + kept.Reason() +
                       "): the messages are not kept");
        return false;
    }
    std::vector<Outbox::Waiting> waiting = outbox.Pending(&damaged);
    // Damage found in the outbox is reported, but the messages that could be read are still sent.
    if (!damaged.empty()) said.push_back(damaged);
    if (const Result connected = client.Connect(broker); !connected) {
        said.push_back(Waits(connected, waiting.size(), outbox));
        return false;
    }
    std::size_t sent = 0;
    for (const Outbox::Waiting& w : waiting) {
        // Published one at a time, and each is marked as sent only after its own success. If the
        // third of 5 fails, `sent` is 2, the text says 3 wait, and the loop stops there.
        if (const Result published = client.Publish({w.message}); !published) {
            said.push_back(Waits(published, waiting.size() - sent, outbox));
            return false;
        }
        outbox.Sent(w);
        ++sent;
    }
    return true;
}

std::vector<std::string> PublishAfterDownload(const DisplaySampleSet& samples,
                                              const std::string& logger,
                                              const AfterDownloadSettings& settings) {
    std::vector<std::string> said;
    const MqttSettings& mqtt = settings.mqtt;
    const NotifySettings& notify = settings.notify;
    const bool withProfile = settings.profile.has_value();
    // The empty profile only fills the place when none was set; both uses below depend on
    // `withProfile`.
    const Profile profile = settings.profile.value_or(Profile{});
    if (!mqtt.broker.empty()) {
        MqttBroker broker;
        std::string why;
        if (!BrokerOf(mqtt, broker, why)) {
            // A bad broker setting is reported before any messages are built, so nothing is added
            // to the outbox.
            said.push_back("MQTT/Broker: " + why);
        } else {
            Outbox outbox;
            MqttClient client;
            if (SendOrKeep(
                    broker,
                    LoggerMessages(samples, logger, withProfile ? &profile : nullptr, mqtt.prefix),
                    client, outbox, said))
                said.push_back("published " + logger + " to " + broker.host + ":" +
                               std::to_string(broker.port));
        }
    }
    // Alarm changes need a profile to evaluate and at least one target in the settings; the
    // environment variable read in TargetsOf does not count here.
    if (withProfile && (!notify.webhook.empty() || !notify.smtp.empty())) {
        const NotifyTargets targets = TargetsOf(notify);
        AlarmStates states(logger);
        const std::vector<Notification> changes = states.Changes(
            EvaluateAlarms(samples, profile), static_cast<std::int64_t>(std::time(nullptr)));
        // Saved before anything is told: if the state were lost after a delivery, the next
        // download could find the same changes and tell them again.
        if (const Result kept = states.Save(); !kept) {
            said.push_back("the alarms' state cannot be kept (" + kept.Reason() +
                           "): nothing is told");
            return said;
        }
        NotifyOutbox outbox;
        std::vector<std::string> said;
        // Not forced: what failed before waits for its next try.
        const std::size_t left = Deliver(targets, changes, outbox, false, said);
        if (!changes.empty() || left)
            said.push_back("told " + std::to_string(changes.size()) + " alarm change(s) of " +
                           logger + ", " + std::to_string(left) + " waiting");
    }
    return said;
}

NotifyTargets TargetsOf(const NotifySettings& notify) {
    NotifyTargets targets;
    const char* hook = std::getenv("KELVO_WEBHOOK_URL");
    // The environment takes precedence over the settings, even when the variable is set but empty.
    targets.webhook = hook ? hook : notify.webhook;
    targets.smtpUrl = notify.smtp;
    targets.mailFrom = notify.from;
    targets.mailTo = notify.to;
    targets.smtpUser = notify.smtpUser;
    targets.requireTls = notify.startTls;
    (void)ReadSecret(notify.passwordFile, "KELVO_SMTP_PASSWORD", targets.smtpPassword);
    return targets;
}

std::vector<std::string> RetryWaiting(const AfterDownloadSettings& settings) {
    std::vector<std::string> said;
    Outbox mqtt;
    MqttBroker broker;
    std::string why;
    if (!settings.mqtt.broker.empty() && !mqtt.Pending().empty() &&
        BrokerOf(settings.mqtt, broker, why)) {
        // Counted before sending, because SendOrKeep empties the outbox as it goes. It returns
        // true only if all of them went out, so the number holds for the sentence below.
        const std::size_t waiting = mqtt.Pending().size();
        MqttClient client;
        if (SendOrKeep(broker, {}, client, mqtt, said))
            said.push_back(std::to_string(waiting) + " waiting message(s) published");
    }
    NotifyOutbox notify;
    if ((!settings.notify.webhook.empty() || !settings.notify.smtp.empty()) &&
        !notify.Pending().empty()) {
        const std::size_t before = notify.Pending().size();
        // Only those whose next try is due: a server away is not asked every minute.
        const std::size_t left = Deliver(TargetsOf(settings.notify), {}, notify, false, said);
        // `left` counts what still waits after the delivery: 5 before and 2 left are reported as 3
        // sent, and no progress is not mentioned.
        if (left < before)
            said.push_back(std::to_string(before - left) + " waiting notification(s) sent");
    }
    return said;
}

// A file name, when given, takes precedence and the environment is not consulted. False means the
// file could not be opened or has no first line. A variable that is not set still gives true, with
// an empty secret.
bool ReadSecret(const std::string& file, const char* env, std::string& secret) {
    secret.clear();
    if (file.empty()) {
        if (const char* value = std::getenv(env)) secret = value;
        return true;
    }
    std::ifstream in(file);
    if (!in || !std::getline(in, secret)) return false;
    // getline removes the line feed only; a file with Windows line ends would otherwise leave a
    // carriage return at the end of the secret.
    if (!secret.empty() && secret.back() == '\r') secret.pop_back();
    return true;
}

// On false `why` holds the reason from the address parser, and the user name, certificate file and
// password have not been filled in.
bool BrokerOf(const MqttSettings& mqtt, MqttBroker& broker, std::string& why) {
    if (!ParseBrokerAddress(mqtt.broker, broker, why)) return false;
    broker.username = mqtt.username;
    broker.caFile = mqtt.caFile;
    (void)ReadSecret(mqtt.passwordFile, "KELVO_MQTT_PASSWORD", broker.password);
    return true;
}

AfterDownloadSettings LoadAfterDownloadSettings(const std::string& programFolder) {
    const SettingsStore store;
    AfterDownloadSettings s;
    s.mqtt = store.Mqtt();
    s.notify = store.Notify();
    Profile profile;
    // `s.profile` stays empty when the profile is not found, which makes PublishAfterDownload
    // leave out alarms and their notifications.
    if (FindProfile(store.Load().AssessProfile, DefaultProfileFolders(programFolder), profile))
        s.profile = std::move(profile);
    return s;
}

}  // namespace kelvo

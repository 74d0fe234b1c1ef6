// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// publish: a logger's newest readings to an MQTT broker, with Home Assistant's discovery.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "alarm_output.h"
#include "assess_output.h"
#include "cli_commands.h"
#include "cli_output.h"
#include "core/paths.h"
#include "core/record_file.h"
#include "notify/after_download.h"
#include "notify/mqtt_client.h"
#include "notify/outbox.h"
#include "settings/record_folder.h"
#include "settings/settings.h"

namespace kelvo::cli {

namespace {

int RunPublish(const ParsedArgs& args) {
    // The same exclusive choice as in notify: a file and --logger together, or neither of them,
    // make the two sides equal and are refused.
    const bool fromArchive = args.Has("logger");
    if (fromArchive == !args.Values("").empty()) {
        Say("kelvo-cli publish: name a record file or --logger NAME\n");
        return kExitUsage;
    }
    const MqttSettings kept = SettingsStore().Mqtt();
    MqttBroker broker;
    const std::string address = args.Value("broker", kept.broker);
    if (address.empty()) {
        Say("kelvo-cli publish: name the broker: --broker mqtt://HOST:PORT (or MQTT/Broker in "
            "the settings)\n");
        return kExitUsage;
    }
    std::string why;
    // The address is taken apart into the broker's fields first, because the user, password and
    // time limit set below go into the same object.
    if (!ParseBrokerAddress(address, broker, why)) {
        Say("kelvo-cli publish: %s\n", why.c_str());
        return kExitUsage;
    }
    // The option comes first, then a user already in the broker after the address was parsed, then
    // the settings. An empty --username counts as none and so ends at the kept one.
    if (args.Has("username")) broker.username = args.Value("username");
    if (broker.username.empty()) broker.username = kept.username;
    if (const std::string file = args.Value("password-file", kept.passwordFile);
        !ReadSecret(file, "KELVO_MQTT_PASSWORD", broker.password)) {
        Say("kelvo-cli publish: the password file %s cannot be read\n", file.c_str());
        return kExitUsage;
    }
    broker.caFile = args.Value("ca-file", kept.caFile);
    // Used as it stands when --timeout is absent; ParseInt overwrites it otherwise.
    long long seconds = 10;
    if (args.Has("timeout") && !ParseInt(args.Value("timeout"), 1, 600, seconds)) {
        Say("kelvo-cli publish: --timeout takes 1..600 seconds\n");
        return kExitUsage;
    }
    broker.timeoutMs = static_cast<int>(seconds * 1000);
    // Zero means not to listen. The option itself starts at 1, so zero can come only from leaving
    // it out. The top, 86400 seconds, is 86400000 ms and still fits an int.
    long long listen = 0;
    if (args.Has("listen") && !ParseInt(args.Value("listen"), 1, 86400, listen)) {
        Say("kelvo-cli publish: --listen takes 1..86400 seconds\n");
        return kExitUsage;
    }
    const std::string prefix = args.Value("prefix", kept.prefix);

    // The logger's records, and its alarms by the profile when it has rules.
    DisplaySampleSet samples;
    // Filled by LoadArchiveSpan for an archive, or from the file's name below. It becomes part of
    // what LoggerMessages builds, so a renamed file is published under another name.
    std::string logger;
    if (fromArchive) {
        if (const int loaded = LoadArchiveSpan(args, "publish", samples, logger); loaded != kExitOk)
            return loaded;
    } else {
        const std::string path = args.Values("").front();
        // Descriptor 0 is standard input, read when the file is given as '-'. It has no name to
        // take a stem from, so the logger is then called "stdin".
        auto set = std::make_unique<RecordSet>();
        const Result read =
            path == "-" ? ReadRecordStream(0, set.get()) : ReadRecordFile(path, set.get());
        if (!read) {
            SayFault("publish", path, "cannot be opened", read.Reason());
            return kExitFailure;
        }
        samples = ConvertRecordSet(*set);
        logger = path == "-" ? "stdin" : FileBaseName(path).Stem();
    }
    // Stops before the broker is contacted, as there is no newest reading to build a state from.
    if (samples.samples.empty()) {
        Say("kelvo-cli publish: %s holds no record to publish\n", logger.c_str());
        return kExitFailure;
    }
    // Without --profile the one last kept in the settings is used.
    const std::string name =
        args.Has("profile") ? args.Value("profile") : SettingsStore().Load().AssessProfile;
    Profile profile;
    // A profile that cannot be read is no reason to stop: LoggerMessages gets a null pointer in
    // its place, the readings still go out and a message says that the alarms are missing.
    const bool withProfile = FindProfile(name, DefaultProfileFolders(ProgramFolder()), profile).ok;
    const std::vector<MqttMessage> messages =
        LoggerMessages(samples, logger, withProfile ? &profile : nullptr, prefix);
    if (!withProfile)
        Say("kelvo-cli publish: the profile %s cannot be read: no alarm is published\n",
            name.c_str());
    Outbox outbox;
    MqttClient client;
    std::vector<std::string> said;
    // The client is handed in from here because it is used again below for listening. On false the
    // messages have been dealt with by SendOrKeep, and listening is not begun.
    const bool sent = SendOrKeep(broker, messages, client, outbox, said);
    for (const std::string& line : said) Say("kelvo-cli publish: %s\n", line.c_str());
    if (!sent) return kExitFailure;
    if (!args.Has("quiet"))
        std::printf("%zu message(s) of '%s' published to %s:%d\n", messages.size(), logger.c_str(),
                    broker.host.c_str(), broker.port);
    // The lambda holds references to the client, the messages and the options, which all outlive
    // the Listen call. It publishes through the very client that is listening.
    if (listen > 0) {
        // Home Assistant forgets what it was told when it starts again: it says so, and is told
        // again.
        const Result heard = client.Listen(
            prefix + "/status", static_cast<int>(listen * 1000), [&](const MqttMessage& m) {
                // Other payloads on the status topic are passed over. With the prefix
                // homeassistant the topic is homeassistant/status.
                if (m.payload != "online") return;
                // A failed repeat is said but does not end the listening, so the next "online"
                // gets another try.
                if (const Result again = client.Publish(messages); !again)
                    Say("kelvo-cli publish: %s\n", again.Reason().c_str());
                else if (!args.Has("quiet"))
                    std::printf("Home Assistant is online: %zu message(s) sent again\n",
                                messages.size());
                // Standard output to a pipe or a file is buffered, and listening may last a day.
                // Without the flush the lines would show up only at the end.
                std::fflush(stdout);
            });
        if (!heard) {
            Say("kelvo-cli publish: %s\n", heard.Reason().c_str());
            return kExitFailure;
        }
    }
    // Reached with or without --listen, once nothing more is to be sent through the client.
    client.Disconnect();
    return FinishStandardOutput("publish");
}

}  // namespace

// Built once, on the first call. An option read by RunPublish needs its entry in this table, and
// the defaults told here must match those in the code, such as the 10 seconds of --timeout.
const Command& PublishCommand() {
    static const Command command{
        {"publish",
         "Publishes a logger's newest readings to an MQTT broker, with Home Assistant's\n"
         "discovery: a retained configuration per sensor (temperature, humidity, dew point,\n"
         "CO2) and per alarm rule of the profile (a binary sensor), then the state. What the\n"
         "broker does not take waits in $XDG_DATA_HOME/kelvo/outbox/mqtt and goes first the\n"
         "next time. The password comes from --password-file or KELVO_MQTT_PASSWORD, never\n"
         "from the command line. The broker, user, password file and CA file may be kept in\n"
         "the settings' [MQTT] group (Broker, Username, PasswordFile, CaFile, Prefix).\n"
         "usage: kelvo-cli publish FILE|-|--logger NAME [--broker mqtt://HOST:PORT]\n"
         "                         [--username U] [--password-file F] [--ca-file F]\n"
         "                         [--profile P] [--prefix P] [--listen S] [--timeout S]",
         {{"logger", "NAME", "a logger of the archive instead of a file"},
          {"broker", "URL", "mqtt://HOST:PORT, or mqtts://HOST:PORT for TLS"},
          {"username", "U", "the broker's user"},
          {"password-file", "F", "a file whose first line is the password"},
          {"ca-file", "F", "TLS: the authorities to trust (default: the system's)"},
          kProfileOption,
          {"prefix", "P", "Home Assistant's discovery prefix (default homeassistant)"},
          {"listen", "S", "stay S seconds, and send again when Home Assistant comes online"},
          {"timeout", "S", "seconds to wait for the broker at each step (default 10)"},
          {"quiet", nullptr, "no word of what was sent", 'q'}},
         true},
        RunPublish};
    return command;
}

}  // namespace kelvo::cli

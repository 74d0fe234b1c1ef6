// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// notify: the alarms of a logger told once when raised and once when cleared, by webhook and
// e-mail; --test sends a test notification.
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "assess_output.h"
#include "cli_commands.h"
#include "cli_output.h"
#include "core/paths.h"
#include "core/record_file.h"
#include "notify/after_download.h"
#include "notify/notifications.h"
#include "settings/record_folder.h"
#include "settings/settings.h"

namespace kelvo::cli {

namespace {

// The targets from the options, else the settings; false after saying what is wrong.
bool Targets(const ParsedArgs& args, NotifyTargets& t) {
    // The settings are read once, and an option on the command line replaces its kept value field
    // by field. So --to alone changes the recipient, while the server and the sender still come
    // from the settings.
    const NotifySettings kept = SettingsStore().Notify();
    // The webhook has three sources, in this order: --webhook, the environment, the settings.
    // getenv gives a null pointer for an unset variable, and that alone falls through to the
    // settings; a variable set to nothing counts as set and replaces the kept address with an
    // empty one.
    const char* hook = std::getenv("KELVO_WEBHOOK_URL");
    t.webhook = args.Value("webhook", hook ? hook : kept.webhook);
    t.smtpUrl = args.Value("smtp", kept.smtp);
    t.mailFrom = args.Value("from", kept.from);
    t.mailTo = args.Value("to", kept.to);
    t.smtpUser = args.Value("smtp-user", kept.smtpUser);
    // The option can switch this on but not off: with StartTls kept in the settings, leaving out
    // --starttls still requires TLS.
    t.requireTls = args.Has("starttls") || kept.startTls;
    // rfind from position 0 can match at the start alone, which makes it a prefix test. An empty
    // webhook passes, because e-mail may be the one target.
    if (!t.webhook.empty() && t.webhook.rfind("http://", 0) != 0 &&
        t.webhook.rfind("https://", 0) != 0) {
        Say("kelvo-cli notify: a webhook is an http:// or https:// address\n");
        return false;
    }
    if (!t.smtpUrl.empty()) {
        if (t.smtpUrl.rfind("smtp://", 0) != 0 && t.smtpUrl.rfind("smtps://", 0) != 0) {
            Say("kelvo-cli notify: a mail server is smtp://HOST:PORT or smtps://HOST:PORT\n");
            return false;
        }
        // The two addresses are joined so that one search covers both. A line break is refused
        // because mail headers are lines, and an address must not run on into the next one.
        if (t.mailFrom.empty() || t.mailTo.empty() ||
            (t.mailFrom + t.mailTo).find_first_of("\r\n") != std::string::npos) {
            Say("kelvo-cli notify: an e-mail needs --from and --to, one address each\n");
            return false;
        }
    }
    if (!t.Any()) {
        Say("kelvo-cli notify: name where to: --webhook URL or --smtp URL --from A --to B (or the "
            "settings' [NOTIFY] group)\n");
        return false;
    }
    // A password that cannot be read ends the command here, before a record is read or an alarm's
    // state is changed.
    if (const std::string file = args.Value("password-file", kept.passwordFile);
        !ReadSecret(file, "KELVO_SMTP_PASSWORD", t.smtpPassword)) {
        Say("kelvo-cli notify: the password file %s cannot be read\n", file.c_str());
        return false;
    }
    // Stays 10 when --timeout is not given. The upper bound of 600 becomes 600000 ms below, well
    // within an int.
    long long seconds = 10;
    if (args.Has("timeout") && !ParseInt(args.Value("timeout"), 1, 600, seconds)) {
        Say("kelvo-cli notify: --timeout takes 1..600 seconds\n");
        return false;
    }
    t.timeoutMs = static_cast<int>(seconds * 1000);
    return true;
}

// Shared by --test and the real alarms. An empty list is still worth a call, since Deliver is also
// given the outbox and tries what waits there from earlier runs.
int Send(const NotifyTargets& targets, const std::vector<Notification>& notifications, bool quiet) {
    NotifyOutbox outbox;
    std::vector<std::string> said;
    // Asked for by hand: everything waiting is tried now, not when its next try is due.
    const std::size_t left = Deliver(targets, notifications, outbox, true, said);
    for (const std::string& line : said) Say("kelvo-cli notify: %s\n", line.c_str());
    if (left) {
        Say("kelvo-cli notify: %zu notification(s) wait in %s and are tried again later\n", left,
            NotifyOutbox::DefaultFolder().c_str());
        return kExitFailure;
    }
    // The number is that of this run's notifications. Older ones from the outbox are not in it, so
    // a run without a change says 0 even when waiting ones went out.
    if (!quiet) std::printf("%zu notification(s) sent\n", notifications.size());
    return FinishStandardOutput("notify");
}

int RunNotify(const ParsedArgs& args) {
    NotifyTargets targets;
    if (!Targets(args, targets)) return kExitUsage;
    // Taken once, so that the changes of one run carry the same time.
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    if (args.Has("test")) {
        if (!args.Values("").empty() || args.Has("logger")) {
            Say("kelvo-cli notify: --test sends a test notification, of no records\n");
            return kExitUsage;
        }
        // A test goes straight to Send and touches no AlarmStates, so it cannot mark a real alarm
        // as told.
        return Send(targets, {{"test", "", {}, now}}, args.Has("quiet"));
    }
    const bool fromArchive = args.Has("logger");
    // Equal means both or neither were given, and both are refused. With --logger and no file this
    // compares true with false and goes on; with neither it compares false with false and stops.
    if (fromArchive == !args.Values("").empty()) {
        Say("kelvo-cli notify: name a record file or --logger NAME, or give --test\n");
        return kExitUsage;
    }
    Profile profile;
    // The exit code lives in the if alone: it starts as a usage error and ChosenProfile may set
    // another before it returns false.
    if (int exitCode = kExitUsage; !ChosenProfile(args, "notify", profile, exitCode))
        return exitCode;
    DisplaySampleSet samples;
    std::string logger;
    if (fromArchive) {
        if (const int loaded = LoadArchiveSpan(args, "notify", samples, logger); loaded != kExitOk)
            return loaded;
    } else {
        // front() needs at least one name, which the check above guarantees whenever --logger is
        // absent.
        const std::string path = args.Values("").front();
        auto set = std::make_unique<RecordSet>();
        if (const Result read = ReadRecordFile(path, set.get()); !read) {
            SayFault("notify", path, "cannot be opened", read.Reason());
            return kExitFailure;
        }
        samples = ConvertRecordSet(*set);
        // The alarm states are opened under this name. Two files of one logger with different
        // names would count as two loggers, and --as lets them share one state.
        logger = args.Value("as", FileBaseName(path).Stem());
    }
    AlarmStates states(logger);
    // The alarms found in the records are compared with the kept state, and only the differences
    // come back. The same records told twice therefore give an empty list the second time.
    const std::vector<Notification> changes = states.Changes(EvaluateAlarms(samples, profile), now);
    // The state is kept before anything is sent: what waits in the outbox is told from there,
    // and a raised alarm is never told twice.
    if (const Result kept = states.Save(); !kept) {
        Say("kelvo-cli notify: the alarms' state cannot be kept (%s): nothing is sent\n",
            kept.Reason().c_str());
        return kExitFailure;
    }
    return Send(targets, changes, args.Has("quiet"));
}

}  // namespace

// The command is built on the first call and lives until the program ends, so the returned
// reference stays valid.
const Command& NotifyCommand() {
    static const Command command{
        {"notify",
         "Tells a logger's alarms (by its profile's alarm rules) by webhook (an HTTP POST of\n"
         "JSON) and e-mail: each alarm once when it is raised and once when it is cleared, "
         "however\n"
         "often the same records are told. What cannot be sent waits in\n"
         "$XDG_DATA_HOME/kelvo/outbox/notify and is tried again. --test sends a test "
         "notification.\n"
         "The mail server's password comes from --password-file or KELVO_SMTP_PASSWORD, the\n"
         "webhook from --webhook or KELVO_WEBHOOK_URL; the settings' [NOTIFY] group may keep\n"
         "them (Webhook, Smtp, From, To, SmtpUser, PasswordFile, StartTls).\n"
         "usage: kelvo-cli notify FILE|--logger NAME [--profile P] [TARGETS]\n"
         "       kelvo-cli notify --test [TARGETS]\n"
         "TARGETS: [--webhook URL] [--smtp URL --from A --to B [--smtp-user U]\n"
         "         [--password-file F] [--starttls]] [--timeout S]",
         {{"test", nullptr, "send a test notification"},
          {"logger", "NAME", "a logger of the archive instead of a file"},
          {"as", "NAME", "the logger a file is of (default: the file's name)"},
          kProfileOption,
          {"webhook", "URL", "an http:// or https:// address to POST to"},
          {"smtp", "URL", "the mail server: smtp://HOST:PORT or smtps://HOST:PORT"},
          {"from", "ADDRESS", "the e-mail's sender"},
          {"to", "ADDRESS", "the e-mail's recipient"},
          {"smtp-user", "U", "the mail server's user"},
          {"password-file", "F", "a file whose first line is the mail server's password"},
          {"starttls", nullptr, "no e-mail unless the server takes STARTTLS"},
          {"timeout", "S", "seconds for each server (default 10)"},
          {"quiet", nullptr, "no word of what was sent", 'q'}},
         true},
        RunNotify};
    return command;
}

}  // namespace kelvo::cli

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assess/alarms.h"
#include "core/result.h"

// Notifications of alarms, by e-mail (SMTP with STARTTLS) and webhook (an HTTP POST of JSON),
// through libcurl, each within its timeout. What cannot be sent waits in an outbox on disk and
// is tried again later, less often each time.
namespace kelvo {

struct NotifyTargets {
    std::string webhook;                 // http:// or https://; empty: none
    std::string smtpUrl;                 // smtp://HOST:PORT or smtps://HOST:PORT; empty: no e-mail
    std::string mailFrom, mailTo;        // addresses
    std::string smtpUser, smtpPassword;  // the password from a file or the environment only
    bool requireTls = false;             // STARTTLS or no mail at all
    int timeoutMs = 10000;
    bool Any() const { return !webhook.empty() || !smtpUrl.empty(); }
};

struct Notification {
    std::string event;  // "alarm_raised", "alarm_cleared" or "test"
    std::string logger;
    Alarm alarm;          // for the alarm events
    std::int64_t at = 0;  // UTC seconds it was made
};

// The webhook's body, one JSON object (see docs/notifications.md).
std::string NotificationJson(const Notification& n);
// The same as an e-mail: headers and a plain text.
std::string NotificationMail(const Notification& n, const NotifyTargets& to);
// "Alarm warm of fridge raised: temperature above 8 °C for more than 30 min since …".
std::string NotificationText(const Notification& n);

Result SendWebhook(const std::string& url, const std::string& json, int timeoutMs);
Result SendMail(const NotifyTargets& targets, const std::string& message);

// Notifications that wait, a file each in $XDG_DATA_HOME/kelvo/outbox/notify, with the tries
// made and when the next is due (1 minute after the first failure, doubling up to 6 hours).
class NotifyOutbox {
public:
    explicit NotifyOutbox(std::string folder = DefaultFolder());
    static std::string DefaultFolder();
    // Keeps a message for a channel ("webhook" or "mail").
    Result Keep(const std::string& channel, const std::string& payload);
    struct Waiting {
        std::string file, channel, payload;
        int tries = 0;
        std::int64_t due = 0;  // UTC seconds
    };
    std::vector<Waiting> Pending() const;
    void Sent(const Waiting& w) const;
    void Failed(Waiting w, std::int64_t now) const;

private:
    std::string folder_;
};

// Keeps `notifications` for each target, then sends what is due (everything with `force`).
// `said` gets a line for each failure; the count of those still waiting is returned.
std::size_t Deliver(const NotifyTargets& targets, const std::vector<Notification>& notifications,
                    NotifyOutbox& outbox, bool force, std::vector<std::string>& said);

// Which alarms of a logger were said: each raised once, when it first shows, and cleared once,
// when it has an end. Kept in $XDG_DATA_HOME/kelvo/alarms, a file per logger.
class AlarmStates {
public:
    explicit AlarmStates(const std::string& logger, const std::string& folder = DefaultFolder());
    static std::string DefaultFolder();
    // The notifications `alarms` call for now, and the state after them (Save keeps it).
    std::vector<Notification> Changes(const std::vector<Alarm>& alarms, std::int64_t now);
    Result Save() const;

private:
    std::string path_, logger_;
    std::vector<std::string> raised_, cleared_;
};

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "notifications.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/record_archive.h"
#include "core/calendar.h"
#include "core/json_writer.h"
#include "core/safe_file.h"
#include "core/sha256.h"
#include "tables/record_tables.h"

namespace kelvo {

namespace {

// Tells people about alarms by webhook and e-mail, and remembers what was told and what still has
// to go. AlarmStates compares a download's alarms with those it has on file and returns a
// notification for each one newly raised or cleared. Deliver writes each notification to the
// outbox folder, once per configured channel, and then sends what is due from there, so new and
// older ones take the same path. What was sent is removed, and what failed stays with a later due
// time. Changes updates only memory: Save has to follow, or the next run reports the same alarms
// again.
constexpr const char* kEnding = ".msg";
// The first line of each file kept. Pending passes over files that start otherwise, so after a
// change here the files already waiting would no longer be sent.
constexpr const char* kMagic = "kelvo-notify 1";

// Carries no zone suffix, because the logger's wall clock names none; UtcIso below ends in Z.
std::string Iso(std::uint32_t wall) {
    return FormatWallClock(wall, "%Y-%m-%dT%H:%M:%S");
}

// Gives an empty string when the time cannot be broken down into fields.
std::string UtcIso(std::int64_t utc) {
    char text[32] = "";
    const std::time_t t = static_cast<std::time_t>(utc);
    std::tm fields{};
    if (gmtime_r(&t, &fields)) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
    return text;
}

// libcurl's start, once per process.
void UseCurl() {
    // The static's initializer runs on the first call only, and C++ makes other threads wait for
    // it.
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)started;
}

// Borrows the message, which must outlive the transfer; the second field counts the bytes handed
// over so far.
struct Upload {
    const std::string* text;
    std::size_t at = 0;
};

// Called by libcurl until it returns 0, which marks the end of the message. With a buffer of 16384
// bytes, a message of 20000 goes as 16384, then 3616, then 0.
std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    const std::size_t left = up->text->size() - up->at;
    const std::size_t n = std::min(left, size * count);
    std::copy_n(up->text->data() + up->at, n, buffer);
    up->at += n;
    return n;
}

// Without a write function libcurl would print the answer to standard output. Returning the full
// size says that all was taken; a smaller number would abort the transfer.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

// The handle's error, without the URL's user part: libcurl's words only.
Result CurlFailure(const char* what, CURLcode code, const char* detail) {
    std::string why = what;
    why += ": ";
    // libcurl does not fill the error buffer for each failure, so its general text for the code is
    // used when the buffer is empty.
    why += detail[0] ? detail : curl_easy_strerror(code);
    return Result::Failure(why);
}

}  // namespace

std::string NotificationText(const Notification& n) {
    if (n.event == "test") return "Test notification of the KelvoTest Communication Tool";
    const Alarm& a = n.alarm;
    // Any event but "alarm_cleared" reads as raised here. A raised alarm may already have an end,
    // when it began and ended before it was first seen, and the text then gives both times.
    std::string text = "Alarm " + a.rule.name + " of " + n.logger +
                       (n.event == "alarm_cleared" ? " cleared: " : " raised: ");
    text += AlarmRuleText(a.rule);
    text += "; from " + Iso(a.start);
    text += a.end ? " to " + Iso(*a.end) : ", still on at the newest record";
    text += ", extreme " + FormatFixed(a.extreme, 2) + " " + ChannelUnit(a.rule.channel);
    return text;
}

std::string NotificationJson(const Notification& n) {
    std::string out;
    JsonWriter json(out, JsonLayout::Compact);
    json.BeginObject();
    json.Key("source").String("kelvo");
    json.Key("event").String(n.event);
    // The time the notification was made, not when it goes out: the payload is stored as text and
    // stays the same through later tries.
    json.Key("sent_at").String(UtcIso(n.at));
    json.Key("text").String(NotificationText(n));
    // A test has no alarm behind it, so the alarm's fields are left out.
    if (n.event != "test") {
        const Alarm& a = n.alarm;
        json.Key("logger").String(n.logger);
        json.Key("alarm").String(a.rule.name);
        json.Key("rule").String(AlarmRuleText(a.rule));
        json.Key("channel").String(ChannelKey(a.rule.channel));
        json.Key("start").String(Iso(a.start));
        if (a.end)
            json.Key("end").String(Iso(*a.end));
        else
            json.Key("end").Null();
        json.Key("still_on").Bool(!a.end.has_value());
        json.Key("duration_s").Integer(a.durationS);
        json.Key("extreme").Number(FormatFixed(a.extreme, 2));
        json.Key("unit").String(ChannelUnit(a.rule.channel));
    }
    json.EndObject();
    return out;
}

std::string NotificationMail(const Notification& n, const NotifyTargets& to) {
    std::string subject = n.event == "test"
                              ? "KelvoTest: test notification"
                              : "KelvoTest: alarm " + n.alarm.rule.name + " of " + n.logger +
                                    (n.event == "alarm_cleared" ? " cleared" : " raised");
    // A header line ends at a line break: none may come from a logger's name.
    std::replace(subject.begin(), subject.end(), '\n', ' ');
    std::replace(subject.begin(), subject.end(), '\r', ' ');
    char date[64] = "";
    const std::time_t t = static_cast<std::time_t>(n.at);
    std::tm fields{};
    if (gmtime_r(&t, &fields))
        std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &fields);
    std::string mail = "Date: ";
    mail += date;
    // Mail headers end in CR LF, and the empty line after the last one starts the body.
    mail += "\r\nFrom: " + to.mailFrom + "\r\nTo: " + to.mailTo + "\r\nSubject: " + subject +
            "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Content-Transfer-Encoding: 8bit\r\n\r\n";
    mail += NotificationText(n) + "\r\n";
    return mail;
}

Result SendWebhook(const std::string& url, const std::string& json, int timeoutMs) {
    UseCurl();
    CURL* curl = curl_easy_init();
    if (!curl) return Result::Failure("the webhook cannot be sent: no HTTP client");
    char detail[CURL_ERROR_SIZE] = "";
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps the pointer without copying, so the text must last until the transfer is over.
    // Setting this also makes the request a POST.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, json.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(json.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
    // Keeps libcurl from using signals for its timeouts, which does not suit a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // libcurl does not copy the list either, so it is freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) return CurlFailure("the webhook was not sent", code, detail);
    // libcurl counts any HTTP answer as a completed transfer, so the status needs its own test.
    // Redirects are not followed by default, and a 302 is therefore a failure and is tried again
    // later.
    if (status < 200 || status >= 300)
        return Result::Failure("the webhook answered HTTP " + std::to_string(status));
    return Result::Ok();
}

Result SendMail(const NotifyTargets& t, const std::string& message) {
    UseCurl();
    CURL* curl = curl_easy_init();
    if (!curl) return Result::Failure("the e-mail cannot be sent: no SMTP client");
    char detail[CURL_ERROR_SIZE] = "";
    Upload upload{&message};
    curl_slist* to = curl_slist_append(nullptr, t.mailTo.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, t.smtpUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // With requireTls the transfer fails when the server offers no TLS; without it libcurl tries
    // TLS and goes on unencrypted if there is none.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, t.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY);
    if (!t.smtpUser.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, t.smtpUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, t.smtpPassword.c_str());
    }
    // The envelope's addresses come from the targets at sending time, while the From and To
    // headers inside the message were written when it was made. After a change of settings, a
    // waiting mail can differ in the two.
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, t.mailFrom.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, to);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    // Makes libcurl send a message, read through ReadUpload.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(t.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(to);
    curl_easy_cleanup(curl);
    // A refusal by the mail server already shows in libcurl's code, so no status is read as for
    // the webhook.
    if (code != CURLE_OK) return CurlFailure("the e-mail was not sent", code, detail);
    return Result::Ok();
}

std::string NotifyOutbox::DefaultFolder() {
    return KelvoDataFolder() + "/outbox/notify";
}

NotifyOutbox::NotifyOutbox(std::string folder) : folder_(std::move(folder)) {}

namespace {

// One line each for the mark, channel, number of tries and due time, then the payload to the end
// of the file. The payload comes last because a mail has line breaks of its own; Pending reads in
// the same order.
std::string Serialized(const NotifyOutbox::Waiting& w) {
    return std::string(kMagic) + "\n" + w.channel + "\n" + std::to_string(w.tries) + "\n" +
           std::to_string(w.due) + "\n" + w.payload;
}

}  // namespace

Result NotifyOutbox::Keep(const std::string& channel, const std::string& payload) {
    std::error_code made;
    std::filesystem::create_directories(folder_, made);
    if (made) return Result::SystemError(made.value());
    // One above the highest number waiting, so 1 again once the outbox is empty: a waiting
    // "000000000007.msg" gives 8.
    long long next = 1;
    for (const Waiting& w : Pending())
        next = std::max(next, std::atoll(std::filesystem::path(w.file).stem().c_str()) + 1);
    char name[32];
    // Zero-padded, so that sorting the names as text in Pending gives the order of their numbers.
    std::snprintf(name, sizeof name, "%012lld%s", next, kEnding);
    // No tries yet and a due time of 0, which has long passed, so the next Deliver sends it.
    const Waiting w{folder_ + "/" + name, channel, payload, 0, 0};
    const std::string bytes = Serialized(w);
    return WriteFileSafely(w.file, bytes.data(), bytes.size());
}

std::vector<NotifyOutbox::Waiting> NotifyOutbox::Pending() const {
    std::vector<Waiting> pending;
    std::error_code error;
    // A folder that does not exist yet only sets the error and gives no entries, so the result is
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        if (entry.path().extension() != kEnding) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        Waiting w;
        w.file = entry.path().string();
        std::string magic, tries, due;
        if (!std::getline(in, magic) || magic != kMagic || !std::getline(in, w.channel) ||
            !std::getline(in, tries) || !std::getline(in, due))
            continue;  // not ours: left where it is
        w.tries = std::atoi(tries.c_str());
        w.due = std::atoll(due.c_str());
        std::ostringstream payload;
        payload << in.rdbuf();
        w.payload = payload.str();
        pending.push_back(std::move(w));
    }
    // Directories are listed in no particular order; sorting puts the oldest first.
    std::sort(pending.begin(), pending.end(),
              [](const Waiting& a, const Waiting& b) { return a.file < b.file; });
    return pending;
}

void NotifyOutbox::Sent(const Waiting& w) const {
    ::unlink(w.file.c_str());
}

// Takes a copy to change and writes it back under the same name, so the entry keeps its place in
// the order.
void NotifyOutbox::Failed(Waiting w, std::int64_t now) const {
    ++w.tries;
    // A minute after the first failure, doubling, at most six hours apart.
    const std::int64_t wait = std::min<std::int64_t>(60LL << std::min(w.tries - 1, 9), 6 * 3600);
    w.due = now + wait;
    const std::string bytes = Serialized(w);
    (void)WriteFileSafely(w.file, bytes.data(), bytes.size());
}

// Returns how many entries are left waiting. All is written to disk before the first sending, so a
// process that ends midway leaves the rest for the next call. One file per channel lets the
// webhook succeed while the mail waits.
std::size_t Deliver(const NotifyTargets& targets, const std::vector<Notification>& notifications,
                    NotifyOutbox& outbox, bool force, std::vector<std::string>& said) {
    for (const Notification& n : notifications) {
        if (!targets.webhook.empty())
            if (Result kept = outbox.Keep("webhook", NotificationJson(n)); !kept)
                said.push_back("a notification cannot be kept: " + kept.Reason());
        if (!targets.smtpUrl.empty())
            if (Result kept = outbox.Keep("mail", NotificationMail(n, targets)); !kept)
                said.push_back("a notification cannot be kept: " + kept.Reason());
    }
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    std::size_t left = 0;
    for (const NotifyOutbox::Waiting& w : outbox.Pending()) {
        const bool usable = (w.channel == "webhook" && !targets.webhook.empty()) ||
                            (w.channel == "mail" && !targets.smtpUrl.empty());
        // An entry whose channel is no longer configured stays and is counted as left. The force
        // flag passes over the due time only, not a missing target.
        if (!usable || (!force && w.due > now)) {
            ++left;
            continue;
        }
        const Result sent = w.channel == "webhook"
                                ? SendWebhook(targets.webhook, w.payload, targets.timeoutMs)
                                : SendMail(targets, w.payload);
        if (sent) {
            outbox.Sent(w);
        } else {
            said.push_back(sent.Reason());
            outbox.Failed(w, now);
            ++left;
        }
    }
    return left;
}

std::string AlarmStates::DefaultFolder() {
    return KelvoDataFolder() + "/alarms";
}

AlarmStates::AlarmStates(const std::string& logger, const std::string& folder) : logger_(logger) {
    // The digest makes a valid file name of any logger name. The name itself stands on the first
    // line, and a file that is absent or names another logger leaves both lists empty, so each
    // alarm counts as new.
    path_ = folder + "/" + Sha256Hex(logger);
    std::ifstream in(path_);
    std::string line;
    if (!std::getline(in, line) || line != "logger\t" + logger) return;
    while (std::getline(in, line)) {
        if (line.rfind("raised\t", 0) == 0) raised_.push_back(line.substr(7));
        if (line.rfind("cleared\t", 0) == 0) cleared_.push_back(line.substr(8));
    }
}

// Relies on an alarm giving the same key in each download. One still on yields a raised
// notification now and a cleared one in the download that shows its end.
std::vector<Notification> AlarmStates::Changes(const std::vector<Alarm>& alarms, std::int64_t now) {
    std::vector<Notification> changes;
    auto has = [](const std::vector<std::string>& list, const std::string& key) {
        return std::find(list.begin(), list.end(), key) != list.end();
    };
    for (const Alarm& a : alarms) {
        const std::string key = a.Key();
        if (!has(raised_, key)) {
            changes.push_back({"alarm_raised", logger_, a, now});
            raised_.push_back(key);
        }
        // Not an else: an alarm that began and ended between two downloads yields both
        // notifications, raised first.
        if (a.end && !has(cleared_, key)) {
            changes.push_back({"alarm_cleared", logger_, a, now});
            cleared_.push_back(key);
        }
    }
    return changes;
}

Result AlarmStates::Save() const {
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), made);
    if (made) return Result::SystemError(made.value());
    // The constructor compares this line as a whole and reads the prefixes below by their length,
    // 7 and 8 characters with the tab, so both places must change together.
    std::string text = "logger\t" + logger_ + "\n";
    for (const std::string& k : raised_) text += "raised\t" + k + "\n";
    for (const std::string& k : cleared_) text += "cleared\t" + k + "\n";
    return WriteFileSafely(path_, text.data(), text.size());
}

}  // namespace kelvo

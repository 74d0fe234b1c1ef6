// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// kelvo-cli watch: plug and go without a window. Each logger that appears is downloaded, saved
// under the name pattern, archived and, if asked, reported; one line per event on stdout.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "archive/collected_download.h"
#include "archive/record_archive.h"
#include "cli_commands.h"
#include "cli_output.h"
#include "cli_session.h"
#include "core/paths.h"
#include "download_run.h"
#include "link/protocol/download_engine.h"
#include "link/serial/logger_ports.h"
#include "link/serial/port_list.h"
#include "link/serial/port_presence.h"
#include "link_words.h"
#include "notify/after_download.h"
#include "report/download_report.h"
#include "report/report_module.h"
#include "report_output.h"
#include "settings/record_folder.h"
#include "settings/settings.h"
#include "tables/display_samples.h"

namespace kelvo::cli {

namespace {

// SIGTERM and SIGINT: the running transfer stops (nothing of it is kept) and the loop wakes.
int gWake[2] = {-1, -1};
// Written in the signal handler and read by the loop in RunWatch, hence volatile sig_atomic_t. It
// goes from 0 to 1 and is never reset, so one signal ends the watch.
volatile std::sig_atomic_t gStop = 0;

// Runs in signal context, so it only stores flags and calls write(), which is async-signal-safe;
// no printing or allocation may be added here. gStop is set before the byte is written, so a loop
// woken by the pipe already sees it.
void OnStop(int) {
    gStop = 1;
    CancelFlag().store(1);
    if (gWake[1] >= 0) (void)!::write(gWake[1], "x", 1);
}

// What the watch does, one line per event on standard output, for its log.
void Tell(const std::string& line) {
    std::printf("%s\n", WithControlsEscaped(line).c_str());
    // Standard output is fully buffered when it goes to a file or pipe; without the flush an event
    // would show up long after it happened.
    std::fflush(stdout);
}

// Home Assistant forgets what it was told when it starts again, and says so on PREFIX/status:
// each logger's messages of this run are sent again then. A connection of its own, tried again
// while the broker is away; it never holds up a download.
class StatusListener {
public:
    StatusListener(MqttBroker broker, std::string prefix)
        : broker_(std::move(broker)), prefix_(std::move(prefix)), worker_([this] { Run(); }) {}
    ~StatusListener() {
        stop_ = true;
        if (worker_.joinable()) worker_.join();
    }
    StatusListener(const StatusListener&) = delete;
    StatusListener& operator=(const StatusListener&) = delete;
    void Remember(const std::string& logger, std::vector<MqttMessage> messages) {
        std::lock_guard<std::mutex> hold(lock_);
        told_[logger] = std::move(messages);
    }

private:
    void Run() {
        MqttClient client;
        bool listening = false;
        while (!stop_) {
            if (!listening) {
                listening = client.Connect(broker_) &&
                            client.Listen(prefix_ + "/status", 100, [](const MqttMessage&) {});
                if (!listening) {
                    // Tried again in a while; a stop is seen within a second.
                    for (int k = 0; k < 30 && !stop_; ++k)
                        std::this_thread::sleep_for(std::chrono::seconds(1));
                    continue;
                }
            }
            const Result heard = client.Receive(1000, [&](const MqttMessage& m) {
                if (m.payload != "online") return;
                std::vector<MqttMessage> all;
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    for (const auto& [logger, messages] : told_)
                        all.insert(all.end(), messages.begin(), messages.end());
                }
                if (all.empty()) return;
                if (client.Publish(all))
                    Tell("Home Assistant is online: " + std::to_string(all.size()) +
                         " message(s) sent again");
            });
            if (!heard) listening = false;
        }
        client.Disconnect();
    }
    const MqttBroker broker_;
    const std::string prefix_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::map<std::string, std::vector<MqttMessage>> told_;
    std::thread worker_;
};

// Publishing and telling alarms wait on servers that may be away: they run beside the downloads,
// one after another, so that no logger waits for them. Stop lets what is queued finish (each
// within its timeouts).
class AfterDownloads {
public:
    explicit AfterDownloads(AfterDownloadSettings settings)
        : settings_(std::move(settings)), worker_([this] { Run(); }) {
        MqttBroker broker;
        std::string why;
        if (!settings_.mqtt.broker.empty() && BrokerOf(settings_.mqtt, broker, why))
            status_.emplace(broker, settings_.mqtt.prefix);
    }
    ~AfterDownloads() { Stop(); }
    AfterDownloads(const AfterDownloads&) = delete;
    AfterDownloads& operator=(const AfterDownloads&) = delete;

    void Add(DisplaySampleSet samples, std::string logger) {
        std::lock_guard<std::mutex> hold(lock_);
        jobs_.emplace_back(std::move(samples), std::move(logger));
        changed_.notify_one();
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
            changed_.notify_one();
        }
        if (worker_.joinable()) worker_.join();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> hold(lock_);
        while (true) {
            // Now and then, between downloads, what waits in the outboxes is tried again: an
            // alarm is not left waiting for the logger's next download.
            if (!changed_.wait_for(hold, std::chrono::minutes(1),
                                   [this] { return stop_ || !jobs_.empty(); })) {
                hold.unlock();
                for (const std::string& line : RetryWaiting(settings_)) Tell(line);
                hold.lock();
                continue;
            }
            if (jobs_.empty()) return;
            auto [samples, logger] = std::move(jobs_.front());
            jobs_.pop_front();
            hold.unlock();
            for (const std::string& line : PublishAfterDownload(samples, logger, settings_))
                Tell(line);
            if (status_)
                status_->Remember(logger,
                                  LoggerMessages(samples, logger,
                                                 settings_.profile ? &*settings_.profile : nullptr,
                                                 settings_.mqtt.prefix));
            hold.lock();
        }
    }
    const AfterDownloadSettings settings_;
    std::optional<StatusListener> status_;  // where a broker is named
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::pair<DisplaySampleSet, std::string>> jobs_;
    bool stop_ = false;
    std::thread worker_;
};

struct WatchOptions {
    std::string folder;
    const ParsedArgs* args = nullptr;
    bool report = false;
    ReportForm form;  // the reports' page and language
    AppSettings settings;
    AfterDownloads* after = nullptr;  // where the settings name a broker or a notification
};

// The ports to look at: those named with --port, else the USB serial ports and KELVO_PORTS.
std::set<std::string> LoggerPortsPresent(const std::vector<std::string>& named, bool onlyNamed) {
    // The set drops duplicates and sorts the paths. A named port is kept whether or not it is USB,
    // but only while the system lists it; with onlyNamed true, a USB port that is not named is
    // left out.
    std::set<std::string> present;
    for (const SerialDevice& d : SystemSerialDevices(named).Devices()) {
        const bool isNamed = std::find(named.begin(), named.end(), d.path) != named.end();
        if (isNamed || (!onlyNamed && d.isUsb)) present.insert(d.path);
    }
    return present;
}

void WriteReport(const RecordSet& set, const std::string& recordPath, const WatchOptions& o) {
    const ReportRequest request = DownloadReportRequest(o.settings, o.form.language);
    std::string path = recordPath.substr(0, recordPath.rfind('.')) + ".pdf";
    const ReportModule* module = nullptr;
    Result written = LoadReportModule(module);
    if (written)
        written =
            module->writeBeside(ConvertRecordSet(set), recordPath, request, o.form.paper, path);
    if (written)
        Tell("report " + path);
    else
        SayFault("watch", path, "report failed", written.Reason());
}

// One arrival: everything a manual download does, without a question.
void Collect(const std::string& device, const WatchOptions& o) {
    Tell("arrived " + device);
    CliSession session(device);
    if (!session.Connect()) {
        Tell("no logger answered on " + device);
        return;
    }
    const int count = session.Info().recordCount;
    if (count == 0) {
        Tell("no records on " + device);
        return;
    }
    Tell("downloading " + std::to_string(count) + " records from " + device);
    DownloadOutcome outcome = RunTransfer(session, ProgressStyle::None, false);
    if (outcome.result == DownloadResult::UserBreak) {
        Tell("stopped " + device + ": nothing saved");
        return;
    }
    if (outcome.result != DownloadResult::Complete) {
        Tell("failed " + device + ": nothing saved");
        return;
    }
    const RecordSet& set = *outcome.records;
    CollectPlan plan;
    plan.folder = o.folder;
    plan.pattern = o.settings.AutoNamePattern;
    plan.logger = LoggerName(*o.args, device, device);
    plan.archive = o.settings.ArchiveDownloads;
    plan.archiveLocation = ArchiveLocation();
    const CollectedDownload done = CollectDownload(set, plan);
    if (!done.saved) {
        SayNotSaved(done.path, done.saved, done.rescued, done.rescue);
        Tell("failed " + device + ": not saved");
        return;
    }
    Tell("saved " + std::to_string(set.recordCount) + " records from " + device + " to " +
         done.path);
    if (done.archived) {
        SayArchived(done.archive, plan.archiveLocation, plan.logger, false);
        std::fflush(stdout);  // a log line is whole when it is seen
    }
    if (o.report) WriteReport(set, done.path, o);
    if (o.after) o.after->Add(ConvertRecordSet(set), plan.logger);
}

int RunWatch(const ParsedArgs& args) {
    WatchOptions o;
    o.settings = SettingsStore().Load();
    o.report = args.Has("report");
    if (!ReadReportForm(args, "watch", o.form)) return kExitUsage;
    o.args = &args;
    o.folder = args.Has("folder") ? args.Value("folder") : ChooseRecordFolder(ProgramFolder());
    // A folder typed is used as it is, as export and report use theirs: a typo makes nothing
    // anywhere unless asked to. The record folder is the program's own to make.
    std::error_code seen;
    if (args.Has("folder") && !args.Has("mkdir") && !std::filesystem::exists(o.folder, seen)) {
        Say("kelvo-cli watch: the folder %s does not exist (--mkdir makes it)\n", o.folder.c_str());
        return kExitFailure;
    }
    std::error_code made;
    std::filesystem::create_directories(o.folder, made);
    if (o.folder.empty() || made || !std::filesystem::is_directory(o.folder)) {
        Say("kelvo-cli watch: the folder %s cannot be made\n", o.folder.c_str());
        return kExitFailure;
    }
    const std::vector<std::string>& ports = args.Values("port");
    const bool onlyNamed = !ports.empty();
    const std::vector<std::string> named = ExtraPortPaths(std::getenv("KELVO_PORTS"), ports);

    std::vector<std::unique_ptr<PresenceSource>> sources;
    PresenceFault why;
    if (!onlyNamed) {
        if (auto udev = OpenUdevPresence(why))
            sources.push_back(std::move(udev));
        else
            Say("kelvo-cli watch: %s\n", PresenceFaultText(why).c_str());
    }
    if (!named.empty()) {
        if (auto paths = OpenPathPresence(named, why))
            sources.push_back(std::move(paths));
        else
            Say("kelvo-cli watch: %s\n", PresenceFaultText(why).c_str());
    }
    if (sources.empty()) {
        Say("kelvo-cli watch: nothing to watch for loggers\n");
        return kExitFailure;
    }
    // The report module is opened now, so that a watch that cannot write reports says so at once.
    if (o.report) {
        const ReportModule* module = nullptr;
        if (const Result loaded = LoadReportModule(module); !loaded)
            Say("kelvo-cli watch: %s\n", loaded.Reason().c_str());
    }

    if (::pipe(gWake) != 0) return kExitFailure;
    struct sigaction action {};
    action.sa_handler = OnStop;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    PortWatcher watcher(std::move(sources), [&] { return LoggerPortsPresent(named, onlyNamed); });
    // Published and told only where the settings say where to.
    AfterDownloadSettings publishing = LoadAfterDownloadSettings(ProgramFolder());
    std::optional<AfterDownloads> after;
    if (publishing.Any()) o.after = &after.emplace(std::move(publishing));
    Tell("watching for loggers; records go to " + o.folder);
    PresenceChange change = watcher.Start();
    Arrivals arrivals;  // the window's plug and go takes them by the same rule
    while (!gStop) {
        for (const std::string& device : change.left) Tell("left " + device);
        arrivals.Take(change);
        while (!gStop)
            if (const auto device = arrivals.Next())
                Collect(*device, o);
            else
                break;
        if (gStop) break;
        std::vector<pollfd> fds;
        for (int fd : watcher.Fds()) fds.push_back({fd, POLLIN, 0});
        fds.push_back({gWake[0], POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        change = gStop ? PresenceChange{} : watcher.Update();
    }
    if (after) after->Stop();  // what is being sent finishes, within its timeouts
    Tell("stopped");
    const ReportModule* module = nullptr;
    if (o.report && LoadReportModule(module)) module->release();
    return kExitOk;
}

}  // namespace

const Command& WatchCommand() {
    static const Command command{
        {"watch",
         "Waits for loggers and, as each one appears, downloads every record without asking,\n"
         "saves them in FOLDER under the name pattern of the settings (AUTO/NamePattern, by\n"
         "default {logger}_{first}_{last}.CRec; an existing file gets a counter), adds them to\n"
         "the archive and, with --report, writes the PDF report beside them. Where the settings\n"
         "name a broker ([MQTT]) or a webhook or mail server ([NOTIFY]), each download is\n"
         "published and its alarms told beside the downloads, which never wait for them. One\n"
         "line per event on standard output. SIGTERM or Ctrl-C stops it; a download in\n"
         "progress is dropped.\n"
         "usage: kelvo-cli watch [-d FOLDER [--mkdir]] [--port DEV]... [--report [--lang en|de]]",
         {{"folder", "FOLDER", "where the records go (default: the record folder)", 'd'},
          {"mkdir", nullptr, "make FOLDER (and the folders above it) if it does not exist"},
          {"port", "DEV", "watch only this device path (repeatable); default: USB serial ports"},
          {"report", nullptr, "write the PDF report beside each record file"},
          {"lang", "en|de", "the reports' language: English (default) or German"},
          {"logger", "NAME",
           "the logger's name for the archive and {logger} in the name pattern\n"
           "                          (default: its adapter's /dev/serial/by-id name)"}}},
        RunWatch};
    return command;
}

}  // namespace kelvo::cli

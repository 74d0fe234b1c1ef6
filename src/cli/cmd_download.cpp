// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// kelvo-cli download: every record of the logger into a record file.
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "archive/pending_downloads.h"
#include "archive/record_archive.h"
#include "cli_commands.h"
#include "cli_output.h"
#include "cli_session.h"
#include "core/calendar.h"
#include "core/paths.h"
#include "core/record_file.h"
#include "core/rescue_file.h"
#include "core/safe_file.h"
#include "download_run.h"
#include "link/protocol/download_engine.h"
#include "link/serial/port_list.h"
#include "link_words.h"
#include "notify/after_download.h"
#include "settings/record_folder.h"
#include "settings/settings.h"
#include "tables/record_tables.h"

namespace kelvo::cli {

namespace {

// Fetches a logger's records and takes them through a fixed order: checks of the target file,
// connection, confirmation, transfer, saving, and only then the archive and the messages sent
// after a download. The transfer runs in the session, which reports by events and a shared
// progress state; a loop here reads both, draws the progress and answers the stop question. Ctrl-C
// merely sets a flag which that loop polls. Records leave the transfer only when it is complete,
// so nothing partial is saved or archived.
constexpr int kExitUserBreak = 3;
// Also the longest wait for an event in FollowTransfer, so a first Ctrl-C is noticed within about
// this time even when the logger is silent.
constexpr int kRedrawMs = 250;
constexpr int kBarWidth = 30;

// Ctrl-C: the first asks to stop (the transfer asks the question), the next one stops at once.
std::atomic<int>& gCancel = CancelFlag();

// Runs as a signal handler, so it keeps to an atomic, write and _exit: printf or an ordinary exit
// could wait for a lock the interrupted code holds. A second Ctrl-C ends the process only while
// the flag is still set; once the user has chosen to go on, FollowTransfer clears it and the next
// Ctrl-C asks again.
void OnInterrupt(int) {
    if (gCancel.load()) {
        static const char kText[] = "\nUser Break!\n";
        (void)!::write(STDERR_FILENO, kText, sizeof kText - 1);
        ::_exit(kExitUserBreak);
    }
    gCancel.store(1);
}

// Holds the Ctrl-C handler for the lifetime of the object and puts the former action back at its
// end. The scope chosen by the caller therefore decides which steps can be stopped this way.
class InterruptHandler {
public:
    InterruptHandler() {
        // Cleared before the handler is installed: this drops a request left from earlier, while
        // clearing afterwards could lose a Ctrl-C that had just come in.
        gCancel.store(0);
        // The empty braces leave sa_flags at zero. Without SA_RESTART a blocking read, such as one
        // waiting for an answer, may return with EINTR when Ctrl-C arrives.
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        ::sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptHandler() { ::sigaction(SIGINT, &previous_, nullptr); }

private:
    struct sigaction previous_ {};
};

// Three answers rather than two, because RunDownload ends an empty logger as a failure and a
// refusal with the status of a user break.
enum class Confirmed { Yes, NoRecords, Declined };

// Asks before a download, as the window does; --yes answers OK and says the rest on stderr.
Confirmed ConfirmDownload(const DeviceInfo& info, bool yes) {
    switch (OfferFor(info)) {
        case DownloadOffer::NoRecords:
            Say("%s\n", NoRecordsText().c_str());
            return Confirmed::NoRecords;
        case DownloadOffer::Capped:
            // Without --yes the notice goes to standard output and is flushed, so that it stands
            // before the question that follows.
            std::fprintf(yes ? stderr : stdout, "%s\n", CappedText(info.recordCount).c_str());
            std::fflush(stdout);
            break;
        case DownloadOffer::All:
            break;
    }
    return yes || AskOnTerminal(ConfirmDownloadText(info.recordCount)) ? Confirmed::Yes
                                                                       : Confirmed::Declined;
}

// Minutes are not carried into hours: 75.4 seconds give "1:15" and 3725 give "62:05". Negative
// times show as "0:00".
std::string Clock(double seconds) {
    const long s = seconds < 0 ? 0 : std::lround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

// A line of progress on the terminal, ended before anything else is written.
class ProgressLine {
public:
    void Started() { open_ = true; }
    // Writes the newline only when a bar is open, so it may be called before any message, whether
    // or not something was drawn.
    void End() {
        if (open_) std::fputc('\n', stderr);
        open_ = false;
    }

private:
    bool open_ = false;
};

// Draws the transfer's progress until the session says it finished; answers the stop question
// on the terminal (or with "stop" when nobody can answer). Without a terminal a line is printed
// at most once per tenth of the records, so a log stays short.
DownloadOutcome FollowTransfer(CliSession& session, ProgressStyle style, bool interactive) {
    ProgressState& state = session.Session().Progress();
    ProgressLine line;
    const auto start = std::chrono::steady_clock::now();
    // Starts below zero so that the first block, at 0 percent, already prints a line.
    int lastTenth = -1;
    for (;;) {
        // The flag stays set after the first Ctrl-C, so the two state tests keep the loop from
        // asking again on each pass while a request or its question is pending. A request does not
        // end the loop; only the finished event does.
        if (gCancel.load() && !state.CancelRequested() && !state.StopAsked()) state.RequestCancel();
        const auto event = session.Events().Next(kRedrawMs);
        if (const auto* finished =
                event ? std::get_if<session::DownloadFinished>(&*event) : nullptr) {
            line.End();
            const DownloadOutcome& done = finished->outcome;
            if (done.result != DownloadResult::Complete)
                Say("%s\n", DownloadEndText(done.result, done.linkResult).c_str());
            return done;
        }
        if (event && std::holds_alternative<session::StopAsked>(*event)) {
            line.End();
            const bool stop = !interactive || AskOnTerminal(StopQuestionText());
            // Cleared before the transfer goes on: left set, it would raise the same request on a
            // later pass, and the next Ctrl-C would end the program at once.
            if (!stop) gCancel.store(0);
            state.AnswerStop(stop);
            continue;
        }
        // Done and count come from one snapshot, so the bar, the percentage and the remaining time
        // agree with each other.
        const Progress progress = state.Now();
        if (progress.count == 0 || style == ProgressStyle::None) continue;  // nothing to show
        const int done = progress.done, count = progress.count;
        const int percent = ProgressPercent(done, count);
        const std::string text = ProgressText(done, count);  // of the same snapshot
        if (style == ProgressStyle::Lines) {
            // Only a printed line counts as seen: the text may move on before its notification
            // is read, and the first block's line must not be swallowed by that.
            if (event && std::holds_alternative<session::BlockBegins>(*event) &&
                percent / 10 > lastTenth) {
                std::fprintf(stderr, "Downloading %s\n", text.c_str());  // progress, not a message
                // Integer division gives the tenth: 12 percent stores 1, so the next line waits
                // for 20 percent. A jump from 12 to 45 prints a single line and stores 4.
                lastTenth = percent / 10;
            }
            continue;
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // An average since the start, held at 0 for the first half second, when it would swing
        // widely; the remaining time then shows "-:--". With 600 of 3000 records after 4 seconds
        // the rate is 150, and 2400 / 150 leaves "0:16".
        const double rate = elapsed > 0.5 ? done / elapsed : 0;
        // At 45 percent 30 x 45 / 100 gives 13 filled places and 17 open ones. The percentage must
        // stay within 0 and 100, since a negative length would turn into a huge one in the casts
        // below.
        const int filled = kBarWidth * percent / 100;
        // The carriage return redraws over the same line, and the closing escape sequence erases
        // what a longer earlier text left behind.
        std::fprintf(stderr, "\r[%s%s] %3d%%  %d/%d records  %.0f rec/s  %s left\x1b[K",
                     std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(kBarWidth - filled), '-').c_str(),
                     percent, done, count, rate,
                     rate > 0 ? Clock((count - done) / rate).c_str() : "-:--");
        std::fflush(stderr);
        line.Started();
    }
}

// Goes to standard output, whereas progress goes to stderr, so a redirected summary stays free of
// bar characters.
void PrintSaved(const RecordSet& set, const std::string& path) {
    // The summary's own cell formats, so the CLI and the record view say the same.
    const DeviceInfo header = HeaderInfo(set);
    SummaryTexts texts;
    FormatSummary(texts, &header);
    std::printf("Saved %u records to %s\n", unsigned{set.recordCount},
                WithControlsEscaped(path).c_str());
    std::printf("Start Time: %s\nRecord Interval: %s\nCO2 AlarmV: %s\n", texts.startText.c_str(),
                texts.intervalText.c_str(), texts.alarmValueText.c_str());
}

// The status tells whether the record file was written. Trouble with the archive or the messages
// afterwards is said but does not change it.
int RunDownload(const ParsedArgs& args) {
    const std::string output = args.Value("output");
    if (output.empty()) {
        Say("kelvo-cli download: -o FILE is required\n");
        return kExitUsage;
    }
    // A target that can never take the file is refused before the transfer, not after it.
    if (const Result usable = CheckSaveTarget(output); !usable) {
        SayFault("download", output, "cannot be saved", usable.Reason());
        return kExitFailure;
    }
    // A download is a record file: under another ending it would pass for what it is not.
    if (!HasRecordFileEnding(output)) {
        Say("kelvo-cli download: %s: a download is saved as a record file (.CRec)\n",
            output.c_str());
        return kExitUsage;
    }
    // An earlier download is not replaced without a word: asked on a terminal, else --force.
    std::error_code seen;
    // The overload with an error code does not throw; if the path cannot be examined it returns
    // false and the download goes on as for a new file.
    if (!args.Has("force") && std::filesystem::exists(output, seen)) {
        if (::isatty(STDIN_FILENO) == 0) {
            Say("kelvo-cli download: %s exists; --force replaces it\n", output.c_str());
            return kExitFailure;
        }
        if (!AskOnTerminal(output + " exists. Replace it?")) {
            Say("kelvo-cli download: nothing downloaded\n");
            return kExitUserBreak;
        }
    }
    CliSession session(args.Value("port"));
    if (!session.Connect()) return kExitFailure;
    switch (ConfirmDownload(session.Info(), args.Has("yes"))) {
        case Confirmed::Yes:
            break;
        case Confirmed::NoRecords:
            return kExitFailure;
        case Confirmed::Declined:
            // As a break during the transfer ends: the user's no, said, and nothing written.
            Say("kelvo-cli download: nothing downloaded\n");
            return kExitUserBreak;
    }

    DownloadOutcome outcome;
    {
        // The block ends with the transfer, so Ctrl-C during saving and archiving has its former
        // effect again, and the outcome is declared outside to outlast it.
        InterruptHandler interrupts;
        // The bar depends on stderr and the stop question on stdin, so they vary separately: with
        // stderr sent to a log, lines are printed and the question can still be asked.
        outcome = RunTransfer(session,
                              args.Has("quiet")              ? ProgressStyle::None
                              : ::isatty(STDERR_FILENO) != 0 ? ProgressStyle::Bar
                                                             : ProgressStyle::Lines,
                              ::isatty(STDIN_FILENO) != 0);
    }
    const DownloadResult result = outcome.result;
    // Null unless the transfer was complete, because RunTransfer drops the records otherwise. It
    // may be dereferenced only after the two tests below, and it points into outcome, which must
    // outlive it.
    const RecordSet* set = outcome.records.get();
    if (result == DownloadResult::UserBreak) return kExitUserBreak;
    if (result != DownloadResult::Complete) return kExitFailure;
    if (!SaveRecords(*set, output)) return kExitFailure;
    if (!args.Has("quiet")) PrintSaved(*set, output);
    // Worked out even with --no-archive, since the messages sent after the download carry the name
    // too.
    const std::string logger = LoggerName(args, session.DevicePath(), output);
    if (!args.Has("no-archive") && SettingsStore().Load().ArchiveDownloads)
        AddToArchive(*set, logger, args.Has("quiet"));
    // Saved first: a broker or mail server that is away holds up nothing that matters.
    if (const AfterDownloadSettings after = LoadAfterDownloadSettings(ProgramFolder()); after.Any())
        for (const std::string& line : PublishAfterDownload(ConvertRecordSet(*set), logger, after))
            Say("kelvo-cli download: %s\n", line.c_str());
    return kExitOk;
}

}  // namespace

// All users share this one flag. It is created on first use, which the reference gCancel brings
// about at start-up, so the signal handler need not create it.
std::atomic<int>& CancelFlag() {
    static std::atomic<int> flag{0};
    return flag;
}

// Needs a connected session, whose information prepares the record set. Ownership of the set
// passes to the session and returns in the outcome; the records of a transfer that did not
// complete are dropped here.
DownloadOutcome RunTransfer(CliSession& session, ProgressStyle style, bool interactive) {
    auto prepared = std::make_unique<RecordSet>();
    PrepareRecordSet(*prepared, session.Info(), static_cast<std::uint32_t>(std::time(nullptr)));
    session.Session().Download(std::move(prepared));
    DownloadOutcome done = FollowTransfer(session, style, interactive);
    if (done.result != DownloadResult::Complete) done.records.reset();
    return done;
}

// The path in rescued is used only when the rescue succeeded; otherwise the reason from rescue is
// said instead.
void SayNotSaved(const std::string& path, const Result& written, const std::string& rescued,
                 const Result& rescue) {
    SayFault(nullptr, path, "cannot be saved", written.Reason());
    if (rescue)
        Say("The records were kept in %s\n", rescued.c_str());
    else
        Say("The records could not be kept anywhere: %s\n", rescue.Reason().c_str());
}

// Returns false even when the rescue file was written, because the file asked for is still not
// there and the caller must not go on to archive.
bool SaveRecords(const RecordSet& set, const std::string& path) {
    if (const Result written = WriteRecordFile(path, set); !written) {
        std::string rescued;
        const Result rescue = WriteRescueFile(set, rescued);
        SayNotSaved(path, written, rescued, rescue);
        return false;
    }
    return true;
}

// The first source that has a name wins: --logger, then the name the settings hold for this
// adapter, then one derived from the device and the file.
std::string LoggerName(const ParsedArgs& args, const std::string& device, const std::string& file) {
    if (args.Has("logger")) return args.Value("logger");
    const std::string confirmed = SettingsStore().LoggerNameFor(AdapterName(device));
    return confirmed.empty() ? ArchiveLoggerName(device, file) : confirmed;
}

// What became of earlier waiting downloads is said first, whatever happened to this one. Quiet
// silences only the closing success line, not failures or news of the queue.
void SayArchived(const ArchivedDownload& done, const std::string& location,
                 const std::string& logger, bool quiet) {
    if (done.earlier.added)
        Say("%d waiting download(s) were added to the archive\n", done.earlier.added);
    if (done.earlier.setAside)
        Say("%d entry(s) of the archive's queue were set aside: %s\n", done.earlier.setAside,
            done.earlier.setAsideWhy.Reason().c_str());
    if (!done.result) {
        Say("The records were saved, but not added to the archive %s now: %s\n",
            ShownLocation(location).c_str(), done.result.Reason().c_str());
        if (done.queued)
            Say("They wait in %s and are added at the next download, watch or archive "
                "add.\n",
                PendingFolder().c_str());
        else
            Say("They cannot wait to be added either: %s\n", done.queueFailure.Reason().c_str());
        return;
    }
    if (!quiet)
        std::printf("Archived as '%s': %d added, %d already held, %d conflicts\n",
                    WithControlsEscaped(logger).c_str(), done.report.added, done.report.unchanged,
                    done.report.conflicts);
}

// Returns nothing on purpose of its callers' status: a failed archiving is told to the user, while
// the saved file stands.
void AddToArchive(const RecordSet& set, const std::string& logger, bool quiet) {
    const std::string location = ArchiveLocation();
    SayArchived(ArchiveDownload(location, logger, set), location, logger, quiet);
}

const Command& DownloadCommand() {
    static const Command command{
        {"download",
         "Downloads every record of the logger into a record file (written only when complete).\n"
         "Ctrl-C asks whether to stop (exit status 3); a second Ctrl-C stops at once.",
         {
             {"port", "DEV|COMn",
              "the logger's port (default: the last that answered, then a scan)"},
             {"output", "FILE", "the record file to write", 'o'},
             {"yes", nullptr, "do not ask before downloading"},
             {"force", nullptr, "replace FILE if it exists, without asking"},
             {"quiet", nullptr, "no progress and no summary; errors only", 'q'},
             {"no-archive", nullptr, "do not add the records to the archive"},
             {"logger", "NAME",
              "the logger's name in the archive (default: its adapter's, else the file's)"},
         }},
        RunDownload};
    return command;
}

}  // namespace kelvo::cli

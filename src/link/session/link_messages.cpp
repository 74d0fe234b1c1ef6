// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link_messages.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "core/record_set.h"
#include "core/text_formats.h"
#include "link/protocol/download_engine.h"

namespace kelvo {

namespace {

// A template in the reader's words with %1, %2 filled in.
std::string Say(MessageWords words, const char* english,
                std::initializer_list<std::string> args = {}) {
    // Without a words function the English template is used as it stands. The template is looked
    // up before its places are filled, so the lookup sees the fixed text with %1 in it and never a
    // particular port or count.
    return FillPlaces(words ? words(english) : std::string(english), args);
}

// Built by appending: GCC 12 at -O3 warns falsely about "literal" + std::string.
std::string Join(std::initializer_list<std::string_view> parts) {
    // The parts are views, so whatever they point to must live until the call returns. Temporaries
    // such as the result of std::to_string or Say do, when they are made inside the call itself.
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

// "COM3,5,": the ports as the status bar and the messages list them.
std::string ComList(const std::vector<int>& numbers) {
    // An empty list gives plain "COM".
    std::string text = "COM";
    for (int n : numbers) {
        text += std::to_string(n);
        text += ',';
    }
    return text;
}

std::string ComName(int number) {
    return Join({"COM", std::to_string(number)});
}

}  // namespace

// The command line is joined in between the two sentences and not passed through Say, so it stays
// the same in every language. The device is inserted exactly as given, without quotes.
std::string PermissionHintText(const std::string& device, MessageWords words) {
    return Join({Say(words, KELVO_MESSAGE("kelvo::messages",
                                          "You may not use this serial port. To let whoever sits "
                                          "at this computer use the logger, run in a terminal:")),
                 "\n    sudo kelvo-cli udev-rule --port ", device, " --install\n",
                 Say(words, KELVO_MESSAGE("kelvo::messages",
                                          "then plug the logger in again. Or join the \"dialout\" "
                                          "group (sudo adduser $USER dialout), then log out and "
                                          "in again."))});
}

// Words the result of a scan, where several ports may have failed, so it names ports by the COM
// number lists; NamedPortFailureText does the same for a single port. A successful outcome gives
// an empty text.
std::string ScanFailureText(const ConnectOutcome& outcome, MessageWords words) {
    switch (outcome.fault) {
        case ConnectFault::NoPort:
            return Say(words, KELVO_MESSAGE("kelvo::messages",
                                            "No valid serial port was found, unable to receive!"));
        case ConnectFault::OpenFailed: {
            std::string text = Say(words, KELVO_MESSAGE("kelvo::messages", "<%1> Open failed!"),
                                   {ComList(outcome.openFailed)});
            // The hint follows only when some port was refused for lack of rights, and it names
            // the first such port even if others failed for different reasons. Join builds a new
            // string before the assignment, so passing text as one of its own parts is fine.
            if (!outcome.deniedDevice.empty())
                text = Join({text, "\n", PermissionHintText(outcome.deniedDevice, words)});
            return text;
        }
        // Lists only the ports that opened but gave no valid answer. Those that failed to open
        // stay in openFailed and are not mentioned here.
        case ConnectFault::ReadFailed:
            return Say(words,
                       KELVO_MESSAGE("kelvo::messages", "Failed to read information from <%1>!"),
                       {ComList(outcome.readFailed)});
        case ConnectFault::None:
            break;
    }
    return {};
}

std::string NamedPortFailureText(const ConnectOutcome& outcome, MessageWords words) {
    const std::string& device = outcome.devicePath;
    // With number 3 and device /dev/ttyUSB0 the name reads "COM3 (/dev/ttyUSB0)"; with number 0 it
    // is the device path alone.
    const std::string name =
        outcome.portNumber ? Join({ComName(outcome.portNumber), " (", device, ")"}) : device;
    if (outcome.fault == ConnectFault::OpenFailed) {
        // The reason comes from the system through strerror, so it is not translated by words.
        // Join copies it at once, which matters because a later strerror call may overwrite the
        // buffer.
        std::string text =
            Join({Say(words, KELVO_MESSAGE("kelvo::messages", "<%1> Open failed!"), {name}), "\n",
                  device, ": ", std::strerror(outcome.openError)});
        if (!outcome.deniedDevice.empty())
            text = Join({text, "\n", PermissionHintText(outcome.deniedDevice, words)});
        return text;
    }
    // The number is shown beside its wording, so that a code LinkResultText has no words for can
    // still be told apart.
    if (outcome.fault == ConnectFault::ReadFailed)
        return Join(
            {Say(words, KELVO_MESSAGE("kelvo::messages", "Failed to read information from <%1>!"),
                 {name}),
             " (", std::to_string(outcome.linkResult), ": ",
             LinkResultText(outcome.linkResult, words), ")"});
    return {};
}

// Takes just a number and no ConnectOutcome, so it can be used when no open was attempted. It has
// no errno to show and gives the missing port as the reason instead.
std::string NotAPortText(int number, MessageWords words) {
    return Join(
        {Say(words, KELVO_MESSAGE("kelvo::messages", "<%1> Open failed!"), {ComName(number)}), "\n",
         Say(words, KELVO_MESSAGE("kelvo::messages", "%1 is not a serial port of this computer."),
             {ComName(number)})});
}

std::string ClockText(const ClockOutcome& outcome, MessageWords words) {
    if (outcome.Ok()) return Say(words, KELVO_MESSAGE("kelvo::messages", "Set the time OK"));
    // The failure appears as its bare number, unlike the connection and download texts, which add
    // the wording from LinkResultText.
    return Say(words,
               KELVO_MESSAGE("kelvo::messages", "Communication failure,can not set the time!(%1)"),
               {std::to_string(LinkCode(outcome.result))});
}

// Takes a plain int because callers pass on linkResult, which may hold values other than the
// failures named here.
std::string LinkResultText(int code, MessageWords words) {
    switch (static_cast<LinkResult>(code)) {
        case LinkResult::WriteFailed:
            return Say(words, KELVO_MESSAGE("kelvo::messages",
                                            "the request could not be written to the port"));
        case LinkResult::ShortReply:
            return Say(words,
                       KELVO_MESSAGE("kelvo::messages", "no complete reply within the time limit"));
        case LinkResult::BadHeader:
            return Say(words, KELVO_MESSAGE("kelvo::messages",
                                            "the reply does not start like the logger's"));
        case LinkResult::BadChecksum:
            return Say(words,
                       KELVO_MESSAGE("kelvo::messages", "the reply's checksum does not match"));
        default:
            // Codes without a case of their own are told apart by sign alone: 0 and above read as
            // success, any other negative code as an unknown failure.
            return code >= 0 ? Say(words, KELVO_MESSAGE("kelvo::messages", "success"))
                             : Say(words, KELVO_MESSAGE("kelvo::messages", "unknown failure"));
    }
}

std::string DownloadEndText(DownloadResult result, int linkResult, MessageWords words,
                            bool oneLine) {
    // Tested first, so a download the user stopped never shows a link error, whatever linkResult
    // holds.
    if (result == DownloadResult::UserBreak)
        return Say(words, KELVO_MESSAGE("kelvo::messages", "User Break!"));
    std::string error = Say(words, KELVO_MESSAGE("kelvo::messages", "Download Error!"));
    // A result of 0 or more means the link has no failure to explain, so the general message
    // stands alone. With -1 and oneLine set, the text becomes "Download Error! (-1: ...)"; without
    // oneLine the bracket starts on a second line.
    if (linkResult >= 0) return error;
    return Join({error, oneLine ? " (" : "\n(", std::to_string(linkResult), ": ",
                 LinkResultText(linkResult, words), ")"});
}

std::string NoRecordsText(MessageWords words) {
    return Say(words, KELVO_MESSAGE("kelvo::messages", "No data record,you cannot download!"));
}

// Does not compare records with kMaxRecords itself; the caller must use it only when the logger
// holds more than can be downloaded.
std::string CappedText(int records, MessageWords words) {
    return Say(words,
               KELVO_MESSAGE("kelvo::messages",
                             "The logger holds %1 records; only the first %2 can be downloaded."),
               {std::to_string(records), std::to_string(kMaxRecords)});
}

std::string ConfirmDownloadText(int records, MessageWords words) {
    // The count and the question are looked up as two separate messages and joined by a line
    // break, so each needs its own translation. For 120 records the first line is "Total 120
    // Records."
    return Join({Say(words, KELVO_MESSAGE("kelvo::messages", "Total %1 Records."),
                     {std::to_string(records)}),
                 "\n",
                 Say(words, KELVO_MESSAGE("kelvo::messages", "Are you sure to download data?"))});
}

std::string StopQuestionText(MessageWords words) {
    return Say(words, KELVO_MESSAGE("kelvo::messages", "Do you want to stop downloading records?"));
}

std::string DownloadingText(MessageWords words) {
    return Say(words, KELVO_MESSAGE("kelvo::messages", "Downloading, please wait..."));
}

}  // namespace kelvo

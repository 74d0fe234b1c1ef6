// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The session's sentences, written once for the window and the terminal: every word of each goes
// through the reader's translation, and the English stands as both have always printed it.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "link/protocol/download_engine.h"
#include "link/session/link_messages.h"

namespace kelvo {
namespace {

// A "translation" that marks each template, so that a sentence built beside the templates shows.
std::string Marked(const char* english) {
    std::string marked = "[";  // appended: GCC 12 at -O3 warns falsely about "literal" + string
    marked += english;
    marked += ']';
    return marked;
}

TEST(LinkMessages, EverySentenceGoesThroughTheReadersWords) {
    ConnectOutcome noPort;
    noPort.fault = ConnectFault::NoPort;
    ConnectOutcome denied;
    denied.fault = ConnectFault::OpenFailed;
    denied.openFailed = {3, 5};
    denied.deniedDevice = "/dev/ttyUSB0";
    ConnectOutcome silent;
    silent.fault = ConnectFault::ReadFailed;
    silent.readFailed = {4};
    ConnectOutcome named;
    named.fault = ConnectFault::ReadFailed;
    named.devicePath = "/dev/ttyUSB1";
    named.portNumber = 7;
    named.linkResult = LinkCode(LinkResult::ShortReply);
    ClockOutcome failedClock;
    failedClock.result = LinkResult::BadChecksum;
    struct Case {
        std::function<std::string(MessageWords)> say;
        std::string english;
    };
    const Case cases[] = {
        {[&](MessageWords w) { return ScanFailureText(noPort, w); },
         "No valid serial port was found, unable to receive!"},
        {[&](MessageWords w) { return ScanFailureText(silent, w); },
         "Failed to read information from <COM4,>!"},
        {[&](MessageWords w) { return NamedPortFailureText(named, w); },
         "Failed to read information from <COM7 (/dev/ttyUSB1)>! (-2: no complete reply within "
         "the time limit)"},
        {[](MessageWords w) { return NotAPortText(9, w); },
         "<COM9> Open failed!\nCOM9 is not a serial port of this computer."},
        {[&](MessageWords w) { return ClockText(failedClock, w); },
         "Communication failure,can not set the time!(-4)"},
        {[](MessageWords w) { return ClockText({}, w); }, "Set the time OK"},
        {[](MessageWords w) { return DownloadEndText(DownloadResult::UserBreak, 0, w); },
         "User Break!"},
        {[](MessageWords w) {
             return DownloadEndText(DownloadResult::Error, LinkCode(LinkResult::BadHeader), w);
         },
         "Download Error! (-3: the reply does not start like the logger's)"},
        {[](MessageWords w) { return CappedText(25000, w); },
         "The logger holds 25000 records; only the first 20000 can be downloaded."},
        {[](MessageWords w) { return ConfirmDownloadText(30, w); },
         "Total 30 Records.\nAre you sure to download data?"},
        {[](MessageWords w) { return NoRecordsText(w); }, "No data record,you cannot download!"},
        {[](MessageWords w) { return StopQuestionText(w); },
         "Do you want to stop downloading records?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.say(nullptr), c.english);
        // Marked, nothing of the English is left outside a template but what fills it.
        std::string marked = c.say(Marked);
        std::string outside;
        int depth = 0;
        for (char ch : marked) {
            if (ch == '[') ++depth;
            if (depth == 0) outside += ch;
            if (ch == ']') --depth;
        }
        for (char ch : outside)
            EXPECT_FALSE(std::islower(static_cast<unsigned char>(ch)))
                << c.english << ": " << marked;
    }
    // The hint for missing rights keeps its command as it must be typed.
    const std::string hint = ScanFailureText(denied);
    EXPECT_EQ(hint.rfind("<COM3,5,> Open failed!\nYou may not use this serial port.", 0), 0u)
        << hint;
    EXPECT_NE(hint.find("\n    sudo kelvo-cli udev-rule --port /dev/ttyUSB0 --install\n"),
              std::string::npos);
    // A box has room: the link's outcome on a line of its own.
    EXPECT_EQ(
        DownloadEndText(DownloadResult::Error, LinkCode(LinkResult::BadHeader), nullptr, false),
        "Download Error!\n(-3: the reply does not start like the logger's)");
}

}  // namespace
}  // namespace kelvo

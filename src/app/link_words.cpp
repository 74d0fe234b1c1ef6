// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link_words.h"

#include <QCoreApplication>

#include "link/session/link_messages.h"

namespace kelvo::words {

namespace {

// Gives the window its wording for the logger session as QString. Each function passes its values
// to a text builder of the link session together with Translated, which looks an English phrase up
// in the Qt context "kelvo::messages"; a phrase without a translation comes back in English.
std::string Translated(const char* english) {
    return QCoreApplication::translate("kelvo::messages", english).toStdString();
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

QString PermissionHint(const QString& device) {
    return Q(PermissionHintText(device.toStdString(), Translated));
}
QString ScanFailure(const ConnectOutcome& outcome) {
    return Q(ScanFailureText(outcome, Translated));
}
QString Clock(const ClockOutcome& outcome) {
    return Q(ClockText(outcome, Translated));
}
QString LinkFault(int code) {
    // Only negative codes are put into words: 0 or 5 gives an empty string, -1 gives a text.
    return code >= 0 ? QString() : Q(LinkResultText(code, Translated));
}
// A box has room: the link's outcome goes on a line of its own.
QString DownloadEnd(DownloadResult result, int linkResult) {
    return Q(DownloadEndText(result, linkResult, Translated, false));
}
QString NoRecords() {
    return Q(NoRecordsText(Translated));
}
QString Capped(int records) {
    return Q(CappedText(records, Translated));
}
QString ConfirmDownload(int records) {
    return Q(ConfirmDownloadText(records, Translated));
}
QString StopQuestion() {
    return Q(StopQuestionText(Translated));
}
QString Downloading() {
    return Q(DownloadingText(Translated));
}

}  // namespace kelvo::words

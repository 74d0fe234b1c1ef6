// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link_words.h"

#include <QCoreApplication>
#include <QStringList>

#include "core/record_set.h"
#include "link/protocol/download_engine.h"

namespace kelvo::words {

namespace {

QString Say(const char* english) {
    return QCoreApplication::translate("kelvo::messages", english);
}

// "COM3,5," as the logger's users have always seen a list of ports.
QString ComList(const std::vector<int>& numbers) {
    QString text = "COM";
    for (int n : numbers) text += QString::number(n) + ',';
    return text;
}

}  // namespace

QString PermissionHint(const QString& device) {
    return Say(QT_TRANSLATE_NOOP(
               "kelvo::messages",
               "You may not use this serial port. To let whoever sits at this computer use the "
               "logger, run in a terminal:")) +
           "\n    sudo kelvo-cli udev-rule --port " + device + " --install\n" +
           Say(QT_TRANSLATE_NOOP(
               "kelvo::messages",
               "then plug the logger in again. Or join the \"dialout\" group (sudo adduser $USER "
               "dialout), then log out and in again."));
}

QString ScanFailure(const ConnectOutcome& outcome) {
    switch (outcome.fault) {
        case ConnectFault::NoPort:
            return Say(QT_TRANSLATE_NOOP("kelvo::messages",
                                         "No valid serial port was found, unable to receive!"));
        case ConnectFault::OpenFailed: {
            QString text = Say(QT_TRANSLATE_NOOP("kelvo::messages", "<%1> Open failed!"))
                               .arg(ComList(outcome.openFailed));
            if (!outcome.deniedDevice.empty())
                text += '\n' + PermissionHint(QString::fromStdString(outcome.deniedDevice));
            return text;
        }
        case ConnectFault::ReadFailed:
            return Say(QT_TRANSLATE_NOOP("kelvo::messages",
                                         "Failed to read information from <%1>!"))
                .arg(ComList(outcome.readFailed));
        case ConnectFault::None:
            break;
    }
    return {};
}

QString Clock(const ClockOutcome& outcome) {
    if (outcome.Ok()) return Say(QT_TRANSLATE_NOOP("kelvo::messages", "Set the time OK"));
    return Say(QT_TRANSLATE_NOOP("kelvo::messages",
                                 "Communication failure,can not set the time!(%1)"))
        .arg(LinkCode(outcome.result));
}

QString LinkFault(int code) {
    switch (static_cast<LinkResult>(code)) {
        case LinkResult::WriteFailed:
            return Say(QT_TRANSLATE_NOOP("kelvo::messages",
                                         "the request could not be written to the port"));
        case LinkResult::ShortReply:
            return Say(
                QT_TRANSLATE_NOOP("kelvo::messages", "no complete reply within the time limit"));
        case LinkResult::BadHeader:
            return Say(
                QT_TRANSLATE_NOOP("kelvo::messages", "the reply does not start like the logger's"));
        case LinkResult::BadChecksum:
            return Say(QT_TRANSLATE_NOOP("kelvo::messages", "the reply's checksum does not match"));
        default:
            return code >= 0 ? QString()
                             : Say(QT_TRANSLATE_NOOP("kelvo::messages", "unknown failure"));
    }
}

QString DownloadEnd(int result, int linkResult) {
    if (result == kDownloadUserBreak)
        return Say(QT_TRANSLATE_NOOP("kelvo::messages", "User Break!"));
    QString error = Say(QT_TRANSLATE_NOOP("kelvo::messages", "Download Error!"));
    if (linkResult >= 0) return error;
    return error + '\n' + QString("(%1: %2)").arg(linkResult).arg(LinkFault(linkResult));
}

QString NoRecords() {
    return Say(QT_TRANSLATE_NOOP("kelvo::messages", "No data record,you cannot download!"));
}

QString Capped(int records) {
    return Say(QT_TRANSLATE_NOOP(
                   "kelvo::messages",
                   "The logger holds %1 records; only the first %2 can be downloaded."))
        .arg(records)
        .arg(kMaxRecords);
}

QString ConfirmDownload(int records) {
    return Say(QT_TRANSLATE_NOOP("kelvo::messages", "Total %1 Records.")).arg(records) + '\n' +
           Say(QT_TRANSLATE_NOOP("kelvo::messages", "Are you sure to download data?"));
}

QString StopQuestion() {
    return Say(QT_TRANSLATE_NOOP("kelvo::messages", "Do you want to stop downloading records?"));
}

QString Downloading() {
    return Say(QT_TRANSLATE_NOOP("kelvo::messages", "Downloading, please wait..."));
}

}  // namespace kelvo::words

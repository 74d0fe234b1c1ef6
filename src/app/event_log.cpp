// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "event_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdlib>

namespace kelvo {

// Keeps a log of events in a text file that is appended to and read back from its end. Writer and
// reader both ask here for the path, which is worked out anew on each call: under XDG_STATE_HOME,
// or under `.local/state` in the home folder when that variable is unset or empty.
QString EventLogPath() {
    QString state = QString::fromLocal8Bit(std::getenv("XDG_STATE_HOME"));
    if (state.isEmpty()) state = QDir::homePath() + "/.local/state";
    return state + "/kelvo/plug-and-go.log";
}

bool AppendToEventLog(const QString& line) {
    const QString path = EventLogPath();
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return false;
    QString text = QDateTime::currentDateTime().toString(Qt::ISODate) + "  " + line;
    // ReadEventLog counts events by line, so a newline inside the text would split one event into
    // two.
    text.replace('\n', ' ');
    const QByteArray bytes = (text + "\n").toUtf8();
    // write() may only fill the buffer; flush() hands the bytes to the system, so a full disk
    // shows up here as false.
    return file.write(bytes) == bytes.size() && file.flush();
}

QString ReadEventLog(int lines) {
    QFile file(EventLogPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList all = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // With 5 lines kept and 2 wanted, mid(3) leaves the last two.
    if (all.size() > lines) all = all.mid(all.size() - lines);
    return all.join('\n');
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_words.h"

#include <QCoreApplication>

namespace kelvo::words {

namespace {

// Must equal the literal in the QT_TRANSLATE_NOOP marks. The marks put the texts into the
// catalogue and this name looks them up, so a difference would leave them untranslated.
constexpr const char* kContext = "kelvo::messages";

// The reasons the record-file reader gives, listed so that the catalogue keeps them.
[[maybe_unused]] constexpr const char* kReasons[] = {
    QT_TRANSLATE_NOOP("kelvo::messages", "It is not a regular file (a FIFO, device or socket)"),
    QT_TRANSLATE_NOOP("kelvo::messages", "The file is too short to be a record file"),
    QT_TRANSLATE_NOOP("kelvo::messages", "It is not a record file (unknown header)"),
    QT_TRANSLATE_NOOP("kelvo::messages", "It is a FIFO, not a regular file"),
    QT_TRANSLATE_NOOP("kelvo::messages", "It is a device, not a regular file"),
    QT_TRANSLATE_NOOP("kelvo::messages", "It is a socket, not a regular file"),
    QT_TRANSLATE_NOOP("kelvo::messages", "It is not a regular file"),
};

// The path is put in after the translation, so the catalogue needs a single entry for all paths.
QString FileLine(const std::string& path) {
    return QCoreApplication::translate(kContext, QT_TRANSLATE_NOOP("kelvo::messages", "File:%1"))
        .arg(QString::fromStdString(path));
}

}  // namespace

QString Exported(const std::string& path) {
    return FileLine(path) + '\n' +
           QCoreApplication::translate(
               kContext, QT_TRANSLATE_NOOP("kelvo::messages", "Successfully Exported."));
}

// The reason may itself have several lines; they follow the two fixed ones.
QString ExportFailed(const std::string& path, const std::string& reason) {
    return FileLine(path) + '\n' +
           QCoreApplication::translate(kContext,
                                       QT_TRANSLATE_NOOP("kelvo::messages", "Export Failed!")) +
           '\n' + SystemReason(reason);
}

// Looks up each line on its own, so a text joined from several known reasons needs no entry of its
// own. A line without an entry comes back from translate unchanged.
QString SystemReason(const std::string& reason) {
    QStringList lines = QString::fromStdString(reason).split('\n');
    for (QString& line : lines)
        line = QCoreApplication::translate(kContext, line.toUtf8().constData());
    return lines.join('\n');
}

}  // namespace kelvo::words

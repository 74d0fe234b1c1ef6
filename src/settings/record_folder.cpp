// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_folder.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/paths.h"

namespace kelvo {

namespace {

constexpr const char* kRecordFolderName = "REC";
constexpr const char* kDocumentsSubfolder = "KelvoTest/REC";

}  // namespace

std::string ChooseRecordFolder(const std::string& programFolder) {
    // The real folder: a link into /usr from elsewhere is still an installed program.
    QString folder = QFileInfo(QString::fromStdString(programFolder)).canonicalFilePath();
    if (folder.isEmpty()) folder = QString::fromStdString(programFolder);
    const bool writable = ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
    if (ChooseRecordPlace(folder.toStdString(), writable) == RecordPlace::BesideProgram) {
        const QString beside = folder + "/" + kRecordFolderName;
        if (QDir().mkpath(beside)) return beside.toStdString();
    }
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) documents = QDir::homePath();
    const QString fallback = documents + "/" + kDocumentsSubfolder;
    QDir().mkpath(fallback);  // a failure shows up later, in the file dialogs
    return fallback.toStdString();
}

std::string ProgramFolder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = 0;
    return QFileInfo(QString::fromLocal8Bit(path)).absolutePath().toStdString();
}

}  // namespace kelvo

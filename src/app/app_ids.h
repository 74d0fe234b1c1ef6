// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

namespace kelvo {

// The transfer starts this long after the download was confirmed, once the question has closed.
inline constexpr int kDownloadStartDelayMs = 50;

// The program's own texts, in English; the window shows them through MainWindow::tr.
namespace text {
inline constexpr const char* kAppTitle = "KelvoTest Communication Tool";
// The reverse-DNS name the desktop entry, the icon and the software-centre data share.
inline constexpr const char* kAppId = "com.tarnwick.kelvo";
inline constexpr const char* kCannotClose =
    QT_TRANSLATE_NOOP("kelvo::MainWindow", "Cannot close this window!");
inline constexpr const char* kAskExit =
    QT_TRANSLATE_NOOP("kelvo::MainWindow", "Are you sure to exit?");
inline constexpr const char* kOpenTitle =
    QT_TRANSLATE_NOOP("kelvo::MainWindow", "Open Record File");
inline constexpr const char* kSaveTitle =
    QT_TRANSLATE_NOOP("kelvo::MainWindow", "Save Record File");
inline constexpr const char* kRecordFilter =
    QT_TRANSLATE_NOOP("kelvo::MainWindow", "Record File (*.CRec) |*.CRec||");
inline constexpr const char* kRecordExtension = "CRec";
inline constexpr const char* kUntitled = QT_TRANSLATE_NOOP("kelvo::MainWindow", "Untitled");
inline constexpr const char* kCannotOpen =
    QT_TRANSLATE_NOOP("kelvo::MainWindow", "File:%1\nCan not be opened!");
inline constexpr const char* kCannotSave =
    QT_TRANSLATE_NOOP("kelvo::MainWindow", "File:%1\nCan not be saved!");
inline constexpr const char* kReady = QT_TRANSLATE_NOOP("kelvo::MainWindow", "Ready");
inline constexpr const char* kHelpFile = "Help.PDF";
}  // namespace text

}  // namespace kelvo

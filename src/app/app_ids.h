#pragma once

namespace kelvo {

// Commands of the main window.
enum AppCommandId : int {
    kCmdFileOpen = 180,
    kCmdDataDownload = 32776,
    kCmdSetTime = 32785,
    kCmdRecordView = 32800,
    kCmdHelp = 32801,
    kCmdAbout = 57664,
    kCmdExit = 57665,
};

inline constexpr int kDownloadStartDelayMs = 50;  // timer 3

// The program's own texts.
namespace text {
inline constexpr const char* kAppTitle = "KelvoTest Communication Tool";
// The reverse-DNS name the desktop entry, the icon and the software-centre data share.
inline constexpr const char* kAppId = "com.tarnwick.kelvo";
inline constexpr const char* kCannotClose = "Cannot close this window!";
inline constexpr const char* kAskExit = "Are you sure to exit?";
inline constexpr const char* kOpenTitle = "Open Record File";
inline constexpr const char* kSaveTitle = "Save Record File";
inline constexpr const char* kRecordFilter = "Record File (*.CRec) |*.CRec||";
inline constexpr const char* kRecordExtension = "CRec";
inline constexpr const char* kUntitled = "Untitled";
inline constexpr const char* kCannotOpen = "File:%1\nCan not be opened!";
inline constexpr const char* kCannotSave = "File:%1\nCan not be saved!";
inline constexpr const char* kReady = "Ready";
inline constexpr const char* kHelpFile = "Help.PDF";
inline constexpr const char* kRecordFolderName = "REC";
}  // namespace text

}  // namespace kelvo

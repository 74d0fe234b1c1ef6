// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app_state.h"

#include <unistd.h>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app_ids.h"
#include "archive_work.h"
#include "command_line.h"
#include "core/about.h"
#include "core/paths.h"
#include "core/safe_file.h"
#include "main_window.h"
#include "qt_prompts.h"
#include "settings/record_folder.h"
#include "window_end.h"

#ifndef KELVO_DATA_DIR
#define KELVO_DATA_DIR "/usr/share/kelvo"
#endif

namespace kelvo {

namespace {}  // namespace

AppState::AppState(const Options& options) : ports_(store_, options.extraPorts) {
    programFolder_ = options.programFolder.empty()
                         ? QCoreApplication::applicationDirPath().toStdString()
                         : options.programFolder;
}

AppState::~AppState() = default;

void AppState::LoadSettings() {
    settings_ = store_.Load();
    recordFolder_ = ChooseRecordFolder(programFolder_);
}

void AppState::SaveSettings() {
    store_.Save(settings_);
}

std::vector<std::string> DataFolders(const std::string& programFolder) {
    return {programFolder, programFolder + "/../share/kelvo", KELVO_DATA_DIR};
}

std::vector<QTranslator*> InstallTranslations(const QLocale& locale,
                                              const std::string& programFolder) {
    std::vector<QTranslator*> installed;
    auto* own = new QTranslator(qApp);
    for (const std::string& folder : DataFolders(programFolder)) {
        if (own->load(locale, "kelvo", "_", QString::fromStdString(folder + "/translations"))) {
            QCoreApplication::installTranslator(own);
            installed.push_back(own);
            own = nullptr;
            break;
        }
    }
    delete own;
    // Qt's own words (the buttons of message boxes and file dialogs), where they are installed.
    auto* qt = new QTranslator(qApp);
    if (!installed.empty() &&
        qt->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
        installed.push_back(qt);
    } else {
        delete qt;
    }
    return installed;
}

std::string WindowReportLanguage() {
    // The catalogue answers for the window's language: a German locale without it is English.
    const bool german = QLocale().language() == QLocale::German &&
                        QCoreApplication::translate("kelvo::report", "Appendix") != "Appendix";
    return german ? "de" : "en";
}

int RunKelvo(int argc, char** argv) {
    QCoreApplication::setApplicationName(text::kAppTitle);
    QCoreApplication::setApplicationVersion(KELVO_VERSION);
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(CommandLineHelp().c_str(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::fputs(about::VersionText("kelvo", KELVO_VERSION).c_str(), stdout);
            return 0;
        case CommandLine::Action::Usage:
            std::fprintf(stderr, "kelvo: %s\n%s", line.error.c_str(), CommandLineUsage().c_str());
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    if (const std::string missing = MissingDisplay(line); !missing.empty()) {
        std::fprintf(stderr,
                     "kelvo: there is no display to open the window on (%s); kelvo-cli does the "
                     "same work without one\n",
                     missing.c_str());
        return 1;
    }
    QApplication qt(argc, argv);
    QGuiApplication::setDesktopFileName(text::kAppId);  // the panel finds the entry and icon
    InstallTranslations(QLocale(), QCoreApplication::applicationDirPath().toStdString());

    AppState::Options options;
    options.extraPorts = line.ports;
    AppState app(options);
    app.LoadSettings();
    // A screenshot run has nobody to close a message box: messages go to stderr and fail the run.
    StderrPrompts unattended;
    const bool screenshotRun = line.screenshot.has_value();
    MainWindow frame(app, screenshotRun ? &unattended : nullptr);
    // Held through the layout that showing settles, so that the chart's first picture is drawn
    // once, by the first paint, and not for each size the layout passes through.
    frame.setUpdatesEnabled(false);
    frame.show();
    frame.setUpdatesEnabled(true);
    std::unique_ptr<QAbstractNativeEventFilter> windowWatch;
    if (!screenshotRun) {
        frame.StartWatchingPorts();
        windowWatch = EndWithWindow(frame);
    }
    if (!line.files.empty()) frame.OpenFromCommandLine(line.files.front());

    int result = 0;
    if (screenshotRun) {
        QApplication::processEvents();
        // Through the safe write: a FIFO, folder or full disk as the target is a reported failure.
        QByteArray png;
        QBuffer buffer(&png);
        const std::string& target = *line.screenshot;
        Result written =
            frame.grab().save(&buffer, "PNG")
                ? WriteFileSafely(target, png.constData(), static_cast<std::size_t>(png.size()))
                : Result::Failure("The picture could not be made");
        const bool saved = written.ok;
        if (!saved)
            std::fprintf(stderr, "kelvo: cannot save %s: %s\n", target.c_str(),
                         written.Reason().c_str());
        result = saved && !unattended.Warned() ? 0 : 1;
    } else {
        EventLoopGuard running;
        result = QApplication::exec();
    }
    app.SaveSettings();
    // Archive work still waiting (a frozen server, a locked file) holds nothing that is not in the
    // pending queue already: the program ends now rather than when the archive gives up.
    if (ArchiveWorkRunning().load() > 0) EndWithDownloadsKept(result);
    return result;
}

}  // namespace kelvo

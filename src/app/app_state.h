// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "link/serial/logger_ports.h"
#include "link/serial/port_list.h"
#include "settings/record_folder.h"
#include "settings/settings.h"
#include "tables/record_tables.h"

class QLocale;
class QTranslator;

namespace kelvo {

// What the application keeps between its windows and its runs: the settings, the program and
// record folders, and the wiring of the serial ports. The window owns everything about the
// record view and the logger session.
class AppState {
public:
    struct Options {
        std::string programFolder;            // empty: the executable's folder
        std::vector<std::string> extraPorts;  // --port and KELVO_PORTS
    };

    explicit AppState(const Options& options);
    ~AppState();

    // Steps of start-up before the main window exists: settings, program and record folders.
    void LoadSettings();
    void SaveSettings();

    AppSettings& Settings() { return settings_; }
    const AppSettings& Settings() const { return settings_; }
    const std::string& ProgramFolder() const { return programFolder_; }
    const std::string& RecordFolder() const { return recordFolder_; }
    LoggerPorts& Ports() { return ports_; }
    SettingsStore& Store() { return store_; }

private:
    SettingsStore store_;  // first: the ports are wired from it
    AppSettings settings_;
    std::string programFolder_;
    std::string recordFolder_;
    LoggerPorts ports_;
};

// Where the program's data (the guide, the translations) is looked for, in order: beside the
// program (the build tree), the share folder of its prefix, the data folder it was built for.
std::vector<std::string> DataFolders(const std::string& programFolder);

// The window's language follows `locale`: its catalogue from beside the program (the build tree),
// the installed share folder or the data folder, and Qt's own when the program's was found.
// English, the texts' own language, needs none. Returns the translators installed.
std::vector<QTranslator*> InstallTranslations(const QLocale& locale,
                                              const std::string& programFolder);

// The language of the reports the window writes: the window's own, German where its German
// catalogue is installed ("de"), else English ("en").
std::string WindowReportLanguage();

// `kelvo` itself: start-up, the event loop, shutdown. Returns the exit code.
int RunKelvo(int argc, char** argv);

}  // namespace kelvo

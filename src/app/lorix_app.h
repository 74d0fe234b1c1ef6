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

class CDataView;
class CMainFrame;

// The application object: settings that live between runs, the folders, and the state every
// part shares (the record view, the download flag, the ports, the logger's information).
class CLorixApp {
    SettingsStore store_;  // first: the ports below are wired from it

public:
    struct Options {
        std::string programFolder;            // empty: the executable's folder
        std::vector<std::string> extraPorts;  // --port and KELVO_PORTS
    };

    explicit CLorixApp(const Options& options);
    ~CLorixApp();

    // Steps of start-up before the main window exists: settings, program and record folders.
    void LoadSettings();
    void SaveSettings();

    AppSettings settings;
    std::string programFolder;
    std::string recordFolder;
    int DevType = kDevType;
    CDataView* MainRecordView = nullptr;
    LoggerPorts ports;

    SettingsStore& Store() { return store_; }
};

// Where the program's data (the guide, the translations) is looked for, in order: beside the
// program (the build tree), the share folder of its prefix, the data folder it was built for.
std::vector<std::string> DataFolders(const std::string& programFolder);

// The window's language follows `locale`: its catalogue from beside the program (the build tree),
// the installed share folder or the data folder, and Qt's own when the program's was found.
// English, the texts' own language, needs none. Returns the translators installed.
std::vector<QTranslator*> InstallTranslations(const QLocale& locale,
                                              const std::string& programFolder);

// `kelvo` itself: start-up, the event loop, shutdown. Returns the exit code.
int RunKelvo(int argc, char** argv);

}  // namespace kelvo

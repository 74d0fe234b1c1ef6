#include "app_state.h"

#include <unistd.h>
#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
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
#include "core/paths.h"
#include "core/safe_file.h"
#include "main_window.h"
#include "qt_prompts.h"
#include "settings/record_folder.h"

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

namespace {

void DefineOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(text::kAppTitle);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({"port", "Add a serial device to the port list (repeatable).", "DEV"});
    parser.addOption(
        {"screenshot", "Start, open FILE if given, save the window as a picture, exit.", "PNG"});
    parser.addPositionalArgument("FILE", "A record file (*.CRec) to open.");
}

// --help and --version are answered before the window's application object exists, which needs
// a display. Returns only when neither was asked for.
void AnswerWithoutDisplay(int argc, char** argv) {
    bool asked = false;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        for (const char* word : {"-h", "--help", "--help-all", "-?", "-v", "--version"})
            asked = asked || std::strcmp(argv[i], word) == 0;
    if (!asked) return;
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    DefineOptions(parser);
    // Qt's own window options (-platform and the like) are unknown here: only the two answers
    // matter, and both end the program.
    (void)parser.parse(QCoreApplication::arguments());
    if (parser.isSet("help") || parser.isSet("help-all")) parser.showHelp(0);
    parser.showVersion();
}

}  // namespace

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

int RunKelvo(int argc, char** argv) {
    QCoreApplication::setApplicationName(text::kAppTitle);
    QCoreApplication::setApplicationVersion(KELVO_VERSION);
    AnswerWithoutDisplay(argc, argv);
    QApplication qt(argc, argv);
    QGuiApplication::setDesktopFileName(text::kAppId);  // the panel finds the entry and icon
    InstallTranslations(QLocale(), QCoreApplication::applicationDirPath().toStdString());
    QCommandLineParser parser;
    DefineOptions(parser);
    parser.process(qt);

    const QString screenshot = "screenshot";
    AppState::Options options;
    for (const QString& device : parser.values("port"))
        options.extraPorts.push_back(device.toStdString());
    AppState app(options);
    app.LoadSettings();
    // A screenshot run has nobody to close a message box: messages go to stderr and fail the run.
    StderrPrompts unattended;
    const bool screenshotRun = parser.isSet(screenshot);
    MainWindow frame(app, screenshotRun ? &unattended : nullptr);
    // Held through the layout that showing settles, so that the chart's first picture is drawn
    // once, by the first paint, and not for each size the layout passes through.
    frame.setUpdatesEnabled(false);
    frame.show();
    frame.setUpdatesEnabled(true);
    if (!screenshotRun) frame.StartWatchingPorts();
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) frame.OpenFromCommandLine(files.front().toStdString());

    int result = 0;
    if (parser.isSet(screenshot)) {
        QApplication::processEvents();
        // Through the safe write: a FIFO, folder or full disk as the target is a reported failure.
        QByteArray png;
        QBuffer buffer(&png);
        const std::string target = parser.value(screenshot).toStdString();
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
        result = QApplication::exec();
    }
    app.SaveSettings();
    return result;
}

}  // namespace kelvo

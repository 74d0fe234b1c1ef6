// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's main window with scripted prompts, settings in a temporary folder and the
// simulated logger on a pseudo-terminal.
#include <sys/stat.h>
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDockWidget>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include "app/archive_dialog.h"
#include "app/building_report_dialog.h"
#include "app/calibration_dialog.h"
#include "archive/record_archive.h"
#include "chart/trend_chart.h"
#include "chart/trend_model.h"
#include "core/paths.h"
#include "settings/settings.h"

#include "app/app_ids.h"
#include "app/app_state.h"
#include "app/compare_window.h"
#include "app/download_progress_dialog.h"
#include "app/link_words.h"
#include "app/main_window.h"
#include "app/panel_placement.h"
#include "app/qt_prompts.h"
#include "app/record_exports.h"
#include "app/window_queue.h"
#include "assess/profile.h"
#include "core/calendar.h"
#include "core/record_file.h"
#include "link/serial/serial_port.h"
#include "link/session/logger_session.h"
#include "support/fake_view_host.h"
#include "support/file_size_limit.h"
#include "support/process.h"
#include "support/record_fixtures.h"
#include "support/simulator_process.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "view/assessment_panel.h"
#include "view/record_view.h"

using namespace kelvo;

namespace {

// Writes readings one minute apart from 5 March 2024, 14:07:09, all with the same three values, so
// the fifth falls at 14:11:09. Several tests build on those times and on the constant 900 ppm. The
// path comes back so that the call can stand inside OpenFromCommandLine(); a failed write gives an
// empty path instead, which a caller that does not look would try to open.
std::string WriteRecordFixture(const std::string& path, int records = 5) {
    std::vector<test::Reading> readings;
    for (int i = 0; i < records; ++i)
        readings.push_back({test::At(2024, 3, 5, 14, 7, 9) + 60u * static_cast<std::uint32_t>(i),
                            900, 2345, 5012});
    auto set = test::MakeRecordSet(readings);
    if (!WriteRecordFile(path, set.get())) return {};
    return path;
}

// Matches a whole line, its kind included ("warning: ", "question: ", "information: "), anywhere
// in what the prompts recorded. Order plays no part; tests that care about the latest message look
// at said.back().
bool Said(const test::ScriptedPrompts& p, const std::string& line) {
    return std::find(p.said.begin(), p.said.end(), line) != p.said.end();
}

// Interactive controls under `top` that a screen reader could only call by their kind; the
// check boxes' names and the nodes visited are handed back for further checks.
QStringList UnnamedControls(QWidget* top, QStringList* checkBoxes = nullptr,
                            int* visited = nullptr) {
    // The roles that must carry a name. A node of another kind may be nameless without being
    // reported, though its children are still visited. The report gives the role as its number,
    // followed by the parent's name, to help find the control.
    const QSet<QAccessible::Role> interactive = {QAccessible::PushButton,   QAccessible::CheckBox,
                                                 QAccessible::RadioButton,  QAccessible::ComboBox,
                                                 QAccessible::Table,        QAccessible::MenuItem,
                                                 QAccessible::SpinBox,      QAccessible::Slider,
                                                 QAccessible::EditableText, QAccessible::Tree};
    QStringList unnamed;
    // A std::function, since the lambda has to call itself. A null or invisible node ends its
    // branch, so whatever lies below a hidden widget is not checked: a test has to show the
    // window, and the parts it cares about, before it asks.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node || node->state().invisible) return;
        if (visited) ++*visited;
        const QString name = node->text(QAccessible::Name);
        if (interactive.contains(node->role()) && name.trimmed().isEmpty())
            unnamed << QString("%1 under %2")
                           .arg(int(node->role()))
                           .arg(node->parent() ? node->parent()->text(QAccessible::Name)
                                               : QString());
        // Taken before the return for tables and trees below, and from visible nodes alone, so the
        // list holds the boxes a user could reach at that moment, nameless ones included.
        if (checkBoxes && node->role() == QAccessible::CheckBox) *checkBoxes << name;
        // Cells of tables and trees are data, not controls.
        if (node->role() == QAccessible::Table || node->role() == QAccessible::Tree) return;
        for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
    };
    // Were there no interface for `top`, the walk would end at once and the empty list would look
    // like success. A caller can pass `visited` and check that the walk really went somewhere.
    walk(QAccessible::queryAccessibleInterface(top));
    return unnamed;
}

// What the window says for an outcome of the logger session: the text, exactly, and in German.
class NoPorts : public PortLister {
public:
    // Leaves the list empty whatever it held before. DownloadEvents hands ConnectTo the
    // simulator's device path itself, so nothing there depends on a port being found by listing.
    int ListSerialPorts(PortList& list, int) override {
        list.clear();
        return 1;
    }
};

// The events of one download from the simulator, as the window's thread receives them
// (`window`) or as the terminal pops them from its queue.
std::vector<std::string> DownloadEvents(bool window) {
    test::SimulatorProcess sim({"--records", "200", "--baud", "0"});
    NoPorts ports;
    // The receiver, the list and the queue are declared before the session and so outlive it: the
    // sink refers to them, and events may still come while the session is being destroyed.
    QObject receiver;
    std::vector<std::string> seen;  // on this thread only
    SessionEventQueue queue;
    // The two runs differ in this sink alone. The session, the simulator's options and the steps
    // below are the same, so a difference between the two lists can come only from the way the
    // events travel.
    SessionSink sink = window ? WindowSessionSink(&receiver,
                                                  [&seen](const SessionEvent& event) {
                                                      seen.push_back(EventName(event));
                                                  })
                              : queue.Sink();
    LoggerSession session(sink, std::make_unique<SerialPort>(), ports);
    // Waits up to ten seconds for another event. "nothing" is returned on a timeout but not stored
    // in `seen`, so a stalled download shows up in the comparison as a list that ends early. The
    // window's events arrive through the event loop, which is why that branch waits with qWaitFor;
    // the queue does its own waiting.
    const auto next = [&]() -> std::string {
        if (window) {
            const std::size_t before = seen.size();
            if (!QTest::qWaitFor([&] { return seen.size() > before; }, 10000)) return "nothing";
            return seen[before];
        }
        const auto event = queue.Next(10000);
        if (!event) return "nothing";
        seen.push_back(EventName(*event));
        return seen.back();
    };
    session.ConnectTo(ConnectPurpose::Download, sim.device, 0);
    // Without a connection no download is started. The list so far goes back to the test, whose
    // comparison then shows what came instead.
    if (next() != "connected") return seen;
    // Prepared first and then handed over: from the move on the set belongs to the session, and
    // `set` here is empty. The 200 given to PrepareRecordSet matches the records the simulator was
    // started with.
    auto set = std::make_unique<RecordSet>();
    PrepareRecordSet(*set, DeviceInfo{200, 1000, 60, 0}, 1700000000);
    session.Download(std::move(set));
    // Starts with an empty `last`, so at least one event is waited for. The timeout marker ends
    // the loop as "finished" does; the ten seconds count anew for each event and do not limit the
    // whole download.
    for (std::string last; last != "finished" && last != "nothing";) last = next();
    return seen;
}

// One outcome with the text expected in each language. `said` is a function and not a string,
// because the words are chosen when it is called, by the translators installed at that moment. The
// German text is UTF-8 and is compared through QString::fromUtf8.
struct OutcomeWords {
    std::function<QString()> said;
    const char* english;
    const char* german;
};

// The one table behind both languages' checks: languageFollowsTheLocale compares the German column
// while the German translators are installed, outcomeWordsInEnglish the English one without them.
// A row added here is therefore checked in both.
std::vector<OutcomeWords> AllOutcomeWords() {
    ConnectOutcome noPort, openFailed, denied, readFailed;
    noPort.fault = ConnectFault::NoPort;
    openFailed.fault = ConnectFault::OpenFailed;
    // Two ports, to show how a list is written: "COM" stands before the first number alone and a
    // comma follows each, so {3, 5} gives "<COM3,5,>" and the single {4} below gives "<COM4,>".
    openFailed.openFailed = {3, 5};
    // Starts as a copy, so the fault stays OpenFailed; what turns the short message into the long
    // one with the advice is the device named as denied.
    denied = openFailed;
    denied.openFailed = {4};
    denied.deniedDevice = "/dev/ttyUSB0";
    readFailed.fault = ConnectFault::ReadFailed;
    readFailed.readFailed = {3};
    // `clockOk` is left as it is constructed, which already stands for success. The failed one
    // carries ShortReply, which appears in its message as the -2 that the download's message
    // explains as no complete reply within the time limit.
    ClockOutcome clockOk, clockFailed;
    clockFailed.result = LinkResult::ShortReply;
    // The lambdas capture the outcomes by value: these are locals of this function, gone by the
    // time a test calls `said`.
    return {
        {[=] { return words::ScanFailure(noPort); },
         "No valid serial port was found, unable to receive!",
         "Keine gültige serielle Schnittstelle gefunden, Empfang nicht möglich!"},
        {[=] { return words::ScanFailure(openFailed); }, "<COM3,5,> Open failed!",
         "<COM3,5,> Öffnen fehlgeschlagen!"},
        {[=] { return words::ScanFailure(denied); },
         "<COM4,> Open failed!\nYou may not use this serial port. To let whoever sits at this "
         "computer use the logger, run in a terminal:\n    sudo kelvo-cli udev-rule --port "
         "/dev/ttyUSB0 --install\nthen plug the logger in again. Or join the \"dialout\" group "
         "(sudo adduser $USER dialout), then log out and in again.",
         "<COM4,> Öffnen fehlgeschlagen!\nSie dürfen diese serielle Schnittstelle nicht benutzen. "
         "Damit jeder an diesem Computer den Logger benutzen darf, führen Sie in einem Terminal "
         "aus:\n    sudo kelvo-cli udev-rule --port /dev/ttyUSB0 --install\nund stecken Sie den "
         "Logger neu ein. Oder treten Sie der Gruppe „dialout“ bei (sudo adduser $USER dialout) "
         "und melden Sie sich ab und wieder an."},
        {[=] { return words::ScanFailure(readFailed); }, "Failed to read information from <COM3,>!",
         "Informationen von <COM3,> konnten nicht gelesen werden!"},
        {[=] { return words::Clock(clockOk); }, "Set the time OK", "Uhrzeit gestellt"},
        {[=] { return words::Clock(clockFailed); },
         "Communication failure,can not set the time!(-2)",
         "Kommunikationsfehler, die Uhrzeit kann nicht gestellt werden! (-2)"},
        {[] { return words::DownloadEnd(DownloadResult::Error, 0); }, "Download Error!",
         "Fehler beim Herunterladen!"},
        {[] { return words::DownloadEnd(DownloadResult::Error, -4); },
         "Download Error!\n(-4: the reply's checksum does not match)",
         "Fehler beim Herunterladen!\n(-4: die Prüfsumme der Antwort stimmt nicht)"},
        {[] { return words::DownloadEnd(DownloadResult::Error, -2); },
         "Download Error!\n(-2: no complete reply within the time limit)",
         "Fehler beim Herunterladen!\n(-2: keine vollständige Antwort innerhalb der Frist)"},
        {[] { return words::DownloadEnd(DownloadResult::UserBreak, 0); }, "User Break!",
         "Vom Benutzer abgebrochen!"},
        {[] { return words::NoRecords(); }, "No data record,you cannot download!",
         "Keine Datensätze vorhanden, nichts herunterzuladen!"},
        {[] { return words::Capped(25000); },
         "The logger holds 25000 records; only the first 20000 can be downloaded.",
         "Der Logger enthält 25000 Datensätze; nur die ersten 20000 können heruntergeladen "
         "werden."},
        {[] { return words::ConfirmDownload(300); },
         "Total 300 Records.\nAre you sure to download data?",
         "Insgesamt 300 Datensätze.\nDaten wirklich herunterladen?"},
        {[] { return words::StopQuestion(); }, "Do you want to stop downloading records?",
         "Das Herunterladen der Datensätze abbrechen?"},
        {[] { return words::Downloading(); }, "Downloading, please wait...",
         "Herunterladen, bitte warten..."},
    };
}

// An archive of the test's own, named in KELVO_ARCHIVE until the scope ends however it is left,
// so that the other tests see theirs as they left it.
class TestArchive {
public:
    // Acts on the process's environment, so it holds for the window's threads as well as for the
    // test. Create it before anything looks up the archive.
    explicit TestArchive(const std::string& path) { Name(path); }
    // Removes the variable and does not bring back an earlier value; afterwards the archive is
    // found where it is without one, which in this program lies under the temporary folder main()
    // sets up.
    ~TestArchive() { ::unsetenv("KELVO_ARCHIVE"); }
    TestArchive(const TestArchive&) = delete;
    TestArchive& operator=(const TestArchive&) = delete;
    // Replaces the name already set, so that a test can point the window at another archive
    // half-way. Open() asks ArchiveLocation() at each call and follows the change.
    void Name(const std::string& path) { ::setenv("KELVO_ARCHIVE", path.c_str(), 1); }
    // The archive opened to be written, or none with why.
    std::unique_ptr<RecordArchive> Open(Result& why) const {
        return OpenRecordArchive(ArchiveLocation(), ArchiveAccess::Write, why);
    }
};

// Shipped profiles copied into the user's own folder (all of them without names), where the
// window finds them whatever its program folder; returns that folder.
std::string InstallProfiles(std::initializer_list<const char*> names = {}) {
    // The copies outlast the Program that uses them and are seen by later tests, until somebody
    // removes the folder. A test after which no profile may be left calls remove_all on the path
    // returned.
    const std::string own = UserProfileFolder();
    std::filesystem::create_directories(own);
    const std::string shipped = KELVO_SOURCE_DIR "/res/profiles/";
    // Without names the list is filled from the shipped folder, so a profile added there is
    // installed, and judged by the tests that ask for all, without a change here.
    std::vector<std::string> files(names.begin(), names.end());
    if (files.empty())
        for (const auto& entry : std::filesystem::directory_iterator(shipped))
            files.push_back(entry.path().filename().string());
    // Overwriting is needed because the same profile is installed again by later tests, and by
    // both rounds of a loop over the languages; without the option copy_file throws when the
    // target exists.
    for (const std::string& name : files)
        std::filesystem::copy_file(shipped + name, own + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    return own;
}

// A Monday of a classroom: 1600 ppm from 09:00 to 15:30, then a decay at 2 air changes an hour;
// the temperature in hundredths of a degree at each minute from 08:00.
std::vector<test::Reading> MondayWithADecay(
    const std::function<std::uint16_t(int minute)>& temperature) {
    // Holds 720 readings, one for each minute from 08:00 to 19:59, so a reading's index is also
    // its minute: index 60 is 09:00, 450 is 15:30. The assessment test uses these indexes
    // directly.
    std::vector<test::Reading> readings;
    const std::uint32_t t0 = test::At(2024, 3, 4, 8, 0, 0);
    for (int m = 0; m < 12 * 60; ++m) {
        // At minute 450 the exponent is 0 and the value 420 + 1180 = 1600, so the decay joins the
        // plateau without a step. The rate is per hour and m counts minutes, hence the division by
        // 60: an hour later, at 510, it is 420 + 1180·exp(-2), about 580 ppm. The rounding below
        // leaves each reading within half a ppm of the curve.
        const double co2 = m < 60    ? 450
                           : m < 450 ? 1600
                                     : 420 + 1180 * std::exp(-2.0 * (m - 450) / 60);
        readings.push_back({t0 + 60u * static_cast<std::uint32_t>(m),
                            static_cast<std::uint16_t>(std::lround(co2)), temperature(m), 4500});
    }
    return readings;
}

// The window in German for one case, else in English: the translations (and, where asked, the
// German locale's conventions) from here to the end of the scope, whichever way it is left.
class WindowLanguage {
public:
    // `locale` has an effect with `german` alone, so a loop over both languages can pass true
    // throughout and its English round stays under the C locale. Declare the object before the
    // Program: the window is then built in the language and is gone before the language is taken
    // away.
    explicit WindowLanguage(bool german, bool locale = false) : locale_(german && locale) {
        if (german)
            translators_ =
                InstallTranslations(QLocale(QLocale::German, QLocale::Germany), KELVO_APP_DIR);
        if (locale_) QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // Goes back to the C locale, the one the other tests expect, and not to whatever was set
    // before, so two of these must not be nested. The translators are this object's own: each is
    // taken out of the application and then deleted.
    ~WindowLanguage() {
        if (locale_) QLocale::setDefault(QLocale::c());
        for (QTranslator* translator : translators_) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    // A copy would hold the same translators and delete them a second time.
    WindowLanguage(const WindowLanguage&) = delete;
    WindowLanguage& operator=(const WindowLanguage&) = delete;

private:
    bool locale_;
    std::vector<QTranslator*> translators_;
};

// A program as start-up builds it, with its own program folder.
struct Program {
    // Clearing the stored settings gives each test a first run. The temporary QSettings writes its
    // change out when it is destroyed at the end of the statement, before LoadSettings reads. The
    // order after that matters too: the window is built from an AppState whose settings are
    // already loaded. `ports` are device paths offered in addition to those the system lists.
    explicit Program(std::vector<std::string> ports = {}) {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Tarnwick", "Kelvo_ENU").clear();
        AppState::Options options;
        options.programFolder = folder.Path().string();
        options.extraPorts = std::move(ports);
        app = std::make_unique<AppState>(options);
        app->LoadSettings();
        frame = std::make_unique<MainWindow>(*app, &prompts);
    }
    // Makes the port of `device` the preferred one, so a connection tries it first.
    void Prefer(const std::string& device) {
        // The setting holds a port number while a test knows a path, so the ports are listed here
        // to find the number that goes with it. If no port has the path, the setting stays as it
        // was and no error is raised.
        PortList list;
        app->Ports().Scanner().ListSerialPorts(list, 0);
        for (const SerialPortInfo& p : list)
            if (p.devicePath == device) app->Settings().PreferredPort = p.portNumber;
    }
    // The order of these members is the order of destruction reversed: the window goes first, then
    // the state and the prompts it refers to, and the folder with their files last.
    test::TempDir folder;
    test::ScriptedPrompts prompts;
    std::unique_ptr<AppState> app;
    std::unique_ptr<MainWindow> frame;
};

}  // namespace

// Each private slot is one test; QtTest runs them in the order written and feeds a slot from its
// `_data` companion where there is one. Most build a Program of their own, so little is carried
// over. What does last beyond a Program is shared with the tests that follow: the environment, the
// default locale, the palette, the profiles installed and the archive. A test that changes one of
// these has to put it back, or the later ones have to allow for it.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void firstRunAndFolders() {
        Program p;
        // 1000 x 700, or the screen's free area where that is smaller.
        QCOMPARE(p.frame->size(),
                 QSize(1000, 700).boundedTo(p.frame->screen()->availableGeometry().size()));
        // The folder is both chosen and created during start-up: nothing in this test makes it,
        // and other tests save straight into REC on the strength of that.
        QCOMPARE(p.app->RecordFolder(), p.folder.File("REC"));
        QVERIFY(std::filesystem::is_directory(p.app->RecordFolder()));
        QCOMPARE(p.frame->DocumentTitle(), QString("Record"));
        // Exporting and copying the trend need records, and none are loaded yet;
        // openingFilesEveryWay sees the export enabled after a file is opened.
        QVERIFY(!p.frame->Commands().exportRecords->isEnabled());
        QVERIFY(!p.frame->Commands().copyTrend->isEnabled());
        QVERIFY(p.frame->View() != nullptr);
        QCOMPARE(ToBgr(p.frame->View()->Chart()->Model().PlotBkColor()), 0x32281Eu);
    }

    // A program folder this user cannot write holds no records, and gets no REC folder made in it.
    void readOnlyProgramFolderKeepsNoRecords() {
        test::TempDir folder;
        ::chmod(folder.Path().c_str(), 0555);
        const std::string beside = folder.File("REC");
        // Run as an ordinary user because the mode bits set above do not hold back root, under
        // whom the folder would count as writable. Both halves are asked inside the call: another
        // folder was chosen, and no REC appeared here in passing.
        QVERIFY(test::AsOrdinaryUser([&] {
            return ChooseRecordFolder(folder.Path().string()) != beside &&
                   !std::filesystem::exists(beside);
        }));
        ::chmod(folder.Path().c_str(), 0755);
    }

    // What a screen reader meets: every control that can be used has a name, the curve boxes
    // are named after their curves, and the chart describes what it shows.
    void accessibilityTreeNamesEveryControl() {
        Program p;
        p.frame->show();
        p.frame->OpenFromCommandLine(WriteRecordFixture(p.folder.File("run7.CRec"), 30));
        // Lets the showing and the layout be carried out first; the walk skips what is invisible
        // and would otherwise see little of the window.
        QApplication::processEvents();
        QStringList checkBoxes;
        int visited = 0;
        const QStringList unnamed = UnnamedControls(p.frame.get(), &checkBoxes, &visited);
        // Guards the check after it: a walk that stopped at the top would also find no unnamed
        // control.
        QVERIFY(visited > 20);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join("; ")));
        for (const char* curve : {"Temperature", "Humidity", "Dew point", "CO2"})
            QVERIFY2(checkBoxes.contains(curve), qPrintable(checkBoxes.join(", ")));
        // The time looked for is that of the fixture's first record, with the day before the
        // month, as the record table writes it.
        const QString description = p.frame->View()->Chart()->accessibleDescription();
        QVERIFY2(description.contains("CO2") && description.contains("05/03/24 14:07:09"),
                 qPrintable(description));
    }

    // The window speaks German under a German locale, English under C; files stay English.
    void languageFollowsTheLocale() {
        // The source texts are English, so neither locale needs a catalogue and none may be
        // installed.
        QCOMPARE(InstallTranslations(QLocale::c(), KELVO_APP_DIR).size(), std::size_t{0});
        QCOMPARE(InstallTranslations(QLocale(QLocale::English), KELVO_APP_DIR).size(),
                 std::size_t{0});
        auto menus = [](const Program& p) {
            QStringList titles;
            for (QAction* menu : p.frame->menuBar()->actions()) titles << menu->text();
            return titles;
        };
        // No two items of one menu (nor two menus of the bar) share an accelerator.
        auto accelerators = [](const Program& p) {
            QStringList clashes;
            // Keeps, for one menu, each accelerator's letter with the item that took it first.
            // Letters are compared in lower case, so "&File" and "f&ind" would clash over 'f'.
            // Separators and items without an ampersand are passed over. In "&Datei" the ampersand
            // is at 0 and the letter at 1.
            const auto check = [&clashes](const QString& where, const QList<QAction*>& items) {
                QMap<QChar, QString> seen;
                for (QAction* item : items) {
                    const QString text = item->text();
                    const qsizetype at = text.indexOf(QRegularExpression("&[^&]"));
                    if (item->isSeparator() || at < 0) continue;
                    const QChar key = text.at(at + 1).toLower();
                    if (seen.contains(key)) clashes << where + ": " + seen[key] + " / " + text;
                    seen[key] = text;
                }
            };
            // The bar is one group and each menu another, since the same letter may serve in two
            // different menus. Items inside a submenu are not looked at.
            check("menu bar", p.frame->menuBar()->actions());
            for (QAction* menu : p.frame->menuBar()->actions())
                if (menu->menu()) check(menu->text(), menu->menu()->actions());
            return clashes;
        };
        // Held by hand and not through WindowLanguage, because they must go in the middle of the
        // test: the last part builds a window without them.
        const std::vector<QTranslator*> german =
            InstallTranslations(QLocale(QLocale::German, QLocale::Germany), KELVO_APP_DIR);
        QVERIFY(!german.empty());
        {
            // Built with the German catalogue while the default locale is still C: the words alone
            // are German here. The locale's decimal mark gets its own window further down.
            Program p;
            QCOMPARE(menus(p),
                     QStringList({"&Datei", "&Kommunikation", "&Ansicht", "&Fenster", "&Hilfe"}));
            QVERIFY2(accelerators(p).isEmpty(), qPrintable(accelerators(p).join("; ")));
            QCOMPARE(p.frame->MessagePaneText(), QString("Bereit"));
            p.frame->OpenFromCommandLine(WriteRecordFixture(p.folder.File("run7.CRec"), 5));
            QCOMPARE(p.frame->DocumentTitle(), QString("Aufzeichnung[run7]"));
            QTableView* table = p.frame->View()->RecordList();
            QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(),
                     QString("Datensatz"));
            // One decimal mark, the locale's, in the table, the statistics, the chart's axes
            // and its read-out; the read-out's names as the table's titles.
            {
                // Set before the file is opened, since the table models read the decimal mark when
                // their rows are set, not when a cell is drawn. It is put back at the end of the
                // block, before the checks on `p` go on.
                QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
                Program de;
                de.frame->OpenFromCommandLine(WriteRecordFixture(de.folder.File("run8.CRec"), 5));
                const QString cell =
                    de.frame->View()->RecordList()->model()->index(0, 2).data().toString();
                QVERIFY2(cell.contains(',') && !cell.contains('.'), qPrintable(cell));
                const auto* stats = de.frame->View()->StatisticsList()->model();
                // Row 4 is the mean, which the row's title "Mittel" confirms below. A mean is
                // written with decimals, so it shows the mark.
                const QString mean = stats->index(4, 1).data().toString();
                QVERIFY2(mean.contains(',') && !mean.contains('.'), qPrintable(mean));
                // The panel's row titles and tabs in German too.
                QCOMPARE(stats->index(4, 0).data().toString(), QString("Mittel"));
                const auto* levels = de.frame->View()->LevelsList()->model();
                QCOMPARE(levels->index(0, 0).data().toString(), QString("Zeit darüber"));
                QVERIFY(levels->headerData(1, Qt::Horizontal).toString().endsWith("(Alarm)"));
                QCOMPARE(de.frame->View()->PanelTabs()->tabText(RecordView::kSummaryTab),
                         QString("Übersicht"));
                const TrendModel& chart = de.frame->View()->Chart()->Model();
                for (const auto& [colour, label] : chart.ValueAxes().labels)
                    QVERIFY2(label.text.find('.') == std::string::npos, label.text.c_str());
                // The second argument measures a text's width so that the boxes can be laid out.
                // Seven for each byte will do, since the names and values are what is looked at
                // and not where they stand.
                const auto boxes = chart.Readout(
                    0, [](const std::string& t) { return static_cast<int>(t.size()) * 7; });
                std::string names, values;
                for (const ReadoutBox& box : boxes) {
                    names += box.name + " ";
                    values += box.value + " ";
                }
                QVERIFY2(names.find("Feuchte") != std::string::npos, names.c_str());
                QVERIFY2(
                    values.find(',') != std::string::npos && values.find('.') == std::string::npos,
                    values.c_str());
                QLocale::setDefault(QLocale::c());
            }
            // The table behind the view keeps its English title while the model shows "Datensatz"
            // for the same column: translation takes place on the way to the screen, and what is
            // written from the table stays English.
            QCOMPARE(p.frame->View()->RecordTable().titles.front(), std::string("Record"));
            // What the logger session reports, in the window's words.
            for (const OutcomeWords& w : AllOutcomeWords())
                QCOMPARE(w.said(), QString::fromUtf8(w.german));
            // The assessment's criteria and sentences.
            const std::string own = InstallProfiles({"classroom.ini"});
            // The profile was put in place before the panel is opened, so that it is there when
            // the panel looks for one. The five readings of 900 ppm make a single day whose mean
            // lies under 1500 ppm, hence "1 von 1" and the verdict "bestanden".
            p.frame->show();
            QVERIFY(QTest::qWaitForWindowExposed(p.frame.get()));
            p.frame->AssessmentDock()->toggleViewAction()->trigger();
            QTRY_VERIFY(p.frame->AssessmentDock()->isVisible());
            const auto* criteria = p.frame->AssessmentView()->CriteriaList()->model();
            QCOMPARE(criteria->index(0, 0).data().toString(), QString("CO2 je Tag"));
            QCOMPARE(criteria->index(0, 1).data().toString(), QString("bestanden"));
            QVERIFY2(criteria->index(0, 2).data().toString().startsWith(
                         "1 von 1 Tagen bestanden (Mittel unter 1500 ppm"),
                     qPrintable(criteria->index(0, 2).data().toString()));
            QCOMPARE(p.frame->AssessmentView()->VerdictLabel()->text(),
                     QString("Ergebnis: bestanden"));
            // Removed for the tests to come: buildingReportFromTheArchive begins by expecting that
            // there is no profile at all.
            std::filesystem::remove_all(own);
        }
        // The German windows went with their block, so nothing on screen uses the catalogue any
        // more when it is taken out and deleted.
        for (QTranslator* translator : german) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        // The same construction without translators gives the English menus, which shows that
        // nothing German stayed behind in the process.
        Program p;
        QCOMPARE(menus(p), QStringList({"&File", "&Communication", "&View", "&Window", "&Help"}));
        QVERIFY2(accelerators(p).isEmpty(), qPrintable(accelerators(p).join("; ")));
    }

    // The window and the terminal are told the same things of a download, in the same order.
    void windowAndTerminalSeeOneEventSequence() {
        // Each call starts its own simulator and session, so the two downloads share nothing. A
        // block carries 15 records: 13 full ones make 195 and the fourteenth brings the last five.
        // Both lists are compared with the written-out sequence and not just with each other, or
        // two equally wrong lists would pass.
        const std::vector<std::string> window = DownloadEvents(true);
        const std::vector<std::string> terminal = DownloadEvents(false);
        std::vector<std::string> expected = {"connected", "transfer begins"};
        expected.insert(expected.end(), 14, "block");  // 200 records: 14 blocks, each a new %
        expected.push_back("finished");
        QCOMPARE(window, expected);
        QCOMPARE(terminal, expected);
    }

    void outcomeWordsInEnglish() {
        // No translator is installed at this point, so the texts are the source texts themselves.
        // A failure here after one in languageFollowsTheLocale may simply mean that its
        // translators were left in place.
        for (const OutcomeWords& w : AllOutcomeWords()) QCOMPARE(w.said(), QString(w.english));
    }

    // The stop question shows in a box that runs its own event loop, as the real one does; the
    // window goes away while it shows. The destruction returns at once and the box's answer,
    // when it finally comes, reaches nothing.
    void windowDestroyedWithTheStopQuestionPending() {
        // Twenty thousand records at 19200 baud take far longer than this test, so the download is
        // certain to be running when it is asked to stop.
        test::SimulatorProcess sim({"--records", "20000", "--baud", "19200"});
        Program p({sim.device});
        p.Prefer(sim.device);
        p.prompts.answers = {true};
        double destroySeconds = -1;
        // The hook runs for each question. The first is whether to download, which must pass
        // untouched; the text picks out the one that matters.
        p.prompts.onQuestion = [&](const std::string& text) {
            if (text != "Do you want to stop downloading records?") return;
            QEventLoop box;
            // Fires inside box.exec(), so the window is destroyed while the code that asked the
            // question is still waiting further down the stack. quit() comes after the
            // destruction, and the question returns to a caller whose window no longer exists.
            QTimer::singleShot(100, [&] {
                QElapsedTimer clock;
                clock.start();
                p.frame.reset();
                destroySeconds = clock.elapsed() / 1000.0;
                box.quit();
            });
            box.exec();
        };
        p.frame->OnDataDownload();
        QTRY_VERIFY_WITH_TIMEOUT(p.frame->Downloading(), 10000);
        p.frame->Progress().RequestCancel();
        // Waiting for the pointer to become null keeps the event loop turning, which the question
        // and the timer both need.
        QTRY_VERIFY_WITH_TIMEOUT(!p.frame, 10000);
        // The initial -1 would show that the timer's code never ran. Under a second means that the
        // destructor did not wait for the download or for the answer.
        QVERIFY2(destroySeconds >= 0 && destroySeconds < 1.0,
                 qPrintable(QString::number(destroySeconds)));
    }

    // Looking for the logger over ports that never answer leaves the window free: events keep
    // being handled while the scan runs.
    void windowStaysFreeDuringAScan() {
        // Both loggers ignore the request for their information, so the scan has to wait out each
        // port in turn.
        test::SimulatorProcess one({"--fault", "silent-info", "--baud", "0"});
        test::SimulatorProcess two({"--fault", "silent-info", "--baud", "0"});
        Program p({one.device, two.device});
        p.frame->OnDataDownload();
        // Pending as soon as the call returns: the scan goes on by itself, and the answer comes
        // later through the event loop.
        QVERIFY(p.frame->DownloadPending());
        QElapsedTimer clock;
        clock.start();
        qint64 longestGap = 0, last = 0;
        // Each turn handles events for about 10 ms and notes how long it took in all; a window
        // thread that was blocked would show as one long gap. The 15 seconds end the loop if the
        // scan does not, and the check after it then fails.
        while (p.frame->DownloadPending() && clock.elapsed() < 15000) {
            QTest::qWait(10);
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
        }
        QVERIFY(!p.frame->DownloadPending());
        // A lower limit, to be sure that there was something to wait for: a scan that gave up at
        // once would leave small gaps and prove nothing.
        QVERIFY2(clock.elapsed() > 1000, "two silent ports take over a second to give up on");
        QVERIFY2(longestGap < 250, qPrintable(QString::number(longestGap)));
        // rfind with position 0 asks whether the text starts so; the port's name after the bracket
        // depends on the machine.
        QVERIFY(p.prompts.said.back().rfind("warning: Failed to read information from <", 0) == 0);
    }

    // close() returns false when the window refuses. The size is stored by an accepted exit and
    // not by a refused one: after the refusal the setting still has the first run's 1000 although
    // the window was made 800 wide, and after the second attempt it has the width with the frame
    // included.
    void exitAsksFirst() {
        Program p;
        p.frame->show();
        p.frame->resize(800, 600);
        p.prompts.answers = {false};
        QVERIFY(!p.frame->close());
        QCOMPARE(p.prompts.said.back(), std::string("question: Are you sure to exit?"));
        QCOMPARE(p.app->Settings().WindowWidth, 1000);
        p.prompts.answers = {true};
        QVERIFY(p.frame->close());
        QCOMPARE(p.app->Settings().WindowWidth, p.frame->frameGeometry().width());
    }

    // "Ready" rests in the message pane; a menu's prompts cover it only while they show.
    void readyComesBackAfterAMenu() {
        // The events are sent to the window directly, as Qt does when the mouse moves over a menu,
        // so no menu has to be opened for the test.
        Program p;
        QCOMPARE(p.frame->MessagePaneText(), QString("Ready"));
        QStatusTipEvent prompt("Open a data record file");
        QApplication::sendEvent(p.frame.get(), &prompt);
        QCOMPARE(p.frame->MessagePaneText(), QString("Open a data record file"));
        QStatusTipEvent gone("");
        QApplication::sendEvent(p.frame.get(), &gone);
        QCOMPARE(p.frame->MessagePaneText(), QString("Ready"));
    }

    void recentFilesShowAbbreviated() {
        Program p;
        // Long enough to need shortening, and with an ampersand in a folder's name, which a menu
        // would otherwise take as the mark of an accelerator.
        const std::string deep = p.folder.File("measurements/2024/spring/R&D/run7.CRec");
        std::filesystem::create_directories(std::filesystem::path(deep).parent_path());
        WriteRecordFixture(deep);
        p.frame->OpenFromCommandLine(deep);
        QAction* first = nullptr;
        for (QAction* a : p.frame->menuBar()->actions().front()->menu()->actions())
            if (a->text().startsWith("&1 ")) first = a;
        QVERIFY(first);
        // Undoes what the menu needs: the first three characters, "&1 ", are the entry's own
        // accelerator, and a doubled ampersand stands for a plain one. What is left is the path as
        // the user reads it.
        const QString shown = first->text().mid(3).replace("&&", "&");
        // The limit is 30 characters. The end of the path survives, since the file's name and its
        // folder tell entries apart; the dots replace what lies before.
        QVERIFY2(shown.size() <= 30, qPrintable(shown));
        QVERIFY2(shown.endsWith("R&D/run7.CRec") && shown.contains("..."), qPrintable(shown));
        QCOMPARE(p.app->Settings().recentFiles.front(), deep);  // the list keeps the whole path
    }

    void fileFiltersNameTheirPatternOnce() {
        // Labels and patterns come in pairs between bars, and Qt wants the filters separated by
        // ";;". A label that already shows its pattern is kept as it is, less the space at its
        // end; "Records", which shows none, gets it in brackets. One closing bar or two make no
        // difference, and no empty filter results.
        QCOMPARE(QtFileFilter("Record File (*.CRec) |*.CRec||"), QString("Record File (*.CRec)"));
        QCOMPARE(QtFileFilter("Excel File(*.xls)|*.xls|Text File(*.txt)|*.txt|"),
                 QString("Excel File(*.xls);;Text File(*.txt)"));
        QCOMPARE(QtFileFilter("Records|*.CRec|"), QString("Records (*.CRec)"));
    }

    void recordWindowCannotClose() {
        Program p;
        QVERIFY(!p.frame->RecordWindow()->close());
        QCOMPARE(p.prompts.said.back(), std::string("warning: Cannot close this window!"));
    }

    void openingFilesEveryWay() {
        Program p;
        // The ending in capitals counts as well, so it is compared without regard to case. The
        // second name has a dot of its own: the title drops just the last ending and shows "a.b".
        const std::string run7 = WriteRecordFixture(p.folder.File("run7.CREC"));
        const std::string dotted = WriteRecordFixture(p.folder.File("a.b.CRec"));
        test::WriteBytes(p.folder.File("data.txt"), "hello");

        // A file with another ending is passed over without a message, unlike one that has the
        // right ending and cannot be read.
        p.frame->OpenFromCommandLine(p.folder.File("data.txt"));
        QVERIFY(p.prompts.said.empty());
        QVERIFY(!p.frame->DataLoaded());

        p.frame->OpenFromCommandLine(run7);
        QVERIFY(p.frame->DataLoaded());
        QCOMPARE(p.frame->DocumentTitle(), QString("Record[run7]"));
        QCOMPARE(p.frame->windowTitle(), QString("KelvoTest Communication Tool - Record[run7]"));
        QCOMPARE(p.app->Settings().recentFiles, std::vector<std::string>{run7});
        QCOMPARE(p.app->Settings().LastRecordFile, run7);
        QVERIFY(p.frame->Commands().exportRecords->isEnabled());

        // Drops: only the first file counts, and only with the record ending.
        p.frame->OnDropFiles(
            {QString::fromStdString(p.folder.File("data.txt")), QString::fromStdString(dotted)});
        QCOMPARE(p.frame->DocumentTitle(), QString("Record[run7]"));
        // With the order turned round the first file is a record file and is opened, while the
        // second is left alone: run7 stays behind it in the list of recent files.
        p.frame->OnDropFiles({QString::fromStdString(dotted), QString::fromStdString(run7)});
        QCOMPARE(p.frame->DocumentTitle(), QString("Record[a.b]"));
        QCOMPARE(p.app->Settings().recentFiles, (std::vector<std::string>{dotted, run7}));

        // Open dialog: starts at the current file; a missing file is reported, nothing changes.
        p.prompts.files = {p.folder.File("missing.CRec")};
        p.frame->OnFileOpen();
        QCOMPARE(p.prompts.dialogs.back().initialPath, dotted);
        QCOMPARE(p.prompts.dialogs.back().caption, std::string("Open Record File"));
        QCOMPARE(p.prompts.said.back(), "warning: File:" + p.folder.File("missing.CRec") +
                                            "\nCan not be opened!\nNo such file or directory");
        QCOMPARE(p.frame->DocumentTitle(), QString("Record[a.b]"));
    }

    // A file cut short opens with the records it holds, and the window says it was cut.
    void aFileCutShortIsShownAndSaidToBe() {
        Program p;
        const std::string path = WriteRecordFixture(p.folder.File("whole.CRec"));
        // The file is read back whole and its header changed in memory: the count at its place in
        // RecordSet becomes 3000 while the records stay as they were. To the reader it looks like
        // a long file whose end was lost.
        std::string bytes = test::ReadBytes(path);
        const std::uint16_t announced = 3000;
        std::memcpy(bytes.data() + offsetof(RecordSet, recordCount), &announced, sizeof announced);
        const std::string cut = p.folder.File("cut.CRec");
        std::ofstream(cut, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Worked out from the file's length, less the header, divided by the size of a record.
        // With an 18-byte header and 10-byte records, 68 bytes would give (68 - 18) / 10 = 5. The
        // test then holds whatever the fixture writes.
        const long long held =
            static_cast<long long>((bytes.size() - kRecordHeaderSize) / kRecordSize);
        // The result is 1, as for a whole file: a cut file counts as opened, and the message is a
        // warning beside it.
        QCOMPARE(p.frame->OpenRecordFile(cut), 1);
        QCOMPARE(static_cast<long long>(p.frame->View()->ShownCount()), held);
        QCOMPARE(p.prompts.said.back(),
                 "warning: " + cut + " holds " + std::to_string(held) +
                     " of the 3000 records its header announces: the file was cut short. " +
                     std::to_string(held) + " records are shown.");
        const auto said = p.prompts.said.size();
        QCOMPARE(p.frame->OpenRecordFile(path), 1);
        QCOMPARE(p.prompts.said.size(), said);  // a whole file opens without a word
    }

    // A file's logger's calibrations (kept in the settings) correct the view only when asked,
    // from their valid-from time; the status bar says the correction and an overdue one; the
    // window's JSON keeps the raw values beside the corrected; the dialog adds and refuses.
    void calibrationsCorrectTheViewWhenAskedAndSaySo() {
        Program p;
        const std::string path = WriteRecordFixture(p.folder.File("room.CRec"));
        // Valid from 14:09:09, the time of the third of the five readings, which are a minute
        // apart from 14:07:09. The first two must therefore stay at 900 and the other three become
        // 900 - 23 = 877; the reading at the very moment is already corrected.
        Calibration co2;
        co2.channel = CalibratedChannel::Co2;
        co2.offset = -23;
        co2.validFrom = test::At(2024, 3, 5, 14, 9, 9);
        co2.calibrated = test::At(2024, 3, 5, 0, 0, 0);
        // The readings are from 2024 and lie before this date, so a calibration that shows as
        // overdue is being measured against today's clock and not against the records' times.
        co2.due = test::At(2025, 3, 5, 0, 0, 0);
        // Stored under "room" because the file is room.CRec: the file's name stands for its
        // logger, as ShownLogger() confirms.
        QVERIFY(p.app->Store().AddCalibration("room", co2));
        QCOMPARE(p.frame->OpenRecordFile(path), 1);
        QCOMPARE(p.frame->ShownLogger(), std::string("room"));
        QCOMPARE(p.frame->CalibrationPaneText(), QString("Calibration overdue: CO2"));
        // Untouched although a calibration is stored and the pane already mentions it: correcting
        // the values waits for the menu's action.
        QCOMPARE(p.frame->View()->SampleSet()->samples[4].co2, 900.0f);
        QAction* corrected = nullptr;
        for (QAction* action : p.frame->findChildren<QAction*>())
            if (action->text() == "Calibrated &Values") corrected = action;
        QVERIFY(corrected);
        corrected->setChecked(true);
        // A reference into the corrected set, and valid just as long as that set is shown. The
        // time needed by the dialog is copied out before the action is switched off.
        const auto& shown = p.frame->View()->SampleSet()->samples;
        const float expected[] = {900, 900, 877, 877, 877};
        for (std::size_t i = 0; i < 5; ++i) QCOMPARE(shown[i].co2, expected[i]);
        QCOMPARE(p.frame->CalibrationPaneText(),
                 QString("Calibrated: CO2 \u221223 ppm  Calibration overdue: CO2"));
        const std::string json = p.folder.File("room.json");
        p.prompts.files = {json};
        p.frame->Exports().Export(*p.frame->View());
        const QJsonObject doc =
            QJsonDocument::fromJson(QByteArray::fromStdString(test::ReadBytes(json))).object();
        QCOMPARE(doc["calibration"].toString(),
                 QString("calibration of 2024-03-05 applied: CO2 \u221223 ppm"));
        // Index 3 is the fourth record, after the valid-from time: both values are there and
        // differ. Index 1 lies before it and still has a calibrated value, equal to the raw 900,
        // so a reader of the JSON finds the field in both cases.
        const QJsonObject fourth = doc["records"].toArray()[3].toObject();
        QCOMPARE(fourth["co2"].toInt(), 900);
        QCOMPARE(fourth["co2_calibrated"].toInt(), 877);
        QCOMPARE(doc["records"].toArray()[1].toObject()["co2_calibrated"].toInt(), 900);
        const std::uint32_t firstTime = shown[0].time;
        corrected->setChecked(false);  // `shown` goes with the corrected values
        QCOMPARE(p.frame->View()->SampleSet()->samples[4].co2, 900.0f);

        CalibrationDialog dialog(p.app->Store(), "room", nullptr, firstTime, p.frame.get());
        QCOMPARE(dialog.List()->rowCount(), 1);
        QVERIFY(dialog.List()->item(0, 3)->text().contains("overdue"));
        // Entry 0 is the temperature, as the calibration kept further down shows.
        dialog.ChannelField()->setCurrentIndex(0);
        // The first is no number at all; the second has the form of one but is too large for a
        // double. Both must leave the list as it is and put a reason in the dialog's message.
        for (const char* wrong : {"abc", "1e999"}) {
            dialog.OffsetField()->setText(wrong);
            dialog.AddButton()->click();
            QCOMPARE(dialog.List()->rowCount(), 1);
            QVERIFY(!dialog.Message()->text().isEmpty());
        }
        // The offset is emptied because the correction is to come from the point this time. In
        // "20:20.5" the reference comes first and the logger's reading second: 20 - 20.5 gives the
        // offset of -0.5 checked below.
        dialog.OffsetField()->clear();
        dialog.PointsField()->setText("20:20.5");
        dialog.AddButton()->click();
        QCOMPARE(dialog.List()->rowCount(), 2);
        const std::vector<Calibration> kept = p.app->Store().Calibrations("room");
        QCOMPARE(kept.size(), std::size_t{2});
        QCOMPARE(kept[1].offset, -0.5);
        QCOMPARE(kept[1].channel, CalibratedChannel::Temperature);
        dialog.List()->selectRow(1);
        // Removes the selected row from the settings too, not just from the list on screen; the
        // CO2 calibration stored at the start remains.
        dialog.RemoveButton()->click();
        QCOMPARE(p.app->Store().Calibrations("room").size(), std::size_t{1});
    }

    // View › Send Test Notification: said when nothing is set up; a webhook that is away is said
    // in time, the window answering meanwhile, and the notification waits.
    void testNotificationFromTheWindow() {
        Program p;
        // Answered at once, as there is nobody to send to; the second attempt below is the one
        // that has to be waited for.
        p.frame->OnTestNotification();
        QVERIFY(Said(p.prompts,
                     "warning: No notification is set up: the settings' [NOTIFY] "
                     "group names no webhook (Webhook) and no mail server (Smtp, "
                     "From, To)."));
        // Written into the settings' file through a second QSettings after the window was built,
        // so the window must look the address up when it sends. sync() puts it in the file before
        // that. The address is on this machine, and the test counts on nothing answering there.
        QSettings raw(QSettings::IniFormat, QSettings::UserScope, "Tarnwick", "Kelvo_ENU");
        raw.setValue("KelvoTest Communication Tool/NOTIFY/Webhook", "http://127.0.0.1:9/hook");
        raw.sync();
        const auto said = p.prompts.said.size();
        p.frame->OnTestNotification();
        // QTRY keeps the event loop running, through which the outcome is reported. Exactly one
        // more message may come, within 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(p.prompts.said.size(), said + 1, 20000);
        QVERIFY2(
            p.prompts.said.back().rfind("warning: The test notification was not sent: ", 0) == 0,
            p.prompts.said.back().c_str());
        QVERIFY(p.prompts.said.back().find("/hook") == std::string::npos);  // no address said
        raw.remove("KelvoTest Communication Tool/NOTIFY");
        raw.sync();
    }

    void recentFiles() {
        Program p;
        const std::string a = WriteRecordFixture(p.folder.File("a.CRec"));
        const std::string b = WriteRecordFixture(p.folder.File("b.CRec"));
        const std::string c = WriteRecordFixture(p.folder.File("c.CRec"));
        p.app->Settings().recentFiles = {c, b, a};
        // Index 2 is `a`. Opened from the list it keeps its place, whereas a file opened by a drop
        // or from the command line moves to the front.
        p.frame->OnRecentFile(2);  // success: the list keeps its order
        QCOMPARE(p.app->Settings().recentFiles, (std::vector<std::string>{c, b, a}));
        std::filesystem::remove(b);
        // Index 1 is `b`, which has just been deleted: besides the message, the entry leaves the
        // list and the others keep their order.
        p.frame->OnRecentFile(1);
        QCOMPARE(p.prompts.said.back(),
                 "warning: File:" + b + "\nCan not be opened!\nNo such file or directory");
        QCOMPARE(p.app->Settings().recentFiles, (std::vector<std::string>{c, a}));
    }

    // Open from Archive works off the window's thread: the window answers while the archive is
    // read, the chosen span is shown with each record's own download's settings, and an archive
    // that cannot be opened is said.
    void openFromArchiveKeepsTheWindowFree() {
        Program p;
        test::TempDir dir;
        // Named before the window's action runs, which looks the archive up by itself. The block
        // after it closes the test's own handle before the window opens the same file.
        TestArchive named(dir.File("archive.sqlite"));
        {
            Result why;
            auto archive = named.Open(why);
            QVERIFY2(archive, why.Reason().c_str());
            std::vector<test::Reading> fast, slow;
            // Two downloads of one logger that follow on from each other: ten records a minute
            // apart from 08:00 to 08:09, then ten at five minutes from 08:10 to 08:55. In the
            // joined span index 10 is 08:10 and index 11 is 08:15. They differ in their alarm
            // level and interval, so that mixed-up settings would be noticed.
            const std::uint32_t t0 = test::At(2026, 1, 5, 8, 0, 0);
            for (std::uint32_t i = 0; i < 10; ++i) fast.push_back({t0 + 60 * i, 900, 2000, 5000});
            for (std::uint32_t i = 0; i < 10; ++i)
                slow.push_back({t0 + 600 + 300 * i, 1500, 2000, 5000});
            ImportReport report;
            QVERIFY(archive->Import("room", *test::MakeRecordSet(fast, 1000, 60), {}, report));
            QVERIFY(archive->Import("room", *test::MakeRecordSet(slow, 1400, 300), {}, report));
            long long id = 0;
            QVERIFY(archive->AddNote("room", t0 + 750, t0 + 750, "window opened", id));
            // The channel is left at its default, which is CO2, as the pane's text shows later.
            // The correction holds from 900 seconds after 08:00, that is 08:15.
            Calibration co2;
            co2.offset = -100;
            co2.validFrom = t0 + 900;
            QVERIFY(archive->AddCalibration("room", co2, id));
        }
        p.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.frame.get()));
        p.frame->Commands().openFromArchive->trigger();
        ArchiveDialog* dialog = nullptr;
        // The archive's loggers are listed off the window's thread first, so the dialog appears
        // some time after the trigger. The pointer is set afresh at each try and is good once the
        // wait succeeds.
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = p.frame->findChild<ArchiveDialog*>()) != nullptr && dialog->isVisible(),
            10000);
        // Accepted as offered, which is the logger's whole history: all 20 records of both
        // downloads.
        dialog->accept();
        QTRY_COMPARE_WITH_TIMEOUT(p.frame->View()->ShownCount(), 20, 10000);
        // The buffer carries the interval of the span's first download although the second
        // recorded every 300 seconds.
        QCOMPARE(p.frame->RecordBuffer().recordIntervalS, 60);
        QTRY_VERIFY(p.frame->findChild<ArchiveDialog*>() == nullptr);
        // The note at 08:12:30 marks the record of 08:10 (the 11th), its text on hover.
        TrendChart* chart = p.frame->View()->Chart();
        const std::vector<TrendMark>& marks = chart->Model().Marks();
        QCOMPARE(marks.size(), std::size_t{1});
        QCOMPARE(marks[0].first, 10);
        QVERIFY(QString::fromStdString(marks[0].text).startsWith("window opened"));
        const Rect& plot = chart->Model().Plot();
        const int middle = (plot.top + plot.bottom) / 2;
        // The mark answers to the mouse a little beside its line: two pixels away is near enough,
        // twenty is not. The height does not matter as long as it lies inside the plot.
        const int x = chart->Model().MarkX(marks[0]);
        QVERIFY(chart->MarkTextAt({x + 2, middle}).startsWith("window opened"));
        QVERIFY(chart->MarkTextAt({x + 20, middle}).isEmpty());
        // The span's report lists it.
        const RecordReport report = p.frame->Exports().BuildReport(*p.frame->View(), false);
        QCOMPARE(report.notes.size(), std::size_t{1});
        QVERIFY2(report.notes[0].rfind("05/01/2026 08:12: window opened", 0) == 0,
                 report.notes[0].c_str());
        // The archive's calibration corrects the span when asked, from 08:15 on.
        for (QAction* action : p.frame->findChildren<QAction*>())
            if (action->text() == "Calibrated &Values") action->setChecked(true);
        // Taken after the action is switched on, so that it refers to the corrected samples. Of
        // the second download's 1500 ppm the record at 08:10 keeps its value and that of 08:15 has
        // 100 taken off.
        const auto& shown = p.frame->View()->SampleSet()->samples;
        QCOMPARE(shown[10].co2, 1500.0f);  // 08:10
        QCOMPARE(shown[11].co2, 1400.0f);  // 08:15
        QVERIFY(p.frame->CalibrationPaneText().startsWith("Calibrated: CO2"));
        // A file outside the archive has no notes.
        QCOMPARE(p.frame->OpenRecordFile(WriteRecordFixture(p.folder.File("plain.CRec"))), 1);
        // The chart is the same object as before, so the marks of the archive's span must be
        // cleared when a file takes its place.
        QVERIFY(chart->Model().Marks().empty());

        // The folder in this path does not exist, so the archive cannot be opened. The window is
        // still the same one: the name is read at each use.
        named.Name(dir.File("missing/archive.sqlite"));
        const auto said = p.prompts.said.size();
        p.frame->Commands().openFromArchive->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(p.prompts.said.size(), said + 1, 10000);
        QVERIFY2(p.prompts.said.back().find("cannot be opened") != std::string::npos,
                 p.prompts.said.back().c_str());
    }

    // File › Building Report: the buildings the archive knows offered, the histories read and the
    // document written off the window's thread, the file said when it is there.
    void buildingReportFromTheArchive() {
        Program p;
        test::TempDir dir;
        TestArchive named(dir.File("archive.sqlite"));
        {
            Result why;
            auto archive = named.Open(why);
            QVERIFY2(archive, why.Reason().c_str());
            // 5 January 2026 is a Monday. At one record every 600 seconds a day has 144, so 5 *
            // 144 fill Monday to Friday. Room a stays at 900 ppm and room b at 1800, one good and
            // one poor, for the ranking to tell apart.
            const std::uint32_t monday = test::At(2026, 1, 5, 0, 0, 0);
            for (const char* logger : {"a", "b"}) {
                std::vector<test::Reading> week;
                for (std::uint32_t i = 0; i < 5 * 144; ++i)
                    week.push_back({monday + 600 * i,
                                    static_cast<std::uint16_t>(logger[0] == 'a' ? 900 : 1800), 2100,
                                    4500});
                ImportReport report;
                QVERIFY(archive->Import(logger, *test::MakeRecordSet(week, 1000, 600), {}, report));
            }
            QVERIFY(archive->Describe("a", {"Room 1", "North"}));
            QVERIFY(archive->Describe("b", {"Room 2", "North"}));
            long long id = 0;
            QVERIFY(archive->AddNote("b", monday + 3600 * 10, monday + 3600 * 10, "door open", id));
            Calibration old;
            // Made 400 days before the Monday and due 35 days before it, so it had run out by the
            // time the records begin. The channel is again the default, which the report calls the
            // CO2.
            old.validFrom = old.calibrated = monday - 400 * 86400;
            old.due = monday - 35 * 86400;
            QVERIFY(archive->AddCalibration("a", old, id));
        }
        // Without a profile there is nothing to rank by: said, and no dialog.
        const auto said = p.prompts.said.size();
        // Counts on no earlier test leaving a profile in the user's folder:
        // languageFollowsTheLocale installs one and removes it again. The program folder is new
        // and has none either.
        p.frame->Commands().buildingReport->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(p.prompts.said.size(), said + 1, 10000);
        QVERIFY2(p.prompts.said.back().find("No assessment profile") != std::string::npos,
                 p.prompts.said.back().c_str());
        InstallProfiles({"classroom.ini"});
        // The name for the save dialog is put in place first, because the dialog opens by itself
        // once the building is accepted.
        p.prompts.files.push_back(dir.File("north.pdf"));
        p.frame->Commands().buildingReport->trigger();
        BuildingReportDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = p.frame->findChild<BuildingReportDialog*>()) != nullptr &&
                dialog->isVisible(),
            10000);
        auto* rooms = dialog->findChild<QComboBox*>();
        QVERIFY(rooms);
        QCOMPARE(rooms->count(), 2);  // all rooms, and the one building
        rooms->setCurrentIndex(1);
        QCOMPARE(dialog->Building(), std::string("North"));
        QCOMPARE(dialog->From(), test::At(2026, 1, 5, 0, 0, 0));
        dialog->accept();
        // The document is written in the background, and the message that says so is the sign that
        // the file is complete. Checked before it, the size could be that of a file half written.
        QTRY_VERIFY2_WITH_TIMEOUT(
            !p.prompts.said.empty() && p.prompts.said.back().rfind("information: ", 0) == 0,
            (p.prompts.said.empty() ? "nothing said" : p.prompts.said.back().c_str()), 20000);
        QVERIFY2(p.prompts.said.back().find(dir.File("north.pdf")) != std::string::npos,
                 p.prompts.said.back().c_str());
        QVERIFY(std::filesystem::file_size(dir.File("north.pdf")) > 1000);
        // As the command line's: the trail's head, an overdue calibration, the period's notes;
        // and the report joins the trail.
        const std::string text =
            test::RunProcess({"/usr/bin/pdftotext", dir.File("north.pdf"), "-"}).out;
        for (const char* line : {"Audit trail head (entry ", "Calibration overdue, a: the CO2",
                                 "b, 05/01/2026 10:00: door open"})
            QVERIFY2(text.find(line) != std::string::npos, line);
        // Opened afresh, to read what the window's own work added to the trail. The last entry
        // must be the report's, so nothing may be recorded after it.
        Result why;
        auto archive = named.Open(why);
        QVERIFY(archive);
        std::vector<AuditEntry> trail;
        QVERIFY(archive->AuditTrail(trail));
        QCOMPARE(trail.back().action, std::string("report written"));
    }

    // The span offered starts as the logger's whole history, read on the logger's clock with no
    // zone, across a daylight-saving change.
    void archiveDialogOffersEachLoggersSpan() {
        // In central Europe clocks jump from 02:00 to 03:00 on this night. The span runs from
        // 01:30 to 03:30, two hours on the logger's clock, and a conversion through a local time
        // zone would shift one of its ends. One record a minute makes 7200 / 60 + 1 = 121.
        const std::uint32_t first = test::At(2026, 3, 29, 1, 30, 0), last = first + 7200;
        ArchiveDialog dialog({{"hall", 100, 200, 2, 1, 0, "", "", ""},
                              {"room", first, last, 121, 1, 0, "", "Room 12", "North"}},
                             nullptr);
        // A logger is named with the room it stands in.
        QCOMPARE(dialog.findChild<QComboBox*>()->itemText(1),
                 QString("room, Room 12, North (121 records)"));
        // The first logger is chosen to begin with and its span filled in; choosing another must
        // replace both ends, not just the name.
        QCOMPARE(dialog.Logger(), std::string("hall"));
        QCOMPARE(dialog.From(), 100u);
        QCOMPARE(dialog.To(), 200u);
        dialog.findChild<QComboBox*>()->setCurrentIndex(1);
        QCOMPARE(dialog.Logger(), std::string("room"));
        QCOMPARE(dialog.From(), first);
        QCOMPARE(dialog.To(), last);
    }

    // Window › Compare…: one window, fed from files as far as there is room, every failure said.
    void compareWindowFromFiles() {
        Program p;
        p.frame->show();
        // Found through the menu, as a user would find it. The title and the item are compared
        // with their ampersands, so a changed accelerator also ends up here.
        QAction* compare = nullptr;
        for (QAction* menu : p.frame->menuBar()->actions())
            if (menu->menu() && menu->text() == "&Window")
                for (QAction* item : menu->menu()->actions())
                    if (item->text() == "&Compare...") compare = item;
        QVERIFY(compare);
        compare->trigger();
        CompareWindow* window = p.frame->Comparison();
        QVERIFY(window && window->isVisible());
        // A second trigger brings back the window that is already open instead of making another.
        compare->trigger();
        QCOMPARE(p.frame->Comparison(), window);

        // Put first in the list, so that the failure has to leave the files after it alone.
        const std::string bad = p.folder.File("bad.CRec");
        std::FILE* f = std::fopen(bad.c_str(), "wb");
        std::fputs("not a record file", f);
        std::fclose(f);
        QStringList paths{QString::fromStdString(bad)};
        // One file more than there is room for. There are six places, so room1 to room6 are taken
        // and room7 is refused; each file has its own number of records.
        for (int n = 1; n <= kMaxCompareSeries + 1; ++n)
            paths << QString::fromStdString(
                WriteRecordFixture(p.folder.File("room" + std::to_string(n) + ".CRec"), 10 + n));
        // Returns how many were added. The bad file used up no place, so all six are filled, and
        // the two messages follow the order of the list: first the file that cannot be read, then
        // the one without room.
        QCOMPARE(window->AddFiles(paths), kMaxCompareSeries);
        QCOMPARE(window->View().SourceCount(), kMaxCompareSeries);
        QCOMPARE(p.prompts.said.size(), 2u);
        QVERIFY2(p.prompts.said[0].find("bad.CRec") != std::string::npos &&
                     p.prompts.said[0].find("Can not be opened!") != std::string::npos,
                 p.prompts.said[0].c_str());
        QVERIFY2(p.prompts.said[1].find("room7.CRec") != std::string::npos,
                 p.prompts.said[1].c_str());
        QCOMPARE(window->View().Legend()->topLevelItem(0)->text(1), QString("room1.CRec"));
        QApplication::processEvents();
        const QStringList unnamed = UnnamedControls(window);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join("; ")));
    }

    // At the default size, in both arrangements and both languages, every tab of the panel shows
    // its whole table without a scroll bar, and the tabs fit side by side.
    void panelReadableAtTheDefaultSize() {
        for (const bool german : {false, true}) {
            const WindowLanguage language(german, true);
            for (const int arrangement : {kHorizontal, kVertical}) {
                const QString where = QString("%1, arrangement %2")
                                          .arg(german ? "German" : "English")
                                          .arg(arrangement);
                Program p;
                p.frame->show();
                QVERIFY(QTest::qWaitForWindowExposed(p.frame.get()));
                std::vector<test::Reading> readings;
                // Readings picked for wide texts: CO2 switches between 400 and 9999 at each
                // record, temperature and humidity climb through two-digit values with decimals,
                // and the times run over the end of a year.
                const std::uint32_t t0 = test::At(2024, 12, 30, 21, 7, 9);
                for (int i = 0; i < 3000; ++i)
                    readings.push_back({t0 + 60u * static_cast<std::uint32_t>(i),
                                        static_cast<std::uint16_t>(i % 2 ? 9999 : 400),
                                        static_cast<std::uint16_t>(100 + i % 9000),
                                        static_cast<std::uint16_t>(400 + i % 9600)});
                const std::string file = p.folder.File("panel.CRec");
                QVERIFY(WriteRecordFile(file, test::MakeRecordSet(readings).get()).ok);
                p.frame->OpenFromCommandLine(file);
                RecordView* view = p.frame->View();
                view->ArrangementGroup()->button(arrangement)->click();
                view->SetCo2Thresholds({1400, 2000});
                // Gives the window's tab something to show; it runs from the tenth minute to the
                // 2000th of the 3000 recorded.
                view->SetTimeWindow(t0 + 600, t0 + 60 * 2000);
                QTabBar* tabs = view->PanelTabs();
                // The view as the first run's frame (1000 x 700) holds it, whatever the test
                // screen's size.
                view->resize(QSize(1000, 700) - (p.frame->size() - view->size()));
                QCoreApplication::processEvents();
                QVERIFY2(tabs->isVisible(), qPrintable(where));
                // The tabs stand side by side, so if the right edge of this last one is inside the
                // bar, the others are as well.
                const QRect last = tabs->tabRect(RecordView::kWindowTab);
                QVERIFY2(last.right() < tabs->width(), qPrintable(where));
                for (const auto& [tab, list] :
                     {std::pair{RecordView::kStatisticsTab, view->StatisticsList()},
                      std::pair{RecordView::kLevelsTab, view->LevelsList()},
                      std::pair{RecordView::kHealthTab, view->HealthList()},
                      std::pair{RecordView::kWindowTab, view->WindowStatisticsList()}}) {
                    // A table is laid out when its tab is in front, so each tab is brought forward
                    // and the events handled before anything is measured.
                    tabs->setCurrentIndex(tab);
                    QCoreApplication::processEvents();
                    const QString what = where + ", " + tabs->tabText(tab);
                    QVERIFY2(list->isVisible(), qPrintable(what));
                    QVERIFY2(list->horizontalScrollBar()->maximum() == 0, qPrintable(what));
                    // Nor is a cell cut short: each line fits its column with the style's margins.
                    const QFontMetrics metrics(list->font());
                    // The space a cell needs beside its text: the style's margin and one pixel
                    // more at the left and the right, and one for the grid. A style margin of 2
                    // makes 2 * (2 + 1) + 1 = 7 pixels.
                    const int margins =
                        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 1;
                    const QAbstractItemModel* model = list->model();
                    for (int r = 0; r < model->rowCount(); ++r)
                        for (int c = 0; c < model->columnCount(); ++c) {
                            int room = list->columnWidth(c);
                            // A cell that spans two columns may use the width of both. Wider spans
                            // are not reckoned with.
                            if (list->columnSpan(r, c) == 2) room += list->columnWidth(c + 1);
                            for (const QString& line :
                                 model->index(r, c).data().toString().split('\n'))
                                QVERIFY2(metrics.horizontalAdvance(line) + margins <= room,
                                         qPrintable(what + ": " + line));
                        }
                    QVERIFY2(list->verticalScrollBar()->maximum() == 0, qPrintable(what));
                }
            }
        }
    }

    // Wherever the panel goes, the record view keeps what it needs, and nothing leaves the screen:
    // screens from 800 x 600 to 1920 x 1200, windows of the first-run size, grown, maximized.
    void panelPlacementKeepsTheViewsPlace() {
        // `view` is the record view's present height and `needed` the least it may be left with;
        // `grows` says whether the window's frame must change. The answer turns on the spare
        // height: in "maximized on 800 x 600" it is 470 - 460 = 10 and the window cannot grow, so
        // the panel floats, while "room to spare" has 500 and stays as it is.
        const struct {
            const char* name;
            QRect screen, frame;
            bool fixed;
            int view, needed;
            PanelPlace::Kind kind;
            bool grows;
        } cases[] = {
            {"room to spare",
             {0, 0, 1920, 1200},
             {100, 100, 1600, 1100},
             false,
             1000,
             500,
             PanelPlace::Below,
             false},
            {"first-run size on a tall screen",
             {0, 0, 1280, 1024},
             {140, 160, 1000, 700},
             false,
             600,
             530,
             PanelPlace::Below,
             true},
            {"grown up to the screen's top",
             {0, 0, 1280, 1024},
             {140, 300, 1000, 700},
             false,
             600,
             530,
             PanelPlace::Below,
             true},
            {"first-run size filling a laptop",
             {0, 0, 1366, 738},
             {0, 0, 1000, 700},
             false,
             600,
             530,
             PanelPlace::Floating,
             false},
            {"maximized on full HD",
             {0, 0, 1920, 1050},
             {0, 0, 1920, 1050},
             true,
             950,
             530,
             PanelPlace::Below,
             false},
            {"maximized on 800 x 600",
             {0, 0, 800, 570},
             {0, 0, 800, 570},
             true,
             470,
             460,
             PanelPlace::Floating,
             false},
            {"800 x 600, grown to the screen",
             {0, 0, 800, 600},
             {0, 0, 800, 560},
             false,
             600,
             420,
             PanelPlace::Below,
             true},
            {"800 x 600 at its height, some room",
             {0, 0, 800, 600},
             {0, 0, 800, 600},
             false,
             640,
             420,
             PanelPlace::Below,
             false},
        };
        for (const auto& c : cases) {
            PanelRoom room;
            room.screen = c.screen;
            room.frame = c.frame;
            room.sizeFixed = c.fixed;
            room.viewHeight = c.view;
            room.neededHeight = c.needed;
            // These apply to all the cases: the line between view and panel takes 4, the panel
            // would like 270 and can do with 130. On the laptop, 70 spare in the view and 38 below
            // the window, less the 4, come to 104, which is under 130: it floats. The last case
            // has 640 - 420 - 4 = 216, less than wished for but enough.
            room.separator = 4;
            room.wanted = 270;
            room.least = 130;
            const PanelPlace place = PlacePanel(room);
            QVERIFY2(place.kind == c.kind, c.name);
            // A frame that is left alone passes even if it already stuck out of the screen: the
            // rule is that the panel pushes nothing off it.
            QVERIFY2(c.screen.contains(place.frame) || place.frame == c.frame, c.name);
            QVERIFY2((place.frame != c.frame) == c.grows, c.name);
            if (place.kind == PanelPlace::Below) {
                // What the view has left: its height, plus what the window grew by, less the panel
                // and the line between them. For the first-run size with a panel of 270, growing
                // by 204 leaves 600 + 204 - 270 - 4 = 530, exactly what it needs.
                const int viewAfter =
                    c.view + place.frame.height() - c.frame.height() - place.height - 4;
                QVERIFY2(viewAfter >= c.needed, c.name);
                QVERIFY2(place.height >= room.least, c.name);
                // Room is made by height; the window may move up but does not slip sideways.
                QVERIFY2(place.frame.left() == c.frame.left(), c.name);
            } else {
                QVERIFY2(c.screen.contains(place.floating), c.name);
                QVERIFY2(place.floating.height() >= room.least, c.name);
            }
        }
    }

    // Opening the panel leaves the chart two thirds of its height at least and the form's
    // controls whole, in both arrangements and both languages.
    void panelLeavesTheChartItsPlace() {
        for (const bool german : {false, true}) {
            const WindowLanguage language(german);
            for (const int arrangement : {kHorizontal, kVertical}) {
                const QString where = QString("%1, arrangement %2")
                                          .arg(german ? "German" : "English")
                                          .arg(arrangement);
                Program p;
                p.frame->show();
                QVERIFY(QTest::qWaitForWindowExposed(p.frame.get()));
                const std::string file = WriteRecordFixture(p.folder.File("room.CRec"), 3000);
                p.frame->OpenFromCommandLine(file);
                RecordView* view = p.frame->View();
                view->ArrangementGroup()->button(arrangement)->click();
                QCoreApplication::processEvents();
                // Measured after the arrangement has been laid out and before the panel opens, as
                // the height that the two thirds refer to.
                const int chartClosed = view->Chart()->height();
                QVERIFY2(chartClosed > 0, qPrintable(where));
                QDockWidget* dock = p.frame->AssessmentDock();
                dock->toggleViewAction()->trigger();
                QTRY_VERIFY(dock->isVisible());
                QTest::qWait(500);  // placed once the layout has settled
                QCoreApplication::processEvents();
                // All the heights in one line, written out in any case and repeated by each check,
                // so that a failure on another screen can be understood from the log.
                const QString figures = QString("%1: chart %2 of %3, view %4, controls %5, %6")
                                            .arg(where)
                                            .arg(view->Chart()->height())
                                            .arg(chartClosed)
                                            .arg(view->height())
                                            .arg(view->ControlsBottom())
                                            .arg(dock->isFloating() ? "floating" : "below");
                qInfo("%s", qPrintable(figures));
                // Two thirds without a division, which would round: with 400 pixels before, 267
                // are enough (801 against 800) and 266 are not.
                QVERIFY2(3 * view->Chart()->height() >= 2 * chartClosed, qPrintable(figures));
                QVERIFY2(view->height() >= view->ControlsBottom(), qPrintable(figures));
                const QRect screen = p.frame->screen()->availableGeometry();
                // On a screen too small for the window the frame is as large as the screen and may
                // be placed a little off it; the size alone is then asked for.
                QVERIFY2(screen.contains(p.frame->frameGeometry()) ||
                             p.frame->frameGeometry().size() == screen.size(),
                         qPrintable(figures));
            }
        }
    }

    // The window's reports are in its language: German where its German catalogue is in use.
    void reportsFollowTheWindowsLanguage() {
        QCOMPARE(WindowReportLanguage(), std::string("en"));
        {
            const WindowLanguage german(true, true);
            QCOMPARE(WindowReportLanguage(), std::string("de"));
        }
        {
            // A German locale without the catalogue: the window is English, and so its reports.
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            QCOMPARE(WindowReportLanguage(), std::string("en"));
            QLocale::setDefault(QLocale::c());
        }
    }

    // What the window adds around the record view shows its times in one form, the record
    // table's, in the window's language: the panel's statistics and the Time Window Bar.
    void addedFeaturesShowTimesInTheWindowsForm() {
        for (const bool german : {false, true}) {
            // The catalogue alone, with the default locale left at C: the form of the dates must
            // follow the window's language and not the locale.
            const WindowLanguage language(german);
            Program p;
            p.frame->show();
            QVERIFY(QTest::qWaitForWindowExposed(p.frame.get()));
            p.frame->OpenFromCommandLine(WriteRecordFixture(p.folder.File("room.CRec"), 30));
            RecordView* view = p.frame->View();
            view->PanelTabs()->setCurrentIndex(RecordView::kStatisticsTab);
            QCoreApplication::processEvents();
            // Row 1 holds the time of the minimum. The fixture's readings are all equal, so the
            // first of them has to be named: 14:07:09.
            const QString minimumAt =
                view->StatisticsList()->model()->index(1, 1).data().toString();
            QCOMPARE(minimumAt,
                     german ? QString("05.03.24\n14:07:09") : QString("05/03/24\n14:07:09"));
            view->ShowWindowBar(true);
            QVERIFY(view->WindowBar());
            const auto* from = view->WindowBar()->findChild<QDateTimeEdit*>();
            QVERIFY(from);
            QCOMPARE(from->displayFormat(),
                     german ? QString("dd.MM.yyyy HH:mm:ss") : QString("dd/MM/yyyy HH:mm:ss"));
        }
    }

    // The record table shows every column, CO2 and the alarm mark included, without scrolling
    // sideways, at every window size from 800 x 600 to full HD, in both arrangements and languages:
    // no title and no cell cut. Smaller windows down to 0 x 0 only have to survive.
    void recordTableShowsEveryColumn() {
        // The extremes come at every seventh, fifth and third record, so they meet in varying
        // combinations. The cast of -2550 to 16 unsigned bits stores 62986, the same bits as the
        // signed value, which is how a temperature below zero is held.
        std::vector<test::Reading> readings;
        for (int i = 0; i < 400; ++i)  // a cold store's -25.50 °C, a full 100 %RH, 5000 ppm
            readings.push_back(
                {test::At(2024, 12, 30, 23, 0, 0) + 300u * static_cast<std::uint32_t>(i),
                 std::uint16_t(i % 7 == 0 ? 5000 : 650), std::uint16_t(i % 5 == 0 ? -2550 : 2345),
                 std::uint16_t(i % 3 == 0 ? 10000 : 4512)});
        for (const bool german : {false, true}) {
            const WindowLanguage language(german, true);
            Program p;
            const std::string file = p.folder.File("cold.CRec");
            QVERIFY(WriteRecordFile(file, test::MakeRecordSet(readings).get()).ok);
            p.frame->show();
            QVERIFY(QTest::qWaitForWindowExposed(p.frame.get()));
            p.frame->OpenFromCommandLine(file);
            RecordView* view = p.frame->View();
            QTableView* list = view->RecordList();
            // A click on a title sorts by it and shows the arrow, which the records' own order
            // leaves out; the arrow gets its room.
            QHeaderView* header = list->horizontalHeader();
            QVERIFY(!header->isSortIndicatorShown());
            p.frame->resize(1000, 700);
            QCoreApplication::processEvents();
            // The title's rectangle in the header's viewport, where the click must land. The
            // window was brought to its first-run size before, so that the column is in view.
            const QRect co2 = {header->sectionViewportPosition(kColCo2), 0,
                               header->sectionSize(kColCo2), header->height()};
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, co2.center());
            QVERIFY(header->isSortIndicatorShown());
            // The column holds just the values 650 and 5000, so in ascending order the first row
            // must show 650.
            QCOMPARE(list->model()->index(0, kColCo2).data().toString(), QString("650"));
            QVERIFY(QFontMetrics(header->font()).horizontalAdvance("CO2") +
                        header->style()->pixelMetric(QStyle::PM_HeaderMarkSize) <
                    header->sectionSize(kColCo2));
            // Sorting by the record number brings back the order the table was filled in, which is
            // shown without an arrow. The widths below are measured in that state.
            list->sortByColumn(kColRecord, Qt::AscendingOrder);
            QVERIFY(!header->isSortIndicatorShown());
            for (const int arrangement : {kVertical, kHorizontal}) {
                view->ArrangementGroup()->button(arrangement)->click();
                for (const QSize size :
                     {QSize(0, 0), QSize(300, 200), QSize(800, 600), QSize(1000, 700),
                      QSize(1100, 800), QSize(1280, 1000), QSize(1920, 1200)}) {
                    p.frame->resize(size);
                    QCoreApplication::processEvents();
                    // Below 800 the resize itself is the test: laying out at such sizes must not
                    // fail, and nothing is asked of the result.
                    if (size.width() < 800) continue;
                    // Collects the case and all the column widths up front, since any of the
                    // checks below may need them for its message.
                    QString where = QString("%1, arrangement %2, %3 x %4: list %5, columns")
                                        .arg(german ? "German" : "English")
                                        .arg(arrangement)
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(list->viewport()->width());
                    for (int c = 0; c < list->model()->columnCount(); ++c)
                        where += QString(" %1").arg(list->columnWidth(c));
                    const QAbstractItemModel* model = list->model();
                    QCOMPARE(model->columnCount() - 1, int(kColAlarm));
                    // From the first-run size up every column is whole; at 800 x 600 CO2 is, and
                    // the alarm mark shows, though a cold store's widest values may cut its title.
                    const bool roomy = size.width() >= 1000;
                    const int last = roomy ? int(kColAlarm) : int(kColCo2);
                    // The right edge of the last column that must be whole, measured in the
                    // viewport. The columns before it lie further to the left, so they are in view
                    // too.
                    QVERIFY2(list->columnViewportPosition(last) + list->columnWidth(last) <=
                                 list->viewport()->width(),
                             qPrintable(where));
                    const QFontMetrics cells(list->font());
                    QVERIFY2(list->columnViewportPosition(kColAlarm) + 4 +
                                     cells.horizontalAdvance(kAlarmMark) <=
                                 list->viewport()->width(),
                             qPrintable(where));
                    QVERIFY2(!roomy || !list->horizontalScrollBar()->isVisible(),
                             qPrintable(where));
                    const QFontMetrics titles(header->font());
                    // Set up as the view would for its own cells, with the viewport's state and
                    // the list's font, so that the delegate's size hint is the one that counts on
                    // screen.
                    QStyleOptionViewItem option;
                    option.initFrom(list->viewport());
                    option.font = list->font();
                    for (int c = 0; c <= last; ++c) {
                        const QString title =
                            model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                        for (const QString& line : title.split('\n'))
                            QVERIFY2(titles.horizontalAdvance(line) < list->columnWidth(c),
                                     qPrintable(where + ": " + title));
                        // Goes through all 400 rows, as the widest text may stand in any of them.
                        // The hint includes the cell's margins, so it is compared with the full
                        // width of the column.
                        for (int r = 0; r < model->rowCount(); ++r) {
                            const QModelIndex cell = model->index(r, c);
                            QVERIFY2(list->itemDelegate()->sizeHint(option, cell).width() <
                                         list->columnWidth(c),
                                     qPrintable(where + ": " + cell.data().toString()));
                        }
                    }
                }
            }
        }
    }

    // At the first-run size every column of the panel's tables shows whole, in both languages:
    // a classroom day with a decay, and the same day judged as a fridge (an excursion).
    void panelTablesShowEveryColumn() {
        for (const bool german : {false, true}) {
            const WindowLanguage language(german);
            Program p;
            InstallProfiles({"classroom.ini", "cold-chain.ini"});
            // 5 °C, then 9.5 °C from 13:00: a fridge's excursion.
            const std::vector<test::Reading> readings =
                MondayWithADecay([](int m) { return std::uint16_t(m < 300 ? 500 : 950); });
            const std::string file = p.folder.File("monday.CRec");
            QVERIFY(WriteRecordFile(file, test::MakeRecordSet(readings).get()).ok);
            p.frame->show();
            QVERIFY(QTest::qWaitForWindowExposed(p.frame.get()));
            p.frame->OpenFromCommandLine(file);
            p.frame->AssessmentDock()->toggleViewAction()->trigger();
            QTRY_VERIFY(p.frame->AssessmentDock()->isVisible());
            QTest::qWait(500);
            AssessmentPanel* panel = p.frame->AssessmentView();
            QComboBox* profiles = panel->ProfileList();
            for (const char* id : {"classroom", "cold-chain"}) {
                // Setting a combo box from code does not emit activated(), which Qt keeps for a
                // choice by the user, so the signal is sent by hand.
                emit profiles->activated(profiles->findData(QString(id)));
                QCoreApplication::processEvents();
                auto* tabs = panel->findChild<QTabWidget*>();
                QVERIFY(tabs);
                for (QTableView* list :
                     {panel->CriteriaList(), panel->DayList(), panel->ExcursionList(),
                      panel->AlarmList(), panel->DecayList()}) {
                    // The criteria list does not stand in the tabs and gets -1 here, so it is
                    // measured as it is. A tab that is disabled has nothing to show under this
                    // profile and is skipped; one that is enabled must have rows.
                    const int tab = tabs->indexOf(list);
                    if (tab >= 0) {
                        if (!tabs->isTabEnabled(tab)) continue;
                        tabs->setCurrentIndex(tab);
                    }
                    QCoreApplication::processEvents();
                    const QString what =
                        QString("%1, %2, %3")
                            .arg(german ? "German" : "English", id)
                            .arg(tab < 0 ? QString("criteria") : tabs->tabText(tab));
                    QVERIFY2(list->model()->rowCount() > 0 || tab < 0, qPrintable(what));
                    // Every column whole: no scrolling sideways, no cut title.
                    for (int c = 0; c < list->model()->columnCount(); ++c)
                        for (const QString& line :
                             list->model()->headerData(c, Qt::Horizontal).toString().split('\n'))
                            QVERIFY2(
                                list->fontMetrics().horizontalAdvance(line) < list->columnWidth(c),
                                qPrintable(what + ": " + line));
                    QVERIFY2(list->horizontalScrollBar()->maximum() == 0, qPrintable(what));
                }
                // A day keeps its weekday on its line, in the window's date form.
                const QString day = panel->DayList()->model()->index(0, 0).data().toString();
                if (std::string(id) == "classroom")
                    QCOMPARE(day, german ? QString("04.03.24 Mo") : QString("04/03/24 Mon"));
            }
        }
    }

    // Every text of the window's controls fits its control, in English and German: no label,
    // radio button, check box or button shows its text cut.
    void formTextsFitTheirControls() {
        for (const bool german : {false, true}) {
            const WindowLanguage language(german);
            Program p;
            p.frame->show();
            QVERIFY(QTest::qWaitForWindowExposed(p.frame.get()));
            p.frame->OpenFromCommandLine(WriteRecordFixture(p.folder.File("room.CRec"), 30));
            p.frame->AssessmentDock()->toggleViewAction()->trigger();
            QTRY_VERIFY(p.frame->AssessmentDock()->isVisible());
            QCoreApplication::processEvents();
            int seen = 0;
            for (QWidget* widget : p.frame->findChildren<QWidget*>()) {
                // Asks whether the widget would show in this window, which leaves out the pages
                // and bars that are hidden at the moment.
                if (!widget->isVisibleTo(p.frame.get())) continue;
                QString text;
                if (auto* label = qobject_cast<QLabel*>(widget)) {
                    // A wrapped label may take several lines and one with a picture has no text to
                    // cut, so the width of a single line says nothing about either.
                    if (label->wordWrap() || !label->pixmap().isNull()) continue;
                    text = label->text();
                } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                    text = button->text();
                }
                // The status bar's labels may be cut short by design; its tool tip has the whole
                // message.
                if (text.isEmpty() || qobject_cast<QStatusBar*>(widget->parentWidget())) continue;
                ++seen;
                QVERIFY2(widget->sizeHint().width() <= widget->width(),
                         qPrintable(QString("%1: \"%2\" needs %3, has %4")
                                        .arg(german ? "German" : "English", text)
                                        .arg(widget->sizeHint().width())
                                        .arg(widget->width())));
            }
            // Makes sure that the filters above did not pass over everything, which would let the
            // loop succeed without a single comparison.
            QVERIFY(seen > 10);
        }
    }

    // Under a dark palette the panel's tables are dark: only a row the table colours (a day that
    // fails) keeps its colour, with text readable on it.
    void panelTablesFollowThePalette() {
        // The palette belongs to the whole application, so it is kept to be put back. The dark one
        // is set before the window is built, and the widgets start with it.
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, Qt::white);
        QApplication::setPalette(dark);
        Program p;
        InstallProfiles({"classroom.ini"});
        std::vector<test::Reading> readings;
        const std::uint32_t t0 = test::At(2024, 3, 4, 8, 0, 0);  // a Monday that fails, a Tuesday
        // One reading every five minutes for 48 hours. The level drops from 1700 to 600 after 24
        // hours, at 08:00 on Tuesday, so the first day fails and the second passes.
        for (int m = 0; m < 2 * 24 * 60; m += 5)
            readings.push_back({t0 + 60u * static_cast<std::uint32_t>(m),
                                static_cast<std::uint16_t>(m < 24 * 60 ? 1700 : 600), 2100, 4500});
        const std::string file = p.folder.File("two-days.CRec");
        QVERIFY(WriteRecordFile(file, test::MakeRecordSet(readings).get()).ok);
        p.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.frame.get()));
        p.frame->OpenFromCommandLine(file);
        p.frame->AssessmentDock()->toggleViewAction()->trigger();
        QTRY_VERIFY(p.frame->AssessmentDock()->isVisible());
        QCoreApplication::processEvents();
        const QAbstractItemModel* days = p.frame->AssessmentView()->DayList()->model();
        QCOMPARE(days->rowCount(), 2);
        const QVariant failed = days->index(0, 0).data(Qt::BackgroundRole);
        QVERIFY(failed.isValid());
        // The colour of a failed day is a light one, and the palette's white text would be lost on
        // it: black is given along with the background.
        QVERIFY(failed.value<QBrush>().color().lightness() > 150);
        QCOMPARE(days->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(Qt::black));
        // Without a colour from the model the view draws with the palette, so no value at all is
        // the right answer for a row that is to stay dark; a white brush here would show up as a
        // bright stripe.
        QVERIFY(!days->index(1, 0).data(Qt::BackgroundRole).isValid());
        QVERIFY(!days->index(1, 0).data(Qt::ForegroundRole).isValid());
        const QAbstractItemModel* criteria = p.frame->AssessmentView()->CriteriaList()->model();
        for (int r = 0; r < criteria->rowCount(); ++r)
            QVERIFY(!criteria->index(r, 0).data(Qt::BackgroundRole).isValid());
        QApplication::setPalette(before);
    }

    // Help › Help without a program for PDF files says where the guide is: the desktop is asked
    // which program shows them, since its opener reports success as soon as it starts.
    void helpWithoutAPdfViewerSaysWhereTheGuideIs() {
        Program p;
        const std::string guide = p.folder.File(text::kHelpFile);
        // The guide has to exist for the question of a viewer to come up; a few bytes are enough,
        // since nothing reads them.
        test::WriteBytes(guide, "%PDF-1.4");
        const std::string bin = p.folder.File("bin");
        std::filesystem::create_directories(bin);
        const std::string asked = p.folder.File("asked"), opened = p.folder.File("opened");
        // Two scripts take the place of the desktop's tools and write down what they were called
        // with. The first prints no program's name, which means that none is registered for PDF
        // files.
        test::WriteBytes(bin + "/xdg-mime", "#!/bin/sh\necho \"$*\" > " + asked + "\n");
        test::WriteBytes(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" > " + opened + "\n");
        for (const char* tool : {"/xdg-mime", "/xdg-open"})
            std::filesystem::permissions(bin + tool, std::filesystem::perms::owner_all);
        const QByteArray path = qgetenv("PATH");
        // Put in front, so that these two are found before the desktop's own, with the rest of the
        // path still there for everything else. It is put back before the results are looked at.
        qputenv("PATH", QByteArray::fromStdString(bin) + ":" + path);
        p.frame->OnHelp();
        QTRY_VERIFY(Said(p.prompts,
                         "warning: No program to show PDF files was found. The user "
                         "guide is " +
                             guide + "."));
        qputenv("PATH", path);
        // The exact question that was asked; the line break comes from echo. That the second file
        // does not exist shows the opener was not started at all.
        QCOMPARE(test::ReadBytes(asked), std::string("query default application/pdf\n"));
        QVERIFY(!std::filesystem::exists(opened));
    }

    // A window chosen in the record view has the statistics kelvo-cli stats --from --to gives.
    void windowStatisticsAgreeWithTheCommandLine() {
        Program p;
        std::vector<test::Reading> readings;
        const std::uint32_t t0 = test::At(2024, 3, 5, 14, 7, 9);
        // The factors scatter the values, so that minimum, maximum and mean differ and depend on
        // which records are inside. A humidity of 0 at every 17th record is the awkward case for
        // the dew point: window and command line must treat it alike, down to the number of values
        // counted.
        for (int i = 0; i < 400; ++i)
            readings.push_back(
                {t0 + 60u * static_cast<std::uint32_t>(i),
                 static_cast<std::uint16_t>(600 + (i * 37) % 900),
                 static_cast<std::uint16_t>(1800 + (i * 53) % 700),
                 static_cast<std::uint16_t>(i % 17 == 0 ? 0 : 3000 + (i * 71) % 4000)});
        const std::string file = p.folder.File("window.CRec");
        QVERIFY(WriteRecordFile(file, test::MakeRecordSet(readings).get()).ok);
        p.frame->OpenFromCommandLine(file);
        RecordView* view = p.frame->View();
        QVERIFY(view);
        // The start lies half a minute after record 100, so the first one inside is 101; the end
        // is exactly the time of record 250, which counts. That makes 250 - 101 + 1 = 150 records,
        // the number checked at the end.
        const std::uint32_t from = t0 + 60 * 100 + 30, to = t0 + 60 * 250;
        view->SetTimeWindow(from, to);
        const auto cli = test::RunProcess({test::kCli, "stats", file, "--format", "json", "--from",
                                           "2024-03-05 15:47:39", "--to", "2024-03-05 18:17:09"});
        QCOMPARE(cli.exitCode, 0);
        // Ties the numbers given to the window to the times written out for the command line, so
        // that both really ask for the same period.
        QCOMPARE(FormatWallClock(from, "%Y-%m-%d %H:%M:%S"), std::string("2024-03-05 15:47:39"));
        QCOMPARE(FormatWallClock(to, "%Y-%m-%d %H:%M:%S"), std::string("2024-03-05 18:17:09"));
        const QJsonObject channels = QJsonDocument::fromJson(QByteArray::fromStdString(cli.out))
                                         .object()["channels"]
                                         .toObject();
        const auto* table = view->WindowStatisticsList()->model();
        const char* keys[] = {"temperature", "humidity", "dew_point", "co2"};
        struct Row {
            int row;  // after the window's period
            const char* key;
            double tolerance;
        };
        for (int c = 0; c < 4; ++c) {
            const QJsonObject want = channels[keys[c]].toObject();
            // Rows 2 and 4 are left out as they hold no such figure. A cell rounded to hundredths
            // may be off by 0.005, hence the 0.006; the count has to agree exactly. Column 0 has
            // the titles, so channel c stands in column c + 1.
            for (const Row& r : {Row{1, "min", 0.006}, Row{3, "max", 0.006}, Row{5, "mean", 0.006},
                                 Row{6, "stddev", 0.006}, Row{7, "count", 0}}) {
                const QString cell = table->index(r.row, c + 1).data().toString();
                QVERIFY2(std::fabs(cell.toDouble() - want[r.key].toDouble()) <= r.tolerance,
                         qPrintable(QString("%1 %2: %3 against %4")
                                        .arg(keys[c], r.key, cell)
                                        .arg(want[r.key].toDouble())));
            }
        }
        QCOMPARE(channels["temperature"].toObject()["count"].toInt(), 150);
    }

    // The Assessment panel judges what the record view shows, by the profile chosen (kept in the
    // settings); a faulty profile says where it is wrong; a decay is shown on the chart; Export
    // Report takes the assessment while the panel shows.
    void assessmentPanelJudgesTheRecordsShown() {
        Program p;
        const std::string own = InstallProfiles();
        {
            std::ofstream broken(own + "/broken.ini");
            // The fault is on the second line, which the message must name: "broken.ini:2:". The
            // file lies beside the shipped profiles, so it also shows that one faulty profile does
            // not spoil the others.
            broken << "[daily-co2]\nmean_below = lots\n";
        }
        const std::vector<test::Reading> readings = MondayWithADecay([](int) { return 2100; });
        const std::uint32_t t0 = readings.front().time;
        const std::string file = p.folder.File("monday.CRec");
        QVERIFY(WriteRecordFile(file, test::MakeRecordSet(readings).get()).ok);
        p.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.frame.get()));
        p.frame->OpenFromCommandLine(file);
        QDockWidget* dock = p.frame->AssessmentDock();
        QVERIFY(!dock->isVisible());
        dock->toggleViewAction()->trigger();
        QTRY_VERIFY(dock->isVisible());
        QCOMPARE(p.app->Settings().AssessShown, 1);  // open again at the next start
        AssessmentPanel* panel = p.frame->AssessmentView();
        // The room stands at 1600 ppm through the school day, over the profile's 1500 ppm for a
        // day's mean.
        QCOMPARE(panel->VerdictLabel()->text(), QString("Result: fail"));
        QComboBox* profiles = panel->ProfileList();
        QCOMPARE(profiles->currentData().toString(), QString("classroom"));
        QVERIFY(profiles->findText("Classroom (natural ventilation)") >= 0);
        QVERIFY(profiles->findText("broken (faulty)") >= 0);
        QCOMPARE(panel->CriteriaList()->model()->rowCount(), 4);
        QCOMPARE(panel->DayList()->model()->rowCount(), 1);
        QCOMPARE(panel->DayList()->model()->index(0, 4).data().toString(), QString("FAIL"));
        QCOMPARE(panel->DecayList()->model()->rowCount(), 1);
        QVERIFY(panel->DecayList()->model()->index(0, 5).data().toString().startsWith("2.0"));

        // Sets the entry and then emits activated() itself, since Qt does not do so for a change
        // made by code. A QVERIFY that fails in here leaves the lambda and not the test, which
        // then goes on with the profile it had.
        auto choose = [&](const char* id) {
            const int index = profiles->findData(QString(id));
            QVERIFY(index >= 0);
            profiles->setCurrentIndex(index);
            emit profiles->activated(index);
        };
        choose("office");
        QCOMPARE(p.app->Settings().AssessProfile, std::string("office"));
        // This profile gives figures without passing judgement on them, so the verdict is neither
        // pass nor fail.
        QCOMPARE(panel->VerdictLabel()->text(), QString("Figures only"));
        choose("broken");
        QVERIFY2(
            panel->VerdictLabel()->text().contains("broken.ini:2: mean_below: expected a number"),
            qPrintable(panel->VerdictLabel()->text()));
        // The rows of the profile before must not stay behind under a message that the new one
        // cannot be used.
        QCOMPARE(panel->CriteriaList()->model()->rowCount(), 0);
        choose("classroom");

        // A decay double-clicked: the chart brings it into view with the cursor on its peak.
        const TrendModel& chart = p.frame->View()->Chart()->Model();
        const QModelIndex decay = panel->DecayList()->model()->index(0, 0);
        emit panel->DecayList()->doubleClicked(decay);
        // Index 450 is 15:30, where the decay begins. The view must start close before it: later
        // than 300, so that it has scrolled, and not after 450, so that the peak is in sight.
        QCOMPARE(chart.CursorIndex(), 450);
        QVERIFY(chart.FirstVisible() <= 450 && chart.FirstVisible() > 300);
        // The fit drawn over it: 420 + 1180·exp(-2 t) at the records' times, a little off where
        // the records were rounded.
        const TrendOverlay& fitted = chart.Overlay();
        QCOMPARE(fitted.curve, int(kCurveCo2));
        QCOMPARE(fitted.first, 450);
        QVERIFY(fitted.values.size() > 30);
        // Index k of the fit is k minutes after the peak: at 30 minutes it should be 420 +
        // 1180·exp(-1), about 854 ppm. Every tenth value is enough, and 2 ppm leaves room for the
        // rounding of the readings.
        for (std::size_t k = 0; k < fitted.values.size(); k += 10)
            QVERIFY2(std::fabs(fitted.values[k] -
                               (420 + 1180 * std::exp(-2.0 * static_cast<double>(k) / 60))) < 2,
                     qPrintable(QString::number(fitted.values[k])));

        // A time window drives it, as it drives the statistics: the afternoon has no school day.
        p.frame->View()->SetTimeWindow(t0 + 60 * 460, t0 + 60 * 700);
        QCOMPARE(panel->DayList()->model()->rowCount(), 0);
        QCOMPARE(panel->DecayList()->model()->rowCount(), 1);  // looked for anywhere in it
        p.frame->View()->ClearTimeWindow();
        QCOMPARE(panel->DayList()->model()->rowCount(), 1);

        // The map tells a cell's mean when the mouse rests on it.
        {
            Co2HeatMapView* map = panel->HeatMap();
            panel->findChild<QTabWidget*>()->setCurrentWidget(map);
            map->resize(600, 200);
            const QFontMetrics metrics(map->font());
            // Repeats the map's own margins: the weekday's name and 8 pixels at the left, a line
            // of text and 2 at the top. If the map is laid out differently, this has to follow.
            const int left = metrics.horizontalAdvance("Mon") + 8, top = metrics.height() + 2;
            // The middle of one cell. With 24 hours across, 10:00 to 11:00 has its centre at 10.5
            // / 24 = 21 / 48 of the width; with seven days down, Monday's is at half of a seventh,
            // 1 / 14 of the height.
            const QPoint monday10(left + (600 - left) * 21 / 48, top + (200 - top) / 14);
            QHelpEvent help(QEvent::ToolTip, monday10, map->mapToGlobal(monday10));
            QApplication::sendEvent(map, &help);
            QCOMPARE(QToolTip::text(), QString("Mon 10:00-11:00: 1600 ppm"));
        }
        // Every size down to nothing paints, the map's cells and labels included.
        for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(40, 12), QSize(3000, 2000)}) {
            // An empty size may give an empty picture, which is accepted. The panel's own picture
            // is thrown away: painting it is all that is wanted.
            panel->HeatMap()->resize(size);
            QVERIFY(!panel->HeatMap()->grab().isNull() || size.isEmpty());
            panel->resize(size);
            panel->grab();
        }

        // The report takes the assessment while the panel shows, and not once it is closed.
        QVERIFY(!p.frame->Exports().BuildReport(*p.frame->View()).assessment.empty());
        dock->toggleViewAction()->trigger();
        QTRY_VERIFY(!dock->isVisible());
        QCOMPARE(p.app->Settings().AssessShown, 0);
        QVERIFY(p.frame->Exports().BuildReport(*p.frame->View()).assessment.empty());
        std::filesystem::remove_all(own);
    }

    // Plug and go: a logger appearing on a watched path is downloaded, saved under the pattern's
    // name, archived and shown when the setting is on; otherwise only the status bar says so. A
    // logger that vanishes mid-download gets the manual download's messages, and no retry.
    void pluggedInLoggers() {
        test::TempDir devices;
        // The path the simulator links to its terminal when it starts, and the one the window
        // watches. Its last part, "room", serves as the logger's name in the file and in the
        // archive.
        const std::string link = devices.File("room");
        const TestArchive named(devices.File("archive.sqlite"));
        Program p({link});
        p.frame->show();
        // Switched on before the watching starts, so that it is in force for the first logger to
        // appear.
        p.app->Settings().AutoDownload = true;
        p.frame->StartWatchingPorts();
        QCOMPARE(p.frame->SparePaneText(), QString("no logger port"));
        // The name follows from the records: 30 of them a minute apart from 08:00:00, the last at
        // 08:29:00.
        const std::string name = "room_20260105-080000_20260105-082900";
        const std::string folder = p.app->RecordFolder();
        {
            test::SimulatorProcess logger({"--records", "30", "--link", link});
            QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(folder + "/" + name + ".CRec"), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!p.frame->Downloading(), 10000);
            // Saved off the window's thread, then shown.
            QTRY_COMPARE(p.frame->View()->ShownCount(), 30);
            QVERIFY2(p.frame->SparePaneText().endsWith(" connected"),
                     qPrintable(p.frame->SparePaneText()));
            // The whole message where the port's label may cut it short.
            QVERIFY2(p.frame->statusBar()->toolTip().startsWith("Saved 30 records in ") &&
                         p.frame->statusBar()->toolTip().contains(QString::fromStdString(folder)),
                     qPrintable(p.frame->statusBar()->toolTip()));
            // Added off the window's thread: there soon after.
            const auto archived = [] {
                Result why;
                auto archive = OpenRecordArchive(ArchiveLocation(), ArchiveAccess::Read, why);
                std::vector<ArchivedLogger> loggers;
                return archive && archive->Loggers(loggers) &&
                       std::any_of(loggers.begin(), loggers.end(), [](const ArchivedLogger& l) {
                           return l.name == "room" && l.records == 30;
                       });
            };
            QTRY_VERIFY_WITH_TIMEOUT(archived(), 10000);
            // Unplugs the logger and waits until the window has noticed. Started earlier, the next
            // simulator on the same path might not be taken for a new one.
            logger.Stop();
            QTRY_COMPARE_WITH_TIMEOUT(p.frame->SparePaneText(), QString("no logger port"), 10000);
        }
        // With the setting off the logger is only announced, with what it holds.
        p.app->Settings().AutoDownload = false;
        {
            test::SimulatorProcess logger({"--records", "30", "--link", link});
            QTRY_VERIFY_WITH_TIMEOUT(p.frame->SparePaneText().endsWith(" connected: 30 records"),
                                     10000);
            // Nothing is supposed to happen, so there is nothing to wait for: half a second is
            // given for an unwanted download to begin. Its file would be the same records again
            // and so get the name ending in "_2".
            QTest::qWait(500);
            QVERIFY(!p.frame->Downloading());
            QVERIFY(!std::filesystem::exists(folder + "/" + name + "_2.CRec"));
            logger.Stop();
            QTRY_COMPARE_WITH_TIMEOUT(p.frame->SparePaneText(), QString("no logger port"), 10000);
        }
        // Unplugged half-way: the manual download's warning, nothing saved, no second try.
        p.app->Settings().AutoDownload = true;
        const auto said = p.prompts.said.size();
        {
            // Slow and long on purpose, so that the logger can be stopped while the download is
            // well under way.
            test::SimulatorProcess logger(
                {"--records", "20000", "--baud", "19200", "--link", link});
            QTRY_VERIFY_WITH_TIMEOUT(p.frame->Downloading(), 10000);
            QTest::qWait(300);
            logger.Stop();
            QTRY_VERIFY_WITH_TIMEOUT(!p.frame->Downloading(), 20000);
        }
        QTest::qWait(500);
        QVERIFY(p.prompts.said.size() > said);
        QVERIFY2(p.prompts.said.back().rfind("warning: ", 0) == 0, p.prompts.said.back().c_str());
        // A retry would bring a message of its own, so the count must stand still for another
        // second.
        const auto warned = p.prompts.said.size();
        QTest::qWait(1000);
        QCOMPARE(p.prompts.said.size(), warned);
        // The one file is from the first logger; neither the announced one nor the interrupted one
        // has left anything in the folder.
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files += entry.path().extension() == ".CRec";
        QCOMPARE(files, 1);
    }

    void downloadSavedAndShown() {
        test::SimulatorProcess sim({"--records", "45", "--baud", "0"});
        Program p({sim.device});
        p.Prefer(sim.device);
        p.prompts.answers = {true};
        // The folder REC is already there, made when the program started.
        p.prompts.files = {p.folder.File("REC/first.CRec")};
        p.frame->OnDataDownload();
        // Pending means that the logger is being looked for or the question is open; Downloading()
        // takes over once it has been answered and the records are coming.
        QVERIFY(p.frame->DownloadPending());
        QTRY_VERIFY(Said(p.prompts, "question: Total 45 Records.\nAre you sure to download data?"));
        QTRY_VERIFY(p.frame->Downloading());
        // While the records come in, the window must not start a second download or change what is
        // shown, so the commands and the view are locked. All of it is undone together with the
        // progress dialog.
        QVERIFY(!p.frame->Commands().dataDownload->isEnabled());
        QVERIFY(!p.frame->Commands().help->isEnabled());
        QVERIFY(!p.frame->View()->isEnabled());
        QVERIFY(p.frame->ProgressDialog() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!p.frame->Downloading(), 15000);
        QVERIFY(p.frame->ProgressDialog() == nullptr);
        QVERIFY(p.frame->Commands().dataDownload->isEnabled());
        QCOMPARE(p.prompts.dialogs.back().caption, std::string("Save Record File"));
        // Proposed under the name plug and go would give it, not "Untitled".
        const RecordSet& got = p.frame->RecordBuffer();
        // The proposal is built from the first record's time and the last one's, the 45th at index
        // 44. "logger" fills in for a name, since the terminal has none to offer.
        QCOMPARE(p.prompts.dialogs.back().initialPath,
                 p.app->RecordFolder() + "/" +
                     AutoSaveName(kDefaultAutoNamePattern, "logger",
                                  static_cast<std::uint32_t>(got.records[0].time),
                                  static_cast<std::uint32_t>(got.records[44].time)));
        QVERIFY(std::filesystem::exists(p.folder.File("REC/first.CRec")));
        QCOMPARE(p.frame->DocumentTitle(), QString("Record[first]"));
        QCOMPARE(p.frame->View()->ShownCount(), 45);
        QCOMPARE(std::uint32_t{p.frame->LoggerInfo().startTime},
                 std::uint32_t{p.frame->RecordBuffer().startTime});
        // The saved download went into the archive too, under the file's name (a pseudo-terminal
        // has no /dev/serial/by-id link), and the status bar says so.
        {
            QTRY_VERIFY_WITH_TIMEOUT(
                p.frame->statusBar()->currentMessage().startsWith("Archived as 'first': 45"),
                10000);
            Result why;
            auto archive = OpenRecordArchive(ArchiveLocation(), ArchiveAccess::Read, why);
            QVERIFY2(archive, why.Reason().c_str());
            std::vector<ArchivedLogger> loggers;
            QVERIFY(archive->Loggers(loggers).ok);
            // Exactly one: this is the archive used when no other is named, so no test before this
            // one may have saved a download into it. pluggedInLoggers names an archive of its own
            // for that reason.
            QCOMPARE(loggers.size(), std::size_t{1});
            QCOMPARE(loggers.front().name, std::string("first"));
            QCOMPARE(loggers.front().records, 45LL);
        }
        QVERIFY(p.frame->SparePaneText().contains(QString::fromStdString(sim.device)));
    }

    void downloadEndsWithoutSaving_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("warning");
        // Each row ends in its own way: the user stops the transfer, the transfer fails at a block
        // that starts with record 15, or all goes well and the save dialog is cancelled.
        QTest::newRow("stopped by the user") << "" << true << "warning: User Break!";
        QTest::newRow("bad checksum always")
            << "crc-always@15" << false
            << "warning: Download Error!\n(-4: the reply's checksum does not match)";
        QTest::newRow("save cancelled") << "" << false << "";
    }

    void downloadEndsWithoutSaving() {
        QFETCH(QString, fault);
        QFETCH(bool, cancel);
        QFETCH(QString, warning);
        std::vector<std::string> options = {"--records", "60", "--baud", "0"};
        if (!fault.isEmpty()) options.insert(options.end(), {"--fault", fault.toStdString()});
        test::SimulatorProcess sim(options);
        Program p({sim.device});
        p.Prefer(sim.device);
        // A file of another length is opened first, so that a download which wrongly reached the
        // view would show in the count and the title.
        const std::string shown = WriteRecordFixture(p.folder.File("shown.CRec"), 3);
        p.frame->OpenFromCommandLine(shown);
        p.prompts.answers = {true, true};  // download, then stop
        p.prompts.files = {std::nullopt};  // the save dialog, if it comes, is cancelled
        p.frame->OnDataDownload();
        QTRY_VERIFY(p.frame->Downloading());
        if (cancel) p.frame->Progress().RequestCancel();
        QTRY_VERIFY_WITH_TIMEOUT(!p.frame->Downloading(), 15000);
        if (!warning.isEmpty()) QVERIFY(Said(p.prompts, warning.toStdString()));
        QCOMPARE(p.frame->View()->ShownCount(), 3);  // the view still shows what it showed
        QCOMPARE(p.frame->DocumentTitle(), QString("Record[shown]"));
        QVERIFY(p.frame->isEnabled() && p.frame->View()->isEnabled());
        QVERIFY(p.frame->Commands().dataDownload->isEnabled());
        const bool saveAsked =
            std::any_of(p.prompts.said.begin(), p.prompts.said.end(),
                        [](const std::string& s) { return s.rfind("save dialog", 0) == 0; });
        // The dialog may come up exactly where the row expects no warning, which is the one
        // download that runs to its end.
        QCOMPARE(saveAsked, warning.isEmpty());
    }

    // Every fault of the simulated logger through the window: the right message soon after the
    // fault, the lock released, nothing saved.
    void faultMatrix_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("block");  // block the fault strikes at; -1: the information request
        QTest::addColumn<QString>("message");
        const QString error = "warning: Download Error!";
        // With 60 records there are four blocks of 15, and the fault strikes the first, the third
        // or the last. These kinds take the number of a record, so block 2 is written "@30".
        for (const char* kind : {"crc-always", "silent", "short"})
            for (int block : {0, 2, 3})
                QTest::newRow(qPrintable(QString("%1@%2").arg(kind).arg(block * 15)))
                    << QString("%1@%2").arg(kind).arg(block * 15) << block << error;
        // This kind takes the number of the block itself: block 2 is "hangup@2" here, where the
        // kinds above have 30.
        for (int block : {0, 2, 3})
            QTest::newRow(qPrintable(QString("hangup@%1").arg(block)))
                << QString("hangup@%1").arg(block) << block << error;
        const QString noInfo = "warning: Failed to read information from <";
        QTest::newRow("garbage") << "garbage" << -1 << noInfo;
        QTest::newRow("silent-info") << "silent-info" << -1 << noInfo;
        QTest::newRow("hangup-info") << "hangup-info" << -1 << noInfo;
        QTest::newRow("no records") << "" << -1 << "warning: No data record,you cannot download!";
    }

    void faultMatrix() {
        QFETCH(QString, fault);
        QFETCH(int, block);
        QFETCH(QString, message);
        // The row without a fault is the one about an empty logger, so it gets no records at all.
        std::vector<std::string> options = {"--records", fault.isEmpty() ? "0" : "60", "--baud",
                                            "0"};
        if (!fault.isEmpty()) options.insert(options.end(), {"--fault", fault.toStdString()});
        test::SimulatorProcess sim(options);
        Program p({sim.device});
        // A hang-up on the preferred port races the rescan's second open of the same port: the
        // message would depend on whether the line is gone yet. Only the scan tries it here.
        if (fault != "hangup-info") p.Prefer(sim.device);
        p.prompts.answers = {true};
        QElapsedTimer clock;
        clock.start();
        p.frame->OnDataDownload();
        // Both have to be over: a fault in the information request ends the attempt while it is
        // still pending, one in a block while it is downloading.
        QTRY_VERIFY_WITH_TIMEOUT(!p.frame->Downloading() && !p.frame->DownloadPending(), 15000);
        const double seconds = clock.elapsed() / 1000.0;
        // The message need only start as the row says, since the reason or the port's name follows
        // it, and it may be any of those shown, not just the last.
        QVERIFY2(std::any_of(
                     p.prompts.said.begin(), p.prompts.said.end(),
                     [&](const std::string& s) { return s.rfind(message.toStdString(), 0) == 0; }),
                 p.prompts.said.empty() ? "nothing said" : p.prompts.said.back().c_str());
        QVERIFY(p.frame->ProgressDialog() == nullptr);
        QVERIFY(p.frame->Commands().dataDownload->isEnabled());
        QVERIFY(p.frame->View()->isEnabled());
        QVERIFY(!p.frame->DataLoaded());
        QVERIFY(std::none_of(p.prompts.said.begin(), p.prompts.said.end(),
                             [](const std::string& s) { return s.rfind("save dialog", 0) == 0; }));
        // Four blocks pause 0.75 s each before they are read; a connection may try two ports.
        const double faultAt = block < 0 ? 2 * 0.8 : (block + 1) * 0.75;
        // For the last block, 3, the fault comes at about 4 * 0.75 = 3 seconds and the limit is
        // 6.5; for the information request it is 1.6 and 5.1. The allowance on top covers the time
        // until the fault is noticed and reported.
        QVERIFY2(seconds < faultAt + 2.0 + 1.5, qPrintable(QString::number(seconds)));
    }

    void moreRecordsThanASetHolds() {
        test::SimulatorProcess sim({"--records", "25000", "--baud", "0"});
        Program p({sim.device});
        p.Prefer(sim.device);
        p.prompts.answers = {true};
        p.prompts.files = {p.folder.File("REC/big.CRec")};
        p.frame->OnDataDownload();
        QTRY_VERIFY_WITH_TIMEOUT(!p.frame->Downloading() && !p.frame->DownloadPending(), 30000);
        QVERIFY(Said(p.prompts,
                     "information: The logger holds 25000 records; only the first 20000 can be "
                     "downloaded."));
        QCOMPARE(p.frame->View()->ShownCount(), 20000);
        // A header of 18 bytes and 20000 records of 10 bytes each: 18 + 200000 = 200018. The 5000
        // records over the limit left no trace in the file.
        QCOMPARE(std::filesystem::file_size(p.folder.File("REC/big.CRec")), std::uintmax_t{200018});
    }

    void badRecordFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("shown");  // -1: refused
        const QByteArray magic("\x13\x07\x21\x20", 4);
        // Builds the 18 bytes that come before the records: four of the magic, four zeros, the
        // count with its low byte first, eight zeros. A count of 30000, 0x7530, is written as 0x30
        // 0x75.
        auto header = [&](quint16 count) {
            QByteArray h = magic + QByteArray(4, '\0');
            h.append(char(count & 0xFF)).append(char(count >> 8));
            h.append(QByteArray(8, '\0'));
            return h;
        };
        // The negative numbers tell two refusals apart: -1 for a file too short to have a header,
        // -2 for a header that is not a record file's.
        QTest::newRow("three bytes") << magic.left(3) << -1;
        // As long as a full header, so that its length cannot be the reason for the refusal.
        QTest::newRow("other magic")
            << QByteArray("\x13\x07\x21\x21", 4) + QByteArray(14, '\0') << -2;
        QTest::newRow("header only") << header(0) << 0;
        // The smaller figure wins on either side: 50 announced with 7 present shows 7, and in the
        // last row 3 announced with far more bytes behind them shows 3. The 30000 of the row
        // between are cut to the 20000 a set can hold.
        QTest::newRow("count beyond the records") << header(50) + QByteArray(10 * 7, '\x01') << 7;
        QTest::newRow("count above 20000")
            << header(30000) + QByteArray(10 * 20000, '\x01') << 20000;
        QTest::newRow("300000 bytes") << header(3) + QByteArray(300000 - 18, '\x01') << 3;
    }

    void badRecordFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, shown);
        Program p;
        const std::string path = p.folder.File("bad.CRec");
        test::WriteBytes(path, bytes.toStdString());
        p.frame->OpenFromCommandLine(path);
        if (shown < 0) {
            const std::string why = shown == -1 ? "The file is too short to be a record file"
                                                : "It is not a record file (unknown header)";
            QCOMPARE(p.prompts.said.back(),
                     "warning: File:" + path + "\nCan not be opened!\n" + why);
            QVERIFY(!p.frame->DataLoaded());
        } else {
            QVERIFY(p.frame->DataLoaded());
            // Cell (1, 1) of the summary is the number of records, read as the text the user sees.
            QCOMPARE(std::string(p.frame->View()->SummaryTable().Cell(1, 1)),
                     std::to_string(shown));
        }
    }

    void fullDiskWhileSaving() {
        test::SimulatorProcess sim({"--records", "45", "--baud", "0"});
        Program p({sim.device});
        p.Prefer(sim.device);
        const std::string target = p.folder.File("keep.CRec");
        // An earlier file under the name chosen. Its content must survive the failed save, so the
        // target may not be emptied or half overwritten on the way.
        test::WriteBytes(target, "earlier");
        p.prompts.answers = {true};
        p.prompts.files = {target};
        p.frame->OnDataDownload();
        QTRY_VERIFY(p.frame->Downloading());
        {
            // Set once the download is running and lifted at the end of the block. While it holds,
            // a file that grows beyond 100 bytes fails with "File too large", and 45 records of 10
            // bytes need more than that.
            test::FileSizeLimit full(100);
            QTRY_VERIFY_WITH_TIMEOUT(!p.frame->Downloading(), 15000);
        }
        // The window's own lines and the reason come first; the same full disk stops the rescue
        // too.
        const std::string expected =
            "warning: File:" + target + "\nCan not be saved!\nFile too large\n";
        // The beginning alone is compared, because the outcome of the attempted rescue follows.
        QCOMPARE(p.prompts.said.back().substr(0, expected.size()), expected);
        QCOMPARE(test::ReadBytes(target), std::string("earlier"));
        QVERIFY(!p.frame->DataLoaded());
    }

    // A download whose save fails is kept in a private rescue file, and the message says where.
    void unsavableDownloadIsRescued() {
        test::SimulatorProcess sim({"--records", "45", "--baud", "0"});
        Program p({sim.device});
        p.Prefer(sim.device);
        const std::string target = p.folder.File("pipe.CRec");
        // A pipe with the name chosen for the file. It exists but is no regular file, so saving
        // must refuse it, and must not wait for a reader at its other end.
        QCOMPARE(::mkfifo(target.c_str(), 0600), 0);
        p.prompts.answers = {true};
        p.prompts.files = {target};
        p.frame->OnDataDownload();
        QTRY_VERIFY_WITH_TIMEOUT(!p.frame->Downloading() && !p.prompts.said.empty() &&
                                     p.prompts.said.back().starts_with("warning: File:"),
                                 15000);
        const std::string said = p.prompts.said.back();
        const std::string expected =
            "warning: File:" + target +
            "\nCan not be saved!\nIt is a FIFO, not a regular file\nThe records were kept in ";
        QCOMPARE(said.substr(0, expected.size()), expected);
        // The message ends with the path and nothing after it, so the remainder can be opened
        // directly.
        const std::string rescue = said.substr(expected.size());
        // On the heap, as a RecordSet has room for 20000 records.
        auto kept = std::make_unique<RecordSet>();
        QVERIFY(ReadRecordFile(rescue, kept.get()).ok);
        QCOMPARE(int{kept->recordCount}, 45);
        using std::filesystem::perms;
        // The folder must be one that neither the group nor others can write to, or somebody else
        // could replace the records kept in it.
        QCOMPARE(
            std::filesystem::status(std::filesystem::path(rescue).parent_path()).permissions() &
                (perms::group_write | perms::others_write),
            perms::none);
        // Kept is not the same as opened: after a failed save the window still counts as having no
        // data.
        QVERIFY(!p.frame->DataLoaded());
    }

    void setTimeWithoutALoggerShowsOnlyTheConnectionWarning() {
        // A path where no device exists, and a preferred number that fits no port, so that there
        // is nothing to connect to by either way.
        Program p({"/dev/kelvo-no-such-port"});
        p.app->Settings().PreferredPort = 99;
        p.frame->OnSetTime();
        QTRY_COMPARE_WITH_TIMEOUT(p.frame->Work(), LoggerWork::Idle, 10000);
        // One message for the one failure: the connection's warning stands alone and the clock's
        // own is not added to it.
        QCOMPARE(p.prompts.said.size(), std::size_t{1});
        QVERIFY(p.prompts.said[0].rfind("warning: ", 0) == 0);
        QVERIFY(p.prompts.said[0].find("Communication failure") == std::string::npos);
    }

    void setTimeOnTheSimulator() {
        test::SimulatorProcess sim({"--baud", "0"});
        Program p({sim.device});
        p.Prefer(sim.device);
        p.frame->OnSetTime();
        QTRY_COMPARE_WITH_TIMEOUT(p.frame->Work(), LoggerWork::Idle, 10000);
        // The complete list, so setting the clock asks no question and tells its result once.
        QCOMPARE(p.prompts.said, std::vector<std::string>{"information: Set the time OK"});
    }

    void settingsWrittenAtExit() {
        Program p;
        p.app->Settings().Unit = Fahrenheit;
        p.app->SaveSettings();
        // Read through a separate QSettings, from the file and by the full key, since other
        // programs or later versions of the settings' code depend on these names. Fahrenheit is
        // stored as 1.
        QSettings raw(QSettings::IniFormat, QSettings::UserScope, "Tarnwick", "Kelvo_ENU");
        QCOMPARE(raw.value("KelvoTest Communication Tool/RECORD/TempUnit").toInt(), 1);
        // Neither this nor the next was set by the test: saving writes the defaults as well, not
        // just what was changed.
        QCOMPARE(raw.value("KelvoTest Communication Tool/READPARAM/DevType").toInt(), 7);
        QCOMPARE(raw.value("KelvoTest Communication Tool/RECORD/MaxN").toInt(), 432000);
    }
};

int main(int argc, char** argv) {
    // mkdtemp replaces the X's in place, so the pattern has to be a string that can be written to.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-app-XXXXXX").string();
    const std::string config = ::mkdtemp(pattern.data());
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (config + "/data").c_str(), 1);  // the record archive
    ::setenv("HOME", config.c_str(), 1);
    // Created after the environment is set, which is why the test has its own main() and does not
    // use Qt's macro: the settings, the archive and the home folder are then looked for in the
    // temporary folder and the user's own are left alone.
    QApplication app(argc, argv);
    MainWindowTest test;
    // The result is kept so that the folder can be removed before the program ends with it.
    const int result = QTest::qExec(&test, argc, argv);
    std::filesystem::remove_all(config);
    return result;
}

#include "main_window_test.moc"

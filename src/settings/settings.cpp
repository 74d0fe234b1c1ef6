// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings.h"

#include <sys/stat.h>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace kelvo {

namespace {

// Keeps the program's settings in one per-user INI file and turns what it finds there into checked
// values. The constructor decides once whether the file can be used; if not, loading gives
// defaults or empty results and saving does nothing. Reads treat the file as something a person
// may have edited by hand: a value of the wrong type, range or length is dropped or replaced, not
// passed on. Writers change the one shared QSettings object and then sync it to disk. Methods that
// open a group on that object must close it again before they return, since later keys are
// resolved against the open group.
constexpr const char* kOrganisation = "Tarnwick";
constexpr const char* kApplication = "Kelvo_ENU";
constexpr const char* kAppKey = "KelvoTest Communication Tool";
constexpr int kMinMaxPoints = 14400;
// LoadComPorts cuts this prefix off with mid(3), so its length and that number must change
// together.
constexpr const char* kComPortPrefix = "COM";
constexpr int kMaxComNumber = 256;  // the most COM numbers a system hands out
// A settings file is a few hundred bytes; one far larger is not ours and would only slow the start.
constexpr off_t kMaxSettingsFileBytes = 4 * 1024 * 1024;
// Longer than any path the system accepts: not a path.
constexpr qsizetype kMaxStoredPath = 4096;
// Window sizes past this are not sizes but damage; they load like a missing value.
constexpr int kMaxWindowExtent = 100000;

// Builds the full key under the application's group: Key("WINSIZE", "Cx") gives "KelvoTest
// Communication Tool/WINSIZE/Cx". Load and Save must use the same pair of names for a value to
// survive a restart.
QString Key(const char* section, const char* value) {
    return QString("%1/%2/%3").arg(kAppKey, section, value);
}

// The fallback stands in for a missing value and for text that is not a whole number, such as
// "12abc". No range is checked here; callers clamp where they need to.
int ReadInt(const QSettings& s, const char* section, const char* value, int fallback) {
    const QVariant v = s.value(Key(section, value));
    bool ok = false;
    const int n = v.toInt(&ok);
    return v.isValid() && ok ? n : fallback;
}

// Zero, negative sizes and anything above 100000 give the fallback, so a damaged entry cannot
// produce a window without extent.
int ReadExtent(const QSettings& s, const char* value, int fallback) {
    const int n = ReadInt(s, "WINSIZE", value, fallback);
    return n > 0 && n <= kMaxWindowExtent ? n : fallback;
}

// A stored path, made absolute; anything that cannot be a path reads as none.
std::string ReadPath(const QSettings& s, const QString& key) {
    const QVariant v = s.value(key);
    // In an INI file an unquoted comma splits a value into a list, so a path typed by hand with a
    // comma and no quotes has another type and reads as none. QSettings quotes such strings when
    // it writes them.
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray) return {};
    const QString path = v.toString();
    if (path.isEmpty() || path.size() > kMaxStoredPath || path.contains(QChar(0)) ||
        path.contains('\n'))
        return {};
    // A relative path is resolved against the current working directory at the time of loading.
    return QFileInfo(path).absoluteFilePath().toStdString();
}

// Where QSettings keeps the INI file of this organisation and application.
QString SettingsFilePath() {
    // Has to name the same file that QSettings opens for IniFormat and UserScope, because the
    // check in UsableSettingsFile is made on this path and not on the QSettings object.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" +
           kOrganisation + "/" + kApplication + ".ini";
}

// Only a regular file of sane size is read or written: a FIFO would block the start for ever, a
// folder or device cannot hold settings, a huge file is not ours.
bool UsableSettingsFile(const QString& path, std::string& why) {
    // The caller passes why in empty: the result is simply whether it still is at the end. stat
    // follows links, so a link to a regular file is accepted.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return true;  // a first run
    if (!S_ISREG(st.st_mode))
        why = "it is not a regular file";
    else if (st.st_size > kMaxSettingsFileBytes)
        why = "it is too large to be a settings file";
    return why.empty();
}

}  // namespace

// Methods that use the settings test this pointer first. Const methods can still open groups on
// the object, since constness does not reach through the pointer.
struct SettingsStore::Impl {
    std::unique_ptr<QSettings>
        settings;  // none when the file cannot be used: defaults, nothing saved
};

SettingsStore::SettingsStore() : impl_(new Impl) {
    const QString path = SettingsFilePath();
    std::string why;
    if (UsableSettingsFile(path, why)) {
        // Created only after the check, because QSettings reads the file as soon as it is
        // constructed.
        impl_->settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                      kOrganisation, kApplication);
    } else {
        std::fprintf(
            stderr,
            "kelvo: settings file %s ignored: %s; using the defaults, nothing will be saved\n",
            qPrintable(path), why.c_str());
    }
}

SettingsStore::~SettingsStore() {
    // Destroying QSettings also writes out changes that were not yet synced.
    delete impl_;
}

// Counted in QString's UTF-16 units. A longer pattern is ignored as a whole, not cut, and the
// default stays.
constexpr int kMaxNamePatternLength = 200;

// Lenient reading: unusable parts are skipped and the order of the text is kept. "800, abc, 1000,
// 800, 70000" gives 800 and 1000, because abc is no number, the second 800 is a repeat and 70000
// is above 65535.
std::vector<int> ParseCo2Thresholds(const std::string& text) {
    constexpr std::size_t kMaxThresholds = 16;
    constexpr long kMaxPpm = 65535;
    std::vector<int> levels;
    for (const QString& part : QString::fromStdString(text).split(',')) {
        bool ok = false;
        const long ppm = part.trimmed().toLong(&ok);
        // The limit counts levels already accepted, so skipped parts and repeats do not use up any
        // of the 16 places.
        if (!ok || ppm < 1 || ppm > kMaxPpm || levels.size() == kMaxThresholds) continue;
        if (std::find(levels.begin(), levels.end(), ppm) == levels.end())
            levels.push_back(static_cast<int>(ppm));
    }
    return levels;
}

// The strict counterpart of ParseCo2Thresholds, with the same range and limit: it returns the
// first entry to complain about, or an empty string when there is none. Blank text is valid and
// means no thresholds.
std::string FirstInvalidCo2Threshold(const std::string& text) {
    const QString whole = QString::fromStdString(text).trimmed();
    if (whole.isEmpty()) return {};
    int count = 0;
    for (const QString& part : whole.split(',')) {
        bool ok = false;
        const long ppm = part.trimmed().toLong(&ok);
        // The count goes up only for entries that passed the tests before it, repeats included, so
        // the 17th valid entry is the one returned.
        if (!ok || ppm < 1 || ppm > 65535 || ++count > 16) {
            const std::string shown = part.trimmed().toStdString();
            return shown.empty() ? std::string("(empty)") : shown;
        }
    }
    return {};
}

// Starts from the defaults of AppSettings and replaces a field only as far as the file has
// something usable, so one damaged entry does not affect the others.
AppSettings SettingsStore::Load() const {
    AppSettings a;
    if (!impl_->settings) return a;
    const QSettings& s = *impl_->settings;
    a.WindowWidth = ReadExtent(s, "Cx", a.WindowWidth);
    a.WindowHeight = ReadExtent(s, "Cy", a.WindowHeight);
    a.ParameterReadInterval = ReadInt(s, "READPARAM", "ReadParamInterval", a.ParameterReadInterval);
    a.AutoReadParameters = ReadInt(s, "READPARAM", "EnAutoReadParam", a.AutoReadParameters);
    // Port numbers start at 1; a stored 0 or -3 becomes 1.
    a.PreferredPort = std::max(1, ReadInt(s, "SELCOMM", "Comm", a.PreferredPort));
    a.TrendPosition = ReadInt(s, "TREND", "TrendPos", a.TrendPosition);
    a.PanelTab = ReadInt(s, "STATISTICS", "PanelTab", a.PanelTab);
    // An index outside 0 to 3 selects the first tab.
    if (a.PanelTab < 0 || a.PanelTab > 3) a.PanelTab = 0;
    a.Unit = ReadInt(s, "RECORD", "TempUnit", a.Unit) == Fahrenheit ? Fahrenheit : Celsius;
    // A floor, not a fallback: a stored 500 is raised to 14400, while larger values are kept.
    a.MaxPoints = std::max(kMinMaxPoints, ReadInt(s, "RECORD", "MaxN", a.MaxPoints));
    a.LastRecordFile = ReadPath(s, Key("RECORD", "DatRecFile"));
    {
        constexpr double kMinActivation = 1000, kMaxActivation = 100000;  // far beyond real ones
        bool ok = false;
        const double k = s.value(Key("STATISTICS", "MktActivationK")).toDouble(&ok);
        // A missing or unreadable number leaves ok false, and text that parses as infinity or NaN
        // is stopped by isfinite; in each case the default stays.
        if (ok && std::isfinite(k) && k >= kMinActivation && k <= kMaxActivation)
            a.MktActivationK = k;
    }
    // Only a plain 0 switches it off: junk keeps the records safe.
    a.ArchiveDownloads = ReadInt(s, "ARCHIVE", "AddDownloads", 1) != 0;
    // Only a plain 1 switches downloads without a dialog on.
    a.AutoDownload = ReadInt(s, "AUTO", "Download", 0) == 1;
    // Follows the same rule as downloads: a missing entry or any number but 1 means off.
    a.AutoReport = ReadInt(s, "AUTO", "Report", 0) == 1;
    {
        const QVariant pattern = s.value(Key("AUTO", "NamePattern"));
        const QString text =
            pattern.typeId() == QMetaType::QString ? pattern.toString() : QString();
        // The trimmed text serves only to detect a blank pattern; the pattern itself keeps its
        // outer spaces.
        if (!text.trimmed().isEmpty() && text.size() <= kMaxNamePatternLength)
            a.AutoNamePattern = text.toStdString();
    }
    {
        // A profile's name: a plain word of its own characters, else the default.
        const QVariant profile = s.value(Key("ASSESS", "Profile"));
        const QString text =
            profile.typeId() == QMetaType::QString ? profile.toString().trimmed() : QString();
        // Allows 1 to 64 characters, and the first may not be a dot or hyphen. Slashes are
        // excluded, so "../x" does not match and the default profile remains.
        static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]{0,63}$"));
        if (name.match(text).hasMatch()) a.AssessProfile = text.toStdString();
    }
    a.AssessShown = ReadInt(s, "ASSESS", "Shown", a.AssessShown) == 1 ? 1 : 0;
    const QVariant thresholds = s.value(Key("STATISTICS", "Co2Thresholds"));
    // Separates a missing key, which keeps the defaults, from a stored empty string, which is how
    // Save records an empty list.
    if (thresholds.isValid()) {
        // Written by hand without quotes, "800,1000" reads as a list.
        const QString text = thresholds.typeId() == QMetaType::QStringList
                                 ? thresholds.toStringList().join(',')
                                 : thresholds.toString();
        // One usable level is enough to replace the defaults: "800,abc" gives just 800, while
        // "abc" alone leaves them in place.
        const std::vector<int> levels = ParseCo2Thresholds(text.toStdString());
        // An empty list is the user's choice; one with nothing usable keeps the defaults.
        if (!levels.empty() || text.trimmed().isEmpty()) a.Co2Thresholds = levels;
    }
    for (int i = 1; i <= kRecentFileCount; ++i) {
        // Comparing happens after ReadPath has made the path absolute, so two spellings that
        // resolve to the same text are listed once. Gaps in the numbering are skipped.
        const std::string path =
            ReadPath(s, QString("%1/Recent File List/File%2").arg(kAppKey).arg(i));
        if (!path.empty() &&
            std::find(a.recentFiles.begin(), a.recentFiles.end(), path) == a.recentFiles.end())
            a.recentFiles.push_back(path);
    }
    return a;
}

// Writes the whole AppSettings, so the caller should pass one that came from Load with its changes
// applied; a fresh one would overwrite stored values with defaults.
void SettingsStore::Save(const AppSettings& a) {
    if (!impl_->settings) return;
    QSettings& s = *impl_->settings;
    s.setValue(Key("WINSIZE", "Cx"), a.WindowWidth);
    s.setValue(Key("WINSIZE", "Cy"), a.WindowHeight);
    s.setValue(Key("READPARAM", "DevType"), a.DeviceType);
    s.setValue(Key("READPARAM", "ReadParamInterval"), a.ParameterReadInterval);
    s.setValue(Key("READPARAM", "EnAutoReadParam"), a.AutoReadParameters);
    s.setValue(Key("SELCOMM", "Comm"), a.PreferredPort);
    s.setValue(Key("RECORD", "TempUnit"), static_cast<int>(a.Unit));
    s.setValue(Key("RECORD", "MaxN"), a.MaxPoints);
    s.setValue(Key("RECORD", "DatRecFile"), QString::fromStdString(a.LastRecordFile));
    s.setValue(Key("TREND", "TrendPos"), a.TrendPosition);
    QStringList levels;
    for (int ppm : a.Co2Thresholds) levels << QString::number(ppm);
    // Stored as one string, which QSettings quotes because of the commas, so it comes back as a
    // string and not as a list.
    s.setValue(Key("STATISTICS", "Co2Thresholds"), levels.join(','));
    s.setValue(Key("STATISTICS", "MktActivationK"), a.MktActivationK);
    s.setValue(Key("STATISTICS", "PanelTab"), a.PanelTab);
    s.setValue(Key("ARCHIVE", "AddDownloads"), a.ArchiveDownloads ? 1 : 0);
    s.setValue(Key("AUTO", "Download"), a.AutoDownload ? 1 : 0);
    s.setValue(Key("AUTO", "Report"), a.AutoReport ? 1 : 0);
    s.setValue(Key("AUTO", "NamePattern"), QString::fromStdString(a.AutoNamePattern));
    s.setValue(Key("ASSESS", "Profile"), QString::fromStdString(a.AssessProfile));
    s.setValue(Key("ASSESS", "Shown"), a.AssessShown);
    // The old list goes first: if it had four files and the new one has two, File3 and File4 would
    // otherwise stay and reappear at the next Load.
    s.remove(QString("%1/Recent File List").arg(kAppKey));
    for (int i = 0; i < std::min<int>(kRecentFileCount, static_cast<int>(a.recentFiles.size()));
         ++i)
        s.setValue(QString("%1/Recent File List/File%2").arg(kAppKey).arg(i + 1),
                   QString::fromStdString(a.recentFiles[static_cast<std::size_t>(i)]));
    s.sync();
}

// Stores the port alone, under the key that Save uses for PreferredPort, leaving the other entries
// as they are.
void SettingsStore::SaveComm(int comm) {
    if (!impl_->settings) return;
    impl_->settings->setValue(Key("SELCOMM", "Comm"), std::max(1, comm));
    impl_->settings->sync();
}

// Hands the remembered pairs of COM number and port identity back to the table, as SaveComPort
// stored them.
void SettingsStore::LoadComPorts(PortNumberTable& table) const {
    if (!impl_->settings) return;
    QSettings& s = *impl_->settings;
    s.beginGroup(QString("%1/COMPORTS").arg(kAppKey));
    for (const QString& key : s.childKeys()) {
        if (!key.startsWith(kComPortPrefix)) continue;
        bool ok = false;
        // The digits after the prefix are the number: "COM7" gives 7, while "COMx" fails the
        // conversion and is skipped.
        const int number = key.mid(3).toInt(&ok);
        const QString identity = s.value(key).toString();
        if (ok && number <= kMaxComNumber && !identity.isEmpty())
            table.Restore(number, identity.toStdString());
    }
    s.endGroup();
}

// The number is part of the key and the identity is the value, so saving the same number again
// replaces its earlier identity.
void SettingsStore::SaveComPort(int number, const std::string& identity) {
    if (!impl_->settings) return;
    impl_->settings->setValue(QString("%1/COMPORTS/%2%3").arg(kAppKey, kComPortPrefix).arg(number),
                              QString::fromStdString(identity));
    impl_->settings->sync();
}

namespace {

// An adapter's name as a key: QSettings takes '/' and '\\' for groups, so they are escaped.
QString AdapterKey(const std::string& adapter) {
    // Both arguments go into one arg call, which replaces in a single pass. With chained calls the
    // "%2F" of an escaped slash could be taken for a place marker. An adapter "a/b" ends up under
    // LOGGERS/a%2Fb.
    return QString("%1/LOGGERS/%2")
        .arg(kAppKey, QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(adapter))));
}

}  // namespace

// An empty result covers an unknown adapter, a value that is not a string and an unusable settings
// file alike.
std::string SettingsStore::LoggerNameFor(const std::string& adapter) const {
    if (!impl_->settings || adapter.empty()) return {};
    const QVariant name = impl_->settings->value(AdapterKey(adapter));
    return name.typeId() == QMetaType::QString ? name.toString().toStdString() : std::string();
}

void SettingsStore::SaveLoggerName(const std::string& adapter, const std::string& logger) {
    // Without an adapter name the key would end at the LOGGERS group and belong to no adapter.
    if (!impl_->settings || adapter.empty()) return;
    impl_->settings->setValue(AdapterKey(adapter), QString::fromStdString(logger));
    impl_->settings->sync();
}

namespace {

// Each calibration a group of its own, named by its number, under the logger's escaped name.
QString CalibrationsGroup(const std::string& logger) {
    // Escaping keeps a slash in the logger's name from opening another group level;
    // CalibratedLoggers undoes it.
    return QString("%1/CALIBRATIONS/%2")
        .arg(kAppKey, QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(logger))));
}

// The key is relative to the group the caller has open. A missing value reads as empty text and is
// not reported.
std::string Text(const QSettings& s, const char* key) {
    const QVariant value = s.value(key);
    return value.typeId() == QMetaType::QString ? value.toString().toStdString() : std::string();
}

long long Number(const QSettings& s, const char* key, bool& ok) {
    bool read = false;
    const long long value = s.value(key).toString().toLongLong(&read);
    // Failures accumulate: ok can turn false here but never back to true, so the caller can read
    // several numbers and test once at the end. A missing number counts as a failure.
    ok = ok && read;
    return value;
}

}  // namespace

// Rebuilds each stored group into a Calibration and returns them in order of their numbers.
// Entries that cannot be rebuilt are left out and, if the caller passed a counter, counted there.
std::vector<Calibration> SettingsStore::Calibrations(const std::string& logger,
                                                     int* unreadable) const {
    std::vector<Calibration> calibrations;
    // Reset before the early return, so the caller's counter is defined even when nothing is read.
    if (unreadable) *unreadable = 0;
    if (!impl_->settings || logger.empty()) return calibrations;
    QSettings& s = *impl_->settings;
    s.beginGroup(CalibrationsGroup(logger));
    for (const QString& group : s.childGroups()) {
        s.beginGroup(group);
        bool ok = false;
        CalibrationColumns c;
        c.id = group.toLongLong(&ok);
        // The group's name is the calibration's number; a name such as "abc" or "0" makes the
        // entry unreadable.
        ok = ok && c.id > 0;
        c.logger = logger;
        c.channel = Text(s, "channel");
        c.calibrated = Number(s, "calibrated", ok);
        c.reference = Text(s, "reference");
        c.certificate = Text(s, "certificate");
        c.points = Text(s, "points");
        c.offset = Text(s, "offset");
        c.gain = Text(s, "gain");
        c.validFrom = Number(s, "valid_from", ok);
        c.due = Number(s, "due", ok);
        c.author = Text(s, "author");
        c.written = Number(s, "written", ok);
        // Closed before the entry is judged, so a bad entry leaves the group level right for the
        // next one.
        s.endGroup();
        Calibration calibration;
        if (ok && CalibrationOfColumns(c, calibration))
            calibrations.push_back(std::move(calibration));
        else if (unreadable)
            ++*unreadable;
    }
    s.endGroup();
    // Sorted as numbers, since group names compare as text, where "10" comes before "2".
    std::sort(calibrations.begin(), calibrations.end(),
              [](const Calibration& a, const Calibration& b) { return a.id < b.id; });
    return calibrations;
}

// Stores the calibration under a new number and writes that number into the caller's object before
// saving, so the id is set even if the final sync fails and false is returned.
bool SettingsStore::AddCalibration(const std::string& logger, Calibration& calibration) {
    if (!impl_->settings || logger.empty()) return false;
    QSettings& s = *impl_->settings;
    s.beginGroup(CalibrationsGroup(logger));
    long long last = 0;
    // Numbers are never given twice, not even those of entries that cannot be read.
    for (const QString& group : s.childGroups()) last = std::max(last, group.toLongLong());
    // With groups 1, 2 and 7 the new number is 8. A group name that is not a number converts to 0
    // and does not affect the maximum.
    calibration.id = last + 1;
    const CalibrationColumns c = ColumnsOfCalibration(calibration);
    s.beginGroup(QString::number(calibration.id));
    // The logger and the id are not stored as values, because the group path already holds both.
    // The key names here must match those read in Calibrations.
    s.setValue("channel", QString::fromStdString(c.channel));
    s.setValue("calibrated", QString::number(c.calibrated));
    s.setValue("reference", QString::fromStdString(c.reference));
    s.setValue("certificate", QString::fromStdString(c.certificate));
    s.setValue("points", QString::fromStdString(c.points));
    s.setValue("offset", QString::fromStdString(c.offset));
    s.setValue("gain", QString::fromStdString(c.gain));
    s.setValue("valid_from", QString::number(c.validFrom));
    s.setValue("due", QString::number(c.due));
    s.setValue("author", QString::fromStdString(c.author));
    s.setValue("written", QString::number(c.written));
    s.endGroup();
    s.endGroup();
    s.sync();
    // setValue reports no errors itself; a failed write shows only in the status after the sync.
    return s.status() == QSettings::NoError;
}

bool SettingsStore::RemoveCalibration(const std::string& logger, long long id) {
    if (!impl_->settings || logger.empty() || id <= 0) return false;
    QSettings& s = *impl_->settings;
    s.beginGroup(CalibrationsGroup(logger));
    // QSettings removes a missing key without complaint, so the lookup is what lets the caller
    // learn that there was no such calibration.
    const bool held = s.childGroups().contains(QString::number(id));
    if (held) s.remove(QString::number(id));
    // Comes before the early return, so the shared object is left without an open group on both
    // paths.
    s.endGroup();
    if (!held) return false;
    s.sync();
    return s.status() == QSettings::NoError;
}

// Groups exist in QSettings only through the keys in them, so a logger drops out of this list once
// its last calibration is removed. Entries that cannot be read still count.
std::vector<std::string> SettingsStore::CalibratedLoggers() const {
    std::vector<std::string> loggers;
    if (!impl_->settings) return loggers;
    QSettings& s = *impl_->settings;
    s.beginGroup(QString("%1/CALIBRATIONS").arg(kAppKey));
    for (const QString& group : s.childGroups())
        loggers.push_back(QUrl::fromPercentEncoding(group.toUtf8()).toStdString());
    s.endGroup();
    return loggers;
}

// Save does not write this section, so its entries stay as they were entered in the file.
MqttSettings SettingsStore::Mqtt() const {
    MqttSettings m;
    if (!impl_->settings) return m;
    const QSettings& s = *impl_->settings;
    auto text = [&](const char* key, std::size_t most) {
        const QVariant value = s.value(Key("MQTT", key));
        const QString read = value.typeId() == QMetaType::QString ? value.toString().trimmed() : "";
        // Text over the limit is dropped and not shortened, since a cut address or path would
        // point somewhere else.
        return read.size() <= static_cast<qsizetype>(most) ? read.toStdString() : std::string();
    };
    m.broker = text("Broker", 1024);
    if (m.broker.rfind("mqtt://", 0) != 0 && m.broker.rfind("mqtts://", 0) != 0) m.broker.clear();
    m.username = text("Username", 256);
    m.passwordFile = text("PasswordFile", kMaxStoredPath);
    m.caFile = text("CaFile", kMaxStoredPath);
    // A topic level of its own: no wildcard, no separator at either end.
    const std::string prefix = text("Prefix", 128);
    if (!prefix.empty() && prefix.find_first_of("+#") == std::string::npos &&
        prefix.front() != '/' && prefix.back() != '/')
        m.prefix = prefix;
    return m;
}

// Reads like Mqtt: each entry is checked by itself, and a bad one becomes empty without affecting
// the rest.
NotifySettings SettingsStore::Notify() const {
    NotifySettings n;
    if (!impl_->settings) return n;
    const QSettings& s = *impl_->settings;
    auto text = [&](const char* key, std::size_t most) {
        const QVariant value = s.value(Key("NOTIFY", key));
        const QString read = value.typeId() == QMetaType::QString ? value.toString().trimmed() : "";
        return read.size() <= static_cast<qsizetype>(most) ? read.toStdString() : std::string();
    };
    n.webhook = text("Webhook", 2048);
    if (n.webhook.rfind("http://", 0) != 0 && n.webhook.rfind("https://", 0) != 0)
        n.webhook.clear();
    n.smtp = text("Smtp", 1024);
    if (n.smtp.rfind("smtp://", 0) != 0 && n.smtp.rfind("smtps://", 0) != 0) n.smtp.clear();
    // An address is one line: a line break would start a header of its own.
    for (auto [key, field] : {std::pair{"From", &n.from}, std::pair{"To", &n.to}}) {
        *field = text(key, 320);
        // Breaks at the ends are already trimmed off, so this catches those inside the address and
        // discards it whole.
        if (field->find_first_of("\r\n") != std::string::npos) field->clear();
    }
    n.smtpUser = text("SmtpUser", 256);
    n.passwordFile = text("PasswordFile", kMaxStoredPath);
    // Only a stored 1 turns it on; a missing or unreadable entry means off.
    n.startTls = ReadInt(s, "NOTIFY", "StartTls", 0) == 1;
    return n;
}

// Computed anew and independent of the QSettings object, so it also names the file when that file
// was refused.
std::string SettingsStore::FilePath() const {
    return SettingsFilePath().toStdString();
}

}  // namespace kelvo

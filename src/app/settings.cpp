/*
 * Keeps the program's settings in a per-user INI file through one QSettings object. Load fills a
 * structure whose own defaults stand in for absent or unreadable numbers, and Save writes such a
 * structure back. The selected port and the table of port identities also have their own calls,
 * which write one entry without touching the rest. The saving calls end with a sync, so changes
 * reach the file at once.
 */
#include "settings.h"

#include <QSettings>
#include <QStringList>
#include <algorithm>

namespace kelvo {

namespace {

constexpr const char* kOrganisation = "Tarnwick";
constexpr const char* kApplication = "Kelvo_ENU";
constexpr const char* kAppKey = "KelvoTest Communication Tool";
constexpr int kMinMaxN = 14400;
constexpr const char* kComPortPrefix = "COM";

// Builds the path shared by reading and writing: "TREND" and "TrendPos" give the application key
// followed by /TREND/TrendPos.
QString Key(const char* section, const char* value) {
    return QString("%1/%2/%3").arg(kAppKey, section, value);
}

int ReadInt(const QSettings& s, const char* section, const char* value, int fallback) {
    const QVariant v = s.value(Key(section, value));
    bool ok = false;
    const int n = v.toInt(&ok);
    // Both an absent entry and text that is no whole number give the fallback; a stored 0 is kept
    // as 0.
    return v.isValid() && ok ? n : fallback;
}

}  // namespace

struct SettingsStore::Impl {
    // IniFormat gives a file on every platform, also on Windows, where the native format would use
    // the registry.
    QSettings settings{QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication};
};

SettingsStore::SettingsStore() : impl_(new Impl) {}
SettingsStore::~SettingsStore() { delete impl_; }

AppSettings SettingsStore::Load() const {
    const QSettings& s = impl_->settings;
    AppSettings a;
    a.Cx = ReadInt(s, "WINSIZE", "Cx", a.Cx);
    a.Cy = ReadInt(s, "WINSIZE", "Cy", a.Cy);
    a.ReadParamInterval = ReadInt(s, "READPARAM", "ReadParamInterval", a.ReadParamInterval);
    a.EnAutoReadParam = ReadInt(s, "READPARAM", "EnAutoReadParam", a.EnAutoReadParam);
    // Port numbers start at 1, so a stored 0 or -3 loads as 1.
    a.Comm = std::max(1, ReadInt(s, "SELCOMM", "Comm", a.Comm));
    a.TrendPos = ReadInt(s, "TREND", "TrendPos", a.TrendPos);
    a.TempUnit = ReadInt(s, "RECORD", "TempUnit", a.TempUnit);
    if (a.TempUnit != 0 && a.TempUnit != 1) a.TempUnit = 0;
    // Raises small values only: 5000 loads as 14400, 20000 stays.
    a.MaxN = std::max(kMinMaxN, ReadInt(s, "RECORD", "MaxN", a.MaxN));
    a.DatRecFile = s.value(Key("RECORD", "DatRecFile")).toString().toStdString();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString name = QString("File%1").arg(i);
        const QString path = s.value(QString("%1/Recent File List/%2").arg(kAppKey, name)).toString();
        // Gaps close up: with File1 and File3 stored, the list holds two entries.
        if (!path.isEmpty()) a.recentFiles.push_back(path.toStdString());
    }
    return a;
}

void SettingsStore::Save(const AppSettings& a) {
    QSettings& s = impl_->settings;
    s.setValue(Key("WINSIZE", "Cx"), a.Cx);
    s.setValue(Key("WINSIZE", "Cy"), a.Cy);
    s.setValue(Key("READPARAM", "DevType"), a.DevType);
    s.setValue(Key("READPARAM", "ReadParamInterval"), a.ReadParamInterval);
    s.setValue(Key("READPARAM", "EnAutoReadParam"), a.EnAutoReadParam);
    s.setValue(Key("SELCOMM", "Comm"), a.Comm);
    s.setValue(Key("RECORD", "TempUnit"), a.TempUnit);
    s.setValue(Key("RECORD", "MaxN"), a.MaxN);
    s.setValue(Key("RECORD", "DatRecFile"), QString::fromStdString(a.DatRecFile));
    s.setValue(Key("TREND", "TrendPos"), a.TrendPos);
    // Cleared first, because a shorter list overwrites only its own numbers. After four files and
    // then two, File3 and File4 would otherwise return at the next Load.
    s.remove(QString("%1/Recent File List").arg(kAppKey));
    for (int i = 0; i < std::min<int>(kRecentFileCount, static_cast<int>(a.recentFiles.size())); ++i)
        s.setValue(QString("%1/Recent File List/File%2").arg(kAppKey).arg(i + 1),
                   QString::fromStdString(a.recentFiles[static_cast<std::size_t>(i)]));
    s.sync();
}

void SettingsStore::SaveComm(int comm) {
    impl_->settings.setValue(Key("SELCOMM", "Comm"), std::max(1, comm));
    impl_->settings.sync();
}

void SettingsStore::LoadComPorts(PortNumberTable& table) const {
    QSettings& s = impl_->settings;
    // The group prefixes each key used on this shared object until endGroup(), so a return inside
    // the loop would misplace later reads and writes.
    s.beginGroup(QString("%1/COMPORTS").arg(kAppKey));
    for (const QString& key : s.childKeys()) {
        if (!key.startsWith(kComPortPrefix)) continue;
        bool ok = false;
        // The 3 is the length of the prefix and must change with it. "COM12" gives 12; "COMx"
        // fails the conversion and is skipped.
        const int number = key.mid(3).toInt(&ok);
        const QString identity = s.value(key).toString();
        if (ok && !identity.isEmpty()) table.Restore(number, identity.toStdString());
    }
    s.endGroup();
}

void SettingsStore::SaveComPort(int number, const std::string& identity) {
    // Must keep the layout LoadComPorts reads: number 12 is stored as COM12 in the COMPORTS group.
    impl_->settings.setValue(QString("%1/COMPORTS/%2%3").arg(kAppKey, kComPortPrefix).arg(number),
                             QString::fromStdString(identity));
    impl_->settings.sync();
}

std::string SettingsStore::FilePath() const { return impl_->settings.fileName().toStdString(); }

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include "core/calibration.h"
#include "core/record_set.h"
#include "core/units.h"
#include "link/serial/port_list.h"
#include "link/serial/port_numbers.h"

namespace kelvo {

inline constexpr int kRecentFileCount = 8;

// The values kept between runs, with their defaults.
inline constexpr const char* kDefaultAutoNamePattern = "{logger}_{first}_{last}.CRec";

struct AppSettings {
    int WindowWidth = 1000;
    int WindowHeight = 700;
    // Kept from load to save for the programs that share the file; nothing here uses them.
    int ParameterReadInterval = 1;
    int AutoReadParameters = 1;
    int DeviceType = kDevType;  // written only
    int PreferredPort = 1;      // the COM number last answered on
    int TrendPosition = 1;      // the record view's arrangement: 1 vertical, 0 horizontal
    // The record window's panel tab last chosen: 0 summary, 1 statistics, 2 CO2 levels, 3 health.
    int PanelTab = 0;
    TemperatureUnit Unit = Celsius;
    int MaxPoints = 432000;  // kept from load to save, at least 14400
    std::string LastRecordFile;
    std::vector<std::string> recentFiles;  // most recent first, at most 8
    // CO2 levels the statistics count the time above, besides the logger's alarm value.
    std::vector<int> Co2Thresholds = {1000, 1400};
    // The mean kinetic temperature's activation energy over the gas constant, in kelvin.
    double MktActivationK = 10000.0;
    // Whether every complete download also goes into the record archive.
    bool ArchiveDownloads = true;
    // Plug and go: a logger that appears is downloaded and saved without a dialog (off until
    // chosen), under this name in the record folder, with the PDF report beside it if asked.
    bool AutoDownload = false;
    std::string AutoNamePattern = kDefaultAutoNamePattern;
    bool AutoReport = false;
    // The assessment profile last chosen in the window, and the CLI's when none is given.
    std::string AssessProfile = "classroom";
    int AssessShown = 0;  // 1: the Assessment panel opens with the program
};

// "1000,1400" -> {1000, 1400}: levels of 1..65535 ppm, at most 16; nothing usable gives none.
std::vector<int> ParseCo2Thresholds(const std::string& text);
// For levels a person typed: the first part that is no level of 1 to 65535 ppm (blank parts
// between commas included), or "" when every part is one. More than the 16 levels kept is a
// fault too, given as the 17th.
std::string FirstInvalidCo2Threshold(const std::string& text);

// The per-user settings file (INI through QSettings) shared by the window and the CLI.
// Where the readings are published after a download (MQTT), as the user keeps it in the
// settings' [MQTT] group: Broker (mqtt:// or mqtts://), Username, PasswordFile (the password
// itself is never in the settings), CaFile, Prefix (Home Assistant's discovery prefix). Empty
// where not given or not of the right kind.
struct MqttSettings {
    std::string broker, username, passwordFile, caFile;
    std::string prefix = "homeassistant";
};

// Where alarms are told, as the settings' [NOTIFY] group keeps it: Webhook (its address may carry
// a token: it is never shown), Smtp (smtp:// or smtps://), From, To, SmtpUser, PasswordFile,
// StartTls (1: no mail without it). Empty where not given or not of the right kind.
struct NotifySettings {
    std::string webhook, smtp, from, to, smtpUser, passwordFile;
    bool startTls = false;
};

class SettingsStore : public PortNumberStore {
public:
    SettingsStore();
    ~SettingsStore() override;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Reads every value; missing or unreadable ones take their default, then the load rules.
    AppSettings Load() const;
    void Save(const AppSettings& settings);
    // The preferred port alone, written as soon as another port answers.
    void SaveComm(int comm);

    // COM numbers handed out before, back into the table.
    void LoadComPorts(PortNumberTable& table) const override;
    void SaveComPort(int number, const std::string& identity) override;

    // The logger name the user confirmed for an adapter (its /dev/serial/by-id name); empty
    // when none was.
    std::string LoggerNameFor(const std::string& adapter) const;
    void SaveLoggerName(const std::string& adapter, const std::string& logger);

    // The calibrations kept for a logger whose record files lie outside the archive, in the
    // order kept. Entries that cannot be read (a file edited by hand) are never applied: they are
    // counted in `unreadable` and left in the file.
    std::vector<Calibration> Calibrations(const std::string& logger,
                                          int* unreadable = nullptr) const;
    // Keeps one more, numbered after the others; false when the settings cannot be written.
    bool AddCalibration(const std::string& logger, Calibration& calibration);
    // Removes the one of that number; false when the logger has none such or the file cannot be
    // written.
    bool RemoveCalibration(const std::string& logger, long long id);
    MqttSettings Mqtt() const;
    NotifySettings Notify() const;
    // Every logger the settings keep calibrations for.
    std::vector<std::string> CalibratedLoggers() const;

    std::string FilePath() const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace kelvo

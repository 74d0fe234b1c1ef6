// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "assess/profile.h"
#include "cli_args.h"
#include "cli_output.h"

namespace kelvo::cli {

// Pairs a command's description and options with the function that runs it. The accessors below
// each return one such pair by const reference, so a caller can parse against `spec` before
// calling `run`.
struct Command {
    CommandSpec spec;
    int (*run)(const ParsedArgs& args);
};

const Command& InfoCommand();
const Command& SetTimeCommand();
const Command& SimulateCommand();
const Command& PortsCommand();
const Command& DownloadCommand();
const Command& ShowCommand();
const Command& ExportCommand();
const Command& StatsCommand();
const Command& ReportCommand();
const Command& AssessCommand();
const Command& HealthCommand();
const Command& AlarmsCommand();
const Command& PublishCommand();
const Command& NotifyCommand();
const Command& ProfilesCommand();
const Command& ArchiveCommand();
const Command& NoteCommand();
const Command& CalibrationCommand();
const Command& UdevRuleCommand();
const Command& WatchCommand();

// health --logger: the sensor health of a logger's span in the archive.
int RunArchiveHealth(const ParsedArgs& args, const Profile& profile, const OutputChoice& choice);

// The records of --logger between --from and --to (as --calibrated asks), for `command`;
// kExitOk, or the exit code after saying why not.
int LoadArchiveSpan(const ParsedArgs& args, const char* command, DisplaySampleSet& samples,
                    std::string& logger);

// alarms --logger: the alarms of a logger's span in the archive.
int RunArchiveAlarms(const ParsedArgs& args, const Profile& profile, const OutputChoice& choice);

// report --archive: the rooms of a building, ranked, and each room's report.
int RunBuildingReport(const ParsedArgs& args);

}  // namespace kelvo::cli

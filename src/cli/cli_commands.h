// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli_args.h"

namespace kelvo::cli {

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
const Command& ProfilesCommand();
const Command& ArchiveCommand();
const Command& UdevRuleCommand();
const Command& WatchCommand();

// report --archive: the rooms of a building, ranked, and each room's report.
int RunBuildingReport(const ParsedArgs& args);

}  // namespace kelvo::cli

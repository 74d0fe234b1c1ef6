// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/record_archive.h"
#include "cli_commands.h"
#include "cli_output.h"
#include "core/about.h"

namespace {

using kelvo::cli::Command;

const Command* const kCommands[] = {
    &kelvo::cli::PortsCommand(),       &kelvo::cli::InfoCommand(),
    &kelvo::cli::DownloadCommand(),    &kelvo::cli::SetTimeCommand(),
    &kelvo::cli::ShowCommand(),        &kelvo::cli::ExportCommand(),
    &kelvo::cli::StatsCommand(),       &kelvo::cli::ReportCommand(),
    &kelvo::cli::AssessCommand(),      &kelvo::cli::HealthCommand(),
    &kelvo::cli::AlarmsCommand(),      &kelvo::cli::PublishCommand(),
    &kelvo::cli::NotifyCommand(),      &kelvo::cli::ProfilesCommand(),
    &kelvo::cli::SimulateCommand(),    &kelvo::cli::UdevRuleCommand(),
    &kelvo::cli::ArchiveCommand(),     &kelvo::cli::NoteCommand(),
    &kelvo::cli::CalibrationCommand(), &kelvo::cli::WatchCommand(),
};

void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: kelvo-cli COMMAND [options]\n\ncommands:\n");
    for (const Command* c : kCommands) {
        std::fprintf(to, "  %-10s %s\n", c->spec.name,
                     kelvo::cli::Wrap(kelvo::cli::FirstSentence(c->spec), 13, 79).c_str());
    }
    std::fprintf(to,
                 "\n'kelvo-cli COMMAND --help' describes a command's options;\n"
                 "'kelvo-cli --version' prints the version.\n\n%s\n",
                 kelvo::about::kReportProblems);
}

// A server named on the command line shows in the process list: once the arguments are read,
// the password in them is masked where the system shows them.
void MaskPasswordsInArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t equals =
            argument.rfind("--", 0) == 0 ? argument.find('=') : argument.npos;
        const std::string value = equals == argument.npos ? argument : argument.substr(equals + 1);
        if (!kelvo::IsServerLocation(value)) continue;
        const std::string shown = kelvo::ShownLocation(value);
        if (shown == value) continue;
        const std::string masked =
            (equals == argument.npos ? std::string() : argument.substr(0, equals + 1)) + shown;
        // Never longer than the original: the mask is shorter than most passwords, and a longer
        // one is cut rather than written past the argument's end.
        const std::size_t length = std::strlen(argv[i]);
        std::memset(argv[i], 0, length);
        std::memcpy(argv[i], masked.data(), std::min(masked.size(), length));
    }
}

// Whatever a command printed must have reached standard output: a full disk or a closed pipe is
// a failure, said, and never exit status 0.
int StandardOutputChecked(const char* command, int code) {
    if (kelvo::cli::StandardOutputFailureSaid()) return code == 0 ? kelvo::cli::kExitFailure : code;
    const int checked = kelvo::cli::FinishStandardOutput(command);
    return code == kelvo::cli::kExitOk ? checked : code;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kelvo::cli;
    std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a failed write to report, not a death
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return StandardOutputChecked("", kExitOk);
    }
    if (name == "--version" || name == "-V") {
        std::fputs(kelvo::about::VersionText("kelvo-cli", KELVO_VERSION).c_str(), stdout);
        return StandardOutputChecked("", kExitOk);
    }
    for (const Command* command : kCommands) {
        if (name != command->spec.name) continue;
        ParsedArgs args;
        std::string error;
        switch (ParseArgs(command->spec, argc, argv, 2, args, error)) {
            case ParseOutcome::Help:
                std::fputs(CommandHelp(command->spec).c_str(), stdout);
                return StandardOutputChecked(command->spec.name, kExitOk);
            case ParseOutcome::Usage:
                Say("kelvo-cli %s: %s\n%s", command->spec.name, error.c_str(),
                    UsageLines(command->spec).c_str());
                return kExitUsage;
            case ParseOutcome::Ok:
                MaskPasswordsInArguments(argc, argv);
                return StandardOutputChecked(command->spec.name, command->run(args));
        }
    }
    Say("kelvo-cli: unknown command '%s'\n", name.c_str());
    PrintUsage(stderr);
    return kExitUsage;
}

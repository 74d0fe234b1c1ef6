#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli_commands.h"

namespace {

using kelvo::cli::Command;

const Command* const kCommands[] = {
    &kelvo::cli::PortsCommand(),    &kelvo::cli::InfoCommand(),    &kelvo::cli::DownloadCommand(),
    &kelvo::cli::SetTimeCommand(),  &kelvo::cli::ShowCommand(),    &kelvo::cli::ExportCommand(),
    &kelvo::cli::StatsCommand(),    &kelvo::cli::ReportCommand(),  &kelvo::cli::SimulateCommand(),
    &kelvo::cli::UdevRuleCommand(), &kelvo::cli::ArchiveCommand(), &kelvo::cli::WatchCommand(),
};

void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: kelvo-cli COMMAND [options]\n\ncommands:\n");
    for (const Command* c : kCommands) {
        std::string summary = c->spec.summary;
        summary = summary.substr(0, summary.find('\n'));
        std::fprintf(to, "  %-10s %s\n", c->spec.name, summary.c_str());
    }
    std::fprintf(to,
                 "\n'kelvo-cli COMMAND --help' describes a command's options;\n"
                 "'kelvo-cli --version' prints the version.\n");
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
        return kExitOk;
    }
    if (name == "--version" || name == "-V") {
        std::printf("kelvo-cli %s\n", KELVO_VERSION);
        return kExitOk;
    }
    for (const Command* command : kCommands) {
        if (name != command->spec.name) continue;
        ParsedArgs args;
        std::string error;
        switch (ParseArgs(command->spec, argc, argv, 2, args, error)) {
            case ParseOutcome::Help:
                std::fputs(CommandHelp(command->spec).c_str(), stdout);
                return kExitOk;
            case ParseOutcome::Usage:
                std::fprintf(stderr, "kelvo-cli %s: %s\n%s", command->spec.name, error.c_str(),
                             UsageLines(command->spec).c_str());
                return kExitUsage;
            case ParseOutcome::Ok:
                return command->run(args);
        }
    }
    std::fprintf(stderr, "kelvo-cli: unknown command '%s'\n", name.c_str());
    PrintUsage(stderr);
    return kExitUsage;
}

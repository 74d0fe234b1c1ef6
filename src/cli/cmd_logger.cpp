// Commands that talk to a logger or list ports: info, set-time, ports.
#include <cstdio>

#include "cli_commands.h"
#include "cli_session.h"
#include "tables/record_tables.h"

namespace kelvo::cli {

namespace {

const OptionSpec kPortOption{"port", "DEV|COMn",
                             "the logger's port; without it the last port that answered is tried,\n"
                             "                          then every serial port"};

int RunInfo(const ParsedArgs& args) {
    CliSession session(args.Value("port"));
    if (!session.Connect()) return kExitFailure;
    // The summary's own cell formats, so the CLI and the record view say the same.
    SummaryTexts texts;
    CTestCtrl().FormatSummary(texts, &session.Info());
    std::printf("Total Records: %s\nRecord Interval: %s\nCO2 AlarmV: %s\n", texts.totalText.c_str(),
                texts.intervalText.c_str(), texts.alarmValueText.c_str());
    return kExitOk;
}

int RunSetTime(const ParsedArgs& args) {
    CliSession session(args.Value("port"));
    if (!session.Connect()) return kExitFailure;
    return SetClockAndReport(session.Port(), session.Prompts(), session.LastLinkResult())
               ? kExitOk
               : kExitFailure;
}

int RunPorts(const ParsedArgs& args) {
    const auto& named = args.Values("port");
    CliSession session(named.empty() ? std::string() : named.front());
    PortList list;
    session.ListPorts(list);
    for (const SSerInfo& port : list) {
        std::printf("COM%-3d  %-28s  %-3s  %s\n", port.portNumber, port.devicePath.c_str(),
                    port.isUsb ? "USB" : "-", port.description.c_str());
    }
    if (list.empty()) std::fprintf(stderr, "No serial port was found.\n");
    return kExitOk;
}

}  // namespace

const Command& InfoCommand() {
    static const Command command{
        {"info",
         "Reads the logger's record count, record interval and CO2 alarm value.",
         {kPortOption}},
        RunInfo};
    return command;
}

const Command& SetTimeCommand() {
    static const Command command{
        {"set-time", "Sets the logger's clock to this computer's local time.", {kPortOption}},
        RunSetTime};
    return command;
}

const Command& PortsCommand() {
    static const Command command{
        {"ports",
         "Lists the serial ports: COM number, device, USB or not, description. Devices named in\n"
         "KELVO_PORTS (colon-separated) or with --port join the list.",
         {{"port", "DEV", "a device to list as well"}}},
        RunPorts};
    return command;
}

}  // namespace kelvo::cli

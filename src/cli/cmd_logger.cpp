// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Commands that talk to a logger or list ports: info, set-time, ports.
#include <cstdio>

#include "archive/record_archive.h"
#include "core/clock_zone.h"
#include "settings/settings.h"

#include "cli_commands.h"
#include "cli_output.h"
#include "cli_session.h"
#include "tables/record_tables.h"

namespace kelvo::cli {

namespace {

// Serves three commands: reading a logger's state, setting its clock, and listing serial ports.
// The first two connect through a session before they use the logger; listing uses a session only
// to enumerate ports and connects to none. Results become rows of named fields for the
// machine-readable forms, or are printed directly as text for the table. Setting the clock also
// records its offset in the archive.
const OptionSpec kPortOption{"port", "DEV|COMn",
                             "the logger's port; without it the last port that answered is tried,\n"
                             "                          then every serial port"};

// Writes rows in a machine-readable form; the table form is the caller's.
void WriteRows(const OutputChoice& choice, const std::vector<OutputRow>& rows,
               const std::vector<std::pair<std::string, std::string>>& tags) {
    // The calls below pass stdout first and so reach the shared overload that writes to a stream,
    // not this function again. Tags matter to the line-protocol form alone.
    switch (choice.format) {
        case OutputForm::Csv:
            WriteRows(stdout, OutputForm::Csv, rows);
            break;
        case OutputForm::Json:
            // A single row is printed as a bare object, which suits a command with one result;
            // callers that need a list for one row must not come through here.
            if (rows.size() == 1)
                std::printf("%s\n", JsonObject(rows.front()).c_str());
            else
                WriteRows(stdout, OutputForm::Json, rows);
            break;
        case OutputForm::Ndjson:
            WriteRows(stdout, OutputForm::Ndjson, rows);
            break;
        case OutputForm::Influx:
            WriteRows(stdout, OutputForm::Influx, rows, tags);
            break;
        default:  // the table, printed by the caller
            break;
    }
}

int RunInfo(const ParsedArgs& args) {
    OutputChoice choice;
    // The form is settled before connecting, so a wrong --format ends the command without touching
    // a port.
    if (!ChooseOutput(args, "info", kAllFormats, choice)) return kExitUsage;
    CliSession session(args.Value("port"));
    if (!session.Connect()) return kExitFailure;
    if (choice.format != OutputForm::Table) {
        const DeviceInfo& info = session.Info();
        // No time of its own: a line-protocol point gets the time of its arrival.
        WriteRows(choice,
                  {{TextField("port", session.PortName()),
                    IntegerField("total_records", info.recordCount),
                    IntegerField("record_interval_s", info.recordIntervalS),
                    IntegerField("co2_alarm_ppm", info.co2AlarmPpm)}},
                  {{"logger", session.PortName()}});
        return kExitOk;
    }
    // The summary's own cell formats, so the CLI and the record view say the same.
    SummaryTexts texts;
    FormatSummary(texts, &session.Info());
    std::printf("Total Records: %s\nRecord Interval: %s\nCO2 AlarmV: %s\n", texts.totalText.c_str(),
                texts.intervalText.c_str(), texts.alarmValueText.c_str());
    return kExitOk;
}

// Succeeds once the clock is set. A failure to record the offset is said but leaves the status
// alone, since the logger's clock has already been changed.
int RunSetTime(const ParsedArgs& args) {
    CliSession session(args.Value("port"));
    if (!session.Connect()) return kExitFailure;
    const auto clock = session.SetClock();
    if (!clock) return kExitFailure;
    // Taken from the result of setting the clock, not worked out again, so the recorded offset is
    // the one that setting reported.
    const int offset = clock->utcOffset;
    // The clock now keeps this offset: the archive places the logger's times with it.
    const std::string logger = args.Value("logger", ArchiveLoggerName(session.DevicePath(), ""));
    // With no name to file it under, or with archiving switched off in the settings, the offset is
    // not recorded and the command still succeeds.
    if (logger.empty() || !SettingsStore().Load().ArchiveDownloads) return kExitOk;
    if (const Result kept = RecordClockOffset(ArchiveLocation(), logger, offset); !kept)
        Say("The clock's offset %s could not be recorded for '%s': %s\n",
            OffsetText(offset).c_str(), logger.c_str(), kept.Reason().c_str());
    else
        std::printf("The clock keeps the offset %s: recorded for '%s' in the archive\n",
                    OffsetText(offset).c_str(), WithControlsEscaped(logger).c_str());
    return kExitOk;
}

int RunPorts(const ParsedArgs& args) {
    OutputChoice choice;
    // Ports have no readings, so no line-protocol form.
    if (!ChooseOutput(args, "ports",
                      {OutputForm::Table, OutputForm::Csv, OutputForm::Json, OutputForm::Ndjson},
                      choice))
        return kExitUsage;
    const auto& named = args.Values("port");
    // Only the first --port counts. The test for an empty list must stay, as front() on an empty
    // vector is undefined.
    CliSession session(named.empty() ? std::string() : named.front());
    PortList list;
    // No Connect comes before this, so ports without a logger behind them are listed too.
    session.ListPorts(list);
    if (choice.format != OutputForm::Table) {
        std::vector<OutputRow> rows;
        for (const SerialPortInfo& port : list)
            rows.push_back({TextField("port", port.portName), TextField("device", port.devicePath),
                            BoolField("usb", port.isUsb != 0),
                            TextField("description", port.description)});
        // Goes past the local WriteRows, which would turn a single port into a bare object; a
        // reader of this list gets the same shape for one port as for many.
        if (choice.format == OutputForm::Json)
            WriteRows(stdout, OutputForm::Json, rows);  // a list, even of one
        else
            WriteRows(choice, rows, {});
        return kExitOk;
    }
    for (const SerialPortInfo& port : list) {
        // The number is padded to three places, so COM4 and COM12 leave the device column aligned.
        std::printf("COM%-3d  %-28s  %-3s  %s\n", port.portNumber, port.devicePath.c_str(),
                    port.isUsb ? "USB" : "-", port.description.c_str());
    }
    // Said for the table form only, as the other forms have returned by now. Finding no port is
    // still a success.
    if (list.empty()) Say("No serial port was found.\n");
    return kExitOk;
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid;
// the two functions below work the same way.
const Command& InfoCommand() {
    static const Command command{
        {"info",
         "Reads the logger's record count, record interval and CO2 alarm value.\n"
         "usage: kelvo-cli info [--port DEV|COMn] [--format table|csv|json|ndjson|influx]\n"
         "                      [--tz ZONE]",
         {kPortOption, FormatOption("table|csv|json|ndjson|influx"), kTzOption}},
        RunInfo};
    return command;
}

const Command& SetTimeCommand() {
    static const Command command{
        {"set-time",
         "Sets the logger's clock to this computer's local time, and records the computer's\n"
         "offset from UTC with the logger in the archive: its clock keeps that offset.",
         {kPortOption,
          {"logger", "NAME",
           "the logger's name in the archive (default: its adapter's /dev/serial/by-id name)"}}},
        RunSetTime};
    return command;
}

// Describes its own port option instead of using kPortOption, because here the option adds a
// device to the list and does not choose the one to talk to.
const Command& PortsCommand() {
    static const Command command{
        {"ports",
         "Lists the serial ports: COM number, device, USB or not, description. Devices named in\n"
         "KELVO_PORTS (colon-separated) or with --port join the list.\n"
         "usage: kelvo-cli ports [--port DEV] [--format table|csv|json|ndjson]",
         {{"port", "DEV", "a device to list as well"}, FormatOption("table|csv|json|ndjson")}},
        RunPorts};
    return command;
}

}  // namespace kelvo::cli

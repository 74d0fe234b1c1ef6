// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// kelvo-cli simulate: a logger on a pseudo-terminal, for tests, benchmarks and the demo.
#include <cstdio>

#include "cli_commands.h"
#include "cli_output.h"
#include "link/simulator/simulated_logger.h"
#include "link/simulator/simulator_pty.h"

namespace kelvo::cli {

namespace {

// Turns the command line into simulator options and hands them to ServeSimulatedLogger, whose
// result becomes the exit code. RunSimulate starts from the defaults in SimOptions and overwrites
// only what the user gave. Numbers are checked first, then the start time, then the faults, and
// the first bad value ends the run with kExitUsage before anything is served. SimulateCommand ties
// this handler to its name and help text.
constexpr long long kMaxU16 = 65535;
constexpr long long kMaxBaud = 4000000;

// An absent option counts as success and leaves value untouched, so the caller must put the
// default there first. Both bounds are inclusive: with low 1, "--interval 0" is refused and 1 is
// accepted.
bool ReadNumber(const ParsedArgs& args, const char* name, long long low, long long high,
                long long& value) {
    if (!args.Has(name)) return true;
    if (ParseInt(args.Value(name), low, high, value)) return true;
    Say("kelvo-cli simulate: --%s must be a whole number from %lld to %lld\n", name, low, high);
    return false;
}

int RunSimulate(const ParsedArgs& args) {
    SimOptions options;
    // Wide copies, since ReadNumber writes through a long long reference; they carry the defaults
    // for options not given.
    long long records = options.records, alarm = options.alarmPpm, interval = options.intervalS;
    long long seed = static_cast<long long>(options.seed), baud = options.baud;
    // The || chain stops at the first failure, so only one message is printed.
    if (!ReadNumber(args, "records", 0, kSimMaxRecords, records) ||
        !ReadNumber(args, "alarm", 0, kMaxU16, alarm) ||
        !ReadNumber(args, "interval", 1, kMaxU16, interval) ||
        !ReadNumber(args, "seed", 0, 1LL << 62, seed) ||
        !ReadNumber(args, "baud", 0, kMaxBaud, baud))
        return kExitUsage;
    // Narrowing waits until every range check has passed; baud, for one, is at most 4000000 and
    // fits an int.
    options.records = static_cast<int>(records);
    options.alarmPpm = static_cast<int>(alarm);
    options.intervalS = static_cast<int>(interval);
    options.seed = static_cast<std::uint64_t>(seed);
    options.baud = static_cast<int>(baud);
    if (args.Has("start") && !ParseCalendarTime(args.Value("start"), options.startTime)) {
        Say("kelvo-cli simulate: --start must be \"YYYY-MM-DD HH:MM:SS\" in 2000..2099\n");
        return kExitUsage;
    }
    // --fault may be repeated, and each one parsed is added to the list.
    for (const auto& text : args.Values("fault")) {
        SimFault fault{};
        if (!ParseSimFault(text, fault)) {
            Say("kelvo-cli simulate: unknown fault '%s'\n", text.c_str());
            return kExitUsage;
        }
        options.faults.push_back(fault);
    }
    SimServeOptions serve;
    serve.linkPath = args.Value("link");
    serve.verbose = args.Has("verbose");
    return ServeSimulatedLogger(options, serve, stdout, stderr);
}

}  // namespace

const Command& SimulateCommand() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The defaults quoted in the help are plain text: change them together with SimOptions.
    static const Command command{
        {"simulate",
         "Serves a simulated logger on a pseudo-terminal until interrupted. The device path is\n"
         "printed as the first line.",
         {
             {"records", "N", "records the logger holds, 0..65535 (default 300)"},
             {"alarm", "PPM", "CO2 alarm value (default 1000)"},
             {"interval", "S", "record interval in seconds (default 60)"},
             {"start", "\"YYYY-MM-DD HH:MM:SS\"",
              "time of the first record (default 2026-01-05 08:00:00)"},
             {"seed", "K", "seed of the readings (default 1)"},
             {"baud", "B", "pace replies like a line at B baud; 0 = unpaced (default 115200)"},
             {"link", "PATH", "also reach the device through this symbolic link"},
             {"fault", "F",
              "inject a fault, repeatable: crc-once@I crc-always@I silent@I short@I\n"
              "                          garbage hangup@K silent-info hangup-info\n"
              "                          (I: a record number from 0: the block of 15 that holds\n"
              "                          it is hit; K: blocks served before the hang-up)"},
             {"verbose", nullptr, "log each request to stderr"},
         }},
        RunSimulate};
    return command;
}

}  // namespace kelvo::cli

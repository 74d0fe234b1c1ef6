// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "assess/assessment.h"
#include "cli_args.h"
#include "cli_output.h"

namespace kelvo::cli {

extern const OptionSpec kProfileOption;
extern const OptionSpec kRowsOption;
extern const OptionSpec kSkipFlaggedOption;

// What `assess` and `archive assess` were asked: the profile read, the form, the rows.
struct AssessChoice {
    Profile profile;
    OutputForm format = OutputForm::Table;
    std::string rows = "figures";
    bool skipFlagged = false;  // leave out the records the sensor health flags, and say so
};
// Reads --profile, --format and --rows; false after saying what is wrong, with the exit code.
bool ChooseAssessment(const ParsedArgs& args, const char* command, AssessChoice& choice,
                      int& exitCode);
// Assesses the records and writes the result; the exit code (1 when standard output failed).
// The exit status of a profile that could not be had: a name no profile has is a bad value (a
// usage error), a file that cannot be read or holds a mistake a failure.
int ProfileFaultExitCode(const std::string& nameOrPath);
// The profile --profile names, else the one last chosen in the window; false after saying why
// not, with the exit code in `exitCode`.
bool ChosenProfile(const ParsedArgs& args, const char* command, Profile& profile, int& exitCode);
int WriteAssessment(const AssessChoice& choice, const DisplaySampleSet& samples, bool userWindow);

}  // namespace kelvo::cli

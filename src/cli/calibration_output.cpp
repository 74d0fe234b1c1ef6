// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "calibration_output.h"

#include "cli_output.h"
#include "settings/settings.h"

namespace kelvo::cli {

// Corrects the readings of a file by the calibrations kept in the settings, and reports on them.
// CalibrateFileSamples gets the list from FileCalibrations, applies it and has SayCalibrations
// tell what was used, while CalibrationRow lays out a single calibration as output. An empty
// `calibrated` after a true return means that no correction was asked for.
const OptionSpec kCalibrationOption{
    "calibration", "NAME",
    "correct the readings by the calibrations kept for logger NAME (calibration add --settings); "
    "the raw values are kept beside them"};
const OptionSpec kCalibratedOption{
    "calibrated", nullptr,
    "correct the readings by the logger's calibrations in the archive; the raw values are kept "
    "beside them"};

// False is kept for a logger with no calibration at all. Unreadable ones are reported but do not
// stop the command, so the result can be true with an empty list: 0 readable and 2 unreadable give
// true.
bool FileCalibrations(const ParsedArgs& args, const char* command,
                      std::vector<Calibration>& calibrations) {
    calibrations.clear();
    if (!args.Has("calibration")) return true;
    const std::string logger = args.Value("calibration");
    int unreadable = 0;
    calibrations = SettingsStore().Calibrations(logger, &unreadable);
    if (unreadable)
        Say("kelvo-cli %s: %d calibration(s) kept for '%s' cannot be read and are not applied\n",
            command, unreadable, logger.c_str());
    if (calibrations.empty() && !unreadable) {
        Say("kelvo-cli %s: no calibration is kept for logger '%s' (calibration add --settings "
            "--logger NAME keeps one)\n",
            command, logger.c_str());
        return false;
    }
    return true;
}

bool CalibrateFileSamples(const ParsedArgs& args, const char* command,
                          const DisplaySampleSet& samples,
                          std::optional<CalibratedSamples>& calibrated) {
    calibrated.reset();
    std::vector<Calibration> calibrations;
    if (!FileCalibrations(args, command, calibrations)) return false;
    // FileCalibrations also returns true when the option is absent. Without this test the empty
    // list would be applied and reported as if it had been asked for.
    if (!args.Has("calibration")) return true;
    calibrated = ApplyCalibrations(samples, calibrations);
    SayCalibrations(command, args.Value("calibration"), &*calibrated, calibrations);
    return true;
}

// With `applied` null only overdue calibrations are reported. These are looked for in the whole
// list, so one that touched none of the records can still be named.
void SayCalibrations(const char* command, const std::string& logger,
                     const CalibratedSamples* applied, const std::vector<Calibration>& all) {
    if (applied) {
        if (applied->Any())
            for (const AppliedCalibration& a : applied->applied)
                Say("kelvo-cli %s: %s (%zu records)\n", command, AppliedText(a.calibration).c_str(),
                    a.samples);
        else
            Say("kelvo-cli %s: no calibration of '%s' is valid at these records' times; the "
                "readings are raw\n",
                command, logger.c_str());
    }
    for (const Calibration* c : OverdueCalibrations(all, ComputerToday()))
        Say("kelvo-cli %s: %s: %s\n", command, logger.c_str(), OverdueText(*c).c_str());
}

OutputRow CalibrationRow(const std::string& logger, const Calibration& c, std::uint32_t today) {
    // A due date of 0 means none was set and is never overdue. The comparison is strict, so a
    // calibration due today is not overdue until tomorrow.
    const bool overdue = c.due != 0 && c.due < today;
    return {IntegerField("id", c.id),
            TextField("logger", logger),
            TextField("channel", CalibratedChannelKey(c.channel)),
            TextField("calibrated", c.calibrated ? DayText(c.calibrated) : std::string()),
            NumberField("offset", CalibrationNumber(c.offset)),
            NumberField("gain", CalibrationNumber(c.gain)),
            TimeField("valid_from", c.validFrom),
            TextField("due", c.due ? DayText(c.due) : std::string()),
            BoolField("overdue", overdue),
            TextField("reference", c.reference),
            TextField("certificate", c.certificate),
            TextField("points", PointsText(c.points)),
            TextField("author", c.author)};
}

}  // namespace kelvo::cli

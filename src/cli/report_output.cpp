// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "report_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli_output.h"
#include "settings/locale_conventions.h"

namespace kelvo::cli {

// The values are matched exactly, so "A4" is refused. `form.paper` is set before the language is
// checked, so after a false return the form may be half filled.
bool ReadReportForm(const ParsedArgs& args, const char* command, ReportForm& form) {
    const std::string paper = args.Value("page", LocaleUsesLetterPaper() ? "letter" : "a4");
    if (paper != "a4" && paper != "letter") {
        Say("kelvo-cli %s: --page is a4 or letter\n", command);
        return false;
    }
    form.paper = paper == "letter" ? PaperSize::Letter : PaperSize::A4;
    form.language = args.Value("lang", "en");
    if (form.language != "en" && form.language != "de") {
        Say("kelvo-cli %s: --lang is en or de\n", command);
        return false;
    }
    return true;
}

int WriteReportOutput(const ParsedArgs& args, const std::string& output,
                      const std::function<Result(const ReportModule&, const std::string&)>& write) {
    const bool toStdout = output == "-";
    // Refused before a folder is made or the module is loaded, so this usage error costs no work.
    if (toStdout && RefuseTerminalForBinary("report", "a PDF")) return kExitUsage;
    // Declared outside the branches because the PDF in it is still needed for the copy to standard
    // output near the end.
    TemporaryFolder scratch;
    if (toStdout && !scratch.Make()) {
        Say("kelvo-cli report: no temporary file: %s\n", std::strerror(errno));
        return kExitFailure;
    }
    const std::string target = toStdout ? scratch.Path() + "/report.pdf" : output;
    const ReportModule* module = nullptr;
    Result written = LoadReportModule(module);
    if (written) {
        // The write's result replaces the load's, so one check below covers both failures. The
        // module is released whether or not the write succeeded.
        written = write(*module, target);
        module->release();
    }
    if (written && toStdout && !CopyToStandardOutput(target)) return kExitFailure;  // said
    if (!written) {
        // Names the output as the user gave it, not the scratch path.
        SayFault("report", output, "report failed", written.Reason());
        return kExitFailure;
    }
    // Left out for "-", where the line would be mixed into the PDF's own bytes.
    if (!toStdout && args.Has("verbose")) std::printf("%s\n", WithControlsEscaped(output).c_str());
    return kExitOk;
}

}  // namespace kelvo::cli

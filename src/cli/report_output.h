// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>

#include "cli_args.h"
#include "report/report_module.h"

namespace kelvo::cli {

// --page and --lang of the reports `command` writes; false after saying what is wrong (a usage
// error).
struct ReportForm {
    PaperSize paper = PaperSize::A4;
    std::string language = "en";
};
bool ReadReportForm(const ParsedArgs& args, const char* command, ReportForm& form);

// Writes a PDF through the report module to `output` ("-": standard output, through a file of its
// own, as a PDF is written whole, and never to a terminal). The exit code, after saying any fault;
// -v names the file written.
int WriteReportOutput(const ParsedArgs& args, const std::string& output,
                      const std::function<Result(const ReportModule&, const std::string&)>& write);

}  // namespace kelvo::cli

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "report.h"
#include "tables/display_samples.h"

// The report for a program that draws only now and then: kelvo-cli opens the module that holds it
// (kelvo-report.so, with the GUI libraries it needs) at its first report, so that no other
// command loads them.
namespace kelvo {

struct ReportModule {
    // WriteReportPdf of BuildRecordReport.
    Result (*writePdf)(const DisplaySampleSet& set, const ReportRequest& request, PaperSize paper,
                       const std::string& path);
    // WriteReportBeside.
    Result (*writeBeside)(const DisplaySampleSet& set, const std::string& recordPath,
                          const ReportRequest& request, PaperSize paper, std::string& pdfPath);
    // WriteBuildingReportPdf of BuildBuildingReport.
    Result (*writeBuildingPdf)(const std::vector<BuildingRoom>& rooms,
                               const BuildingRequest& request, PaperSize paper,
                               const std::string& path);
    // Ends the GUI application the reports made, with what it holds (fonts); the next report
    // makes a new one. Call it when no more reports are coming.
    void (*release)();
};

// The module beside the program (the build tree), else in the folder it was installed to. Opened
// once per process; a failure says why.
Result LoadReportModule(const ReportModule*& module);

}  // namespace kelvo

// The module's one entry point.
extern "C" const kelvo::ReportModule* kelvo_report_module();

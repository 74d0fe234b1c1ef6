// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>
#include <cstdint>
#include <optional>
#include <string>

#include "report/report.h"

namespace kelvo {

class RecordView;
class RecordViewHost;

// The file dialog's filter for a PDF report, in the window's language.
std::string ReportFileFilter();

// File › Export… and File › Export Report…, and the report Print… draws: made of what the record
// view shows (its unit, filter, CO2 levels, curves and time window), asked and told through the
// host's prompts.
class RecordExports {
    Q_DECLARE_TR_FUNCTIONS(kelvo::RecordExports)

public:
    explicit RecordExports(RecordViewHost& host) : host_(host) {}

    void Export(const RecordView& view);
    void ExportReport(const RecordView& view);
    // The report of the records shown, of the window's only when asked and one is selected.
    RecordReport BuildReport(const RecordView& view, bool windowOnly = false) const;
    // The workbook or text file last written for the records shown; empty once others show.
    std::string ExportPath(const RecordView& view) const;
    // With a profile, the report adds the assessment by it.
    void SetProfile(std::optional<Profile> profile) { profile_ = std::move(profile); }
    // Every record, or only the window's when one is selected and the user says so; false when
    // the user cancelled. `what` ("Export", "Print") is translated in this class's context.
    bool ChooseScope(const RecordView& view, const char* what, bool& windowOnly);

private:
    RecordViewHost& host_;
    std::string exportPath_;
    // The view's count of sets shown when the path was chosen: new records propose afresh.
    std::uint64_t exportPathSet_ = 0;
    std::optional<Profile> profile_;
};

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exporter.h"

#include <cerrno>

#include "csv_export.h"
#include "text_export.h"
#include "workbook.h"
#include "xls_writer.h"
#include "xlsx_writer.h"

namespace kelvo {

// Picks the writer for an export from the form that ViewExportForm reads off the path, and hands
// back that writer's result. The workbook and text writers get both tables, CSV gets the record
// table alone, and the JSON forms work from the records themselves.
Result ExportTables(const std::string& path, const TextTable& summary, const TextTable& records,
                    const ExportExtras& extras) {
    switch (const OutputForm form = ViewExportForm(path)) {
        case OutputForm::Xls:
            return ExportToXls(path, ExportSheets(summary, records));
        case OutputForm::Xlsx: {
            TextTable statisticsSheet;
            return ExportToXlsx(
                path, ExportSheetsWithDates(summary, records, extras.recordTimes, extras.statistics,
                                            extras.thresholds, statisticsSheet));
        }
        case OutputForm::Csv:
            return ExportToCsv(path, records, extras.recordTimes, extras.csv);
        case OutputForm::Json:
        case OutputForm::Ndjson:
            // Tested before the dereference below and before a writer is called, so without
            // records the export ends in EINVAL.
            if (!extras.records)
                return Result::Failure("The records behind the tables are not at hand", EINVAL);
            return ExportRecordOutput(path, form, *extras.records);
        default:
            break;
    }
    return ExportToText(path, summary, records);
}

}  // namespace kelvo

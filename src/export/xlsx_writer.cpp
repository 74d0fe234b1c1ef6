#include "xlsx_writer.h"

#include <xlsxwriter.h>

#include <cerrno>

#include "core/safe_file.h"
#include "core/utf8.h"
#include "utf16.h"
#include "zip_check.h"

namespace kelvo {

namespace {

// The same cut as the .xls writer, counted in UTF-16 units, returned as UTF-8.
std::string Cut(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;  // UTF-8 is never shorter than its UTF-16 count
    std::size_t units = 0, bytes = 0;
    while (bytes < text.size()) {
        const Utf8Step step = NextUtf8(text, bytes);
        if (units + Utf16Units(step.codePoint) > limit) break;
        units += Utf16Units(step.codePoint);
        bytes += step.bytes;
    }
    return text.substr(0, bytes);
}

bool WriteSheet(lxw_workbook* book, const WorkbookSheet& sheet) {
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.c_str());
    if (!ws) return false;
    for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
        if (worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c),
                                   Cut(sheet.columns[c], kWorkbookTitleLimit).c_str(),
                                   nullptr) != LXW_NO_ERROR)
            return false;
    }
    for (std::size_t r = 0; sheet.table && r < sheet.table->Rows(); ++r) {
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
            const std::string text(sheet.table->Cell(r, c));
            const auto column = static_cast<lxw_col_t>(c);
            double value = 0;
            lxw_error error = LXW_NO_ERROR;
            if (sheet.types[c] == ColumnType::Number && ParseNumberCell(text, value))
                error = worksheet_write_number(ws, row, column, value, nullptr);
            else if (text.empty() || sheet.types[c] == ColumnType::Number)
                continue;  // a blank cell
            else
                error = worksheet_write_string(ws, row, column,
                                               Cut(text, kWorkbookCellLimit).c_str(), nullptr);
            if (error != LXW_NO_ERROR) return false;
        }
    }
    return true;
}

}  // namespace

Result ExportToXlsx(const std::string& path, const std::vector<WorkbookSheet>& sheets) {
    SafeFile file;
    if (Result created = file.Create(path); !created) return created;
    // The library's scratch files go beside the target, on the same disk as the result: a full
    // temporary folder elsewhere must not cut the workbook short.
    std::string scratch = file.Folder();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go out in order: stream them, no string table
    options.tmpdir = scratch.data();
    errno = 0;
    lxw_workbook* book = workbook_new_opt(file.TempPath().c_str(), &options);
    if (!book) return Result::SystemError(errno ? errno : EIO);
    bool ok = true;
    for (const auto& sheet : sheets) ok = ok && WriteSheet(book, sheet);
    // Closing writes the file; it also frees the workbook, whatever happened before.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR || !ok) {
        file.Fail(Result::Failure(closed != LXW_NO_ERROR ? lxw_strerror(closed)
                                                         : "The workbook could not be written"));
        return file.Status();
    }
    // The library can report success over a part it failed to write: read the result back.
    if (Result whole = CheckXlsxArchive(file.TempPath(), sheets.size()); !whole) {
        file.Fail(whole);
        return file.Status();
    }
    return file.Commit();
}

}  // namespace kelvo

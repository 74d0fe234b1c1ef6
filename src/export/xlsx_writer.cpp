// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "xlsx_writer.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/calendar.h"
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

// Wide enough for "dd/mm/yy hh:mm:ss": a narrower date column shows only "###".
constexpr double kDateColumnWidth = 18;

lxw_error WriteCell(lxw_worksheet* ws, const WorkbookSheet& sheet, std::size_t r, std::size_t c,
                    lxw_format* dateFormat) {
    const auto row = static_cast<lxw_row_t>(r + 1);
    const auto column = static_cast<lxw_col_t>(c);
    const std::string_view text = sheet.table->Cell(r, c);
    double value = 0;
    switch (sheet.types[c]) {
        case ColumnType::DateTime: {
            const WallClock clock = SecondsToWallClock((*sheet.rowTimes)[r]);
            lxw_datetime date{clock.year, clock.month,  clock.day,
                              clock.hour, clock.minute, static_cast<double>(clock.second)};
            return ::worksheet_write_datetime(ws, row, column, &date, dateFormat);
        }
        case ColumnType::Number:
            if (!ParseNumberCell(text, value)) return LXW_NO_ERROR;  // a blank cell
            return ::worksheet_write_number(ws, row, column, value, nullptr);
        case ColumnType::Auto:
            if (ParseNumberCell(text, value))
                return ::worksheet_write_number(ws, row, column, value, nullptr);
            break;
        case ColumnType::Text:
            break;
    }
    if (text.empty()) return LXW_NO_ERROR;
    return ::worksheet_write_string(ws, row, column,
                                    Cut(std::string(text), kWorkbookCellLimit).c_str(), nullptr);
}

bool WriteSheet(lxw_workbook* book, const WorkbookSheet& sheet) {
    lxw_worksheet* ws = ::workbook_add_worksheet(book, sheet.name.c_str());
    if (!ws) return false;
    lxw_format* dateFormat = nullptr;
    if (sheet.dateFormat) {
        dateFormat = ::workbook_add_format(book);
        if (!dateFormat) return false;
        ::format_set_num_format(dateFormat, sheet.dateFormat);
    }
    // Column widths go before the rows: the rows are streamed out as they are written.
    for (std::size_t c = 0; c < sheet.types.size(); ++c) {
        if (sheet.types[c] != ColumnType::DateTime) continue;
        const auto column = static_cast<lxw_col_t>(c);
        if (::worksheet_set_column(ws, column, column, kDateColumnWidth, nullptr) != LXW_NO_ERROR)
            return false;
    }
    for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
        if (::worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c),
                                     Cut(sheet.columns[c], kWorkbookTitleLimit).c_str(),
                                     nullptr) != LXW_NO_ERROR)
            return false;
    }
    for (std::size_t r = 0; sheet.table && r < sheet.table->Rows(); ++r) {
        for (std::size_t c = 0; c < sheet.columns.size(); ++c)
            if (WriteCell(ws, sheet, r, c, dateFormat) != LXW_NO_ERROR) return false;
    }
    return true;
}

bool IsWriteFailure(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EACCES:
        case EPERM:
        case EROFS:
        case EIO:
            return true;
        default:
            return false;
    }
}

// libxlsxwriter prints its own "[ERROR]" and "[WARNING]" lines, with the temporary file's name, to
// stderr; the user gets the failure as this program's message instead. While it works, stderr
// (libc's, which the library writes through) goes to memory; whatever else was written there
// meanwhile, by another thread, is passed on when it is given back.
class LibraryLinesHeld {
public:
    LibraryLinesHeld() : held_(::open_memstream(&text_, &size_)) {
        if (!held_) return;
        std::fflush(stderr);
        real_ = stderr;
        stderr = held_;
    }
    ~LibraryLinesHeld() { Release(); }
    LibraryLinesHeld(const LibraryLinesHeld&) = delete;
    LibraryLinesHeld& operator=(const LibraryLinesHeld&) = delete;

    void Release() {
        if (!held_) return;
        const int saved = errno;
        stderr = real_;
        std::fclose(held_);
        held_ = nullptr;
        std::string_view rest(text_ ? text_ : "", size_);
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find('\n'), rest.size() - 1) + 1;
            const std::string_view line = rest.substr(0, end);
            if (!line.starts_with("[ERROR]") && !line.starts_with("[WARNING]"))
                std::fwrite(line.data(), 1, line.size(), stderr);
            rest.remove_prefix(end);
        }
        std::free(text_);
        text_ = nullptr;
        errno = saved;
    }

private:
    char* text_ = nullptr;
    std::size_t size_ = 0;
    FILE* held_ = nullptr;
    FILE* real_ = nullptr;
};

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
    LibraryLinesHeld quiet;
    errno = 0;
    lxw_workbook* book = ::workbook_new_opt(file.TempPath().c_str(), &options);
    if (!book) {
        const int cause = errno ? errno : EIO;
        quiet.Release();
        return Result::SystemError(cause);
    }
    bool ok = true;
    for (const auto& sheet : sheets) ok = ok && WriteSheet(book, sheet);
    // Closing writes the file; it also frees the workbook, whatever happened before.
    errno = 0;
    const lxw_error closed = ::workbook_close(book);
    const int cause = errno;
    quiet.Release();
    if (closed != LXW_NO_ERROR || !ok) {
        // The library names its own step ("Zip generic error"); the system's reason for a
        // failed write (a full disk, no permission) is what the user can act on.
        if (IsWriteFailure(cause))
            file.Fail(Result::SystemError(cause));
        else
            file.Fail(Result::Failure(closed != LXW_NO_ERROR
                                          ? ::lxw_strerror(closed)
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

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "display_samples.h"
#include "text_table.h"

namespace kelvo {

inline constexpr RgbColour kRowBackground{0xFAFAFA};
inline constexpr RgbColour kAlarmRowBackground{0xFFDF7A};
inline constexpr const char* kAlarmMark = "***";
inline constexpr const char* kRecordTimeFormat = "%d/%m/%y %H:%M:%S";
inline constexpr const char* kStartTimeFormat = "%d/%m/%Y %H:%M:%S";
inline constexpr const char* kBrowseAll = "All";

// Column of the record table.
enum RecordColumn : int {
    kColRecord = 0,
    kColTime,
    kColTemperature,
    kColHumidity,
    kColDewPoint,
    kColCo2,
    kColAlarm
};

const char* TemperatureUnitText(TemperatureUnit unit);  // "℃" or "℉"

// Cell texts, one formatter each, for every place that shows them.
std::string FormatFixed(double value, int decimals);  // "" when not a number
// The same into `text`, for tables that format thousands of numbers without a string each.
// Room for every double with a few decimals; a longer text is empty.
using FixedText = std::array<char, 400>;
std::string_view FormatFixed(double value, int decimals, FixedText& text);

// The record table with each cell formatted when it is asked for: a full logger has 140000
// cells and a window shows a few dozen rows. Titles, widths, row colours and samples are made at
// once (the frame); Table() formats every cell, for files and the command line. The rows read
// `set`, which must outlive them.
class RecordRows {
public:
    using CellText = FixedText;

    RecordRows() = default;
    RecordRows(const DisplaySampleSet& set, const AlarmFlags& alarms, RecordFilter filter,
               TemperatureUnit unit);

    const TextTable& Frame() const { return frame_; }  // everything but the cells
    std::size_t Rows() const { return frame_.rowSample.size(); }
    std::size_t Columns() const { return frame_.Columns(); }
    // The cell's text, held in `text`; empty outside the table.
    std::string_view Cell(std::size_t row, std::size_t column, CellText& text) const;
    TextTable Table() const;
    // Rows among which each column's longest text is (a value's extremes, the highest record
    // number, the first alarm mark): for fitting columns without formatting every cell.
    std::vector<std::size_t> RowsOfLongestCells() const;

private:
    TextTable frame_;
    const DisplaySampleSet* set_ = nullptr;  // null when there are no rows
    std::vector<bool> alarm_;                // per row, with the Alarm column
    RecordFilter filter_ = AllRecords;
    TemperatureUnit unit_ = Celsius;
    int kind_ = 0;
};

// The rows in the order a click on `column`'s title shows them: numbers as numbers (empty cells
// first), record and time in the records' own order, the alarm mark after none; ties keep record
// order, and descending is the exact reverse. Entry k is the row shown k-th.
std::vector<int> RecordOrder(const RecordRows& rows, int column, bool descending);

// The record table: one row per shown sample, six columns (seven with all records).
TextTable BuildRecordTable(const DisplaySampleSet& set, const AlarmFlags& alarms,
                           RecordFilter filter, TemperatureUnit unit);

struct SummaryTexts {
    std::string startText;
    std::string totalText;
    std::string intervalText;
    std::string alarmValueText;
};

// The summary texts of a logger's information: cleared, then filled from the header when one is
// given.
void FormatSummary(SummaryTexts& texts, const DeviceInfo* header);

// The summary table: five rows of label and content.
TextTable BuildSummaryTable(const SummaryTexts& texts, int alarmCount);
TextTable BuildSummaryTable(const DisplaySampleSet& set, int alarmCount);

// What a document of a time window adds to its summary: the period and the source file, and the
// window's figures labelled as such beside the file's ("Total Records" stays the file's count;
// "Alarm Records" is the window's, as are the tables that follow).
void AddWindowRows(TextTable& summary, const DisplaySampleSet& window, int fileRecords,
                   std::uint32_t from, std::uint32_t to, const std::string& sourceFile);

// What a document of a span of the archive adds to its summary: where it comes from and the span
// asked for, each end the first or last record's time where the span was left open.
void AddArchiveSpanRows(TextTable& summary, const DisplaySampleSet& span, const std::string& logger,
                        std::uint32_t from, std::uint32_t to);

// Both tables of the record view for one state of its filter and unit.
struct ViewTables {
    AlarmFlags alarms;
    TextTable summary;
    TextTable records;
};
ViewTables BuildViewTables(const DisplaySampleSet& set, RecordFilter filter, TemperatureUnit unit);

// The calendar seconds of each row of a record table built from `set`.
std::vector<std::uint32_t> RecordRowTimes(const TextTable& records, const DisplaySampleSet& set);

// The record view's own title: "%s Total Records:%d Browse:%s Records:%d".
std::string ViewTitleText(const std::string& name, int sampleCount, const std::string& browse,
                          int shownCount);

std::string FormatTwoDecimals(float value);
std::string FormatWhole(float value);

}  // namespace kelvo

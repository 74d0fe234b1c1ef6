// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_tables.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/calendar.h"

namespace kelvo {

namespace {

// Formats logger samples as text and lays them out as a record table and a summary table.
// RecordRows settles its titles, widths, colours and list of shown samples when it is constructed,
// then formats single cells on request through Cell. Table and RecordOrder read the cells the same
// way, so files, sorting and the window agree on what a row says. The summary is a flat list of
// label and content pairs, which AddWindowRows and AddArchiveSpanRows extend afterwards.
// BuildViewTables works out the alarm flags first, because both tables depend on them.
constexpr const char* kCelsius = "\u2103";
constexpr const char* kFahrenheit = "\u2109";
// One width per column in RecordColumn order; the seventh is taken only when the Alarm column is
// there.
constexpr int kRecordColumnWidths[] = {50, 145, 80, 100, 80, 90, 80};
constexpr int kSummaryWidths[] = {125, 150};

}  // namespace

// The result points into `text`, so it lasts only until the caller reuses or drops that buffer.
// The sign is taken from the sign bit, so a small negative keeps it: -0.001 with two decimals
// gives "-0.00".
std::string_view FormatFixed(double value, int decimals, FixedText& text) {
    if (!std::isfinite(value)) return {};
    // A double is a 53-bit integer times a power of two, so up to three decimals the rounding
    // to_chars does (half to even on the exact value) is integer arithmetic: the general
    // algorithm costs a full record table a tenth of the window's start.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // An exponent field of zero marks a subnormal, which has no implied leading bit and a fixed
    // shift of 1074; other values get bit 52 set. For 2.5 the field is 1024, so shift is 51 and
    // the mantissa is 5 * 2^50.
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
    const int shift = biased == 0 ? 1074 : 1075 - biased;  // |value| = mantissa / 2^shift
    // The scale table below ends at three decimals, and `half` needs a shift of at least 1, which
    // magnitudes from 2^52 up do not have. Those cases go to the library.
    if (decimals < 0 || decimals > 3 || shift <= 0) {
        const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                          std::chars_format::fixed, decimals);
        if (result.ec != std::errc()) return {};  // more digits than any cell holds
        return {text.data(), static_cast<std::size_t>(result.ptr - text.data())};
    }
    constexpr std::uint64_t kScale[] = {1, 10, 100, 1000};
    const std::uint64_t scaled = mantissa * kScale[decimals];
    std::uint64_t whole = 0;  // scaled / 2^shift, rounded; below 2^63 and so below half at 64
    if (shift < 64) {
        // With 2.5 and no decimals this leaves 2 and a rest equal to half; 2 is even, so the text
        // is "2". 3.5 leaves 3, which is odd, and becomes "4".
        whole = scaled >> shift;
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        // Without a branch: which way a value rounds is as good as random.
        whole += static_cast<std::uint64_t>((rest > half) | ((rest == half) & ((whole & 1) != 0)));
    }
    // Digits from the right, two at a time.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[24];
    int count = 0;
    // 1234 stores 4 and 3 here and leaves 12 to the loop below, so the digits stand in reverse
    // order.
    while (whole >= 100) {
        const std::size_t pair = 2 * static_cast<std::size_t>(whole % 100);
        whole /= 100;
        digits[count++] = kPairs[pair + 1];
        digits[count++] = kPairs[pair];
    }
    // Runs until at least one digit stands before the point: 0.05 with two decimals has whole 5,
    // gets two zeros after it in the reversed digits, and reads "0.05".
    do {
        digits[count++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0 || count <= decimals);
    std::size_t n = 0;
    if (std::signbit(value)) text[n++] = '-';
    while (count > decimals) text[n++] = digits[--count];
    if (decimals > 0) {
        text[n++] = '.';
        while (count > 0) text[n++] = digits[--count];
    }
    return {text.data(), n};
}

// The view points into the local buffer, so it is copied into a string before the buffer goes.
std::string FormatFixed(double value, int decimals) {
    FixedText text;
    return std::string(FormatFixed(value, decimals, text));
}

const char* TemperatureUnitText(TemperatureUnit unit) {
    return unit == Fahrenheit ? kFahrenheit : kCelsius;
}

// The float widens to double exactly, so rounding sees the float's own value: 0.125f lies halfway
// between two texts and gives "0.12", the even one.
std::string FormatTwoDecimals(float value) {
    return FormatFixed(value, 2);
}
std::string FormatWhole(float value) {
    return FormatFixed(value, 0);
}

// The alarm flags are copied per row here and not needed afterwards, while the sample set is kept
// by address and read by later Cell calls.
RecordRows::RecordRows(const DisplaySampleSet& set, const AlarmFlags& alarms, RecordFilter filter,
                       TemperatureUnit unit)
    : filter_(filter), unit_(unit), kind_(set.kind) {
    const std::string u = TemperatureUnitText(unit);
    frame_.titles = {"Record",        "Time",          "TEMP(" + u + ")",
                     "Humidity(%RH)", "DP(" + u + ")", "CO2(PPM)"};
    if (filter == AllRecords) frame_.titles.push_back("Alarm");
    // Must follow the Alarm title, since the number of titles decides whether six or seven widths
    // are copied.
    frame_.widths.assign(std::begin(kRecordColumnWidths),
                         std::begin(kRecordColumnWidths) + frame_.titles.size());
    frame_.rowSample = ShownSamples(alarms, filter);
    // With nothing to show, set_ stays null, but the frame already has its titles and widths, so
    // an empty table still has its columns.
    if (frame_.rowSample.empty()) return;
    set_ = &set;
    if (filter == AllRecords) {
        alarm_.reserve(frame_.rowSample.size());
        for (int sample : frame_.rowSample)
            alarm_.push_back(alarms.flags[static_cast<std::size_t>(sample)] != 0);
        // Without an alarm, rowBackground stays empty; once filled, it has one entry per row, in
        // step with alarm_.
        if (alarms.count > 0) {
            frame_.rowBackground.assign(frame_.rowSample.size(), kRowBackground);
            for (std::size_t row = 0; row < alarm_.size(); ++row)
                if (alarm_[row]) frame_.rowBackground[row] = kAlarmRowBackground;
        }
    }
}

std::string_view RecordRows::Cell(std::size_t row, std::size_t column, CellText& text) const {
    if (row >= Rows() || column >= Columns()) return {};
    const auto sample = static_cast<std::size_t>(frame_.rowSample[row]);
    if (!set_ || sample >= set_->samples.size()) return {};  // the set changed under the rows
    const DisplaySample& s = set_->samples[sample];
    switch (column) {
        case kColRecord:
            // The number follows the row, not the sample, so a filtered table also counts on
            // without gaps: from a first number of 1, row 2 shows 3 whichever sample it holds.
            return FormatFixed(static_cast<double>(row) + set_->firstRecordNumber, 0, text);
        case kColTime: {
            // The time is formatted in a local buffer that ends with this block, so its characters
            // are copied to the caller's `text`, cut short if they would not fit.
            WallClockText time;
            const std::string_view shown = FormatWallClock(s.time, kRecordTimeFormat, time);
            const std::size_t n = std::min(shown.size(), text.size());
            std::copy_n(shown.data(), n, text.data());
            return {text.data(), n};
        }
        case kColTemperature:
            return FormatFixed(DisplayValue(s, unit_, kind_, kCurveTemperature), 2, text);
        case kColHumidity:
            return FormatFixed(DisplayValue(s, unit_, kind_, kCurveHumidity), 2, text);
        case kColDewPoint:
            return FormatFixed(DisplayValue(s, unit_, kind_, kCurveDewPoint), 2, text);
        case kColCo2:
            return FormatFixed(DisplayValue(s, unit_, kind_, kCurveCo2), 0, text);
        default:
            // Reached for the Alarm column alone, which exists just when alarm_ is filled. The
            // mark is a literal, so `text` is left as it was.
            return alarm_[row] ? kAlarmMark : "";
    }
}

// Returns row numbers in ascending order without repeats. The last row is included because it has
// the highest record number. Both extremes of a curve matter: "-12.50" is longer than "9.00"
// although it is the smaller value.
std::vector<std::size_t> RecordRows::RowsOfLongestCells() const {
    std::vector<std::size_t> rows;
    if (Rows() == 0 || !set_) return rows;
    rows.push_back(0);
    rows.push_back(Rows() - 1);
    // A number's text is longest at its largest magnitude, on one side of zero or the other:
    // each curve's lowest and highest, all four found in one pass over the rows.
    CurveValues low, high;
    // Starting from the infinities lets a curve's first finite value set both its low and its
    // high. A curve without finite values keeps row 0, which is in the list already.
    low.fill(HUGE_VALF);
    high.fill(-HUGE_VALF);
    std::array<std::size_t, kCurveCount> lowRow{}, highRow{};
    for (std::size_t row = 0; row < Rows(); ++row) {
        const auto sample = static_cast<std::size_t>(frame_.rowSample[row]);
        if (sample >= set_->samples.size()) continue;
        const CurveValues v = DisplayValues(set_->samples[sample], unit_, kind_);
        for (std::size_t c = 0; c < v.size(); ++c) {
            if (!std::isfinite(v[c])) continue;
            // Two separate tests, not an else: one value can be the lowest and the highest so far.
            if (v[c] < low[c]) low[c] = v[c], lowRow[c] = row;
            if (v[c] > high[c]) high[c] = v[c], highRow[c] = row;
        }
    }
    rows.insert(rows.end(), lowRow.begin(), lowRow.end());
    rows.insert(rows.end(), highRow.begin(), highRow.end());
    if (const auto marked = std::find(alarm_.begin(), alarm_.end(), true); marked != alarm_.end())
        rows.push_back(static_cast<std::size_t>(marked - alarm_.begin()));
    // Sorting comes first because std::unique drops only neighbouring repeats.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::vector<int> RecordOrder(const RecordRows& rows, int column, bool descending) {
    const int n = static_cast<int>(rows.Rows());
    std::vector<int> order(static_cast<std::size_t>(n));
    // Starts as the records' own order, which the stable sorts below fall back on for ties.
    for (int row = 0; row < n; ++row) order[static_cast<std::size_t>(row)] = row;
    RecordRows::CellText text;
    switch (column) {
        case kColTemperature:
        case kColHumidity:
        case kColDewPoint:
        case kColCo2: {
            std::vector<double> key(order.size(), -HUGE_VAL);  // empty cells sort first
            // Keys are parsed from the shown text, not taken from the samples, so 20.001 and
            // 20.004 both count as 20.00 and tie. `text` is reused for each row, so a cell is
            // parsed before the next is formatted.
            for (std::size_t row = 0; row < key.size(); ++row) {
                const std::string_view cell =
                    rows.Cell(row, static_cast<std::size_t>(column), text);
                // On an empty cell from_chars changes nothing, and the key keeps its starting
                // value.
                std::from_chars(cell.data(), cell.data() + cell.size(), key[row]);
            }
            std::stable_sort(order.begin(), order.end(), [&key](int a, int b) {
                return key[static_cast<std::size_t>(a)] < key[static_cast<std::size_t>(b)];
            });
            break;
        }
        case kColAlarm: {
            std::vector<bool> marked(order.size());
            for (std::size_t row = 0; row < marked.size(); ++row)
                marked[row] = !rows.Cell(row, kColAlarm, text).empty();
            // Moves unmarked rows to the front and keeps record order within both groups. Without
            // an Alarm column every cell is empty, and the order stays as it was.
            std::stable_partition(order.begin(), order.end(), [&marked](int row) {
                return !marked[static_cast<std::size_t>(row)];
            });
            break;
        }
        default:  // record and time: the records' own order
            break;
    }
    // Reverses ties too: with keys 5, empty, 5 the ascending order is 1, 0, 2 and the descending
    // one 2, 0, 1.
    if (descending) std::reverse(order.begin(), order.end());
    return order;
}

TextTable RecordRows::Table() const {
    TextTable table = frame_;
    constexpr std::size_t kCharactersPerRow = 48;  // a little more than a row's texts
    table.cells.reserve(Rows() * Columns(), Rows() * kCharactersPerRow);
    CellText text;
    // Columns run in the inner loop because the cells are one flat list, row after row.
    for (std::size_t row = 0; row < Rows(); ++row)
        for (std::size_t column = 0; column < Columns(); ++column)
            table.cells.push_back(Cell(row, column, text));
    return table;
}

TextTable BuildRecordTable(const DisplaySampleSet& set, const AlarmFlags& alarms,
                           RecordFilter filter, TemperatureUnit unit) {
    // The temporary RecordRows points at `set` only until Table has returned its finished cells.
    return RecordRows(set, alarms, filter, unit).Table();
}

void FormatSummary(SummaryTexts& texts, const DeviceInfo* header) {
    // Clearing first means that a null header leaves no text of an earlier logger behind.
    texts = {};
    if (!header) return;
    // A start time of 0 is treated as not set and leaves the text empty.
    if (header->startTime != 0)
        texts.startText = FormatWallClock(header->startTime, kStartTimeFormat);
    texts.totalText = std::to_string(header->recordCount);
    texts.intervalText = std::to_string(header->recordIntervalS) + " s";
    texts.alarmValueText = std::to_string(header->co2AlarmPpm) + " PPM";
}

TextTable BuildSummaryTable(const SummaryTexts& texts, int alarmCount) {
    TextTable table;
    table.titles = {"Record Parameters", "Content"};
    table.widths.assign(std::begin(kSummaryWidths), std::end(kSummaryWidths));
    // AddWindowRows finds two of these rows by their label text, so a label changed here must be
    // changed there as well.
    table.cells = {
        "Start Time",      texts.startText,           "Total Records", texts.totalText,
        "Record Interval", texts.intervalText,        "CO2 AlarmV",    texts.alarmValueText,
        "Alarm Records",   std::to_string(alarmCount)};
    return table;
}

TextTable BuildSummaryTable(const DisplaySampleSet& set, int alarmCount) {
    SummaryTexts texts;
    FormatSummary(texts, &set.header);
    return BuildSummaryTable(texts, alarmCount);
}

void AddWindowRows(TextTable& summary, const DisplaySampleSet& window, int fileRecords,
                   std::uint32_t from, std::uint32_t to, const std::string& sourceFile) {
    std::vector<std::string> cells = summary.cells.Strings();
    // Steps by two so that only labels are compared, never a content that happens to read the
    // same.
    for (std::size_t at = 0; at + 1 < cells.size(); at += 2) {
        if (cells[at] == "Total Records") cells[at + 1] = std::to_string(fileRecords);
        if (cells[at] == "Alarm Records") cells[at] = "Alarm Records in Window";
    }
    const std::size_t count = window.samples.size();
    // The empty case is kept apart because count - 1 would wrap around. With a first number of 101
    // and 5 samples the text is "101 to 105".
    const std::string numbers = count == 0
                                    ? std::string("none")
                                    : std::to_string(window.firstRecordNumber) + " to " +
                                          std::to_string(window.firstRecordNumber + count - 1);
    cells.insert(cells.end(),
                 {"Window From", FormatWallClock(from, kStartTimeFormat), "Window To",
                  FormatWallClock(to, kStartTimeFormat), "Records in Window",
                  std::to_string(count) + " (records " + numbers + ")", "Source File", sourceFile});
    // The edits were made on separate strings, so the table's own cells are emptied and written
    // again from them.
    summary.cells.clear();
    for (const std::string& cell : cells) summary.cells.push_back(cell);
}

void AddArchiveSpanRows(TextTable& summary, const DisplaySampleSet& span, const std::string& logger,
                        std::uint32_t from, std::uint32_t to) {
    // Draws each end in to the records: a span from 0 with a first record at 1000 shows 1000. This
    // takes the samples to be in time order. Without samples both ends are shown as given.
    if (!span.samples.empty()) {
        from = std::max(from, span.samples.front().time);
        to = std::min(to, span.samples.back().time);
    }
    for (const std::string& cell :
         {std::string("Source"), "archive logger '" + logger + "'", std::string("Span From"),
          FormatWallClock(from, kStartTimeFormat), std::string("Span To"),
          FormatWallClock(to, kStartTimeFormat)})
        summary.cells.push_back(cell);
}

ViewTables BuildViewTables(const DisplaySampleSet& set, RecordFilter filter, TemperatureUnit unit) {
    ViewTables tables;
    tables.alarms = ComputeAlarmFlags(set);
    tables.summary = BuildSummaryTable(set, tables.alarms.count);
    tables.records = BuildRecordTable(set, tables.alarms, filter, unit);
    return tables;
}

// `records` must have been built from this same `set`, since its rowSample entries are used
// directly as indexes into the samples.
std::vector<std::uint32_t> RecordRowTimes(const TextTable& records, const DisplaySampleSet& set) {
    std::vector<std::uint32_t> times;
    times.reserve(records.rowSample.size());
    for (int sample : records.rowSample)
        times.push_back(set.samples[static_cast<std::size_t>(sample)].time);
    return times;
}

std::string ViewTitleText(const std::string& name, int sampleCount, const std::string& browse,
                          int shownCount) {
    return name + " Total Records:" + std::to_string(sampleCount) + " Browse:" + browse +
           " Records:" + std::to_string(shownCount);
}

}  // namespace kelvo

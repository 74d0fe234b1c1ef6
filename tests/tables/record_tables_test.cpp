// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "support/record_fixtures.h"
#include "tables/record_tables.h"

namespace kelvo {
namespace {

using test::At;
using test::MakeRecordSet;

// Checks the text tables built from a record set: number formatting, the record table under both
// filters and units, single-cell access, sorting by column, and the summary. Most tests start from
// the same four samples, whose CO2 values and one zero humidity exercise the alarm limit and the
// missing dew point. Rows, samples and printed record numbers are three different numberings here,
// and the tests pin how a filter relates them. This start time is the base from which the readings
// are offset.
const std::uint32_t kT0 = At(2024, 3, 5, 14, 7, 9);

// The third reading sits exactly on the alarm value and has humidity 0, so it must show neither an
// alarm nor a dew point. The CO2 values also have different digit counts, which makes sorting as
// text differ from sorting as numbers.
DisplaySampleSet Samples() {
    // Records 1 and 3 are alarms (above 1000 ppm).
    return ConvertRecordSet(*MakeRecordSet({{kT0, 812, 2345, 5012},
                                            {kT0 + 60, 1234, 2400, 5100},
                                            {kT0 + 120, 1000, 2350, 0},
                                            {kT0 + 180, 1500, 2200, 4800}}),
                            kDevType);
}

std::vector<std::string> Row(const TextTable& t, std::size_t r) {
    std::vector<std::string> row;
    for (std::size_t c = 0; c < t.Columns(); ++c) row.emplace_back(t.Cell(r, c));
    return row;
}

// Cell numbers are rounded by integer arithmetic; the oracle is the library's general algorithm.
std::string Oracle(double value, int decimals) {
    // FormatFixed shows nothing for NaN and the infinities, whereas to_chars would write them out
    // as words.
    if (!std::isfinite(value)) return {};
    // The longest case is 1e300 with three decimals: 301 digits, the point and 3 more make 305
    // characters.
    char text[400];
    const auto r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, r.ptr);
}

TEST(CellNumbers, RoundExactlyAsTheGeneralAlgorithm) {
    // 0.125, 0.375, 2.5 and 3.5 are exact in binary, so they are true ties and go to the even
    // digit: 0.125 gives 0.12 and 0.375 gives 0.38. 0.015 only looks like a tie; its double lies
    // just below and gives 0.01. The tiny negatives check that the sign survives rounding to zero.
    const double cases[] = {0.0,    -0.0,    0.125,    0.375,   2.5,    3.5,    -2.5,    0.005,
                            -0.005, 0.015,   1e-300,   -1e-300, 0.4999, 99.995, 1234.5,  -0.001,
                            1e15,   -4.5e15, 9.007e15, 1e300,   5e-324, 0.0049, -99.985, 1.0 / 3};
    for (double v : cases)
        for (int d : {0, 1, 2, 3})
            EXPECT_EQ(FormatFixed(v, d), Oracle(v, d)) << v << " with " << d << " decimals";
    for (double v :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(FormatFixed(v, 2), "");
    // Every 97th float, as the tables hold them, from the smallest up to 2^44 on both sides.
    for (std::uint32_t bits = 0; bits < 0x55800000u; bits += 97) {
        float f = 0;
        // Rising bit patterns of non-negative floats are rising values, so the loop starts at
        // zero, passes the subnormals and never sets the sign bit; negatives come from the
        // negation below. That makes about 14.8 million floats, and the ASSERT stops at the first
        // mismatch instead of reporting thousands.
        std::memcpy(&f, &bits, sizeof f);
        for (double v : {static_cast<double>(f), -static_cast<double>(f)})
            for (int d : {0, 2})
                ASSERT_EQ(FormatFixed(v, d), Oracle(v, d)) << v << " with " << d << " decimals";
    }
}

TEST(RecordTable, AllRecordsCelsius) {
    const DisplaySampleSet set = Samples();
    const TextTable t = BuildRecordTable(set, ComputeAlarmFlags(set), AllRecords, Celsius);
    EXPECT_EQ(t.titles, (std::vector<std::string>{"Record", "Time", "TEMP(℃)", "Humidity(%RH)",
                                                  "DP(℃)", "CO2(PPM)", "Alarm"}));
    EXPECT_EQ(t.widths, (std::vector<int>{50, 145, 80, 100, 80, 90, 80}));
    ASSERT_EQ(t.Rows(), 4u);
    // The date is written day first: 5 March 2024 reads 05/03/24.
    EXPECT_EQ(Row(t, 0), (std::vector<std::string>{"1", "05/03/24 14:07:09", "23.45", "50.12",
                                                   "12.47", "812", ""}));
    EXPECT_EQ(Row(t, 1)[6], "***");
    // At humidity 0 the dew point cell is empty while the humidity itself still shows 0.00. CO2 of
    // exactly 1000 leaves the Alarm cell empty.
    EXPECT_EQ(Row(t, 2), (std::vector<std::string>{"3", "05/03/24 14:09:09", "23.50", "0.00", "",
                                                   "1000", ""}));
    // As soon as one shown record is an alarm, every row has a background entry, the ordinary rows
    // included.
    EXPECT_EQ(t.rowBackground, (std::vector<RgbColour>{kRowBackground, kAlarmRowBackground,
                                                       kRowBackground, kAlarmRowBackground}));
    EXPECT_EQ(t.rowSample, (std::vector<int>{0, 1, 2, 3}));
}

// With only alarms shown the Alarm column would be the same in each row, and the table drops it.
TEST(RecordTable, AlarmFilterNumbersShownRowsAndHasSixColumns) {
    const DisplaySampleSet set = Samples();
    const TextTable t = BuildRecordTable(set, ComputeAlarmFlags(set), AlarmRecords, Fahrenheit);
    EXPECT_EQ(t.titles, (std::vector<std::string>{"Record", "Time", "TEMP(℉)", "Humidity(%RH)",
                                                  "DP(℉)", "CO2(PPM)"}));
    ASSERT_EQ(t.Rows(), 2u);
    // The printed number counts shown rows, so sample 1 appears as record "1". Its 24.00 degrees
    // become 24 * 1.8 + 32 = 75.20.
    EXPECT_EQ(Row(t, 0), (std::vector<std::string>{"1", "05/03/24 14:08:09", "75.20", "51.00",
                                                   "55.84", "1234"}));
    EXPECT_EQ(Row(t, 1)[0], "2");
    EXPECT_TRUE(t.rowBackground.empty()) << "alarm rows alone are not coloured";
    // rowSample is the way back from a row to its sample, since the printed numbers 1 and 2 stand
    // for samples 1 and 3, counted from 0.
    EXPECT_EQ(t.rowSample, (std::vector<int>{1, 3}));
}

TEST(RecordTable, NoAlarmsNoColoursAndEmptySets) {
    auto quiet = ConvertRecordSet(
        *MakeRecordSet({{kT0, 500, 2000, 5000}, {kT0 + 60, 600, 2000, 5000}}), kDevType);
    TextTable t = BuildRecordTable(quiet, ComputeAlarmFlags(quiet), AllRecords, Celsius);
    EXPECT_TRUE(t.rowBackground.empty());
    EXPECT_EQ(Row(t, 1)[6], "");
    // No row passes the filter, yet the columns remain, so an empty table still has its titles.
    t = BuildRecordTable(quiet, ComputeAlarmFlags(quiet), AlarmRecords, Celsius);
    EXPECT_EQ(t.Rows(), 0u);
    EXPECT_EQ(t.Columns(), 6u);
    const DisplaySampleSet empty = ConvertRecordSet(*MakeRecordSet({}));
    EXPECT_EQ(BuildRecordTable(empty, ComputeAlarmFlags(empty), AllRecords, Celsius).Rows(), 0u);
}

// The screen asks for single cells; they must read as the whole table's, and a set that shrank
// under the rows (replaced before the rows were) gives empty cells, never a read past its end.
TEST(RecordRows, SingleCellsAreTheTablesCells) {
    DisplaySampleSet set = Samples();
    for (RecordFilter filter : {AllRecords, AlarmRecords}) {
        const RecordRows rows(set, ComputeAlarmFlags(set), filter, Fahrenheit);
        const TextTable whole = rows.Table();
        // The frame carries the table's layout and colours without building its cells, which are
        // asked for one by one.
        EXPECT_TRUE(rows.Frame().cells.empty());
        EXPECT_EQ(rows.Frame().rowBackground, whole.rowBackground);
        RecordRows::CellText text;
        for (std::size_t r = 0; r < whole.Rows(); ++r)
            for (std::size_t c = 0; c < whole.Columns(); ++c)
                EXPECT_EQ(rows.Cell(r, c, text), whole.Cell(r, c)) << r << "," << c;
        // One past the last row or column is a valid question with an empty answer.
        EXPECT_EQ(rows.Cell(whole.Rows(), 0, text), "");
        EXPECT_EQ(rows.Cell(0, whole.Columns(), text), "");
    }
    const RecordRows rows(set, ComputeAlarmFlags(set), AllRecords, Celsius);
    // The rows were built for four samples and still refer to this set. Row 0 keeps its sample,
    // while row 3 now points beyond the end and must read as empty.
    set.samples.resize(1);
    RecordRows::CellText text;
    EXPECT_EQ(rows.Cell(0, 0, text), "1");
    EXPECT_EQ(rows.Cell(3, 2, text), "");
}

// A title click: numbers as numbers (812 before 1000), empty cells first, ties in record order,
// descending the exact reverse, under either filter's row numbering.
TEST(RecordRows, OrderOfAColumnClick) {
    const DisplaySampleSet set = Samples();
    const RecordRows rows(set, ComputeAlarmFlags(set), AllRecords, Celsius);
    struct Case {
        int column;
        bool descending;
        std::vector<int> order;
    };
    // CO2 values 812, 1234, 1000, 1500 sort to 0, 2, 1, 3; as text 1000 would come first. In the
    // dew point column sample 2 has no value and leads when ascending, so it ends last when
    // descending.
    const Case cases[] = {
        {kColRecord, false, {0, 1, 2, 3}},      {kColRecord, true, {3, 2, 1, 0}},
        {kColTime, true, {3, 2, 1, 0}},         {kColCo2, false, {0, 2, 1, 3}},
        {kColCo2, true, {3, 1, 2, 0}},          {kColHumidity, false, {2, 3, 0, 1}},
        {kColDewPoint, false, {2, 3, 0, 1}},    {kColDewPoint, true, {1, 0, 3, 2}},
        {kColAlarm, false, {0, 2, 1, 3}},       {kColAlarm, true, {3, 1, 2, 0}},
        {kColTemperature, false, {3, 0, 2, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordOrder(rows, c.column, c.descending), c.order)
            << "column " << c.column << (c.descending ? " descending" : " ascending");

    const DisplaySampleSet ties = ConvertRecordSet(*MakeRecordSet({{kT0, 500, 2345, 5000},
                                                                   {kT0 + 60, 500, 2200, 5000},
                                                                   {kT0 + 120, 500, 2345, 5000},
                                                                   {kT0 + 180, 500, 2200, 5000}}),
                                                   kDevType);
    const RecordRows tied(ties, ComputeAlarmFlags(ties), AllRecords, Celsius);
    EXPECT_EQ(RecordOrder(tied, kColTemperature, false), (std::vector<int>{1, 3, 0, 2}));
    // Ascending gives 1, 3, 0, 2, the two 22.00 rows before the two 23.45 rows. Descending
    // reverses that whole list, ties too; a stable sort with a flipped comparison would give 0, 2,
    // 1, 3 instead.
    EXPECT_EQ(RecordOrder(tied, kColTemperature, true), (std::vector<int>{2, 0, 3, 1}));
    const RecordRows alarms(set, ComputeAlarmFlags(set), AlarmRecords, Celsius);
    // The order holds row numbers of the filtered view, not samples: row 1 is sample 3 with 1500
    // ppm, row 0 is sample 1 with 1234.
    EXPECT_EQ(RecordOrder(alarms, kColCo2, true), (std::vector<int>{1, 0}));
    // Default-constructed rows have no set behind them and sort to an empty order.
    EXPECT_TRUE(RecordOrder(RecordRows(), kColCo2, false).empty());
}

TEST(SummaryTable, RowsAndViewTitle) {
    auto set = MakeRecordSet({}, 1000, 300);
    // Count and start time are set by hand, because the summary needs header values and no
    // readings.
    set->recordCount = 2880;
    set->startTime = kT0;
    const DisplaySampleSet samples = ConvertRecordSet(*set);
    // The alarm count is passed in and shown as given; nothing here is counted from the samples.
    const TextTable t = BuildSummaryTable(samples, 17);
    EXPECT_EQ(t.titles, (std::vector<std::string>{"Record Parameters", "Content"}));
    EXPECT_EQ(t.widths, (std::vector<int>{125, 150}));
    EXPECT_EQ(t.cells.Strings(),
              (std::vector<std::string>{"Start Time", "05/03/2024 14:07:09", "Total Records",
                                        "2880", "Record Interval", "300 s", "CO2 AlarmV",
                                        "1000 PPM", "Alarm Records", "17"}));
    EXPECT_EQ(ViewTitleText("", 2880, kBrowseAll, 2880),
              " Total Records:2880 Browse:All Records:2880");

    SummaryTexts texts;
    // A null header is allowed and leaves the texts empty.
    FormatSummary(texts, nullptr);
    EXPECT_EQ(texts.totalText, "");
    DeviceInfo noStart{5, 800, 60, 0};
    FormatSummary(texts, &noStart);
    EXPECT_EQ(texts.startText, "") << "a zero start time shows nothing";
    EXPECT_EQ(texts.alarmValueText, "800 PPM");
}

TEST(SummaryTable, FilterAndUnitLeaveItAlone) {
    const DisplaySampleSet set = Samples();
    const ViewTables all = BuildViewTables(set, AllRecords, Celsius);
    const ViewTables alarms = BuildViewTables(set, AlarmRecords, Fahrenheit);
    // The alarm view shows two rows in another unit, yet its summary must still count the whole
    // set: 4 records, 2 of them alarms.
    EXPECT_EQ(all.summary.cells, alarms.summary.cells);
    EXPECT_EQ(all.summary.Cell(4, 1), "2");
    EXPECT_EQ(all.summary.Cell(1, 1), "4");
}

}  // namespace
}  // namespace kelvo

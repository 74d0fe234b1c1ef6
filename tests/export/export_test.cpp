// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <freexl.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <sstream>

#include "export/compound_file.h"
#include "export/exporter.h"
#include "export/output_forms.h"
#include "export/utf16.h"
#include "export/xls_writer.h"
#include "support/file_size_limit.h"
#include "support/process.h"
#include "support/record_fixtures.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "tables/record_tables.h"

namespace kelvo {
namespace {

using test::At;
using test::MakeRecordSet;
using test::ReadBytes;
using test::TempDir;

// Time of the first record in the shared sample. The expected texts below spell it out, as in
// 05/03/2024 14:07:09, so moving it means editing the golden bytes of each format.
const std::uint32_t kT0 = At(2024, 3, 5, 14, 7, 9);

// The sample set is converted once, on the first call, and shared by the later ones; filter and
// unit are applied afresh to it each time. Raw readings are hundredths: 2345 shows as 23.45 and
// 5012 as 50.12. The 1234 ppm of the second record is what passes the 1000 PPM alarm level in the
// summary.
ViewTables Tables(RecordFilter filter, TemperatureUnit unit) {
    // The second record is an alarm; the third has no dew point (humidity 0).
    static const DisplaySampleSet set = ConvertRecordSet(
        *MakeRecordSet(
            {{kT0, 812, 2345, 5012}, {kT0 + 60, 1234, 2400, 5100}, {kT0 + 120, 700, 2100, 0}}),
        kDevType);
    return BuildViewTables(set, filter, unit);
}

// Builds the expected file image: the byte-order mark FF FE, then each code unit low byte first,
// whatever the host's byte order. U+2103 becomes 03 21. The mark is put in front on every call, so
// a caller comparing a piece from inside a file has to drop it.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// The first export is compared whole, so the summary lines, line ends and the empty dew point and
// alarm fields are all fixed. The second compares just the end of the file, where the filter and
// the unit show.
TEST(TextExport, GoldenBytes) {
    const ViewTables all = Tables(AllRecords, Celsius);
    const std::u16string expected =
        u"Start Time,05/03/2024 14:07:09\r\n"
        u"Total Records,3\r\n"
        u"Record Interval,60 s\r\n"
        u"CO2 AlarmV,1000 PPM\r\n"
        u"Alarm Records,1\r\n"
        u"\"Record\",\"Time\",\"TEMP(\u2103)\",\"Humidity(%RH)\",\"DP(\u2103)\",\"CO2(PPM)\","
        u"\"Alarm\"\r\n"
        u"1,05/03/24 14:07:09,23.45,50.12,12.47,812,\r\n"
        u"2,05/03/24 14:08:09,24.00,51.00,13.24,1234,***\r\n"
        u"3,05/03/24 14:09:09,21.00,0.00,,700,\r\n";
    TempDir dir;
    ASSERT_TRUE(ExportTables(dir.File("a.txt"), all.summary, all.records).ok);
    EXPECT_EQ(ReadBytes(dir.File("a.txt")), Utf16Le(expected));

    // With the alarm filter the remaining record is numbered from 1 again and the Alarm column
    // goes. 24.00 C becomes 24 x 1.8 + 32 = 75.20. The dew point reads 55.84, while the rounded
    // 13.24 would give 55.832 and so 55.83: the conversion has to start from the unrounded value.
    const ViewTables alarms = Tables(AlarmRecords, Fahrenheit);
    // No form has the ending .dat, so this export also covers the fallback to text.
    ASSERT_TRUE(ExportTables(dir.File("b.dat"), alarms.summary, alarms.records).ok);
    const std::string bytes = ReadBytes(dir.File("b.dat"));
    const std::u16string tail =
        u"\"Record\",\"Time\",\"TEMP(\u2109)\",\"Humidity(%RH)\",\"DP(\u2109)\",\"CO2(PPM)\"\r\n"
        u"1,05/03/24 14:08:09,75.20,51.00,55.84,1234\r\n";
    const std::string tailBytes = Utf16Le(tail).substr(2);
    // Must stop the test here: with a shorter file the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(bytes.size(), tailBytes.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tailBytes.size()), tailBytes);
    // The search starts at byte 2 to step over the mark that opens the file. A second one would
    // mean that summary and table were each encoded as a file of their own.
    EXPECT_EQ(bytes.find("\xFF\xFE", 2), std::string::npos) << "one byte-order mark";
}

// Whatever bytes a cell holds, the workbook gets well-formed UTF-16 (a reader refuses the rest).
TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
    // The number of replacements follows from where a sequence stops being possible. C0 and F5 can
    // start nothing, so each byte counts alone: two and four marks. After ED only 80 to 9F may
    // follow, so ED A0 80 gives three. E2 84 is a good beginning that merely ends early and gives
    // one. The stray byte's literal is split before the "a" because a hex escape would otherwise
    // take that letter as another digit.
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"plain", "TEMP(\u2103)", u"TEMP(\u2103)"},
        {"outside the basic plane", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"overlong", "\xC0\x80", u"\xFFFD\xFFFD"},
        {"surrogate half", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
        {"beyond U+10FFFF", "\xF5\x95\x95\x95", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"cut short", "a\xE2\x84", u"a\xFFFD"},
        {"stray continuation",
         "\x95"
         "a",
         u"\xFFFD"
         u"a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;
    // The text has four units, and a cut at 3 would leave the high half D83D alone, so the result
    // stops at 2.
    EXPECT_EQ(CutUtf16(u"ab\xD83D\xDE00", 3), u"ab") << "a pair is never split";
}

// One entry per form: its word and its ending name it back.
TEST(OutputForms, EachFormIsDescribedOnce) {
    for (const OutputFormInfo& f : OutputForms()) {
        SCOPED_TRACE(f.word);
        // Compares addresses, not contents: Describe has to return the entry of this very table,
        // and a second entry for the same form would fail here.
        EXPECT_EQ(&Describe(f.form), &f);
        EXPECT_EQ(FormOfWord(f.word), f.form);
        // A form without an ending has an empty string, not a null pointer, since the first
        // character is read here.
        if (*f.ending) {
            EXPECT_EQ(FormOfName(std::string("a") + f.ending), f.form);
        }
        EXPECT_NE(f.holds, 0u);
    }
    // Words are matched with their case, unlike endings, where A.CSV and a.csv name the same form.
    EXPECT_FALSE(FormOfWord("JSON")) << "words as the option spells them";
}

TEST(OutputForms, ByName) {
    // The two lookups differ on purpose in what they accept. The view's export always settles on a
    // form: unknown endings, .pdf and .crec become text, and "axls" counts as Xls even without the
    // dot. FormOfName wants the dot and answers nullopt when nothing matches, so a command can
    // tell an unknown name from a text file.
    struct Case {
        const char* path;
        OutputForm viewExport;            // the record view's export
        std::optional<OutputForm> named;  // a command's output
    } cases[] = {
        {"a.xls", OutputForm::Xls, OutputForm::Xls},
        {"A.XLS", OutputForm::Xls, OutputForm::Xls},
        {"a.XlSx", OutputForm::Xlsx, OutputForm::Xlsx},
        {"a.txt", OutputForm::Text, OutputForm::Text},
        {"a.csv", OutputForm::Csv, OutputForm::Csv},
        {"A.CSV", OutputForm::Csv, OutputForm::Csv},
        {"a.json", OutputForm::Json, OutputForm::Json},
        {"a.NDJSON", OutputForm::Ndjson, OutputForm::Ndjson},
        {"a.csv.txt", OutputForm::Text, OutputForm::Text},
        {"acsv", OutputForm::Text, std::nullopt},
        {"axls", OutputForm::Xls, std::nullopt},
        {"a.xlsx.txt", OutputForm::Text, OutputForm::Text},
        {"a.pdf", OutputForm::Text, OutputForm::Pdf},
        {"a.crec", OutputForm::Text, OutputForm::RecordFile},
        {"a.dat", OutputForm::Text, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ViewExportForm(c.path), c.viewExport) << c.path;
        EXPECT_EQ(FormOfName(c.path), c.named) << c.path;
    }
}

// Failures of every format leave an earlier file as it was and no temporary file behind.
TEST(Export, FailuresKeepTheEarlierFile) {
    const ViewTables all = Tables(AllRecords, Celsius);
    for (const char* name : {"keep.txt", "keep.xls", "keep.xlsx", "keep.csv"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = dir.File(name);
        test::WriteBytes(path, "earlier");
        Result result;
        {
            // The limit lives in its own block so that it is gone before the checks below. Each
            // format's output has to exceed 100 bytes for the write to fail.
            test::FileSizeLimit full(100);
            result = ExportTables(path, all.summary, all.records);
        }
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(ReadBytes(path), "earlier");
        EXPECT_EQ(dir.Names(), std::vector<std::string>{name});
        EXPECT_FALSE(ExportTables(dir.File("no/folder/x.txt"), all.summary, all.records).ok);
    }
}

TEST(Export, ReadOnlyFolder) {
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0555);
    const ViewTables all = Tables(AllRecords, Celsius);
    for (const char* name : {"a.txt", "a.xls", "a.xlsx"}) {
        // Root passes over permission bits, so under root the export would succeed in a 0555
        // folder. The lambda returns true when the export was refused.
        EXPECT_TRUE(test::AsOrdinaryUser([&] {
            return !ExportTables(dir.File(name), all.summary, all.records).ok;
        })) << name;
    }
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_TRUE(dir.Names().empty());
}

// A cell reduced to two strings for easy comparison: type is "number", "text", "blank" or "other",
// and value is its printed form, empty for the last two.
struct XlsCell {
    std::string type;
    std::string value;
};

// Every cell of every sheet, read back with an independent BIFF8 reader.
std::map<std::string, std::vector<std::vector<XlsCell>>> ReadXls(
    const std::string& path, std::vector<std::string>& sheetNames) {
    // The map sorts sheets by name, so their order in the workbook is handed back separately
    // through sheetNames. A file that cannot be opened gives an empty book and no names, which the
    // callers' size checks catch.
    std::map<std::string, std::vector<std::vector<XlsCell>>> book;
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) return book;
    unsigned int sheets = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    for (unsigned short s = 0; s < sheets; ++s) {
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, s, &name);
        sheetNames.push_back(name);
        // The calls for dimensions and cells take no sheet number; they answer for the sheet
        // selected here, so this has to come first.
        freexl_select_active_worksheet(handle, s);
        unsigned int rows = 0;
        unsigned short columns = 0;
        freexl_worksheet_dimensions(handle, &rows, &columns);
        auto& sheet = book[name];
        for (unsigned int r = 0; r < rows; ++r) {
            sheet.emplace_back();
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                freexl_get_cell_value(handle, r, c, &cell);
                XlsCell out;
                switch (cell.type) {
                    // The format can hold a number as an integer or as a double; both become
                    // "number", so tests do not depend on which one the writer chose.
                    case FREEXL_CELL_INT:
                        out = {"number", std::to_string(cell.value.int_value)};
                        break;
                    case FREEXL_CELL_DOUBLE: {
                        // A stream prints 23.45 as "23.45", where std::to_string would give
                        // "23.450000". It keeps six significant digits, so larger values would
                        // come back rounded: 1234567 as 1.23457e+06.
                        std::ostringstream text;
                        text << cell.value.double_value;
                        out = {"number", text.str()};
                        break;
                    }
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_TEXT:
                        out = {"text", cell.value.text_value};
                        break;
                    case FREEXL_CELL_NULL:
                        out = {"blank", ""};
                        break;
                    default:
                        out = {"other", ""};
                        break;
                }
                sheet.back().push_back(out);
            }
        }
    }
    freexl_close(handle);
    return book;
}

TEST(XlsExport, ReadsBackWithTypesAndTexts) {
    const ViewTables all = Tables(AllRecords, Celsius);
    TempDir dir;
    ASSERT_TRUE(ExportTables(dir.File("a.XLS"), all.summary, all.records).ok);
    std::vector<std::string> names;
    auto book = ReadXls(dir.File("a.XLS"), names);
    EXPECT_EQ(names, (std::vector<std::string>{"Data Record", "Parameters"}));
    // Indexing creates an empty sheet when the name is missing, so the size assertions also guard
    // the element accesses after them.
    const auto& data = book["Data Record"];
    ASSERT_EQ(data.size(), 4u);
    ASSERT_EQ(data[0].size(), 7u);
    EXPECT_EQ(data[0][2].value, "TEMP(\u2103)");
    EXPECT_EQ(data[0][6].value, "Alarm");
    EXPECT_EQ(data[1][0].type, "number");
    EXPECT_EQ(data[1][0].value, "1");
    EXPECT_EQ(data[1][1].type, "text");
    EXPECT_EQ(data[1][1].value, "05/03/24 14:07:09");
    EXPECT_EQ(data[1][2].type, "number");
    EXPECT_EQ(data[1][2].value, "23.45");
    EXPECT_EQ(data[2][5].value, "1234");
    EXPECT_EQ(data[2][6].value, "***");
    EXPECT_EQ(data[3][4].type, "blank") << "no dew point: a blank number cell";
    EXPECT_EQ(data[1][6].type, "blank");
    const auto& parameters = book["Parameters"];
    // One title row and the five summary lines. Row 2 is therefore Total Records, whose 3 stays
    // text although it looks like a number.
    ASSERT_EQ(parameters.size(), 6u);
    EXPECT_EQ(parameters[0][0].value, "Record Parameters");
    EXPECT_EQ(parameters[2][1].value, "3");
    EXPECT_EQ(parameters[2][1].type, "text");
    EXPECT_EQ(parameters[5][0].value, "Alarm Records");
}

// 20000 rows: thousands of unique strings spill the shared-string table over many CONTINUE records.
TEST(XlsExport, FullLoggerReadsBack) {
    std::vector<test::Reading> readings;
    for (int i = 0; i < 20000; ++i)
        readings.push_back({kT0 + 60u * static_cast<std::uint32_t>(i),
                            static_cast<std::uint16_t>(400 + i % 900),
                            static_cast<std::uint16_t>(2000 + i % 500), 5000});
    const DisplaySampleSet set = ConvertRecordSet(*MakeRecordSet(readings));
    const ViewTables tables = BuildViewTables(set, AllRecords, Fahrenheit);
    TempDir dir;
    ASSERT_TRUE(ExportTables(dir.File("full.xls"), tables.summary, tables.records).ok);
    std::vector<std::string> names;
    auto book = ReadXls(dir.File("full.xls"), names);
    const auto& data = book["Data Record"];
    ASSERT_EQ(data.size(), 20001u);
    // Samples 21 rows, from 1 to 19941, and the last row is checked separately. Row r of the sheet
    // is row r - 1 of the table because the titles take row 0.
    for (std::size_t r = 1; r <= 20000; r += 997) {
        EXPECT_EQ(data[r][0].value, tables.records.Cell(r - 1, 0));
        EXPECT_EQ(data[r][1].value, tables.records.Cell(r - 1, 1));
        EXPECT_EQ(data[r][5].value, tables.records.Cell(r - 1, 5));
    }
    EXPECT_EQ(data[20000][1].value, tables.records.Cell(19999, 1));
    // The file is written as it is made, in chunks: the same bytes as the workbook made whole.
    EXPECT_EQ(ReadBytes(dir.File("full.xls")),
              BuildXlsWorkbook(ExportSheets(tables.summary, tables.records)));
}

// A stream large enough to need more FAT sectors than the header can list.
TEST(CompoundFile, LargeStreamChainsAreConsistent) {
    // 9 MiB fill 18432 sectors of 512 bytes. One FAT sector maps 128 of them, so the stream alone
    // needs 144, more than the 109 the header has room for.
    std::string stream(9 * 1024 * 1024, '\0');
    // The pattern repeats every 251 bytes, which does not divide 512, so neighbouring sectors
    // differ and a chain in the wrong order shows up in the comparison.
    for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<char>(i * 31 % 251);
    const std::string file = BuildCompoundFile(u"Workbook", stream);
    auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, file.data() + at, 4);
        return v;
    };
    const std::uint32_t fatCount = u32(44);
    ASSERT_GT(fatCount, 109u);
    std::vector<std::uint32_t> fatSectors;
    for (std::size_t i = 0; i < 109; ++i) fatSectors.push_back(u32(76 + 4 * i));
    // Further FAT sector numbers sit in a chain of extra sectors starting from offset 68: 127
    // numbers each, then the link to the next one at byte 508. Sector n begins at 512 * (n + 1),
    // since the header takes the first 512 bytes, and FFFFFFFE ends a chain.
    for (std::uint32_t d = u32(68); d != 0xFFFFFFFE; d = u32(512 * (d + 1) + 508))
        for (std::size_t k = 0; k < 127; ++k) fatSectors.push_back(u32(512 * (d + 1) + 4 * k));
    // The last list sector is read whole, unused slots included; the count from the header cuts
    // those off.
    fatSectors.resize(fatCount);
    // Looks up a sector's successor in the FAT. Sector 300 is entry 300 % 128 = 44 of FAT sector
    // number 300 / 128 = 2 in the list gathered above.
    auto next = [&](std::uint32_t sector) {
        return u32(512 * (fatSectors[sector / 128] + 1) + 4 * (sector % 128));
    };
    // Directory entry 1 is the stream: follow its chain and compare.
    const std::size_t entry = 512 * (u32(48) + 1) + 128;
    std::string back;
    for (std::uint32_t s = u32(entry + 116); s != 0xFFFFFFFE; s = next(s))
        back += file.substr(512 * (s + 1), 512);
    // The chain yields whole sectors, so the size stored in the directory entry decides where the
    // stream ends.
    back.resize(u32(entry + 120));
    EXPECT_EQ(back, stream);
}

// Cells are given flat, row after row, and the number of titles sets the row length: two titles
// and four cells make two rows.
TextTable Table(std::vector<std::string> titles, CellTexts cells) {
    TextTable table;
    table.titles = std::move(titles);
    table.cells = std::move(cells);
    return table;
}

// Has a Python script read the workbook and print one line per cell as
// sheet|row|column|type|value, after a line naming the sheets. The exit code is checked with
// EXPECT because ASSERT cannot be used in a function that returns a value.
std::string ReadXlsx(const std::string& path) {
    const auto r = test::RunProcess({"/usr/bin/python3", KELVO_CHECK_XLSX, path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

TEST(XlsxExport, ReadsBackWithTypesAndTexts) {
    const ViewTables all = Tables(AllRecords, Celsius);
    TempDir dir;
    ASSERT_TRUE(ExportTables(dir.File("a.xlsx"), all.summary, all.records).ok);
    const std::string out = ReadXlsx(dir.File("a.xlsx"));
    for (const char* line :
         {"sheets|Data Record|Parameters\n", "Data Record|0|2|text|TEMP(\u2103)\n",
          "Data Record|1|0|number|1.0\n", "Data Record|1|1|text|05/03/24 14:07:09\n",
          "Data Record|1|2|number|23.45\n", "Data Record|2|6|text|***\n",
          "Data Record|3|4|blank|\n", "Parameters|0|1|text|Content\n", "Parameters|2|1|text|3\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// With the record times and the statistics: dates that show the table's text, the same numbers,
// and a third sheet with both statistics tables, numbers as numbers.
TEST(XlsxExport, DatesAndStatisticsSheet) {
    const ViewTables all = Tables(AllRecords, Celsius);
    const TextTable statistics =
        Table({"Statistics", "Temp"}, {"Mean", "23.17", "Minimum at", "x"});
    const TextTable levels =
        Table({"CO2 above(PPM)", "Events", "Peak(PPM)"}, {"1000 (alarm)", "1", "1234"});
    ExportExtras extras;
    // The third time differs deliberately from the table's text, 05/03/24 14:09:09. Finding
    // 31/12/31 in the sheet proves that the date cells are made from these times and not from the
    // text.
    extras.recordTimes = {kT0, kT0 + 60, At(2031, 12, 31, 23, 59, 59)};
    // The extras hold pointers to the two tables, which must therefore outlive the export call.
    extras.statistics = &statistics;
    extras.thresholds = &levels;
    TempDir dir;
    ASSERT_TRUE(ExportTables(dir.File("a.xlsx"), all.summary, all.records, extras).ok);
    const std::string out = ReadXlsx(dir.File("a.xlsx"));
    // Both statistics tables share one sheet: the first takes rows 0 to 2, row 3 is blank, and the
    // second starts with its titles at row 4. "1000 (alarm)" remains text because the cell as a
    // whole is not a number, while 1234 becomes one.
    for (const char* line :
         {"sheets|Data Record|Parameters|Statistics\n", "Data Record|0|1|text|Time\n",
          "Data Record|1|1|date|05/03/24 14:07:09\n", "Data Record|3|1|date|31/12/31 23:59:59\n",
          "Data Record|1|2|number|23.45\n", "Data Record|2|6|text|***\n", "Parameters|2|1|text|3\n",
          "Statistics|0|0|text|Statistics\n", "Statistics|1|1|number|23.17\n",
          "Statistics|2|0|text|Minimum at\n", "Statistics|3|0|blank|\n",
          "Statistics|4|2|text|Peak(PPM)\n", "Statistics|5|0|text|1000 (alarm)\n",
          "Statistics|5|2|number|1234.0\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    std::size_t dates = 0;
    for (std::size_t at = out.find("|date|"); at != std::string::npos;
         at = out.find("|date|", at + 1))
        ++dates;
    EXPECT_EQ(dates, 3u) << "only the Time column holds dates";
}

// Locale and RFC 4180 styles: decimal mark, separator, quoting, the time column and a blank dew
// point, byte for byte.
TEST(CsvExport, Bytes) {
    const ViewTables all = Tables(AllRecords, Celsius);
    const std::vector<std::uint32_t> times{kT0, kT0 + 60, kT0 + 120};
    // Used as a printf format: six %s take the separator between the seven titles, and %% stands
    // for the percent sign in %RH.
    const std::string head =
        "\xEF\xBB\xBFRecord%sTime (logger "
        "clock)%sTEMP(\u2103)%sHumidity(%%RH)%sDP(\u2103)%sCO2(PPM)%s"
        "Alarm\r\n";
    // The time column comes from the times passed in, not from the table's shorter text. With the
    // decimal comma, 23,45 is quoted even though the separator is a semicolon, so a reader that
    // splits at commas keeps it whole.
    struct Case {
        CsvStyle style;
        const char* separator;
        const char* rows;
    } cases[] = {
        {kRfc4180Csv, ",",
         "1,2024-03-05 14:07:09,23.45,50.12,12.47,812,\r\n"
         "2,2024-03-05 14:08:09,24.00,51.00,13.24,1234,***\r\n"
         "3,2024-03-05 14:09:09,21.00,0.00,,700,\r\n"},
        {kDecimalCommaCsv, ";",
         "1;2024-03-05 14:07:09;\"23,45\";\"50,12\";\"12,47\";812;\r\n"
         "2;2024-03-05 14:08:09;\"24,00\";\"51,00\";\"13,24\";1234;***\r\n"
         "3;2024-03-05 14:09:09;\"21,00\";\"0,00\";;700;\r\n"},
    };
    for (const auto& c : cases) {
        std::string expected(512, '\0');
        const char* s = c.separator;
        // snprintf returns the length without the closing zero, so the resize trims the buffer to
        // exactly the title line.
        expected.resize(static_cast<std::size_t>(
            std::snprintf(expected.data(), expected.size(), head.c_str(), s, s, s, s, s, s)));
        EXPECT_EQ(BuildCsvExport(all.records, times, c.style), expected + c.rows) << c.separator;
    }
    // Without times the Time column keeps its own title and cell text. Titles are quoted by the
    // same rules as cells, and a line break inside a cell stays a bare \n while rows end in \r\n.
    const TextTable odd = Table({"a;b", "Time", "q\"uote"}, {"x,y", "t", "line\nbreak"});
    EXPECT_EQ(BuildCsvExport(odd, {}, kRfc4180Csv),
              "\xEF\xBB\xBF\"a;b\",Time,\"q\"\"uote\"\r\n\"x,y\",t,\"line\nbreak\"\r\n");
}

}  // namespace
}  // namespace kelvo

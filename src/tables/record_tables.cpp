#include "record_tables.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/calendar.h"

namespace kelvo {

namespace {

constexpr const char* kCelsius = "\u2103";
constexpr const char* kFahrenheit = "\u2109";
constexpr int kRecordColumnWidths[] = {50, 145, 80, 100, 80, 90, 80};
constexpr int kSummaryWidths[] = {125, 150};

}  // namespace

std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return {};
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

const char* TemperatureUnitText(TemperatureUnit unit) {
    return unit == Fahrenheit ? kFahrenheit : kCelsius;
}

std::string FormatTwoDecimals(float value) {
    return FormatFixed(value, 2);
}
std::string FormatWhole(float value) {
    return FormatFixed(value, 0);
}

TextTable BuildRecordTable(const DisplaySampleSet& set, const AlarmFlags& alarms,
                           RecordFilter filter, TemperatureUnit unit) {
    TextTable table;
    const std::string u = TemperatureUnitText(unit);
    table.titles = {"Record",        "Time",          "TEMP(" + u + ")",
                    "Humidity(%RH)", "DP(" + u + ")", "CO2(PPM)"};
    if (filter == AllRecords) table.titles.push_back("Alarm");
    table.widths.assign(std::begin(kRecordColumnWidths),
                        std::begin(kRecordColumnWidths) + table.titles.size());

    const std::vector<int> shown = ShownSamples(alarms, filter);
    const bool coloured = filter == AllRecords && alarms.count > 0;
    constexpr std::size_t kCharactersPerRow = 48;  // a little more than a row's texts
    table.cells.reserve(shown.size() * table.Columns(), shown.size() * kCharactersPerRow);
    table.rowSample = shown;
    if (coloured) table.rowBackground.assign(shown.size(), kRowBackground);
    for (std::size_t row = 0; row < shown.size(); ++row) {
        const std::size_t i = static_cast<std::size_t>(shown[row]);
        const DisplaySample& s = set.samples[i];
        const CurveValues v = DisplayValues(s, unit, set.kind);
        table.cells.push_back(std::to_string(row + 1));
        table.cells.push_back(FormatWallClock(s.time, kRecordTimeFormat));
        table.cells.push_back(FormatTwoDecimals(v[kCurveTemperature]));
        table.cells.push_back(FormatTwoDecimals(v[kCurveHumidity]));
        table.cells.push_back(FormatTwoDecimals(v[kCurveDewPoint]));
        table.cells.push_back(FormatWhole(v[kCurveCo2]));
        if (filter == AllRecords) {
            const bool alarm = alarms.flags[i] != 0;
            table.cells.push_back(alarm ? kAlarmMark : "");
            if (alarm && coloured) table.rowBackground[row] = kAlarmRowBackground;
        }
    }
    return table;
}

void CTestCtrl::FormatSummary(SummaryTexts& texts, const DeviceInfo* header) const {
    texts = {};
    if (!header) return;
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
    table.cells = {
        "Start Time",      texts.startText,           "Total Records", texts.totalText,
        "Record Interval", texts.intervalText,        "CO2 AlarmV",    texts.alarmValueText,
        "Alarm Records",   std::to_string(alarmCount)};
    return table;
}

TextTable BuildSummaryTable(const DisplaySampleSet& set, int alarmCount) {
    SummaryTexts texts;
    CTestCtrl().FormatSummary(texts, &set.header);
    return BuildSummaryTable(texts, alarmCount);
}

ViewTables BuildViewTables(const DisplaySampleSet& set, RecordFilter filter, TemperatureUnit unit) {
    ViewTables tables;
    tables.alarms = ComputeAlarmFlags(set);
    tables.summary = BuildSummaryTable(set, tables.alarms.count);
    tables.records = BuildRecordTable(set, tables.alarms, filter, unit);
    return tables;
}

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

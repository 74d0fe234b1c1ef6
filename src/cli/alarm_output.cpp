// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "alarm_output.h"

#include <algorithm>
#include <cstdio>

#include "core/calendar.h"
#include "core/json_writer.h"
#include "tables/record_tables.h"

namespace kelvo::cli {

namespace {

// Turns a list of alarms into command-line output on stdout, in the form the caller chose. JSON
// and the row-based machine forms share one field list, built per alarm by AlarmRow, so both carry
// the same names and values. The terminal table builds its own cells instead, with durations put
// into words by DurationWords. An alarm without an end time counts as still on in every form.
constexpr const char* kTime = "%Y-%m-%d %H:%M:%S";

OutputRow AlarmRow(const Alarm& a) {
    const AlarmRule& rule = a.rule;
    // The 0 is only a placeholder: an alarm still on gets an empty text field under the same name,
    // so "end" keeps its place in the row.
    OutputField end = TimeField("end", a.end.value_or(0));
    if (!a.end) end = TextField("end", "");
    return {TextField("alarm", rule.name),
            TextField("rule", AlarmRuleText(rule)),
            TextField("channel", ChannelKey(rule.channel)),
            TimeField("start", a.start),
            end,
            BoolField("still_on", !a.end.has_value()),
            TimeField("raised", a.raised),
            IntegerField("duration_s", a.durationS),
            NumberField("extreme", FormatFixed(a.extreme, 2)),
            TimeField("extreme_at", a.extremeAt),
            BoolField("ended_by_gap", a.endedByGap)};
}

}  // namespace

std::string DurationWords(std::int64_t seconds) {
    // Rounds to the nearest minute before the unit is chosen, so 89 s gives "1 min", 90 s "2 min",
    // and 3570 s already "1 h 00 min". From a day upwards the leftover minutes are dropped: 1499
    // minutes give "1 d 0 h".
    const std::int64_t minutes = (seconds + 30) / 60;
    char text[64];
    if (minutes < 60)
        std::snprintf(text, sizeof text, "%lld min", static_cast<long long>(minutes));
    else if (minutes < 24 * 60)
        std::snprintf(text, sizeof text, "%lld h %02lld min", static_cast<long long>(minutes / 60),
                      static_cast<long long>(minutes % 60));
    else
        std::snprintf(text, sizeof text, "%lld d %lld h",
                      static_cast<long long>(minutes / (24 * 60)),
                      static_cast<long long>(minutes / 60 % 24));
    return text;
}

void WriteAlarms(const OutputChoice& choice, const std::vector<Alarm>& alarms,
                 const std::string& logger, const Profile& profile) {
    std::vector<OutputRow> rows;
    rows.reserve(alarms.size());
    for (const Alarm& a : alarms) rows.push_back(AlarmRow(a));
    const auto on = static_cast<long long>(
        std::count_if(alarms.begin(), alarms.end(), [](const Alarm& a) { return !a.end; }));
    if (choice.format == OutputForm::Json) {
        std::string out;
        JsonWriter json(out, JsonLayout::Indented);
        json.BeginObject()
            .Key("logger")
            .String(logger)
            .Key("profile")
            .String(profile.id)
            .Key("alarms_still_on")
            .Integer(on)
            .Key("alarms")
            .BeginArray();
        for (const OutputRow& row : rows) AppendJsonObject(json, row);
        json.EndArray().EndObject();
        out += '\n';
        std::fputs(out.c_str(), stdout);
        return;
    }
    if (choice.format != OutputForm::Table) {
        RowWriter writer(stdout, choice.format, {{"logger", logger}});
        for (const OutputRow& row : rows) writer.Write(row);
        // Finish gets the row of a default Alarm, so AlarmRow must also work for an alarm with
        // nothing filled in.
        writer.Finish(AlarmRow(Alarm{}));
        return;
    }
    std::printf("%zu alarm(s) by %s, %lld still on at the newest record\n", alarms.size(),
                profile.id.c_str(), on);
    // With no alarms the count line stands alone, without table titles.
    if (alarms.empty()) return;
    TextTable table;
    table.titles = {"Alarm", "Start", "End", "Duration", "Extreme", "Rule"};
    // The cells form one flat list, so each alarm must push exactly six, in the order of the
    // titles.
    for (const Alarm& a : alarms) {
        table.cells.push_back(a.rule.name);
        table.cells.push_back(FormatWallClock(a.start, kTime));
        table.cells.push_back(
            a.end ? FormatWallClock(*a.end, kTime) + (a.endedByGap ? " (gap)" : "") : "still on");
        table.cells.push_back(DurationWords(a.durationS));
        table.cells.push_back(FormatFixed(a.extreme, 2) + " " + ChannelUnit(a.rule.channel));
        table.cells.push_back(AlarmRuleText(a.rule));
    }
    std::puts("");
    PrintAligned(table, true);
}

}  // namespace kelvo::cli

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "assess_output.h"

#include "core/calendar.h"
#include "core/json_writer.h"
#include "health/sensor_health.h"

#include <cmath>
#include <cstdio>

#include "assess/assessment_tables.h"
#include "cli_output.h"
#include "core/calendar.h"
#include "core/text_formats.h"
#include "settings/record_folder.h"
#include "settings/settings.h"
#include "tables/record_tables.h"
#include "tables/statistics.h"

namespace kelvo::cli {

// Turns the assess options into a profile and an output form, judges the records and writes the
// result to standard output. ChooseAssessment has to succeed first, as it fills the AssessChoice
// that WriteAssessment works from. WriteAssessment makes a single Assessment, which then becomes a
// JSON document, flat rows for CSV and NDJSON, or aligned tables. These forms are built separately
// from the same results, so a new figure has to be added to each of them. Parts that the
// assessment does not hold are empty optionals, and their sections are left out.
const OptionSpec kProfileOption{
    "profile", "NAME|FILE",
    "the profile to judge by (default: the one last chosen in the\n"
    "                          window, else classroom); see 'profiles'"};
const OptionSpec kSkipFlaggedOption{
    "skip-flagged", nullptr,
    "leave out the records the sensor health flags (kelvo-cli health), and say how many"};
const OptionSpec kRowsOption{"rows", "KIND",
                             "for csv and ndjson: figures (default), days, excursions, decays or\n"
                             "                          heatmap"};

namespace {

// ChooseAssessment accepts only these words. The help text, its error message and the branches of
// DetailRows repeat them as literals, so a new kind has to be added there too; without a branch it
// would give no rows.
constexpr const char* kRowKinds[] = {"figures", "days", "excursions", "decays", "heatmap"};
constexpr const char* kIso = "%Y-%m-%dT%H:%M:%S";

// A value that is not finite becomes empty text. The callers rely on this: they pass NAN where a
// figure is absent, and it ends as a blank field instead of as "nan".
std::string Number(double value, int decimals = 6) {
    return std::isfinite(value) ? FormatFixed(value, decimals) : std::string();
}
// Differs from Number in giving null for a value that is not finite, because JSON has no NaN and
// an array cannot hold an empty element. The heat map needs this to keep 24 places in each
// weekday's list.
std::string JsonNumber(double value, int decimals = 6) {
    return std::isfinite(value) ? FormatFixed(value, decimals) : std::string("null");
}
// The text comes back with its quotes, so it goes in through Raw; Text would quote it a second
// time.
std::string JsonTime(std::uint32_t seconds) {
    return JsonQuoted(FormatWallClock(seconds, kIso));
}
// Takes a count of days and formats the midnight that starts the day. The product is made in 64
// bits and then narrowed to 32, which holds up to day 49710 (49710 * 86400 = 4294944000); day
// 49711 would wrap round.
std::string Date(std::int64_t day) {
    return FormatWallClock(static_cast<std::uint32_t>(day * 86400), "%Y-%m-%d");
}

// A JSON object written key by key, compact, through the one writer; its values may be objects
// written so before.
class Json {
public:
    // The object is opened here and closed in Done, so the calls between them may only add keys.
    Json() { json_.BeginObject(); }
    // The writer is bound to this object's own text_, so a copied writer would go on writing into
    // the text of the object it was copied from.
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;
    // The value goes in without quoting or escaping, so it must already be valid JSON: the result
    // of Done, Array, JsonQuoted or JsonTime, or the word null.
    Json& Raw(const std::string& key, const std::string& value) {
        json_.Key(key).Raw(value);
        return *this;
    }
    Json& Text(const std::string& key, const std::string& value) {
        json_.Key(key).String(value);
        return *this;
    }
    // The number is formatted to text first, so that the decimals are fixed here and not by the
    // writer. For NAN that text is empty.
    Json& Num(const std::string& key, double value, int decimals = 6) {
        json_.Key(key).Number(Number(value, decimals));
        return *this;
    }
    Json& Int(const std::string& key, long long value) {
        json_.Key(key).Integer(value);
        return *this;
    }
    Json& Bool(const std::string& key, bool value) {
        json_.Key(key).Bool(value);
        return *this;
    }
    // Must be the last call, since it closes the object and moves the text out. The string is
    // returned by value, so it outlives a temporary Json() that was built in one chain.
    std::string Done() {
        json_.EndObject();
        return std::move(text_);
    }

private:
    // Stands before json_ because members are constructed in the order of declaration, and the
    // writer is handed this string when it is made.
    std::string text_;
    JsonWriter json_{text_, JsonLayout::Compact};
};

// Each item must be finished JSON, as it is put in raw. With no items the result is still an
// array, so a reader of the output need not treat that case apart.
std::string Array(const std::vector<std::string>& items) {
    std::string text;
    JsonWriter json(text, JsonLayout::Compact);
    json.BeginArray();
    for (const std::string& item : items) json.Raw(item);
    json.EndArray();
    return text;
}

std::string BandJson(const BandShare& band) {
    return Json()
        .Num("low", band.low, 2)
        .Num("high", band.high, 2)
        .Int("seconds", static_cast<long long>(band.seconds))
        .Num("share", band.share)
        .Done();
}

// Works from the inside out: each nested object or array is finished as text and then put into its
// parent with Raw. Whether a section appears depends in most cases on the assessment's optional,
// but for the rebreathed fraction and the alarms on what the profile asks for.
std::string AssessmentJson(const Assessment& a) {
    const Profile& p = a.profile;
    Json root;
    // A volume of zero or less counts as not given and is passed as NAN, so that it is not shown
    // as a real room size. The outdoor flow of the decays follows the same rule.
    root.Raw("profile", Json()
                            .Text("id", p.id)
                            .Text("title", p.title)
                            .Text("path", p.path)
                            .Num("outdoor_co2", p.outdoorCo2, 1)
                            .Num("volume_m3", p.volumeM3 > 0 ? p.volumeM3 : NAN, 2)
                            .Done());
    root.Text("verdict", VerdictText(a.Overall()))
        .Int("records", a.records)
        .Int("covered_seconds", static_cast<long long>(a.coveredSeconds))
        .Int("occupied_records", a.occupiedRecords)
        .Int("occupied_seconds", static_cast<long long>(a.occupiedSeconds));
    // Written only when it is not zero. Its absence therefore means either that nothing was
    // flagged or that the flagged records were not to be left out.
    if (a.recordsLeftOut) root.Int("records_left_out_flagged", a.recordsLeftOut);
    if (a.dailyCo2) {
        const DailyCo2Result& d = *a.dailyCo2;
        std::vector<std::string> days;
        // A day whose longest run is 0 seconds had no run, so the start is null and not whatever
        // time the field holds. The two partial results are given beside the day's own, which
        // shows which of the rules failed.
        for (const AssessedDay& day : d.days)
            days.push_back(
                Json()
                    .Text("date", Date(day.day))
                    .Int("records", day.records)
                    .Int("occupied_seconds", static_cast<long long>(day.occupiedSeconds))
                    .Num("mean_co2", day.meanCo2)
                    .Int("longest_run_seconds", static_cast<long long>(day.longestRunSeconds))
                    .Raw("longest_run_start",
                         day.longestRunSeconds ? JsonTime(day.longestRunStart) : "null")
                    .Bool("mean_passes", day.meanPasses)
                    .Bool("run_passes", day.runPasses)
                    .Bool("pass", day.Passes())
                    .Done());
        // The limits of the rule are written next to the result, so the days can be understood
        // without the profile at hand.
        root.Raw("daily_co2", Json()
                                  .Text("verdict", VerdictText(d.verdict))
                                  .Num("mean_below", d.rule.meanBelow, 2)
                                  .Num("run_above", d.rule.runAbove, 2)
                                  .Num("run_max_minutes", d.rule.runMaxMinutes, 2)
                                  .Int("failed_days", d.failed)
                                  .Raw("days", Array(days))
                                  .Done());
    }
    if (a.co2Bands) {
        std::vector<std::string> bands;
        for (const BandShare& band : *a.co2Bands) bands.push_back(BandJson(band));
        root.Raw("co2_bands", Array(bands));
    }
    // Asked of the profile and not of the result: when the profile wants the figure but none could
    // be had, the key is still written, with NAN handed on as its value.
    if (p.rebreathed)
        root.Num("rebreathed_fraction", a.rebreathedFraction ? *a.rebreathedFraction : NAN);
    if (a.co2Categories) {
        const CategoryResult& c = *a.co2Categories;
        std::vector<std::string> shares;
        // The index counts from 0 and the categories from 1, so shares[0] is category 1 and
        // shares[3] is category 4. The bounds are amounts above the outdoor level, not absolute
        // concentrations, as the keys say.
        for (std::size_t k = 0; k < c.shares.size(); ++k)
            shares.push_back(Json()
                                 .Text("category", CategoryName(static_cast<int>(k) + 1))
                                 .Num("low_above_outdoor", c.shares[k].low, 2)
                                 .Num("high_above_outdoor", c.shares[k].high, 2)
                                 .Int("seconds", static_cast<long long>(c.shares[k].seconds))
                                 .Num("share", c.shares[k].share)
                                 .Done());
        // Category 0 stands for none, both for the best one reached and for the target of the
        // rule. It is written as null, since CategoryName is meant for numbers from 1.
        root.Raw(
            "co2_categories",
            Json()
                .Text("verdict", VerdictText(c.verdict))
                .Raw("best", c.best ? JsonQuoted(CategoryName(c.best)) : "null")
                .Num("compliance_percent", c.rule.compliancePercent, 2)
                .Raw("target", c.rule.target ? JsonQuoted(CategoryName(c.rule.target)) : "null")
                .Raw("shares", Array(shares))
                .Done());
    }
    std::vector<std::string> ranges;
    // Each range carries its own excursions, so the channel is named once here, while DetailRows
    // has to repeat it in each row.
    for (const RangeResult& r : a.ranges) {
        std::vector<std::string> excursions;
        for (const Excursion& e : r.excursions)
            excursions.push_back(Json()
                                     .Text("side", e.above ? "above" : "below")
                                     .Raw("start", JsonTime(e.start))
                                     .Raw("end", JsonTime(e.end))
                                     .Int("seconds", static_cast<long long>(e.seconds))
                                     .Int("records", e.records)
                                     .Num("extreme", e.extreme)
                                     .Num("degree_hours", e.degreeHours)
                                     .Done());
        Json range;
        // A rule may have only one limit. The absent one is passed as NAN and not as 0, which
        // would read as a real limit.
        range.Text("channel", ChannelKey(r.rule.channel))
            .Text("unit", ChannelUnit(r.rule.channel))
            .Text("verdict", VerdictText(r.verdict))
            .Num("min", r.rule.min ? *r.rule.min : NAN, 4)
            .Num("max", r.rule.max ? *r.rule.max : NAN, 4)
            .Int("seconds_below", static_cast<long long>(r.below))
            .Int("seconds_within", static_cast<long long>(r.within))
            .Int("seconds_above", static_cast<long long>(r.above))
            .Num("share_within", r.shareWithin);
        // There are three cases: no key when the rule sets no window, null when it sets one but no
        // value could be worked out, and an object otherwise. Inside the object a rule without a
        // limit still gives the highest value, with NAN for the limit.
        if (r.rule.mktWindowHours > 0)
            range.Raw("mkt", r.hasMkt
                                 ? Json()
                                       .Num("window_hours", r.rule.mktWindowHours, 2)
                                       .Num("highest", r.worstMkt)
                                       .Raw("start", JsonTime(r.worstMktStart))
                                       .Raw("end", JsonTime(r.worstMktEnd))
                                       .Bool("whole_window", r.mktWindowComplete)
                                       .Num("limit", r.rule.mktLimit ? *r.rule.mktLimit : NAN, 2)
                                       .Done()
                                 : "null");
        range.Raw("excursions", Array(excursions));
        ranges.push_back(range.Done());
    }
    if (!a.ranges.empty()) root.Raw("ranges", Array(ranges));
    if (a.preservation) {
        // The section stays even when no record could be used. Its figures are then passed as NAN,
        // so that start values are not taken for results; "records" is 0 in that case.
        const PreservationResult& pr = *a.preservation;
        root.Raw("preservation", Json()
                                     .Int("records", pr.records)
                                     .Int("seconds", static_cast<long long>(pr.seconds))
                                     .Num("twpi_years", pr.records ? pr.twpi : NAN)
                                     .Num("lifetime_multiplier", pr.records ? pr.lifetime : NAN)
                                     .Num("min_pi_years", pr.records ? pr.minPi : NAN)
                                     .Num("max_pi_years", pr.records ? pr.maxPi : NAN)
                                     .Done());
    }
    if (a.decays) {
        // Needed only for the wording of a rejection. Whether a fit is accepted was settled
        // before, so the 0 used without a decay rule changes no result.
        const double minR2 = p.decay ? p.decay->minRSquared : 0;
        std::vector<std::string> fits;
        // Rejected fits are listed too, each with its reason, while an accepted one has null
        // there. The flow depends on the room's volume and is passed as NAN when the profile gives
        // none.
        for (const DecayFit& f : *a.decays)
            fits.push_back(Json()
                               .Raw("start", JsonTime(f.start))
                               .Raw("end", JsonTime(f.end))
                               .Int("records", f.records)
                               .Num("peak_co2", f.peakCo2, 1)
                               .Num("end_co2", f.endCo2, 1)
                               .Num("air_changes_per_hour", f.airChangesPerHour)
                               .Num("standard_error", f.standardError)
                               .Num("r_squared", f.rSquared)
                               .Num("outdoor_flow_m3h", p.volumeM3 > 0 ? f.outdoorFlowM3h : NAN)
                               .Bool("accepted", f.Accepted())
                               .Raw("rejected_because",
                                    f.Accepted() ? "null" : JsonQuoted(RejectionText(f, minR2)))
                               .Done());
        root.Raw("decays", Array(fits));
    }
    // Tests the rules of the profile and not the alarms found. An assessment with alarm rules but
    // no alarm thus gives an empty array, while a profile without such rules gives no key.
    if (!p.alarms.empty()) {
        std::vector<std::string> alarms;
        // An alarm without an end has null there, so its duration is the figure to read in that
        // case.
        for (const Alarm& alarm : a.alarms)
            alarms.push_back(Json()
                                 .Raw("alarm", JsonQuoted(alarm.rule.name))
                                 .Raw("start", JsonTime(alarm.start))
                                 .Raw("end", alarm.end ? JsonTime(*alarm.end) : "null")
                                 .Int("duration_s", alarm.durationS)
                                 .Num("extreme", alarm.extreme, 2)
                                 .Bool("ended_by_gap", alarm.endedByGap)
                                 .Done());
        root.Raw("alarms", Array(alarms));
    }
    std::vector<std::string> weekdays;
    // The outer list is the weekday from Sunday and the inner one the hour, so mean[1][13] is
    // Monday, hour 13. Hours without a mean are kept as null; dropping them would shift the later
    // hours.
    for (std::size_t d = 0; d < 7; ++d) {
        std::vector<std::string> hours;
        for (std::size_t h = 0; h < 24; ++h) hours.push_back(JsonNumber(a.heatMap.mean[d][h], 1));
        weekdays.push_back(Array(hours));
    }
    root.Raw("co2_by_weekday_and_hour",
             Json().Raw("weekday_first", "\"sunday\"").Raw("mean", Array(weekdays)).Done());
    return root.Done() + "\n";
}

// One row per figure, for CSV and NDJSON: criterion, figure, value, unit, verdict.
std::vector<OutputRow> FigureRows(const Assessment& a) {
    std::vector<OutputRow> rows;
    // Gives each row the same five fields in the same order, which lets figures of different kinds
    // share one set of CSV columns. The value comes as text, so a count, a decimal and a blank can
    // all go through it.
    auto add = [&](const std::string& criterion, const std::string& figure,
                   const std::string& value, const std::string& unit, Verdict verdict) {
        rows.push_back({TextField("criterion", criterion), TextField("figure", figure),
                        NumberField("value", value), TextField("unit", unit),
                        TextField("verdict", VerdictText(verdict))});
    };
    // These rows describe the whole assessment, so they repeat its overall verdict; the later ones
    // carry the verdict of their own criterion.
    add("overall", "records", std::to_string(a.records), "", a.Overall());
    add("overall", "occupied_seconds", std::to_string(a.occupiedSeconds), "s", a.Overall());
    if (a.recordsLeftOut)
        add("overall", "records_left_out_flagged", std::to_string(a.recordsLeftOut), "",
            a.Overall());
    if (a.dailyCo2) {
        add("daily_co2", "days", std::to_string(a.dailyCo2->days.size()), "", a.dailyCo2->verdict);
        add("daily_co2", "failed_days", std::to_string(a.dailyCo2->failed), "",
            a.dailyCo2->verdict);
    }
    // Bands only describe how the time was spread and pass no judgement. Their verdict is Info, or
    // NoData when the share is NaN and the value is blank.
    if (a.co2Bands)
        for (const BandShare& band : *a.co2Bands)
            add("co2_bands", BandName(band, "ppm"), Number(band.share), "share",
                std::isnan(band.share) ? Verdict::NoData : Verdict::Info);
    // The row is written whenever the profile asks for the figure, so a missing result is visible
    // as a blank value with NoData.
    if (a.profile.rebreathed)
        add("rebreathed", "mean_fraction",
            a.rebreathedFraction ? Number(*a.rebreathedFraction) : "", "share",
            a.rebreathedFraction ? Verdict::Info : Verdict::NoData);
    if (a.co2Categories) {
        const CategoryResult& c = *a.co2Categories;
        // The category verdict belongs to the criterion as a whole, so it is the same in each of
        // these rows and does not say whether that one category was met.
        for (std::size_t k = 0; k < c.shares.size(); ++k)
            add("co2_categories", "category " + CategoryName(static_cast<int>(k) + 1),
                Number(c.shares[k].share), "share", c.verdict);
        add("co2_categories", "best", c.best ? std::to_string(c.best) : "", "category", c.verdict);
    }
    // The channel's key is part of the criterion name, which keeps the rows of several ranges
    // apart. The highest MKT has a row only if it was worked out; unlike the JSON, nothing marks a
    // window that gave no value.
    for (const RangeResult& r : a.ranges) {
        const std::string name = std::string("range_") + ChannelKey(r.rule.channel);
        add(name, "share_within", Number(r.shareWithin), "share", r.verdict);
        add(name, "seconds_below", std::to_string(r.below), "s", r.verdict);
        add(name, "seconds_above", std::to_string(r.above), "s", r.verdict);
        add(name, "excursions", std::to_string(r.excursions.size()), "", r.verdict);
        if (r.hasMkt) add(name, "highest_mkt", Number(r.worstMkt), "°C", r.verdict);
    }
    // Without usable records there are no rows at all here, where the JSON keeps the section and
    // its record count.
    if (a.preservation && a.preservation->records) {
        add("preservation", "twpi", Number(a.preservation->twpi), "years", Verdict::Info);
        add("preservation", "lifetime_multiplier", Number(a.preservation->lifetime), "",
            Verdict::Info);
    }
    if (a.decays) {
        int accepted = 0;
        // Only the accepted fits are counted, and the rest follow by subtraction: 5 fits with 3
        // accepted give 2 rejected. The count cannot exceed the size, so the unsigned subtraction
        // does not wrap.
        for (const DecayFit& f : *a.decays) accepted += f.Accepted() ? 1 : 0;
        add("decay", "fitted", std::to_string(accepted), "", Verdict::Info);
        add("decay", "rejected", std::to_string(a.decays->size() - accepted), "", Verdict::Info);
    }
    return rows;
}

// Each kind has its own fields, so the rows of one call share one shape. The result is empty when
// the assessment lacks that part, for example "days" without a daily CO2 result, and also for a
// kind it does not know; "figures" is handled by FigureRows.
std::vector<OutputRow> DetailRows(const Assessment& a, const std::string& kind) {
    std::vector<OutputRow> rows;
    if (kind == "days" && a.dailyCo2) {
        for (const AssessedDay& d : a.dailyCo2->days)
            rows.push_back(
                {TextField("date", Date(d.day)), IntegerField("records", d.records),
                 IntegerField("occupied_seconds", static_cast<long long>(d.occupiedSeconds)),
                 NumberField("mean_co2", Number(d.meanCo2)),
                 IntegerField("longest_run_seconds", static_cast<long long>(d.longestRunSeconds)),
                 BoolField("pass", d.Passes())});
    } else if (kind == "excursions") {
        // Flattens the excursions of all ranges into one list. They stay grouped by range and are
        // not sorted by time across channels.
        for (const RangeResult& r : a.ranges)
            for (const Excursion& e : r.excursions)
                rows.push_back({TextField("channel", ChannelKey(r.rule.channel)),
                                TextField("side", e.above ? "above" : "below"),
                                TimeField("start", e.start), TimeField("end", e.end),
                                IntegerField("seconds", static_cast<long long>(e.seconds)),
                                IntegerField("records", e.records),
                                NumberField("extreme", Number(e.extreme)),
                                NumberField("degree_hours", Number(e.degreeHours))});
    } else if (kind == "decays" && a.decays) {
        // Accepted and rejected fits are both listed, so a reader who wants only valid air change
        // rates has to filter on "accepted". The reason is empty text for an accepted fit.
        for (const DecayFit& f : *a.decays)
            rows.push_back(
                {TimeField("start", f.start), TimeField("end", f.end),
                 IntegerField("records", f.records), NumberField("peak_co2", Number(f.peakCo2, 1)),
                 NumberField("end_co2", Number(f.endCo2, 1)),
                 NumberField("air_changes_per_hour", Number(f.airChangesPerHour)),
                 NumberField("standard_error", Number(f.standardError)),
                 NumberField("r_squared", Number(f.rSquared)),
                 NumberField("outdoor_flow_m3h",
                             Number(a.profile.volumeM3 > 0 ? f.outdoorFlowM3h : NAN)),
                 BoolField("accepted", f.Accepted()),
                 TextField(
                     "rejected_because",
                     f.Accepted()
                         ? std::string()
                         : RejectionText(f, a.profile.decay ? a.profile.decay->minRSquared : 0))});
    } else if (kind == "heatmap") {
        // The order must match the first index of the heat map, in which Sunday is 0.
        static const char* const kDays[] = {"sunday",   "monday", "tuesday", "wednesday",
                                            "thursday", "friday", "saturday"};
        // Gives 7 * 24 = 168 rows whatever the records cover. An hour without a finite mean has a
        // blank value, and its seconds show how much time stands behind a mean.
        for (std::size_t d = 0; d < 7; ++d)
            for (std::size_t h = 0; h < 24; ++h)
                rows.push_back(
                    {TextField("weekday", kDays[d]),
                     IntegerField("hour", static_cast<long long>(h)),
                     NumberField("mean_co2", Number(a.heatMap.mean[d][h], 1)),
                     IntegerField("seconds", static_cast<long long>(a.heatMap.seconds[d][h]))});
    }
    return rows;
}

// Prints the summary and the criteria in any case; each later table appears with its heading only
// if it has something to show. The results of the print calls are not looked at here, as
// WriteAssessment finishes standard output afterwards.
void PrintTable(const Assessment& a) {
    std::printf("Profile: %s (%s)\n", a.profile.title.c_str(), a.profile.id.c_str());
    // "Occupied" only where the profile has hours: a fridge is judged all the time.
    if (a.profile.timetable.given)
        std::printf("Records: %d over %s; occupied %s (%d records)\n", a.records,
                    Duration(a.coveredSeconds).c_str(), Duration(a.occupiedSeconds).c_str(),
                    a.occupiedRecords);
    else
        std::printf("Records: %d over %s\n", a.records, Duration(a.coveredSeconds).c_str());
    if (a.recordsLeftOut)
        std::printf("Left out: %d record(s) the sensor health flags\n", a.recordsLeftOut);
    std::printf("Result: %s\n\n", VerdictText(a.Overall()));
    PrintAligned(BuildCriteriaTable(a), true);
    if (a.dailyCo2 && !a.dailyCo2->days.empty()) {
        std::puts("\nDays");
        PrintAligned(BuildDayTable(*a.dailyCo2), true);
    }
    // The table is built before its heading is printed, because only its row count tells whether
    // any range had an excursion.
    const TextTable excursions = BuildExcursionTable(a);
    if (excursions.Rows()) {
        std::puts("\nExcursions");
        PrintAligned(excursions, true);
    }
    if (!a.alarms.empty()) {
        std::puts("\nAlarms");
        PrintAligned(BuildAlarmTable(a), true);
    }
    const TextTable decays = BuildDecayTable(a);
    if (decays.Rows()) {
        std::puts("\nCO2 decays");
        PrintAligned(decays, true);
    }
    // Both conditions are needed: records without CO2, or no records at all, would give a grid
    // with no means in it.
    if (a.hasCo2 && a.records) {
        std::puts("\nMean CO2 (ppm) by weekday and hour");
        PrintAligned(BuildHeatMapTable(a.heatMap), true);
    }
}

}  // namespace

// The exit code is set to the usage error at the start, so the early returns need not set it; only
// a profile that cannot be had replaces it. On success it still holds that value, so the caller
// may read it only after false.
bool ChooseAssessment(const ParsedArgs& args, const char* command, AssessChoice& choice,
                      int& exitCode) {
    exitCode = kExitUsage;
    OutputChoice output;
    if (!ChooseOutput(args, command,
                      {OutputForm::Table, OutputForm::Csv, OutputForm::Json, OutputForm::Ndjson},
                      output))
        return false;
    choice.format = output.format;
    // The default makes the check below pass when --rows is absent. Whether the option was really
    // given is asked separately with Has, since the value alone cannot tell.
    choice.rows = args.Value("rows", "figures");
    choice.skipFlagged = args.Has("skip-flagged");
    bool known = false;
    for (const char* kind : kRowKinds) known |= choice.rows == kind;
    if (!known) {
        Say("kelvo-cli %s: --rows is figures, days, excursions, decays or heatmap\n", command);
        return false;
    }
    // An option that would do nothing in the form asked for is refused, not ignored.
    if (args.Has("rows") && choice.format != OutputForm::Csv &&
        choice.format != OutputForm::Ndjson) {
        Say("kelvo-cli %s: --rows goes with --format csv or ndjson\n", command);
        return false;
    }
    // The profile named, else the one last chosen in the window.
    const std::string name =
        args.Has("profile") ? args.Value("profile") : SettingsStore().Load().AssessProfile;
    // The profile is read straight into the choice, as the last step. After a false return the
    // choice may be partly filled and is not to be used.
    const Result found = FindProfile(name, DefaultProfileFolders(ProgramFolder()), choice.profile);
    if (!found) {
        Say("kelvo-cli %s: %s\n", command, found.Reason().c_str());
        exitCode = ProfileFaultExitCode(name);
        return false;
    }
    return true;
}

// Picks the profile by the same rule as ChooseAssessment, for commands that have no use for its
// other options. Here the exit code is written only on failure, so the caller's value survives a
// success.
bool ChosenProfile(const ParsedArgs& args, const char* command, Profile& profile, int& exitCode) {
    const std::string name =
        args.Has("profile") ? args.Value("profile") : SettingsStore().Load().AssessProfile;
    if (const Result found = FindProfile(name, DefaultProfileFolders(ProgramFolder()), profile);
        !found) {
        Say("kelvo-cli %s: %s\n", command, found.Reason().c_str());
        exitCode = ProfileFaultExitCode(name);
        return false;
    }
    return true;
}

// Meant to be called after FindProfile has failed, and works out why from the name alone. A slash
// or the ending .ini marks a file, so "./shop.ini" and "shop.ini" are failures. A plain "shop" is
// a failure only if it is listed, as the profile then exists but could not be used; otherwise it
// is a usage error.
int ProfileFaultExitCode(const std::string& nameOrPath) {
    if (nameOrPath.find('/') != std::string::npos || nameOrPath.ends_with(".ini"))
        return kExitFailure;
    for (const ProfileEntry& entry : ListProfiles(DefaultProfileFolders(ProgramFolder())))
        if (entry.id == nameOrPath) return kExitFailure;
    return kExitUsage;
}

int WriteAssessment(const AssessChoice& choice, const DisplaySampleSet& samples, bool userWindow) {
    AssessOptions options;
    options.userWindow = userWindow;
    int leftOut = 0;
    // The flagged records have to go before Assess runs, or they would count in its figures.
    // Without the option this set stays empty and the caller's samples are used directly, which
    // avoids copying them.
    const DisplaySampleSet judged =
        choice.skipFlagged
            ? WithoutFlagged(samples, CheckDownloadHealth(samples, choice.profile), leftOut)
            : DisplaySampleSet{};
    Assessment assessment = Assess(choice.skipFlagged ? judged : samples, choice.profile, options);
    // Set afterwards because Assess sees only the records that remain and cannot know how many
    // were taken out. It is 0 without the option, which keeps the figure out of each output form.
    assessment.recordsLeftOut = leftOut;
    switch (choice.format) {
        case OutputForm::Json:
            std::fputs(AssessmentJson(assessment).c_str(), stdout);
            break;
        case OutputForm::Csv:
        case OutputForm::Ndjson: {
            // Both formats get the same rows and differ only in how WriteRows writes them.
            // "figures" has its own builder because DetailRows has no branch for it.
            const std::vector<OutputRow> rows = choice.rows == "figures"
                                                    ? FigureRows(assessment)
                                                    : DetailRows(assessment, choice.rows);
            if (choice.format == OutputForm::Csv)
                WriteRows(stdout, OutputForm::Csv, rows);
            else
                WriteRows(stdout, OutputForm::Ndjson, rows);
            break;
        }
        default:  // the table
            PrintTable(assessment);
            break;
    }
    // Failed writes were not checked along the way, so this call decides the exit code for all the
    // forms.
    return FinishStandardOutput("assess");
}

}  // namespace kelvo::cli

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>

#include "core/safe_file.h"
#include "tables/derived_channels.h"
#include "tables/statistics.h"

namespace kelvo {

namespace {

// The keys of a record's values, in the table's column order.
constexpr const char* kRecordValueKeys[kCurveCount] = {"temperature", "humidity", "dew_point",
                                                       "co2"};
// Where a record row's fields stand.
constexpr std::size_t kRecordField = 0, kTimeField = 1, kFirstValueField = 2,
                      kAlarmField = kFirstValueField + kCurveCount, kDerivedField = kAlarmField + 1,
                      kHealthField = kDerivedField + 2;
constexpr const char* kCalibratedKeys[kCurveCount] = {
    "temperature_calibrated", "humidity_calibrated", "dew_point_calibrated", "co2_calibrated"};

// Under a window the summary stays the file's, as in the text and workbook summaries: its count
// of records, and no alarm count (the window's goes with the window).
OutputRow SummaryRow(const RecordOutput& o, int alarmRecords) {
    const DisplaySampleSet& set = *o.set;
    OutputRow row{TimeField("start_time", set.header.startTime),
                  IntegerField("total_records", o.window ? o.fileRecords : set.header.recordCount),
                  IntegerField("record_interval_s", set.header.recordIntervalS),
                  IntegerField("co2_alarm_ppm", set.header.co2AlarmPpm)};
    if (!o.window) row.push_back(IntegerField("alarm_records", alarmRecords));
    return row;
}

// Sets `row` (of RecordRowShape) to the record table's row `r`: the table's own texts for the
// values, so every form shows the same digits. The row is reused: nothing is allocated anew.
void SetRecordRow(OutputRow& row, const RecordRows& rows, const DisplaySampleSet& set,
                  const AlarmFlags& alarms, const SensorHealth* health,
                  const RecordRows* calibrated, std::size_t r) {
    const auto sample = static_cast<std::size_t>(rows.Frame().rowSample[r]);
    char number[24];
    const auto end = std::to_chars(number, number + sizeof number,
                                   static_cast<long long>(sample) + set.firstRecordNumber)
                         .ptr;
    row[kRecordField].text.assign(number, end);
    row[kTimeField].time = set.samples[sample].time;
    row[kTimeField].placed = false;
    RecordRows::CellText text;
    for (int c = 0; c < kCurveCount; ++c)
        SetNumber(row[kFirstValueField + static_cast<std::size_t>(c)],
                  rows.Cell(r, kColTemperature + c, text));
    row[kAlarmField].flag = alarms.flags[sample] != 0;
    SetDerivedFields(row, kDerivedField, set.samples[sample]);
    std::size_t next = kHealthField;
    if (health) {
        row[next++].text = HealthFlagKey(health->Worst(sample));
        row[next++].text = health->TestsOf(sample);
    }
    if (calibrated)
        for (int c = 0; c < kCurveCount; ++c)
            SetNumber(row[next++], calibrated->Cell(r, kColTemperature + c, text));
    if (sample < set.instants.size()) PlaceAt(row, set.instants[sample]);
}

// The JSON forms' record rows, straight from the table's texts: the same members as
// SetRecordRow's fields, without a row in between.
class RecordJson {
public:
    RecordJson(const SensorHealth* health, const RecordRows* calibrated)
        : health_(health), calibrated_(calibrated) {
        const OutputRow shape = RecordRowShape(health != nullptr, calibrated != nullptr);
        for (const OutputField& f : shape) keys_.emplace_back(f.key, JsonLayout::Spaced);
    }
    void Append(JsonWriter& json, const RecordRows& rows, const DisplaySampleSet& set,
                const AlarmFlags& alarms, std::size_t r) {
        const auto sample = static_cast<std::size_t>(rows.Frame().rowSample[r]);
        const DisplaySample& s = set.samples[sample];
        json.BeginObject();
        json.Key(keys_[kRecordField])
            .Integer(static_cast<long long>(sample) + set.firstRecordNumber);
        const bool placed = sample < set.instants.size();
        const int offset =
            placed ? static_cast<int>(std::int64_t{s.time} - set.instants[sample]) : 0;
        json.Key(keys_[kTimeField]).Raw(time_.Quoted(s.time, placed, offset));
        for (int c = 0; c < kCurveCount; ++c)
            json.Key(keys_[kFirstValueField + static_cast<std::size_t>(c)])
                .Number(MachineNumber(rows.Cell(r, kColTemperature + c, text_)));
        json.Key(keys_[kAlarmField]).Bool(alarms.flags[sample] != 0);
        const DerivedValues derived = DerivedOf(s.temperature, s.humidity);
        json.Key(keys_[kDerivedField])
            .Number(
                MachineNumber(FormatFixed(derived.absoluteHumidity, kDerivedDecimals[0], text_)));
        json.Key(keys_[kDerivedField + 1])
            .Number(MachineNumber(
                FormatFixed(derived.vapourPressureDeficit, kDerivedDecimals[1], text_)));
        std::size_t next = kHealthField;
        if (health_) {
            json.Key(keys_[next++]).String(HealthFlagKey(health_->Worst(sample)));
            json.Key(keys_[next++]).String(health_->TestsOf(sample));
        }
        if (calibrated_)
            for (int c = 0; c < kCurveCount; ++c)
                json.Key(keys_[next++])
                    .Number(MachineNumber(calibrated_->Cell(r, kColTemperature + c, text_)));
        json.EndObject();
    }

private:
    const SensorHealth* health_;
    const RecordRows* calibrated_;
    std::vector<JsonKey> keys_;
    IsoTimeText time_;
    RecordRows::CellText text_;
};

}  // namespace

OutputRow RecordRowShape(bool withHealth, bool withCalibrated) {
    OutputRow row{IntegerField("record", 0), TimeField("time", 0)};
    for (const char* key : kRecordValueKeys) row.push_back(NumberField(key, ""));
    row.push_back(BoolField("alarm", false));
    AppendDerivedFields(row, DisplaySample{});
    if (withHealth) {
        row.push_back(TextField("health", ""));
        row.push_back(TextField("health_checks", ""));
    }
    if (withCalibrated)
        for (const char* key : kCalibratedKeys) row.push_back(NumberField(key, ""));
    return row;
}

void WriteRecordOutput(std::FILE* out, OutputForm form, const RecordOutput& o) {
    const DisplaySampleSet& set = *o.set;
    const AlarmFlags alarms = ComputeAlarmFlags(set);
    const RecordRows rows(set, alarms, o.filter, o.unit);

    if (form == OutputForm::Json) {
        std::string head;
        JsonWriter json(head);
        OutputRow summary = SummaryRow(o, alarms.count);
        PlaceLoneTimes(summary, o.zone);
        head += "{\"logger\": ";
        json.String(o.logger);
        head += o.unit == Fahrenheit ? ", \"unit\": \"F\",\n\"summary\": "
                                     : ", \"unit\": \"C\",\n\"summary\": ";
        AppendJsonObject(json, summary);
        head += ",\n";
        // A window says which period of which file it holds, and its own counts.
        if (o.window) {
            OutputRow period{TextField("source_file", o.sourceFile), TimeField("from", o.from),
                             TimeField("to", o.to),
                             IntegerField("records", static_cast<long long>(set.samples.size())),
                             IntegerField("alarm_records", alarms.count)};
            PlaceLoneTimes(period, o.zone);
            head += "\"window\": ";
            AppendJsonObject(json, period);
            head += ",\n";
        }
        // Corrected values are said to be so, by each calibration that made them.
        if (o.calibrated && o.calibrated->Any()) {
            head += "\"calibration\": ";
            json.String(o.calibrated->Said());
            head += ",\n";
        }
        head += "\"records\": ";
        std::fwrite(head.data(), 1, head.size(), out);
    }
    {
        RowWriter writer(out, form, {{"logger", o.logger}});
        const bool withHealth = o.health && o.health->flags.size() == set.samples.size();
        const SensorHealth* health = withHealth ? o.health : nullptr;
        // The corrected set's rows are the raw set's: the same samples, chosen by the raw alarms.
        const bool withCalibrated =
            o.calibrated && o.calibrated->set.samples.size() == set.samples.size();
        std::optional<RecordRows> corrected;
        if (withCalibrated) corrected.emplace(o.calibrated->set, alarms, o.filter, o.unit);
        const RecordRows* calibrated = corrected ? &*corrected : nullptr;
        if (form == OutputForm::Json || form == OutputForm::Ndjson) {
            RecordJson json(health, calibrated);
            for (std::size_t r = 0; r < rows.Rows(); ++r)
                writer.WriteObject([&](JsonWriter& w) { json.Append(w, rows, set, alarms, r); });
        } else {
            OutputRow row = RecordRowShape(withHealth, withCalibrated);
            for (std::size_t r = 0; r < rows.Rows(); ++r) {
                SetRecordRow(row, rows, set, alarms, health, calibrated, r);
                writer.Write(row);
            }
        }
        writer.Finish(RecordRowShape(withHealth, withCalibrated));
    }
    if (form == OutputForm::Json) std::fputs("}\n", out);
}

Result ExportRecordOutput(const std::string& path, OutputForm form, const RecordOutput& output) {
    SafeFile file;
    if (Result created = file.Create(path); !created) return created;
    // The rows go through stdio onto the temporary file; the commit renames it whole.
    const int fd = ::open(file.TempPath().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    std::FILE* out = fd < 0 ? nullptr : ::fdopen(fd, "w");
    if (!out) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        file.Fail(Result::SystemError(error));
        return file.Commit();
    }
    // The rows come in blocks of their own: one system call each.
    std::setvbuf(out, nullptr, _IONBF, 0);
    WriteRecordOutput(out, form, output);
    // stdio keeps a write that failed mid-way (a full disk) only in the stream's error flag.
    const bool failed = std::ferror(out) != 0;
    const int error = errno;
    const bool closed = std::fclose(out) == 0;
    if (failed || !closed)
        file.Fail(Result::SystemError(failed && error ? error : errno ? errno : EIO));
    return file.Commit();
}

}  // namespace kelvo

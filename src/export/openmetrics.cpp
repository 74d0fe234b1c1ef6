// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "openmetrics.h"

#include <cerrno>
#include <charconv>

namespace kelvo {

namespace {

// Turns reading rows into OpenMetrics text in which each family stands whole, although the rows
// bring the families interleaved. Write adds sample lines to one pending block per family; Flush
// sends the first family's blocks straight to the output and the others' to temporary files;
// Finish copies those files in behind the first family. One index runs through the family table,
// the pending blocks and the files. The first failure stays in status_ and stops later writing, so
// Finish comes last and its result tells how the whole run went.
struct Family {
    const char* key;  // the row's field
    const char* name;
    const char* unit;
    const char* help;
};

// The order here is the order of the output, and entry 0 is the one that needs no temporary file.
constexpr Family kFamilyOf[OpenMetricsWriter::kFamilies] = {
    {"temperature", "kelvo_temperature_celsius", "celsius", "Air temperature"},
    {"humidity", "kelvo_relative_humidity_percent", "percent", "Relative humidity"},
    {"dew_point", "kelvo_dew_point_celsius", "celsius", "Dew point"},
    {"co2", "kelvo_co2_ppm", "ppm", "CO2 concentration"},
};

// Written in blocks: a history of millions of readings is not held in memory.
constexpr std::size_t kBlockBytes = 1 << 16;

std::string Head(const Family& f) {
    std::string head = "# TYPE ";
    head += f.name;
    head += " gauge\n# UNIT ";
    head += f.name;
    head += ' ';
    head += f.unit;
    head += "\n# HELP ";
    head += f.name;
    head += ' ';
    head += f.help;
    head += " as the logger recorded it\n";
    return head;
}

}  // namespace

// A line feed becomes a backslash and the letter n, which keeps a label on its line; a"b comes out
// as a\"b.
std::string OpenMetricsLabel(const std::string& value) {
    std::string quoted;
    for (const char c : value) {
        if (c == '\\' || c == '"') quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted;
}

OpenMetricsWriter::OpenMetricsWriter(std::FILE* out,
                                     const std::vector<std::pair<std::string, std::string>>& labels)
    : out_(out) {
    // The label set is the same for every sample, so it is built once; without labels it is {}.
    std::string series(1, '{');
    for (const auto& [key, value] : labels) {
        if (series.size() > 1) series += ',';
        series += key;
        series += "=\"";
        series += OpenMetricsLabel(value);
        series += '"';
    }
    series += '}';
    series_ = std::move(series);
    // The first family goes straight to out_, so its head must be queued ahead of its samples;
    // Finish writes the other heads.
    pending_[0] = Head(kFamilyOf[0]);
}

// Files from tmpfile are removed when closed. out_ stays open for the caller.
OpenMetricsWriter::~OpenMetricsWriter() {
    for (std::FILE* f : later_)
        if (f) std::fclose(f);
}

void OpenMetricsWriter::Flush(int family) {
    std::string& text = pending_[static_cast<std::size_t>(family)];
    if (text.empty() || !status_) return;
    std::FILE* to = out_;
    if (family > 0) {
        std::FILE*& file = later_[static_cast<std::size_t>(family)];
        // Opened when the family first has text to write, so a channel without values costs no
        // file.
        if (!file) file = std::tmpfile();
        if (!file) {
            status_ = Result::Failure("no temporary file for the OpenMetrics families: " +
                                      Result::SystemError(errno).Reason());
            return;
        }
        to = file;
    }
    if (std::fwrite(text.data(), 1, text.size(), to) != text.size())
        status_ = Result::Failure(family > 0 ? "a temporary file of the OpenMetrics families "
                                               "cannot be written: " +
                                                   Result::SystemError(errno).Reason()
                                             : Result::SystemError(errno).Reason());
    text.clear();
}

Result OpenMetricsWriter::Write(const OutputRow& row) {
    if (!status_) return status_;
    const OutputField* time = nullptr;
    for (const OutputField& f : row)
        if (f.key == "time") time = &f;
    if (!time || !time->placed)
        return status_ = Result::Failure(
                   "OpenMetrics needs each reading's instant: the "
                   "logger's clock has no zone");
    // A 64-bit number takes at most 20 characters. to_chars adds no terminating zero, so the
    // view's length comes from the returned pointer.
    char stamp[24];
    const std::string_view instant(
        stamp, static_cast<std::size_t>(
                   std::to_chars(stamp, stamp + sizeof stamp, time->instant).ptr - stamp));
    for (int k = 0; k < kFamilies; ++k) {
        for (const OutputField& f : row) {
            if (f.key != kFamilyOf[k].key || f.kind != OutputField::Number || f.text.empty())
                continue;
            // A temperature of 21.5 at instant 600 gives kelvo_temperature_celsius{logger="A"}
            // 21.5 600.
            std::string& text = pending_[static_cast<std::size_t>(k)];
            text += kFamilyOf[k].name;
            text += series_;
            text += ' ';
            text += f.text;
            text += ' ';
            text += instant;
            text += '\n';
            if (text.size() >= kBlockBytes) Flush(k);
        }
    }
    return status_;
}

Result OpenMetricsWriter::Finish() {
    // The rest of family 0 must reach out_ before the next head does, and the files must be
    // complete before they are read back.
    for (int k = 0; k < kFamilies; ++k) Flush(k);
    for (int k = 1; status_ && k < kFamilies; ++k) {
        if (std::fputs(Head(kFamilyOf[k]).c_str(), out_) < 0) {
            status_ = Result::SystemError(errno);
            break;
        }
        std::FILE* file = later_[static_cast<std::size_t>(k)];
        if (!file) continue;
        // C requires a flush or a reposition between writing and reading the same stream; the
        // flush also brings out a late write error before copying starts.
        if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0) {
            status_ = Result::SystemError(errno);
            break;
        }
        char buffer[kBlockBytes];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            if (std::fwrite(buffer, 1, got, out_) != got) {
                status_ = Result::SystemError(errno);
                break;
            }
        // fread returns 0 at the end and on an error alike; ferror tells the two apart.
        if (std::ferror(file)) status_ = Result::SystemError(EIO);
    }
    // Written only after success, so an output that broke off has no end mark.
    if (status_ && std::fputs("# EOF\n", out_) < 0) status_ = Result::SystemError(errno);
    return status_;
}

}  // namespace kelvo

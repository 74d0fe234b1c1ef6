// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// kelvo-cli archive end to end: histories longer than a record file, downloads exactly as they
// came, and a password that stays out of sight.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "core/record_file.h"
#include "core/sha256.h"
#include "support/file_size_limit.h"
#include "support/process.h"
#include "support/record_fixtures.h"
#include "support/simulator_process.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

using test::kCli;
using test::ProcessResult;
using test::RunProcess;
using test::TempDir;

const std::uint32_t kT0 = test::At(2026, 1, 5, 8, 0, 0);

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Downloads of `count` records from `first` on, a minute apart, as files in `dir`.
std::string WriteDownload(const TempDir& dir, const std::string& name, int first, int count,
                          std::uint32_t downloadedAt, std::uint16_t co2Offset = 0) {
    std::vector<test::Reading> readings;
    for (int i = first; i < first + count; ++i)
        readings.push_back({kT0 + 60u * static_cast<std::uint32_t>(i),
                            static_cast<std::uint16_t>(500 + i % 900 + co2Offset), 2100, 4500});
    auto set = test::MakeRecordSet(readings);
    set->downloadTime = downloadedAt;
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(set.get()),
               static_cast<std::streamsize>(kRecordHeaderSize + kRecordSize * set->recordCount));
    return path;
}

class CliArchive : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("KELVO_ARCHIVE", dir.File("archive.sqlite").c_str(), 1); }
    void TearDown() override { ::unsetenv("KELVO_ARCHIVE"); }
    TempDir dir;
};

// Reading never makes an archive; the same file twice changes nothing and says so; a download
// comes back byte for byte.
TEST_F(CliArchive, DownloadsAreKeptAsTheyCame) {
    const ProcessResult listed = RunProcess({kCli, "archive", "list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_TRUE(Contains(listed.err, "nothing has been added yet")) << listed.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("archive.sqlite")));

    const std::string file = WriteDownload(dir, "room.CRec", 0, 300, 1774000000);
    EXPECT_EQ(RunProcess({kCli, "archive", "add", file}).exitCode, 0);
    const ProcessResult again = RunProcess({kCli, "archive", "add", file});
    EXPECT_TRUE(Contains(again.out,
                         "already in the archive as download 1 of 'room': nothing "
                         "changed"))
        << again.out;
    EXPECT_EQ(RunProcess({kCli, "archive", "export", "--import", "1", "-o", dir.File("back.CRec")})
                  .exitCode,
              0);
    EXPECT_EQ(test::ReadBytes(dir.File("back.CRec")), test::ReadBytes(file));
}

// The columns of a CSV text by their titles, a row per line.
std::vector<std::map<std::string, std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(text.find('\n', at), text.size());
        const std::size_t next = end + 1;
        if (end > at && text[end - 1] == '\r') --end;  // RFC 4180's line ends
        std::vector<std::string> cells;
        std::size_t cell = at;
        while (true) {
            const std::size_t comma = text.find(',', cell);
            if (comma == std::string::npos || comma >= end) {
                cells.push_back(text.substr(cell, end - cell));
                break;
            }
            cells.push_back(text.substr(cell, comma - cell));
            cell = comma + 1;
        }
        lines.push_back(cells);
        at = next;
    }
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t r = 1; r < lines.size(); ++r) {
        std::map<std::string, std::string> row;
        for (std::size_t c = 0; c < lines[0].size() && c < lines[r].size(); ++c)
            row[lines[0][c]] = lines[r][c];
        rows.push_back(row);
    }
    return rows;
}

// The changes leave their trail with their reasons; verify says all matches until a reading is
// edited behind the program's back, then names the logger and fails.
TEST_F(CliArchive, TheTrailAndVerify) {
    const std::string file = WriteDownload(dir, "room.CRec", 0, 300, 1774000000);
    ASSERT_EQ(RunProcess({kCli, "archive", "add", file, "-q"}).exitCode, 0);
    ASSERT_EQ(RunProcess({kCli, "archive", "rename", "room", "hall", "--reason", "moved upstairs"})
                  .exitCode,
              0);
    const ProcessResult audit = RunProcess({kCli, "archive", "audit", "--format", "csv"});
    EXPECT_EQ(audit.exitCode, 0) << audit.err;
    EXPECT_TRUE(Contains(audit.out, "logger renamed,room,room,hall,moved upstairs,")) << audit.out;
    EXPECT_TRUE(Contains(audit.out, ",download added,room,")) << audit.out;
    const ProcessResult clean = RunProcess({kCli, "archive", "verify"});
    EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
    EXPECT_TRUE(Contains(clean.out, "Everything matches.")) << clean.out;
    // A printed building report names the trail's head and the downloads it covers, and the
    // trail notes the report.
    const std::string head = clean.out.substr(clean.out.find("head ") + 5, 64);
    const std::string pdf = dir.File("building.pdf");
    const ProcessResult report =
        RunProcess({kCli, "report", "--archive", "--all", "--profile", "classroom", "-o", pdf});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    const ProcessResult text = RunProcess({"/usr/bin/pdftotext", pdf, "-"});
    EXPECT_TRUE(Contains(text.out, "Audit trail head (entry 3): " + head)) << text.out;
    EXPECT_TRUE(
        Contains(text.out, "Download 1 of hall: SHA-256 " + Sha256Hex(test::ReadBytes(file))))
        << text.out;
    EXPECT_TRUE(Contains(RunProcess({kCli, "archive", "audit"}).out, "report written"));
    // A note on the timeline, listed and in the trail.
    const ProcessResult noted = RunProcess({kCli, "note", "add", "--logger", "hall", "--at",
                                            "2026-01-05 08:10:00", "--text", "window opened"});
    EXPECT_EQ(noted.exitCode, 0) << noted.err;
    const ProcessResult notes = RunProcess({kCli, "note", "list", "--format", "csv"});
    EXPECT_TRUE(
        Contains(notes.out, "1,hall,2026-01-05T08:10:00,2026-01-05T08:10:00,window opened,"))
        << notes.out;
    EXPECT_EQ(
        RunProcess({kCli, "note", "add", "--logger", "hall", "--at", "yesterday", "--text", "x"})
            .exitCode,
        2);
    // The machine forms carry it on the record whose minute it falls in, and on no other.
    const ProcessResult rows =
        RunProcess({kCli, "archive", "export", "--logger", "hall", "--format", "csv", "-o", "-"});
    const auto rowAt = [&](const std::string& time) {
        for (const auto& row : CsvRows(rows.out))
            if (row.at("time") == time) return row.at("notes");
        return std::string("(no row)");
    };
    EXPECT_EQ(rowAt("2026-01-05T08:10:00"), "window opened");
    EXPECT_EQ(rowAt("2026-01-05T08:09:00"), "");
    EXPECT_EQ(rowAt("2026-01-05T08:11:00"), "");
    const ProcessResult edited = RunProcess(
        {"/usr/bin/python3", "-c",
         "import sqlite3, sys; db = sqlite3.connect(sys.argv[1]); db.execute('UPDATE readings SET"
         " co2 = co2 + 1 WHERE place = (SELECT MIN(place) FROM readings)'); db.commit()",
         dir.File("archive.sqlite")});
    ASSERT_EQ(edited.exitCode, 0) << edited.err;
    const ProcessResult found = RunProcess({kCli, "archive", "verify"});
    EXPECT_EQ(found.exitCode, 1);
    EXPECT_TRUE(Contains(found.out,
                         "logger 'hall': its readings are not those the trail "
                         "recorded"))
        << found.out;
}

// A calibration corrects the readings from its valid-from time and not a minute before, in a
// file's output (kept in the settings) and in the archive's; the machine forms carry the raw
// value beside the corrected one, and an overdue calibration is said.
TEST_F(CliArchive, CalibrationsCorrectFromTheirTimeAndSaySo) {
    ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    const std::string file = WriteDownload(dir, "room.CRec", 0, 300, 1774000000);
    const ProcessResult kept =
        RunProcess({kCli, "calibration", "add", "--settings", "--logger", "room", "--channel",
                    "co2", "--point", "400:423", "--date", "2026-01-05", "--valid-from",
                    "2026-01-05 09:00:00", "--due", "2026-02-01", "--reference", "bench analyser"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_TRUE(Contains(kept.out, "CO2 \u221223 ppm from 2026-01-05 09:00:00")) << kept.out;
    const ProcessResult shown =
        RunProcess({kCli, "show", file, "--calibration", "room", "--format", "csv"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_TRUE(Contains(shown.err,
                         "calibration of 2026-01-05 applied: CO2 \u221223 ppm (240 "
                         "records)"))
        << shown.err;
    EXPECT_TRUE(Contains(shown.err, "the CO2 calibration of 2026-01-05 was due on 2026-02-01"))
        << shown.err;
    const auto rows = CsvRows(shown.out);
    ASSERT_EQ(rows.size(), 300u);
    for (const std::size_t r :
         {std::size_t{0}, std::size_t{59}, std::size_t{60}, std::size_t{299}}) {
        SCOPED_TRACE(r);
        const int raw = std::stoi(rows[r].at("co2"));
        EXPECT_EQ(raw, 500 + static_cast<int>(r));
        EXPECT_EQ(std::stoi(rows[r].at("co2_calibrated")), r < 60 ? raw : raw - 23);
        EXPECT_EQ(rows[r].at("temperature_calibrated"), rows[r].at("temperature"));
    }
    // The statistics of the corrected values: the highest reading is 23 ppm lower.
    const ProcessResult stats =
        RunProcess({kCli, "stats", file, "--calibration", "room", "--format", "json"});
    EXPECT_TRUE(Contains(stats.out, "\"max\": 776,")) << stats.out;
    EXPECT_EQ(RunProcess({kCli, "show", file, "--calibration", "nobody"}).exitCode, 2);

    // In the archive, with a gain, and only on --calibrated.
    ASSERT_EQ(RunProcess({kCli, "archive", "add", file, "-q"}).exitCode, 0);
    ASSERT_EQ(RunProcess({kCli, "calibration", "add", "--logger", "room", "--channel",
                          "temperature", "--offset", "0.5", "--gain", "1.1", "--valid-from",
                          "2026-01-05 12:00:00", "--reason", "certificate 17"})
                  .exitCode,
              0);
    const ProcessResult plain =
        RunProcess({kCli, "archive", "export", "--logger", "room", "--format", "csv", "-o", "-"});
    EXPECT_FALSE(Contains(plain.out, "_calibrated")) << "raw unless asked";
    const ProcessResult corrected = RunProcess({kCli, "archive", "export", "--logger", "room",
                                                "--format", "csv", "-o", "-", "--calibrated"});
    ASSERT_EQ(corrected.exitCode, 0) << corrected.err;
    const auto history = CsvRows(corrected.out);
    ASSERT_EQ(history.size(), 300u);
    EXPECT_EQ(history[239].at("temperature_calibrated"), "21.00");  // 11:59
    EXPECT_EQ(history[240].at("temperature_calibrated"), "23.60");  // 12:00: 1.1 x 21 + 0.5
    EXPECT_EQ(history[240].at("temperature"), "21.00");
    const ProcessResult listed = RunProcess({kCli, "calibration", "list", "--format", "csv"});
    EXPECT_TRUE(Contains(listed.out, "1,room,temperature,")) << listed.out;
    EXPECT_TRUE(Contains(RunProcess({kCli, "archive", "audit"}).out, "certificate 17"));
    EXPECT_EQ(
        RunProcess({kCli, "calibration", "remove", "1", "--reason", "wrong unit", "-q"}).exitCode,
        0);
    EXPECT_EQ(RunProcess({kCli, "archive", "export", "--logger", "room", "--format", "csv", "-o",
                          "-", "--calibrated"})
                  .exitCode,
              2)
        << "nothing to correct by";
    ::unsetenv("XDG_CONFIG_HOME");
}

// A file whose header announces records it does not give is read as far as the rules allow and
// said to be so by every command; the archive keeps every byte of it, with the digest of the
// whole, and says what was read beside what was announced.
TEST_F(CliArchive, AFileThatIsNotWhatItsHeaderSaysIsSaidSo) {
    const struct {
        const char* name;
        int records;            // written
        int announced;          // in the header
        std::size_t keepBytes;  // the file cut to this many bytes; 0 keeps it whole
        int read;
        const char* note;
    } cases[] = {
        {"cut", 3000, 3000, 1000, 98, "holds 98 of the 3000 records its header announces"},
        {"header over", 100, 300, 0, 100, "holds 100 of the 300 records its header announces"},
        {"thirty thousand", 30000, 30000, 0, 20000,
         "holds 30000 records; the first 20000 are read, as many as a record set holds"},
        {"one too many", 20001, 20001, 0, 20000, "holds 20001 records; the first 20000 are read"},
    };
    int download = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes(kRecordHeaderSize + kRecordSize * static_cast<std::size_t>(c.records),
                          '\0');
        const std::uint32_t magic = kRecordMagic;
        std::memcpy(bytes.data(), &magic, sizeof magic);
        const auto announced = static_cast<std::uint16_t>(c.announced);
        std::memcpy(bytes.data() + offsetof(RecordSet, recordCount), &announced, sizeof announced);
        const std::uint16_t interval = 60;
        std::memcpy(bytes.data() + offsetof(RecordSet, recordIntervalS), &interval,
                    sizeof interval);
        for (int i = 0; i < c.records; ++i) {
            const MeasurementRecord r{
                static_cast<std::int32_t>(kT0 + 60u * static_cast<std::uint32_t>(i)),
                static_cast<std::uint16_t>(500 + i % 900), 2100, 4500};
            std::memcpy(
                bytes.data() + kRecordHeaderSize + kRecordSize * static_cast<std::size_t>(i), &r,
                sizeof r);
        }
        if (c.keepBytes) bytes.resize(c.keepBytes);
        const std::string file = dir.File(std::string(c.name) + ".CRec");
        std::ofstream(file, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

        for (const std::vector<std::string>& command :
             {std::vector<std::string>{kCli, "show", file, "--format", "csv"},
              {kCli, "stats", file, "--format", "json"},
              {kCli, "export", file, "-o", dir.File("out.txt"), "--quiet"}}) {
            const ProcessResult r = RunProcess(command);
            EXPECT_EQ(r.exitCode, 0) << command[1] << ": " << r.err;
            EXPECT_TRUE(Contains(r.err, c.note)) << command[1] << ": " << r.err;
        }
        const ProcessResult shown = RunProcess({kCli, "show", file, "--format", "ndjson"});
        EXPECT_EQ(std::count(shown.out.begin(), shown.out.end(), '\n'), c.read);

        const ProcessResult added = RunProcess({kCli, "archive", "add", file, "--logger", c.name});
        EXPECT_EQ(added.exitCode, 0) << added.err;
        EXPECT_TRUE(Contains(added.err, c.note)) << added.err;
        EXPECT_TRUE(Contains(added.out, std::to_string(c.read) + " records as")) << added.out;
        ++download;
        const std::string back = dir.File("back.CRec");
        EXPECT_EQ(RunProcess(
                      {kCli, "archive", "export", "--import", std::to_string(download), "-o", back})
                      .exitCode,
                  0);
        EXPECT_EQ(test::ReadBytes(back), bytes) << "every byte is kept";
        const ProcessResult listed =
            RunProcess({kCli, "archive", "imports", "--logger", c.name, "--format", "json"});
        EXPECT_TRUE(Contains(listed.out, "\"records\": " + std::to_string(c.read))) << listed.out;
        EXPECT_TRUE(Contains(listed.out, "\"announced\": " + std::to_string(c.announced)))
            << listed.out;
        EXPECT_TRUE(Contains(listed.out, Sha256Hex(bytes))) << "the digest of the whole file";
    }
    // A file larger than any header can announce is refused, not kept in part.
    const std::string huge = dir.File("huge.CRec");
    {
        std::string bytes(kLargestRecordFile + 1, '\0');
        const std::uint32_t magic = kRecordMagic;
        std::memcpy(bytes.data(), &magic, sizeof magic);
        std::ofstream(huge, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const ProcessResult refused = RunProcess({kCli, "archive", "add", huge});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(Contains(refused.err, "larger than any record file")) << refused.err;
}

// A logger known only by the zone Set Time or archive zone gave it is listed, as such; its zone
// is kept in one form, and a spelling no parser takes is a usage error naming the forms.
TEST_F(CliArchive, ALoggerKnownByItsZoneIsListed) {
    EXPECT_EQ(RunProcess({kCli, "archive", "zone", "--logger", "attic", "--tz", "+0100"}).exitCode,
              0);
    const ProcessResult refused =
        RunProcess({kCli, "archive", "zone", "--logger", "attic", "--tz", "+530"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(Contains(refused.err, "+HH:MM")) << refused.err;
    const ProcessResult listed = RunProcess({kCli, "archive", "list"});
    EXPECT_TRUE(Contains(listed.out, "attic")) << listed.out;
    EXPECT_TRUE(Contains(listed.out, "no download yet (clock +01:00)")) << listed.out;
    const ProcessResult json = RunProcess({kCli, "archive", "list", "--format", "json"});
    EXPECT_TRUE(Contains(json.out, "\"first\": null")) << json.out;
}

// An entry of the queue that is no download never stops the others: each kind is set aside with
// a message, the download waiting beside them is added, and nothing hangs or reads without end.
TEST_F(CliArchive, ABadQueueEntryStopsNothing) {
    namespace fs = std::filesystem;
    const std::string pending = std::string(std::getenv("XDG_DATA_HOME")) + "/kelvo/pending";
    const auto put = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(pending + "/" + name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    const std::vector<std::string> bad = {"folder", "named-folder", "fifo",
                                          "zero",   "huge",         "garbage"};
    // Each command that adds to the archive takes the queue first: none stops at a bad entry.
    for (const char* command : {"archive add", "download", "watch"}) {
        SCOPED_TRACE(command);
        fs::remove_all(pending);
        fs::remove(dir.File("archive.sqlite"));
        fs::create_directories(pending);
        // A download that waits, as an add that failed leaves it.
        put("waiting.CRec", test::ReadBytes(WriteDownload(dir, "w.CRec", 0, 50, 1774000000)));
        put("waiting.logger", "room");
        for (const std::string& stem : bad) put(stem + ".logger", "lab");
        fs::create_directory(pending + "/folder.CRec");
        fs::remove(pending + "/named-folder.logger");
        fs::create_directory(pending + "/named-folder.logger");
        put("named-folder.CRec", test::ReadBytes(WriteDownload(dir, "n.CRec", 0, 5, 1774000001)));
        ASSERT_EQ(::mkfifo((pending + "/fifo.CRec").c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", pending + "/zero.CRec");
        {
            std::ofstream huge(pending + "/huge.CRec", std::ios::binary);
            huge.seekp(300L * 1024 * 1024);
            huge.put('\0');
        }
        put("garbage.CRec", "not a record file at all");

        std::string err, out;
        const std::string command_ = command;
        if (command_ == "archive add") {
            const std::string other = WriteDownload(dir, "other.CRec", 100, 50, 1774000002);
            const ProcessResult added =
                RunProcess({"/usr/bin/timeout", "-s", "KILL", "30", kCli, "archive", "add", other});
            EXPECT_EQ(added.exitCode, 0) << added.err;
            EXPECT_TRUE(Contains(added.out, "50 records as 'other'")) << added.out;
            err = added.err;
        } else if (command_ == "download") {
            test::SimulatorProcess logger({"--records", "30"});
            const ProcessResult downloaded = RunProcess(
                {"/usr/bin/timeout", "-s", "KILL", "30", kCli, "download", "--port", logger.device,
                 "-o", dir.File("other.CRec"), "--logger", "other", "--yes", "--force"});
            EXPECT_EQ(downloaded.exitCode, 0) << downloaded.err;
            err = downloaded.err;
        } else {
            const std::string link = dir.File("logger");
            test::BackgroundProcess watch({kCli, "watch", "-d", dir.File("watched"), "--mkdir",
                                           "--port", link, "--logger", "other"});
            fs::create_directories(dir.File("watched"));
            test::SimulatorProcess logger({"--records", "30", "--link", link});
            for (std::string line; (line = watch.ReadLine(20000)) != "";) {
                out += line + "\n";
                if (Contains(line, "Archived as 'other'")) break;
            }
            EXPECT_EQ(watch.Stop(), 0) << out << watch.Errors();
            err = watch.Errors();
            EXPECT_TRUE(Contains(out, "Archived as 'other'")) << out << err;
        }
        EXPECT_TRUE(Contains(err, "6 entry(s) of the archive's queue were set aside")) << err;
        EXPECT_TRUE(Contains(err, "1 waiting download(s) were added")) << err << out;
        const ProcessResult listed = RunProcess({kCli, "archive", "list", "--format", "csv"});
        EXPECT_TRUE(Contains(listed.out, "room,")) << listed.out;
        EXPECT_TRUE(Contains(listed.out, "other,")) << listed.out;
        for (const std::string& stem : bad) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(pending + "/" + stem + ".logger"))) << stem;
            EXPECT_TRUE(fs::exists(fs::symlink_status(pending + "/set-aside/" + stem + ".logger")))
                << stem;
        }
        EXPECT_FALSE(fs::exists(pending + "/waiting.logger"));
    }
    fs::remove_all(pending);
}

// Archive commands refuse what makes no sense: a logger with no name, a logger the archive does
// not hold (named, with those it does), and a rename onto a name in use unless asked to merge.
TEST_F(CliArchive, NonsenseIsRefused) {
    ASSERT_EQ(RunProcess({kCli, "archive", "add",
                          WriteDownload(dir, "room.CRec", 0, 20, 1774000000), "-q"})
                  .exitCode,
              0);
    ASSERT_EQ(RunProcess({kCli, "archive", "add",
                          WriteDownload(dir, "hall.CRec", 0, 20, 1774000001), "-q"})
                  .exitCode,
              0);
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* said;
    } cases[] = {
        {{"rename", "room", ""}, 2, "cannot be empty"},
        {{"rename", "room", "  \t "}, 2, "cannot be empty"},
        {{"move", "--import", "1", "--logger", "\x01"}, 2, "cannot be empty"},
        {{"zone", "--logger", "", "--tz", "+1"}, 2, "cannot be empty"},
        {{"add", dir.File("room.CRec"), "--logger", " "}, 2, "cannot be empty"},
        {{"conflicts", "--logger", "nosuch"}, 1, "holds no logger 'nosuch' (it holds: hall, room)"},
        {{"imports", "--logger", "nosuch"}, 1, "holds no logger 'nosuch'"},
        {{"stats", "--logger", "wek"}, 1, "holds no logger 'wek'"},
        {{"assess", "--logger", "wek"}, 1, "holds no logger 'wek'"},
        {{"export", "--logger", "nosuch", "-o", dir.File("never.csv")}, 1, "holds no logger"},
        {{"rename", "nosuch", "attic"}, 1, "holds no logger 'nosuch'"},
        {{"rename", "room", "hall"}, 2, "--merge joins the downloads of 'room' to it"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {kCli, "archive"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.front() << ": " << r.err;
        EXPECT_TRUE(Contains(r.err, c.said)) << c.args.front() << ": " << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("never.csv")));
    const ProcessResult listed = RunProcess({kCli, "archive", "list", "--format", "csv"});
    EXPECT_TRUE(Contains(listed.out, "\nhall,") && Contains(listed.out, "\nroom,")) << listed.out;
    EXPECT_FALSE(Contains(listed.out, "\n,")) << "no logger without a name: " << listed.out;
    EXPECT_EQ(RunProcess({kCli, "archive", "rename", "room", "hall", "--merge"}).exitCode, 0);
    const ProcessResult merged = RunProcess({kCli, "archive", "list", "--format", "csv"});
    EXPECT_FALSE(Contains(merged.out, "\nroom,")) << merged.out;
}

// A span of a logger's history says where it comes from and which span it is, in every document
// that has a summary; an open end is the first or last record's time.
TEST_F(CliArchive, ASpanStatesItsPeriod) {
    ASSERT_EQ(
        RunProcess({kCli, "archive", "add", WriteDownload(dir, "lab.CRec", 0, 300, 1774000000)})
            .exitCode,
        0);
    ASSERT_EQ(RunProcess({kCli, "archive", "export", "--logger", "lab", "--from",
                          "2026-01-05 09:00:00", "-o", dir.File("span.txt")})
                  .exitCode,
              0);
    std::string text;  // the UTF-16 text of ASCII content, after its byte-order mark
    const std::string bytes = test::ReadBytes(dir.File("span.txt"));
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i];
    EXPECT_TRUE(Contains(text, "Total Records,240\r\n")) << text;
    EXPECT_TRUE(Contains(text, "Source,archive logger 'lab'\r\n")) << text;
    EXPECT_TRUE(Contains(text, "Span From,05/01/2026 09:00:00\r\n")) << text;
    EXPECT_TRUE(Contains(text, "Span To,05/01/2026 12:59:00\r\n")) << text;
}

// A school week of one room, every ten minutes: `occupied(day)` CO2 in school hours, 450 ppm
// outside them.
std::string WriteWeek(const TempDir& dir, const std::string& name, std::uint32_t monday,
                      double (*occupied)(int day)) {
    std::vector<test::Reading> readings;
    for (int day = 0; day < 5; ++day)
        for (int minute = 0; minute < 24 * 60; minute += 10) {
            const bool school = minute >= 9 * 60 && minute < 15 * 60 + 30;
            readings.push_back({monday + static_cast<std::uint32_t>(day * 86400 + minute * 60),
                                static_cast<std::uint16_t>(school ? occupied(day) : 450), 2100,
                                4500});
        }
    auto set = test::MakeRecordSet(readings, 1000, 600);
    set->downloadTime = readings.back().time + 60;
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(set.get()),
               static_cast<std::streamsize>(kRecordHeaderSize + kRecordSize * set->recordCount));
    return path;
}

// The rooms of a building ranked worst first, in the PDF and as CSV, every room listed: one
// without records in the period as such; the mistakes a user makes said in one line.
TEST_F(CliArchive, ABuildingReportRanksEveryRoom) {
    const std::uint32_t monday = test::At(2026, 1, 5, 0, 0, 0);
    struct Room {
        const char* logger;
        const char* room;
        std::uint32_t week;
        double (*co2)(int);
    };
    const Room rooms[] = {
        {"a", "Room 1", monday, [](int) { return 900.0; }},
        {"b", "Room 2", monday, [](int day) { return day == 1 ? 1700.0 : 1000.0; }},
        {"c", "Room 3", monday, [](int) { return 1600.0; }},
        {"d", "Room 4", monday + 14 * 86400, [](int) { return 800.0; }},  // another week
    };
    for (const Room& r : rooms) {
        ASSERT_EQ(RunProcess({kCli, "archive", "add", "-q", "--logger", r.logger,
                              WriteWeek(dir, std::string(r.logger) + ".CRec", r.week, r.co2)})
                      .exitCode,
                  0);
        const ProcessResult described =
            RunProcess({kCli, "archive", "describe", "--logger", r.logger, "--room", r.room,
                        "--building", "North"});
        ASSERT_EQ(described.exitCode, 0) << described.err;
    }
    const ProcessResult listed = RunProcess({kCli, "archive", "list"});
    EXPECT_TRUE(Contains(listed.out, "Room 2, North")) << listed.out;

    const std::vector<std::string> week = {"--from", "2026-01-05 00:00:00", "--to",
                                           "2026-01-09 23:59:59"};
    auto report = [&](std::vector<std::string> args) {
        std::vector<std::string> all = {kCli, "report", "--archive", "--profile", "classroom"};
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess(all);
    };
    std::vector<std::string> csv = {"--building", "North", "-o", dir.File("north.csv")};
    csv.insert(csv.end(), week.begin(), week.end());
    const ProcessResult ranked = report(csv);
    ASSERT_EQ(ranked.exitCode, 0) << ranked.err;
    const std::string table = test::ReadBytes(dir.File("north.csv"));
    const auto row = [&](const std::string& start) { return table.find("\n" + start); };
    EXPECT_LT(row("1,c,Room 3,North,true,fail,0,5,"), row("2,b,Room 2,North,true,fail,4,5,"));
    EXPECT_LT(row("2,b,"), row("3,a,Room 1,North,true,pass,5,5,"));
    EXPECT_NE(row("4,d,Room 4,North,false,no records,"), std::string::npos) << table;

    std::vector<std::string> pdf = {"--building", "North", "-o", dir.File("north.pdf")};
    pdf.insert(pdf.end(), week.begin(), week.end());
    ASSERT_EQ(report(pdf).exitCode, 0);
    const ProcessResult first =
        RunProcess({"/usr/bin/pdftotext", "-l", "1", dir.File("north.pdf"), "-"});
    std::string words;  // the page's text with every run of blanks as one space
    for (char c : first.out) {
        const bool blank = c == ' ' || c == '\n';
        if (!blank || (!words.empty() && words.back() != ' ')) words += blank ? ' ' : c;
    }
    EXPECT_TRUE(Contains(words, "KelvoTest building report: North")) << words;
    EXPECT_TRUE(Contains(words, "Monday 5 January to Friday 9 January 2026")) << words;
    EXPECT_TRUE(Contains(words, "2 rooms of 4 fail.")) << words;
    EXPECT_TRUE(Contains(words, "1 room has no records in the period.")) << words;
    EXPECT_LT(words.find("Room 3"), words.find("Room 2"));
    EXPECT_LT(words.find("Room 2"), words.find("Room 1"));

    struct Mistake {
        std::vector<std::string> args;
        int exitCode;
        const char* said;
    };
    const Mistake mistakes[] = {
        {{"-o", dir.File("x.pdf")}, 2, "--building TEXT or --all"},
        {{"--building", "South", "-o", dir.File("x.pdf")}, 1, "no logger in the building 'South'"},
        {{"--logger", "nobody", "-o", dir.File("x.pdf")}, 1, "no logger 'nobody'"},
        {{"--all", "-o", dir.File("x.txt")}, 2, "does not write .txt files"},
        {{"--all", "-o", dir.File("x.csv"), "--format", "json"}, 2, "--format is json"},
    };
    for (const Mistake& m : mistakes) {
        const ProcessResult said = report(m.args);
        EXPECT_EQ(said.exitCode, m.exitCode) << m.said;
        EXPECT_TRUE(Contains(said.err, m.said)) << said.err;
        EXPECT_EQ(std::count(said.err.begin(), said.err.end(), '\n'), 1) << said.err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("x.pdf")));
    }
    const ProcessResult unknown =
        RunProcess({kCli, "archive", "describe", "--logger", "nobody", "--room", "X"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(Contains(unknown.err, "no logger 'nobody'")) << unknown.err;
}

// A history longer than a record file goes whole to CSV, JSON and NDJSON; a record file says
// where its 20000 end; a differing reading stays beside the one held and is listed.
TEST_F(CliArchive, AHistoryPastTwentyThousandRecords) {
    for (int d = 0; d < 3; ++d)
        RunProcess({kCli, "archive", "add", "--logger", "lab",
                    WriteDownload(dir, "d" + std::to_string(d) + ".CRec", d * 15000, 20000,
                                  1774000000 + static_cast<std::uint32_t>(d))});
    RunProcess({kCli, "archive", "add", "--logger", "lab",
                WriteDownload(dir, "late.CRec", 100, 10, 1774000100, 7)});
    const ProcessResult ndjson =
        RunProcess({kCli, "archive", "export", "--logger", "lab", "-o", "-", "--format", "ndjson"});
    EXPECT_EQ(ndjson.exitCode, 0) << ndjson.err;
    EXPECT_EQ(std::count(ndjson.out.begin(), ndjson.out.end(), '\n'), 50000);
    EXPECT_TRUE(Contains(ndjson.err, "10 times had other readings too")) << ndjson.err;
    EXPECT_EQ(RunProcess({kCli, "archive", "export", "--logger", "lab", "-o", dir.File("all.csv")})
                  .exitCode,
              0);
    const std::string csv = test::ReadBytes(dir.File("all.csv"));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 50001) << "titles once";
    const ProcessResult crec =
        RunProcess({kCli, "archive", "export", "--logger", "lab", "-o", dir.File("all.CRec")});
    EXPECT_EQ(crec.exitCode, 1);
    EXPECT_TRUE(Contains(crec.err, "end at 2026-01-19 05:19:00")) << crec.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("all.CRec")));
    const ProcessResult conflicts =
        RunProcess({kCli, "archive", "conflicts", "--logger", "lab", "--format", "csv"});
    EXPECT_EQ(std::count(conflicts.out.begin(), conflicts.out.end(), '\n'), 21) << conflicts.out;
    const ProcessResult stats =
        RunProcess({kCli, "archive", "stats", "--logger", "lab", "--format", "json"});
    EXPECT_TRUE(Contains(stats.out, "\"count\": 50000")) << stats.out.substr(0, 300);
    // The assessment of the whole history, each record once; of a span, only its records; a
    // logger not held says so.
    const ProcessResult assessed = RunProcess(
        {kCli, "archive", "assess", "--logger", "lab", "--profile", "office", "--format", "json"});
    EXPECT_EQ(assessed.exitCode, 0) << assessed.err;
    EXPECT_TRUE(Contains(assessed.out, "\"records\":50000")) << assessed.out.substr(0, 300);
    const ProcessResult span = RunProcess(
        {kCli, "archive", "assess", "--logger", "lab", "--profile", "cold-chain", "--from",
         "2026-01-05 08:00:00", "--to", "2026-01-05 08:59:00", "--format", "csv"});
    EXPECT_EQ(span.exitCode, 0) << span.err;
    EXPECT_TRUE(Contains(span.out, "overall,records,60,")) << span.out;
    const ProcessResult nobody =
        RunProcess({kCli, "archive", "assess", "--logger", "attic", "--profile", "office"});
    EXPECT_EQ(nobody.exitCode, 1);
}

// A disk that fills during a long export: the export says so, and leaves neither a partial file
// nor its temporary one, whatever the form.
TEST_F(CliArchive, AFullDiskLeavesNoPartialExport) {
    for (int d = 0; d < 2; ++d)
        RunProcess({kCli, "archive", "add", "--logger", "lab",
                    WriteDownload(dir, "d" + std::to_string(d) + ".CRec", d * 20000, 20000,
                                  1774000000 + static_cast<std::uint32_t>(d))});
    for (const char* name : {"all.csv", "all.json", "all.ndjson"}) {
        SCOPED_TRACE(name);
        ProcessResult r;
        {
            test::FileSizeLimit full(64 * 1024);
            r = RunProcess({kCli, "archive", "export", "--logger", "lab", "-o", dir.File(name)});
        }
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_TRUE(Contains(r.err, ": export failed: ")) << r.err;
        for (const std::string& left : dir.Names())
            EXPECT_TRUE(left.find(".CRec") != std::string::npos || left.rfind("archive", 0) == 0)
                << left;
    }
}

// A server named on the command line: the password never shows in the process list nor in
// what is said, whichever way the push ends.
TEST_F(CliArchive, APasswordStaysOutOfSight) {
    RunProcess({kCli, "archive", "add", WriteDownload(dir, "room.CRec", 0, 10, 1774000000)});
    // A server that takes the connection and never answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    // A plain password, and one holding a '?' that must not pass for the start of the query.
    for (const std::string password : {"s3cr3t-pw", "s3cr3t?pw"}) {
        SCOPED_TRACE(password);
        const std::string target = "postgresql://team:" + password +
                                   "@127.0.0.1:" + std::to_string(ntohs(address.sin_port)) +
                                   "/kelvo?connect_timeout=2";
        test::BackgroundProcess push({kCli, "archive", "push", "--to", target});
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        std::ifstream cmdline("/proc/" + std::to_string(push.Pid()) + "/cmdline");
        const std::string shown{std::istreambuf_iterator<char>(cmdline), {}};
        EXPECT_TRUE(Contains(shown, "archive")) << "still running";
        EXPECT_FALSE(Contains(shown, "s3cr3t")) << shown;
        EXPECT_FALSE(Contains(shown, "pw@")) << shown;
        EXPECT_EQ(push.Stop(0), 1);
        EXPECT_FALSE(Contains(push.Errors(), "s3cr3t")) << push.Errors();
        EXPECT_TRUE(Contains(push.Errors(), "postgresql://***@")) << push.Errors();
    }
    ::close(listener);
}

}  // namespace
}  // namespace kelvo

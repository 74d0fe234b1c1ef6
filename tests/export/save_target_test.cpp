// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Every kind of save target, for each kind of file the programs write: the right refusal or a
// write through, the earlier file intact, no temporary file left behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "core/record_file.h"
#include "export/exporter.h"
#include "export/zip_check.h"
#include "support/file_size_limit.h"
#include "support/record_fixtures.h"
#include "support/temp_dir.h"
#include "tables/record_tables.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// A fixed start for the records, so that a save never depends on the clock of the machine that
// runs the tests.
const std::uint32_t kT0 = test::At(2024, 3, 5, 14, 7, 9);

// Makes `count` readings a minute apart. Only the first value moves: it climbs from 800 to 1699
// and starts again, so reading 900 holds 800 once more. The other two stay the same throughout.
std::unique_ptr<RecordSet> Records(int count) {
    std::vector<test::Reading> readings;
    for (int i = 0; i < count; ++i)
        readings.push_back({kT0 + 60u * static_cast<std::uint32_t>(i),
                            static_cast<std::uint16_t>(800 + i % 900), 2345, 5012});
    return test::MakeRecordSet(readings);
}

// Converted once, on the first call, and shared by the later saves. The record set behind it is a
// temporary that is freed at the end of the initialiser, so the samples have to stand on their
// own.
const DisplaySampleSet& Samples() {
    static const DisplaySampleSet samples = ConvertRecordSet(*Records(2000));
    return samples;
}

// Building the tables calls Samples() first, which settles the order of both statics: the samples
// are finished before the tables and destroyed after them.
const ViewTables& Tables() {
    static const ViewTables tables = BuildViewTables(Samples(), AllRecords, Celsius);
    return tables;
}

// Writes one kind of file to `path`, as the programs do.
Result Save(const std::string& ending, const std::string& path) {
    // Record files have a writer of their own and get a small fresh set on each call. For the
    // other endings only `path` goes on to the exporter, so a target that is meant to succeed must
    // carry the ending in its own name.
    if (ending == ".CRec") {
        auto set = Records(50);
        return WriteRecordFile(path, set.get());
    }
    // The record rows behind the tables, for the machine forms.
    RecordOutput rows;
    // `extras` holds a bare pointer to `rows`, and `rows` one to the shared samples. Both locals
    // live until ExportTables has returned, so `rows` must not move into a narrower scope.
    rows.set = &Samples();
    rows.logger = "room";
    ExportExtras extras;
    extras.records = &rows;
    return ExportTables(path, Tables().summary, Tables().records, extras);
}

const char* const kEndings[] = {".txt", ".xls", ".xlsx", ".csv", ".json", ".ndjson", ".CRec"};

// Names in the folder other than the ones the case made itself: temporary files left behind.
std::vector<std::string> Strays(const TempDir& dir, const std::vector<std::string>& expected) {
    // Looks one way only: a name that is expected but absent is not reported, so the caller has to
    // check separately that its own files are still there.
    std::vector<std::string> strays;
    for (const std::string& name : dir.Names())
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            strays.push_back(name);
    return strays;
}

// One kind of bad target. `make` sets it up in an empty folder and returns the path to save to;
// `reason` is compared as a whole, so a change of wording in the writer shows up here.
struct Refusal {
    const char* kind;
    std::function<std::string(const TempDir&, const std::string&)> make;  // returns the target
    std::string reason;
};

TEST(SaveTarget, WrongKindsAreRefusedAndLeftAlone) {
    const Refusal refusals[] = {
        {"directory",
         [](const TempDir& d, const std::string& e) {
             fs::create_directory(d.File("t" + e));
             return d.File("t" + e);
         },
         "Is a directory"},
        {"symlink to a directory",
         [](const TempDir& d, const std::string& e) {
             // The link text is relative, and the system resolves it from the folder that holds
             // the link, not from the working directory of the test.
             fs::create_directory(d.File("real"));
             fs::create_directory_symlink("real", d.File("t" + e));
             return d.File("t" + e);
         },
         "Is a directory"},
        {"FIFO",
         [](const TempDir& d, const std::string& e) {
             ::mkfifo(d.File("t" + e).c_str(), 0600);
             // An ordinary open of a FIFO for writing waits until someone reads from it. The
             // writer has to find out the kind before such an open; otherwise this case hangs
             // instead of failing.
             return d.File("t" + e);
         },
         "It is a FIFO, not a regular file"},
        {"symlink to a FIFO",
         [](const TempDir& d, const std::string& e) {
             ::mkfifo(d.File("pipe").c_str(), 0600);
             fs::create_symlink("pipe", d.File("t" + e));
             return d.File("t" + e);
         },
         "It is a FIFO, not a regular file"},
        {"device", [](const TempDir&, const std::string&) { return std::string("/dev/null"); },
         "It is a device, not a regular file"},
        {"write-protected file",
         [](const TempDir& d, const std::string& e) {
             // The folder stays writable, so renaming a new file over this one would succeed
             // despite its mode. The refusal has to come from the target's own permissions, for
             // root too, since root may open a read-only file for writing and the case is not
             // skipped there.
             WriteBytes(d.File("t" + e), "earlier");
             ::chmod(d.File("t" + e).c_str(), 0444);
             return d.File("t" + e);
         },
         "Permission denied"},
        {"name over 255 bytes",
         [](const TempDir& d, const std::string& e) {
             // The ending is counted in, so the name is exactly 256 bytes, one too many: for
             // ".ndjson" that is 249 times 'n' and 7 bytes of ending.
             return d.File(std::string(256 - e.size(), 'n') + e);
         },
         "File name too long"},
        {"missing folder",
         [](const TempDir& d, const std::string& e) { return d.File("none/t" + e); },
         "No such file or directory"},
    };
    // Each ending meets each kind of target, 7 times 8 cases, in a new folder every time because
    // the cases reuse the same names.
    for (const std::string ending : kEndings) {
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(ending + " into a " + r.kind);
            TempDir dir;
            const std::string target = r.make(dir, ending);
            // Listed after `make`, so that what the case itself put there counts as present before
            // the save.
            const auto before = dir.Names();
            std::error_code ignored;
            // The overload with an error code answers false for a missing folder or an overlong
            // name, where the other one could throw. Being false for a FIFO and a device as well,
            // it keeps ReadBytes away from them; only the write-protected file is read and
            // compared.
            const bool existed = fs::is_regular_file(target, ignored);
            const std::string bytes = existed ? ReadBytes(target) : std::string();
            const Result saved = Save(ending, target);
            EXPECT_FALSE(saved.ok);
            EXPECT_EQ(saved.Reason(), r.reason);
            EXPECT_EQ(dir.Names(), before) << "nothing added, nothing taken away";
            if (existed) {
                EXPECT_EQ(ReadBytes(target), bytes);
            }
        }
    }
}

TEST(SaveTarget, SymlinksAreWrittenThroughAndKept) {
    for (const std::string ending : kEndings) {
        SCOPED_TRACE(ending);
        TempDir dir;
        fs::create_directory(dir.File("data"));
        WriteBytes(dir.File("data/real" + ending), "earlier");
        // Three ways in: "chain" leads to "link" and on to an existing file, while "dangling"
        // names a file that does not exist yet in a folder that does. Renaming a finished file
        // onto the link's own path would turn the link into a plain file, which the is_symlink
        // checks below would catch.
        fs::create_symlink("data/real" + ending, dir.File("link" + ending));
        fs::create_symlink("link" + ending, dir.File("chain" + ending));  // a link to a link
        fs::create_symlink("data/new" + ending, dir.File("dangling" + ending));
        ASSERT_TRUE(Save(ending, dir.File("chain" + ending)).ok);
        ASSERT_TRUE(Save(ending, dir.File("dangling" + ending)).ok);
        EXPECT_TRUE(fs::is_symlink(dir.File("link" + ending)));
        EXPECT_TRUE(fs::is_symlink(dir.File("chain" + ending)));
        EXPECT_TRUE(fs::is_symlink(dir.File("dangling" + ending)));
        EXPECT_NE(ReadBytes(dir.File("data/real" + ending)), "earlier");
        // The file must hold real content; one merely created through the link would be empty.
        EXPECT_GT(fs::file_size(dir.File("data/new" + ending)), 100u);
        EXPECT_TRUE(
            Strays(dir, {"data", "link" + ending, "chain" + ending, "dangling" + ending}).empty());
        // A temporary file may also lie next to the real file, so the inner folder is looked at
        // too. The names are sorted because a directory is listed in no particular order.
        std::vector<std::string> inData;
        for (const auto& e : fs::directory_iterator(dir.File("data")))
            inData.push_back(e.path().filename());
        std::sort(inData.begin(), inData.end());
        EXPECT_EQ(inData, (std::vector<std::string>{"new" + ending, "real" + ending}));
    }
}

// A folder like the temporary one, where anyone may put a link or a file: only what belongs to
// the writer or to the folder's owner is written through, for root as for anyone (the kernel
// refuses the same to an open; a rename must not get past it).
TEST(SaveTarget, WhatSomeoneElsePutInASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    constexpr uid_t kOther = 65534;
    // A refusal needs three things at once: a sticky folder open to all, an entry that is not the
    // writer's, and an entry that is not the folder owner's. The last two rows each take one away:
    // in the fourth the folder belongs to the same user as the link, in the fifth the sticky bit
    // is missing.
    const struct {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        bool linkIsOthers;   // else a regular file of theirs
        bool chained;        // reached through a link of our own elsewhere
        const char* reason;  // "" when written through
    } cases[] = {
        {"their link", 01777, 0, true, false,
         "It is a link that someone else put in a shared folder; it is not followed"},
        {"their link, reached through ours", 01777, 0, true, true,
         "It is a link that someone else put in a shared folder; it is not followed"},
        {"their file", 01777, 0, false, false, "It belongs to someone else in a shared folder"},
        {"their link in their own shared folder", 01777, kOther, true, false, ""},
        {"their link in a folder without the sticky bit", 0777, 0, true, false, ""},
    };
    for (const std::string ending : kEndings) {
        for (const auto& c : cases) {
            SCOPED_TRACE(ending + ": " + c.name);
            TempDir dir;
            const std::string shared = dir.File("shared");
            fs::create_directory(shared);
            // Set in a separate step because the umask takes bits away from the mode of a newly
            // created directory.
            ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
            ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
            const std::string victim = dir.File("victim" + ending);
            WriteBytes(victim, "victim");
            const std::string entry = shared + "/out" + ending;
            if (c.linkIsOthers) {
                fs::create_symlink(victim, entry);
                // lchown changes the link itself. chown would follow it, give the victim away and
                // leave the link with root, and the case would no longer test anything.
                ASSERT_EQ(::lchown(entry.c_str(), kOther, kOther), 0);
            } else {
                WriteBytes(entry, "theirs");
                ASSERT_EQ(::chown(entry.c_str(), kOther, kOther), 0);
            }
            std::string target = entry;
            // The target is then a link of the writer's own outside the shared folder, leading to
            // theirs and from there to the victim. Looking at the first link alone would let it
            // pass; each step of the chain has to be judged.
            if (c.chained) {
                target = dir.File("mine" + ending);
                fs::create_symlink(entry, target);
            }
            const Result saved = Save(ending, target);
            // The file at the end of the path, which is where a write would land: the victim
            // behind a link, otherwise the entry itself.
            const std::string written = c.linkIsOthers ? victim : entry;
            if (*c.reason) {
                EXPECT_FALSE(saved.ok);
                EXPECT_EQ(saved.Reason(), c.reason);
                EXPECT_EQ(ReadBytes(written), c.linkIsOthers ? "victim" : "theirs");
            } else {
                EXPECT_TRUE(saved.ok) << saved.Reason();
                // Comparing with "victim" is enough, as both rows that succeed go through a link.
                EXPECT_NE(ReadBytes(written), "victim");
            }
            if (c.linkIsOthers) {
                EXPECT_TRUE(fs::is_symlink(entry));
            }
            // The entry is the one name that belongs here, since the victim and the writer's own
            // link lie outside.
            std::size_t inShared = 0;
            for ([[maybe_unused]] const auto& e : fs::directory_iterator(shared)) ++inShared;
            EXPECT_EQ(inShared, 1u) << "no temporary file left";
        }
    }
}

TEST(SaveTarget, LongestLegalNameAndKeptModeAndOwner) {
    for (const std::string ending : kEndings) {
        SCOPED_TRACE(ending);
        TempDir dir;
        // Exactly 255 bytes with the ending. A temporary name made by adding to this one would be
        // too long, so the writer must not build it that way.
        const std::string longest = dir.File(std::string(255 - ending.size(), 'n') + ending);
        EXPECT_TRUE(Save(ending, longest).ok) << "a 255-byte name is legal";
        EXPECT_EQ(dir.Names().size(), 1u);

        const std::string shared = dir.File("shared" + ending);
        // The mode given next, 0640, differs from the 0644 that a new file gets under the common
        // umask of 022, so a replacement that does not copy the mode is noticed.
        WriteBytes(shared, "earlier");
        ::chmod(shared.c_str(), 0640);
        const bool root = ::geteuid() == 0;
        // Only root may give a file to another user; for others the owner is left unchecked.
        if (root) {
            ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
        }
        ASSERT_TRUE(Save(ending, shared).ok);
        struct stat st {};
        ASSERT_EQ(::stat(shared.c_str(), &st), 0);
        // The mask drops the file type bits, which st_mode holds together with the permissions.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u) << "a file that root replaces keeps its owner";
            EXPECT_EQ(st.st_gid, 65534u);
        }
    }
}

// The workbook writer keeps scratch files while it works and reports success even when they could
// not be written. A disk that fills at any point must leave the earlier file, no temporary file
// and a failure that says so.
TEST(SaveTarget, DiskFullAtAnyPointOfAWorkbook) {
    // From a limit that stops a save almost at once to one that a smaller format may fit into.
    // Which of them succeed is left open, because it depends on the size of each format; the test
    // only demands that the outcome and the folder agree.
    const rlim_t limits[] = {100, 2000, 20000, 60000, 150000};
    for (const std::string ending : {".xlsx", ".xls", ".txt", ".csv", ".json", ".ndjson"}) {
        for (rlim_t limit : limits) {
            SCOPED_TRACE(ending + " with files limited to " + std::to_string(limit) + " bytes");
            TempDir dir;
            const std::string target = dir.File("keep" + ending);
            WriteBytes(target, "earlier");
            Result saved;
            {
                // The inner block confines the limit to the save. `saved` is declared outside it
                // so that the result can be examined afterwards.
                test::FileSizeLimit full(limit);
                saved = Save(ending, target);
            }
            if (saved.ok) {
                // Only a result that fits may succeed, and it must then be whole.
                EXPECT_LE(fs::file_size(target), limit);
                // The second argument is the number of sheets expected, here the summary and the
                // records.
                if (ending == std::string(".xlsx")) {
                    EXPECT_TRUE(CheckXlsxArchive(target, 2).ok);
                }
            } else {
                EXPECT_EQ(ReadBytes(target), "earlier");
                // The system's reason, not a step of the library's ("Zip generic error").
                EXPECT_EQ(saved.Reason().find("Zip"), std::string::npos) << saved.Reason();
                EXPECT_FALSE(saved.Reason().empty());
            }
            EXPECT_EQ(dir.Names(), std::vector<std::string>{"keep" + ending});
        }
    }
}

// The scratch files go beside the target: a temporary folder that cannot be written does not
// matter.
TEST(SaveTarget, WorkbookWithoutATemporaryFolder) {
    TempDir dir;
    const char* previous = std::getenv("TMPDIR");
    // Copied, because the setenv below may invalidate the text that getenv returned. After that
    // `previous` only tells whether the variable was set at all.
    const std::string saved = previous ? previous : "";
    ::setenv("TMPDIR", dir.File("missing").c_str(), 1);
    const Result result = Save(".xlsx", dir.File("a.xlsx"));
    // Restored before the assertion, which leaves the function when it fails and would pass the
    // broken TMPDIR on to later tests.
    if (previous)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_TRUE(result.ok) << result.Reason();
    EXPECT_TRUE(CheckXlsxArchive(dir.File("a.xlsx"), 2).ok);
}

TEST(XlsxCheck, DamagedArchivesAreRefused) {
    TempDir dir;
    ASSERT_TRUE(Save(".xlsx", dir.File("good.xlsx")).ok);
    const std::string good = ReadBytes(dir.File("good.xlsx"));
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string flipped = good;
    // An XOR with a value other than zero always changes the byte, whatever it was. The length
    // stays the same, so the size alone cannot give the damage away.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
    const Case cases[] = {
        {"empty", ""},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"a byte changed", flipped},
        {"not a zip", std::string(1000, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.File("bad.xlsx"), c.bytes);
        EXPECT_FALSE(CheckXlsxArchive(dir.File("bad.xlsx"), 2).ok);
    }
    // The undamaged file must still pass, which shows that the refusals above come from the damage
    // and not from a check that refuses everything.
    EXPECT_TRUE(CheckXlsxArchive(dir.File("good.xlsx"), 2).ok);
    EXPECT_FALSE(CheckXlsxArchive(dir.File("good.xlsx"), 3).ok) << "a sheet missing";
}

}  // namespace
}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <utility>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>

#include "core/record_file.h"
#include "core/safe_file.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Builds a set with predictable contents. `count` may exceed kMaxRecords, which lets a test claim
// more records than the set holds.
std::unique_ptr<RecordSet> MakeSet(std::uint16_t count) {
    auto set = std::make_unique<RecordSet>();
    // Clears padding as well as fields, so two sets made alike are equal byte for byte and the
    // memcmp checks below are meaningful.
    std::memset(static_cast<void*>(set.get()), 0, sizeof(RecordSet));
    // Deliberately not kRecordMagic, so a test can see that writing puts the right value in.
    set->magic = 0xDEADBEEF;
    set->downloadTime = 1700000000;
    set->recordCount = count;
    set->co2AlarmPpm = 1000;
    set->recordIntervalS = 60;
    set->startTime = 1709647629;
    // The bound keeps the fill inside the array while recordCount keeps the claimed number. Times
    // advance by 60 s to agree with recordIntervalS, and the first equals startTime.
    for (int i = 0; i < std::min<int>(count, kMaxRecords); ++i)
        set->records[i] = {1709647629 + 60 * i, static_cast<std::uint16_t>(400 + i),
                           static_cast<std::uint16_t>(2345), static_cast<std::uint16_t>(5012)};
    return set;
}

void WriteAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// A header with just the magic at offset 0 and the record count at offset 8; the other bytes are
// zero. It lets a test state a count that disagrees with the data that follows.
std::string Header(std::uint32_t magic, std::uint16_t count) {
    std::string bytes(kRecordHeaderSize, '\0');
    std::memcpy(bytes.data(), &magic, 4);
    std::memcpy(bytes.data() + 8, &count, 2);
    return bytes;
}

TEST(RecordFile, RoundTripKeepsTheImage) {
    TempDir dir;
    auto written = MakeSet(300);
    ASSERT_TRUE(WriteRecordFile(dir.File("a.CRec"), written.get()).ok);
    // Writing changes the caller's set as well: the placeholder from MakeSet has been replaced in
    // memory, not just in the file.
    EXPECT_EQ(written->magic, kRecordMagic);
    EXPECT_EQ(ReadBytes(dir.File("a.CRec")).size(), RecordImageSize(300));
    // Spelled out as bytes rather than through kRecordMagic, so a change to the constant or to the
    // byte order on disk fails here.
    EXPECT_EQ(ReadBytes(dir.File("a.CRec")).substr(0, 4), std::string("\x13\x07\x21\x20", 4));

    // Starts with a different count and no records, so a match with the written set has to come
    // from the file.
    auto read = MakeSet(0);
    ASSERT_TRUE(ReadRecordFile(dir.File("a.CRec"), read.get()).ok);
    EXPECT_EQ(std::memcmp(read.get(), written.get(), RecordImageSize(300)), 0);
}

TEST(RecordFile, CountCapsOnWrite) {
    struct Case {
        std::uint16_t count;
        std::size_t fileSize;
        std::uint16_t countAfter;
    };
    for (const Case c : {Case{0, 18, 0}, Case{20000, 200018, 20000}, Case{20001, 200018, 20000},
                         Case{65535, 200018, 20000}}) {
        SCOPED_TRACE(c.count);
        TempDir dir;
        auto set = MakeSet(c.count);
        // A set shared with a worker is sealed in the file alone; the other in memory too.
        set->magic = 0;
        ASSERT_TRUE(WriteRecordFile(dir.File("shared.CRec"), std::as_const(*set)).ok);
        EXPECT_EQ(set->recordCount, c.count);
        EXPECT_EQ(set->magic, 0u);
        ASSERT_TRUE(WriteRecordFile(dir.File("x.CRec"), set.get()).ok);
        EXPECT_EQ(set->recordCount, c.countAfter);
        const std::string bytes = ReadBytes(dir.File("x.CRec"));
        ASSERT_EQ(bytes.size(), c.fileSize);
        EXPECT_EQ(ReadBytes(dir.File("shared.CRec")), bytes);
        std::uint16_t stored;
        std::memcpy(&stored, bytes.data() + 8, 2);
        EXPECT_EQ(stored, c.countAfter);
        auto back = MakeSet(5);
        EXPECT_TRUE(ReadRecordFile(dir.File("x.CRec"), back.get()).ok);
        EXPECT_EQ(back->recordCount, c.countAfter);
    }
}

// What a reader makes of files this program did not write.
// Only whole records are read, never more than a set holds; what the header announced beside
// that is counted, from a file and from a pipe alike.
TEST(RecordFile, ReaderTrustsOnlyWholeRecords) {
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        std::uint16_t count;  // after a successful read
        int announced;
        long long held;
    };
    const std::string magic = Header(kRecordMagic, 0).substr(0, 4);
    const Case cases[] = {
        {"other magic", Header(0x21210713, 0), 0, 0, 0, 0},
        {"three bytes", magic.substr(0, 3), 0, 0, 0, 0},
        {"empty", "", 0, 0, 0, 0},
        {"header cut short", magic + std::string(6, '\0'), 0, 0, 0, 0},
        {"count beyond the records held", Header(kRecordMagic, 50) + std::string(10 * 7 + 4, 'r'),
         kDevType, 7, 50, 7},
        {"count beyond the cap", Header(kRecordMagic, 30000) + std::string(10 * 20000, 'r'),
         kDevType, 20000, 30000, 20000},
        {"count beyond the cap, all held",
         Header(kRecordMagic, 30000) + std::string(10 * 30000, 'r'), kDevType, 20000, 30000, 30000},
        {"longer than any image", Header(kRecordMagic, 3) + std::string(300000 - 18, 'r'), kDevType,
         3, 3, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir.File("f.CRec"), c.bytes);
        auto set = MakeSet(12);
        auto before = MakeSet(12);
        RecordCounts counts;
        EXPECT_EQ(ReadRecordFile(dir.File("f.CRec"), set.get(), &counts).ok ? kDevType : 0,
                  c.result);
        if (c.result == 0) {
            EXPECT_EQ(std::memcmp(set.get(), before.get(), sizeof(RecordSet)), 0)
                << "a refused file must not touch the set";
            continue;
        }
        EXPECT_EQ(set->recordCount, c.count);
        EXPECT_EQ(counts.announced, c.announced);
        EXPECT_EQ(counts.held, c.held);
        EXPECT_EQ(counts.read, c.count);
        EXPECT_EQ(counts.Short(), c.count < c.announced);
        EXPECT_EQ(RecordCountsNote(counts).empty(), !counts.Short());
        // The same from a pipe, written by another thread as a pipeline would; the reader stops
        // where the records end, so the writer meets a closed pipe, as `head` would leave it.
        std::signal(SIGPIPE, SIG_IGN);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::thread writer([&] {
            WriteAll(fds[1], c.bytes);
            ::close(fds[1]);
        });
        RecordCounts piped;
        EXPECT_TRUE(ReadRecordStream(fds[0], set.get(), &piped).ok);
        ::close(fds[0]);
        writer.join();
        EXPECT_EQ(piped.announced, counts.announced);
        EXPECT_EQ(piped.read, counts.read);
        EXPECT_EQ(piped.held, counts.held);
    }
}

// Each of these must come back as a failed Result. The last shows that a write does not create
// missing parent folders.
TEST(RecordFile, MissingPathSetOrFile) {
    TempDir dir;
    auto set = MakeSet(1);
    EXPECT_FALSE(WriteRecordFile("", set.get()).ok);
    EXPECT_FALSE(WriteRecordFile(dir.File("a.CRec"), nullptr).ok);
    EXPECT_FALSE(ReadRecordFile("", set.get()).ok);
    EXPECT_FALSE(ReadRecordFile(dir.File("a.CRec"), nullptr).ok);
    EXPECT_FALSE(ReadRecordFile(dir.File("absent.CRec"), set.get()).ok);
    EXPECT_FALSE(WriteRecordFile(dir.File("no/such/folder/a.CRec"), set.get()).ok);
}

// A write that fails part-way (here: the file-size limit, as a full disk would) must leave the
// earlier file as it was and no stray temporary file.
TEST(RecordFile, FailedWriteKeepsEarlierFile) {
    TempDir dir;
    const std::string path = dir.File("keep.CRec");
    auto small = MakeSet(2);
    ASSERT_TRUE(WriteRecordFile(path, small.get()).ok);
    const std::string before = ReadBytes(path);

    auto big = MakeSet(500);
    Result result;
    {
        // The new image needs 18 + 500 * 10 = 5018 bytes, so the write runs into the limit after
        // it has begun. The block confines the limit to this one call.
        test::FileSizeLimit full(1000);
        result = WriteRecordFile(path, big.get());
    }

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(ReadBytes(path), before);
    // The complete folder listing is compared, so a leftover temporary under whatever name would
    // show.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"keep.CRec"});
}

// A save killed half-way (power cut, kill -9) never touches the earlier file: the new content
// goes to a temporary name that only a complete write renames over it.
TEST(RecordFile, KilledDuringASaveKeepsTheEarlierFile) {
    TempDir dir;
    const std::string path = dir.File("keep.CRec");
    WriteBytes(path, "earlier");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // SIGKILL cannot be caught, so no destructor or cleanup runs in the child after its 100000
    // bytes are written. If creating or writing fails it leaves through _exit instead, which keeps
    // it from carrying on with the parent's tests.
    if (child == 0) {
        SafeFile file;
        const std::string half(100000, 'x');
        if (file.Create(path) && file.Write(half.data(), half.size())) ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Tells a real kill from the _exit(1) path; without it, a child that never wrote anything
    // would let the test pass.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was to die in the middle of its save";
    EXPECT_EQ(ReadBytes(path), "earlier");
}

// A file cannot be renamed over a folder, so the save must fail, leaving the folder in place and
// no temporary beside it.
TEST(RecordFile, TargetThatIsAFolderFailsCleanly) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("taken.CRec"));
    auto set = MakeSet(3);
    EXPECT_FALSE(WriteRecordFile(dir.File("taken.CRec"), set.get()).ok);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"taken.CRec"});
}

}  // namespace
}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "zip_check.h"

#include <zlib.h>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace kelvo {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22;
// The comment length in the end record is a 16-bit field, so this is the most that can follow that
// record and bounds the search for it.
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
// Checked before unpacking, because Inflate allocates the recorded size up front and a damaged
// directory can claim up to 4 GB.
constexpr std::size_t kMaxPartSize = std::size_t{1} << 30;  // far beyond any 20000-record sheet

const char* const kIncomplete = "The workbook was not written completely";

// Little-endian, whatever the host's byte order: bytes 50 4B give 0x4B50. The casts keep a byte of
// 0x80 or more from being sign-extended where char is signed. Nothing is bounds-checked here, so
// callers must know that the bytes at `at` and `at + 1` exist.
std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2))
                                                        << 16;
}

// One part as the central directory records it. PartSound holds the data against these values and
// not against the local header's copies, which a zip writer may leave at zero when it streams.
struct Entry {
    std::string name;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t localOffset = 0;
};

// Unpacks in a single call, which works because the unpacked size is known beforehand. Data that
// would run past `size` cannot reach Z_STREAM_END, and data that ends early fails the total_out
// comparison.
bool Inflate(const std::string& packed, std::size_t size, std::string& out) {
    out.assign(size, '\0');
    z_stream z{};
    // Negative window bits select raw deflate: zip parts carry no zlib header or trailer.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    const bool whole = status == Z_STREAM_END && z.total_out == size;
    inflateEnd(&z);
    return whole;
}

// An XML part is whole when it ends by closing the element it opened first.
bool XmlComplete(const std::string& xml) {
    std::size_t at = 0;
    // Steps over the declaration, comments and a doctype to the first real tag: in "<?xml
    // ...?><worksheet>" it stops at the second '<'.
    while ((at = xml.find('<', at)) != std::string::npos && at + 1 < xml.size() &&
           (xml[at + 1] == '?' || xml[at + 1] == '!'))
        ++at;
    if (at == std::string::npos || at + 1 >= xml.size()) return false;
    const std::size_t nameEnd = xml.find_first_of(" \t\r\n/>", at + 1);
    if (nameEnd == std::string::npos) return false;
    const std::string root = xml.substr(at + 1, nameEnd - at - 1);
    const std::size_t last = xml.find_last_not_of(" \t\r\n");
    if (last == std::string::npos || xml[last] != '>') return false;
    const std::string close = "</" + root + ">";
    // The min keeps the start from going below zero when the text is shorter than the closing tag.
    // For "<a>x</a>" and a newline, last is 7, so the four characters from 4 are compared with
    // "</a>".
    if (xml.compare(last + 1 - std::min(last + 1, close.size()), close.size(), close) == 0)
        return true;
    // A root that closes itself: "<root .../>" with nothing after it.
    const std::size_t rootEnd = xml.find('>', at);
    return rootEnd == last && xml[last - 1] == '/';
}

bool ReadDirectory(const std::string& zip, std::vector<Entry>& entries) {
    // The subtractions below are unsigned and would wrap on a shorter file.
    if (zip.size() < kEndSize) return false;
    const std::size_t lowest =
        zip.size() > kEndSize + kMaxComment ? zip.size() - kEndSize - kMaxComment : 0;
    // The end record sits at the very end unless a comment follows it, so the search runs
    // backwards. In a file of 100000 bytes it starts at 99978 and gives up at 34443.
    std::size_t end = zip.size() - kEndSize;
    while (U32(zip, end) != kEndSignature) {
        if (end == lowest) return false;
        --end;
    }
    const std::size_t count = U16(zip, end + 10);
    std::size_t at = U32(zip, end + 16);
    for (std::size_t i = 0; i < count; ++i) {
        // Entries must lie wholly before the end record, which also keeps the fixed-offset reads
        // below inside the string.
        if (at + kCentralSize > end || U32(zip, at) != kCentralSignature) return false;
        Entry e;
        e.method = U16(zip, at + 10);
        e.crc = U32(zip, at + 16);
        e.packedSize = U32(zip, at + 20);
        e.size = U32(zip, at + 24);
        const std::size_t nameLength = U16(zip, at + 28);
        // The extra field and the entry's comment follow the name; both are skipped unread.
        const std::size_t extra = U16(zip, at + 30) + std::size_t{U16(zip, at + 32)};
        e.localOffset = U32(zip, at + 42);
        if (at + kCentralSize + nameLength > end) return false;
        e.name = zip.substr(at + kCentralSize, nameLength);
        entries.push_back(e);
        at += kCentralSize + nameLength + extra;
    }
    // An archive without parts is refused like an unreadable one.
    return !entries.empty();
}

bool PartSound(const std::string& zip, const Entry& e) {
    const std::size_t local = e.localOffset;
    if (local + kLocalSize > zip.size() || U32(zip, local) != kLocalSignature) return false;
    // The name and extra lengths come from the local header, since its extra field may differ in
    // length from the central one. With a 15-byte name and no extra field, the data starts 45
    // bytes after the local header does.
    const std::size_t data =
        local + kLocalSize + U16(zip, local + 26) + std::size_t{U16(zip, local + 28)};
    if (data + e.packedSize > zip.size() || e.size > kMaxPartSize) return false;
    const std::string packed = zip.substr(data, e.packedSize);
    std::string content;
    if (e.method == kStored)
        content = packed;
    else if (e.method != kDeflated || !Inflate(packed, e.size, content))
        return false;
    // Matters for stored parts, whose packed and unpacked sizes must agree; Inflate has already
    // made sure of it for the others.
    if (content.size() != e.size) return false;
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(content.data()),
                           static_cast<uInt>(content.size()));
    if (crc != e.crc) return false;
    // Other parts, such as images, are held only to their size and checksum.
    const bool xml = e.name.ends_with(".xml") || e.name.ends_with(".rels");
    return !xml || XmlComplete(content);
}

}  // namespace

Result CheckXlsxArchive(const std::string& path, std::size_t sheets) {
    // Binary mode, so that no newline translation shifts the offsets.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result::Failure(kIncomplete);
    const std::string zip{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return Result::Failure(kIncomplete);
    std::vector<Entry> entries;
    if (!ReadDirectory(zip, entries)) return Result::Failure(kIncomplete);
    std::set<std::string> names;
    // The first part that fails ends the check and is named in the message. Names are collected
    // for the presence tests below, which would otherwise miss a part that was never added to the
    // directory.
    for (const Entry& e : entries) {
        if (!PartSound(zip, e))
            return Result::Failure(std::string(kIncomplete) + " (" + e.name + ")");
        names.insert(e.name);
    }
    for (const char* part : {"[Content_Types].xml", "xl/workbook.xml"})
        if (!names.count(part)) return Result::Failure(kIncomplete);
    // Sheet parts are numbered from 1: for two sheets, sheet1.xml and sheet2.xml must exist.
    // Further sheets are not refused, and 0 asks for none.
    for (std::size_t s = 1; s <= sheets; ++s)
        if (!names.count("xl/worksheets/sheet" + std::to_string(s) + ".xml"))
            return Result::Failure(kIncomplete);
    return Result::Ok();
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "compound_file.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kelvo {

namespace {

// Builds a compound file around one stream, in whole 512-byte sectors. CompoundFileLayout first
// settles how many sectors the stream and the tables take; the head and the tail must be given the
// same layout, since both derive their sector numbers from it. Numbering starts after the header:
// the stream at 0, then directory, FAT and DIFAT, so sector n lies at byte (n + 1) * 512. The FAT
// links each sector to the next in its chain, and the DIFAT lists the FAT sectors the header has
// no room for.
constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kMiniStreamCutoff = 4096;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kEntriesPerSector = kSectorSize / 4;
// The last of the 128 entries links to the next DIFAT sector, which leaves 127.
constexpr std::size_t kDifatEntriesPerSector = kEntriesPerSector - 1;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::size_t kDirectorySectors = 1;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;
constexpr std::uint8_t kBlack = 1;

// Low byte first whatever the host's byte order: 0xFFFE is stored as FE FF. The string must
// already reach past the bytes written.
void Put16(std::string& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Rounds up: 513 bytes in sectors of 512 give 2, and 0 gives 0.
std::size_t Ceil(std::size_t a, std::size_t b) {
    return (a + b - 1) / b;
}

std::string DirectoryEntry(const std::u16string& name, std::uint8_t type, std::uint32_t child,
                           std::uint32_t start, std::uint32_t size) {
    std::string e(kDirectoryEntrySize, '\0');
    for (std::size_t i = 0; i < name.size() && i < 31; ++i) Put16(e, 2 * i, name[i]);
    // The length is in bytes and counts the terminating zero: "Root Entry" has 10 units and gives
    // 22. An unused entry has 0.
    Put16(e, 64, static_cast<std::uint16_t>(name.empty() ? 0 : 2 * (name.size() + 1)));
    e[66] = static_cast<char>(type);
    e[67] = static_cast<char>(type ? kBlack : 0);
    // No siblings on either side. A zero here would name entry 0, the root.
    Put32(e, 68, kNoStream);
    Put32(e, 72, kNoStream);
    Put32(e, 76, child);
    Put32(e, 116, start);
    Put32(e, 120, size);
    return e;
}

}  // namespace

// For 100000 bytes the stream takes 196 sectors. With the directory and one FAT sector that is
// 198, more than the 128 one FAT sector covers, so the second pass tries two; the total of 199
// still needs two and the loop ends.
CompoundFileLayout::CompoundFileLayout(std::size_t streamBytes) {
    streamSize = std::max(streamBytes, kMiniStreamCutoff);
    streamSectors = Ceil(streamSize, kSectorSize);
    // FAT and DIFAT sectors count themselves: grow until the layout is stable.
    for (;;) {
        const std::size_t total = streamSectors + kDirectorySectors + fatSectors + difatSectors;
        const std::size_t needFat = Ceil(total, kEntriesPerSector);
        // The header lists 109 FAT sectors, enough for 13952 sectors in all; only a larger file
        // needs DIFAT sectors.
        const std::size_t needDifat =
            needFat > kHeaderDifatEntries
                ? Ceil(needFat - kHeaderDifatEntries, kDifatEntriesPerSector)
                : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
}

std::string CompoundFileHead(const CompoundFileLayout& layout) {
    const auto directoryStart = static_cast<std::uint32_t>(layout.streamSectors);
    const auto fatStart = directoryStart + static_cast<std::uint32_t>(kDirectorySectors);
    const auto difatStart = fatStart + static_cast<std::uint32_t>(layout.fatSectors);
    std::string out(kSectorSize, '\0');
    const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (std::size_t i = 0; i < sizeof signature; ++i) out[i] = static_cast<char>(signature[i]);
    Put16(out, 24, 0x003E);  // minor version
    Put16(out, 26, 0x0003);  // major version 3
    Put16(out, 28, 0xFFFE);  // little-endian
    Put16(out, 30, 9);       // 512-byte sectors
    Put16(out, 32, 6);       // 64-byte mini sectors
    Put32(out, 44, static_cast<std::uint32_t>(layout.fatSectors));
    Put32(out, 48, directoryStart);
    Put32(out, 56, static_cast<std::uint32_t>(kMiniStreamCutoff));
    Put32(out, 60, kEndOfChain);  // no mini FAT
    Put32(out, 68, layout.difatSectors ? difatStart : kEndOfChain);
    Put32(out, 72, static_cast<std::uint32_t>(layout.difatSectors));
    // Unused slots are marked free, since a zero would name sector 0, where the stream begins.
    for (std::size_t i = 0; i < kHeaderDifatEntries; ++i)
        Put32(out, 76 + 4 * i,
              i < layout.fatSectors ? fatStart + static_cast<std::uint32_t>(i) : kFreeSector);
    return out;
}

// `streamBytes` must be the size the layout was made from: a larger one could make the unsigned
// padding length wrap. 5000 bytes take 10 sectors and get 120 bytes of padding; 100 bytes get
// 3996.
std::string CompoundFileTail(const CompoundFileLayout& layout, std::size_t streamBytes,
                             const std::u16string& streamName) {
    const auto directoryStart = static_cast<std::uint32_t>(layout.streamSectors);
    const auto fatStart = directoryStart + static_cast<std::uint32_t>(kDirectorySectors);
    const auto difatStart = fatStart + static_cast<std::uint32_t>(layout.fatSectors);
    // The stream's padding: to the mini-stream cut-off, then to a whole sector.
    std::string out(layout.streamSectors * kSectorSize - streamBytes, '\0');

    // The root's child is entry 1, the stream below. With no mini stream, the root has no chain
    // and no size of its own.
    out += DirectoryEntry(u"Root Entry", kTypeRoot, 1, kEndOfChain, 0);
    out += DirectoryEntry(streamName, kTypeStream, kNoStream, 0,
                          static_cast<std::uint32_t>(layout.streamSize));
    // Two unused entries bring the directory to 4 * 128 bytes, exactly one sector; without them
    // all that follows would be misplaced.
    out += DirectoryEntry(u"", 0, kNoStream, 0, 0);
    out += DirectoryEntry(u"", 0, kNoStream, 0, 0);

    std::vector<std::uint32_t> fat(layout.fatSectors * kEntriesPerSector, kFreeSector);
    // The stream's sectors lie in order, so each entry names the next: for 8 sectors, entries 0 to
    // 6 hold 1 to 7 and entry 7 ends the chain.
    for (std::size_t i = 0; i < layout.streamSectors; ++i)
        fat[i] = i + 1 < layout.streamSectors ? static_cast<std::uint32_t>(i + 1) : kEndOfChain;
    fat[directoryStart] = kEndOfChain;
    for (std::size_t i = 0; i < layout.fatSectors; ++i) fat[fatStart + i] = kFatSector;
    for (std::size_t i = 0; i < layout.difatSectors; ++i) fat[difatStart + i] = kDifatSector;
    std::string fatBytes(fat.size() * 4, '\0');
    for (std::size_t i = 0; i < fat.size(); ++i) Put32(fatBytes, 4 * i, fat[i]);
    out += fatBytes;

    for (std::size_t d = 0; d < layout.difatSectors; ++d) {
        std::string sector(kSectorSize, '\0');
        for (std::size_t k = 0; k < kDifatEntriesPerSector; ++k) {
            // Continues where the header's list stops: the first DIFAT sector begins with FAT
            // sector 109, the second with 236.
            const std::size_t fatIndex = kHeaderDifatEntries + d * kDifatEntriesPerSector + k;
            Put32(sector, 4 * k,
                  fatIndex < layout.fatSectors ? fatStart + static_cast<std::uint32_t>(fatIndex)
                                               : kFreeSector);
        }
        Put32(sector, 4 * kDifatEntriesPerSector,
              d + 1 < layout.difatSectors ? difatStart + static_cast<std::uint32_t>(d + 1)
                                          : kEndOfChain);
        out += sector;
    }
    return out;
}

std::string BuildCompoundFile(const std::u16string& streamName, const std::string& stream) {
    const CompoundFileLayout layout(stream.size());
    std::string tail = CompoundFileTail(layout, stream.size(), streamName);
    return CompoundFileHead(layout) + stream + tail;
}

}  // namespace kelvo

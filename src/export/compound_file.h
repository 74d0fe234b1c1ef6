// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>

namespace kelvo {

// A compound file (version 3, 512-byte sectors) holding one stream under the root, as Excel
// 97-2003 workbooks are stored: a header sector, the stream, then the directory and the sector
// tables. Streams shorter than 4096 bytes are padded with zeros so the stream never needs the
// mini stream. Everything around the stream depends on its size only, so a writer that knows
// the size can stream the rest.
struct CompoundFileLayout {
    explicit CompoundFileLayout(std::size_t streamBytes);
    std::size_t streamSize = 0;  // after padding to the mini-stream cut-off
    std::size_t streamSectors = 0;
    std::size_t fatSectors = 1;
    std::size_t difatSectors = 0;
};

// The header sector, which goes before the stream.
std::string CompoundFileHead(const CompoundFileLayout& layout);
// The stream's padding, the directory, FAT and DIFAT, which go after the stream's bytes.
std::string CompoundFileTail(const CompoundFileLayout& layout, std::size_t streamBytes,
                             const std::u16string& streamName);

// The whole file at once.
std::string BuildCompoundFile(const std::u16string& streamName, const std::string& stream);

}  // namespace kelvo

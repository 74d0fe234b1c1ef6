// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// What a user types or a settings file holds: typed times, the file name pattern with a logger's
// name, CO2 levels. Whatever comes in, a time read back is the text given, a name is one file
// name of at most 255 bytes ending in .CRec, and levels are in range.
#include <cstdint>
#include <string>

#include "core/calendar.h"
#include "core/paths.h"
#include "fuzz_support.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvo;
    std::vector<std::string> texts = fuzz::Texts(data, size);
    texts.resize(3);
    if (const auto seconds = ParseWallClock(texts[0]))
        if (FormatWallClock(*seconds, "%Y-%m-%d %H:%M:%S") != texts[0]) __builtin_trap();
    std::uint32_t first = 0, last = 0;
    for (std::size_t i = 0; i < 4 && i < size; ++i) first = first << 8 | data[i];
    for (std::size_t i = 4; i < 8 && i < size; ++i) last = last << 8 | data[i];
    const std::string name = AutoSaveName(texts[1], texts[2], first, last);
    if (name.empty() || name.size() > 255 || name.find('/') != std::string::npos ||
        name.size() < 5 || name.compare(name.size() - 5, 5, ".CRec") != 0)
        __builtin_trap();
    const std::vector<int> levels = ParseCo2Thresholds(texts[0]);
    if (levels.size() > 16) __builtin_trap();
    for (int ppm : levels)
        if (ppm < 1 || ppm > 65535) __builtin_trap();
    return 0;
}

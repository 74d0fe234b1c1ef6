// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// A profile of any content: it is read or refused with a message naming the file, and one that
// is read judges a small set of records without trouble.
#include <cstdint>
#include <string>

#include "assess/assessment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvo;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Profile profile;
    const Result read = ParseProfile(text, "fuzz.ini", profile);
    if (!read) {
        if (read.Reason().rfind("fuzz.ini", 0) != 0) __builtin_trap();
        return 0;
    }
    static const DisplaySampleSet set = [] {
        DisplaySampleSet samples;
        samples.header.recordIntervalS = 60;
        for (std::uint32_t i = 0; i < 600; ++i)
            samples.samples.push_back({1709542800 + 60 * i, 2.0f + static_cast<float>(i % 9),
                                       static_cast<float>(i % 101),
                                       static_cast<float>(400 + (i * 37) % 2200)});
        return samples;
    }();
    const Assessment assessment = Assess(set, profile);
    if (assessment.records != 600) __builtin_trap();
    return 0;
}

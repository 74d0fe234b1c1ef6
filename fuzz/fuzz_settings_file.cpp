// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// A settings file of any content (garbage, negative, huge, wrong types): loading it gives values
// the program can use.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvo;
    static const std::string folder = [] {
        char pattern[] = "/tmp/kelvo-fuzz-settings-XXXXXX";
        const std::string made = ::mkdtemp(pattern);
        ::setenv("XDG_CONFIG_HOME", made.c_str(), 1);
        return made + "/Tarnwick";
    }();
    ::mkdir(folder.c_str(), 0700);
    std::ofstream(folder + "/Kelvo_ENU.ini", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const AppSettings settings = SettingsStore().Load();
    for (int ppm : settings.Co2Thresholds)
        if (ppm < 1 || ppm > 65535) __builtin_trap();
    if (settings.AutoNamePattern.empty()) __builtin_trap();
    return 0;
}

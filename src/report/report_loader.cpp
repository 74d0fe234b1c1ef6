// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's side: finds and opens the report module.
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "core/shared_library.h"
#include "report_module.h"

#ifndef KELVO_MODULE_DIR
#define KELVO_MODULE_DIR "lib/kelvo"
#endif
#ifndef KELVO_BIN_DIR
#define KELVO_BIN_DIR "bin"
#endif

namespace kelvo {

namespace {

constexpr const char* kModuleName = "kelvo-report.so";

std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string program(path, static_cast<std::size_t>(n));
    return program.substr(0, program.rfind('/'));
}

struct ModuleEntry {
    const ReportModule* (*entry)() = nullptr;
};

}  // namespace

Result LoadReportModule(const ReportModule*& module) {
    static ModuleEntry found;
    static const Result loaded = [] {
        Result why = Result::Failure("The report module was not found");
        // Beside the program in the build tree; else where the install put it, from the program's
        // own folder up to the prefix.
        const std::string program = ProgramFolder();
        std::string prefix = program;
        for (const char* c = KELVO_BIN_DIR; *c; ++c)
            if (*c == '/') prefix += "/..";
        prefix += "/..";
        for (const std::string& folder : {program, prefix + "/" + KELVO_MODULE_DIR}) {
            const std::string path = folder + "/" + kModuleName;
            if (::access(path.c_str(), R_OK) != 0) continue;
            why = SharedLibrary::Load(path.c_str(), "The report module", found,
                                      [](SharedLibrary& library, ModuleEntry& table) {
                                          library.Find(table.entry, "kelvo_report_module");
                                      });
            if (why) break;
        }
        return why;
    }();
    if (loaded) module = found.entry();
    return loaded;
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtime_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace kelvo {

PrivateRuntimeDir::PrivateRuntimeDir() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelvo-runtime-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return;  // Qt's own fallback then, with its notice
    made_ = name.data();
    ::setenv("XDG_RUNTIME_DIR", made_.c_str(), 1);
}

PrivateRuntimeDir::~PrivateRuntimeDir() {
    if (made_.empty()) return;
    ::unsetenv("XDG_RUNTIME_DIR");
    ::rmdir(made_.c_str());
}

}  // namespace kelvo

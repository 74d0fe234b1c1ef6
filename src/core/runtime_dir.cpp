// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtime_dir.h"

#include <unistd.h>

#include <cstdlib>

#include "paths.h"

namespace kelvo {

PrivateRuntimeDir::PrivateRuntimeDir() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set) return;
    made_ = MakeTemporaryFolder("kelvo-runtime");
    if (made_.empty()) return;  // Qt's own fallback then, with its notice
    ::setenv("XDG_RUNTIME_DIR", made_.c_str(), 1);
}

PrivateRuntimeDir::~PrivateRuntimeDir() {
    if (made_.empty()) return;
    ::unsetenv("XDG_RUNTIME_DIR");
    ::rmdir(made_.c_str());
}

}  // namespace kelvo

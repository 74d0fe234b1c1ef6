// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace kelvo {

// Qt's GUI classes want XDG_RUNTIME_DIR, which cron, sudo and build machines do not set; Qt then
// warns on stderr and shares /tmp/runtime-$USER. Headless drawing runs with a private folder of
// its own instead, removed again when this ends.
class PrivateRuntimeDir {
public:
    PrivateRuntimeDir();
    ~PrivateRuntimeDir();
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

private:
    std::string made_;  // empty when the environment had one already
};

}  // namespace kelvo

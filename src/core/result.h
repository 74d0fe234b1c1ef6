// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace kelvo {

// Success, or the reason for a failure: the system's error number or a message of our own. The
// reason travels with the result, so nothing has to read errno after other calls have run.
struct [[nodiscard]] Result {
    bool ok = true;
    int error = 0;        // errno of the failure, 0 when the message says it all
    std::string message;  // our own reason, preferred over the system's text

    static Result Ok() { return {}; }
    static Result SystemError(int error);
    static Result Failure(std::string message, int error = 0);

    explicit operator bool() const { return ok; }
    // The reason as a user reads it; empty on success.
    std::string Reason() const;
};

}  // namespace kelvo

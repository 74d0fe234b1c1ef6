// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "result.h"

#include <cstring>

namespace kelvo {

// Builds failures from an errno value or a message; Reason falls back from the message to the
// system's text, then to a fixed phrase.
Result Result::SystemError(int error) {
    return {false, error, {}};
}

Result Result::Failure(std::string message, int error) {
    return {false, error, std::move(message)};
}

std::string Result::Reason() const {
    if (ok) return {};
    if (!message.empty()) return message;
    if (error != 0) return std::strerror(error);
    return "Unknown error";
}

}  // namespace kelvo

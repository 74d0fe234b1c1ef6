// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>

namespace kelvo {

enum class ComNameMatch {
    Anywhere,  // "Some Device (COM7)", "/dev/COM3": the digits after the first "COM"
    Whole,     // a command-line "COM7": nothing but "COM" and digits
};

// The one reader of COM names: the number after "COM" (any letter case), 0 when no digit follows
// it; none when the text has no "COM" (or, matching the whole text, is anything but "COMn").
// Each caller says what a name without a number means to it.
std::optional<int> ParseComName(const std::string& text,
                                ComNameMatch match = ComNameMatch::Anywhere);

}  // namespace kelvo

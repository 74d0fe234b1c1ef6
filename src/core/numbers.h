// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace kelvo {

// Toward zero, as the logger's own arithmetic truncates: never rounded, never floored.
constexpr int Trunc(double value) {
    return static_cast<int>(value);
}

}  // namespace kelvo

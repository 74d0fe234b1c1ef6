// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

namespace kelvo {

// The program's one colour, red in the high byte: 0xRRGGBB. Made explicitly, so that a number
// written blue first (the chart's colours are given so, see FromBgr) can never pass for one.
struct RgbColour {
    constexpr RgbColour() = default;
    constexpr explicit RgbColour(std::uint32_t value) : rgb(value & 0xFFFFFF) {}
    constexpr bool operator==(const RgbColour&) const = default;
    constexpr int Red() const { return static_cast<int>(rgb >> 16); }
    constexpr int Green() const { return static_cast<int>((rgb >> 8) & 0xFF); }
    constexpr int Blue() const { return static_cast<int>(rgb & 0xFF); }

    std::uint32_t rgb = 0;
};

// A colour written blue first, 0x00BBGGRR, as the chart's colours have always been given.
constexpr RgbColour FromBgr(std::uint32_t bgr) {
    return RgbColour((bgr & 0xFF) << 16 | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
}
constexpr std::uint32_t ToBgr(RgbColour colour) {
    return FromBgr(colour.rgb).rgb;  // the swap is its own inverse
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crc16.h"

#include <array>

namespace kelvo {

namespace {

constexpr std::uint16_t kReflectedPoly = 0xA001;

struct CrcTables {
    std::array<std::uint8_t, 256> high{};  // applied to the running high-order byte
    std::array<std::uint8_t, 256> low{};
};

// The two 256-entry tables of the Modbus serial line, derived rather than transcribed.
constexpr CrcTables MakeTables() {
    CrcTables t;
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ kReflectedPoly)
                            : static_cast<std::uint16_t>(crc >> 1);
        t.low[i] = static_cast<std::uint8_t>(crc & 0xFF);
        t.high[i] = static_cast<std::uint8_t>(crc >> 8);
    }
    return t;
}

constexpr CrcTables kTables = MakeTables();

}  // namespace

std::uint16_t Crc16Modbus(const std::uint8_t* data, std::size_t size) {
    std::uint8_t low = 0xFF;
    std::uint8_t high = 0xFF;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t index = low ^ data[i];
        low = high ^ kTables.low[index];
        high = kTables.high[index];
    }
    return static_cast<std::uint16_t>(high << 8 | low);
}

}  // namespace kelvo

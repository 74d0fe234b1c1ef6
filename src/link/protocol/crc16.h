// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvo {

// CRC-16/MODBUS, table-driven one byte per step. Goes on the wire low-order byte first.
std::uint16_t Crc16Modbus(const std::uint8_t* data, std::size_t size);

}  // namespace kelvo

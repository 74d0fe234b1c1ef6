// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>

#include "core/calendar.h"
#include "core/record_set.h"
#include "frame.h"
#include "serial_link.h"

namespace kelvo {

inline constexpr int kMaxBlockRecords = 15;
inline constexpr std::size_t kWireRecordSize = 16;
inline constexpr std::size_t kInfoReplySize = 12;
inline constexpr std::size_t kSetClockReplySize = 12;
inline constexpr int kWriteLimitMs = 400;
inline constexpr int kReadLimitMs = 800;

// Offsets inside a 16-byte record on the wire.
namespace wire {
inline constexpr std::size_t kYear = 0, kMonth = 1, kDay = 2, kHour = 3, kMinute = 4, kSecond = 5;
inline constexpr std::size_t kCo2 = 6, kTemperature = 12, kHumidity = 14;
}  // namespace wire

constexpr std::size_t RecordReplySize(int count) {
    return kWireRecordSize * static_cast<std::size_t>(count) + 6;
}

// Command 0x00: fills the first three fields of `info`; returns the record count or a
// negative LinkResult.
int ReadDeviceInfo(SerialLink& link, DeviceInfo& info);

// Command 0x01: up to 15 records from `start` into `dest` (room for 15 x 16 bytes), readings
// turned into host order. Returns the number read (0 for count <= 0, nothing sent) or a code.
int ReadRecordBlock(SerialLink& link, int count, int start, std::uint8_t* dest);

// Command 0x02 with the computer's local time; 0 on success or a negative code. `utcOffset`,
// when given, receives that time's offset from UTC, which the logger's wall clock then keeps.
LinkResult SetDeviceClock(SerialLink& link, int* utcOffset = nullptr);
LinkResult SetDeviceClockTo(SerialLink& link, const WallClock& localTime);

// Reads one block into the set at its logger index; on failure nothing is stored. Records at
// index 20000 and above are never stored.
LinkResult LoadRecordBlock(SerialLink& link, int count, int start, RecordSet& set);

// The packed-decimal date of a wire record; the binary year byte counts from 2000.
BcdDateTime WireDateToBcd(const std::uint8_t* wireRecord);

// A wire record (readings already in host order) as stored in the record set.
MeasurementRecord DecodeWireRecord(const std::uint8_t* wireRecord);

}  // namespace kelvo

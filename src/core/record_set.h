// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

// The download image and the record-file content are the same bytes: little-endian, packed.
static_assert(std::endian::native == std::endian::little,
              "the record image is stored in the machine's byte order and must be little-endian");

namespace kelvo {

inline constexpr std::uint32_t kRecordMagic = 0x20210713;
inline constexpr int kMaxRecords = 20000;
inline constexpr int kDevType = 7;  // the device type every record file is shown with

#pragma pack(push, 1)

struct MeasurementRecord {
    std::int32_t time;          // calendar seconds: the logger's wall clock, no time zone
    std::uint16_t co2;          // ppm
    std::uint16_t temperature;  // hundredths of a degree Celsius
    std::uint16_t humidity;     // hundredths of a percent RH
};

// Same layout as bytes 8..17 of the record-set header.
struct DeviceInfo {
    std::uint16_t recordCount;
    std::uint16_t co2AlarmPpm;
    std::uint16_t recordIntervalS;
    std::uint32_t startTime;
};

struct RecordSet {
    std::uint32_t magic;
    std::uint32_t downloadTime;  // UTC seconds when the download began
    std::uint16_t recordCount;
    std::uint16_t co2AlarmPpm;
    std::uint16_t recordIntervalS;
    std::uint32_t startTime;  // time of record 0, calendar seconds
    MeasurementRecord records[kMaxRecords];

    // A set starts as zeros. calloc takes a block this large straight from the system, zeroed,
    // and the pages of records never filled are never touched: a new set costs next to nothing
    // until records arrive. make_unique_for_overwrite keeps it so; make_unique zeroes it again.
    static void* operator new(std::size_t size) {
        if (void* block = std::calloc(1, size)) return block;
        throw std::bad_alloc();
    }
    static void operator delete(void* block) noexcept { std::free(block); }
};

#pragma pack(pop)

inline constexpr std::size_t kRecordHeaderSize = 18;
inline constexpr std::size_t kRecordSize = 10;
inline constexpr std::size_t kRecordSetImageSize = kRecordHeaderSize + kRecordSize * kMaxRecords;
inline constexpr std::size_t kDeviceInfoOffset = 8;

static_assert(sizeof(MeasurementRecord) == kRecordSize);
static_assert(sizeof(DeviceInfo) == 10);
static_assert(offsetof(RecordSet, recordCount) == kDeviceInfoOffset);
static_assert(offsetof(RecordSet, startTime) == 14);
static_assert(offsetof(RecordSet, records) == kRecordHeaderSize);
static_assert(sizeof(RecordSet) == kRecordSetImageSize);

inline DeviceInfo HeaderInfo(const RecordSet& set) {
    return {set.recordCount, set.co2AlarmPpm, set.recordIntervalS, set.startTime};
}

inline void SetHeaderInfo(RecordSet& set, const DeviceInfo& info) {
    set.recordCount = info.recordCount;
    set.co2AlarmPpm = info.co2AlarmPpm;
    set.recordIntervalS = info.recordIntervalS;
    set.startTime = info.startTime;
}

// Bytes of the image that a record file of `recordCount` records holds.
inline constexpr std::size_t RecordImageSize(std::size_t recordCount) {
    return kRecordHeaderSize + kRecordSize * recordCount;
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logger_commands.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "frame.h"

namespace kelvo {

namespace {

// Speaks three logger commands over a serial link: read its information, read a block of records,
// set its clock. Each goes through Exchange, which frames the request, sends it and checks a reply
// whose size is known beforehand. Records take two steps that depend on each other:
// ReadRecordBlock swaps the bytes of the readings listed here, and DecodeWireRecord then reads
// them in host order. LoadRecordBlock joins the two and stores the result in the record set.
constexpr std::size_t kReadingOffsets[] = {wire::kCo2, wire::kTemperature, wire::kHumidity};

// One request/reply exchange; on success `reply` holds the whole reply frame.
LinkResult Exchange(SerialLink& link, std::uint8_t command, const std::uint8_t* payload,
                    std::size_t payloadSize, std::uint8_t* reply, std::size_t replySize) {
    const std::vector<std::uint8_t> request = BuildFrame(command, payload, payloadSize);
    // Bytes left over from an earlier exchange, such as a failed one being retried, could
    // otherwise be taken for the start of this reply.
    link.Purge(1, 1);
    if (!link.Write(request.data(), static_cast<int>(request.size()), kWriteLimitMs))
        return LinkResult::WriteFailed;
    const int got = link.Read(reply, static_cast<int>(replySize), kReadLimitMs);
    // A negative read result becomes 0 bytes, since the cast to an unsigned size would turn it
    // into a huge count.
    return CheckReply(reply, static_cast<std::size_t>(std::max(got, 0)), replySize, command);
}

std::uint16_t ReadHost16(const std::uint8_t* p) {
    std::uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

}  // namespace

BcdDateTime WireDateToBcd(const std::uint8_t* r) {
    BcdDateTime bcd{};
    bcd.second = PackBcd(r[wire::kSecond]);
    bcd.minute = PackBcd(r[wire::kMinute]);
    bcd.hour = PackBcd(r[wire::kHour]);
    bcd.day = PackBcd(r[wire::kDay]);
    bcd.month = PackBcd(r[wire::kMonth]);
    // The year byte is taken as counting from 2000: 26 becomes 126, split into year 26 and century
    // 1.
    const unsigned yearsSince1900 = r[wire::kYear] + 100u;
    bcd.year = PackBcd(yearsSince1900 % 100);
    bcd.century = PackBcd(yearsSince1900 / 100);
    return bcd;
}

int ReadDeviceInfo(SerialLink& link, DeviceInfo& info) {
    std::uint8_t reply[kInfoReplySize];
    const LinkResult result = Exchange(link, kCmdReadInfo, nullptr, 0, reply, sizeof reply);
    // `info` is left untouched on failure; a return of 0 is a logger without records, not an
    // error.
    if (result != LinkResult::Ok) return LinkCode(result);
    const std::uint8_t* payload = reply + kFrameHeadSize;
    info.recordCount = ReadBigEndian16(payload);
    info.co2AlarmPpm = ReadBigEndian16(payload + 2);
    info.recordIntervalS = ReadBigEndian16(payload + 4);
    return info.recordCount;
}

int ReadRecordBlock(SerialLink& link, int count, int start, std::uint8_t* dest) {
    if (count <= 0) return 0;
    count = std::min(count, kMaxBlockRecords);
    std::uint8_t payload[3];
    // The start goes high byte first, followed by the count: 15 records from 30 are sent as 00 1E
    // 0F.
    WriteBigEndian16(payload, static_cast<std::uint16_t>(start));
    payload[2] = static_cast<std::uint8_t>(count);
    std::uint8_t reply[RecordReplySize(kMaxBlockRecords)];
    const std::size_t replySize = RecordReplySize(count);
    const LinkResult result =
        Exchange(link, kCmdReadRecords, payload, sizeof payload, reply, replySize);
    if (result != LinkResult::Ok) return LinkCode(result);
    const std::size_t dataSize = kWireRecordSize * static_cast<std::size_t>(count);
    std::memcpy(dest, reply + kFrameHeadSize, dataSize);
    // Turns the readings from high byte first into the order ReadHost16 needs on a little-endian
    // machine: 01 F4 becomes F4 01, read as 500.
    for (std::size_t r = 0; r < dataSize; r += kWireRecordSize)
        for (std::size_t offset : kReadingOffsets)
            std::swap(dest[r + offset], dest[r + offset + 1]);
    return count;
}

LinkResult SetDeviceClockTo(SerialLink& link, const WallClock& t) {
    const std::uint8_t payload[6] = {
        static_cast<std::uint8_t>(t.year % 100), static_cast<std::uint8_t>(t.month),
        static_cast<std::uint8_t>(t.day),        static_cast<std::uint8_t>(t.hour),
        static_cast<std::uint8_t>(t.minute),     static_cast<std::uint8_t>(t.second)};
    std::uint8_t reply[kSetClockReplySize];
    return Exchange(link, kCmdSetClock, payload, sizeof payload, reply, sizeof reply);
}

LinkResult SetDeviceClock(SerialLink& link, int* utcOffset) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Written before the exchange, so the caller has the offset, in seconds east of UTC, even if
    // setting the clock fails.
    if (utcOffset) *utcOffset = static_cast<int>(local.tm_gmtoff);
    WallClock t{};
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    return SetDeviceClockTo(link, t);
}

MeasurementRecord DecodeWireRecord(const std::uint8_t* r) {
    MeasurementRecord record{};
    record.time = BcdToSeconds(WireDateToBcd(r));
    record.co2 = ReadHost16(r + wire::kCo2);
    record.temperature = ReadHost16(r + wire::kTemperature);
    record.humidity = ReadHost16(r + wire::kHumidity);
    return record;
}

LinkResult LoadRecordBlock(SerialLink& link, int count, int start, RecordSet& set) {
    std::uint8_t block[kWireRecordSize * kMaxBlockRecords];
    const int result = ReadRecordBlock(link, count, start, block);
    if (result < 0) return static_cast<LinkResult>(result);
    // Records whose place falls outside the set are dropped and the result is still Ok: with a
    // start of -2, the third record lands at index 0.
    for (int k = 0; k < result && start + k < kMaxRecords; ++k) {
        if (start + k < 0) continue;
        set.records[start + k] =
            DecodeWireRecord(block + kWireRecordSize * static_cast<std::size_t>(k));
    }
    return LinkResult::Ok;
}

}  // namespace kelvo

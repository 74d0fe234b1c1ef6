// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "simulated_logger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "link/protocol/frame.h"
#include "link/protocol/logger_commands.h"

namespace kelvo {

namespace {

// Plays the logger's side of the link in memory. Bytes received are collected until a whole
// request frame with a good checksum is found; its command byte then picks the handler that builds
// the reply. Readings are computed from the seed and the record's index instead of being stored,
// so a block asked for twice carries the same data. Faults from the options are applied on the way
// out, and what they have already done is remembered between requests.
constexpr std::size_t kLongestRequest = 12;
constexpr double kCyclePeriod = 96.0;  // samples per swing, so even short runs rise and fall
constexpr double kCo2Floor = 420.0;
constexpr double kCo2PeakOverAlarm = 1.2;  // peaks above the alarm value: alarm records appear
constexpr std::uint8_t kNoise[] = {0x00, 0xFF, 0x5A, 0x13, 0x37};

// Spreads neighbouring inputs over the whole 64-bit range with fixed arithmetic and no state, so
// the noise of a record does not depend on which records were read before it.
std::uint64_t SplitMix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Rounds first, then limits to what 16 bits hold: -3.2 gives 0 and 70000 gives 65535. Converting
// an out-of-range double directly would be undefined.
std::uint16_t ClampReading(double value) {
    return static_cast<std::uint16_t>(std::clamp(std::lround(value), 0L, 65535L));
}

// Accepts exactly `name@digits`: "short@12" with the name "short" gives 12, while "short@" and
// "short@-1" fail. `at` is written only on success.
bool ParseIndexed(const std::string& text, const std::string& name, int& at) {
    const std::string prefix = name + "@";
    if (text.rfind(prefix, 0) != 0) return false;
    const std::string number = text.substr(prefix.size());
    // Nine digits at most keep the number, up to 999999999, within an int, so stoi cannot throw
    // for range.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        number.size() > 9)
        return false;
    at = std::stoi(number);
    return true;
}

}  // namespace

// The words without an index must match whole; the others go through the table. `fault` is left as
// it was when the text is not recognised.
bool ParseSimFault(const std::string& text, SimFault& fault) {
    static const struct {
        const char* name;
        SimFault::Kind kind;
    } kIndexed[] = {{"crc-once", SimFault::CrcOnce},
                    {"crc-always", SimFault::CrcAlways},
                    {"silent", SimFault::Silent},
                    {"short", SimFault::Short},
                    {"hangup", SimFault::Hangup}};
    if (text == "garbage") {
        fault = {SimFault::Garbage, 0};
        return true;
    }
    if (text == "silent-info") {
        fault = {SimFault::SilentInfo, 0};
        return true;
    }
    if (text == "hangup-info") {
        fault = {SimFault::HangupInfo, 0};
        return true;
    }
    for (const auto& entry : kIndexed) {
        int at = 0;
        if (ParseIndexed(text, entry.name, at)) {
            fault = {entry.kind, at};
            return true;
        }
    }
    return false;
}

bool ParseCalendarTime(const std::string& text, std::uint32_t& seconds) {
    const auto parsed = ParseWallClock(text);
    // The logger's clock keeps two digits of the year, from 2000.
    if (!parsed || SecondsToWallClock(*parsed).year < 2000 ||
        SecondsToWallClock(*parsed).year > 2099)
        return false;
    seconds = *parsed;
    return true;
}

SimulatedLogger::SimulatedLogger(SimOptions options) : options_(std::move(options)) {
    // A start of 0 stands for "not given" and is replaced here, so RecordTime and Options() see
    // the real start.
    if (options_.startTime == 0) ParseCalendarTime(kSimDefaultStart, options_.startTime);
}

std::uint32_t SimulatedLogger::RecordTime(int index) const {
    return options_.startTime +
           static_cast<std::uint32_t>(index) * static_cast<std::uint32_t>(options_.intervalS);
}

// The swing runs from 0 at record 0 to 1 at record 48 and back to 0 at 96. With an alarm value of
// 1000 the curve climbs from 420 to 1200, plus noise of -25 to 25. The floor plus 200 keeps a
// visible swing when the alarm value is low.
std::uint16_t SimulatedLogger::RecordCo2(int index) const {
    const double swing = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * index / kCyclePeriod);
    const double peak = std::max(kCo2Floor + 200, options_.alarmPpm * kCo2PeakOverAlarm);
    const double noise =
        static_cast<double>(SplitMix64(options_.seed * 4 + 0 + index * 16ull) % 51) - 25;
    return ClampReading(kCo2Floor + (peak - kCo2Floor) * swing + noise);
}

std::uint16_t SimulatedLogger::RecordTemperature(int index) const {
    // The added 1 here, against 0 for CO2 and 2 for humidity, gives each reading its own noise;
    // the step of 16 per record keeps the three from overlapping within one seed.
    const double noise =
        static_cast<double>(SplitMix64(options_.seed * 4 + 1 + index * 16ull) % 31) - 15;
    return ClampReading(2200 + 300 * std::sin(2 * std::numbers::pi * index / kCyclePeriod) + noise);
}

std::uint16_t SimulatedLogger::RecordHumidity(int index) const {
    const double noise =
        static_cast<double>(SplitMix64(options_.seed * 4 + 2 + index * 16ull) % 81) - 40;
    return ClampReading(4800 - 900 * std::sin(2 * std::numbers::pi * index / kCyclePeriod + 0.5) +
                        noise);
}

void SimulatedLogger::WireRecord(int index, std::uint8_t* out) const {
    const WallClock t = SecondsToWallClock(RecordTime(index));
    // Clears the bytes that no field below writes, so the record does not depend on what the
    // caller's buffer held.
    std::fill(out, out + kWireRecordSize, 0);
    out[wire::kYear] = static_cast<std::uint8_t>(t.year - 2000);
    out[wire::kMonth] = static_cast<std::uint8_t>(t.month);
    out[wire::kDay] = static_cast<std::uint8_t>(t.day);
    out[wire::kHour] = static_cast<std::uint8_t>(t.hour);
    out[wire::kMinute] = static_cast<std::uint8_t>(t.minute);
    out[wire::kSecond] = static_cast<std::uint8_t>(t.second);
    WriteBigEndian16(out + wire::kCo2, RecordCo2(index));
    WriteBigEndian16(out + wire::kTemperature, RecordTemperature(index));
    WriteBigEndian16(out + wire::kHumidity, RecordHumidity(index));
}

// A request may arrive in pieces or several at once: an unfinished frame stays in `pending_` for
// the next call. `pos` never passes the end of the buffer, which keeps the unsigned subtraction
// from wrapping.
std::vector<SimulatedLogger::Reply> SimulatedLogger::Feed(const std::uint8_t* data,
                                                          std::size_t size) {
    pending_.insert(pending_.end(), data, data + size);
    std::vector<Reply> replies;
    std::size_t pos = 0;
    while (pending_.size() - pos >= kFrameLengthBytesBefore) {
        if (pending_[pos] != kFrameStart0 || pending_[pos + 1] != kFrameStart1) {
            ++pos;
            continue;
        }
        const std::size_t frameSize = FrameSize(pending_[pos + 2]);
        // A length that no request can have means the start bytes were noise. Without the upper
        // limit a false start could hold the loop waiting for bytes that never come.
        if (frameSize < kFrameOverhead || frameSize > kLongestRequest) {
            ++pos;
            continue;
        }
        if (pending_.size() - pos < frameSize) break;
        // Only one byte is skipped, not the whole frame, because a real request may begin inside
        // the bytes that failed the check.
        if (!FrameChecksumOk(&pending_[pos], frameSize)) {
            ++pos;
            continue;
        }
        std::vector<std::uint8_t> frame(pending_.begin() + static_cast<long>(pos),
                                        pending_.begin() + static_cast<long>(pos + frameSize));
        pos += frameSize;
        replies.push_back(Handle(frame));
        // Requests behind a hang-up are not answered in this call; their bytes remain in
        // `pending_`.
        if (replies.back().hangUp) break;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(pos));
    return replies;
}

SimulatedLogger::Reply SimulatedLogger::Handle(const std::vector<std::uint8_t>& frame) {
    const std::uint8_t* payload = frame.data() + kFrameHeadSize;
    // Cannot wrap below zero, since Feed has already refused frames shorter than the overhead.
    const std::size_t payloadSize = frame.size() - kFrameOverhead;
    Reply reply;
    switch (frame[3]) {
        case kCmdReadInfo:
            reply = ReadInfo();
            break;
        case kCmdReadRecords:
            if (payloadSize != 3) return {{}, false, "malformed read-records request ignored"};
            reply = ReadRecords(ReadBigEndian16(payload), payload[2]);
            break;
        case kCmdSetClock:
            if (payloadSize != 6) return {{}, false, "malformed set-clock request ignored"};
            reply = SetClock(payload);
            break;
        default:
            return {{}, false, "unknown command ignored"};
    }
    // The noise goes in front of a finished frame, outside its checksum, so the reader has to find
    // the start of the frame. Silent replies stay silent.
    if (!reply.bytes.empty() && HasFault(SimFault::Garbage)) {
        reply.bytes.insert(reply.bytes.begin(), std::begin(kNoise), std::end(kNoise));
        reply.note += " [garbage]";
    }
    return reply;
}

SimulatedLogger::Reply SimulatedLogger::ReadInfo() {
    if (HasFault(SimFault::SilentInfo)) return {{}, false, "read info [silent]"};
    if (HasFault(SimFault::HangupInfo)) return {{}, true, "read info [hang-up]"};
    // Three 16-bit values, high byte first: record count, alarm value, interval. kSimMaxRecords is
    // the largest count that fits.
    std::uint8_t payload[6];
    WriteBigEndian16(payload, static_cast<std::uint16_t>(options_.records));
    WriteBigEndian16(payload + 2, static_cast<std::uint16_t>(options_.alarmPpm));
    WriteBigEndian16(payload + 4, static_cast<std::uint16_t>(options_.intervalS));
    return {BuildFrame(kCmdReadInfo | kReplyFlag, payload, sizeof payload), false, "read info"};
}

SimulatedLogger::Reply SimulatedLogger::ReadRecords(int start, int count) {
    const std::string note =
        "read records from " + std::to_string(start) + " count " + std::to_string(count);
    if (count < 1 || count > kMaxBlockRecords) return {{}, false, note + " [refused]"};
    // Tested before the counter moves: "hangup@2" serves two blocks and hangs up on the third
    // request. The counter then stays at 2, so later reads hang up as well. Silent requests are
    // not counted, while damaged replies are.
    if (const SimFault* hangup = FaultAt(SimFault::Hangup, blocksServed_); hangup)
        return {{}, true, note + " [hang-up]"};
    if (FaultIn(SimFault::Silent, start, count)) return {{}, false, note + " [silent]"};
    ++blocksServed_;

    std::vector<std::uint8_t> payload(kWireRecordSize * static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) WireRecord(start + k, payload.data() + kWireRecordSize * k);
    Reply reply{BuildFrame(kCmdReadRecords | kReplyFlag, payload.data(), payload.size()), false,
                note};

    // The fault is spent per starting record. With "crc-once@5", a request for 3 records from 4 is
    // damaged and its repetition is good, but a request from 5 is damaged once more.
    const bool crcOnce =
        FaultIn(SimFault::CrcOnce, start, count) &&
        std::find(crcOnceSpent_.begin(), crcOnceSpent_.end(), start) == crcOnceSpent_.end();
    if (crcOnce) crcOnceSpent_.push_back(start);
    if (crcOnce || FaultIn(SimFault::CrcAlways, start, count)) {
        // Changed after the frame is built, so the bytes no longer agree with the checksum
        // computed for them.
        reply.bytes.back() ^= 0xFF;
        reply.note += " [bad checksum]";
    }
    if (FaultIn(SimFault::Short, start, count)) {
        reply.bytes.resize(reply.bytes.size() / 2);
        reply.note += " [cut short]";
    }
    return reply;
}

// Reads six bytes, a length Handle has checked, and sends the same six back as the reply. The year
// byte counts from 2000, so 26 becomes 2026.
SimulatedLogger::Reply SimulatedLogger::SetClock(const std::uint8_t* p) {
    clockSetTo_ = WallClock{2000 + p[0], p[1], p[2], p[3], p[4], p[5], 0, 0};
    clockSet_ = true;
    char note[64];
    // Even with 255 in every byte the text has 37 characters, well within the buffer.
    std::snprintf(note, sizeof note, "set clock to %04d-%02d-%02d %02d:%02d:%02d", clockSetTo_.year,
                  clockSetTo_.month, clockSetTo_.day, clockSetTo_.hour, clockSetTo_.minute,
                  clockSetTo_.second);
    return {BuildFrame(kCmdSetClock | kReplyFlag, p, 6), false, note};
}

const SimFault* SimulatedLogger::FaultAt(SimFault::Kind kind, int at) const {
    for (const auto& fault : options_.faults)
        if (fault.kind == kind && fault.at == at) return &fault;
    return nullptr;
}

const SimFault* SimulatedLogger::FaultIn(SimFault::Kind kind, int start, int count) const {
    // The range leaves out its end: 3 records from 4 cover faults at 4, 5 and 6, but not at 7.
    for (const auto& fault : options_.faults)
        if (fault.kind == kind && fault.at >= start && fault.at < start + count) return &fault;
    return nullptr;
}

bool SimulatedLogger::HasFault(SimFault::Kind kind) const {
    return std::any_of(options_.faults.begin(), options_.faults.end(),
                       [kind](const SimFault& f) { return f.kind == kind; });
}

}  // namespace kelvo

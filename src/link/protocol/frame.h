// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvo {

inline constexpr std::uint8_t kFrameStart0 = 0x5A;
inline constexpr std::uint8_t kFrameStart1 = 0xA5;
inline constexpr std::uint8_t kReplyFlag = 0x80;
inline constexpr std::size_t kFrameHeadSize = 4;           // 5A A5 L command
inline constexpr std::size_t kFrameOverhead = 6;           // head plus checksum
inline constexpr std::size_t kFrameLengthBytesBefore = 3;  // bytes of a frame not counted by L

enum LoggerCommand : std::uint8_t {
    kCmdReadInfo = 0x00,
    kCmdReadRecords = 0x01,
    kCmdSetClock = 0x02,
};

// Results of a logger exchange.
enum class LinkResult : int {
    Ok = 0,
    WriteFailed = -1,
    ShortReply = -2,
    BadHeader = -3,
    BadChecksum = -4,
};

// The code of a result as an integer: what LastLinkResult keeps and what the commands that count
// records return in place of a count (0 or more is success).
constexpr int LinkCode(LinkResult result) {
    return static_cast<int>(result);
}

// 5A A5, length, command, payload, CRC low byte first.
std::vector<std::uint8_t> BuildFrame(std::uint8_t command, const std::uint8_t* payload,
                                     std::size_t payloadSize);

// Total size of a frame whose length byte is `lengthByte`.
constexpr std::size_t FrameSize(std::uint8_t lengthByte) {
    return std::size_t{lengthByte} + kFrameLengthBytesBefore;
}

// True when the last two bytes are the checksum of the ones before.
bool FrameChecksumOk(const std::uint8_t* frame, std::size_t size);

// Checks a reply in the logger's order: size, then head (start bytes, length, command), then
// checksum.
LinkResult CheckReply(const std::uint8_t* reply, std::size_t received, std::size_t expectedSize,
                      std::uint8_t requestCommand);

inline std::uint16_t ReadBigEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

inline void WriteBigEndian16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace kelvo

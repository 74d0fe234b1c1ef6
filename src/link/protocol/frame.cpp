// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frame.h"

#include "crc16.h"

namespace kelvo {

// Builds request frames and checks reply frames for the logger's serial protocol. Both directions
// share one layout: a four-byte head, the payload, then a CRC over everything before it. The
// length byte counts what follows it, so a 3-byte payload gives 6 in a 9-byte frame; being one
// byte, it limits a payload to 252 bytes.
std::vector<std::uint8_t> BuildFrame(std::uint8_t command, const std::uint8_t* payload,
                                     std::size_t payloadSize) {
    std::vector<std::uint8_t> frame;
    frame.reserve(payloadSize + kFrameOverhead);
    frame.push_back(kFrameStart0);
    frame.push_back(kFrameStart1);
    frame.push_back(
        static_cast<std::uint8_t>(payloadSize + kFrameOverhead - kFrameLengthBytesBefore));
    frame.push_back(command);
    frame.insert(frame.end(), payload, payload + payloadSize);
    const std::uint16_t crc = Crc16Modbus(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

bool FrameChecksumOk(const std::uint8_t* frame, std::size_t size) {
    if (size < 2) return false;
    const std::uint16_t crc = Crc16Modbus(frame, size - 2);
    return frame[size - 2] == (crc & 0xFF) && frame[size - 1] == (crc >> 8);
}

LinkResult CheckReply(const std::uint8_t* reply, std::size_t received, std::size_t expectedSize,
                      std::uint8_t requestCommand) {
    // Comes first because the checks below index the buffer up to `expectedSize`, which must
    // itself cover the four-byte head.
    if (received < expectedSize) return LinkResult::ShortReply;
    const auto lengthByte = static_cast<std::uint8_t>(expectedSize - kFrameLengthBytesBefore);
    // A reply echoes the request's command with the top bit set: 0x01 is answered by 0x81.
    if (reply[0] != kFrameStart0 || reply[1] != kFrameStart1 || reply[2] != lengthByte ||
        reply[3] != (requestCommand | kReplyFlag))
        return LinkResult::BadHeader;
#ifndef KELVO_FUZZING  // fuzzing builds reach the decoding behind the checksum
    if (!FrameChecksumOk(reply, expectedSize)) return LinkResult::BadChecksum;
#endif
    return LinkResult::Ok;
}

}  // namespace kelvo

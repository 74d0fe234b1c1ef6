// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The logger's replies from anywhere: the three commands and the block loader decode them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "link/protocol/logger_commands.h"

namespace {

// A port whose far end answers every request with the fuzzer's bytes.
class FuzzPort : public kelvo::SerialLink {
public:
    FuzzPort(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    int Purge(int, int) override { return 1; }
    int Write(const std::uint8_t*, int count, int) override { return count > 0 ? 1 : 0; }
    // Hands out the input in sequence over successive calls, never more than is left: with 3 bytes
    // left, a request for 8 copies 3 and returns 3, and later reads return 0. A negative count is
    // raised to 0 first, because the cast to size_t would turn it into a huge one.
    int Read(std::uint8_t* buffer, int count, int) override {
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), size_ - at_);
        std::memcpy(buffer, data_ + at_, n);
        at_ += n;
        return static_cast<int>(n);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The set sits in front of a guard, so a store past record 19999 shows.
struct Guarded {
    kelvo::RecordSet set;
    std::uint8_t guard[256];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvo;
    // Four bytes steer the run (command, count, two for the start); what follows them is the
    // reply, which may be empty.
    if (size < 4) return 0;
    const std::uint8_t which = data[0];
    // Read as signed, so 0xFF asks for -1 records and negative counts are tried too.
    const int count = static_cast<std::int8_t>(data[1]);
    // Big-endian. The selector's top bit moves small starts next to the last record: bytes 0 and 5
    // then give 19995.
    const int start = (data[2] << 8 | data[3]) + (which & 0x80 ? 19990 : 0);
    FuzzPort port(data + 4, size - 4);
    switch (which % 4) {
        case 0: {
            DeviceInfo info{};
            const int result = ReadDeviceInfo(port, info);
            if (result >= 0 && result != info.recordCount) __builtin_trap();
            break;
        }
        case 1: {
            // Room for kMaxBlockRecords and no more, while count comes straight from the input.
            std::uint8_t block[kWireRecordSize * kMaxBlockRecords];
            const int result = ReadRecordBlock(port, count, start, block);
            if (result > kMaxBlockRecords || (count <= 0 && result != 0)) __builtin_trap();
            break;
        }
        case 2: {
            const int result =
                LinkCode(SetDeviceClockTo(port, WallClock{2024, 3, 5, 14, 7, 9, 0, 0}));
            if (result > 0) __builtin_trap();
            break;
        }
        default: {
            static auto memory = std::make_unique<Guarded>();
            // The memory outlives the run, so the guard is filled again before each load and
            // compared after it.
            std::memset(memory->guard, 0xCC, sizeof memory->guard);
            int last = 0;
            LoadRecordBlock(port, count, start, memory->set, &last);
            for (std::uint8_t b : memory->guard)
                if (b != 0xCC) __builtin_trap();
            break;
        }
    }
    return 0;
}

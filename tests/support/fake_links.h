// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <deque>
#include <vector>

#include "link/protocol/serial_link.h"
#include "link/simulator/simulated_logger.h"

namespace kelvo::test {

// The receiving end both fakes share: bytes wait in a queue until read or purged.
class QueuedLink : public SerialLink {
public:
    int Purge(int receive, int) override {
        ++purges;
        if (receive) incoming.clear();
        return 1;
    }
    int Read(std::uint8_t* buffer, int count, int) override {
        const int n = std::min<int>(count, static_cast<int>(incoming.size()));
        std::copy_n(incoming.begin(), n, buffer);
        incoming.erase(incoming.begin(), incoming.begin() + n);
        return n;
    }

    std::deque<std::uint8_t> incoming;
    int purges = 0;
};

// A line whose next reply is set by the test; it records what was sent.
class ScriptedLink : public QueuedLink {
public:
    int Write(const std::uint8_t* bytes, int count, int) override {
        if (writeFails) return 0;
        writes.emplace_back(bytes, bytes + count);
        incoming.insert(incoming.end(), nextReply.begin(), nextReply.end());
        return 1;
    }

    std::vector<std::uint8_t> nextReply;
    std::vector<std::vector<std::uint8_t>> writes;
    bool writeFails = false;
};

// A line with the simulated logger at its far end, without any terminal in between.
class SimulatorLink : public QueuedLink {
public:
    explicit SimulatorLink(SimOptions options) : logger(std::move(options)) {}
    int Write(const std::uint8_t* bytes, int count, int) override {
        if (hungUp) return 0;
        requests.emplace_back(bytes, bytes + count);
        for (const auto& reply : logger.Feed(bytes, static_cast<std::size_t>(count))) {
            if (reply.hangUp) hungUp = true;
            incoming.insert(incoming.end(), reply.bytes.begin(), reply.bytes.end());
        }
        return 1;
    }

    SimulatedLogger logger;
    std::vector<std::vector<std::uint8_t>> requests;
    bool hungUp = false;
};

}  // namespace kelvo::test

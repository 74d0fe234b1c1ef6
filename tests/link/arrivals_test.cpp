// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Loggers plugged in, as plug and go and watch take them: in order, once per plugging in.
#include <gtest/gtest.h>

#include "link/serial/port_presence.h"

namespace kelvo {
namespace {

std::vector<std::string> Drain(Arrivals& arrivals) {
    std::vector<std::string> taken;
    while (const auto device = arrivals.Next()) taken.push_back(*device);
    return taken;
}

TEST(Arrivals, InOrderOncePerPluggingIn) {
    Arrivals arrivals;
    arrivals.Take({{"/dev/a", "/dev/b"}, {}});
    EXPECT_EQ(Drain(arrivals), (std::vector<std::string>{"/dev/a", "/dev/b"}));
    // Seen again while still plugged in (a second look, another source's event): not again.
    arrivals.Take({{"/dev/a"}, {}});
    EXPECT_TRUE(Drain(arrivals).empty());
    // Unplugged and plugged in anew: its turn comes again, after those already waiting.
    arrivals.Take({{"/dev/c"}, {"/dev/a"}});
    arrivals.Take({{"/dev/a"}, {}});
    EXPECT_EQ(Drain(arrivals), (std::vector<std::string>{"/dev/c", "/dev/a"}));
    // One that leaves before its turn is not taken.
    arrivals.Take({{"/dev/d", "/dev/e"}, {}});
    arrivals.Take({{}, {"/dev/d"}});
    EXPECT_EQ(arrivals.Next(), std::optional<std::string>("/dev/e"));
    EXPECT_FALSE(arrivals.Waiting());
}

}  // namespace
}  // namespace kelvo

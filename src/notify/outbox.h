// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "ha_discovery.h"

namespace kelvo {

// Messages that could not be sent, kept on disk in the order they were meant to go until a
// broker takes them: nothing is lost while it is away. A retained message replaces one to the
// same topic that still waits (only the newest is the topic's state).
class Outbox {
public:
    // `folder`: $XDG_DATA_HOME/kelvo/outbox/mqtt by default.
    explicit Outbox(std::string folder = DefaultFolder());
    static std::string DefaultFolder();

    Result Keep(const std::vector<MqttMessage>& messages);
    struct Waiting {
        std::string file;
        MqttMessage message;
    };
    // In the order they were kept; a file that is not a message is left and said in `why`.
    std::vector<Waiting> Pending(std::string* why = nullptr) const;
    // Gone once the broker has acknowledged it.
    void Sent(const Waiting& waiting) const;
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace kelvo

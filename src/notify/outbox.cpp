// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "outbox.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/record_archive.h"
#include "core/safe_file.h"

namespace kelvo {

namespace {

// Each waiting message is one file, and its name carries its place in the queue. Keep numbers new
// files after the highest number Pending finds, Pending reads them back sorted by name, and Sent
// deletes the one it is given. No state is held in memory besides the folder, so a later run picks
// up what an earlier one left.
constexpr const char* kEnding = ".msg";
constexpr const char* kMagic = "kelvo-outbox 1";

// Three header lines come first: the magic, the topic and "0" or "1" for retain. Everything after
// them is payload, taken raw, so it may hold newlines or be empty. On false, `m` may be partly
// filled.
bool Read(const std::string& path, MqttMessage& m) {
    std::ifstream in(path, std::ios::binary);
    std::string magic, retain;
    if (!std::getline(in, magic) || magic != kMagic) return false;
    if (!std::getline(in, m.topic) || m.topic.empty()) return false;
    if (!std::getline(in, retain) || (retain != "0" && retain != "1")) return false;
    m.retain = retain == "1";
    std::ostringstream payload;
    payload << in.rdbuf();
    m.payload = payload.str();
    return true;
}

}  // namespace

std::string Outbox::DefaultFolder() {
    return KelvoDataFolder() + "/outbox/mqtt";
}

Outbox::Outbox(std::string folder) : folder_(std::move(folder)) {}

Result Outbox::Keep(const std::vector<MqttMessage>& messages) {
    std::error_code made;
    std::filesystem::create_directories(folder_, made);
    if (made) return Result::SystemError(made.value());
    std::vector<Waiting> pending = Pending();
    long long next = 1;
    // With 000000000007.msg waiting, the next file is 000000000008.msg; an empty outbox starts at
    // 1.
    for (const Waiting& w : pending)
        next = std::max(next, std::atoll(std::filesystem::path(w.file).stem().c_str()) + 1);
    for (const MqttMessage& m : messages) {
        if (m.retain)
            for (const Waiting& w : pending)
                if (w.message.retain && w.message.topic == m.topic) ::unlink(w.file.c_str());
        char name[32];
        // Padded to twelve digits so that sorting by name is sorting by number; unpadded, 10 would
        // come before 9.
        std::snprintf(name, sizeof name, "%012lld%s", next++, kEnding);
        const std::string bytes =
            std::string(kMagic) + "\n" + m.topic + "\n" + (m.retain ? "1" : "0") + "\n" + m.payload;
        // A failure ends the call: messages before it stay on disk, those after it are not kept.
        if (Result written = WriteFileSafely(folder_ + "/" + name, bytes.data(), bytes.size());
            !written)
            return written;
    }
    return Result::Ok();
}

std::vector<Outbox::Waiting> Outbox::Pending(std::string* why) const {
    std::vector<Waiting> pending;
    std::error_code error;
    // With the error code, a folder that does not exist yet gives an empty list rather than an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != kEnding) continue;
        Waiting w{path, {}};
        if (Read(path, w.message))
            pending.push_back(std::move(w));
        else if (why)
            *why = path + " is not a message of the outbox; it is left where it is";
    }
    // Directory entries come in no set order.
    std::sort(pending.begin(), pending.end(),
              [](const Waiting& a, const Waiting& b) { return a.file < b.file; });
    return pending;
}

void Outbox::Sent(const Waiting& waiting) const {
    ::unlink(waiting.file.c_str());
}

}  // namespace kelvo

// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "audit_trail.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

#include "core/json_writer.h"
#include "core/sha256.h"

namespace kelvo {

// Chains audit entries by hash and checks the chain. AuditHash joins an entry's previous hash to
// its canonical JSON, so prev must be filled in before the hash is taken. VerifyAuditChain walks
// the entries oldest first from this genesis value and stops at the first mismatch.
// AuditReadingsName escapes the separators of the readings field, and LatestReadingDigests splits
// that field and undoes the escape.
const char* const kAuditGenesis =
    "0000000000000000000000000000000000000000000000000000000000000000";

std::string AuditCanonical(const AuditEntry& e) {
    std::string out;
    JsonWriter json(out, JsonLayout::Compact);
    // The order and form of these fields are part of the hash: changing either would make entries
    // already written fail verification. prev and hash stay out; AuditHash adds prev itself.
    json.BeginArray()
        .Integer(e.seq)
        .Integer(e.at)
        .String(e.who)
        .String(e.action)
        .String(e.object)
        .String(e.before)
        .String(e.after)
        .String(e.why)
        .String(e.readings)
        .EndArray();
    return out;
}

std::string AuditHash(const AuditEntry& entry) {
    return Sha256Hex(entry.prev + AuditCanonical(entry));
}

void VerifyAuditChain(const std::vector<AuditEntry>& entries, ArchiveVerification& report) {
    report.entries = static_cast<long long>(entries.size());
    std::string prev = kAuditGenesis;
    long long seq = 0;
    for (const AuditEntry& e : entries) {
        const char* why = nullptr;
        // After seq 4 only 5 passes, so a gap, a repeat and a wrong order stop here; the hash is
        // computed last, once the place in the chain fits.
        if (e.seq != seq + 1)
            why = "an entry is missing before it";
        else if (e.prev != prev)
            why = "it does not follow the entry before it";
        else if (AuditHash(e) != e.hash)
            why = "it was changed after it was written";
        if (why) {
            report.firstBadEntry = e.seq;
            report.badEntryWhy = why;
            break;
        }
        prev = e.hash;
        seq = e.seq;
    }
    // The last entry's stored hash, even when the check stopped earlier.
    report.head = entries.empty() ? kAuditGenesis : entries.back().hash;
}

std::string AuditReadingsName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        // Escaping '%' too keeps a name holding the literal text %3B apart from one holding ';':
        // it is kept as %253B.
        if (c == '%')
            out += "%25";
        else if (c == ';')
            out += "%3B";
        else if (c == '=')
            out += "%3D";
        else
            out += c;
    }
    return out;
}

namespace {

std::string FromReadingsName(const std::string& kept) {
    std::string name;
    name.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // An escape needs two more characters; an unknown code such as %41 stays as it is.
        if (kept[i] == '%' && i + 2 < kept.size()) {
            const std::string code = kept.substr(i + 1, 2);
            const char c = code == "25" ? '%' : code == "3B" ? ';' : code == "3D" ? '=' : '\0';
            if (c) {
                name += c;
                i += 2;
                continue;
            }
        }
        name += kept[i];
    }
    return name;
}

}  // namespace

void LatestReadingDigests(const std::vector<AuditEntry>& entries,
                          std::vector<std::pair<std::string, std::string>>& digests) {
    digests.clear();
    for (const AuditEntry& e : entries) {
        std::size_t at = 0;
        while (at < e.readings.size()) {
            std::size_t end = e.readings.find(';', at);
            if (end == std::string::npos) end = e.readings.size();
            const std::string item = e.readings.substr(at, end - at);
            at = end + 1;
            const std::size_t equals = item.find('=');
            if (equals == std::string::npos) continue;
            const std::string name = FromReadingsName(item.substr(0, equals));
            const std::string digest = item.substr(equals + 1);
            auto kept = std::find_if(digests.begin(), digests.end(),
                                     [&name](const auto& d) { return d.first == name; });
            // Entries run oldest first, so a later digest replaces an earlier one, also with the
            // empty digest of a logger that is gone.
            if (kept == digests.end())
                digests.emplace_back(name, digest);
            else
                kept->second = digest;
        }
    }
}

std::string OperatingSystemUser() {
    const uid_t uid = ::geteuid();
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(uid);
}

}  // namespace kelvo

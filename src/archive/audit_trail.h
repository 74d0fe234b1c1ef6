// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The archive's audit trail: every change appends an entry that names who did what, when and
// why, with the hash of the entry before it, so that no entry can be changed or taken away
// unseen. The trail only grows.
namespace kelvo {

struct AuditEntry {
    long long seq = 0;    // from 1, one after the other
    std::int64_t at = 0;  // UTC seconds
    std::string who;      // the operating-system user, or the server's role
    std::string action;   // "download added", "logger renamed", ...
    std::string object;   // the logger or download it is about
    std::string before, after;
    std::string why;  // the reason given, "" when none was asked for
    // The digest of each logger's readings after the change: "name=hex;name=hex" (a logger
    // gone has none after the '=').
    std::string readings;
    std::string prev;  // the previous entry's hash (64 zeros before the first)
    std::string hash;  // SHA-256(prev ‖ the entry's canonical form), hex
};

// The hash before the first entry.
extern const char* const kAuditGenesis;

// The entry in one canonical form: a compact JSON array of its fields but the hashes.
std::string AuditCanonical(const AuditEntry& entry);
// SHA-256 of the previous hash and the canonical form, in hex.
std::string AuditHash(const AuditEntry& entry);

// What `archive verify` found: the first entry that does not match (0: all do), each
// download whose kept bytes no longer give its SHA-256, each logger whose readings no longer
// give the digest the trail recorded for them.
struct ArchiveVerification {
    long long entries = 0;
    long long firstBadEntry = 0;
    std::string badEntryWhy;
    long long downloads = 0;
    std::vector<long long> badDownloads;
    std::vector<std::string> badLoggers;
    std::string head;  // the newest entry's hash

    bool Ok() const { return !firstBadEntry && badDownloads.empty() && badLoggers.empty(); }
};

// Checks the chain of `entries` (oldest first) into `report`: sequence, previous hash, hash.
void VerifyAuditChain(const std::vector<AuditEntry>& entries, ArchiveVerification& report);

// "name=hex;..." of `readings` read into its loggers' digests; the last entry naming a logger
// holds its digest.
void LatestReadingDigests(const std::vector<AuditEntry>& entries,
                          std::vector<std::pair<std::string, std::string>>& digests);

// A logger's name as the readings field keeps it: '%', ';' and '=' written %25, %3B and %3D, so
// that any name reads back.
std::string AuditReadingsName(const std::string& name);

// The operating-system user this program runs as.
std::string OperatingSystemUser();

}  // namespace kelvo

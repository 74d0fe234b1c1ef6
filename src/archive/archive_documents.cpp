// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "archive_documents.h"

#include <algorithm>

#include "core/calendar.h"

namespace kelvo {

// Builds the text lines a document prints about the records behind it. It reads the audit trail
// once, then each logger's downloads, calibrations and notes, adding integrity lines as it goes
// and pooling the notes, which are sorted and formatted only at the end. A failed read returns at
// once, leaving integrity possibly partly filled and notes empty.
Result DocumentLines(RecordArchive& archive, const std::vector<ArchivedLogger>& loggers,
                     std::uint32_t from, std::uint32_t to, std::uint32_t today,
                     std::vector<std::string>& integrity, std::vector<std::string>& notes) {
    integrity.clear();
    notes.clear();
    std::vector<AuditEntry> trail;
    if (Result read = archive.AuditTrail(trail); !read) return read;
    // An empty trail gives entry 0 with the genesis constant in place of a hash.
    integrity.push_back("Audit trail head (entry " + std::to_string(trail.size()) +
                        "): " + (trail.empty() ? std::string(kAuditGenesis) : trail.back().hash));
    std::vector<ArchivedNote> all;
    for (const ArchivedLogger& l : loggers) {
        std::vector<ArchivedImport> imports;
        if (Result read = archive.Imports(l.name, imports); !read) return read;
        for (const ArchivedImport& i : imports) {
            // Both ends of the period count as inside: for 100 to 200, a download whose last
            // record is at 100 is listed, one ending at 99 is not.
            if (i.last < from || i.first > to) continue;
            integrity.push_back("Download " + std::to_string(i.id) + " of " + l.name +
                                ": SHA-256 " + i.sha256);
        }
        std::vector<ArchivedCalibration> calibrations;
        if (Result read = archive.Calibrations(l.name, calibrations); !read) return read;
        std::vector<Calibration> kept;
        kept.reserve(calibrations.size());
        for (ArchivedCalibration& c : calibrations) kept.push_back(std::move(c.calibration));
        for (const Calibration* c : OverdueCalibrations(kept, today))
            integrity.push_back("Calibration overdue, " + l.name + ": " + OverdueText(*c));
        std::vector<ArchivedNote> own;
        if (Result read = archive.Notes(l.name, from, to, own); !read) return read;
        all.insert(all.end(), own.begin(), own.end());
    }
    // The notes were gathered logger by logger; the stable sort leaves those that start at the
    // same time in the order of the loggers passed in.
    std::stable_sort(all.begin(), all.end(),
                     [](const ArchivedNote& a, const ArchivedNote& b) { return a.from < b.from; });
    constexpr const char* kNoteTime = "%d/%m/%Y %H:%M";
    for (const ArchivedNote& n : all) {
        std::string line = n.logger + ", " + FormatWallClock(n.from, kNoteTime);
        if (n.to != n.from) line += " \u2013 " + FormatWallClock(n.to, kNoteTime);
        line += ": " + n.text + " (" + n.author + ")";
        notes.push_back(std::move(line));
    }
    return Result::Ok();
}

}  // namespace kelvo

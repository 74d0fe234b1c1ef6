// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// An archive file of any content, opened for reading: the loggers, their downloads and a span
// are read or refused with a reason, never a crash.
#include <cstdint>
#include <fstream>
#include <string>

#include "archive/record_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvo;
    static const std::string path = "/dev/shm/kelvo-fuzz-archive.sqlite";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Result why;
    auto archive = OpenRecordArchive(path, ArchiveAccess::Read, why);
    if (!archive) return 0;
    std::vector<ArchivedLogger> loggers;
    if (!archive->Loggers(loggers)) return 0;
    for (const ArchivedLogger& logger : loggers) {
        std::vector<ArchivedImport> imports;
        (void)archive->Imports(logger.name, imports);
        ArchiveSpan span;
        (void)archive->Span(logger.name, 0, 0xFFFFFFFFu, 100, span);
        std::vector<AlternativeReading> alternatives;
        (void)archive->Alternatives(logger.name, alternatives);
    }
    return 0;
}

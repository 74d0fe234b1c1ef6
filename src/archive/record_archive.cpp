#include "record_archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/paths.h"
#include "link/port_list.h"
#include "postgres_archive.h"
#include "sqlite_archive.h"

namespace kelvo {

namespace {

// Creates the folders of `path`, as mkdir -p would.
bool MakeFolders(const std::string& path) {
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string folder = path.substr(0, at);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::string DefaultArchiveLocation() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return std::string(data) + "/kelvo/archive.sqlite";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/kelvo/archive.sqlite";
}

bool IsServerLocation(const std::string& location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::string ShownLocation(const std::string& location) {
    if (!IsServerLocation(location)) return location;
    // "postgresql://user:secret@host/db": the password is never shown.
    const std::size_t scheme = location.find("://") + 3;
    const std::size_t at = location.find('@', scheme);
    const std::size_t colon = location.find(':', scheme);
    std::string shown = location;
    if (at != std::string::npos && colon < at) shown.replace(colon + 1, at - colon - 1, "***");
    const std::size_t password = shown.find("password=");
    if (password != std::string::npos) {
        const std::size_t end = shown.find('&', password);
        shown.replace(password + 9, (end == std::string::npos ? shown.size() : end) - password - 9,
                      "***");
    }
    return shown;
}

std::string ArchiveLocation() {
    const char* named = std::getenv("KELVO_ARCHIVE");
    return named && *named ? named : DefaultArchiveLocation();
}

std::string ArchiveLoggerName(const std::string& device, const std::string& file) {
    constexpr std::string_view kById = "/dev/serial/by-id/";
    if (!device.empty())
        for (const SerialDevice& d : SystemSerialDevices().Devices())
            if (d.path == device && d.identity.rfind(kById, 0) == 0)
                return d.identity.substr(kById.size());
    return FileBaseName(file).Stem();
}

std::unique_ptr<RecordArchive> OpenRecordArchive(const std::string& location, Result& why) {
    if (IsServerLocation(location)) return OpenPostgresArchive(location, why);
    if (!MakeFolders(location)) {
        why = Result::SystemError(errno);
        return nullptr;
    }
    return OpenSqliteArchive(location, why);
}

Result PushArchive(RecordArchive& from, RecordArchive& to, std::vector<PushedLogger>& pushed) {
    pushed.clear();
    std::vector<ArchivedLogger> loggers;
    if (Result listed = from.Loggers(loggers); !listed) return listed;
    for (const ArchivedLogger& logger : loggers) {
        PushedLogger& done = pushed.emplace_back();
        done.name = logger.name;
        std::uint32_t next = kArchiveEarliest;
        for (;;) {
            ArchiveSpan span;
            if (Result read = from.Span(logger.name, next, kArchiveLatest, kMaxRecords, span);
                !read)
                return read;
            if (span.records.empty()) break;
            ImportReport part;
            if (Result added = to.Import(logger.name, *SpanRecordSet(span), part); !added)
                return added;
            done.report.records += part.records;
            done.report.added += part.added;
            done.report.unchanged += part.unchanged;
            done.report.conflicts += part.conflicts;
            const auto last = static_cast<std::uint32_t>(span.records.back().time);
            if (!span.more || last == kArchiveLatest) break;
            next = last + 1;
        }
    }
    return Result::Ok();
}

std::unique_ptr<RecordSet> SpanRecordSet(const ArchiveSpan& span) {
    auto set = std::make_unique<RecordSet>();
    std::memset(static_cast<void*>(set.get()), 0, sizeof(RecordSet));
    set->magic = kRecordMagic;
    set->downloadTime = span.downloadTime;
    set->recordCount =
        static_cast<std::uint16_t>(std::min<std::size_t>(span.records.size(), kMaxRecords));
    set->co2AlarmPpm = span.alarmPpm;
    set->recordIntervalS = span.intervalS;
    set->startTime = span.startTime;
    std::copy_n(span.records.begin(), set->recordCount, set->records);
    return set;
}

}  // namespace kelvo

#include "record_archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/paths.h"
#include "link/port_list.h"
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
    if (location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0) {
        why = Result::Failure("A PostgreSQL archive is not supported by this build yet");
        return nullptr;
    }
    if (!MakeFolders(location)) {
        why = Result::SystemError(errno);
        return nullptr;
    }
    return OpenSqliteArchive(location, why);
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

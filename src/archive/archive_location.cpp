// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the archive is, and what of its location may be shown.
#include <sys/stat.h>

#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/paths.h"
#include "link/serial/port_list.h"
#include "postgres_archive.h"
#include "record_archive.h"
#include "sqlite_archive.h"

namespace kelvo {

namespace {

// Works out where the archive lives, opens it with the backend its location calls for, and hides
// passwords before a location or message is shown. The location comes from the environment or the
// default data folder; IsServerLocation then decides between PostgreSQL and a SQLite file, whose
// path is checked before it is opened. Masking rests on SecretRegions, which finds password spans
// by offset: ShownLocation replaces those spans in the location itself, while MaskSecrets searches
// other text for the spellings taken from them. No state is kept between calls, so a changed
// environment variable takes effect on the next one.
constexpr const char* kMask = "***";

// libpq's connection keywords: "host=db dbname=kelvo" names a server, never a file.
constexpr const char* kServerKeywords[] = {
    "host",       "hostaddr",        "port",        "dbname",
    "user",       "password",        "passfile",    "service",
    "sslmode",    "connect_timeout", "options",     "application_name",
    "sslcert",    "sslkey",          "sslrootcert", "target_session_attrs",
    "keepalives", "gssencmode",      "requiressl",  "channel_binding"};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // The casts matter: tolower is undefined for negative values, and a plain char can
               // be negative for bytes outside ASCII.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (StartsWithNoCase(text.substr(i), part)) return true;
    return false;
}

bool IsServerKeyword(std::string_view word) {
    return std::any_of(std::begin(kServerKeywords), std::end(kServerKeywords), [&](const char* k) {
        return word.size() == std::char_traits<char>::length(k) && StartsWithNoCase(word, k);
    });
}

// Whether a libpq keyword and '=' begin at `at` (spaces before the '=' allowed).
bool KeywordAt(const std::string& location, std::size_t at) {
    std::size_t end = at;
    while (end < location.size() &&
           (std::isalnum(static_cast<unsigned char>(location[end])) || location[end] == '_'))
        ++end;
    std::size_t equals = end;
    while (equals < location.size() && location[equals] == ' ') ++equals;
    return end > at && equals < location.size() && location[equals] == '=' &&
           IsServerKeyword(std::string_view(location).substr(at, end - at));
}

// A region of the location that holds a password: [begin, end).
struct Region {
    std::size_t begin, end;
};

// Every place a password may stand, read leniently: a mistyped location must still not show it.
// Everything between the scheme and the last '@' (a password may hold '@', '?', '/' or '%');
// every password value, to where the next keyword begins or to the end.
std::vector<Region> SecretRegions(const std::string& location) {
    std::vector<Region> regions;
    const std::size_t at = location.rfind('@');
    const std::size_t scheme = location.find("://");
    if (at != std::string::npos) {
        std::size_t begin = 0;
        if (scheme != std::string::npos && scheme < at)
            begin = scheme + 3;
        else if (const std::size_t colon = location.find(':'); colon < at)
            begin = colon + 1;
        if (begin < at) regions.push_back({begin, at});
    }
    const std::size_t queryFrom = at != std::string::npos       ? at
                                  : scheme != std::string::npos ? scheme + 3
                                                                : 0;
    const std::size_t queryStart = location.find('?', queryFrom);
    // password=… in a query or in the keyword form, in any case, quoted or not.
    for (std::size_t from = 0;;) {
        std::size_t found = std::string::npos;
        for (std::size_t i = from; i + 8 <= location.size(); ++i)
            if (StartsWithNoCase(std::string_view(location).substr(i), "password")) {
                found = i;
                break;
            }
        if (found == std::string::npos) break;
        std::size_t value = found + 8;
        while (value < location.size() && location[value] == ' ') ++value;
        if (value >= location.size() || location[value] != '=') {
            from = found + 8;
            continue;
        }
        ++value;
        while (value < location.size() && location[value] == ' ') ++value;
        std::size_t end = location.size();
        if (value < location.size() && location[value] == '\'') {
            for (end = value + 1; end < location.size() && location[end] != '\''; ++end)
                if (location[end] == '\\') ++end;
            end = std::min(end + 1, location.size());
        } else {
            // To the separator that a keyword follows: a password may hold '&' or a space.
            const bool inQuery = queryStart != std::string::npos && found > queryStart;
            const char* separators = inQuery ? "&" : " \t";
            for (std::size_t cut = location.find_first_of(separators, value);
                 cut != std::string::npos; cut = location.find_first_of(separators, cut + 1)) {
                std::size_t next = cut + 1;
                while (!inQuery && next < location.size() && location[next] == ' ') ++next;
                if (KeywordAt(location, next)) {
                    end = cut;
                    break;
                }
            }
        }
        if (end > value) regions.push_back({value, end});
        from = std::max(end, value + 1);
    }
    return regions;
}

// Value of a hexadecimal digit in either case, or -1 for any other character, which lets the
// caller leave a stray '%' as it stands.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The password as the location spells it, and as libpq reads it (percent-decoded, unquoted).
std::vector<std::string> SecretSpellings(const std::string& location) {
    std::vector<std::string> spellings;
    std::vector<std::string> raws;
    for (const Region& r : SecretRegions(location)) {
        raws.push_back(location.substr(r.begin, r.end - r.begin));
        // The user information's password alone, and the pieces a library quotes back when it
        // reads a password as several words or parameters.
        const std::string whole = raws.back();
        if (const std::size_t colon = whole.find(':'); colon != std::string::npos)
            raws.push_back(whole.substr(colon + 1));
        for (std::size_t at = 0; at < whole.size();) {
            const std::size_t cut = whole.find_first_of("&? \t@:'", at);
            const std::size_t end = cut == std::string::npos ? whole.size() : cut;
            if (end > at && end - at < whole.size()) raws.push_back(whole.substr(at, end - at));
            at = end + 1;
        }
    }
    for (std::string& raw : raws) {
        if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'')
            spellings.push_back(raw.substr(1, raw.size() - 2));
        std::string decoded;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '%' && i + 2 < raw.size() + 0 && HexDigit(raw[i + 1]) >= 0 &&
                i + 2 < raw.size() && HexDigit(raw[i + 2]) >= 0) {
                decoded += static_cast<char>(HexDigit(raw[i + 1]) * 16 + HexDigit(raw[i + 2]));
                i += 2;
            } else {
                decoded += raw[i];
            }
        }
        if (decoded != raw) spellings.push_back(decoded);
        spellings.push_back(std::move(raw));
    }
    spellings.erase(std::remove(spellings.begin(), spellings.end(), std::string()),
                    spellings.end());
    return spellings;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    if (what.empty()) return;
    // The search resumes behind the inserted text. A location without a password is replaced by
    // itself, and searching from the same place again would never end.
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

bool FolderExists(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A bare file name lies in the current folder and "/name" in the root, so neither needs a look
    // at the disk.
    if (slash == std::string::npos || slash == 0) return true;
    struct stat info {};
    return ::stat(path.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string KelvoDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask; otherwise the folder would move
    // with the current directory.
    if (data && *data == '/') return std::string(data) + "/kelvo";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/kelvo";
}

std::string DefaultArchiveLocation() {
    return KelvoDataFolder() + "/archive.sqlite";
}

bool IsServerLocation(const std::string& location) {
    // Read the way that keeps a password out of a file name: any sign of a server is one.
    if (location.find("://") != std::string::npos || location.find('@') != std::string::npos ||
        ContainsNoCase(location, "password") || StartsWithNoCase(location, "postgres"))
        return true;
    for (std::size_t at = 0; at < location.size(); ++at)
        if ((at == 0 || location[at - 1] == ' ' || location[at - 1] == '\t') &&
            KeywordAt(location, at))
            return true;
    return false;
}

std::string ShownLocation(const std::string& location) {
    std::vector<Region> regions = SecretRegions(location);
    // Replaced from back to front: the mask can differ in length from what it covers, which shifts
    // only the offsets behind it, so those still to come stay valid.
    std::sort(regions.begin(), regions.end(),
              [](const Region& a, const Region& b) { return a.begin > b.begin; });
    std::string shown = location;
    std::size_t limit = std::string::npos;
    for (const Region& r : regions) {
        if (r.end > limit) continue;  // overlapping readings: the outer one is masked already
        shown.replace(r.begin, r.end - r.begin, kMask);
        limit = r.begin;
    }
    return shown;
}

std::string MaskSecrets(const std::string& message, const std::string& location) {
    std::string masked = message;
    // The whole location goes first, while it still matches letter for letter; masking single
    // passwords before it would break that match.
    ReplaceAll(masked, location, ShownLocation(location));
    const std::vector<std::string> secrets = SecretSpellings(location);
    // A quoted token holding a password, however short, is masked whole: libpq quotes what it
    // could not read.
    for (std::size_t open = masked.find('"'); open != std::string::npos;) {
        const std::size_t close = masked.find('"', open + 1);
        if (close == std::string::npos) break;
        const std::string token = masked.substr(open + 1, close - open - 1);
        const bool secret = std::any_of(secrets.begin(), secrets.end(), [&](const std::string& s) {
            return token.find(s) != std::string::npos;
        });
        if (secret) {
            masked.replace(open + 1, token.size(), kMask);
            // The closing quote has moved to just behind the mask. The search starts after it, or
            // it would be taken for the opening of the next token.
            open = masked.find('"', open + 1 + std::char_traits<char>::length(kMask) + 1);
        } else {
            open = masked.find('"', close + 1);
        }
    }
    constexpr std::size_t kLongEnough = 3;  // shorter ones would mask ordinary words
    for (const std::string& s : secrets)
        if (s.size() >= kLongEnough) ReplaceAll(masked, s, kMask);
    return masked;
}

std::string ArchiveLocation() {
    const char* named = std::getenv("KELVO_ARCHIVE");
    // A variable set to nothing counts as not set.
    return named && *named ? named : DefaultArchiveLocation();
}

std::string AdapterName(const std::string& device) {
    constexpr std::string_view kById = "/dev/serial/by-id/";
    if (!device.empty())
        for (const SerialDevice& d : SystemSerialDevices().Devices())
            if (d.path == device && d.identity.rfind(kById, 0) == 0)
                return d.identity.substr(kById.size());
    return {};
}

std::string ArchiveLoggerName(const std::string& device, const std::string& file) {
    const std::string adapter = AdapterName(device);
    // A device without such a name falls back to the stem of the file's base name.
    return adapter.empty() ? FileBaseName(file).Stem() : adapter;
}

std::unique_ptr<RecordArchive> OpenRecordArchive(const std::string& location, ArchiveAccess access,
                                                 Result& why) {
    if (IsServerLocation(location)) return OpenPostgresArchive(location, access, why);
    if (location.empty()) {
        why = Result::Failure("No archive is named");
        return nullptr;
    }
    struct stat info {};
    const bool exists = ::stat(location.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        // A link loop, a folder on the way that is a file, one that may not be searched.
        why = Result::Failure(
            "The archive " + location + " cannot be opened: " + std::strerror(errno), errno);
        return nullptr;
    }
    if (exists && S_ISDIR(info.st_mode)) {
        why = Result::Failure("The archive " + location + " is a folder, not a file", EISDIR);
        return nullptr;
    }
    if (!exists && access == ArchiveAccess::Read) {
        why = Result::Failure("There is no archive at " + location + " yet", ENOENT);
        return nullptr;
    }
    if (!exists && location.find('=') != std::string::npos) {
        why = Result::Failure("The archive " + location +
                              " is neither a file to make (its name holds '=') nor a server "
                              "(libpq's keywords are host=, dbname=, service=...)");
        return nullptr;
    }
    if (!exists) {
        // Only the default place is made: a folder named by hand that is not there may be a
        // share that is not mounted, and a new archive there would hide the real one.
        if (location != DefaultArchiveLocation() && !FolderExists(location)) {
            why = Result::Failure("The folder of the archive " + location +
                                      " does not exist (is its drive or share mounted?)",
                                  ENOENT);
            return nullptr;
        }
        const std::size_t slash = location.rfind('/');
        if (slash != std::string::npos && slash > 0 && !MakeFolders(location.substr(0, slash))) {
            why = Result::SystemError(errno);
            return nullptr;
        }
    }
    const bool writable =
        access == ArchiveAccess::Write && (!exists || ::access(location.c_str(), W_OK) == 0);
    return OpenSqliteArchive(location, writable, why);
}

}  // namespace kelvo

#include "paths.h"

#include <algorithm>
#include <cctype>

namespace kelvo {

namespace {
constexpr const char* kRecordTitle = "Record";
constexpr const char* kRecordEnding = ".crec";
}  // namespace

BaseName FileBaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    BaseName base{slash == std::string::npos ? path : path.substr(slash + 1), 0};
    const auto dot = base.name.rfind('.');
    base.stemLength = dot == std::string::npos ? base.name.size() : dot;
    return base;
}

std::string RecordTitle(bool dataLoaded, const std::string& recordFile) {
    if (!dataLoaded) return kRecordTitle;
    return std::string(kRecordTitle) + "[" + FileBaseName(recordFile).Stem() + "]";
}

bool HasRecordFileEnding(const std::string& path) {
    const std::string ending = kRecordEnding;
    if (path.size() <= ending.size()) return false;
    return std::equal(ending.rbegin(), ending.rend(), path.rbegin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

std::optional<std::string> AcceptedExportPath(const std::string& chosen) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto first = std::find_if_not(chosen.begin(), chosen.end(), blank);
    const auto last = std::find_if_not(chosen.rbegin(), chosen.rend(), blank).base();
    if (first >= last) return std::nullopt;
    const std::string path(first, last);
    const std::string name = FileBaseName(path).name;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return path;
}

}  // namespace kelvo

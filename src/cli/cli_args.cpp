// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli_args.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/about.h"

namespace kelvo::cli {

// Turns a command's words into ParsedArgs and builds its help text, both from the same
// CommandSpec. ParseArgs scans with getopt_long and appends each value under the option's long
// name, with file arguments under the empty name. Value then gives the last one, or the fallback
// if there is none, while Values gives them all. getopt keeps its state in globals, so two scans
// must not overlap. The help functions split the one summary text at "usage:" into description and
// usage lines.
std::string ParsedArgs::Value(const std::string& name, const std::string& fallback) const {
    const auto it = values_.find(name);
    return it == values_.end() || it->second.empty() ? fallback : it->second.back();
}

// Returns a reference in both cases: to the list inside this object, or to one shared empty list
// for a name that was not given.
const std::vector<std::string>& ParsedArgs::Values(const std::string& name) const {
    static const std::vector<std::string> kNone;
    const auto it = values_.find(name);
    return it == values_.end() ? kNone : it->second;
}

ParseOutcome ParseArgs(const CommandSpec& spec, int argc, char** argv, int first, ParsedArgs& args,
                       std::string& error) {
    // getopt_long over the command's own words, with the command name as its argv[0]: "--" ends
    // the options, "--opt=value" and "-oVALUE" work, and the words may come in any order.
    constexpr int kHelp = 1 << 16, kLong = 1 << 17;
    std::vector<option> longs;
    std::string shorts = ":h";  // ':' first: a missing value is told apart from an unknown option
    // Each long option returns kLong plus its index, so the third gives 131072 + 2. These codes
    // lie above any character, so they cannot clash with a short option's letter.
    for (std::size_t i = 0; i < spec.options.size(); ++i) {
        const OptionSpec& o = spec.options[i];
        longs.push_back({o.name, o.valueName ? required_argument : no_argument, nullptr,
                         kLong + static_cast<int>(i)});
        if (o.shortName) shorts += std::string(1, o.shortName) + (o.valueName ? ":" : "");
    }
    longs.push_back({"help", no_argument, nullptr, kHelp});
    // getopt_long finds the end of the table by this all-zero entry.
    longs.push_back({nullptr, 0, nullptr, 0});
    // Starts one word early so that the command name lands in words[0], which means first must be
    // at least 1. With argc 5 and first 2, count is 4. getopt reorders this copy and leaves argv
    // alone.
    std::vector<char*> words(argv + first - 1, argv + argc);
    words.push_back(nullptr);
    const int count = argc - first + 1;
    optind = 0;  // a fresh scan, as GNU getopt wants it
    // Silences getopt's own messages, as the caller gets the text through error.
    opterr = 0;
    for (;;) {
        const int c = getopt_long(count, words.data(), shorts.c_str(), longs.data(), nullptr);
        if (c == -1) break;
        if (c == 'h' || c == kHelp) return ParseOutcome::Help;
        const std::string word =
            optind >= 1 && optind <= count && words[optind - 1] ? words[optind - 1] : std::string();
        if (c == '?') {
            const std::string name = word.substr(0, word.find('='));
            // optopt tells the cases apart: a command's flag given a value leaves its code, an
            // unknown letter leaves that letter, and an unknown long name leaves 0.
            if (optopt >= kLong)  // a flag given a value
                error = "option " + name + " takes no value";
            else if (optopt)
                error = std::string("unknown option -") + static_cast<char>(optopt);
            else
                error = "unknown option " + name;
            return ParseOutcome::Usage;
        }
        if (c == ':') {
            error = "option " + word + " needs a value";
            return ParseOutcome::Usage;
        }
        const OptionSpec* option = nullptr;
        if (c >= kLong) {
            option = &spec.options[static_cast<std::size_t>(c - kLong)];
        } else {
            for (const auto& o : spec.options)
                if (o.shortName == c) option = &o;
        }
        if (!option) continue;
        // Filed under the long name, so both spellings of an option share one list. A flag stores
        // "1" each time it is given.
        args.values_[option->name].push_back(option->valueName ? optarg : "1");
    }
    // By now getopt has moved the words that are not options to the end, so they all lie from
    // optind on.
    for (int i = optind; i < count; ++i) {
        if (!spec.takesFiles) {
            error = std::string("unexpected argument '") + words[static_cast<std::size_t>(i)] + "'";
            return ParseOutcome::Usage;
        }
        args.values_[""].push_back(words[static_cast<std::size_t>(i)]);
    }
    return ParseOutcome::Ok;
}

namespace {

// A command's summary is its description, then, optionally, its own "usage:" block.
std::size_t UsageStart(const CommandSpec& spec) {
    return std::string_view(spec.summary).find("usage:");
}

}  // namespace

std::string Description(const CommandSpec& spec) {
    // Without a usage block UsageStart gives npos, and this constructor would then read past the
    // end of the text; min cuts it to the real length.
    std::string text(spec.summary, std::min(UsageStart(spec), std::strlen(spec.summary)));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

std::string UsageLines(const CommandSpec& spec) {
    const std::size_t at = UsageStart(spec);
    return at == std::string_view::npos
               ? std::string("usage: kelvo-cli ") + spec.name + " [options]\n"
               : std::string(spec.summary + at) + "\n";
}

std::string CommandHelp(const CommandSpec& spec) {
    std::string text = UsageLines(spec) + "\n" + Description(spec) + "\n";
    if (!spec.options.empty()) text += "\noptions:\n";
    for (const auto& o : spec.options) {
        std::string left = o.shortName ? std::string("  -") + o.shortName + ", --" + o.name
                                       : std::string("  --") + o.name;
        if (o.valueName) left += std::string(" ") + o.valueName;
        // Pads to the column where the help text starts: "  --rows KIND" is 13 characters and gets
        // 13 spaces. A longer left side gets two spaces instead, so the texts never touch.
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "  ";
        text += left + o.help + "\n";
    }
    text += "  --help                  show this help\n\n";
    text += about::kReportProblems;
    text += "\n";
    return text;
}

std::string FirstSentence(const CommandSpec& spec) {
    std::string flat;
    for (const char c : Description(spec)) {
        if (c == '\n' || c == ' ') {
            if (!flat.empty() && flat.back() != ' ') flat += ' ';
        } else {
            flat += c;
        }
    }
    // A sentence ends at ". ", not inside an ellipsis.
    std::size_t end = flat.find(". ");
    // In "Wait... then stop. More" the first match is the last dot of the ellipsis, with a dot
    // before it, so the search goes on and the result is "Wait... then stop.".
    while (end != std::string::npos && end > 0 && flat[end - 1] == '.')
        end = flat.find(". ", end + 1);
    return end == std::string::npos ? flat : flat.substr(0, end + 1);
}

// The first line gets no indent, as the caller is taken to be at that column already. With indent
// 2 and width 7, "aa bb cc" puts "bb" at exactly 7 and breaks before "cc". A word wider than the
// line stays whole, and widths count bytes.
std::string Wrap(const std::string& text, std::size_t indent, std::size_t width) {
    std::string out;
    std::size_t column = indent;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (column > indent && column + 1 + word.size() > width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
        } else if (column > indent) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        start = end + 1;
    }
    return out;
}

// Leaves value untouched on failure. errno is cleared first because strtoll sets it on overflow
// but does not reset it. The end check refuses "7x", while leading blanks and a sign pass, as
// strtoll allows them; both bounds are inclusive.
bool ParseInt(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace kelvo::cli

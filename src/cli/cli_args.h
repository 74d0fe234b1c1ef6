// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <map>
#include <string>
#include <vector>

namespace kelvo::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct OptionSpec {
    const char* name;       // without the leading "--"
    const char* valueName;  // nullptr for a flag
    const char* help;
    char shortName = 0;  // e.g. 'o' for "-o"
};

struct CommandSpec {
    const char* name;
    const char* summary;
    std::vector<OptionSpec> options;
    bool takesFiles = false;  // plain arguments, kept under the name ""
};

// Options of one command line: "--name value", "--name=value", "-o value", "-ovalue" or "--flag";
// "--" ends the options. Repeated options keep every value in order.
class ParsedArgs {
public:
    bool Has(const std::string& name) const { return values_.count(name) > 0; }
    std::string Value(const std::string& name, const std::string& fallback = {}) const;
    const std::vector<std::string>& Values(const std::string& name) const;

    std::map<std::string, std::vector<std::string>> values_;
};

enum class ParseOutcome { Ok, Help, Usage };

// Parses argv[first..argc); on Usage, `error` says what was wrong.
ParseOutcome ParseArgs(const CommandSpec& spec, int argc, char** argv, int first, ParsedArgs& args,
                       std::string& error);

// The command's whole help: one usage block, its description, its options.
std::string CommandHelp(const CommandSpec& spec);
// The command's usage lines, for a mistaken command line.
std::string UsageLines(const CommandSpec& spec);
// The description without the usage block; its first sentence whole, for the list of commands.
std::string Description(const CommandSpec& spec);
std::string FirstSentence(const CommandSpec& spec);
// Words wrapped to `width` columns, continuation lines indented by `indent`.
std::string Wrap(const std::string& text, std::size_t indent, std::size_t width);

// Strict whole-string integer within [low, high].
bool ParseInt(const std::string& text, long long low, long long high, long long& value);

}  // namespace kelvo::cli

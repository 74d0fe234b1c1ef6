#include "cli_args.h"

#include <cerrno>
#include <cstdlib>

namespace kelvo::cli {

std::string ParsedArgs::Value(const std::string& name, const std::string& fallback) const {
    const auto it = values_.find(name);
    return it == values_.end() || it->second.empty() ? fallback : it->second.back();
}

const std::vector<std::string>& ParsedArgs::Values(const std::string& name) const {
    static const std::vector<std::string> kNone;
    const auto it = values_.find(name);
    return it == values_.end() ? kNone : it->second;
}

ParseOutcome ParseArgs(const CommandSpec& spec, int argc, char** argv, int first, ParsedArgs& args,
                       std::string& error) {
    for (int i = first; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--help" || word == "-h") return ParseOutcome::Help;
        if (word.size() == 2 && word[0] == '-' && word[1] != '-') {
            for (const auto& o : spec.options)
                if (o.shortName == word[1]) word = std::string("--") + o.name;
        }
        if (word.rfind("--", 0) != 0 && spec.takesFiles) {
            args.values_[""].push_back(word);
            continue;
        }
        if (word.rfind("--", 0) != 0) {
            error = "unexpected argument '" + word + "'";
            return ParseOutcome::Usage;
        }
        std::string name = word.substr(2);
        std::string value;
        bool inlineValue = false;
        if (const auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            inlineValue = true;
        }
        const OptionSpec* option = nullptr;
        for (const auto& o : spec.options)
            if (name == o.name) option = &o;
        if (!option) {
            error = "unknown option --" + name;
            return ParseOutcome::Usage;
        }
        if (!option->valueName) {
            if (inlineValue) {
                error = "--" + name + " takes no value";
                return ParseOutcome::Usage;
            }
            args.values_[name].push_back("1");
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = "--" + name + " needs a value";
                return ParseOutcome::Usage;
            }
            value = argv[++i];
        }
        args.values_[name].push_back(value);
    }
    return ParseOutcome::Ok;
}

std::string CommandHelp(const CommandSpec& spec) {
    std::string text =
        std::string("usage: kelvo-cli ") + spec.name + " [options]\n" + spec.summary + "\n";
    if (!spec.options.empty()) text += "\noptions:\n";
    for (const auto& o : spec.options) {
        std::string left = o.shortName ? std::string("  -") + o.shortName + ", --" + o.name
                                       : std::string("  --") + o.name;
        if (o.valueName) left += std::string(" ") + o.valueName;
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "  ";
        text += left + o.help + "\n";
    }
    text += "  --help                  show this help\n";
    return text;
}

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

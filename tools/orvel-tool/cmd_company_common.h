#pragma once
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "command.h"
#include "util/errors.h"
#include "util/text.h"

namespace orvel::tool {

// A command line of "--option VALUE", "--switch" and operands, in any order.
struct ParsedArguments {
    std::map<std::string, std::vector<std::string>> options;  // each value given, in order
    std::set<std::string> switches;
    std::vector<std::string> operands;

    // The last value of an option, or the fallback.
    std::string Value(const std::string& option, const std::string& fallback = "") const {
        auto found = options.find(option);
        return found == options.end() ? fallback : found->second.back();
    }
};

// Raises UsageError for an unknown option or a missing value.
inline ParsedArguments ParseArguments(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                                      const std::set<std::string>& switchOptions = {}) {
    ParsedArguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (valueOptions.count(arg)) {
            if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
            parsed.options[arg].push_back(args[++i]);
        } else if (switchOptions.count(arg)) {
            parsed.switches.insert(arg);
        } else if (arg.starts_with("--")) {
            throw UsageError{"unknown option " + arg};
        } else {
            parsed.operands.push_back(arg);
        }
    }
    return parsed;
}

// The program lists company folders of at most 8 characters only.
inline void WarnLongCompanyCode(const std::string& folder) {
    std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    if (CharacterCount(path.filename().string()) > 8) std::cerr << "note: Orvel lists only company folders of at most 8 characters\n";
}

// Lines of a message for the terminal.
inline std::string TerminalText(const std::string& text) {
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    return lines;
}

}  // namespace orvel::tool

/*
 * Builds a program's version information from compile-time build constants instead of reading the
 * file, so only the running program itself gets an answer. GetVersionInfo appends Name=value lines
 * for the standard names whose values are not empty, then a Flags line when flags are set.
 * GetVersionValue rebuilds those lines and picks one by its prefix, and GetVersionText joins
 * FileVersion and Flags through VersionTextOf.
 */
#include "util/version.h"

#include <filesystem>
#include <system_error>

#include "util/buildinfo.h"

namespace orvel {

namespace {

bool IsProgramItself(const std::string& fileName) {
    // An empty name stands for the running program, so no file system lookup is needed.
    if (fileName.empty()) return true;
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running executable; when it cannot be read, no file
    // counts as the program.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return false;
    // weakly_canonical resolves links and relative parts, so another spelling of the program's
    // path still matches self.
    return std::filesystem::weakly_canonical(fileName, ec) == self;
}

std::string FlagText() {
    std::string flags;
    if (buildinfo::kFlagDebug) flags += "*Debug* ";
    if (buildinfo::kFlagSpecialBuild) flags += "*Special Build* ";
    if (buildinfo::kFlagPrivateBuild) flags += "*Private Build* ";
    if (buildinfo::kFlagPreRelease) flags += "*Pre-Release Build* ";
    if (buildinfo::kFlagPatched) flags += "*Patched* ";
    while (!flags.empty() && flags.back() == ' ') flags.pop_back();
    return flags;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

}  // namespace

bool GetVersionInfo(const std::string& fileName, std::vector<std::string>& lines) {
    if (!IsProgramItself(fileName)) return false;
    const std::string version = buildinfo::kFileVersion;
    const std::pair<const char*, std::string> standard[] = {
        {"CompanyName", "Lorvantix"},
        {"FileDescription", "Orvel - Plano de Contas"},
        {"FileVersion", version},
        {"InternalName", "Orvel"},
        {"LegalCopyright", "Lorvantix"},
        {"LegalTrademarks", ""},
        {"OriginalFilename", "orvel"},
        {"ProductName", buildinfo::kProductName},
        {"ProductVersion", version},
    };
    for (const auto& [name, value] : standard) {
        // An empty value, such as the one for LegalTrademarks, gives no line.
        if (!value.empty()) lines.push_back(std::string(name) + "=" + value);
    }
    std::string flags = FlagText();
    if (!flags.empty()) lines.push_back("Flags=" + flags);
    // lines is appended to and never cleared, so a vector that already holds lines also gives
    // true.
    return !lines.empty();
}

std::string GetVersionValue(const std::string& fileName, const std::string& name) {
    std::vector<std::string> lines;
    if (!GetVersionInfo(fileName, lines)) return {};
    const std::string prefix = name + "=";
    for (const auto& line : lines) {
        // The '=' is part of the prefix, so the name "File" does not match a "FileVersion=..."
        // line.
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    }
    return {};
}

std::string VersionTextOf(std::string fileVersion, const std::string& flags) {
    while (fileVersion.size() > 4 && fileVersion.compare(fileVersion.size() - 2, 2, ".0") == 0) {
        fileVersion.resize(fileVersion.size() - 2);
    }
    // Trim removes the joining space when the flags or the version are empty.
    return Trim(fileVersion + " " + flags);
}

std::string GetVersionText(const std::string& fileName) {
    return VersionTextOf(GetVersionValue(fileName, "FileVersion"), GetVersionValue(fileName, "Flags"));
}

}  // namespace orvel

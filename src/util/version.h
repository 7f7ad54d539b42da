#pragma once
#include <string>
#include <vector>

namespace orvel {

// The version information of a program file as "Name=value" lines, the nine
// standard names first (when present), then "Flags=..." when any flag is set.
// Linux executables carry no version resource: the program's own information
// comes from the build (the CMake project version and the ORVEL_FLAG_* options);
// any other file answers no.
bool GetVersionInfo(const std::string& fileName, std::vector<std::string>& lines);
std::string GetVersionValue(const std::string& fileName, const std::string& name);
// "4.3.4.0" gives "4.3.4"; flags follow after a space. Empty name: the program.
std::string GetVersionText(const std::string& fileName);

// The version text for a given file version and flag text; the rule behind
// GetVersionText, open to tests.
std::string VersionTextOf(std::string fileVersion, const std::string& flags);

}  // namespace orvel

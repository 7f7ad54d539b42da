#pragma once
#include <string>
#include <vector>

namespace orvel::app {

// The program's command line: options, then at most one company code.
struct CommandLine {
    // The company to open at start-up; empty for the usual choice.
    std::string companyCode;
    // --manutencao: the maintenance menu and the hidden import command shown.
    bool maintenance = false;
    // --help or -h.
    bool help = false;
    // Set for an unknown option or a second company code.
    std::string error;
};

// The arguments after the program's name (Qt's own options already taken).
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
// What --help prints.
std::string CommandLineHelp();

}  // namespace orvel::app

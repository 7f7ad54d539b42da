/*
 * Registers the "version" command, which refuses any argument and prints the program's version
 * text on one line.
 */
#include <iostream>

#include "command.h"
#include "util/version.h"

namespace {

int Run(const std::vector<std::string>& args) {
    if (!args.empty()) throw orvel::tool::UsageError{"version takes no arguments"};
    std::cout << orvel::GetVersionText("") << "\n";
    return 0;
}

const orvel::tool::Registration reg{{"version", "version", "Prints the program's version text.", Run}};

}  // namespace

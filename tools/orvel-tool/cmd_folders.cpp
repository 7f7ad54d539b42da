/*
 * Registers folders, a command taking no arguments that prints where the program lives and works
 * on this machine. It shows the program folder, whether the program is installed, the shipped-data
 * folder, the folder written beside the program, the settings file, the base folder and the
 * companies folder under that base. The base is read once and used for both of the last two lines.
 */
#include <iostream>

#include "command.h"
#include "store/company_settings.h"

namespace {

using namespace orvel;

int Run(const std::vector<std::string>& args) {
    if (!args.empty()) throw tool::UsageError{"folders takes no arguments"};
    const std::string base = store::ReadBaseFolder();
    std::cout << "program: " << store::ProgramFolder() << "\n"
              << "installed: " << (store::ProgramIsInstalled() ? "yes" : "no") << "\n"
              << "shipped data: " << store::ProgramDataFolder() << "\n"
              << "written beside the program: " << store::WritableProgramFolder() << "\n"
              << "settings: " << store::OrvelIniFile() << "\n"
              << "base: " << base << "\n"
              << "companies: " << store::DataFolder(base) << "\n";
    return 0;
}

const tool::Registration reg{
    {"folders", "folders",
     "Prints where the program finds its shipped data, where it writes beside itself, its settings file and the "
     "base folder whose Dados/ holds the companies, as the program would on this machine.",
     Run}};

}  // namespace

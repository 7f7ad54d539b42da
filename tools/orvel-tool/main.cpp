/*
 * Keeps the list that commands add themselves to during static initialisation, and hands the
 * command line to them. main handles help and version first, then finds the command named by the
 * first argument and runs it on the rest. A UsageError becomes status 2 with the usage line, and
 * any other std::exception becomes status 1.
 */
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>

#include "command.h"
#include "util/version.h"

namespace orvel::tool {

namespace {
std::vector<Command>& Registry() {
    // Built on first use, so registrations from other files' static objects find it ready in
    // whatever order they are initialised.
    static std::vector<Command> commands;
    return commands;
}
}  // namespace

Registration::Registration(Command command) { Registry().push_back(std::move(command)); }

const std::vector<Command>& Commands() {
    auto& commands = Registry();
    // Sorted by name on each call, so help lists commands alphabetically whatever their
    // registration order.
    std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    return commands;
}

}  // namespace orvel::tool

namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: orvel-tool COMMAND [ARGUMENTS]\n"
        << "  or:  orvel-tool COMMAND --help\n"
        << "  or:  orvel-tool --help | --version\n"
        << "The command-line companion of Orvel " << orvel::GetVersionText("") << ".\n\nCommands:\n";
    for (const auto& command : orvel::tool::Commands()) {
        out << "  " << command.usage << "\n      " << command.summary << "\n";
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(std::cout);
        // With no arguments the help is still printed but the status is 2; an explicit help
        // request returns 0.
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::cout << "orvel-tool " << orvel::GetVersionText("") << "\n";
        return 0;
    }
    for (const auto& command : orvel::tool::Commands()) {
        if (command.name != args[0]) continue;
        // Only "NAME --help" with nothing after it shows the usage; with more arguments, --help is
        // passed to the command.
        if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
            std::cout << "Usage: orvel-tool " << command.usage << "\n" << command.summary << "\n";
            return 0;
        }
        try {
            return command.run(std::vector<std::string>(args.begin() + 1, args.end()));
        } catch (const orvel::tool::UsageError& e) {
            std::cerr << "orvel-tool: " << e.message << "\nUsage: orvel-tool " << command.usage << "\n";
            return 2;
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "orvel-tool: unknown command '" << args[0] << "' (see orvel-tool --help)\n";
    return 2;
}

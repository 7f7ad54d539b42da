#pragma once
#include <functional>
#include <string>
#include <vector>

namespace orvel::tool {

// A command's arguments after its name. Returns the exit status; errors are
// reported by throwing (the message goes to standard error, status 1).
using CommandFunction = std::function<int(const std::vector<std::string>& args)>;

struct Command {
    std::string name;
    std::string usage;    // e.g. "words AMOUNT"
    std::string summary;  // one line for --help
    CommandFunction run;
};

// Commands register themselves from their own source file:
//   static const orvel::tool::Registration reg{{"words", "words AMOUNT", "...", Run}};
struct Registration {
    explicit Registration(Command command);
};

const std::vector<Command>& Commands();

// Thrown for a wrong command line; main prints the message and the usage.
struct UsageError {
    std::string message;
};

}  // namespace orvel::tool

#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvel::app {

// A switch of the program's command line. Every switch the program knows is
// a row of the table in command_line.cpp: "orvel --help" lists them, and
// ParseCommandLine refuses any other.
struct ProgramSwitch {
    std::vector<std::string> names;  // the long name first: {"--help", "-h"}
    std::string description;         // one line of "orvel --help"
};
const std::vector<ProgramSwitch>& ProgramSwitches();

// --manutencao: the maintenance menu and the hidden import command shown.
inline constexpr const char* kMaintenance = "--manutencao";

// The text of "orvel --help".
std::string ProgramHelpText();

// "--help" and "--version", answered before the window system is reached so
// that they work without a display: the exit status when one of them is on
// the command line (its text written to out), nothing otherwise.
std::optional<int> AnswerInformationSwitches(int argc, const char* const* argv, std::ostream& out);

// The command line once the window system has taken its own options
// (-platform, -display, ...).
struct CommandLine {
    QString companyCode;   // the first argument that is not a switch; empty when none
    QStringList switches;  // the switches given, each by its long name
    bool Has(const QString& name) const { return switches.contains(name); }
};
// The arguments after the program's name. Raises an error whose message
// names an unknown switch.
CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace orvel::app

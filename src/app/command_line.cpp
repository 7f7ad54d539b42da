/*
 * Defines the table of known switches and the two readings of the command line.
 * AnswerInformationSwitches scans the raw arguments before the window system starts and answers
 * the first --help or --version it meets. ParseCommandLine later reads the arguments Qt leaves. It
 * rejects unknown switches and records each known one by its long name. Both look switches up
 * through FindSwitch over ProgramSwitches, so a new row in the table is accepted and listed in the
 * help at once.
 */
#include "app/command_line.h"

#include <algorithm>

#include "util/errors.h"
#include "util/version.h"

namespace orvel::app {

namespace {

constexpr const char* kHelp = "--help";
constexpr const char* kVersion = "--version";

// The switch one of whose names is the argument; null when none is.
const ProgramSwitch* FindSwitch(const std::string& argument) {
    for (const ProgramSwitch& candidate : ProgramSwitches()) {
        // A name must match exactly; there is no prefix matching and no "--name=value" form.
        if (std::find(candidate.names.begin(), candidate.names.end(), argument) != candidate.names.end()) {
            return &candidate;
        }
    }
    return nullptr;
}

std::string Names(const ProgramSwitch& programSwitch) {
    // Short name first, as help texts usually show them: "-h, --help".
    std::string text;
    // Walking the names backwards works because each row lists its long name first; a row with a
    // single name gives just that name.
    for (auto name = programSwitch.names.rbegin(); name != programSwitch.names.rend(); ++name) {
        if (!text.empty()) text += ", ";
        text += *name;
    }
    return text;
}

}  // namespace

const std::vector<ProgramSwitch>& ProgramSwitches() {
    // A function-local static, built once on first use and shared by every caller.
    static const std::vector<ProgramSwitch> switches = {
        {{kHelp, "-h"}, "mostra esta ajuda e termina"},
        {{kVersion, "-v"}, "mostra a versão do programa e termina"},
        {{kMaintenance}, "mostra o menu Manutenção e o comando Importar..., para quem mantém os planos"},
    };
    return switches;
}

std::string ProgramHelpText() {
    std::string text =
        "Uso: orvel [OPÇÃO]... [EMPRESA]\n"
        "Consulta e manutenção dos planos de contas de operadoras de planos de saúde.\n"
        "\n"
        "EMPRESA é o código da empresa (o nome da sua pasta em Dados) a abrir ao iniciar.\n"
        "\n"
        "Opções:\n";
    for (const ProgramSwitch& programSwitch : ProgramSwitches()) {
        std::string names = "  " + Names(programSwitch);
        // The names column is padded to 22 characters, or to two spaces past the names when they
        // are longer. For example, "  -h, --help" is 12 characters and is padded to 22, so its
        // description starts at the same column as the others.
        names.resize(std::max<size_t>(names.size() + 2, 22), ' ');
        text += names + programSwitch.description + "\n";
    }
    return text;
}

std::optional<int> AnswerInformationSwitches(int argc, const char* const* argv, std::ostream& out) {
    // Starts at 1 to skip the program's name. Any argument that is not an information switch,
    // known or not, is ignored here and left for ParseCommandLine.
    for (int i = 1; i < argc; ++i) {
        const ProgramSwitch* given = FindSwitch(argv[i]);
        if (!given) continue;
        // The comparison is on the long name, so "-h" and "-v" are answered like "--help" and
        // "--version".
        if (given->names.front() == kHelp) {
            out << ProgramHelpText();
            return 0;
        }
        if (given->names.front() == kVersion) {
            out << "orvel " << GetVersionText("") << "\n";
            return 0;
        }
    }
    return std::nullopt;
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine commandLine;
    for (const QString& argument : arguments) {
        // Any argument beginning with '-' is taken as a switch, so a company code cannot start
        // with '-', and a lone "-" is rejected as unknown.
        if (argument.startsWith('-')) {
            const ProgramSwitch* given = FindSwitch(argument.toStdString());
            if (!given) throw Error("opção desconhecida: " + argument.toStdString());
            commandLine.switches << QString::fromStdString(given->names.front());
        } else if (commandLine.companyCode.isEmpty()) {
            commandLine.companyCode = argument;
        }
    }
    return commandLine;
}

}  // namespace orvel::app

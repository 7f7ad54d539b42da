#include "app/command_line.h"

namespace orvel::app {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--manutencao") {
            line.maintenance = true;
        } else if (argument.starts_with("--")) {
            line.error = "unknown option " + argument;
        } else if (line.companyCode.empty()) {
            line.companyCode = argument;
        } else {
            line.error = "only one company code may be given";
        }
    }
    return line;
}

std::string CommandLineHelp() {
    return "Usage: orvel [--manutencao] [COMPANY]\n"
           "\n"
           "Opens the chart of accounts of COMPANY (the name of a company folder under Dados),\n"
           "or, without it, of the only company or the one chosen at start-up.\n"
           "\n"
           "Options:\n"
           "  --manutencao  shows the \"Manutenção\" menu (\"Importar comentários\" and the batch\n"
           "                adjustments) and the \"Importar...\" command of the \"Arquivo\" menu,\n"
           "                for the people who maintain charts\n"
           "  -h, --help    shows this help and ends\n";
}

}  // namespace orvel::app

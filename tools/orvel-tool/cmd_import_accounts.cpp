/*
 * Registers import-accounts as a thin wrapper. RunImportCommand reads the folder, the file and the
 * switches, opens the company with its chart rules connected, runs exchange::ImportAccountsFile on
 * it, and prints the added, changed and skipped counts.
 */
#include "cmd_import_common.h"
#include "exchange/account_import.h"

namespace {

int Run(const std::vector<std::string>& args) {
    return orvel::tool::RunImportCommand("import-accounts", args, orvel::exchange::ImportAccountsFile);
}

const orvel::tool::Registration reg{
    {"import-accounts", "import-accounts FOLDER FILE [--fill-missing] [--allow-ans]",
     "Appends to the company's chart the accounts of a comma-separated text file (Windows-1252 or UTF-8), through "
     "the chart's rules as the program's \"Importar...\" does; --fill-missing creates missing synthetic accounts, "
     "--allow-ans allows changes to ANS accounts. Prints the accounts added and the lines skipped; a failing line "
     "stops the import with its message (earlier accounts stay).",
     Run}};

}  // namespace

/*
 * Registers import-annex by handing exchange::ImportAnnexFile to RunImportCommand. That function
 * reads the arguments, opens the company with its rules connected, runs the import, and prints the
 * added, changed and skipped counts.
 */
#include "cmd_import_common.h"
#include "exchange/annex_import.h"

namespace {

int Run(const std::vector<std::string>& args) {
    return orvel::tool::RunImportCommand("import-annex", args, orvel::exchange::ImportAnnexFile);
}

const orvel::tool::Registration reg{
    {"import-annex", "import-annex FOLDER FILE [--fill-missing] [--allow-ans]",
     "Stores the texts of the regulator's annex (plain text, Windows-1252 or UTF-8) in the ANS comments of the "
     "accounts it names, as the program's annex comment import does. Prints the accounts changed and the codes "
     "skipped (naming no account, or already marked \">\").",
     Run}};

}  // namespace

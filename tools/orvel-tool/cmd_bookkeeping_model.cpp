/*
 * Registers "bookkeeping-model", which takes exactly one folder, passes it to ForceCompanionFolder
 * and then writes the empty bookkeeping table there.
 */
#include "cmd_company_common.h"
#include "exchange/companion_export.h"

namespace {

int Run(const std::vector<std::string>& args) {
    if (args.size() != 1) throw orvel::tool::UsageError{"bookkeeping-model takes a folder"};
    orvel::exchange::ForceCompanionFolder(args[0]);
    orvel::exchange::CreateBookkeepingModel(args[0]);
    return 0;
}

const orvel::tool::Registration reg{
    {"bookkeeping-model", "bookkeeping-model FOLDER",
     "Makes the empty bookkeeping table Plano in FOLDER: the model that ships with the program as Modelo/Plano, "
     "copied by \"Exportar para o Brisum\".",
     Run}};

}  // namespace

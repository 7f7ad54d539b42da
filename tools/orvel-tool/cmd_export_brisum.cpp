/*
 * Registers export-brisum, which writes a company's chart, in the grid's order and filters, into
 * the bookkeeping table of an output folder made from the shipped model folder. A given output
 * folder is made absolute and normalized; without one, the Brisum folder name under the writable
 * program folder is used. Run prints the number of accounts written and the resolved path of the
 * bookkeeping table.
 */
#include <filesystem>
#include <iostream>

#include "cmd_company_common.h"
#include "exchange/companion_export.h"
#include "open_company.h"
#include "store/company_settings.h"
#include "store/table_file.h"
#include "view_options.h"

namespace {

using namespace orvel;

int Run(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed = tool::ParseArguments(args, tool::WithViewValueOptions({}), tool::WithViewSwitches({}));
    if (parsed.operands.empty() || parsed.operands.size() > 2)
        throw tool::UsageError{"export-brisum takes a company folder and, optionally, an output folder"};
    // For example, an output operand of out/../x becomes the folder x under the current folder,
    // with the dot-dot removed.
    const std::string output = parsed.operands.size() == 2
                                   ? std::filesystem::absolute(parsed.operands[1]).lexically_normal().string()
                                   : store::WritableProgramFolder() + exchange::kBrisumFolderName;
    tool::ToolCompany company(parsed.operands[0], {.refuseUpgrade = true});
    tool::ApplyViewOptions(company.store, parsed);
    // ExportToBrisum returns the count of accounts written, which is printed on the "written"
    // line.
    const int written = exchange::ExportToBrisum(
        company.store, store::ProgramDataFolder() + exchange::kModelFolderName, output, nullptr);
    std::cout << "written " << written << "\n"
              << "table " << store::ResolveTablePath(output, exchange::kBookkeepingTableName) << "\n";
    return 0;
}

const tool::Registration reg{
    {"export-brisum", "export-brisum FOLDER [OUTPUT_FOLDER] " + std::string(tool::kViewOptionsUsage),
     "Writes the chart of the company in FOLDER into the bookkeeping table Plano of OUTPUT_FOLDER (default: the "
     "Brisum folder beside the program), made afresh from the shipped model, as \"Exportar para o Brisum\" does "
     "for the grid's order and filters. Prints the accounts written and the table.",
     Run}};

}  // namespace

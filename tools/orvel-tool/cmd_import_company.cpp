#include <filesystem>
#include <iostream>

#include "accounts/account_structure.h"
#include "chart/chart_rules.h"
#include "cmd_company_common.h"
#include "exchange/company_import.h"
#include "store/company_settings.h"
#include "store/company_store.h"
#include "store/table_file.h"
#include "util/errors.h"
#include "util/text.h"

namespace {

using namespace orvel;
namespace fs = std::filesystem;

// A company folder given on the command line, with its code (the folder's
// name).
struct CompanyFolder {
    std::string folder;  // with a trailing '/'
    std::string code;
};

CompanyFolder ExistingCompany(const std::string& given) {
    fs::path path = fs::absolute(given).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    if (!fs::is_directory(path)) throw Error("No company folder " + given);
    if (!store::TableFileExists(path.string(), "PlanoContas"))
        throw Error("No chart table PlanoContas.DAT in " + path.string());
    return {path.string() + "/", path.filename().string()};
}

// Lines of a message for the terminal.
std::string TerminalText(std::string text) {
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
    return text;
}

int Run(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed = tool::ParseArguments(args, {}, {"--update", "--allow-ans", "--fill-missing"});
    if (parsed.operands.size() != 3)
        throw tool::UsageError{"import-company takes a company folder, a source company folder and a classification"};
    const CompanyFolder destination = ExistingCompany(parsed.operands[0]);
    const CompanyFolder source = ExistingCompany(parsed.operands[1]);
    const std::string head = DigitsOnly(parsed.operands[2]);
    if (head.empty()) throw tool::UsageError{"the classification has no digits"};

    // The destination opened as the program opens it, with its masks, and
    // the chart's rules under the switches given.
    store::CompanyStore store;
    store.SetCompanyFolder(destination.folder);
    const store::CompanySettings settings = store::ReadCompanySettings(destination.folder, destination.code);
    store.SetClassificationMask(settings.emptyMask);
    store.SetPreviousClassificationMask(settings.emptyMaskAnterior);
    chart::HeadlessChartHost host;
    host.maxLevel = TLXAccountStructure(settings.emptyMask).Structure().Count();
    host.ansChangesAllowed = parsed.switches.count("--allow-ans") > 0;
    host.fillMissingSynthetics = parsed.switches.count("--fill-missing") > 0;
    chart::ChartRules rules(store, host);

    exchange::CompanySource origin;
    exchange::CompanyImportResult result;
    try {
        origin.Open(source.folder, source.code, destination.code);
        result = exchange::ImportBranch(store, origin, head, parsed.switches.count("--update") > 0);
    } catch (const std::exception& e) {
        throw Error(TerminalText(e.what()));
    }
    std::cout << "added " << result.added << "\n"
              << "updated " << result.updated << "\n";
    return 0;
}

const tool::Registration reg{
    {"import-company", "import-company FOLDER SOURCE_FOLDER CLASSIFICATION [--update] [--allow-ans] [--fill-missing]",
     "Imports the account CLASSIFICATION of the company SOURCE_FOLDER and all its sub-accounts into the company "
     "FOLDER, all or nothing, as \"Importar da Empresa...\" does: --update rewrites the accounts FOLDER already has, "
     "--allow-ans lets that touch ANS accounts, --fill-missing creates missing synthetic accounts. The source is "
     "only read. Prints the accounts added and updated.",
     Run}};

}  // namespace

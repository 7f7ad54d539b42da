#pragma once
// What import-accounts and import-annex share: the company opened as the
// program opens it, with the chart rules connected as the program has them,
// the import run on it, and what it did printed.
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "accounts/account_structure.h"
#include "chart/chart_rules.h"
#include "cmd_company_common.h"
#include "command.h"
#include "exchange/import_support.h"
#include "store/company_settings.h"
#include "store/company_store.h"
#include "store/table_file.h"
#include "util/errors.h"

namespace orvel::tool {

using ImportFunction =
    std::function<exchange::ImportCounts(store::CompanyStore&, const std::string& file, exchange::ImportProgress&)>;

inline int RunImportCommand(const std::string& command, const std::vector<std::string>& args,
                            const ImportFunction& import) {
    const ParsedArguments parsed = ParseArguments(args, {}, {"--fill-missing", "--allow-ans"});
    if (parsed.operands.size() != 2) throw UsageError{command + " takes a company folder and a file"};
    namespace fs = std::filesystem;
    fs::path folder = fs::absolute(parsed.operands[0]).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    if (!fs::is_directory(folder)) throw Error("No company folder " + parsed.operands[0]);
    if (!store::TableFileExists(folder.string(), "PlanoContas"))
        throw Error("No chart table PlanoContas.DAT in " + folder.string());

    store::CompanyStore store;
    store.SetCompanyFolder(folder.string());
    const store::CompanySettings settings = store::ReadCompanySettings(folder.string(), folder.filename().string());
    store.SetClassificationMask(settings.emptyMask);
    store.SetPreviousClassificationMask(settings.emptyMaskAnterior);
    chart::HeadlessChartHost host;
    host.maxLevel = TLXAccountStructure(settings.emptyMask).Structure().Count();
    host.fillMissingSynthetics = parsed.switches.count("--fill-missing") > 0;
    host.ansChangesAllowed = parsed.switches.count("--allow-ans") > 0;
    chart::ChartRules rules(store, host);
    exchange::ImportProgress noProgress;
    const exchange::ImportCounts counts = import(store, parsed.operands[1], noProgress);
    std::cout << "added " << counts.added << "\nchanged " << counts.changed << "\nskipped " << counts.skipped << "\n";
    return 0;
}

}  // namespace orvel::tool

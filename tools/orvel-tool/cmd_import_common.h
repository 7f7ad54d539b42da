#pragma once
// What import-accounts and import-annex share: the company opened as the
// program opens it, with the chart rules connected as the program has them,
// the import run on it, and what it did printed.
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "cmd_company_common.h"
#include "command.h"
#include "exchange/import_support.h"
#include "open_company.h"
#include "store/company_store.h"

namespace orvel::tool {

using ImportFunction =
    std::function<exchange::ImportCounts(store::CompanyStore&, const std::string& file, exchange::ImportProgress&)>;

inline int RunImportCommand(const std::string& command, const std::vector<std::string>& args,
                            const ImportFunction& import) {
    const ParsedArguments parsed = ParseArguments(args, {}, {"--fill-missing", "--allow-ans"});
    if (parsed.operands.size() != 2) throw UsageError{command + " takes a company folder and a file"};
    ToolCompany company(parsed.operands[0]);
    company.ConnectRules(parsed.switches.count("--fill-missing") > 0, parsed.switches.count("--allow-ans") > 0);
    exchange::ImportProgress noProgress;
    const exchange::ImportCounts counts = import(company.store, parsed.operands[1], noProgress);
    std::cout << "added " << counts.added << "\nchanged " << counts.changed << "\nskipped " << counts.skipped << "\n";
    return 0;
}

}  // namespace orvel::tool

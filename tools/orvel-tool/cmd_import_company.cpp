/*
 * Registers import-company, which copies an account and its branch from a source company folder
 * into a destination company. Run checks both folders and the classification before opening the
 * destination, then connects the chart rules under the switches given. Next it opens the source
 * and runs exchange::ImportBranch. Errors from either step are rethrown as Error with their text
 * passed through tool::TerminalText, and the added and updated counts are printed.
 */
#include <iostream>

#include "cmd_company_common.h"
#include "exchange/company_import.h"
#include "open_company.h"
#include "util/errors.h"
#include "util/text.h"

namespace {

using namespace orvel;

int Run(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed = tool::ParseArguments(args, {}, {"--update", "--allow-ans", "--fill-missing"});
    if (parsed.operands.size() != 3)
        throw tool::UsageError{"import-company takes a company folder, a source company folder and a classification"};
    // Everything checked before the destination is opened (and so upgraded).
    tool::ExistingCompanyFolder(parsed.operands[0]);
    const tool::CompanyFolder source = tool::ExistingCompanyFolder(parsed.operands[1]);
    // Only the digits of the classification are kept, so 1.2.01 becomes 1201. A classification
    // with no digits at all is rejected.
    const std::string head = DigitsOnly(parsed.operands[2]);
    if (head.empty()) throw tool::UsageError{"the classification has no digits"};
    // The destination opened as the program opens it, with the chart's rules
    // under the switches given; the source is only read.
    tool::ToolCompany destination(parsed.operands[0]);
    destination.ConnectRules(parsed.switches.count("--fill-missing") > 0, parsed.switches.count("--allow-ans") > 0);

    exchange::CompanySource origin;
    exchange::CompanyImportResult result;
    // Opening the source sits inside the try, so a source that fails to open is reported the same
    // way as a failed import.
    try {
        origin.Open(source.folder, source.code, destination.Code());
        result = exchange::ImportBranch(destination.store, origin, head, parsed.switches.count("--update") > 0);
    } catch (const std::exception& e) {
        throw Error(tool::TerminalText(e.what()));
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

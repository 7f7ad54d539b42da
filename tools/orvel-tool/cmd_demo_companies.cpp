/*
 * Registers demo-companies, which copies the demo companies shipped with the program into the
 * companies area of a base folder. For each requested code it reports whether the company was
 * created or was already there. The base folder is taken from --base, or from
 * store::ReadBaseFolder when that option is absent.
 */
#include <algorithm>
#include <iostream>

#include "cmd_company_common.h"
#include "store/demo_companies.h"
#include "util/errors.h"

namespace {

using namespace orvel;

int Run(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed = tool::ParseArguments(args, {"--base"});
    const std::string base = parsed.Value("--base", store::ReadBaseFolder());
    const std::vector<std::string> shipped = store::ShippedDemoCompanies();
    if (shipped.empty()) throw Error("No demo companies in " + store::DemoCompaniesFolder());
    // Without operands every shipped code is requested. Each requested code is checked against the
    // shipped list before anything is copied, so one unknown code stops the command with nothing
    // copied.
    std::vector<std::string> codes = parsed.operands.empty() ? shipped : parsed.operands;
    for (const std::string& code : codes) {
        if (std::find(shipped.begin(), shipped.end(), code) == shipped.end()) {
            throw Error("No demo company " + code + " in " + store::DemoCompaniesFolder());
        }
    }
    const std::vector<std::string> copied = store::CopyDemoCompanies(base, codes);
    for (const std::string& code : codes) {
        // CopyDemoCompanies returns only the codes it created, so a requested code missing from
        // that list is reported as kept.
        const bool made = std::find(copied.begin(), copied.end(), code) != copied.end();
        std::cout << store::CompanyFolder(base, code) << (made ? ": created" : ": already there, kept") << "\n";
    }
    return 0;
}

const tool::Registration reg{
    {"demo-companies", "demo-companies [--base FOLDER] [CODE...]",
     "Creates the demo companies shipped with the program (all, or those named) in the base folder's Dados/ "
     "(the program's base folder unless --base), as the program offers at its first start. A company already "
     "there is kept.",
     Run}};

}  // namespace

/*
 * Registers "create-company", which builds a CompanyDefinition from the command line and writes a
 * new company folder with CreateCompany. Every --from list and every --details file is read and
 * appended in the order given. Each single-valued option takes its last value. The counts
 * CreateCompany returns are printed with the chart version.
 */
#include <iostream>

#include "cmd_company_common.h"
#include "company_builder.h"
#include "util/text.h"

namespace {

using namespace orvel;

int Run(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed =
        tool::ParseArguments(args, {"--from", "--details", "--tipo", "--name", "--trade-name", "--email", "--description", "--cnpj", "--version"},
                             {"--first-format"});
    if (parsed.operands.size() != 1) throw tool::UsageError{"create-company takes one company folder"};
    if (!parsed.options.count("--from")) throw tool::UsageError{"create-company needs an account list (--from CSV)"};

    demo::CompanyDefinition definition;
    // Accounts from several lists are joined without merging, and no check for repeated
    // classifications happens here.
    for (const std::string& list : parsed.options.at("--from")) {
        auto accounts = demo::ReadAccountList(list);
        definition.accounts.insert(definition.accounts.end(), accounts.begin(), accounts.end());
    }
    if (parsed.options.count("--details")) {
        for (const std::string& file : parsed.options.at("--details")) {
            auto details = demo::ReadAccountDetails(file);
            definition.details.insert(definition.details.end(), details.begin(), details.end());
        }
    }
    // A text that is not a number becomes -1, so "x" fails the range check below just as "9" does.
    // With no --tipo, the type is 0.
    definition.tipo = StrToIntDef(parsed.Value("--tipo", "0"), -1);
    if (definition.tipo < 0 || definition.tipo > 5) throw tool::UsageError{"--tipo takes a type code from 0 to 5"};
    definition.razao = parsed.Value("--name");
    definition.fantasia = parsed.Value("--trade-name");
    definition.email = parsed.Value("--email");
    definition.descricao = parsed.Value("--description");
    // Only the digits are kept, so "12.345.678/0001-90" becomes "12345678000190".
    definition.cnpj = DigitsOnly(parsed.Value("--cnpj"));
    // Defaults to 4.2. ParseChartVersion raises for anything but a known chart version.
    definition.version = demo::ParseChartVersion(parsed.Value("--version", "4.2"));
    definition.firstFormat = parsed.switches.count("--first-format") > 0;

    const std::string& folder = parsed.operands[0];
    // This is only a note on standard error; the company is still created.
    tool::WarnLongCompanyCode(folder);
    const demo::CreatedCompany created = demo::CreateCompany(folder, definition);
    std::cout << "accounts: " << created.accounts << "\n"
              << "added parents: " << created.addedParents << "\n"
              << "version: " << definition.version.major << "." << definition.version.minor
              << (definition.firstFormat ? " (first file format)" : "") << "\n";
    return 0;
}

const tool::Registration reg{
    {"create-company",
     "create-company FOLDER --from CSV [--from CSV...] [--details CSV...] [--tipo N] [--name TEXT] [--trade-name TEXT] "
     "[--email TEXT] [--description TEXT] [--cnpj DIGITS] [--version 3.0|3.1|4.0|4.1|4.2] [--first-format]",
     "Makes a new company folder from account lists (code;name;synthetic_or_analytic;nature), adding the missing "
     "parents, with per-account Tipo, Status, comments and annotations from details files (code;column;value).",
     Run}};

}  // namespace

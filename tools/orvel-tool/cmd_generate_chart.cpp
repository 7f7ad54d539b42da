/*
 * Registers generate-chart, which creates a company folder, fills it with a generated chart of the
 * requested size, and writes the company identity using the name from --name. It prints the number
 * of accounts and the deepest level that the generator reports in its result.
 */
#include <iostream>

#include "chart_generator.h"
#include "cmd_company_common.h"
#include "company_builder.h"
#include "util/text.h"

namespace {

using namespace orvel;

int Run(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed = tool::ParseArguments(args, {"--accounts", "--seed", "--name"});
    if (parsed.operands.size() != 1) throw tool::UsageError{"generate-chart takes one company folder"};
    // A missing or non-numeric --accounts becomes 0 and is rejected, as is any count below 1.
    const int accounts = StrToIntDef(parsed.Value("--accounts"), 0);
    if (accounts < 1) throw tool::UsageError{"--accounts takes a number of accounts above 0"};
    // The seed defaults to 1. A value that does not parse maps to -1 and is rejected, as is any
    // negative number; 0 is accepted.
    const int seed = StrToIntDef(parsed.Value("--seed", "1"), -1);
    if (seed < 0) throw tool::UsageError{"--seed takes a number"};

    const std::string& folder = parsed.operands[0];
    demo::CreateCompanyFolder(folder);
    tool::WarnLongCompanyCode(folder);
    // The checked seed is non-negative, so the cast to uint32_t keeps its value.
    const demo::GeneratedChart chart = demo::GenerateChart(folder, accounts, static_cast<uint32_t>(seed));
    demo::CompanyDefinition identity;
    identity.razao = parsed.Value("--name");
    demo::WriteCompanyIdentity(folder, identity);
    std::cout << "accounts: " << chart.accounts << "\n"
              << "levels: " << chart.maxLevel << "\n";
    return 0;
}

const tool::Registration reg{
    {"generate-chart", "generate-chart FOLDER --accounts N [--seed S] [--name TEXT]",
     "Makes a new company folder with a generated chart of N accounts over the twelve levels of the default mask "
     "(the same chart for the same seed).",
     Run}};

}  // namespace

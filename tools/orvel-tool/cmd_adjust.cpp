/*
 * Registers the "adjust" command, which runs one named batch adjustment on a company's chart and
 * prints how many accounts it touched. Run opens the company, connects its chart rules and applies
 * the view options to the store before the chosen entry runs, so the adjustment sees the grid's
 * order and filters.
 */
#include <functional>
#include <iostream>
#include <map>

#include "cmd_company_common.h"
#include "exchange/batch_adjustments.h"
#include "open_company.h"
#include "view_options.h"

namespace {

using namespace orvel;

// Pairs the word printed before the count with the call that runs on the opened company and its
// connected rules and returns that count.
struct Adjustment {
    const char* done;  // what the count counts
    std::function<int(tool::ToolCompany&, chart::ChartRules&)> run;
};

// Keyed by the operand after the folder. Synthetics, analytics and continua work on the store
// alone, while exterior and level7 also go through the rules. Only exterior reports its count as
// deleted.
const std::map<std::string, Adjustment> kAdjustments{
    {"synthetics", {"changed", [](tool::ToolCompany& c, chart::ChartRules&) { return exchange::AdjustSynthetics(c.store); }}},
    {"analytics", {"changed", [](tool::ToolCompany& c, chart::ChartRules&) { return exchange::AdjustAnalytics(c.store); }}},
    {"continua", {"changed", [](tool::ToolCompany& c, chart::ChartRules&) { return exchange::AdjustContinua(c.store); }}},
    {"exterior", {"deleted", [](tool::ToolCompany& c, chart::ChartRules& r) { return exchange::DeleteExterior(c.store, r); }}},
    {"level7", {"changed", [](tool::ToolCompany& c, chart::ChartRules& r) { return exchange::AdjustLevel7(c.store, r); }}},
};

int Run(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed =
        tool::ParseArguments(args, tool::WithViewValueOptions({}), tool::WithViewSwitches({"--allow-ans"}));
    if (parsed.operands.size() != 2) throw tool::UsageError{"adjust takes a company folder and an adjustment"};
    const auto adjustment = kAdjustments.find(parsed.operands[1]);
    if (adjustment == kAdjustments.end())
        throw tool::UsageError{"adjust takes one of synthetics, analytics, continua, exterior, level7"};
    tool::ToolCompany company(parsed.operands[0]);
    // The rules are connected before the view options are applied and before the run. The second
    // flag is true only when --allow-ans was given.
    chart::ChartRules& rules = company.ConnectRules(false, parsed.switches.count("--allow-ans") > 0);
    tool::ApplyViewOptions(company.store, parsed);
    const int count = adjustment->second.run(company, rules);
    // Example: exterior deleting 3 accounts prints "deleted 3".
    std::cout << adjustment->second.done << " " << count << "\n";
    return 0;
}

const tool::Registration reg{
    {"adjust",
     "adjust FOLDER synthetics|analytics|continua|exterior|level7 [--allow-ans] " + std::string(tool::kViewOptionsUsage),
     "Runs a batch adjustment of the program on the chart of the company in FOLDER, for the grid's order and "
     "filters, through the chart's rules: synthetics (\"Ajustar Sintéticas...\"), analytics (\"Ajustar "
     "Analíticas...\"), continua (\"Ajustar \\\"Continua na Folha Seguinte\\\"...\"), exterior (\"Excluir contas "
     "\\\"Exterior\\\"...\") or level7 (\"Ajustar nível 7...\"); --allow-ans allows changes to ANS accounts. Prints "
     "the accounts changed or deleted; an account the rules refuse stops the adjustment with its message (earlier "
     "changes stay).",
     Run}};

}  // namespace

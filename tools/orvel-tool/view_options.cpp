/*
 * Adds the view's options to a command's own option sets, and turns the parsed choices into the
 * chart cursor's index and filter.
 */
#include "view_options.h"

#include <map>

#include "accounts/account_structure.h"
#include "store/schemas.h"
#include "util/text.h"

namespace orvel::tool {

std::set<std::string> WithViewValueOptions(std::set<std::string> options) {
    options.insert({"--order", "--level", "--branch"});
    return options;
}

std::set<std::string> WithViewSwitches(std::set<std::string> switches) {
    switches.insert("--show-hidden");
    return switches;
}

void ApplyViewOptions(store::CompanyStore& store, const ParsedArguments& parsed) {
    static const std::map<std::string, int> kOrders{{"classification", 1}, {"name", 2}, {"last-level", 3}};
    // Every refusal comes before the cursor is touched, so a bad command line leaves the chart as
    // it was.
    const auto order = kOrders.find(parsed.Value("--order", "classification"));
    if (order == kOrders.end()) throw UsageError{"--order takes one of classification, last-level, name"};

    const std::string mask = store.tblPlanoClassificacao->EmptyMask();
    TLXAccountStructure branch(mask);
    const int maxLevel = branch.Structure().Count();
    // The level defaults to the mask's deepest level, so all levels show; a non-numeric value
    // becomes 0 and fails the range check.
    int level = maxLevel;
    if (parsed.options.count("--level")) {
        level = StrToIntDef(parsed.Value("--level"), 0);
        if (level < 1 || level > maxLevel) throw UsageError{"--level takes a level from 1 to " + std::to_string(maxLevel)};
    }
    if (parsed.options.count("--branch")) {
        // Punctuation is stripped, so "1.02" and "102" give the same branch; text with no digits
        // is refused.
        const std::string digits = DigitsOnly(parsed.Value("--branch"));
        if (digits.empty()) throw UsageError{"--branch takes a classification"};
        branch.SetValue(digits);
    }

    store::DataSet& chart = store.tblPlano;
    chart.SetIndexName(store::ChartOrderIndex(order->second));
    const std::string filter =
        store::ChartFilterExpression(level, maxLevel, branch.Value(), parsed.switches.count("--show-hidden") > 0);
    chart.SetFilter(filter);
    // An empty expression switches filtering off rather than setting an empty filter.
    chart.SetFiltered(!filter.empty());
    chart.First();
}

}  // namespace orvel::tool

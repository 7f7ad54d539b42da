/*
 * Registers the "apply-standard" command, which compares a company with a standard chart and
 * applies the chosen kinds of differences in one call. The switches become one flag per
 * DifferenceKind through kSwitchKinds. Each difference of the comparison is then ticked when its
 * kind's flag is set, and ApplyStandard receives only the ticked ones with the company's rules.
 */
#include <algorithm>
#include <iostream>
#include <map>

#include "cmd_standard_common.h"
#include "exchange/standard_apply.h"

namespace {

using namespace orvel;
using exchange::DifferenceKind;

// The kinds each switch applies.
const std::multimap<std::string, DifferenceKind> kSwitchKinds = {
    {"--add", DifferenceKind::Added},
    {"--update-names", DifferenceKind::Name},
    {"--update-natures", DifferenceKind::Nature},
    {"--update-natures", DifferenceKind::Analytic},
    {"--update-natures", DifferenceKind::Level},
    {"--update-comments", DifferenceKind::Comment},
    {"--hide-withdrawn", DifferenceKind::Withdrawn},
};

int Run(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed = tool::ParseArguments(
        args, {}, {"--add", "--update-names", "--update-natures", "--update-comments", "--hide-withdrawn", "--fill-missing"});
    if (parsed.operands.size() != 2) throw tool::UsageError{"apply-standard takes a company folder and a standard chart"};
    // Holds one flag per kind, indexed by the kind's value, so kDifferenceKindCount must cover
    // every kind the map names. --update-natures sets three flags at once: Nature, Analytic and
    // Level.
    std::vector<bool> kinds(exchange::kDifferenceKindCount, false);
    for (const auto& [name, kind] : kSwitchKinds)
        if (parsed.switches.count(name)) kinds[static_cast<size_t>(kind)] = true;
    // --fill-missing alone applies nothing, so it does not count as a choice. With no kind chosen,
    // the command stops before the company is opened.
    if (std::find(kinds.begin(), kinds.end(), true) == kinds.end())
        throw tool::UsageError{"choose what to apply: --add, --update-names, --update-natures, --update-comments or "
                               "--hide-withdrawn"};

    tool::ComparedCompany compared(parsed.operands[0], parsed.operands[1]);
    // The ANS protection is lifted by the apply itself, for its work only.
    chart::ChartRules& rules = compared.company.ConnectRules(parsed.switches.count("--fill-missing") > 0, false);
    // ticked runs parallel to compared.differences, with one entry per difference in the same
    // order, as ChosenDifferences takes the two together.
    std::vector<bool> ticked;
    for (const exchange::Difference& d : compared.differences) ticked.push_back(kinds[static_cast<size_t>(d.kind)]);
    exchange::StandardApplyResult result;
    try {
        result = exchange::ApplyStandard(compared.company.store, rules,
                                         exchange::ChosenDifferences(compared.differences, ticked));
    } catch (const std::exception& e) {
        // The rules' messages can carry CR LF pairs, and TerminalText drops each CR that precedes
        // an LF.
        throw Error(tool::TerminalText(e.what()));
    }
    std::cout << "added " << result.added << "\nchanged " << result.changed << "\nhidden " << result.hidden << "\n";
    return 0;
}

const tool::Registration reg{
    {"apply-standard",
     "apply-standard FOLDER STANDARD [--add] [--update-names] [--update-natures] [--update-comments] "
     "[--hide-withdrawn] [--fill-missing]",
     "Brings the company's ANS accounts up to a revised standard chart (a company folder or an account file), as "
     "\"Aplicar\" in \"Comparar com Plano Padrão...\" does, all or nothing: --add enters the standard's new accounts "
     "(with their new parents), --update-names, --update-natures (nature, analytic flag and level) and "
     "--update-comments change the ANS accounts both have, --hide-withdrawn hides the ANS accounts the standard "
     "withdrew; --fill-missing creates missing synthetic accounts. The company's own accounts are never changed. "
     "Prints the accounts added, changed and hidden.",
     Run}};

}  // namespace

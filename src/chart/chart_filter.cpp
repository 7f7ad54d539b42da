/*
 * Joins the grid's level, branch and hidden-account clauses into one filter expression.
 */
#include "chart/chart_filter.h"

#include "util/format.h"

namespace orvel::chart {

std::string ChartFilterExpression(int levelFilter, int maxLevel, const std::string& branch, bool showHidden) {
    std::string expression;
    auto add = [&](const std::string& clause) {
        if (!expression.empty()) expression += " and ";
        expression += clause;
    };
    if (levelFilter < maxLevel) add(Format("(Nivel<=%d)", levelFilter));
    // The range runs from the branch to the branch plus A: for 12, classifications 12, 121 and 129
    // pass but 13 does not, because '9' sorts below 'A'.
    if (!branch.empty()) add(Format("(Classificacao>='%s') and (Classificacao<'%sA')", branch, branch));
    if (!showHidden) add(Format("Status<>%d", 1));
    return expression;
}

}  // namespace orvel::chart

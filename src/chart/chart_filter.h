#pragma once
#include <string>

namespace orvel::chart {

// The filter expression of the chart as the grid shows it: up to three
// clauses joined with " and ": the level filter when below the deepest
// level, the branch (every account whose classification begins with its
// digits) when not empty, and the hidden accounts unless they are shown.
// Empty: no filter.
std::string ChartFilterExpression(int levelFilter, int maxLevel, const std::string& branch, bool showHidden);

}  // namespace orvel::chart

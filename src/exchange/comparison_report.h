#pragma once
// The comparison with a standard chart as a text report, for reading or
// filing away: what was compared, the counts, and every difference with its
// old and new values and whether it is marked to apply.
#include <string>
#include <vector>

#include "exchange/chart_comparison.h"

namespace orvel::exchange {

struct ComparisonReportHeader {
    std::string company;   // the open company, as the person knows it
    std::string standard;  // the standard chart: a company or a file
    std::string date;      // when the comparison was made
    std::string editMask;  // the chart's, for the classifications
};

// The report's lines: a heading, the counts of each kind, then each
// difference under its account's classification and name, marked "[x]" when
// ticked to apply, "[ ]" when not, and " ! " for the lines that only call for
// attention. Texts of several lines are indented under their caption.
std::vector<std::string> ComparisonReportLines(const ComparisonReportHeader& header,
                                               const std::vector<Difference>& differences,
                                               const std::vector<bool>& ticked);

// The summary under the heading: the count of each kind, how many are marked
// to apply out of those that can be, and a line saying so when there is no
// difference at all.
std::vector<std::string> ComparisonSummaryLines(const std::vector<Difference>& differences,
                                                const std::vector<bool>& ticked);
// The mark of difference i: "[x]" ticked to apply, "[ ]" not, " ! " only
// calling for attention.
std::string DifferenceMark(const std::vector<Difference>& differences, const std::vector<bool>& ticked, size_t i);

// Writes the lines as a text file in the Windows ANSI code page
// (Windows-1252), lines ended by CR LF, as the program's other text files.
// Raises "Não foi possível gravar o arquivo \"<path>\"!" when it cannot.
void WriteComparisonReport(const std::string& path, const std::vector<std::string>& lines);

// How a difference reads in one line of the window: its kind (the column's
// caption for a change of a column), the chart's value and the standard's.
std::string DifferenceCaption(const Difference& d);
std::string CurrentValueText(const Difference& d);
std::string StandardValueText(const Difference& d);

}  // namespace orvel::exchange

#pragma once
#include <QString>
#include <optional>

#include "reports/report_template.h"

// Checking a template before it is saved: the syntax of its script and of
// every expression it holds, found by the script engine without running
// anything (no data set, function or event is needed).

namespace orvel::reports {

struct SyntaxProblem {
    QString owner;    // "script", or the band or object whose expression it is
    int line = 0;     // in the script (1-based); 0 for an expression
    QString message;  // the whole message for the person, as the engine words it
};

// The first syntax error of the report: its script first, then the
// expressions of its bands (filter, sort keys, group condition) and of its
// texts' [parts], in the order of the report. Nothing when all is well.
std::optional<SyntaxProblem> CheckSyntax(const ReportTemplate& report);

}  // namespace orvel::reports

#pragma once
// "Aplicar": the differences the person chose between the chart and a revised
// standard chart, made in the chart through its rules, all or nothing.
#include <string>
#include <vector>

#include "chart/chart_rules.h"
#include "exchange/chart_comparison.h"
#include "store/company_store.h"
#include "util/errors.h"

namespace orvel::exchange {

// What an application did to the chart.
struct StandardApplyResult {
    // Accounts new in the chart: the standard's, and the missing synthetic
    // accounts the entry rules created for them.
    int added = 0;
    // Accounts whose name, nature, analytic flag, level or comments changed.
    int changed = 0;
    // Accounts hidden because the standard withdrew them.
    int hidden = 0;
};

// An application stopped by an error: nothing of it remains in the chart.
// The message names the account and the cause, and says so.
class StandardApplyError : public Error {
public:
    StandardApplyError(const std::string& classification, const std::string& cause);
    const std::string& Classification() const { return classification_; }
    const std::string& Cause() const { return cause_; }

private:
    std::string classification_;
    std::string cause_;
};

// Makes the chosen differences (ChosenDifferences) in the open chart
// store.tblPlano, account by account in classification order, in one
// transaction of the company database: all of them land or none. Every change
// passes through the chart's rules, connected to the store as `rules`, with
// the ANS protection lifted for the operation only (Dodoza do Brasil accounts
// are never in a comparison's changes):
// - Added: a new account (new code) with the standard's name, analytic flag
//   and classification, which the entry rules check and complete (level,
//   nature, synthetic parent, missing synthetics when the chart's switch
//   says so), then the standard's nature, level and comments, and its Tipo;
// - Name, Nature, Analytic, Level, Comment: the column set to the standard's
//   value, one post per account;
// - Withdrawn: the account hidden (Status 1), alone: the accounts below it
//   keep their state.
// Each change first checks that the chart still holds what the comparison
// read; an account changed since stops everything. The progress window shows
// the work. Afterwards the chart has its order and filter as before and
// stands on the account that was current (or the nearest one in
// classification order); its bound controls and its row change hear of it
// once.
StandardApplyResult ApplyStandard(store::CompanyStore& store, chart::ChartRules& rules,
                                  const std::vector<Difference>& chosen);

}  // namespace orvel::exchange

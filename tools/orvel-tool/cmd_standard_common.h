#pragma once
// What compare and apply-standard share: the company opened as the program
// opens it, with the chart rules connected, compared with the standard chart
// given (a company folder or an account file).
#include <filesystem>
#include <string>
#include <vector>

#include "accounts/classification.h"
#include "chart/chart_rules.h"
#include "cmd_company_common.h"
#include "exchange/chart_comparison.h"
#include "store/company_store.h"

namespace orvel::tool {

class ComparedCompany {
public:
    ComparedCompany(const std::string& folder, const std::string& standard) : company(ExistingCompany(folder)) {
        OpenCompanyAsProgram(store, host, company);
        try {
            if (std::filesystem::is_directory(standard)) {
                const CompanyFolder source = ExistingCompany(standard);
                differences = exchange::CompareWithStandardCompany(store, source.folder, source.code, company.code);
            } else {
                differences = exchange::CompareWithStandardFile(store, standard);
            }
        } catch (const std::exception& e) {
            throw Error(TerminalText(e.what()));
        }
    }

    // The classification as the company's mask shows it.
    std::string Masked(const std::string& digits) const {
        return FormatClassification(store.tblPlanoClassificacao->EditMask(), digits);
    }

    const CompanyFolder company;  // first: the store opens it
    store::CompanyStore store;
    chart::HeadlessChartHost host;
    chart::ChartRules rules{store, host};
    std::vector<exchange::Difference> differences;
};

}  // namespace orvel::tool

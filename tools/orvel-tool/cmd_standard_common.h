#pragma once
// What compare and apply-standard share: the company opened as the program
// opens it, with the chart rules connected, compared with the standard chart
// given (a company folder or an account file).
#include <filesystem>
#include <string>
#include <vector>

#include "accounts/classification.h"
#include "cmd_company_common.h"
#include "exchange/chart_comparison.h"
#include "open_company.h"

namespace orvel::tool {

class ComparedCompany {
public:
    ComparedCompany(const std::string& folder, const std::string& standard) : company(folder) {
        try {
            if (std::filesystem::is_directory(standard)) {
                const CompanyFolder source = ExistingCompanyFolder(standard);
                differences =
                    exchange::CompareWithStandardCompany(company.store, source.folder, source.code, company.Code());
            } else {
                differences = exchange::CompareWithStandardFile(company.store, standard);
            }
        } catch (const std::exception& e) {
            throw Error(TerminalText(e.what()));
        }
    }

    // The classification as the company's mask shows it.
    std::string Masked(const std::string& digits) const {
        return FormatClassification(company.store.tblPlanoClassificacao->EditMask(), digits);
    }

    ToolCompany company;
    std::vector<exchange::Difference> differences;
};

}  // namespace orvel::tool

#pragma once
// What the commands that work on a company share: the company folder given on
// the command line opened as the program opens it.
#include <memory>
#include <string>

#include "chart/chart_rules.h"
#include "store/company_store.h"

namespace orvel::tool {

// A company folder given on the command line: the folder (with a trailing
// '/') and the company's code (its name). Raises for a missing folder or one
// without a chart table.
struct CompanyFolder {
    std::string folder;
    std::string code;
};
CompanyFolder ExistingCompanyFolder(const std::string& given);

struct CompanyOpening {
    // For commands that only read the company: a chart the opening would
    // upgrade (an older version or file format) is refused with a message
    // instead of being changed.
    bool refuseUpgrade = false;
};

// A company folder opened as the program opens it: the table password
// registered, its tables brought up to date, its masks on the classification
// fields (a company without a mask gets the default one), the company list
// filled and standing on it. Raises for a missing folder or chart table.
class ToolCompany {
public:
    explicit ToolCompany(const std::string& given, const CompanyOpening& opening = {});
    ~ToolCompany();
    ToolCompany(const ToolCompany&) = delete;
    ToolCompany& operator=(const ToolCompany&) = delete;

    // The chart's rules connected as the program has them: fillMissing is the
    // "Preencher Sintéticas Inexistentes" tick, allowAns the "Permitir
    // alterar/excluir ANS" tick.
    chart::ChartRules& ConnectRules(bool fillMissing, bool allowAns);

    const std::string& Folder() const { return place_.folder; }  // with a trailing '/'
    const std::string& Code() const { return place_.code; }
    int MaxLevel() const;

    store::CompanyStore store;

private:
    CompanyFolder place_;
    chart::HeadlessChartHost host_;
    std::unique_ptr<chart::ChartRules> rules_;
};

}  // namespace orvel::tool

/*
 * Opens a company folder given on the command line the way the program does. ExistingCompanyFolder
 * checks the folder and its chart table and yields the folder with a trailing '/' and its code.
 * ToolCompany then refuses a company that would need upgrading, if asked to. It registers the
 * table password, sets the store's folder and masks, fills the company list from the parent folder
 * and stands on the company. ConnectRules builds the chart rules once, over the store and a host.
 */
#include "open_company.h"

#include <filesystem>

#include "store/company_settings.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/schemas.h"
#include "store/table_file.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

namespace orvel::tool {

namespace {

namespace fs = std::filesystem;

// The opening upgrades an old company; a command that only reads refuses
// what the opening would have to change.
void RefuseUpgrade(const std::string& folder) {
    const std::string upgrade = ": open it in Orvel once (which upgrades it), then export";
    std::vector<std::string> tables;
    ListFiles(WithTrailingDelimiter(folder) + "*.DAT", tables);
    for (const std::string& table : tables) {
        // Any .DAT table whose format version starts with "1." is refused before the chart is
        // checked.
        if (store::ReadTableFormatVersion(WithTrailingDelimiter(folder) + table).starts_with("1."))
            throw Error("The table " + table + " of " + folder + " is in the first file format" + upgrade);
    }
    store::Database database("Check");
    database.SetFolder(folder);
    store::DataSet chart;
    chart.SetDatabase(&database);
    chart.SetTableName(store::kChartTableName);
    const store::TableVersion version = chart.UserVersion();
    // Only a chart version equal to kChartVersion42 passes; any other is refused with its
    // major.minor in the message.
    if (!(version == store::kChartVersion42))
        throw Error("The chart of " + folder + " is at version " + std::to_string(version.major) + "." +
                    std::to_string(version.minor) + upgrade);
    if (!store::TableFileExists(folder, store::kAnnotationsTableName))
        throw Error("The company " + folder + " has no annotations table" + upgrade);
}

}  // namespace

CompanyFolder ExistingCompanyFolder(const std::string& given) {
    fs::path path = fs::absolute(given).lexically_normal();
    // "a/b/" normalises to a path with an empty filename; stepping to the parent makes filename()
    // give the code "b".
    if (!path.has_filename()) path = path.parent_path();
    if (!fs::is_directory(path)) throw Error("No company folder " + given);
    if (!store::TableFileExists(path.string(), store::kChartTableName))
        throw Error("No chart table PlanoContas.DAT in " + path.string());
    return {path.string() + "/", path.filename().string()};
}

ToolCompany::ToolCompany(const std::string& given, const CompanyOpening& opening)
    : place_(ExistingCompanyFolder(given)) {
    // place_.folder ends in '/', so parent_path only drops that slash and yields the company
    // folder itself; its parent, the folder holding the companies, feeds the company list below.
    const std::string folder = fs::path(place_.folder).parent_path().string();
    if (opening.refuseUpgrade) RefuseUpgrade(folder);

    store::AddPassword(store::kTablePassword);
    store.SetCompanyFolder(place_.folder);
    const store::CompanySettings settings = store::ReadCompanySettings(place_.folder, place_.code);
    store.SetClassificationMask(settings.emptyMask.empty() ? store::kDefaultEmptyMask : settings.emptyMask);
    store.SetPreviousClassificationMask(settings.emptyMaskAnterior);
    store.FillCompanyList(fs::path(folder).parent_path().string() + "/", {place_.code});
    store.tblEmpresa.FindKey({store::Value{place_.code}});
}

ToolCompany::~ToolCompany() {
    // The rules go first because they were built over store and host_; a failure while clearing
    // the folder is swallowed so nothing escapes the destructor.
    rules_.reset();
    try {
        store.SetCompanyFolder("");
    } catch (...) {
    }
}

int ToolCompany::MaxLevel() const { return store.tblPlanoClassificacao->Structure().Count(); }

chart::ChartRules& ToolCompany::ConnectRules(bool fillMissing, bool allowAns) {
    host_.maxLevel = MaxLevel();
    host_.fillMissingSynthetics = fillMissing;
    host_.ansChangesAllowed = allowAns;
    // Rules are made only on the first call; later calls update host_'s fields but reuse that
    // object.
    if (!rules_) rules_ = std::make_unique<chart::ChartRules>(store, host_);
    return *rules_;
}

}  // namespace orvel::tool

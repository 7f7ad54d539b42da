#include <filesystem>
#include <iostream>
#include <map>

#include "accounts/account_structure.h"
#include "cmd_company_common.h"
#include "exchange/text_export.h"
#include "exchange/text_file.h"
#include "store/company_settings.h"
#include "store/company_store.h"
#include "store/dataset.h"
#include "store/schemas.h"
#include "store/table_file.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

namespace {

using namespace orvel;
namespace fs = std::filesystem;

// The program upgrades an old company when it opens it; this command only
// reads, so it refuses what the opening would have to change.
void RefuseOldCompany(const std::string& folder) {
    const std::string chartPath = store::ResolveTablePath(folder, "PlanoContas");
    if (!store::TableFileExists(folder, "PlanoContas")) throw Error("No chart table PlanoContas.DAT in " + folder);
    const std::string upgrade = ": open it in Orvel once (which upgrades it), then export";
    std::vector<std::string> tables;
    ListFiles(WithTrailingDelimiter(folder) + "*.DAT", tables);
    for (const std::string& table : tables) {
        if (store::ReadTableFormatVersion(WithTrailingDelimiter(folder) + table).starts_with("1."))
            throw Error("The table " + table + " of " + folder + " is in the first file format" + upgrade);
    }
    store::Database database("Export");
    database.SetFolder(folder);
    store::DataSet chart;
    chart.SetDatabase(&database);
    chart.SetTableName("PlanoContas");
    const store::TableVersion version = chart.UserVersion();
    if (!(version == store::kChartVersion42))
        throw Error("The chart of " + folder + " is at version " + std::to_string(version.major) + "." +
                    std::to_string(version.minor) + upgrade);
    if (!store::TableFileExists(folder, "Auxiliar")) throw Error("The company " + folder + " has no annotations table" + upgrade);
}

const std::map<std::string, int> kOrders{{"classification", 1}, {"name", 2}, {"last-level", 3}};
const std::map<std::string, int> kSeparatorNames{{"comma", 0}, {"semicolon", 1}, {"tab", 2}, {"space", 3}};
const std::map<std::string, int> kQualifierNames{{"double", 0}, {"single", 1}, {"none", 2}};

int Choice(const std::map<std::string, int>& choices, const tool::ParsedArguments& parsed, const std::string& option,
           const std::string& fallback) {
    const std::string value = parsed.Value(option, fallback);
    auto found = choices.find(value);
    if (found == choices.end()) {
        std::string names;
        for (const auto& [name, index] : choices) names += (names.empty() ? "" : ", ") + name;
        throw tool::UsageError{option + " takes one of " + names};
    }
    return found->second;
}

// The fields named by display label, in the order given.
std::vector<store::Field*> ChosenFields(store::DataSet& chart, const tool::ParsedArguments& parsed) {
    const std::vector<store::Field*> offered = exchange::ExportableFields(chart);
    if (!parsed.options.count("--fields")) return offered;
    std::vector<store::Field*> fields;
    const std::string list = parsed.Value("--fields");
    for (size_t start = 0; start <= list.size() && !list.empty();) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string label(Trim(std::string_view(list).substr(start, comma - start)));
        store::Field* field = nullptr;
        for (store::Field* candidate : offered)
            if (candidate->DisplayLabel() == label) field = candidate;
        if (!field) {
            std::string labels;
            for (const store::Field* candidate : offered) labels += (labels.empty() ? "" : ", ") + candidate->DisplayLabel();
            throw Error("No field labelled \"" + label + "\" (the fields: " + labels + ")");
        }
        fields.push_back(field);
        start = comma + 1;
    }
    return fields;
}

int Run(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed =
        tool::ParseArguments(args, {"--fields", "--format", "--separator", "--qualifier", "--order", "--level", "--branch"},
                             {"--no-titles", "--show-hidden"});
    if (parsed.operands.size() != 2) throw tool::UsageError{"export takes a company folder and an output file"};
    exchange::TextExportOptions options;
    const std::string format = parsed.Value("--format", "fixed");
    if (format != "fixed" && format != "delimited") throw tool::UsageError{"--format takes fixed or delimited"};
    options.format = format == "fixed" ? exchange::TextFormat::FixedWidth : exchange::TextFormat::Delimited;
    options.separator = exchange::kSeparators[static_cast<size_t>(Choice(kSeparatorNames, parsed, "--separator", "comma"))].text;
    options.qualifier = exchange::kQualifiers[static_cast<size_t>(Choice(kQualifierNames, parsed, "--qualifier", "double"))].text;
    options.includeTitles = !parsed.switches.count("--no-titles");
    const int order = Choice(kOrders, parsed, "--order", "classification");

    fs::path folder = fs::absolute(parsed.operands[0]).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    if (!fs::is_directory(folder)) throw Error("No company folder " + parsed.operands[0]);
    RefuseOldCompany(folder.string());

    // The company as the program opens it: its masks, the chosen order and
    // the filters of the main window.
    store::CompanyStore store;
    store.SetCompanyFolder(folder.string());
    const store::CompanySettings settings = store::ReadCompanySettings(folder.string(), folder.filename().string());
    store.SetClassificationMask(settings.emptyMask);
    store.SetPreviousClassificationMask(settings.emptyMaskAnterior);
    TLXAccountStructure branch(settings.emptyMask);
    const int maxLevel = branch.Structure().Count();
    int level = maxLevel;
    if (parsed.options.count("--level")) {
        level = StrToIntDef(parsed.Value("--level"), 0);
        if (level < 1 || level > maxLevel)
            throw tool::UsageError{"--level takes a level from 1 to " + std::to_string(maxLevel)};
    }
    branch.SetValue(DigitsOnly(parsed.Value("--branch")));
    store::DataSet& chart = store.tblPlano;
    chart.SetIndexName(store::ChartOrderIndex(order));
    const std::string filter =
        store::ChartFilterExpression(level, maxLevel, branch.Value(), parsed.switches.count("--show-hidden") > 0);
    chart.SetFilter(filter);
    chart.SetFiltered(!filter.empty());
    const std::vector<store::Field*> fields = ChosenFields(chart, parsed);

    const std::string output = parsed.operands[1];
    exchange::ForceFileFolder(fs::absolute(output).string());
    exchange::AnsiTextFile file(output);
    exchange::ExportText(chart, fields, options, file);
    file.Close();
    const std::string replaced = exchange::ReplacedCharactersMessage(file.ReplacedCharacters());
    if (!replaced.empty()) std::cerr << "note: " << replaced << "\n";
    return 0;
}

const tool::Registration reg{
    {"export",
     "export FOLDER OUTPUT [--fields \"Label,Label,...\"] [--format fixed|delimited] "
     "[--separator comma|semicolon|tab|space] [--qualifier double|single|none] [--no-titles] "
     "[--order classification|name|last-level] [--level N] [--branch CLASSIFICATION] [--show-hidden]",
     "Writes the chart of the company in FOLDER to a text file as Orvel's \"Exportar...\" does for the same "
     "choices: the fields named by their labels (all, by default), fixed width (default) or delimited, in the "
     "order and under the level and branch filters given; hidden accounts only with --show-hidden.",
     Run}};

}  // namespace

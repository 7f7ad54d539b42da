/*
 * Registers export, which writes a company's chart table to a text file in fixed-width or
 * delimited form. Run turns the options into exchange::TextExportOptions and opens the company
 * with refuseUpgrade set. It then applies the view options to the store, picks the fields with
 * ChosenFields and streams the chart through ExportText into an AnsiTextFile. After the file is
 * closed, a note about characters the file had to replace goes to stderr.
 */
#include <filesystem>
#include <iostream>
#include <map>

#include "cmd_company_common.h"
#include "exchange/text_export.h"
#include "exchange/text_file.h"
#include "open_company.h"
#include "store/dataset.h"
#include "util/errors.h"
#include "util/text.h"
#include "view_options.h"

namespace {

using namespace orvel;
namespace fs = std::filesystem;

// Each name maps to an index into exchange::kSeparators or exchange::kQualifiers, and the entry at
// that index supplies the text used.
const std::map<std::string, int> kSeparatorNames{{"comma", 0}, {"semicolon", 1}, {"tab", 2}, {"space", 3}};
const std::map<std::string, int> kQualifierNames{{"double", 0}, {"single", 1}, {"none", 2}};

// Looks up the option's value, or the fallback when the option is absent. An unknown value is a
// usage error that lists the accepted names in the map's sorted order; for example, --separator
// pipe lists comma, semicolon, space, tab.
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
    // Without --fields, every exportable field is returned in ExportableFields' order.
    if (!parsed.options.count("--fields")) return offered;
    std::vector<store::Field*> fields;
    const std::string list = parsed.Value("--fields");
    // Splits the list at commas and trims each label; the loop ends once start moves past the end
    // of the list. For example, "Nome, Nível" yields "Nome" and then "Nível". An empty --fields
    // value skips the loop and returns no fields at all.
    for (size_t start = 0; start <= list.size() && !list.empty();) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string label(Trim(std::string_view(list).substr(start, comma - start)));
        store::Field* field = nullptr;
        // When several offered fields share a label, the last one wins. A label named twice is
        // pushed twice, so that field is exported twice.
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
        tool::ParseArguments(args, tool::WithViewValueOptions({"--fields", "--format", "--separator", "--qualifier"}),
                             tool::WithViewSwitches({"--no-titles"}));
    if (parsed.operands.size() != 2) throw tool::UsageError{"export takes a company folder and an output file"};
    exchange::TextExportOptions options;
    const std::string format = parsed.Value("--format", "fixed");
    if (format != "fixed" && format != "delimited") throw tool::UsageError{"--format takes fixed or delimited"};
    options.format = format == "fixed" ? exchange::TextFormat::FixedWidth : exchange::TextFormat::Delimited;
    // The separator and qualifier are read even for fixed width, so an unknown name fails whatever
    // the format.
    options.separator = exchange::kSeparators[static_cast<size_t>(Choice(kSeparatorNames, parsed, "--separator", "comma"))].text;
    options.qualifier = exchange::kQualifiers[static_cast<size_t>(Choice(kQualifierNames, parsed, "--qualifier", "double"))].text;
    options.includeTitles = !parsed.switches.count("--no-titles");

    tool::ToolCompany company(parsed.operands[0], {.refuseUpgrade = true});
    // The view options go onto the store before the fields are chosen and the text is written, so
    // the export follows the grid's order and filters.
    tool::ApplyViewOptions(company.store, parsed);
    store::DataSet& chart = company.store.tblPlano;
    const std::vector<store::Field*> fields = ChosenFields(chart, parsed);

    const std::string output = parsed.operands[1];
    // ForceFileFolder gets the absolute form of the output path before the file is opened.
    exchange::ForceFileFolder(fs::absolute(output).string());
    exchange::AnsiTextFile file(output);
    exchange::ExportText(chart, fields, options, file);
    file.Close();
    // ReplacedCharacters is read only after Close. The note goes to stderr, and nothing is printed
    // to stdout.
    const std::string replaced = exchange::ReplacedCharactersMessage(file.ReplacedCharacters());
    if (!replaced.empty()) std::cerr << "note: " << replaced << "\n";
    return 0;
}

const tool::Registration reg{
    {"export",
     "export FOLDER OUTPUT [--fields \"Label,Label,...\"] [--format fixed|delimited] "
     "[--separator comma|semicolon|tab|space] [--qualifier double|single|none] [--no-titles] " +
         std::string(tool::kViewOptionsUsage),
     "Writes the chart of the company in FOLDER to a text file as Orvel's \"Exportar...\" does for the same "
     "choices: the fields named by their labels (all, by default), fixed width (default) or delimited, in the "
     "order and under the level and branch filters given; hidden accounts only with --show-hidden.",
     Run}};

}  // namespace

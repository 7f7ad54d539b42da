/*
 * Registers export-kelvra, which writes a company's chart, in the grid's order and filters, to a
 * Kelvra source file. Without a second operand, the file goes under the writable program folder
 * using the Kelvra folder and file names. The count of characters that had to be replaced comes
 * back through a pointer and is reported on stderr. The written count and the file path go to
 * stdout.
 */
#include <filesystem>
#include <iostream>

#include "cmd_company_common.h"
#include "exchange/companion_export.h"
#include "exchange/text_export.h"
#include "open_company.h"
#include "store/company_settings.h"
#include "view_options.h"

namespace {

using namespace orvel;

int Run(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed = tool::ParseArguments(args, tool::WithViewValueOptions({}), tool::WithViewSwitches({}));
    if (parsed.operands.empty() || parsed.operands.size() > 2)
        throw tool::UsageError{"export-kelvra takes a company folder and, optionally, an output file"};
    const std::string output =
        parsed.operands.size() == 2
            ? std::filesystem::absolute(parsed.operands[1]).lexically_normal().string()
            : store::WritableProgramFolder() + exchange::kKelvraFolderName + "/" + exchange::kKelvraFileName;
    tool::ToolCompany company(parsed.operands[0], {.refuseUpgrade = true});
    tool::ApplyViewOptions(company.store, parsed);
    // Starts at zero and is filled in by ExportToKelvra. A note is printed only when
    // ReplacedCharactersMessage returns some text.
    size_t replaced = 0;
    const int written = exchange::ExportToKelvra(company.store, output, nullptr, &replaced);
    const std::string note = exchange::ReplacedCharactersMessage(replaced);
    if (!note.empty()) std::cerr << "note: " << note << "\n";
    std::cout << "written " << written << "\n"
              << "file " << output << "\n";
    return 0;
}

const tool::Registration reg{
    {"export-kelvra", "export-kelvra FOLDER [OUTPUT_FILE] " + std::string(tool::kViewOptionsUsage),
     "Writes the chart of the company in FOLDER as the DIOPS product's source unit OUTPUT_FILE (default: "
     "Kelvra/Plano.txt beside the program), as \"Exportar para o Kelvra\" does for the grid's order and filters; "
     "the file is replaced only once the new one is complete. Prints the accounts written and the file.",
     Run}};

}  // namespace

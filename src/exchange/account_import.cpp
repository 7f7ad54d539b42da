#include "exchange/account_import.h"

#include "chart/cursor_scopes.h"
#include "exchange/import_text.h"
#include "util/format.h"
#include "util/text.h"
#include "util/userinterface.h"

namespace orvel::exchange {

namespace {

// Item positions of a line; 0 (the key), 5, 6, 8 and 9 are not used.
constexpr size_t kNome = 1;
constexpr size_t kAnalitica = 2;
constexpr size_t kClassificacao = 3;
constexpr size_t kNatureza = 4;
constexpr size_t kNivel = 7;
constexpr size_t kExclusao = 10;

// Appends the account of a line; false when the line is marked for
// exclusion.
bool ImportLine(store::CompanyStore& store, const std::vector<std::string>& items) {
    if (items.size() <= kExclusao) throw Error(Format("List index out of bounds (%d)", static_cast<int>(kExclusao)));
    if (!items[kExclusao].empty()) return false;
    store::DataSet& plano = store.tblPlano;
    plano.Append();
    try {
        // In this order: the classification rules find the name and the
        // analytic flag set, and the nature and level of the file replace
        // what they derive.
        store.tblPlanoNome->SetAsString(items[kNome]);
        store.tblPlanoAnalitica->SetAsBoolean(items[kAnalitica] == "A");
        store.tblPlanoClassificacao->SetAsString(DigitsOnly(items[kClassificacao]));
        store.tblPlanoNatureza->SetAsString(items[kNatureza]);
        store.tblPlanoNivel->SetAsString(items[kNivel]);
        plano.Post();
    } catch (...) {
        // Nothing half-made is left open for the person to find.
        plano.Cancel();
        throw;
    }
    return true;
}

}  // namespace

ImportCounts ImportAccounts(store::CompanyStore& store, const std::vector<std::string>& lines,
                            ImportProgress& progress) {
    ImportCounts counts;
    BusyCursor busy;
    const int before = store.tblPlanoClone.RecordCount();
    progress.Start(static_cast<int>(lines.size()));
    {
        chart::detail::ControlsDisabledScope quiet(store.tblPlano);
        for (size_t i = 0; i < lines.size(); ++i) {
            try {
                if (!ImportLine(store, SplitCommaText(lines[i]))) ++counts.skipped;
            } catch (const std::exception& error) {
                throw ImportLineError(static_cast<int>(i + 1), error.what());
            }
            progress.Step();
        }
    }
    counts.added = store.tblPlanoClone.RecordCount() - before;
    ShowInformation("Importação concluída!");
    return counts;
}

ImportCounts ImportAccountsFile(store::CompanyStore& store, const std::string& path, ImportProgress& progress) {
    return ImportAccounts(store, ReadImportLines(path), progress);
}

}  // namespace orvel::exchange

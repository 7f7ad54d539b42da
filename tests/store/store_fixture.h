#pragma once
#include <memory>
#include <string>
#include <vector>

#include "common/scripted_ui.h"
#include "common/temp_folder.h"
#include "store/database.h"
#include "store/dataset.h"

namespace orvel::testing {

// A small table for the engine's tests: accounts with a code, a
// classification, a name, a level, a memo and a status.
store::TableSchema AccountsSchema();

struct AccountRow {
    int codigo;
    std::string classificacao;
    std::string nome;
    int nivel;
};

// A folder with a "Contas" table holding the given rows, and a database on it.
class EngineFixture {
public:
    explicit EngineFixture(const std::vector<AccountRow>& rows = {});
    std::unique_ptr<store::DataSet> OpenAccounts(const std::string& index = "por Classificação",
                                                 bool exclusive = false);
    // The values of one field over the whole data set, from the first
    // record on (the data set is left on its last record).
    static std::vector<std::string> Column(store::DataSet& dataSet, const std::string& field);

    TempFolder folder;
    store::Database database{"LXC"};
};

}  // namespace orvel::testing

/*
 * Shared setup for the store tests. AccountsSchema describes the accounts table. EngineFixture
 * creates a Contas table file from that schema in a temporary folder, points its database at the
 * folder and can append given rows. OpenAccounts then opens a data set on the table with a chosen
 * index, and Column walks any data set for one field's values.
 */
#include "store_fixture.h"

namespace orvel::testing {

using namespace store;

TableSchema AccountsSchema() {
    TableSchema schema;
    schema.fields = {
        {"Codigo", FieldType::Integer, 0, true, "", ""},
        {"Classificacao", FieldType::String, 30, true, "", ""},
        {"Nome", FieldType::String, 100, false, "", ""},
        {"Nivel", FieldType::Smallint, 0, false, "", ""},
        {"Funcao", FieldType::Memo, 0, false, "", ""},
        {"Status", FieldType::Smallint, 0, false, "", "0"},
    };
    // The unnamed index is keyed on Codigo. The two named indexes are the ones tests pass to
    // SetIndexName.
    schema.indexes = {
        {"", {"Codigo"}, true, false},
        {"por Classificação", {"Classificacao"}, false, true},
        {"por Nome", {"Nome"}, false, true},
    };
    return schema;
}

EngineFixture::EngineFixture(const std::vector<AccountRow>& rows) {
    CreateTableFile(folder.str() + "Contas.DAT", AccountsSchema(), {4, 2}, kLanguagePortugueseBrazil);
    database.SetFolder(folder.str());
    // With no rows, the table is created but never opened here.
    if (rows.empty()) return;
    auto table = OpenAccounts();
    for (const auto& row : rows) {
        table->Append();
        table->FieldByName("Codigo")->SetAsInteger(row.codigo);
        table->FieldByName("Classificacao")->SetAsString(row.classificacao);
        table->FieldByName("Nome")->SetAsString(row.nome);
        table->FieldByName("Nivel")->SetAsInteger(row.nivel);
        // Only these four fields are set, so Funcao and Status are left as the table gives them.
        table->Post();
    }
}

std::unique_ptr<DataSet> EngineFixture::OpenAccounts(const std::string& index, bool exclusive) {
    auto table = std::make_unique<DataSet>();
    table->SetDatabase(&database);
    table->SetTableName("Contas");
    table->SetIndexName(index);
    table->SetExclusive(exclusive);
    table->Open();
    return table;
}

std::vector<std::string> EngineFixture::Column(DataSet& dataSet, const std::string& field) {
    std::vector<std::string> values;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) values.push_back(dataSet.FieldByName(field)->AsString());
    return values;
}

}  // namespace orvel::testing

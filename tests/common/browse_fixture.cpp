/*
 * Builds a throwaway company on disk and opens it the way the chart browser does. SampleChart
 * supplies the account rows, and WriteCompany turns them into a chart table, a settings file
 * carrying the mask, and annotation rows in the Auxiliar table. BrowseCompany's constructor runs
 * WriteCompany inside its own temporary folder, points the company store at the result, gives the
 * store and both structure objects the same mask, and moves the chart cursor to its first row.
 * Select, Selected and Shown all work through that one chart cursor. The destructor gives the
 * store an empty company folder before the members, the temporary folder among them, are
 * destroyed.
 */
#include "common/browse_fixture.h"

#include <filesystem>

#include "company_builder.h"
#include "store/schemas.h"
#include "store/table_file.h"
#include "store/upgrade.h"
#include "util/errors.h"

namespace orvel::testing {

// A function-local static, so one list is created on first use and shared by every caller for the
// whole run; nothing in this code clears it.
std::vector<std::string>& HandlerErrors() {
    static std::vector<std::string> errors;
    return errors;
}

// Values follow the field order codigo, classificacao, nome, nivel, analitica, tipo, status,
// memos; trailing fields left out take the struct defaults, so {3, "311", "Contraprestações", 3}
// is a synthetic account with Tipo 0, Status 0 and no memos.
std::vector<ChartAccount> SampleChart() {
    return {
        {1, "3", "Receitas", 1, false, 1},
        {2, "31", "Operacionais", 2, false, 1},
        {3, "311", "Contraprestações", 3},
        {4, "3112", "Planos coletivos", 4, false, 2},
        {5, "311205", "Empresariais", 5, true},
        {6, "311206", "Adesão", 5, true, 3, 1},
        {7, "312", "Zeladoria", 3, false, 4, 0, {{"Funcao", "Função da zeladoria"}}},
        {8, "32", "Financeiras", 2, false, 5, 1, {{"Observacao", "Observação"}}},
        {9, "321", "Juros", 3, true, 0, 0, {{"Funcao2", "Comentário"}}},
        {10, "4", "Despesas", 1},
        {11, "41", "Assistenciais", 2, false, 0, 0, {{"Funcao3", "Vurarezev"}}},
    };
}

std::string WriteCompany(const std::filesystem::path& base, const std::vector<ChartAccount>& accounts,
                         const std::string& mask, const std::vector<int>& annotated) {
    // The trailing '/' is kept because the settings file name is appended by plain concatenation,
    // and the same string is what the caller receives.
    const std::string folder = (base / "Dados" / "EMP").string() + "/";
    std::filesystem::create_directories(folder);
    // Both the current and the previous mask keys get the same value, so the company starts with
    // no pending mask change.
    WriteTextFile(folder + "Configuracoes.ini", "[Plano]\nEmptyMask=" + mask + "\nEmptyMaskAnterior=" + mask + "\n");
    std::vector<demo::ChartAccount> chart;
    for (const ChartAccount& a : accounts) {
        // Every account is written with natureza "D"; fields not named here are value-initialised,
        // and the memo pairs are copied into the writer's own container.
        chart.push_back({.codigo = a.codigo,
                         .classificacao = a.classificacao,
                         .nome = a.nome,
                         .analitica = a.analitica,
                         .natureza = "D",
                         .nivel = a.nivel,
                         .tipo = a.tipo,
                         .status = a.status,
                         .memos = {a.memos.begin(), a.memos.end()}});
    }
    demo::WriteChartTable(folder, chart);
    // A separate Database on the same folder writes the annotations; EnsureAnnotationsTable runs
    // first so that Open finds the Auxiliar table.
    store::Database database("Writer");
    database.SetFolder(folder);
    store::EnsureAnnotationsTable(database);
    store::DataSet annotations;
    annotations.SetDatabase(&database);
    annotations.SetTableName("Auxiliar");
    annotations.Open();
    // Each listed codigo gets one appended row with the same text; an empty list leaves the table
    // created but holding no rows.
    for (int codigo : annotated) {
        annotations.Append();
        annotations.FieldByName("Codigo")->SetAsInteger(codigo);
        annotations.FieldByName("Anotacao")->SetAsString("Minha anotação");
        annotations.Post();
    }
    return folder;
}

BrowseCompany::BrowseCompany(const std::vector<ChartAccount>& accounts, const std::string& mask,
                             const std::vector<int>& annotated) {
    // The base and store members are declared before this body runs, so the temporary folder
    // already exists here and the scripted ui, declared first, is already installed.
    const std::string folder = WriteCompany(base.path(), accounts, mask, annotated);
    store.SetCompanyFolder(folder);
    store.SetClassificationMask(mask);
    store.SetPreviousClassificationMask(mask);
    current.SetEmptyMask(mask);
    branch.SetEmptyMask(mask);
    // The deepest level is the number of entries in the structure built from the mask.
    maxLevel = current.Structure().Count();
    store.tblPlano.First();
}

BrowseCompany::~BrowseCompany() { store.SetCompanyFolder(""); }

void BrowseCompany::Select(const std::string& classificacao) {
    // The lookup matches the stored classification, which is the plain digits such as "311205",
    // not the dotted form; on a miss it throws, naming the classification.
    if (!store.tblPlano.Locate("Classificacao", store::Value{classificacao}))
        throw Error("no account " + classificacao);
}

std::string BrowseCompany::Selected() { return store.tblPlanoClassificacao->AsString(); }

std::vector<std::string> BrowseCompany::Shown() {
    std::vector<std::string> shown;
    store::DataSet& chart = store.tblPlano;
    // Each row is visited by position through a RowScope, so the list follows the dataset's
    // current order and filter.
    for (int p = 0; p < chart.RecordCount(); ++p) {
        store::DataSet::RowScope row(chart, p);
        shown.push_back(store.tblPlanoClassificacao->AsString());
    }
    return shown;
}

}  // namespace orvel::testing

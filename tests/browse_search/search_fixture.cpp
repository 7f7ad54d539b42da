/*
 * Builds the search company from a ten-account chart, then gives tests the Codigo of the current
 * record and a way to move by Codigo.
 */
#include "search_fixture.h"

#include "util/errors.h"

namespace orvel::testing {

namespace {

std::vector<ChartAccount> SearchChart() {
    return {
        {1, "1", "ATIVO", 1},
        {2, "11", "Ativo Circulante", 2},
        {3, "111", "Disponível", 3, false, 0, 0, {{"Funcao", "Ação"}}},
        {4, "1111", "Caixa", 4},
        {5, "11111", "Caixa Geral", 5, false, 0, 0, {{"Funcao", "AÇÃO"}}},
        {6, "2", "PASSIVO", 1},
        {7, "21", "Ana Fornecedores", 2, false, 0, 0, {{"Funcao", "Função de fornecedores"}}},
        {8, "3", "Banco Receitas", 1},
        {9, "31", "Ação", 2},
        {10, "32", "AÇÃO", 2},
    };
}

}  // namespace

SearchFixture::SearchFixture() : BrowseCompany(SearchChart(), "0.0.0.0.0.9.00.0.0.0.00.0000", {}) {
    for (chart().First(); !chart().Eof(); chart().Next()) {
        const std::string classificacao = store.tblPlanoClassificacao->AsString();
        // One-digit accounts are skipped; each other account gets Sintetica as its classification
        // without the last digit, so "1111" gives "111".
        if (classificacao.size() < 2) continue;
        chart().Edit();
        store.tblPlanoSintetica->SetAsString(classificacao.substr(0, classificacao.size() - 1));
        chart().Post();
    }
    // The chart goes back to the first record, and the handler errors raised while building are
    // cleared so each test starts with none.
    chart().First();
    HandlerErrors().clear();
}

int SearchFixture::Current() { return static_cast<int>(store.tblPlanoCodigo->AsInteger()); }

void SearchFixture::GoTo(int codigo) {
    // Throws when no account has this Codigo, so a test never goes on from the wrong record.
    if (!chart().Locate("Codigo", store::Value{int64_t{codigo}})) throw Error("no account " + std::to_string(codigo));
}

}  // namespace orvel::testing

#pragma once
#include "common/browse_fixture.h"

namespace orvel::testing {

// A company whose small chart suits the searches, open in a company store
// under the default mask. In classification order:
//   1 "1" ATIVO, 2 "11" Ativo Circulante, 3 "111" Disponível (Função "Ação"),
//   4 "1111" Caixa, 5 "11111" Caixa Geral (Função "AÇÃO"), 6 "2" PASSIVO,
//   7 "21" Ana Fornecedores (Função "Função de fornecedores"),
//   8 "3" Banco Receitas, 9 "31" Ação, 10 "32" AÇÃO
// (the number is the account's Codigo; levels follow the digits; Sintetica
// holds the parent's digits).
class SearchFixture : public BrowseCompany {
public:
    SearchFixture();

    store::DataSet& chart() { return store.tblPlano; }
    // The Codigo of the chart's current record.
    int Current();
    // Moves the chart to the account with this Codigo.
    void GoTo(int codigo);
};

}  // namespace orvel::testing

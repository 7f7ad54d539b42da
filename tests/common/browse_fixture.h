#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "accounts/account_structure.h"
#include "common/scripted_ui.h"
#include "common/temp_folder.h"
#include "store/company_store.h"

namespace orvel::testing {

// Errors thrown by event handlers during the test (what the program's
// handler would have shown), in order.
std::vector<std::string>& HandlerErrors();

struct ChartAccount {
    int codigo;
    std::string classificacao;
    std::string nome;
    int nivel;
    bool analitica = false;
    int tipo = 0;
    int status = 0;
    // Comment memos filled: field name and text.
    std::vector<std::pair<std::string, std::string>> memos = {};
};

// The mask of the sample chart: 7 levels of widths 1, 1, 1, 1, 2, 1, 1.
inline constexpr const char* kSampleMask = "0.0.0.0.00.0.0";

// A small chart over five levels, with every Tipo, two hidden accounts,
// comments in several memos; Codigo 9 has a personal annotation.
//   3 Receitas (ANS)              4 Despesas
//   3.1 Operacionais (ANS)        4.1 Assistenciais (Funcao3)
//   3.1.1 Contraprestações
//   3.1.1.2 Planos coletivos (ANS ampliado)
//   3.1.1.2.05 Empresariais (analytic)
//   3.1.1.2.06 Adesão (Dodoza, hidden, analytic)
//   3.1.2 Zeladoria (Vurarezev, Funcao)
//   3.2 Financeiras (suggested, hidden, Observacao)
//   3.2.1 Juros (analytic, Funcao2, annotation)
std::vector<ChartAccount> SampleChart();

// Writes the company folder base/Dados/EMP with a chart of these accounts,
// its settings file with the mask, and the annotations of these accounts;
// returns the folder (with a trailing '/').
std::string WriteCompany(const std::filesystem::path& base, const std::vector<ChartAccount>& accounts,
                         const std::string& mask, const std::vector<int>& annotated);

// A company folder holding a chart, opened in a company store with the
// company's mask, and the window state the view keeps (current account's
// classification, branch, deepest level).
class BrowseCompany {
public:
    explicit BrowseCompany(const std::vector<ChartAccount>& accounts = SampleChart(),
                           const std::string& mask = kSampleMask, const std::vector<int>& annotated = {9});
    ~BrowseCompany();

    ScriptedUserInterface ui;
    TempFolder base;
    store::CompanyStore store;
    store::DataSource dtsPlano{&store.tblPlano};
    store::DataSource dtsAuxiliar{&store.tblAuxiliar};
    TLXAccountStructure current;
    TLXAccountStructure branch;
    int maxLevel = 0;

    // Moves the chart cursor to an account by its classification.
    void Select(const std::string& classificacao);
    std::string Selected();
    // The classifications the cursor shows, in its order and filter.
    std::vector<std::string> Shown();
};

}  // namespace orvel::testing

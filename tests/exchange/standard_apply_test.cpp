// Applying the chosen differences of a comparison: through the chart's rules
// with the ANS protection lifted for the work only, all or nothing, and the
// chart given back as the person had it.
#include <gtest/gtest.h>

#include "exchange/standard_apply.h"
#include "standard_fixture.h"
#include "store/schemas.h"

using namespace orvel;
using namespace orvel::testing;
using exchange::ComparedAccount;
using Lines_ = std::vector<std::string>;

namespace {

std::vector<Account> Chart() {
    return {
        {16, "1", "ATIVO", 'N', "D", 1},
        {24, "1.1", "Circulante", 'N', "D", 1},
        {32, "1.1.1", "Caixa", 'S', "D", 1},
        {40, "1.2", "Realizável", 'N', "D", 1},
        {48, "1.2.1", "Própria", 'S', "D", 0},
        {56, "1.3", "Bancos", 'N', "D", 3},
    };
}

std::vector<ComparedAccount> Revised() {
    ComparedAccount circulante = Standard("1.1", "Ativo Circulante");
    circulante.comments[0] = "Agrupa o que se realiza em doze meses.";
    ComparedAccount nova = Standard("1.4.1", "Nova conta", 'S', "C");
    nova.comments[2] = "Conta criada na revisão.";
    return {Standard("1", "ATIVO"), circulante, Standard("1.1.1", "Caixa", 'S', "C"), Standard("1.3", "Bancos"),
            Standard("1.4", "Novo grupo", 'N', "C", 2), nova};
}

std::vector<bool> AllTicked(const std::vector<exchange::Difference>& differences) {
    return std::vector<bool>(differences.size(), true);
}

std::string Mask(ChartFixture& fx) { return fx.store.tblPlanoClassificacao->EditMask(); }

}  // namespace

TEST(StandardApply, BringsTheChartUpToTheStandardThroughTheRules) {
    ChartFixture fx(Chart());
    const auto differences = CompareWith(fx, Revised());
    ASSERT_EQ(Lines(differences, Mask(fx)),
              (Lines_{"name 1.1 Nome Circulante>Ativo Circulante",
                      "comment 1.1 Funcao >Agrupa o que se realiza em doze meses.", "nature 1.1.1 Natureza D>C",
                      "withdrawn 1.2",
                      "attention 1.2.1 | A sintética 1.2 - Realizável foi retirada do plano padrão: esta conta própria "
                      "não é alterada.",
                      "attention 1.3 | Conta da Dodoza Brasil com a classificação da conta \"Bancos\" do plano padrão: "
                      "não é alterada.",
                      "added 1.4", "added 1.4.1"}));
    // The person stands on an own account, in name order, hidden accounts
    // filtered out; the ANS switch is off.
    fx.Select("1.2.1");
    fx.store.tblPlano.SetIndexName(store::kIndexNome);
    fx.store.tblPlano.SetFilter("Status<>1");
    fx.store.tblPlano.SetFiltered(true);
    ASSERT_FALSE(fx.host.ansChangesAllowed);

    const auto result =
        exchange::ApplyStandard(fx.store, fx.rules, exchange::ChosenDifferences(differences, AllTicked(differences)));
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.changed, 2);
    EXPECT_EQ(result.hidden, 1);

    // Nothing is left to apply; the accounts of other types are as they were.
    EXPECT_EQ(Lines(CompareWith(fx, Revised()), Mask(fx)),
              (Lines_{"attention 1.3 | Conta da Dodoza Brasil com a classificação da conta \"Bancos\" do plano padrão: "
                      "não é alterada."}));
    fx.store.tblPlano.SetFiltered(false);
    fx.store.tblPlano.SetIndexName(store::kIndexClassificacao);
    EXPECT_EQ(fx.Rows(), (Lines_{
                             "1|ATIVO|N|D|1|1|0",
                             "1.1|Ativo Circulante|N|D|11|2|0",
                             "1.1.1|Caixa|S|C|11|3|0",
                             // Withdrawn: hidden alone, its own sub-account left visible.
                             "1.2|Realizável|N|D|12|2|1",
                             "1.2.1|Própria|S|D|12|3|0",
                             "1.3|Bancos|N|D|13|2|0",
                             // Added through the entry rules: synthetic parent, level; the
                             // standard's nature replaces the one derived from 1.
                             "1.4|Novo grupo|N|C|1|2|0",
                             "1.4.1|Nova conta|S|C|14|3|0",
                         }));
    fx.Select("1.4.1");
    EXPECT_EQ(fx.store.tblPlanoTipo->AsInteger(), 1);
    EXPECT_EQ(fx.store.tblPlanoObservacao->AsString(), "Conta criada na revisão.");
    EXPECT_GT(fx.store.tblPlanoCodigo->AsInteger(), 56);
    fx.Select("1.4");
    EXPECT_EQ(fx.store.tblPlanoTipo->AsInteger(), 2);
    // The protection is back.
    EXPECT_FALSE(fx.rules.AnsProtectionLifted);
    EXPECT_FALSE(fx.rules.BatchMode);
    EXPECT_EQ(fx.ui.Calls("progress:"), (Lines_{"progress: Aplicando o plano padrão max=6 caption=Comparar com Plano Padrão"}));
    EXPECT_FALSE(fx.ui.progressVisible);
}

TEST(StandardApply, GivesTheChartBackAsThePersonHadIt) {
    ChartFixture fx(Chart());
    const auto differences = CompareWith(fx, Revised());
    // On the account the standard withdraws, in name order, hidden accounts filtered out.
    fx.Select("1.2");
    fx.store.tblPlano.SetIndexName(store::kIndexNome);
    fx.store.tblPlano.SetFilter("Status<>1");
    fx.store.tblPlano.SetFiltered(true);
    exchange::ApplyStandard(fx.store, fx.rules, exchange::ChosenDifferences(differences, AllTicked(differences)));
    store::DataSet& plano = fx.store.tblPlano;
    EXPECT_EQ(plano.IndexName(), store::kIndexNome);
    EXPECT_TRUE(plano.Filtered());
    // Hidden now: the nearest account in classification order.
    EXPECT_EQ(fx.store.tblPlanoClassificacao->AsString(), "121");
    EXPECT_EQ(plano.RecordCount(), 7);
    EXPECT_EQ(plano.State(), store::DataSetState::Browse);
}

TEST(StandardApply, AFailureHalfWayLeavesNothingChanged) {
    ChartFixture fx(Chart());
    // A standard whose group 9 has no account above it in the chart: the
    // entry rules refuse 9.1 once the changes before it are made.
    auto standard = Revised();
    standard.push_back(Standard("9.1", "Sem grupo"));
    const auto differences = CompareWith(fx, standard);
    fx.Select("1.1.1");
    const Lines_ before = fx.Rows();
    fx.Select("1.1.1");

    std::string message;
    try {
        exchange::ApplyStandard(fx.store, fx.rules, exchange::ChosenDifferences(differences, AllTicked(differences)));
    } catch (const exchange::StandardApplyError& e) {
        message = e.what();
    }
    EXPECT_EQ(message,
              "Erro ao aplicar o plano padrão na conta 9.1:\r\nNão foi encontrada nenhuma conta sintética correspondente "
              "à classificação informada!\r\nNenhuma alteração foi feita.");
    EXPECT_EQ(fx.store.tblPlanoClassificacao->AsString(), "111");
    // Back on the ANS account, its editors protected again: the switch is off.
    EXPECT_TRUE(fx.host.editProtected);
    EXPECT_EQ(fx.Rows(), before);
    EXPECT_FALSE(fx.rules.AnsProtectionLifted);
    EXPECT_FALSE(fx.ui.progressVisible);
}

TEST(StandardApply, RefusesAChartChangedSinceTheComparison) {
    ChartFixture fx(Chart());
    const auto differences = CompareWith(fx, Revised());
    const auto chosen = exchange::ChosenDifferences(differences, AllTicked(differences));
    // The person renames an account the comparison read, with the switch on.
    fx.host.ansChangesAllowed = true;
    fx.Select("1.1");
    fx.store.tblPlano.Edit();
    fx.store.tblPlanoNome->SetAsString("Circulante (revisto)");
    fx.store.tblPlano.Post();
    const Lines_ before = fx.Rows();

    EXPECT_EQ(ErrorOf([&] { exchange::ApplyStandard(fx.store, fx.rules, chosen); }),
              "Erro ao aplicar o plano padrão na conta 1.1:\r\na conta foi alterada depois da comparação. Compare de "
              "novo com o plano padrão.\r\nNenhuma alteração foi feita.");
    EXPECT_EQ(fx.Rows(), before);
    // An account being edited is neither posted nor dropped.
    fx.Select("1.2.1");
    fx.store.tblPlano.Edit();
    EXPECT_EQ(ErrorOf([&] { exchange::ApplyStandard(fx.store, fx.rules, chosen); }),
              "Confirme ou cancele a conta em edição antes de aplicar o plano padrão.");
    EXPECT_EQ(fx.store.tblPlano.State(), store::DataSetState::Edit);
}

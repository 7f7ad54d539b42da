// Comparing a chart with a standard chart: each kind of difference, the
// accounts of other types never changed, the standard's account file and the
// lines chosen to apply.
#include <gtest/gtest.h>

#include <fstream>

#include "exchange/company_import_fixture.h"
#include "exchange/import_support.h"
#include "standard_fixture.h"
#include "store/company_settings.h"
#include "store/database.h"
#include "store/schemas.h"

using namespace orvel;
using namespace orvel::testing;
using exchange::ComparedAccount;
using exchange::DifferenceKind;
using Lines_ = std::vector<std::string>;

namespace {

// One scenario: the company's chart, the standard accounts it is compared with, and the difference
// lines expected in classification order as Lines renders them with the chart's edit mask.
struct ComparisonCase {
    const char* what;
    std::vector<Account> chart;
    std::vector<ComparedAccount> standard;
    Lines_ expected;
};

// In these cases a sixth value of 0 is an own account, left alone when the standard lacks it; 1
// and 2 are compared with the standard; 3 draws an attention line; a seventh value of 1 is an
// account hidden already.
const Account kAtivo{16, "1", "ATIVO", 'N', "D", 1};
const Account kCirculante{24, "1.1", "Circulante", 'N', "D", 1};
const Account kCaixa{32, "1.1.1", "Caixa", 'S', "D", 1};

// Copies the account with its memo fields replaced, keyed by field name such as "Funcao".
Account With(Account account, std::map<std::string, std::string> memos) {
    account.memos = std::move(memos);
    return account;
}

// The three comments line up with the chart's "Funcao", "Funcionamento" and "Observacao" memos in
// that order; an empty one counts as not given.
ComparedAccount WithComments(ComparedAccount account, std::array<std::string, 3> comments) {
    account.comments = std::move(comments);
    return account;
}

// The base standard matches kAtivo, kCirculante and kCaixa exactly, so a case differs from it only
// in what it adds or changes.
std::vector<ComparisonCase> Cases() {
    const std::vector<ComparedAccount> base = {Standard("1", "ATIVO"), Standard("1.1", "Circulante"),
                                               Standard("1.1.1", "Caixa", 'S')};
    // The extra accounts go before the base ones, so the standard is not in classification order;
    // the differences still come out sorted with parents first: giving 1.2.1 before 1.2 yields
    // "added 1.2" then "added 1.2.1".
    auto plus = [&](std::vector<ComparedAccount> more) {
        more.insert(more.end(), base.begin(), base.end());
        return more;
    };
    // An empty nature and a level of -1 in a standard account mean the value is not given, so it
    // is not compared; "Debitada.\r\n" against "Debitada." shows that trailing blanks do not count
    // as a change.
    return {
        {"the same chart", {kAtivo, kCirculante, kCaixa}, base, {}},
        {"accounts the standard adds, parents first",
         {kAtivo, kCirculante, kCaixa},
         plus({Standard("1.2.1", "Clientes", 'S'), Standard("1.2", "Realizável")}),
         {"added 1.2", "added 1.2.1"}},
        {"a regulator account changed in every column",
         {kAtivo, kCirculante, {32, "1.1.1", "Caixa", 'S', "D", 2}},
         {Standard("1", "ATIVO"), Standard("1.1", "Circulante"),
          Standard("1.1.1", "Caixa e Equivalentes", 'N', "C", 1, 4)},
         {"name 1.1.1 Nome Caixa>Caixa e Equivalentes", "nature 1.1.1 Natureza D>C", "analytic 1.1.1 Analitica S>N",
          "level 1.1.1 Nivel 3>4"}},
        {"values the standard does not give are not compared",
         {kAtivo, kCirculante, kCaixa},
         {Standard("1", "ATIVO", 'N', ""), Standard("1.1", "Circulante"), Standard("1.1.1", "Caixa", 'S', "", 1, -1)},
         {}},
        {"ANS comments: a changed text, blanks at the end aside, an empty one not given",
         {kAtivo, With(kCirculante, {{"Funcao", "Registra o caixa."}, {"Funcionamento", "Debitada.\r\n"},
                                     {"Observacao", "Nota."}}),
          kCaixa},
         {Standard("1", "ATIVO"),
          WithComments(Standard("1.1", "Circulante"), {"Registra o caixa e os bancos.", "Debitada.", ""}),
          Standard("1.1.1", "Caixa", 'S')},
         {"comment 1.1 Funcao Registra o caixa.>Registra o caixa e os bancos."}},
        {"regulator accounts the standard lacks: withdrawn unless hidden already; own accounts left alone",
         {kAtivo, kCirculante, kCaixa, {40, "1.2", "Realizável", 'N', "D", 1}, {41, "1.3", "Antiga", 'N', "D", 2, 1},
          {42, "1.4", "Minha conta", 'N', "D", 0}},
         base,
         {"withdrawn 1.2"}},
        {"an account of another type where the standard has one",
         {kAtivo, kCirculante, {32, "1.1.1", "Caixa da Filial", 'S', "D", 0}, {40, "1.2", "Bancos", 'N', "D", 3}},
         plus({Standard("1.2", "Realizável")}),
         {"attention 1.1.1 | Conta própria com a classificação da conta \"Caixa\" do plano padrão: não é alterada.",
          "attention 1.2 | Conta da Dodoza Brasil com a classificação da conta \"Realizável\" do plano padrão: não é "
          "alterada."}},
        {"an own account whose synthetic parent is withdrawn; its own sub-account is not",
         {kAtivo, kCirculante, kCaixa, {40, "1.2", "Realizável", 'N', "D", 1}, {41, "1.2.1", "Própria", 'N', "D", 0},
          {42, "1.2.1.1", "Sub-própria", 'S', "D", 5}, {43, "1.2.2", "Da ANS", 'S', "D", 1}},
         base,
         {"withdrawn 1.2",
          "attention 1.2.1 | A sintética 1.2 - Realizável foi retirada do plano padrão: esta conta própria não é "
          "alterada.",
          "withdrawn 1.2.2"}},
    };
}

}  // namespace

// Each scenario gets a fresh fixture, so no case sees another's chart.
TEST(ChartComparison, FindsEachKindOfDifferenceInClassificationOrder) {
    for (const ComparisonCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        ChartFixture fx(c.chart);
        // Classifications are shown through the chart's edit mask, which is why the lines read
        // "1.1.1" rather than "111".
        EXPECT_EQ(Lines(CompareWith(fx, c.standard), fx.store.tblPlanoClassificacao->EditMask()), c.expected);
    }
}

// The chart holds one of each kind the comparison treats specially: a memo, an own analytic
// account, a hidden account and a type 3 account; none of them yields a line when the standard is
// the same company.
TEST(ChartComparison, AChartComparedWithItselfHasNoDifferences) {
    ChartFixture fx({kAtivo, With(kCirculante, {{"Funcao", "Texto."}}), kCaixa,
                     {40, "1.2", "Realizável", 'N', "D", 2}, {41, "1.2.1", "Própria", 'S', "D", 0},
                     {42, "1.3", "Oculta", 'N', "D", 1, 1}, {43, "1.4", "Dodoza", 'N', "D", 3}});
    // The same company opened as a standard, beside the open one.
    EXPECT_TRUE(exchange::CompareWithStandardCompany(fx.store, fx.folder.str(), "MESMA", "MESMA").empty());
}

// Items are comma-separated: the quoted name second, the A or N marker third, the classification
// fourth, the nature fifth, the level eighth, and an X in the eleventh excludes the line. The
// result comes back sorted, so "1" is first although it is the second line; an empty level reads
// as 0, and accounts read this way get tipo 1.
TEST(ChartComparison, ReadsAStandardFromAnAccountFile) {
    const std::vector<std::string> lines = {
        "0,\"Caixa e Equivalentes\",A,1.1.1,C,,,3,,,",
        "0,\"ATIVO\",N,1,D,,,,,,",
        // Excluded by item 10.
        "0,\"Retirada\",A,1.1.2,D,,,3,,,X",
        // The deepest level is analytic whatever the marker; no nature given.
        "0,\"Última\",N,1.1.1.1.1.1.01.1.1.1.01.0001,,,,,,,",
    };
    // Of the four lines, the excluded one is dropped, which leaves three accounts.
    const auto accounts = exchange::ReadStandardLines(lines, store::kDefaultEmptyMask);
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[0].classificacao, "1");
    EXPECT_EQ(accounts[0].nivel, 0);
    EXPECT_EQ(accounts[1].nome, "Caixa e Equivalentes");
    EXPECT_TRUE(accounts[1].analitica);
    EXPECT_EQ(accounts[1].natureza, "C");
    EXPECT_EQ(accounts[1].nivel, 3);
    EXPECT_EQ(accounts[1].tipo, 1);
    EXPECT_TRUE(accounts[2].analitica);
    EXPECT_EQ(accounts[2].natureza, "");

    struct Bad {
        std::string line;
        std::string message;
    };
    for (const Bad& bad : std::vector<Bad>{
             {"0,\"A\",N,1,D,,,1,,", "Linha 2: a linha tem menos de 11 itens."},
             {"0,,N,1,D,,,1,,,", "Linha 2: a conta não tem nome."},
             {"0,\"A\",N,,D,,,1,,,", "Linha 2: a linha não tem classificação."},
             {"0,\"A\",N,1.1,D,,,x,,,", "Linha 2: 'x' is not a valid integer value"},
             {"0,\"A\",N,1.1.1,D,,,3,,,", "Linha 2: a classificação 1.1.1 já está na linha 1."},
             {"0,\"A\",N,1.1.1.1.1.1.01.1.1.1.01.00001,D,,,,,,",
              "Linha 2: a classificação 1.1.1.1.1.1.01.1.1.1.01.00001 não cabe na máscara do plano."},
         }) {
        std::string message;
        // If nothing is thrown, message stays empty and the comparison with the expected text
        // fails; an exception of any other type escapes and fails the test.
        try {
            exchange::ReadStandardLines({"0,\"Caixa\",A,1.1.1,D,,,3,,,", bad.line}, store::kDefaultEmptyMask);
        } catch (const exchange::ImportLineError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, bad.message);
    }
}

// 1.2 is in the chart but missing from the standard, so it is withdrawn; the standard adds a
// branch 1.3 with depth, a sibling 1.3.2 and a separate 1.4.
TEST(ChartComparison, AnAccountToAddBringsTheParentsTheStandardAddsWithIt) {
    ChartFixture fx({kAtivo, kCirculante, kCaixa, {40, "1.2", "Realizável", 'N', "D", 1}});
    const auto differences = CompareWith(
        fx, {Standard("1", "ATIVO"), Standard("1.1", "Circulante"), Standard("1.1.1", "Caixa", 'S'),
             Standard("1.3", "Novo grupo"), Standard("1.3.1", "Novo subgrupo"), Standard("1.3.1.1", "Nova", 'S'),
             Standard("1.3.2", "Irmã", 'S'), Standard("1.4", "Outro")});
    const std::string mask = fx.store.tblPlanoClassificacao->EditMask();
    ASSERT_EQ(Lines(differences, mask),
              (Lines_{"withdrawn 1.2", "added 1.3", "added 1.3.1", "added 1.3.1.1", "added 1.3.2", "added 1.4"}));
    // Ticked: 1.3.1.1 alone (and nothing else of its kind).
    const auto chosen = exchange::ChosenDifferences(differences, {false, false, false, true, false, false});
    EXPECT_EQ(Lines(chosen, mask), (Lines_{"added 1.3", "added 1.3.1", "added 1.3.1.1"}));
    // With no ticks at all, nothing is chosen.
    EXPECT_TRUE(exchange::ChosenDifferences(differences, {}).empty());
}

TEST(ChartComparison, RefusesAStandardThatCannotServe) {
    namespace ci = company_import;
    // Four standards that cannot serve: a company whose accounts are all of the default tipo 0, a
    // chart left at version 4.1, a file whose only line is excluded, and a file that does not
    // exist.
    ChartFixture fx({kAtivo, kCirculante, kCaixa});
    TempFolder base;
    // Without regulator accounts every one of the chart would look withdrawn.
    const std::string own = ci::WriteCompany(base.path(), "PROPRIA", {{"1", "ATIVO"}, {"1.1", "Caixa", true}});
    // A chart the program has not brought up to date.
    const std::string old = store::CompanyFolder(base.str(), "VELHA") + "/";
    ci::WriteChart(old, {{"1", "ATIVO", false, "D", 1}}, store::kChartVersion41);
    const std::string empty = base.str() + "/vazio.txt";
    std::ofstream(empty) << "0,\"Excluída\",A,1.1.1,D,,,3,,,X\r\n";

    EXPECT_EQ(ErrorOf([&] { exchange::CompareWithStandardCompany(fx.store, own, "PROPRIA", "DEMO"); }),
              "A empresa \"PROPRIA\" não tem contas da ANS visíveis: ela não serve de plano padrão.");
    EXPECT_EQ(ErrorOf([&] { exchange::CompareWithStandardCompany(fx.store, old, "VELHA", "DEMO"); }),
              "O arquivo de Plano de Contas da Empresa \"VELHA\" não está atualizado!\r\nAbra essa empresa para que este "
              "arquivo seja atualizado. Depois volte para a empresa \"DEMO\" para compará-la com o plano padrão.");
    EXPECT_EQ(ErrorOf([&] { exchange::CompareWithStandardFile(fx.store, empty); }),
              "O arquivo \"" + empty + "\" não tem contas para comparar.");
    EXPECT_EQ(ErrorOf([&] { exchange::CompareWithStandardFile(fx.store, base.str() + "/falta.txt"); }),
              "Não foi possível ler o arquivo \"" + base.str() + "/falta.txt\"!");
}

/*
 * Checks the batch adjustments of the chart of accounts, each run on a small chart that
 * ChartFixture builds. They cover analytic flags by level, removal of "continua na folha seguinte"
 * remarks and en dashes from memos, synthetic parent codes, deletion of accounts abroad, and the
 * group 4 renumbering at level 9. Each test runs one adjustment on the fixture's store, and on its
 * rules where the adjustment takes them. It then reads accounts back as pipe-joined rows in
 * classification order, with the classification first and the analytic flag third. Several tests
 * also check that the shared tblPlano view comes back as it was: cursor, index, filter, enabled
 * controls, hidden progress window and BatchMode off, even after a refused change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../chart/chart_fixture.h"
#include "exchange/batch_adjustments.h"
#include "store/schemas.h"

using namespace orvel;
using namespace orvel::exchange;
using orvel::testing::Account;
using orvel::testing::ChartFixture;
using orvel::testing::ErrorOf;

namespace {

// The accounts of the chart in classification order as
// "classification|name|A|...", keeping those that start with the prefix.
std::vector<std::string> RowsFrom(ChartFixture& chart, const std::string& prefix) {
    std::vector<std::string> rows;
    for (const std::string& row : chart.Rows())
        if (row.starts_with(prefix)) rows.push_back(row);
    return rows;
}

// Writes one memo through the shared tblPlano with an edit and a post, so the view is in browse
// again when this returns.
void SetText(ChartFixture& chart, const std::string& account, store::Field& field, const std::string& text) {
    chart.Select(account);
    chart.store.tblPlano.Edit();
    field.SetAsString(text);
    chart.store.tblPlano.Post();
}

// The analytic flags of the accounts below 1.1.1.1.1.1.01.
std::string Flags(ChartFixture& chart) {
    std::string flags;
    // The character after the second bar is the analytic flag. For example
    // "1.1.1.1.1.1.01.1|H|N|..." gives 'N'.
    for (const std::string& row : RowsFrom(chart, "1.1.1.1.1.1.01.")) flags += row[row.find('|', row.find('|') + 1) + 1];
    return flags;
}

TEST(AdjustAnalytics, AnAccountOfLevel9OrMoreBecomesAnalyticWhenTheNextIsNoDeeper) {
    // Levels 8, 9, 10, 10, 9, 8 under 1.1.1.1.1.1.01, then nothing.
    const std::vector<Account> accounts = {
        {1, "1", "A"}, {2, "1.1", "B"}, {3, "1.1.1", "C"}, {4, "1.1.1.1", "D"}, {5, "1.1.1.1.1", "E"},
        {6, "1.1.1.1.1.1", "F"}, {7, "1.1.1.1.1.1.01", "G"}, {8, "1.1.1.1.1.1.01.1", "H"},
        {9, "1.1.1.1.1.1.01.1.1", "I"}, {10, "1.1.1.1.1.1.01.1.1.1", "J"}, {11, "1.1.1.1.1.1.01.1.1.2", "K"},
        {12, "1.1.1.1.1.1.01.1.2", "L"}, {13, "1.1.1.1.1.1.01.2", "M"},
    };
    struct Case {
        const char* name;
        int levelFilter;
        std::string flags;  // H I J K L M
    };
    const Case cases[] = {
        {"every level shown", 12, "NNSSSN"},
        {"levels down to 9", 9, "NSNNSN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartFixture chart(accounts);
        store::DataSet& plano = chart.store.tblPlano;
        plano.SetFilter(store::ChartFilterExpression(c.levelFilter, 12, "", true));
        plano.SetFiltered(true);
        // The cursor starts on 1.1.1, named C, and must be there again afterwards.
        chart.Select("1.1.1");
        EXPECT_EQ(AdjustAnalytics(chart.store), static_cast<int>(std::count(c.flags.begin(), c.flags.end(), 'S')));
        EXPECT_EQ(chart.store.tblPlanoNome->AsString(), "C");
        plano.SetFiltered(false);
        EXPECT_EQ(Flags(chart), c.flags);
        // The maximum is the number of records the view shows: all 13, or 11 when J and K are
        // filtered out.
        EXPECT_EQ(chart.ui.Calls("progress"),
                  std::vector<std::string>{"progress: Ajustando analíticas... max=" +
                                           std::to_string(c.levelFilter == 12 ? 13 : 11)});
        EXPECT_FALSE(chart.ui.progressVisible);
        EXPECT_FALSE(plano.ControlsDisabled());
    }
}

TEST(AdjustContinua, TheRemarksLeaveTheOperationTextWithTheSpacesAroundThem) {
    ChartFixture chart({{1, "1", "A"}, {2, "1.1", "B"}, {3, "1.2", "C"}});
    store::CompanyStore& store = chart.store;
    SetText(chart, "1", *store.tblPlanoFuncionamento, "Texto (continua na folha seguinte...) fim");
    SetText(chart, "1.1", *store.tblPlanoFuncionamento,
            "Um CONTINUA NA FOLHA SEGUINTE...\r\ndois (Continua na Folha Seguinte) três continua na folha seguinte");
    SetText(chart, "1.2", *store.tblPlanoFuncao, "Fica (continua na folha seguinte)");
    chart.Select("1.2");
    // Only Funcionamento is cleaned, so 1.2's Funcao keeps its remark. The count of 2 is the two
    // accounts that changed.
    EXPECT_EQ(AdjustContinua(store), 2);
    chart.Select("1");
    EXPECT_EQ(store.tblPlanoFuncionamento->AsString(), "Texto  fim");
    chart.Select("1.1");
    // The remark goes in any case, with or without parentheses and dots, and even without
    // parentheses at the end. The spaces and line breaks around it stay.
    EXPECT_EQ(store.tblPlanoFuncionamento->AsString(), "Um \r\ndois  três ");
    chart.Select("1.2");
    EXPECT_EQ(store.tblPlanoFuncao->AsString(), "Fica (continua na folha seguinte)");
    // The maximum is the three accounts of the chart.
    EXPECT_EQ(chart.ui.Calls("progress"),
              std::vector<std::string>{"progress: Ajustando \"continua na folha seguinte\"... max=3"});
}

TEST(AdjustHyphens, EnDashesAndRemarksWithTheirLineBreaksLeaveTheMemo) {
    // A remark followed by a line break takes that break with it. "(CONTINUA NA FOLHA SEGUINTE)"
    // in mid-line, with no break after it, stays.
    EXPECT_EQ(CleanHyphensAndRemarks("a \u2013 b\r\nCONTINUA NA FOLHA SEGUINTE\r\nc (continua na folha seguinte...)\nd "
                                     "(CONTINUA NA FOLHA SEGUINTE) e"),
              "a - b\r\nc d (CONTINUA NA FOLHA SEGUINTE) e");

    ChartFixture chart({{1, "1", "A"}});
    store::CompanyStore& store = chart.store;
    SetText(chart, "1", *store.tblPlanoObservacao2, "x \u2013 y");
    AdjustHyphens(*store.tblPlanoObservacao2);
    // A record in browse is edited and posted, and ends in browse again.
    EXPECT_EQ(store.tblPlano.State(), store::DataSetState::Browse);
    EXPECT_EQ(store.tblPlanoObservacao2->AsString(), "x - y");
    // A record being edited stays in edit, for the person to confirm.
    store.tblPlano.Edit();
    store.tblPlanoObservacao2->SetAsString("CONTINUA NA FOLHA SEGUINTE\r\nz");
    AdjustHyphens(*store.tblPlanoObservacao2);
    EXPECT_EQ(store.tblPlano.State(), store::DataSetState::Edit);
    EXPECT_EQ(store.tblPlanoObservacao2->AsString(), "z");
}

TEST(AdjustSynthetics, EachAccountGetsTheNearestExistingAccountAbove) {
    struct Case {
        const char* name;
        std::vector<Account> others;
        std::string parent;
    };
    const Case cases[] = {
        {"its parent", {{2, "1.2.3.4.5", "E"}, {3, "1.2.3.4.5.6", "P"}, {4, "1.2.3.4.5.9", "V"}}, "123456"},
        {"the empty value of level 6", {{2, "1.2.3.4.5", "E"}, {4, "1.2.3.4.5.9", "V"}}, "123459"},
        {"the level above that", {{2, "1.2.3.4.5", "E"}}, "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Account> accounts = c.others;
        accounts.push_back({9, "1.2.3.4.5.6.01", "Conta", 'S'});
        accounts.push_back({1, "1", "Raiz"});
        ChartFixture chart(accounts);
        chart.Select("1.2.3.4.5");
        // The log is cleared after setup, so the final empty-log check covers both adjustment
        // runs.
        chart.ui.log.clear();
        AdjustSynthetics(chart.store);
        chart.Select("1.2.3.4.5.6.01");
        EXPECT_EQ(chart.store.tblPlanoSintetica->AsString(), c.parent);
        // A first-level account has none (the fixture gave it itself).
        chart.Select("1");
        EXPECT_TRUE(chart.store.tblPlanoSintetica->IsNull());
        // A second run finds nothing left to change and keeps the cursor where it was.
        EXPECT_EQ(AdjustSynthetics(chart.store), 0);
        EXPECT_EQ(chart.store.tblPlanoNome->AsString(), "Raiz");
        EXPECT_TRUE(chart.ui.log.empty());  // no progress window
    }
}

TEST(DeleteExterior, AccountsAbroadGoWithTheirSubAccountsWithoutQuestions) {
    ChartFixture chart({
        {1, "1", "Ativo"},
        {2, "1.1", "Operações com o exterior"},
        {3, "1.1.1", "Bancos"},
        {4, "1.1.2", "Caixa", 'S'},
        {5, "1.2", "Estoques"},
        {6, "2", "SUCURSAIS NO EXTERIOR"},
        {7, "2.1", "Filial", 'S'},
    });
    chart.Select("1.2");
    // "exterior" matches in any case: 1.1 and 2 go with their three sub-accounts, five in all.
    // 1.2, where the cursor is, survives.
    EXPECT_EQ(DeleteExterior(chart.store, chart.rules), 5);
    EXPECT_EQ(RowsFrom(chart, ""), (std::vector<std::string>{"1|Ativo|N|D|1|1|0", "1.2|Estoques|N|D|12|2|0"}));
    EXPECT_EQ(chart.store.tblPlanoNome->AsString(), "Estoques");
    EXPECT_TRUE(chart.ui.Calls("ask").empty());
    // The maximum is all seven accounts.
    EXPECT_EQ(chart.ui.Calls("progress"), std::vector<std::string>{"progress: Ajustando \"exterior\"... max=7"});
    EXPECT_FALSE(chart.rules.BatchMode);
}

std::vector<Account> GroupFour() {
    // In the 09 branch the level 9 accounts .3 and .4 are renumbered to .1 and .2. The 08 branch
    // and group 5 are left alone.
    return {
        {1, "3", "Receitas"},
        {2, "4.1.1.1.1.1.09.1", "Intercâmbio"},
        {3, "4.1.1.1.1.1.09.1.3", "Intercâmbio eventual"},
        {4, "4.1.1.1.1.1.09.1.4", "Outros do Intercâmbio"},
        {5, "4.1.1.1.1.1.09.1.4.1", "Outros do intercâmbio a receber", 'S'},
        {6, "4.1.1.1.1.1.08.1.4", "Outros do Intercâmbio"},
        {7, "5.1.1.1.1.1.09.1.4", "Fora do grupo"},
    };
}

TEST(AdjustLevel7, Group4RenumbersLevel9AndDropsTheIntercambioFromTheNames) {
    for (const char* index : {store::kIndexClassificacao, store::kIndexNome}) {
        SCOPED_TRACE(index);
        ChartFixture chart(GroupFour());
        chart.store.tblPlano.SetIndexName(index);
        ASSERT_TRUE(chart.store.tblPlano.Locate("Classificacao", store::Value{std::string("3")}));
        // Two accounts are renumbered. Only "Outros do Intercâmbio" loses words, becoming
        // "Outros", and the child under it follows with its Sintetica set to 4111110912.
        EXPECT_EQ(AdjustLevel7(chart.store, chart.rules), 2);
        EXPECT_EQ(chart.store.tblPlano.IndexName(), index);
        EXPECT_EQ(chart.store.tblPlanoNome->AsString(), "Receitas");
        EXPECT_FALSE(chart.rules.BatchMode);
        chart.store.tblPlano.SetIndexName(store::kIndexClassificacao);
        // (The fixture gives a synthetic account its own classification as
        // Sintetica, which a change of classification leaves alone.)
        EXPECT_EQ(RowsFrom(chart, "4"), (std::vector<std::string>{
                                            "4.1.1.1.1.1.08.1.4|Outros do Intercâmbio|N|D|4111110814|9|0",
                                            "4.1.1.1.1.1.09.1|Intercâmbio|N|D|411111091|8|0",
                                            "4.1.1.1.1.1.09.1.1|Intercâmbio eventual|N|D|4111110913|9|0",
                                            "4.1.1.1.1.1.09.1.2|Outros|N|D|4111110914|9|0",
                                            "4.1.1.1.1.1.09.1.2.1|Outros do intercâmbio a receber|S|D|4111110912|10|0",
                                        }));
        EXPECT_TRUE(chart.Exists("5.1.1.1.1.1.09.1.4"));
    }
}

TEST(AdjustLevel7, AnAccountTheRulesRefuseEndsTheWalkWithEverythingPutBack) {
    // The second account to renumber is the regulator's.
    std::vector<Account> accounts = GroupFour();
    // accounts[3] is 4.1.1.1.1.1.09.1.4, the second account in the walk, so the rules refuse it
    // after .3 has already become .1.
    accounts[3].tipo = 1;
    ChartFixture chart(accounts);
    store::DataSet& plano = chart.store.tblPlano;
    plano.SetIndexName(store::kIndexNome);
    ASSERT_TRUE(plano.Locate("Classificacao", store::Value{std::string("3")}));
    chart.ui.log.clear();
    // Only a non-empty message is required. What follows checks that every piece of view state is
    // back even though the walk ended with an error.
    EXPECT_NE(ErrorOf([&] { AdjustLevel7(chart.store, chart.rules); }), "");
    EXPECT_EQ(plano.State(), store::DataSetState::Browse);
    EXPECT_EQ(plano.IndexName(), store::kIndexNome);
    EXPECT_EQ(chart.store.tblPlanoNome->AsString(), "Receitas");
    EXPECT_FALSE(plano.ControlsDisabled());
    EXPECT_FALSE(chart.ui.progressVisible);
    EXPECT_FALSE(chart.rules.BatchMode);
    // The change before the refused one stays.
    EXPECT_TRUE(chart.Exists("4.1.1.1.1.1.09.1.1"));
    EXPECT_TRUE(chart.Exists("4.1.1.1.1.1.09.1.4"));
}

}  // namespace

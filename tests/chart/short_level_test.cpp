// A classification typed with fewer digits than its last level's width
// (1.1.1.1.1.1.1 under a two-digit level 7, as the editor hands it over once
// the trailing blank is dropped) is stored as the grid shows it, so the rules
// that compare, look up and filter classifications see one account, not a
// second one or another account's group.
#include <gtest/gtest.h>

#include <memory>

#include "chart_fixture.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

// The stored digits 11111110 begin with the short entry's typed digits 1111111, so comparing the
// unpadded form would mix this group with the short entry's.
const std::vector<Account> kChart = {
    {16, "1", "ATIVO"},
    {24, "1.1", "Nível 2"},
    {32, "1.1.1", "Nível 3"},
    {49, "1.1.1.1", "Nível 4"},
    {57, "1.1.1.1.1", "Nível 5"},
    {65, "1.1.1.1.1.1", "Nível 6"},
    // Another group, whose classification begins with the short one's digits.
    {73, "1.1.1.1.1.1.10", "Outra"},
    {81, "1.1.1.1.1.1.10.1", "Filha da outra", 'S'},
};

// Inserts and posts in one step. A refused classification throws out of Type before the name is
// set or anything is posted.
void Enter(ChartFixture& fx, const std::string& typed, const std::string& name) {
    fx.store.tblPlano.Insert();
    fx.Type(typed);
    fx.store.tblPlanoNome->SetAsString(name);
    fx.store.tblPlano.Post();
}

// The chart with "Curta" typed short and a sub-account under it.
std::unique_ptr<ChartFixture> ChartWithAShortLevel(bool fillMissingSynthetics = false) {
    // The switch is set before either entry, so the sub-account's entry sees it.
    auto fx = std::make_unique<ChartFixture>(kChart);
    fx->host.fillMissingSynthetics = fillMissingSynthetics;
    Enter(*fx, "1.1.1.1.1.1.1", "Curta");
    // The sub-account is typed with the padded 01, so finding its parent depends on the short
    // entry having been stored padded.
    Enter(*fx, "1.1.1.1.1.1.01.1", "Filha da curta");
    return fx;
}

// Every account as "classification name status", in classification order.
std::vector<std::string> Accounts(ChartFixture& fx) {
    std::vector<std::string> all;
    store::DataSet& plano = fx.store.tblPlano;
    // Walks from First to Eof, leaving the cursor past the last record. DisplayText gives the
    // dotted form.
    for (plano.First(); !plano.Eof(); plano.Next())
        all.push_back(fx.store.tblPlanoClassificacao->DisplayText() + " " + fx.store.tblPlanoNome->AsString() + " " +
                      fx.store.tblPlanoStatus->AsString());
    return all;
}

// The level-6 chain, all with status 0, that begins every expected list.
const std::vector<std::string> kUpToLevel6 = {"1 ATIVO 0",         "1.1 Nível 2 0",         "1.1.1 Nível 3 0",
                                              "1.1.1.1 Nível 4 0", "1.1.1.1.1 Nível 5 0", "1.1.1.1.1.1 Nível 6 0"};

// The rows are taken by value, so the shared constant is never changed.
std::vector<std::string> With(std::vector<std::string> rows, const std::vector<std::string>& more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

}  // namespace

TEST(ShortLevel, IsStoredAsTheGridShowsItAndIsOneAccountForEveryRule) {
    {
        SCOPED_TRACE("stored padded, and typed again in full it is refused");
        auto fx = ChartWithAShortLevel();
        fx->Select("1.1.1.1.1.1.01");
        // The short entry is stored padded as 11111101.
        EXPECT_EQ(fx->store.tblPlanoClassificacao->AsString(), "11111101");
        EXPECT_EQ(fx->store.tblPlanoNome->AsString(), "Curta");
        fx->store.tblPlano.Insert();
        // Typing the full form in a new record hits the duplicate check.
        EXPECT_EQ(ErrorOf([&] { fx->Type("1.1.1.1.1.1.01"); }), "A classificação 1.1.1.1.1.1.01 já existe!");
        fx->store.tblPlano.Cancel();
    }
    {
        SCOPED_TRACE("its sub-account finds it as its parent: no second synthetic is created");
        auto fx = ChartWithAShortLevel(true);
        // With filling on, posting the sub-account adds no synthetic for the short form, so the
        // chart holds exactly ten accounts.
        EXPECT_EQ(Accounts(*fx), With(kUpToLevel6, {"1.1.1.1.1.1.01 Curta 0", "1.1.1.1.1.1.01.1 Filha da curta 0",
                                                    "1.1.1.1.1.1.10 Outra 0", "1.1.1.1.1.1.10.1 Filha da outra 0"}));
        fx->Select("1.1.1.1.1.1.01.1");
        // The child's Sintetica points to the padded parent.
        EXPECT_EQ(fx->store.tblPlanoSintetica->AsString(), "11111101");
    }
    {
        SCOPED_TRACE("deleting it leaves the other group alone");
        auto fx = ChartWithAShortLevel();
        fx->Select("1.1.1.1.1.1.01");
        fx->store.tblPlano.Delete();
        // A single confirmation covers the synthetic and all its sub-accounts, and only those two
        // rows go.
        EXPECT_EQ(fx->ui.Calls("ask"), (std::vector<std::string>{"ask: Você deseja excluir definitivamente a conta "
                                                                 "sintética \"1.1.1.1.1.1.01 - Curta\" e todas as suas "
                                                                 "sub-contas?"}));
        EXPECT_EQ(Accounts(*fx), With(kUpToLevel6, {"1.1.1.1.1.1.10 Outra 0", "1.1.1.1.1.1.10.1 Filha da outra 0"}));
    }
    {
        SCOPED_TRACE("moving it takes its own group only");
        auto fx = ChartWithAShortLevel();
        fx->Select("1.1.1.1.1.1.01");
        fx->store.tblPlano.Edit();
        fx->Type("1.1.1.1.1.1.02");
        fx->store.tblPlano.Post();
        // The short entry and its child move to 02, and the 10 group keeps its place.
        EXPECT_EQ(Accounts(*fx), With(kUpToLevel6, {"1.1.1.1.1.1.02 Curta 0", "1.1.1.1.1.1.02.1 Filha da curta 0",
                                                    "1.1.1.1.1.1.10 Outra 0", "1.1.1.1.1.1.10.1 Filha da outra 0"}));
    }
    {
        SCOPED_TRACE("hiding it hides its own group only");
        auto fx = ChartWithAShortLevel();
        fx->Select("1.1.1.1.1.1.01");
        fx->rules.actOcultarExecute();
        // Only the short entry and its child get status 1.
        EXPECT_EQ(Accounts(*fx), With(kUpToLevel6, {"1.1.1.1.1.1.01 Curta 1", "1.1.1.1.1.1.01.1 Filha da curta 1",
                                                    "1.1.1.1.1.1.10 Outra 0", "1.1.1.1.1.1.10.1 Filha da outra 0"}));
    }
}

// Account entry and validation: codes, defaults, the classification and name
// rules, missing synthetic accounts, the synthetic parent and the move of a
// synthetic account's sub-accounts.
#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "util/errors.h"

using namespace orvel;
using namespace orvel::testing;
using store::DataSetState;

namespace {

// Twelve accounts with codes from 16 to 123, and 'S' marks an analytic account. The optional
// trailing number is the Tipo. Tipos 1 and 2 are protected unless the ANS switch is on, and Tipo 3
// stays protected even with the switch on.
const std::vector<Account> kChart = {
    // Codigo  Classificação   Nome                     Analítica  Natureza  Tipo
    {16, "1",       "ATIVO",                  'N', "D"},
    {24, "1.1",     "Ativo Circulante",       'N', "D"},
    {32, "1.2",     "Ativo Não Circulante",   'N', "D"},
    {49, "1.2.1",   "Investimentos",          'N', "D"},
    {57, "1.2.1.1", "Participações",          'S', "D"},
    {65, "1.2.2",   "Imobilizado",            'S', "D"},
    {73, "1.3",     "Compensação",            'N', "D"},
    {81, "1.3.1",   "Bens de Terceiros",      'S', "D"},
    {99, "2",       "PASSIVO",                'N', "C"},
    {107, "2.1",    "Passivo Circulante",     'N', "C", 1},
    {115, "2.1.1",  "Provisões Técnicas",     'S', "C", 2},
    {123, "3",      "RECEITAS",               'N', "C", 3},
};

// Starts an insert, types the classification through the fixture and sets the name. The record is
// left unposted, so each test decides whether to Post or Cancel.
void Insert(ChartFixture& fx, const std::string& classification, const std::string& name = "Conta nova") {
    fx.store.tblPlano.Insert();
    fx.Type(classification);
    fx.store.tblPlanoNome->SetAsString(name);
}

}  // namespace

// An empty chart starts at 16, and NextCodigo fed its own result gives 24, 32, 49 and 57, so the
// step between codes is not fixed.
TEST(NextCodigo, FollowsTheCheckDigitOfTheNextStem) {
    ChartFixture empty({});
    empty.store.tblPlano.Insert();
    EXPECT_EQ(empty.store.tblPlanoCodigo->AsInteger(), 16);
    std::vector<int> codes;
    // The loop body is empty: the increment stores each NextCodigo result in code and appends it,
    // stopping once four are collected.
    for (int code = 16; codes.size() < 4; codes.push_back(code = empty.rules.NextCodigo(code))) {
    }
    EXPECT_EQ(codes, (std::vector<int>{24, 32, 49, 57}));

    // The codes are entered as 16, 32 and 24, yet the insert gets 49. A new record takes the code
    // after the highest code in use, not after the last one entered.
    ChartFixture upTo32({{16, "1", "ATIVO"}, {32, "1.1", "Circulante"}, {24, "2", "PASSIVO", 'N', "C"}});
    upTo32.store.tblPlano.Insert();
    EXPECT_EQ(upTo32.store.tblPlanoCodigo->AsInteger(), 49);
}

// The selected account is protected, and Insert must clear that flag because the new record is not
// a protected account. Code 131 follows 123, the highest code in kChart.
TEST(AccountEntry, NewRecordTakesItsDefaultsAndIsNotProtected) {
    ChartFixture fx(kChart);
    fx.Select("2.1");  // an ANS account
    EXPECT_TRUE(fx.host.editProtected);
    fx.store.tblPlano.Insert();
    EXPECT_EQ(fx.store.tblPlanoCodigo->AsInteger(), 131);
    EXPECT_EQ(fx.store.tblPlanoTipo->AsInteger(), 0);
    EXPECT_TRUE(fx.store.tblPlanoClassificacao->IsNull());
    EXPECT_EQ(fx.rules.StartOfEditClassification(), "");
    EXPECT_FALSE(fx.host.editProtected);
    EXPECT_EQ(fx.host.calls, (std::vector<std::string>{"ShowRecordPageForInsert"}));
}

// First digits 2 and 3 give credit, and every other tested first digit gives debit. A first-level
// account is always level 1 and synthetic.
TEST(AccountEntry, FirstLevelNatureComesFromTheFirstDigit) {
    ChartFixture fx({});
    const struct {
        const char* classification;
        const char* nature;
    } cases[] = {{"1", "D"}, {"2", "C"}, {"3", "C"}, {"4", "D"}, {"5", "D"}, {"9", "D"}};
    for (const auto& c : cases) {
        Insert(fx, c.classification);
        EXPECT_EQ(fx.store.tblPlanoNatureza->AsString(), c.nature) << c.classification;
        EXPECT_EQ(fx.store.tblPlanoNivel->AsInteger(), 1);
        EXPECT_FALSE(fx.store.tblPlanoAnalitica->AsBoolean());
        // Cancelling between cases lets one fixture serve all six inserts without any of them
        // being stored.
        fx.store.tblPlano.Cancel();
    }
}

TEST(AccountEntry, NatureComesFromTheParentOnInsertOnly) {
    ChartFixture fx(kChart);
    // "2.2" takes its credit nature from its parent "2" as soon as the classification is typed.
    Insert(fx, "2.2");
    EXPECT_EQ(fx.store.tblPlanoNatureza->AsString(), "C");
    fx.store.tblPlano.Post();
    EXPECT_EQ(fx.Current(), "2.2|Conta nova|N|C|2|2|0");

    fx.Select("1.2.2");  // analytic, debit: moved under a credit group keeps its nature
    fx.store.tblPlano.Edit();
    fx.Type("2.2.1");
    fx.store.tblPlano.Post();
    EXPECT_EQ(fx.Current(), "2.2.1|Imobilizado|S|D|12|3|0");
}

TEST(AccountEntry, LevelAndAnalyticFlagFollowTheClassification) {
    // A chain down to level 11 of the default mask.
    std::vector<Account> chain;
    std::string masked;
    // Each piece's width follows the default mask for levels 1 to 11, and a two-digit piece marks
    // a two-digit level.
    const char* pieces[] = {"1", "1", "1", "1", "1", "1", "01", "1", "1", "1", "01"};
    int code = 16;
    for (const char* piece : pieces) {
        masked += (masked.empty() ? "" : ".") + std::string(piece);
        chain.push_back({code++, masked, "Nível " + std::to_string(chain.size() + 1)});
    }
    // Codes here just count up by one from 16. The last entry is a twelfth-level analytic account
    // with a four-digit piece.
    chain.push_back({code++, masked + ".0001", "Analítica de último nível", 'S'});
    ChartFixture fx(chain);

    // Level 12 is the mask's deepest level, so the rules set the analytic flag themselves when the
    // classification is typed.
    Insert(fx, masked + ".0002");  // the mask's deepest level: analytic
    EXPECT_EQ(fx.store.tblPlanoNivel->AsInteger(), 12);
    EXPECT_TRUE(fx.store.tblPlanoAnalitica->AsBoolean());
    fx.store.tblPlano.Cancel();

    fx.Select(masked + ".0001");  // up one level: synthetic
    fx.store.tblPlano.Edit();
    // Typing an eleven-level classification on the analytic account drops it to level 11 and
    // clears the flag. Level and analytic flag are recomputed from each typed value.
    fx.Type("1.1.1.1.1.1.01.1.1.1.02");
    EXPECT_EQ(fx.store.tblPlanoNivel->AsInteger(), 11);
    EXPECT_FALSE(fx.store.tblPlanoAnalitica->AsBoolean());
    fx.store.tblPlano.Cancel();

    fx.Select("1.1.1");  // a synthetic account keeps its level
    fx.store.tblPlano.Edit();
    std::string message;
    try {
        // A level-3 synthetic given a four-level classification makes the validation throw.
        fx.Type("1.1.2.1");
    } catch (const EValidateError& e) {
        message = e.what();
    }
    EXPECT_EQ(message,
              "Você não pode alterar o NÍVEL dessa conta!\r\n"
              "Exclua esta conta definitivamente e inclua uma nova conta com a classificação desejada.");
    // The field keeps its previous stored form, digits without dots. The dataset stays in Edit, so
    // the user can type again.
    EXPECT_EQ(fx.store.tblPlanoClassificacao->AsString(), "111");
    EXPECT_EQ(fx.store.tblPlano.State(), DataSetState::Edit);
}

TEST(ClassificationRules, RefusesATakenClassificationButNotTheAccountsOwn) {
    ChartFixture fx(kChart);
    Insert(fx, "1.1.1");
    // The message shows the dotted form, while the field keeps the "111" typed before.
    EXPECT_EQ(ErrorOf([&] { fx.Type("1.2"); }), "A classificação 1.2 já existe!");
    EXPECT_EQ(fx.store.tblPlanoClassificacao->AsString(), "111");
    fx.store.tblPlano.Cancel();

    fx.Select("1.2.2");
    fx.store.tblPlano.Edit();
    EXPECT_EQ(ErrorOf([&] { fx.Type("1.2.1"); }), "A classificação 1.2.1 já existe!");
    EXPECT_EQ(ErrorOf([&] { fx.Type("1.2.3"); }), "");
    // Typing the account's own classification again is not a duplicate, so the existence check
    // must skip the record being edited.
    EXPECT_EQ(ErrorOf([&] { fx.Type("1.2.2"); }), "");  // back to its own
}

// Neither "9" nor anything under it exists. Both a two-level and a four-level classification are
// refused whether the fill switch is on or off, because filling only adds levels under an ancestor
// that exists.
TEST(ClassificationRules, RefusesAClassificationWithoutAnyAncestor) {
    for (bool fill : {false, true}) {
        ChartFixture fx(kChart);
        fx.host.fillMissingSynthetics = fill;
        Insert(fx, "1.1.1");
        EXPECT_EQ(ErrorOf([&] { fx.Type("9.1"); }),
                  "Não foi encontrada nenhuma conta sintética correspondente à classificação informada!");
        EXPECT_EQ(ErrorOf([&] { fx.Type("9.1.1.1"); }),
                  "Não foi encontrada nenhuma conta sintética correspondente à classificação informada!");
        EXPECT_EQ(fx.store.tblPlanoClassificacao->AsString(), "111");
        // The refused typing creates no account, even with the switch on.
        EXPECT_FALSE(fx.Exists("9.1"));
    }
}

TEST(MissingSynthetics, AreCreatedUnderTheSwitchNamedAndNaturedLikeTheNearestAncestor) {
    // The name is longer than the 50 characters that a created synthetic keeps.
    const std::string longName = "Ativo Circulante Disponível e Realizável a Curto Prazo";  // 54 characters
    ChartFixture fx({{16, "1", "ATIVO"}, {24, "1.1", longName}});
    fx.host.fillMissingSynthetics = true;
    Insert(fx, "1.1.1.1.1");
    // The new record gets 32 at Insert, before any synthetic is created.
    EXPECT_EQ(fx.store.tblPlanoCodigo->AsInteger(), 32);
    EXPECT_EQ(fx.store.tblPlanoNatureza->AsString(), "D");
    fx.store.tblPlano.Post();
    // Created topmost first, with the codes after the new record's.
    EXPECT_EQ(fx.CodigoOf("1.1.1"), 49);
    EXPECT_EQ(fx.CodigoOf("1.1.1.1"), 57);
    // Created synthetics copy the nearest ancestor's name, cut to 50 characters, and its debit
    // nature, while each one's level follows its own classification.
    const std::string cut = "Ativo Circulante Disponível e Realizável a Curto P";  // 50 characters
    EXPECT_EQ(fx.Rows(), (std::vector<std::string>{
                             "1|ATIVO|N|D|1|1|0",
                             "1.1|" + longName + "|N|D|11|2|0",
                             "1.1.1|" + cut + "|N|D|111|3|0",
                             "1.1.1.1|" + cut + "|N|D|1111|4|0",
                             "1.1.1.1.1|Conta nova|N|D|1111|5|0",
                         }));
}

TEST(MissingSynthetics, AreNotCreatedWithTheSwitchOffAndStayAfterACancel) {
    ChartFixture off({{16, "1", "ATIVO"}, {24, "1.1", "Circulante"}});
    Insert(off, "1.1.1.1");
    // With the switch off, a record whose parent level 1.1.1 is missing can still be posted, and
    // nothing fills the gap.
    off.store.tblPlano.Post();
    EXPECT_FALSE(off.Exists("1.1.1"));
    EXPECT_EQ(off.Current(), "1.1.1.1|Conta nova|N|D|11|4|0");

    ChartFixture on({{16, "1", "ATIVO"}, {24, "1.1", "Circulante"}});
    on.host.fillMissingSynthetics = true;
    Insert(on, "1.1.1.1");
    // Synthetics are created while typing, not at Post, so cancelling the insert drops only the
    // new record.
    on.store.tblPlano.Cancel();
    EXPECT_TRUE(on.Exists("1.1.1"));
    EXPECT_FALSE(on.Exists("1.1.1.1"));
}

TEST(MissingSynthetics, TakeCodesAfterTheHighestInUse) {
    ChartFixture fx({
        {16, "1", "ATIVO"},
        {24, "1.1", "Circulante"},
        {32, "1.1.1", "Disponível"},
        {49, "1.1.1.1", "Caixa", 'S'},
        {57, "2", "PASSIVO", 'N', "C"},
        {65, "2.1", "Circulante", 'N', "C"},
    });
    fx.host.fillMissingSynthetics = true;
    // An edited account's own code is an old one: 57 after 49 is taken.
    fx.Select("1.1.1.1");
    fx.store.tblPlano.Edit();
    fx.Type("2.1.5.1");
    fx.store.tblPlano.Post();
    EXPECT_EQ(fx.CodigoOf("2.1.5"), 73);
    EXPECT_EQ(fx.CodigoOf("2.1.5.1"), 49);

    // Re-typing during one insert creates more accounts after those of the
    // first entry.
    Insert(fx, "1.1.2.1");
    // 81 follows 73, the code just given to 2.1.5.
    EXPECT_EQ(fx.store.tblPlanoCodigo->AsInteger(), 81);
    // Typing again creates 1.1.3 with 107, after the 99 given to 1.1.2. The 1.1.2 created for the
    // first value is not removed.
    fx.Type("1.1.3.1");
    fx.store.tblPlano.Post();
    EXPECT_EQ(fx.CodigoOf("1.1.2"), 99);
    EXPECT_EQ(fx.CodigoOf("1.1.3"), 107);
    EXPECT_EQ(fx.CodigoOf("1.1.3.1"), 81);
}

TEST(Protection, ClassificationAndNameOfAnsAndDodozaAccounts) {
    const struct {
        const char* account;
        const char* typed;
        bool ansSwitch;
        bool protectedForEditing;
        const char* classificationError;
        const char* nameError;
    } cases[] = {
        {"1.2.2", "1.2.9", false, false, "", ""},
        {"2.1", "2.5", false, true, "Não é permitido alterar a Classificação de contas definidas pela ANS!",
         "Não é permitido alterar o Nome de contas definidas pela ANS!"},
        {"2.1.1", "2.1.9", false, true, "Não é permitido alterar a Classificação de contas definidas pela ANS!",
         "Não é permitido alterar o Nome de contas definidas pela ANS!"},
        {"2.1", "2.5", true, false, "", ""},
        {"2.1.1", "2.1.9", true, false, "", ""},
        {"3", "4", false, true, "Não é permitido alterar a Classificação de contas definidas pela Dodoza do Brasil!",
         "Não é permitido alterar o Nome de contas definidas pela Dodoza do Brasil!"},
        {"3", "4", true, true, "Não é permitido alterar a Classificação de contas definidas pela Dodoza do Brasil!",
         "Não é permitido alterar o Nome de contas definidas pela Dodoza do Brasil!"},
    };
    // Each case builds a fresh fixture, so a switch set in one case can't carry into the next.
    for (const auto& c : cases) {
        ChartFixture fx(kChart);
        fx.Select(c.account);
        fx.host.ansChangesAllowed = c.ansSwitch;
        // The action applies host.ansChangesAllowed: both the selected account's protection and
        // whether the ANS comments are editable follow it.
        fx.rules.actPermitirAlterarAnsExecute();
        EXPECT_EQ(fx.host.editProtected, c.protectedForEditing) << c.account;
        EXPECT_EQ(fx.host.ansCommentsEditable, c.ansSwitch);
        fx.store.tblPlano.Edit();
        EXPECT_EQ(ErrorOf([&] { fx.Type(c.typed); }), c.classificationError) << c.account << " " << c.ansSwitch;
        // A protected account refuses both a new classification and a new name. The Tipo 0
        // account, and the ANS accounts with the switch on, accept both.
        EXPECT_EQ(ErrorOf([&] { fx.store.tblPlanoNome->SetAsString("Outro nome"); }), c.nameError);
        fx.store.tblPlano.Cancel();
    }
}

TEST(SyntheticParent, IsTheNearestExistingLevelAbove) {
    ChartFixture fx({
        {16, "1", "ATIVO"},
        {24, "1.2", "Grupo"},
        {32, "1.2.3", "Subgrupo"},
        {49, "1.2.3.4", "Conta"},
        {57, "1.2.3.4.5", "Subconta"},
        {65, "1.2.3.4.5.9", "Outros"},
        {73, "1.2.3.4.5.9.01", "Outros valores", 'S'},
    });
    const struct {
        const char* classification;
        const char* sintetica;
    } cases[] = {
        {"2", ""},
        {"1.3", "1"},
        {"1.2.3.4.5.1", "12345"},
        {"1.2.3.4.5.6.01", "123459"},  // level 6 skipped: the empty value of level 6 is 9
        {"1.2.3.4.5.9.02", "123459"},
    };
    // Each case is posted and stays in the chart, so later cases see the earlier ones. "2" has no
    // account above it and gets an empty Sintetica, and "1.3" finds only "1".
    for (const auto& c : cases) {
        Insert(fx, c.classification);
        fx.store.tblPlano.Post();
        EXPECT_EQ(fx.store.tblPlanoSintetica->AsString(), c.sintetica) << c.classification;
    }
    // Without a new classification an empty Sintetica is not filled.
    fx.Select("1.2.3.4.5.9.01");
    fx.store.tblPlano.Edit();
    // Clearing it, then editing only the name, shows that Sintetica is filled only when a
    // classification is typed.
    fx.store.tblPlanoSintetica->Clear();
    fx.store.tblPlano.Post();
    fx.store.tblPlano.Edit();
    fx.store.tblPlanoNome->SetAsString("Outros valores a receber");
    fx.store.tblPlano.Post();
    EXPECT_EQ(fx.store.tblPlanoSintetica->AsString(), "");
    // A Sintetica typed by the user is kept.
    Insert(fx, "1.2.3.4.6");
    fx.store.tblPlanoSintetica->SetAsString("1");
    fx.store.tblPlano.Post();
    EXPECT_EQ(fx.store.tblPlanoSintetica->AsString(), "1");
}

TEST(SubAccountMove, CarriesTheGroupToTheNewClassification) {
    ChartFixture fx(kChart);
    fx.Select("1.2");
    fx.store.tblPlano.Edit();
    fx.Type("1.5");
    fx.store.tblPlano.Post();
    EXPECT_EQ(fx.Current(), "1.5|Ativo Não Circulante|N|D|12|2|0");
    EXPECT_EQ(fx.ui.Calls("progress"),
              (std::vector<std::string>{"progress: Adequando as sub-contas max=3 caption=Classificação de conta sintética alterada"}));
    EXPECT_FALSE(fx.ui.progressVisible);
    // The bar reached 3 and was hidden again. Both the clone's filter and the connection's
    // transaction are closed after the move.
    EXPECT_EQ(fx.ui.progressPosition, 3);
    EXPECT_FALSE(fx.store.tblPlanoClone.Filtered());
    EXPECT_FALSE(fx.store.conMaster.InTransaction());
    // Rows 0 and 1 are 1 and 1.1. Rows 2 to 7 show the moved group sorted after 1.3, with each
    // sub-account's classification rewritten from 1.2 to 1.5.
    const auto rows = fx.Rows();
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 2, rows.begin() + 7),
              (std::vector<std::string>{
                  "1.3|Compensação|N|D|13|2|0",
                  "1.3.1|Bens de Terceiros|S|D|13|3|0",
                  "1.5|Ativo Não Circulante|N|D|12|2|0",
                  "1.5.1|Investimentos|N|D|151|3|0",
                  "1.5.1.1|Participações|S|D|15|4|0",
              }));
    EXPECT_EQ(rows[7], "1.5.2|Imobilizado|S|D|15|3|0");
}

TEST(SubAccountMove, ShowsNoProgressInBatchMode) {
    ChartFixture fx(kChart);
    fx.rules.BatchMode = true;
    fx.Select("1.2");
    fx.store.tblPlano.Edit();
    fx.Type("1.5");
    fx.store.tblPlano.Post();
    EXPECT_TRUE(fx.Exists("1.5.2"));
    // In BatchMode the move still happens, but no progress call reaches the UI.
    EXPECT_TRUE(fx.ui.Calls("progress").empty());
}

TEST(SubAccountMove, LandsCompletelyOrNotAtAll) {
    struct Case {
        const char* what;
        std::function<void(ChartFixture&)> spoil;
        const char* error;
    } cases[] = {
        {"a sub-account refused half-way",
         [](ChartFixture& fx) {
             // The counter lives in a shared_ptr, so every copy of the hook lambda counts the same
             // posts. The second clone post throws after one sub-account has been written.
             auto posts = std::make_shared<int>(0);
             fx.store.tblPlanoClone.AfterPost = [posts](store::DataSet&) {
                 if (++*posts == 2) throw Error("Falha de gravação");
             };
         },
         "Falha de gravação"},
        {"the account itself refused after its sub-accounts moved",
         [](ChartFixture& fx) { fx.store.tblPlanoNome->Clear(); }, "Field 'Nome' must have a value"},
    };
    for (const auto& c : cases) {
        ChartFixture fx(kChart);
        const auto before = fx.Rows();
        fx.Select("1.2");
        fx.store.tblPlano.Edit();
        fx.Type("1.5");
        // The spoiling runs after typing, so both the sub-account move and the failure happen
        // inside Post.
        c.spoil(fx);
        EXPECT_EQ(ErrorOf([&] { fx.store.tblPlano.Post(); }), c.error) << c.what;
        // The user's input is still there to correct or cancel.
        EXPECT_EQ(fx.store.tblPlano.State(), DataSetState::Edit);
        // "15" is the stored form of the typed "1.5".
        EXPECT_EQ(fx.store.tblPlanoClassificacao->AsString(), "15");
        EXPECT_FALSE(fx.store.conMaster.InTransaction());
        EXPECT_FALSE(fx.store.tblPlanoClone.Filtered());
        EXPECT_FALSE(fx.ui.progressVisible);
        // Dropping the hook keeps its post count from throwing again in what follows.
        fx.store.tblPlanoClone.AfterPost = nullptr;
        fx.store.tblPlano.Cancel();
        // After Cancel, every row, including the three sub-accounts, is back as it was before the
        // Edit.
        EXPECT_EQ(fx.Rows(), before) << c.what;
    }
}

TEST(AccountEntry, FocusReturnsToTheGridItCameFrom) {
    ChartFixture fx(kChart);
    Insert(fx, "1.4");
    fx.store.tblPlano.Post();
    // Posting the insert returns focus to the grid, after the record page was shown for it.
    EXPECT_EQ(fx.host.calls, (std::vector<std::string>{"ShowRecordPageForInsert", "FocusGrid"}));

    fx.host.calls.clear();
    // An Edit begun with the grid focused moves focus to the record page, and Cancel gives it
    // back.
    fx.store.tblPlano.Edit();
    fx.store.tblPlano.Cancel();
    EXPECT_EQ(fx.host.calls, (std::vector<std::string>{"FocusRecordPageForEdit", "FocusGrid"}));

    fx.host.calls.clear();
    fx.host.gridFocused = false;  // the edit began in the record page
    fx.store.tblPlano.Edit();
    fx.store.tblPlanoNome->SetAsString("Grupo novo");
    fx.store.tblPlano.Post();
    // An edit begun in the record page makes no host call at either end.
    EXPECT_TRUE(fx.host.calls.empty());
}

// Deletion with its questions and cascade, hiding and showing, the ANS
// switch and its comments, and "Incluir com mesmo nome".
#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "util/errors.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

// Tipo 1 and 2 mark the ANS accounts 2.1 and 2.1.1 and Tipo 3 marks the group 3, which draw
// different warnings in the first test; Status 1 makes 3.1.1 start hidden.
const std::vector<Account> kChart = {
    // Codigo  Classificação   Nome                     Analítica  Natureza  Tipo  Status
    {16, "1",       "ATIVO",                  'N', "D"},
    {24, "1.1",     "CAIXA",                  'S', "D"},
    {32, "1.2",     "Ativo Não Circulante",   'N', "D"},
    {49, "1.2.1",   "Investimentos",          'N', "D"},
    {57, "1.2.1.1", "Participações",          'S', "D"},
    {65, "1.2.2",   "Imobilizado",            'S', "D"},
    {99, "2",       "PASSIVO",                'N', "C"},
    {107, "2.1",    "Passivo Circulante",     'N', "C", 1},
    {115, "2.1.1",  "Provisões Técnicas",     'S', "C", 2},
    {123, "3",      "RECEITAS",               'N', "C", 3},
    {131, "3.1",    "Contraprestações",       'N', "C", 3},
    {149, "3.1.1",  "Planos Individuais",     'S', "C", 3, 1},
    {156, "3.2",    "Outras Receitas",        'S', "C", 3},
    {164, "4",      "DESPESAS",               'N', "D"},
};

constexpr const char* kAnsSynthetic =
    "Essa é uma conta criada pela ANS! Você confirma a exclusão definitiva dessa conta sintética e de todas as "
    "suas subcontas (não é possível desfazer)?";
constexpr const char* kAnsAnalytic =
    "Essa é uma conta criada pela ANS! Você confirma a exclusão definitiva dessa conta (não é possível desfazer)?";

// Keeps the text before the first '|' of each row, which is the masked classification.
std::vector<std::string> Classifications(ChartFixture& fx) {
    std::vector<std::string> all;
    for (const auto& row : fx.Rows()) all.push_back(row.substr(0, row.find('|')));
    return all;
}

// Adds and confirms an annotation through the actions, leaving the given account selected.
void AddAnnotation(ChartFixture& fx, const std::string& account, const std::string& text) {
    fx.Select(account);
    fx.rules.actAnotacaoIncluirExecute();
    fx.store.tblAuxiliar.FieldByName("Anotacao")->SetAsString(text);
    fx.rules.actAnotacaoConfirmarExecute();
}

}  // namespace

TEST(Deletion, AsksByTypeAndKindAndANoDeletesNothing) {
    const struct {
        const char* account;
        std::string question;
    } cases[] = {
        {"1.2.2", "ask: Você deseja excluir definitivamente a conta \"1.2.2 - Imobilizado\"?"},
        {"1.2", "ask: Você deseja excluir definitivamente a conta sintética \"1.2 - Ativo Não Circulante\" e todas as "
                "suas sub-contas?"},
        {"2.1", std::string("ask: ") + kAnsSynthetic},
        {"2.1.1", std::string("ask: ") + kAnsAnalytic},
        {"3", "ask: Essa é uma conta criada pela Dodoza do Brasil! Você confirma a exclusão definitiva dessa conta "
              "sintética e de todas as suas subcontas (não é possível desfazer)?"},
        {"3.2", "ask: Essa é uma conta criada pela Dodoza do Brasil! Você confirma a exclusão definitiva dessa conta "
                "(não é possível desfazer)?"},
    };
    // Each case gets a fresh fixture and answers no to its single question; the delete must end in
    // the silent abort and leave every row as it was.
    for (const auto& c : cases) {
        ChartFixture fx(kChart);
        const auto before = fx.Rows();
        fx.Select(c.account);
        fx.ui.AnswerNext(false);
        std::string error;
        try {
            fx.store.tblPlano.Delete();
        } catch (const std::exception& e) {
            // A declined deletion raises the silent abort rather than an error with a message.
            EXPECT_TRUE(IsSilentAbort(e));
            error = e.what();
        }
        EXPECT_EQ(error, EAbort::kMessage);
        EXPECT_EQ(fx.ui.Calls("ask"), (std::vector<std::string>{c.question}));
        // No progress entry means the cascade never started.
        EXPECT_TRUE(fx.ui.Calls("progress").empty());
        EXPECT_EQ(fx.Rows(), before) << c.account;
    }
}

TEST(Deletion, ASyntheticAccountGoesWithAllItsSubAccountsAfterOneQuestion) {
    ChartFixture fx(kChart);
    fx.Select("1.2");
    // No answer is queued here, and the test expects the group gone after its one question.
    fx.store.tblPlano.Delete();
    EXPECT_EQ(fx.ui.Calls("ask").size(), 1u);
    EXPECT_EQ(fx.ui.Calls("progress"),
              (std::vector<std::string>{
                  "progress: Excluindo sub-contas definitivamente max=3 caption=Conta sintética excluída definitivamente"}));
    // After the cascade the progress is hidden, the busy count is back to zero, the clone is no
    // longer filtered and no transaction is left open.
    EXPECT_FALSE(fx.ui.progressVisible);
    EXPECT_EQ(fx.ui.busyDepth, 0);
    EXPECT_FALSE(fx.store.tblPlanoClone.Filtered());
    EXPECT_FALSE(fx.store.conMaster.InTransaction());
    // 1.2 and its three sub-accounts are gone, and every other account remains in classification
    // order.
    EXPECT_EQ(Classifications(fx), (std::vector<std::string>{"1", "1.1", "2", "2.1", "2.1.1", "3", "3.1", "3.1.1",
                                                             "3.2", "4"}));

    // An ANS account goes too after its warning, with the switch off.
    fx.ui.log.clear();
    fx.Select("2.1");
    fx.store.tblPlano.Delete();
    EXPECT_EQ(fx.ui.Calls("ask"), (std::vector<std::string>{std::string("ask: ") + kAnsSynthetic}));
    EXPECT_FALSE(fx.Exists("2.1"));
    EXPECT_FALSE(fx.Exists("2.1.1"));
}

TEST(Deletion, AsksNothingAndShowsNoProgressInBatchMode) {
    ChartFixture fx(kChart);
    // In batch mode the group 3 and its three sub-accounts go without any question or progress
    // entry in the log.
    fx.rules.BatchMode = true;
    fx.Select("3");
    fx.store.tblPlano.Delete();
    EXPECT_TRUE(fx.ui.log.empty());
    EXPECT_EQ(Classifications(fx), (std::vector<std::string>{"1", "1.1", "1.2", "1.2.1", "1.2.1.1", "1.2.2", "2", "2.1",
                                                             "2.1.1", "4"}));
}

TEST(Deletion, AFailedCascadeLeavesTheGroupInPlace) {
    ChartFixture fx(kChart);
    const auto before = fx.Rows();
    int deletions = 0;
    // The hook throws on the second sub-account deleted, partway through the cascade.
    fx.store.tblPlanoClone.AfterDelete = [&](store::DataSet&) {
        if (++deletions == 2) throw Error("Falha de gravação");
    };
    fx.Select("1.2");
    // The failure comes out with its own message, and every row comes back, including the
    // sub-account deleted before the error.
    EXPECT_EQ(ErrorOf([&] { fx.store.tblPlano.Delete(); }), "Falha de gravação");
    fx.store.tblPlanoClone.AfterDelete = nullptr;
    EXPECT_FALSE(fx.store.conMaster.InTransaction());
    EXPECT_FALSE(fx.store.tblPlanoClone.Filtered());
    EXPECT_FALSE(fx.ui.progressVisible);
    EXPECT_EQ(fx.ui.busyDepth, 0);
    EXPECT_EQ(fx.Rows(), before);
}

TEST(Deletion, TakesTheAccountsAnnotationAlong) {
    ChartFixture fx(kChart);
    AddAnnotation(fx, "1.1", "Conferir o saldo todo mês");
    AddAnnotation(fx, "1.2.2", "Inventário em março");
    fx.Select("1.1");
    // Deleting 1.1 removes its annotation (Codigo 24) but keeps the annotation of 1.2.2 (65) and
    // the placeholder (0).
    fx.store.tblPlano.Delete();
    EXPECT_FALSE(fx.store.tblAuxiliar.KeyExists({store::Value{int64_t{24}}}));
    EXPECT_TRUE(fx.store.tblAuxiliar.KeyExists({store::Value{int64_t{65}}}));
    EXPECT_TRUE(fx.store.tblAuxiliar.KeyExists({store::Value{int64_t{0}}}));

    // With the annotations table closed the table is left alone.
    fx.ReopenWithoutAnnotations();
    // With annotations hidden the table is closed, so deleting 1.2.2 leaves its annotation, which
    // shows up once the table is shown again.
    fx.Select("1.2.2");
    fx.store.tblPlano.Delete();
    EXPECT_FALSE(fx.Exists("1.2.2"));
    fx.store.SetAnnotationsShown(true);
    EXPECT_TRUE(fx.store.tblAuxiliar.KeyExists({store::Value{int64_t{65}}}));
}

TEST(Deletion, TheCascadeTakesTheAnnotationsOfEverySubAccountInItsTransaction) {
    // The sub-account holds the highest code, which the next new account
    // takes again.
    const std::vector<Account> chart = {{16, "1", "ATIVO"}, {8, "1.1", "Grupo"}, {32, "1.1.1", "Conta", 'S'},
                                        {24, "2", "PASSIVO", 'N', "C"}};
    // Lists which of the codes 0, 8, 16, 24 and 32 hold an annotation, in that order.
    const auto annotated = [](ChartFixture& fx) {
        std::vector<int64_t> codes;
        for (int64_t code : {0, 8, 16, 24, 32})
            if (fx.store.tblAuxiliar.KeyExists({store::Value{code}})) codes.push_back(code);
        return codes;
    };
    {
        SCOPED_TRACE("a failed cascade keeps the annotations too");
        ChartFixture fx(chart);
        AddAnnotation(fx, "1.1.1", "Nota da conta");
        AddAnnotation(fx, "1.1", "Nota do grupo");
        // Every sub-account deletion throws, so the cascade fails at its first step.
        fx.store.tblPlanoClone.AfterDelete = [](store::DataSet&) { throw Error("Falha de gravação"); };
        fx.Select("1.1");
        EXPECT_EQ(ErrorOf([&] { fx.store.tblPlano.Delete(); }), "Falha de gravação");
        // Both annotations survive the failed cascade along with their accounts.
        EXPECT_EQ(annotated(fx), (std::vector<int64_t>{0, 8, 32}));
    }
    ChartFixture fx(chart);
    AddAnnotation(fx, "1.1.1", "Nota da conta");
    AddAnnotation(fx, "1.1", "Nota do grupo");
    AddAnnotation(fx, "2", "Nota do passivo");
    fx.Select("1.1");
    fx.store.tblPlano.Delete();
    // The group 1.1 (8) and its sub-account 1.1.1 (32) lose their annotations, while the
    // annotation of 2 (24) stays.
    EXPECT_EQ(annotated(fx), (std::vector<int64_t>{0, 24}));

    // The new account 1.2 takes Codigo 32 again, so the checks below show that no annotation of
    // the deleted 1.1.1 comes back with it.
    fx.store.tblPlano.Insert();
    fx.Type("1.2");
    fx.store.tblPlanoNome->SetAsString("Nova");
    fx.store.tblPlano.Post();
    fx.Select("1.2");
    EXPECT_EQ(fx.store.tblPlanoCodigo->AsInteger(), 32);
    EXPECT_FALSE(fx.store.tblPlanoPossuiAnotacao->AsBoolean());
    EXPECT_FALSE(fx.rules.actAnotacaoIncluirDisableFilter());
    EXPECT_EQ(fx.store.tblAuxiliar.FieldByName("Anotacao")->AsString(), "");
}

TEST(Hiding, ASyntheticAccountTakesItsGroupAlongBothWays) {
    ChartFixture fx(kChart);
    // statusOf selects the account before reading Status, so each call moves the chart.
    auto statusOf = [&](const char* account) {
        fx.Select(account);
        return fx.store.tblPlanoStatus->AsInteger();
    };
    fx.Select("3");
    EXPECT_FALSE(fx.rules.actOcultarChecked());
    // Hiding 3 sets Status 1 on it and all its sub-accounts and leaves the accounts outside the
    // group at 0.
    fx.rules.actOcultarExecute();
    EXPECT_TRUE(fx.rules.actOcultarChecked());
    EXPECT_EQ(fx.ui.busyDepth, 0);
    for (const char* account : {"3", "3.1", "3.1.1", "3.2"}) EXPECT_EQ(statusOf(account), 1) << account;
    EXPECT_EQ(statusOf("2.1.1"), 0);
    EXPECT_EQ(statusOf("4"), 0);

    // Showing it again shows the accounts hidden one by one too.
    fx.Select("3");
    // Running the action again on the now-checked account sets Status 0 on the whole group.
    fx.rules.actOcultarExecute();
    for (const char* account : {"3", "3.1", "3.1.1", "3.2"}) EXPECT_EQ(statusOf(account), 0) << account;
}

TEST(Hiding, AnAnalyticAccountChangesAlone) {
    ChartFixture fx(kChart);
    const auto before = fx.Rows();
    fx.Select("1.2.1.1");
    fx.rules.actOcultarExecute();
    auto after = fx.Rows();
    EXPECT_EQ(after[4], "1.2.1.1|Participações|S|D|121|4|1");
    after[4] = before[4];
    EXPECT_EQ(after, before);
}

TEST(AnsSwitch, ClearsTheAnsCommentsOnlyWhenOnAndConfirmed) {
    ChartFixture fx(kChart);
    fx.Select("2.1");
    fx.store.tblPlano.Edit();
    // The three ANS memos and Funcao2 get distinct texts; only the first three are cleared below.
    for (store::MemoField* memo : {fx.store.tblPlanoFuncao, fx.store.tblPlanoFuncionamento, fx.store.tblPlanoObservacao,
                                   fx.store.tblPlanoFuncao2})
        memo->SetAsString("Texto de " + memo->FieldName());
    fx.store.tblPlano.Post();
    auto ansComments = [&] {
        return fx.store.tblPlanoFuncao->AsString() + "|" + fx.store.tblPlanoFuncionamento->AsString() + "|" +
               fx.store.tblPlanoObservacao->AsString();
    };
    const std::string filled = "Texto de Funcao|Texto de Funcionamento|Texto de Observacao";

    fx.rules.actAnsLimparComentariosExecute();  // switch off: reached by its key, does nothing
    EXPECT_TRUE(fx.ui.log.empty());
    EXPECT_EQ(ansComments(), filled);

    // With the switch on and the answer no, the question is asked and nothing changes.
    fx.host.ansChangesAllowed = true;
    fx.ui.AnswerNext(false);
    fx.rules.actAnsLimparComentariosExecute();
    EXPECT_EQ(fx.ui.Calls("ask"),
              (std::vector<std::string>{"ask: Confirma a exclusão dos comentários da ANS para a conta selecionada?"}));
    EXPECT_EQ(ansComments(), filled);

    // Inside the user's edit the cleared texts wait for the edit's end.
    fx.store.tblPlano.Edit();
    // With the chart already in Edit, the action clears the texts without posting, so Cancel
    // brings them back.
    fx.rules.actAnsLimparComentariosExecute();
    EXPECT_EQ(fx.store.tblPlano.State(), store::DataSetState::Edit);
    EXPECT_EQ(ansComments(), "||");
    fx.store.tblPlano.Cancel();
    EXPECT_EQ(ansComments(), filled);

    // From Browse the action posts on its own, leaving Funcao null and Funcao2 untouched.
    fx.rules.actAnsLimparComentariosExecute();
    EXPECT_EQ(fx.store.tblPlano.State(), store::DataSetState::Browse);
    EXPECT_EQ(ansComments(), "||");
    EXPECT_TRUE(fx.store.tblPlanoFuncao->IsNull());
    EXPECT_EQ(fx.store.tblPlanoFuncao2->AsString(), "Texto de Funcao2");
}

TEST(IncluirMesmoNome, StartsANewAccountWithTheCurrentName) {
    ChartFixture fx(kChart);
    fx.Select("1.1");
    // The new record copies the name, starts with Tipo 0, and gets Codigo 172, above the chart's
    // highest, 164.
    fx.rules.actIncluirMesmoNomeExecute();
    EXPECT_EQ(fx.store.tblPlano.State(), store::DataSetState::Insert);
    EXPECT_EQ(fx.store.tblPlanoNome->AsString(), "CAIXA");
    EXPECT_EQ(fx.store.tblPlanoTipo->AsInteger(), 0);
    EXPECT_EQ(fx.store.tblPlanoCodigo->AsInteger(), 172);
    // Typed as 1.3 under account 1, it posts as synthetic with Sintetica "1", level 2 and Status
    // 0.
    fx.Type("1.3");
    fx.store.tblPlano.Post();
    EXPECT_EQ(fx.Current(), "1.3|CAIXA|N|D|1|2|0");
}

// Personal annotations: one per account, the placeholder for none, the five
// actions and their disable filters, blank texts removed, saving on row
// change.
#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "util/errors.h"

using namespace orvel;
using namespace orvel::testing;
using store::DataSetState;

namespace {

// The codes are non-zero so that an annotation's Codigo is never confused with the placeholder's
// 0; 24 and 32 are the analytic accounts used below.
const std::vector<Account> kChart = {
    // Codigo  Classificação  Nome         Analítica
    {16, "1",   "ATIVO",    'N'},
    {24, "1.1", "CAIXA",    'S'},
    {32, "1.2", "BANCOS",   'S'},
};

// "Incluir/Alterar/Excluir" as enabled (+) or disabled (-).
std::string ActionStates(ChartFixture& fx) {
    // Each disable filter is true when its action is off, so "+--" means only Incluir is enabled.
    return std::string(fx.rules.actAnotacaoIncluirDisableFilter() ? "-" : "+") +
           (fx.rules.actAnotacaoAlterarDisableFilter() ? "-" : "+") +
           (fx.rules.actAnotacaoExcluirDisableFilter() ? "-" : "+");
}

store::Field& Anotacao(ChartFixture& fx) { return *fx.store.tblAuxiliar.FieldByName("Anotacao"); }
// Reads the annotations table's current record, which is 0 while the placeholder stands for an
// account without an annotation.
int64_t AnnotationCodigo(ChartFixture& fx) { return fx.store.tblAuxiliar.FieldByName("Codigo")->AsInteger(); }
bool HasAnnotation(ChartFixture& fx, int64_t codigo) { return fx.store.tblAuxiliar.KeyExists({store::Value{codigo}}); }

}  // namespace

TEST(Annotations, EnteringConfirmingAndDeletingAnAnnotation) {
    ChartFixture fx(kChart);
    fx.Select("1.1");
    // Before any annotation exists, account 1.1 shows the placeholder and only Incluir is enabled.
    EXPECT_EQ(AnnotationCodigo(fx), 0);
    EXPECT_EQ(ActionStates(fx), "+--");

    // Incluir inserts a record keyed to the current account's Codigo, 24, and asks the host to
    // show the editor.
    fx.rules.actAnotacaoIncluirExecute();
    EXPECT_EQ(fx.store.tblAuxiliar.State(), DataSetState::Insert);
    EXPECT_EQ(AnnotationCodigo(fx), 24);
    EXPECT_EQ(fx.host.calls, (std::vector<std::string>{"ShowAnnotationEditor"}));
    Anotacao(fx).SetAsString("Conferir o saldo todo mês");
    fx.rules.actAnotacaoConfirmarExecute();
    // Once the text is confirmed, Incluir turns off, Alterar and Excluir turn on, and the chart
    // row is marked as having an annotation.
    EXPECT_EQ(ActionStates(fx), "-++");
    EXPECT_TRUE(fx.store.tblPlanoPossuiAnotacao->AsBoolean());

    // Moving to 1.2 shows the placeholder, and coming back to 1.1 brings its text back, because
    // each row change repositions the annotations table.
    fx.Select("1.2");
    EXPECT_EQ(ActionStates(fx), "+--");
    EXPECT_EQ(Anotacao(fx).AsString(), "");
    fx.Select("1.1");
    EXPECT_EQ(Anotacao(fx).AsString(), "Conferir o saldo todo mês");

    // After deleting, the table rests on the placeholder rather than on whatever record comes
    // next.
    fx.rules.actAnotacaoExcluirExecute();
    EXPECT_FALSE(HasAnnotation(fx, 24));
    EXPECT_EQ(AnnotationCodigo(fx), 0);  // back on the placeholder, not on another account's text
    EXPECT_EQ(ActionStates(fx), "+--");
    EXPECT_FALSE(fx.store.tblPlanoPossuiAnotacao->AsBoolean());
}

TEST(Annotations, ABlankTextRemovesTheAnnotation) {
    // An empty string, spaces only, and mixed whitespace with line breaks all count as blank; each
    // case starts from a fresh fixture.
    for (const char* blank : {"", "   ", " \r\n\t "}) {
        ChartFixture fx(kChart);
        fx.Select("1.1");
        fx.rules.actAnotacaoIncluirExecute();
        Anotacao(fx).SetAsString("Texto");
        fx.rules.actAnotacaoConfirmarExecute();
        fx.rules.actAnotacaoAlterarExecute();
        Anotacao(fx).SetAsString(blank);
        // Confirming a blank text removes the record instead of storing it and clears the chart
        // row's mark.
        fx.rules.actAnotacaoConfirmarExecute();
        EXPECT_FALSE(HasAnnotation(fx, 24)) << '"' << blank << '"';
        EXPECT_FALSE(fx.store.tblPlanoPossuiAnotacao->AsBoolean());
        EXPECT_EQ(AnnotationCodigo(fx), 0);
        EXPECT_EQ(Anotacao(fx).AsString(), "");
    }
}

TEST(Annotations, MovingToAnotherAccountSavesTheAnnotationBeingEdited) {
    ChartFixture fx(kChart);
    fx.Select("1.1");
    fx.rules.actAnotacaoIncluirExecute();
    Anotacao(fx).SetAsString("Pendente de conciliação");
    // Changing rows during an insert posts the pending text rather than discarding it; the table
    // then sits in Browse on the placeholder.
    fx.Select("1.2");
    EXPECT_EQ(fx.store.tblAuxiliar.State(), DataSetState::Browse);
    EXPECT_EQ(AnnotationCodigo(fx), 0);
    fx.Select("1.1");
    EXPECT_EQ(Anotacao(fx).AsString(), "Pendente de conciliação");

    // A text emptied and left unconfirmed goes away the same way.
    fx.rules.actAnotacaoAlterarExecute();
    // Two spaces left unconfirmed count as blank, so the row change deletes the annotation.
    Anotacao(fx).SetAsString("  ");
    fx.Select("1.2");
    EXPECT_FALSE(HasAnnotation(fx, 24));
}

TEST(Annotations, TypingOnThePlaceholderStartsTheAccountsAnnotation) {
    ChartFixture fx(kChart);
    fx.Select("1.2");
    // Typing on the placeholder inserts an annotation for the current account, here Codigo 32.
    fx.rules.StartAnnotationTyping();
    EXPECT_EQ(fx.store.tblAuxiliar.State(), DataSetState::Insert);
    EXPECT_EQ(AnnotationCodigo(fx), 32);
    Anotacao(fx).SetAsString("Banco encerrado");
    fx.rules.actAnotacaoConfirmarExecute();
    // After confirming, the placeholder is found again and its text is still empty.
    EXPECT_TRUE(fx.store.tblAuxiliar.FindKey({store::Value{int64_t{0}}}));
    EXPECT_EQ(Anotacao(fx).AsString(), "");

    // On the account's own annotation typing edits it.
    fx.Select("1.2");
    // On an account that already has an annotation, typing puts that record in Edit instead.
    fx.rules.StartAnnotationTyping();
    EXPECT_EQ(fx.store.tblAuxiliar.State(), DataSetState::Edit);
    fx.rules.actAnotacaoCancelarExecute();

    // Nothing writes the placeholder, and it cannot be deleted.
    fx.Select("1.1");
    // Both raise the silent abort message, and the placeholder record stays in the table.
    EXPECT_EQ(ErrorOf([&] { fx.store.tblAuxiliar.Edit(); }), EAbort::kMessage);
    EXPECT_EQ(ErrorOf([&] { fx.store.tblAuxiliar.Delete(); }), EAbort::kMessage);
    EXPECT_TRUE(HasAnnotation(fx, 0));
}

TEST(Annotations, ActionsAreDisabledAndHarmlessWhileTheTableIsClosed) {
    ChartFixture fx(kChart);
    // Reopening with the annotations page hidden leaves the annotations table inactive.
    fx.ReopenWithoutAnnotations();
    fx.Select("1.1");
    // With the table closed every action is disabled, and each call below returns without opening
    // the table or asking anything of the host.
    EXPECT_EQ(ActionStates(fx), "---");
    fx.rules.actAnotacaoIncluirExecute();
    fx.rules.actAnotacaoAlterarExecute();
    fx.rules.actAnotacaoExcluirExecute();
    fx.rules.actAnotacaoConfirmarExecute();
    fx.rules.actAnotacaoCancelarExecute();
    fx.rules.StartAnnotationTyping();
    fx.rules.PositionAnnotation();
    EXPECT_FALSE(fx.store.tblAuxiliar.Active());
    EXPECT_TRUE(fx.host.calls.empty());
}

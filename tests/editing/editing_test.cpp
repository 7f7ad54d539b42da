// A person adding, changing, protecting, annotating and deleting accounts
// in the main window, through its editors, keys and commands.
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include "app/form_principal.h"
#include "app/ui_helpers.h"
#include "browse/chart_grid.h"
#include "browse/data_controls.h"
#include "browse/record_pages.h"
#include "common/modal_watcher.h"
#include "common/qtest_registry.h"
#include "common/shell_fixture.h"
#include "store/schemas.h"

using namespace orvel;
using orvel::app::TFormPrincipal;
using orvel::testing::MessageBoxAnswerer;
using orvel::testing::ShellFixture;

namespace {

// The main window open on one company, shown and active, the grid focused.
struct EditingWindow {
    // The company gets the five default accounts (1, 11, 111, 2, 21). The window must be active
    // before the grid takes focus, because key presses go to the focused widget.
    EditingWindow() {
        machine.AddCompany("A", "Alpha");
        window = machine.NewWindow();
        pages = window->findChild<browse::RecordPages*>();
        QVERIFY(pages);
        window->Start();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->grdPlano->setFocus();
        QApplication::processEvents();
    }

    void Select(const char* plain) {
        // Lookup is by the plain digits; a missing account fails the test.
        QVERIFY(window->store.tblPlano.FindKey({store::Value{std::string(plain)}}));
        QApplication::processEvents();
    }
    // A key pressed where the focus is.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Keys go to whatever holds focus, so each test relies on the window moving focus as a
        // person would see it.
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    }
    void Type(const char* text) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text));
        QApplication::processEvents();
    }
    std::string Field(const char* name) { return window->store.tblPlano.FieldByName(name)->AsString(); }

    ShellFixture machine;
    std::unique_ptr<TFormPrincipal> window;
    browse::RecordPages* pages = nullptr;
};

}  // namespace

class EditingTest : public QObject {
    Q_OBJECT
private slots:
    void InsertingAnAccountAsAPersonTypesIt() {
        EditingWindow w;
        w.Select("11");
        w.Press(Qt::Key_Insert, Qt::ControlModifier);  // Incluir
        QCOMPARE(w.window->store.tblPlano.State(), store::DataSetState::Insert);
        // Inserting switches the lower pages to the record tab and focuses the classification
        // editor.
        QCOMPARE(w.window->pgcBottom->currentWidget(), w.window->tabCadastro);
        QCOMPARE(QApplication::focusWidget(), w.pages->edtClassificacao);

        w.Type("112");
        w.Press(Qt::Key_Return);  // on to the next editor: the classification is checked
        // Level and nature come from the classification alone: "112" has three digits, and a
        // leading 1 gives "D".
        QCOMPARE(w.Field("Nivel"), std::string("3"));
        QCOMPARE(w.Field("Natureza"), std::string("D"));
        w.pages->edtNome->setFocus();
        w.Type("BANCOS CONTA MOVIMENTO");
        w.Press(Qt::Key_Return, Qt::ControlModifier);  // Confirmar

        QCOMPARE(w.window->store.tblPlano.State(), store::DataSetState::Browse);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.window->grdPlano));
        QCOMPARE(w.Field("Classificacao"), std::string("112"));
        QCOMPARE(w.Field("Nome"), std::string("BANCOS CONTA MOVIMENTO"));
        // The parent classification is derived by dropping the last level, so "112" hangs under
        // "11".
        QCOMPARE(w.Field("Sintetica"), std::string("11"));
        QCOMPARE(w.Field("Codigo"), std::string("65"));
        const int row = w.window->grdPlano->chartModel()->CurrentRow();
        // Rows are ordered by classification: 1, 11, 111 occupy rows 0 to 2, so 112 lands on row 3
        // and is shown in its dotted form.
        QCOMPARE(row, 3);
        QCOMPARE(w.window->grdPlano->chartModel()->index(row, 0).data().toString(), QString("1.1.2"));
    }

    void ChangingANameFromTheGrid() {
        EditingWindow w;
        w.Select("111");
        w.Press(Qt::Key_Up, Qt::ControlModifier);  // Alterar
        QCOMPARE(w.window->store.tblPlano.State(), store::DataSetState::Edit);
        QCOMPARE(QApplication::focusWidget(), w.pages->edtClassificacao);
        w.pages->edtNome->setFocus();
        // Ctrl+A selects the old name so the typed text replaces it.
        w.Press(Qt::Key_A, Qt::ControlModifier);
        w.Type("CAIXA");
        w.Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w.Field("Nome"), std::string("CAIXA"));
        QCOMPARE(w.Field("Classificacao"), std::string("111"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.window->grdPlano));

        // Cancelling returns to the grid as well.
        w.Press(Qt::Key_Up, Qt::ControlModifier);
        // Ctrl+Backspace is Cancelar.
        w.Press(Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(w.window->store.tblPlano.State(), store::DataSetState::Browse);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.window->grdPlano));
    }

    void ARefusedClassificationIsShownAndKeepsTheEditor() {
        EditingWindow w;
        w.Press(Qt::Key_Insert, Qt::ControlModifier);
        w.Type("11");
        // The answerer is created after typing, so it sees only the box raised by Enter.
        MessageBoxAnswerer answerer;
        w.Press(Qt::Key_Return);
        QCOMPARE(answerer.seen.size(), size_t{1});
        QCOMPARE(answerer.seen[0].text, QString::fromUtf8("A classificação 1.1 já existe!"));
        // The message box took activation, so the window is reactivated before focus is checked.
        w.window->activateWindow();  // back from the error box
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QCOMPARE(QApplication::focusWidget(), w.pages->edtClassificacao);
        QCOMPARE(w.window->store.tblPlano.State(), store::DataSetState::Insert);
        w.Press(Qt::Key_Escape);
        w.Press(Qt::Key_Backspace, Qt::ControlModifier);  // Cancelar
        QCOMPARE(w.window->store.tblPlano.State(), store::DataSetState::Browse);
        // Five is the default chart, so the refused insert added nothing.
        QCOMPARE(w.window->store.tblPlano.RecordCount(), 5);
    }

    void AnsAccountsAreProtectedUntilTheSwitchIsTicked() {
        EditingWindow w;
        w.Select("21");
        // Tipo 1 is set straight on the store to make 21 an ANS account; the account is then
        // selected again before the editors are checked.
        w.window->store.tblPlano.Edit();
        w.window->store.tblPlanoTipo->SetAsInteger(1);
        w.window->store.tblPlano.Post();
        w.Select("2");
        w.Select("21");
        QVERIFY(w.pages->edtClassificacao->isReadOnly());
        QVERIFY(w.pages->edtNome->isReadOnly());
        QCOMPARE(app::ControlColour(w.pages->edtNome), QApplication::palette().color(QPalette::Button));
        QVERIFY(w.pages->MemosOf(0)[0]->isReadOnly());
        QVERIFY(!w.window->actAnsLimparComentarios->isEnabled());

        QVERIFY(w.window->actPermitirAlterarAns->Execute());
        QVERIFY(w.window->actPermitirAlterarAns->isChecked());
        QVERIFY(!w.pages->edtClassificacao->isReadOnly());
        QVERIFY(!w.pages->edtNome->isReadOnly());
        QCOMPARE(app::ControlColour(w.pages->edtNome), QApplication::palette().color(QPalette::Base));
        QVERIFY(!w.pages->MemosOf(0)[0]->isReadOnly());
        // Action enablement is recomputed explicitly rather than waiting for Qt's idle update.
        w.window->UpdateActions();
        QVERIFY(w.window->actAnsLimparComentarios->isEnabled());
    }

    void TypingAnAnnotationOnAnAccountWithoutOne() {
        EditingWindow w;
        w.Select("11");
        QVERIFY(w.window->store.tblAuxiliar.Active());  // the first company keeps it open
        w.window->pgcBottom->setTabVisible(w.window->pgcBottom->indexOf(w.window->tabAnotacao), true);
        w.window->pgcBottom->setCurrentWidget(w.window->tabAnotacao);
        w.pages->mmoAnotacao->setFocus();
        QApplication::processEvents();
        w.Type("Conferir extratos");
        QCOMPARE(w.window->store.tblAuxiliar.State(), store::DataSetState::Insert);
        // The new annotation row takes the codigo of account "11", which is 20 in AddCompany's
        // numbering.
        QCOMPARE(w.window->store.tblAuxiliar.FieldByName("Codigo")->AsInteger(), 20);
        w.Press(Qt::Key_Return, Qt::AltModifier);  // Confirmar Anotação
        QCOMPARE(w.window->store.tblAuxiliar.State(), store::DataSetState::Browse);
        QVERIFY(w.window->store.tblAuxiliar.KeyExists({store::Value{int64_t{20}}}));
        QVERIFY(w.window->store.tblPlanoPossuiAnotacao->AsBoolean());
        w.window->UpdateActions();
        QVERIFY(!w.window->actAnotacaoIncluir->isEnabled());
        QVERIFY(w.window->actAnotacaoExcluir->isEnabled());

        // The placeholder kept its empty text.
        QVERIFY(w.window->store.tblAuxiliar.FindKey({store::Value{int64_t{0}}}));
        QCOMPARE(w.window->store.tblAuxiliar.FieldByName("Anotacao")->AsString(), std::string());
    }

    void HidingAGroupByItsKeyAndShowingItAgain() {
        EditingWindow w;
        w.Select("11");
        // Ctrl+Delete hides the account and its descendant 111, while the parent 1 keeps Status 0;
        // a second press on 11 shows them again.
        w.Press(Qt::Key_Delete, Qt::ControlModifier);  // Ocultar
        w.window->UpdateActions();
        QVERIFY(w.window->actOcultar->isChecked());
        for (const char* account : {"11", "111"}) {
            w.Select(account);
            QCOMPARE(w.Field("Status"), std::string("1"));
        }
        w.Select("1");
        QCOMPARE(w.Field("Status"), std::string("0"));
        w.window->UpdateActions();
        QVERIFY(!w.window->actOcultar->isChecked());

        w.Select("11");
        w.Press(Qt::Key_Delete, Qt::ControlModifier);
        w.Select("111");
        QCOMPARE(w.Field("Status"), std::string("0"));
        // Its own update keeps it enabled, even while a record is edited.
        w.window->store.tblPlano.Edit();
        w.window->UpdateActions();
        QVERIFY(w.window->actOcultar->isEnabled());
        w.window->store.tblPlano.Cancel();
    }

    // An error raised while the grid moves (a record that cannot be posted)
    // is shown without passing through Qt's frames: the window goes on
    // working, the same error is shown again at the next try, and once the
    // edit is cancelled the grid moves and shows the row it stands on.
    void AnErrorInAHandlerLeavesTheWindowUsable() {
        EditingWindow w;
        w.Select("111");
        w.Press(Qt::Key_Up, Qt::ControlModifier);  // Alterar
        w.pages->edtNome->setFocus();
        w.Press(Qt::Key_A, Qt::ControlModifier);
        // Clearing the name leaves a record that cannot be posted, still in edit when focus
        // returns to the grid.
        w.Press(Qt::Key_Delete);
        w.window->grdPlano->setFocus();
        QApplication::processEvents();

        MessageBoxAnswerer answerer;
        auto pressInGrid = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(w.window->grdPlano, static_cast<Qt::Key>(key), modifiers);
            QApplication::processEvents();
        };
        // Each Down tries to post, fails, shows the same error box and leaves the cursor on 111 at
        // row 2.
        pressInGrid(Qt::Key_Down);
        pressInGrid(Qt::Key_Down);
        QCOMPARE(answerer.seen.size(), size_t{2});
        QCOMPARE(answerer.seen[0].caption, QString("Erro"));
        QCOMPARE(answerer.seen[1].text, answerer.seen[0].text);
        QCOMPARE(w.Field("Classificacao"), std::string("111"));
        QCOMPARE(w.window->grdPlano->currentIndex().row(), 2);

        w.window->activateWindow();  // back from the error boxes
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        // After cancelling, Down moves to "2" on row 3 with no new box, and exactly that one row
        // is selected.
        pressInGrid(Qt::Key_Backspace, Qt::ControlModifier);  // Cancelar
        pressInGrid(Qt::Key_Down);
        QCOMPARE(answerer.seen.size(), size_t{2});
        QCOMPARE(w.Field("Classificacao"), std::string("2"));
        QCOMPARE(w.window->grdPlano->currentIndex().row(), 3);
        const QModelIndexList selected = w.window->grdPlano->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), qsizetype{1});
        QCOMPARE(selected[0].row(), 3);
    }

    void DeletingAsksAndNoKeepsTheAccount() {
        EditingWindow w;
        w.Select("111");
        // The queued no answers the one confirmation, and the delete stops without any box; the
        // second press finds the queue empty, is answered yes and removes the account.
        w.machine.ui.AnswerNext(false);
        MessageBoxAnswerer answerer;
        w.Press(Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier);  // Excluir definitivamente
        QCOMPARE(w.machine.ui.Calls("ask").size(), size_t{1});
        QVERIFY(answerer.seen.empty());  // the silent abort shows nothing
        QCOMPARE(w.window->store.tblPlano.RecordCount(), 5);

        w.Press(Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(w.window->store.tblPlano.RecordCount(), 4);
    }
};

// The macro adds this class to the registry that the qtest main runs under the program's
// application object.
ORVEL_REGISTER_QTEST(EditingTest);
#include "editing_test.moc"

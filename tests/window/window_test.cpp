// The main window as a new user meets it, through its keys, commands and
// editors.
#include <QApplication>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "app/form_principal.h"
#include "app/ui_helpers.h"
#include "browse/chart_grid.h"
#include "browse/chart_view.h"
#include "browse/data_controls.h"
#include "browse/record_pages.h"
#include "common/modal_watcher.h"
#include "common/qtest_registry.h"
#include "common/shell_fixture.h"
#include "store/schemas.h"

using namespace orvel;
using orvel::app::TFormPrincipal;
using orvel::testing::ChooserAnswer;
using orvel::testing::ShellFixture;

namespace {

// The main window open on company A of two (A and B), shown and active, the
// grid focused.
struct Window {
    Window() {
        machine.AddCompany("A", "Alpha");
        machine.AddCompany("B", "Beta", {{"1", "RECEITAS"}, {"2", "DESPESAS"}});
        machine.WriteIni("Iniciar", "Codigo", "A");
        window = machine.NewWindow();
        pages = window->findChild<browse::RecordPages*>();
        view = window->findChild<browse::ChartView*>();
        {
            ChooserAnswer chooser;
            window->Start();
        }
        window->show();
        Activate();
        window->grdPlano->setFocus();
        QApplication::processEvents();
    }
    void Activate() {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void Select(const char* plain) {
        QVERIFY(window->store.tblPlano.FindKey({store::Value{std::string(plain)}}));
        QApplication::processEvents();
    }
    void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Press(QApplication::focusWidget(), key, modifiers);
    }
    void Type(const char* text) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text));
        QApplication::processEvents();
    }
    // "Abrir..." choosing the company on this row of the chooser.
    void Open(int row) {
        ChooserAnswer chooser(true, row);
        window->actAbrir->trigger();
        Activate();  // back from the chooser
        window->grdPlano->setFocus();
        QApplication::processEvents();
    }
    store::DataSetState State() { return window->store.tblPlano.State(); }
    std::string Field(const char* name) { return window->store.tblPlano.FieldByName(name)->AsString(); }

    ShellFixture machine;
    std::unique_ptr<TFormPrincipal> window;
    browse::RecordPages* pages = nullptr;
    browse::ChartView* view = nullptr;
};

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    // The order chosen stays when another company opens: the table, the
    // menus, the labels and the search all agree.
    void TheOrderStaysWhenAnotherCompanyOpens() {
        Window w;
        w.window->mnuPorNome->trigger();
        w.Open(1);
        QCOMPARE(w.window->CompanyCode(), QString("B"));
        QCOMPARE(w.window->store.tblPlano.IndexName(), std::string(store::kIndexNome));
        QVERIFY(w.window->mnuPorNome->isChecked());
        QVERIFY(w.window->popPorNome->isChecked());
        QVERIFY(w.pages->LabelNome->font().bold());
        QVERIFY(!w.pages->LabelClassificacao->font().bold());
        QCOMPARE(w.window->grdPlano->chartModel()->index(0, 3).data().toString(), QString("DESPESAS"));
    }

    // Esc first drops what was typed into the editor; with nothing typed (or
    // again) it cancels the record's edit; in the grid it cancels at once.
    void EscapeDropsTheTypingThenCancelsTheEdit() {
        Window w;
        w.Select("111");
        w.Press(Qt::Key_Up, Qt::ControlModifier);  // Alterar
        w.pages->edtNome->setFocus();
        w.Type("X");
        w.Press(Qt::Key_Escape);
        QCOMPARE(w.pages->edtNome->text(), QString::fromUtf8("DISPONÍVEL"));
        QCOMPARE(w.State(), store::DataSetState::Edit);
        w.Press(Qt::Key_Escape);
        QCOMPARE(w.State(), store::DataSetState::Browse);

        w.Press(w.window->grdPlano, Qt::Key_Up, Qt::ControlModifier);
        w.window->grdPlano->setFocus();
        QCOMPARE(w.State(), store::DataSetState::Edit);
        w.Press(w.window->grdPlano, Qt::Key_Escape);
        QCOMPARE(w.State(), store::DataSetState::Browse);
        QCOMPARE(w.Field("Nome"), std::string("DISPONÍVEL"));
    }

    // A new account half typed is not posted and hidden by "Ocultar"; its
    // classification editor shows the focus colour.
    void AnAccountBeingInsertedCannotBeHidden() {
        Window w;
        w.Select("11");
        w.Press(Qt::Key_Insert, Qt::ControlModifier);  // Incluir
        QCOMPARE(QApplication::focusWidget(), w.pages->edtClassificacao);
        QCOMPARE(app::ControlColour(w.pages->edtClassificacao), app::kFocusColour);
        w.Type("112");
        w.window->UpdateActions();
        QVERIFY(!w.window->actOcultar->isEnabled());
        w.Press(Qt::Key_Delete, Qt::ControlModifier);  // Ocultar
        QCOMPARE(w.State(), store::DataSetState::Insert);
        QCOMPARE(w.window->store.tblPlano.RecordCount(), 5);
        w.Press(Qt::Key_Backspace, Qt::ControlModifier);  // Cancelar
        w.window->UpdateActions();
        QVERIFY(w.window->actOcultar->isEnabled());
    }

    // Personal annotations work for a company opened after the first.
    void AnnotationsWorkForACompanyOpenedLater() {
        Window w;
        w.Open(1);
        QCOMPARE(w.window->CompanyCode(), QString("B"));
        QVERIFY(w.window->store.tblAuxiliar.Active());
        w.Select("2");
        w.window->UpdateActions();
        QVERIFY(w.window->actAnotacaoIncluir->isEnabled());
        w.Press(w.window->grdPlano, Qt::Key_Insert, Qt::AltModifier);  // Incluir Anotação
        QCOMPARE(QApplication::focusWidget(), w.pages->mmoAnotacao);
        w.Type("Revisar");
        w.Press(Qt::Key_Return, Qt::AltModifier);  // Confirmar Anotação
        QCOMPARE(w.window->store.tblAuxiliar.State(), store::DataSetState::Browse);
        QVERIFY(w.window->store.tblPlanoPossuiAnotacao->AsBoolean());
    }

    // "Natureza" is one stop of Tab; the arrows choose between its items.
    void NaturezaIsOneTabStopAndTheArrowsChoose() {
        Window w;
        w.Select("111");
        w.Press(Qt::Key_Up, Qt::ControlModifier);  // Alterar
        w.pages->ckbAnalitica->setFocus();
        w.Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.pages->rdgNatureza->Button(0));
        w.Press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w.pages->rdgNatureza->Button(1));
        QCOMPARE(w.Field("Natureza"), std::string("C"));
        w.Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.pages->edtNome);
        w.Press(Qt::Key_Backspace, Qt::ControlModifier);  // Cancelar
    }

    // Ctrl or Alt with a letter in the grid is a command, not the start of a
    // search: the grid stays and "Localizando:" does not appear.
    void CombinationsInTheGridStartNoSearch() {
        Window w;
        w.Select("21");
        w.Press(w.window->grdPlano, Qt::Key_B, Qt::ControlModifier);
        w.Press(w.window->grdPlano, Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(w.Field("Classificacao"), std::string("21"));
        QVERIFY(!w.window->stbBottom->currentMessage().startsWith("Localizando"));
    }

    void EveryWindowCarriesTheProgramsIcon() {
        QVERIFY(!QApplication::windowIcon().isNull());
        Window w;
        QCOMPARE(w.window->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    }
};

ORVEL_REGISTER_QTEST(WindowTest);
#include "window_test.moc"

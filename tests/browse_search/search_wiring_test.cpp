/*
 * Drives the main window, started on a single company, through its search paths: incremental
 * typing in the grid, the jump to the synthetic account, the indexed search dialog opened by an
 * action or by a label's double click, and the special search dialog that preselects the grid's
 * column. It also checks how focused controls map to their fields. Each dialog is answered by a
 * modal watcher callback that fills it in and closes it. The test then checks where the chart
 * stands once the action returns.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include "app/form_principal.h"
#include "app/search_wiring.h"
#include "browse/chart_view.h"
#include "browse/data_controls.h"
#include "browse/dlg_localizar.h"
#include "browse/dlg_localizar_indexado.h"
#include "browse/record_pages.h"
#include "common/modal_watcher.h"
#include "common/shell_fixture.h"
#include "store/schemas.h"

using namespace orvel;
namespace fixture = orvel::testing;

namespace {

// The main window started on a company, as the program makes it.
struct SearchWiringTest : ::testing::Test {
    fixture::ShellFixture machine;
    std::unique_ptr<app::TFormPrincipal> window;
    browse::RecordPages* pages = nullptr;
    browse::ChartView* view = nullptr;
    app::SearchWiring* wiring = nullptr;

    // SetUp waits for the window to become active so that focus and key clicks reach the grid; the
    // three pointers are found as children, and the test stops if any is missing.
    void SetUp() override {
        // In name order these six accounts run ATIVO, ATIVO CIRCULANTE, CIRCULANTE, DISPONÍVEL,
        // PASSIVO, RECEITAS, which the searches below rely on.
        machine.AddCompany("EMP", "Empresa",
                           {{"1", "ATIVO"}, {"11", "ATIVO CIRCULANTE"}, {"111", "DISPONÍVEL"}, {"2", "PASSIVO"},
                            {"21", "CIRCULANTE"}, {"3", "RECEITAS"}});
        window = machine.NewWindow();
        ASSERT_TRUE(window->Start());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        pages = window->findChild<browse::RecordPages*>();
        view = window->findChild<browse::ChartView*>();
        wiring = window->findChild<app::SearchWiring*>();
        ASSERT_TRUE(pages && view && wiring);
    }
    // The current account is identified by its classification digits, which is what the tests
    // compare.
    std::string Current() { return window->store.tblPlanoClassificacao->AsString(); }
    void GoTo(const std::string& classificacao) {
        ASSERT_TRUE(window->store.tblPlano.Locate("Classificacao", store::Value{classificacao}));
    }
};

TEST_F(SearchWiringTest, TypingInTheGridSearchesUntilTheGridLosesTheFocus) {
    window->grdPlano->setFocus();
    // Letters switch the grid to name order; "pa" finds PASSIVO, whose classification is "2", and
    // the status bar shows the typed text.
    QTest::keyClicks(window->grdPlano, "pa");
    EXPECT_EQ(view->Order(), browse::kOrderNome);
    EXPECT_EQ(window->store.tblPlano.IndexName(), store::kIndexNome);
    EXPECT_EQ(Current(), "2");
    EXPECT_EQ(window->stbBottom->currentMessage(), QStringLiteral("Localizando: pa"));
    EXPECT_TRUE(wiring->Incremental().Searching());

    // Moving the focus away from the grid ends the running search.
    pages->edtNome->setFocus();
    EXPECT_FALSE(wiring->Incremental().Searching());
    // A digit typed in name order puts the grid in classification order.
    window->grdPlano->setFocus();
    // A new search chooses the order again from its first key, and "2" lands on the classification
    // "2" itself.
    QTest::keyClicks(window->grdPlano, "2");
    EXPECT_EQ(view->Order(), browse::kOrderClassificacao);
    EXPECT_EQ(Current(), "2");
}

TEST_F(SearchWiringTest, JumpsToTheSyntheticAccount) {
    // Account 111 is given Sintetica "11" by hand so the action has a known target; the name index
    // is set last to check that the jump leaves the grid's order as it was.
    GoTo("111");
    window->store.tblPlano.Edit();
    window->store.tblPlanoSintetica->SetAsString("11");
    window->store.tblPlano.Post();
    window->store.tblPlano.SetIndexName(store::kIndexNome);
    EXPECT_TRUE(window->actLocalizarSintetica->Execute());
    EXPECT_EQ(Current(), "11");
    EXPECT_EQ(window->store.tblPlano.IndexName(), store::kIndexNome);
}

TEST_F(SearchWiringTest, LocalizarAndTheLabelsDoubleClickOpenTheIndexedSearch) {
    int opened = 0;
    QString label;
    // The watcher acts only on the indexed dialog: it counts each opening, keeps the label's text,
    // types "21", searches and closes.
    fixture::ModalWatcher watcher([&](QWidget* modal) {
        auto* dialog = qobject_cast<browse::TDlgLocalizarIndexado*>(modal);
        if (!dialog) return;
        ++opened;
        label = dialog->Etiqueta->text();
        QTest::keyClicks(dialog->Texto, "21");
        QTest::mouseClick(dialog->BotProcurar, Qt::LeftButton);
        QTest::mouseClick(dialog->BotFechar, Qt::LeftButton);
    });
    EXPECT_TRUE(window->actLocalizar->Execute());
    EXPECT_EQ(opened, 1);
    // Under the default classification order, the dialog's label names the classification.
    EXPECT_EQ(label, QString::fromUtf8("Classificação:"));
    EXPECT_EQ(Current(), "21");

    // The double click is tried on the record page after moving back to "1", so landing on "21"
    // again shows that the dialog ran a second time.
    window->pgcBottom->setCurrentWidget(window->tabCadastro);
    GoTo("1");
    QTest::mouseDClick(pages->LabelClassificacao, Qt::LeftButton);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(Current(), "21");
}

TEST_F(SearchWiringTest, LocalizarEspecialPreselectsTheGridsColumn) {
    window->grdPlano->setFocus();
    // With column 3 selected, the dialog is expected to open with the Nome field chosen.
    window->grdPlano->SetSelectedColumn(3);
    QString preselected;
    fixture::ModalWatcher watcher([&](QWidget* modal) {
        auto* dialog = qobject_cast<browse::TDlgLocalizar*>(modal);
        if (!dialog) return;
        preselected = dialog->EditCampo->currentText();
        dialog->EditValor->setText("circ");
        QTest::mouseClick(dialog->BotPrimeiro, Qt::LeftButton);
        QTest::mouseClick(dialog->BotFechar, Qt::LeftButton);
    });
    EXPECT_TRUE(window->actLocalizarEspecial->Execute());
    EXPECT_EQ(preselected, QStringLiteral("Nome"));
    EXPECT_EQ(Current(), "21");  // CIRCULANTE starts with it; ATIVO CIRCULANTE does not
}

TEST_F(SearchWiringTest, FieldOfTheFocusedControl) {
    using app::SearchWiring;
    // Each record-page control maps to its field; a radio button inside the nature group maps to
    // Natureza, and the grid maps to the field of its selected column.
    EXPECT_EQ(SearchWiring::FieldOfControl(pages->edtNome), window->store.tblPlanoNome);
    EXPECT_EQ(SearchWiring::FieldOfControl(pages->ckbAnalitica), window->store.tblPlanoAnalitica);
    auto* radio = pages->rdgNatureza->findChild<QRadioButton*>();
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(SearchWiring::FieldOfControl(radio), window->store.tblPlanoNatureza);
    EXPECT_EQ(SearchWiring::FieldOfControl(pages->CommentMemos[0]), window->store.tblPlanoFuncao);
    window->grdPlano->SetSelectedColumn(0);
    EXPECT_EQ(SearchWiring::FieldOfControl(window->grdPlano), window->store.tblPlanoClassificacao);
    // A control bound to no field and a null pointer both give a null field.
    QPushButton button;
    EXPECT_EQ(SearchWiring::FieldOfControl(&button), nullptr);
    EXPECT_EQ(SearchWiring::FieldOfControl(nullptr), nullptr);
}

}  // namespace

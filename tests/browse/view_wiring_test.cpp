/*
 * Checks that the main window, started on a sample company, wires the chart table to its menus,
 * record pages, filter actions and synthetics panel. WindowHarness writes a temporary ini file
 * naming the base folder and exports its path through ORVEL_INI. It then writes the company,
 * builds the form with user-interface installation off and calls Start. Every test asserts that
 * start before it drives menus, actions or record selection and reads back the table's index,
 * filter and fields.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "app/form_principal.h"
#include "app/view_wiring.h"
#include "browse/chart_view.h"
#include "browse/data_controls.h"
#include "browse/record_pages.h"
#include "common/browse_fixture.h"
#include "store/schemas.h"
#include "util/inifile.h"

using namespace orvel;
using orvel::app::TFormPrincipal;

namespace {

// The program's main window started on the sample company.
struct WindowHarness {
    // ini is built from base, which works because base is declared before ini and members are
    // initialised in declaration order.
    WindowHarness() : ini((base.path() / "Orvel.ini").string()) {
        qputenv("ORVEL_INI", QByteArray::fromStdString(ini));
        IniFile(ini).WriteString("Iniciar", "DiretorioBase", base.str());
        orvel::testing::WriteCompany(base.path(), orvel::testing::SampleChart(), orvel::testing::kSampleMask, {9});
        TFormPrincipal::Options options;
        options.installUserInterface = false;
        form = std::make_unique<TFormPrincipal>(options);
        form->resize(800, 600);
        // The result is kept rather than asserted, since a constructor cannot use ASSERT.
        started = form->Start();
        wiring = form->findChild<app::ViewWiring*>();
    }
    ~WindowHarness() {
        // The form is destroyed first, so ORVEL_INI stays set for the whole life of the form.
        form.reset();
        qunsetenv("ORVEL_INI");
    }
    void Select(const std::string& classificacao) {
        // The result of Locate is ignored; the tests confirm the move through the fields they read
        // next.
        form->store.tblPlano.Locate("Classificacao", store::Value{classificacao});
    }
    QStringList Items(QMenu* menu) {
        QStringList items;
        for (QAction* item : menu->actions()) items << item->text();
        return items;
    }

    orvel::testing::ScriptedUserInterface ui;
    orvel::testing::TempFolder base;
    std::string ini;
    std::unique_ptr<TFormPrincipal> form;
    bool started = false;
    app::ViewWiring* wiring = nullptr;
};

}  // namespace

TEST(ViewWiring, StartUpFillsThePagesAndBuildsTheMenus) {
    WindowHarness h;
    ASSERT_TRUE(h.started);
    ASSERT_NE(h.wiring, nullptr);
    browse::RecordPages& pages = h.wiring->pages();
    // The level filter menu and its popup copy list levels 1 to 7, and the synthetics count menu
    // offers <Auto> followed by 1 to 6.
    EXPECT_EQ(h.Items(h.form->mnuFiltrarNivel), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(h.Items(h.form->popFiltrarNivel).size(), 7);
    EXPECT_EQ(h.Items(h.form->mnuSinteticas), (QStringList{"<Auto>", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(h.wiring->view().LevelFilter(), 7);
    EXPECT_TRUE(pages.OwnerDrawn());
    // Of the two memos checked in CommentMemos, only the one at index 6 is editable. Bottom tab 3
    // is shown while tab 4 is hidden.
    EXPECT_FALSE(pages.CommentMemos[6]->isReadOnly());
    EXPECT_TRUE(pages.CommentMemos[0]->isReadOnly());
    EXPECT_TRUE(h.form->pgcBottom->isTabVisible(3));
    EXPECT_FALSE(h.form->pgcBottom->isTabVisible(4));
    EXPECT_EQ(pages.ToolBar2->actions().size(), 6);

    // Selecting 311205 fills the name edit and the current classification. It also names level 5
    // in the filter-selected action and puts two line breaks in the synthetics memo.
    h.Select("311205");
    EXPECT_EQ(pages.edtNome->text(), "Empresariais");
    EXPECT_EQ(h.form->CurrentClassification.Value(), "311205");
    EXPECT_EQ(h.form->actFiltrarNivelSelecionado->text(), "Filtrar Nível 5");
    EXPECT_EQ(h.form->mmoSinteticas->toPlainText().count('\n'), 2);
}

TEST(ViewWiring, MenusLabelsAndTitlesOrderTheChart) {
    WindowHarness h;
    ASSERT_TRUE(h.started);
    // The by-name menu changes the table index, checks its popup copy and bolds the name label.
    // Clicking the classification label switches the index back and checks the main menu entry.
    h.form->mnuPorNome->trigger();
    EXPECT_EQ(h.form->store.tblPlano.IndexName(), store::kIndexNome);
    EXPECT_TRUE(h.form->popPorNome->isChecked());
    EXPECT_TRUE(h.wiring->pages().LabelNome->font().bold());
    QTest::mouseClick(h.wiring->pages().LabelClassificacao, Qt::LeftButton);
    EXPECT_EQ(h.form->store.tblPlano.IndexName(), store::kIndexClassificacao);
    EXPECT_TRUE(h.form->mnuPorClassificacao->isChecked());
}

TEST(ViewWiring, FilterCommandsApplyTheirFilters) {
    WindowHarness h;
    ASSERT_TRUE(h.started);
    // Selecting classification 3 makes filter-selected produce (Nivel<=1). The clear action is
    // enabled only while a level filter is set, and filter-selected is disabled meanwhile.
    h.Select("3");
    h.form->UpdateActions();
    EXPECT_FALSE(h.form->actLimparFiltroNivel->isEnabled());
    ASSERT_TRUE(h.form->actFiltrarNivelSelecionado->Execute());
    EXPECT_EQ(h.form->store.tblPlano.Filter(), "(Nivel<=1)");
    h.form->UpdateActions();
    EXPECT_TRUE(h.form->actLimparFiltroNivel->isEnabled());
    EXPECT_FALSE(h.form->actFiltrarNivelSelecionado->isEnabled());
    ASSERT_TRUE(h.form->actLimparFiltroNivel->Execute());
    EXPECT_EQ(h.form->store.tblPlano.Filter(), "");

    h.Select("31");
    // Filtering by 31 keeps classifications from '31' up to but not including '31A'. Since A sorts
    // after every digit, 311205 falls inside while a classification such as 32 does not.
    ASSERT_TRUE(h.form->actFiltrarClassificacao->Execute());
    EXPECT_EQ(h.form->actFiltrarClassificacao->text(), "Filtrar por Classificação (3.1)");
    EXPECT_EQ(h.form->store.tblPlano.RecordCount(), 6);
    ASSERT_TRUE(h.form->actExibirOcultas->Execute());
    EXPECT_EQ(h.form->store.tblPlano.Filter(),
              "(Classificacao>='31') and (Classificacao<'31A') and Status<>1");
    EXPECT_EQ(h.form->store.tblPlanoClassificacao->AsString(), "31");
}

TEST(ViewWiring, TheSyntheticsPanelFollowsItsCommandAndCountMenu) {
    WindowHarness h;
    ASSERT_TRUE(h.started);
    // The form is shown so that isVisible can be true for the memo at all.
    h.form->show();
    h.Select("311205");
    EXPECT_TRUE(h.form->mmoSinteticas->isVisible());
    // The memo is 49 pixels high with the default count and 62 after choosing <Auto>.
    EXPECT_EQ(h.form->mmoSinteticas->height(), 49);
    h.form->mnuSinteticas0->trigger();
    EXPECT_EQ(h.form->mmoSinteticas->height(), 62);
    h.form->actExibirPainelSinteticas->trigger();
    EXPECT_FALSE(h.form->mmoSinteticas->isVisible());
}

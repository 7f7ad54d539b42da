/*
 * Tests for ChartView, run against the sample chart of a BrowseCompany fixture. ViewHarness
 * creates every widget the view works on, records them in a ChartView::Parts, builds the view from
 * the company's store and those parts, and fills the level menus and resets the filters before
 * showing the window. Each test then acts through the view's Execute and Set methods, or moves the
 * company's cursor with Select. It reads back the table's filter text and index, the accounts
 * shown, the selected account and the state of the menus, labels, grid and synthetics panel.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

#include "browse/chart_grid.h"
#include "browse/chart_view.h"
#include "common/browse_fixture.h"
#include "store/schemas.h"

using namespace orvel;
using namespace orvel::browse;
using orvel::testing::BrowseCompany;
using orvel::testing::ChartAccount;
using Shown = std::vector<std::string>;

namespace {

// The window's components the view works on, and the view.
struct ViewHarness {
    // The default arguments give the sample chart and mask. Every test that takes the defaults
    // starts from 11 accounts and 7 levels, with the level filter at the deepest level.
    explicit ViewHarness(const std::vector<ChartAccount>& accounts = orvel::testing::SampleChart(),
                         const std::string& mask = orvel::testing::kSampleMask)
        : company(accounts, mask) {
        window.resize(800, 500);
        grid = new ChartGrid(&window);
        grid->SetDataSource(&company.dtsPlano);
        panel = new QPlainTextEdit(&window);
        LabelClassificacao = new QLabel("Classificação", &window);
        LabelNome = new QLabel("Nome", &window);
        // Loops over the addresses of the action members so each one is created in place. The
        // window is their Qt parent and deletes them with itself.
        for (QAction** action : {&actFiltrarNivelSelecionado, &actFiltrarClassificacao, &actExibirOcultas,
                                 &actExibirPainelSinteticas})
            *action = new QAction(&window);
        actFiltrarClassificacao->setText("Filtrar por Classificação");
        // Both checkable actions start ticked, so hidden accounts and the synthetics panel are
        // shown at first. A test that unticks one must still call the matching Execute method,
        // because setChecked alone does not reach the view.
        actExibirOcultas->setCheckable(true);
        actExibirOcultas->setChecked(true);
        actExibirPainelSinteticas->setCheckable(true);
        actExibirPainelSinteticas->setChecked(true);
        mnuFiltrarNivel = new QMenu(&window);
        popFiltrarNivel = new QMenu(&window);
        mnuSinteticas = new QMenu(&window);
        // The "<Auto>" item is kept apart because the view stands for synthetics count 0 by it
        // (see SyntheticsCountMenuHoldsAutoAndTheLevelsAboveTheDeepest).
        mnuSinteticas0 = mnuSinteticas->addAction("<Auto>");
        mnuOrdenar = new QMenu(&window);
        popOrdenar = new QMenu(&window);
        // Item k carries the text k + 1, so order n is found at index n - 1 of orderItems and
        // popOrderItems.
        for (int k = 0; k < 3; ++k) {
            parts.orderItems[static_cast<size_t>(k)] = mnuOrdenar->addAction(QString::number(k + 1));
            parts.popOrderItems[static_cast<size_t>(k)] = popOrdenar->addAction(QString::number(k + 1));
        }
        parts.grdPlano = grid;
        parts.mmoSinteticas = panel;
        parts.currentClassification = &company.current;
        parts.branch = &company.branch;
        parts.maxLevel = &company.maxLevel;
        parts.actFiltrarNivelSelecionado = actFiltrarNivelSelecionado;
        parts.actFiltrarClassificacao = actFiltrarClassificacao;
        parts.actExibirOcultas = actExibirOcultas;
        parts.actExibirPainelSinteticas = actExibirPainelSinteticas;
        parts.mnuFiltrarNivel = mnuFiltrarNivel;
        parts.popFiltrarNivel = popFiltrarNivel;
        parts.mnuSinteticas = mnuSinteticas;
        parts.mnuSinteticas0 = mnuSinteticas0;
        parts.LabelClassificacao = LabelClassificacao;
        parts.LabelNome = LabelNome;
        // The view is built only after every part is set. BuildLevelMenus then fills the level and
        // synthetics menus from the mask, and ResetFilters puts the chart at the deepest level
        // with no branch.
        view = std::make_unique<ChartView>(company.store, parts);
        view->BuildLevelMenus();
        view->ResetFilters();
        window.show();
    }
    // Detach runs in the destructor body, before any member is destroyed, so the view's window,
    // widgets and company are all still alive when it is called.
    ~ViewHarness() { view->Detach(); }

    // The grid's model, read by the tests for its current row, titles and cell data.
    ChartGridModel& model() { return *grid->chartModel(); }
    // Item texts in menu order, compared whole against the expected lists.
    QStringList Items(QMenu* menu) {
        QStringList items;
        for (QAction* item : menu->actions()) items << item->text();
        return items;
    }
    // The first ticked item of the menu, or nullptr when no item is ticked.
    QAction* Checked(QMenu* menu) {
        for (QAction* item : menu->actions())
            if (item->isChecked()) return item;
        return nullptr;
    }

    // Declared first, so it is constructed before the grid whose data source points into it and
    // destroyed after everything else.
    BrowseCompany company;
    QWidget window;
    ChartGrid* grid;
    QPlainTextEdit* panel;
    QLabel* LabelClassificacao;
    QLabel* LabelNome;
    QAction* actFiltrarNivelSelecionado;
    QAction* actFiltrarClassificacao;
    QAction* actExibirOcultas;
    QAction* actExibirPainelSinteticas;
    QMenu* mnuFiltrarNivel;
    QMenu* popFiltrarNivel;
    QMenu* mnuSinteticas;
    QAction* mnuSinteticas0;
    QMenu* mnuOrdenar;
    QMenu* popOrdenar;
    // Non-owning pointers into the harness's own widgets and company values, handed to the view by
    // copy at construction.
    ChartView::Parts parts;
    std::unique_ptr<ChartView> view;
};

}  // namespace

// ---------------------------------------------------------------- expression

TEST(ChartFilter, ExpressionJoinsTheClausesInTheirOrder) {
    // level and maxLevel feed the level clause, branch feeds the classification range, and
    // showHidden feeds the status clause. expression is the whole filter text expected.
    struct Case {
        int level, maxLevel;
        std::string branch;
        bool showHidden;
        std::string expression;
    };
    // Trace of the first case: level 3 below maxLevel 9 gives "(Nivel<=3)". Branch "31" gives the
    // half-open range from '31' up to '31A', and showHidden false adds "Status<>1". The clauses
    // are joined by " and " in that order. Any level at or above maxLevel, or an empty branch,
    // leaves its clause out.
    const Case cases[] = {
        {3, 9, "31", false, "(Nivel<=3) and (Classificacao>='31') and (Classificacao<'31A') and Status<>1"},
        {9, 9, "", true, ""},
        {12, 9, "", true, ""},  // a level beyond the mask filters nothing
        {1, 9, "", true, "(Nivel<=1)"},
        {9, 9, "3", true, "(Classificacao>='3') and (Classificacao<'3A')"},
        {9, 9, "", false, "Status<>1"},
        {2, 9, "", false, "(Nivel<=2) and Status<>1"},
        {9, 9, "311", false, "(Classificacao>='311') and (Classificacao<'311A') and Status<>1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChartFilterExpression(c.level, c.maxLevel, c.branch, c.showHidden), c.expression) << c.expression;
}

// With the filter at the deepest level, no branch and hidden accounts shown, the table is left
// unfiltered rather than given an empty filter.
TEST(ChartFilter, AtTheDeepestLevelWithNothingElseTheChartIsNotFiltered) {
    ViewHarness h;
    EXPECT_EQ(h.view->LevelFilter(), 7);
    EXPECT_EQ(h.company.store.tblPlano.Filter(), "");
    EXPECT_FALSE(h.company.store.tblPlano.Filtered());
    EXPECT_EQ(h.company.Shown().size(), 11u);
}

// ---------------------------------------------------------------- level filter

TEST(ChartFilter, LevelOneShowsTheFirstLevelAndSwitchesTheLevelCommands) {
    ViewHarness h;
    EXPECT_TRUE(h.view->LimparFiltroNivelDisabled());
    // Account 3 is selected first so the test can check that it is still selected after the filter
    // is lifted.
    h.company.Select("3");
    h.view->SetLevelFilter(1);
    EXPECT_EQ(h.company.Shown(), (Shown{"3", "4"}));
    EXPECT_EQ(h.company.store.tblPlano.Filter(), "(Nivel<=1)");
    EXPECT_EQ(h.Checked(h.mnuFiltrarNivel)->text(), "1");
    EXPECT_EQ(h.Checked(h.popFiltrarNivel)->text(), "1");
    EXPECT_FALSE(h.view->LimparFiltroNivelDisabled());
    // The filter is now at level 1, which is the level of the selected account 3, so the
    // selected-level command is disabled. It is enabled again once the level filter is cleared.
    EXPECT_TRUE(h.view->FiltrarNivelSelecionadoDisabled());
    EXPECT_EQ(h.model().rowCount(), 2);

    // Lifting the level filter brings back all 11 accounts and keeps account 3 selected.
    h.view->actLimparFiltroNivelExecute();
    EXPECT_EQ(h.company.Shown().size(), 11u);
    EXPECT_EQ(h.company.Selected(), "3");
    EXPECT_TRUE(h.view->LimparFiltroNivelDisabled());
    EXPECT_FALSE(h.view->FiltrarNivelSelecionadoDisabled());
}

TEST(ChartFilter, FilterByTheSelectedLevelUsesTheAccountsLevel) {
    ViewHarness h;
    h.company.Select("312");
    // The caption follows the selected account's level: 3.1.2 has three mask groups.
    EXPECT_EQ(h.actFiltrarNivelSelecionado->text(), "Filtrar Nível 3");
    h.view->actFiltrarNivelSelecionadoExecute();
    EXPECT_EQ(h.view->LevelFilter(), 3);
    // Level 3 drops the level 4 and 5 accounts 3112, 311205 and 311206 and keeps the rest.
    EXPECT_EQ(h.company.Shown(), (Shown{"3", "31", "311", "312", "32", "321", "4", "41"}));
    EXPECT_EQ(h.company.Selected(), "312");
}

// ---------------------------------------------------------------- branch

TEST(ChartFilter, BranchShowsTheAccountAndEverythingBelowIt) {
    ViewHarness h;
    h.company.Select("31");
    h.actFiltrarClassificacao->setChecked(true);
    h.view->actFiltrarClassificacaoExecute();
    // The range '31' <= Classificacao < '31A' takes 312 but stops before 32. The caption shows the
    // branch through the mask as "3.1".
    EXPECT_EQ(h.company.Shown(), (Shown{"31", "311", "3112", "311205", "311206", "312"}));
    EXPECT_EQ(h.actFiltrarClassificacao->text(), "Filtrar por Classificação (3.1)");
    EXPECT_EQ(h.company.Selected(), "31");

    h.company.Select("312");
    h.actFiltrarClassificacao->setChecked(false);
    // Unticking removes the branch, clears the caption suffix and leaves the table unfiltered,
    // while 312 stays selected.
    h.view->actFiltrarClassificacaoExecute();
    EXPECT_EQ(h.company.Shown().size(), 11u);
    EXPECT_EQ(h.actFiltrarClassificacao->text(), "Filtrar por Classificação");
    EXPECT_EQ(h.company.Selected(), "312");
    EXPECT_EQ(h.company.store.tblPlano.Filter(), "");
}

// ---------------------------------------------------------------- hidden accounts

TEST(ChartFilter, HidingTheHiddenAccountsMovesFromAHiddenOneToTheNextShown) {
    ViewHarness h;
    h.company.Select("311206");
    h.actExibirOcultas->setChecked(false);
    h.view->actExibirOcultasExecute();
    // Accounts 311206 and 32 have Status 1 and disappear. The selected 311206 gives way to 312,
    // the next one shown, which is row 5 counting from 0 in the list above.
    EXPECT_EQ(h.company.Shown(), (Shown{"3", "31", "311", "3112", "311205", "312", "321", "4", "41"}));
    EXPECT_EQ(h.company.Selected(), "312");
    EXPECT_EQ(h.grid->currentIndex().row(), 5);
}

// ---------------------------------------------------------------- the account kept

TEST(ChartFilter, TheSelectedAccountStaysAfterEveryFilterChangeInBothOrders) {
    // The same steps are run in classification order and in name order. In each order the
    // selection survives, the order's index stays on the table, and the model's current row
    // matches the table position.
    for (int order : {kOrderClassificacao, kOrderNome}) {
        SCOPED_TRACE(order);
        ViewHarness h;
        h.view->SetOrder(order);
        h.company.Select("3112");
        h.view->SetLevelFilter(4);
        EXPECT_EQ(h.company.Selected(), "3112");
        h.actFiltrarClassificacao->setChecked(true);
        h.view->actFiltrarClassificacaoExecute();
        EXPECT_EQ(h.company.Selected(), "3112");
        h.actExibirOcultas->setChecked(false);
        h.view->actExibirOcultasExecute();
        EXPECT_EQ(h.company.Selected(), "3112");
        EXPECT_EQ(h.company.store.tblPlano.IndexName(),
                  order == kOrderNome ? store::kIndexNome : store::kIndexClassificacao);
        EXPECT_EQ(h.model().CurrentRow(), h.company.store.tblPlano.Position());
    }
}

// In both orders the account taking the place of a filtered-out one is chosen by classification
// order.
TEST(ChartFilter, AnAccountFilteredOutGivesWayToTheNearestInClassificationOrderInBothOrders) {
    for (int order : {kOrderClassificacao, kOrderNome}) {
        SCOPED_TRACE(order);
        ViewHarness h;
        h.view->SetOrder(order);
        h.company.Select("3112");
        // Level 3 removes 3112, and 312 is the next account at or after 3112 in classification
        // order.
        h.view->SetLevelFilter(3);
        EXPECT_EQ(h.company.Selected(), "312");
        h.company.Select("41");
        h.view->SetLevelFilter(1);
        // Nothing at or after 4.1 in classification order: the last account.
        EXPECT_EQ(h.company.Selected(), "4");
    }
}

// ---------------------------------------------------------------- orders

TEST(ChartOrder, EachOrderTicksItsItemsBoldsItsLabelAndTitleAndPicksItsIndex) {
    // order is the order number passed to SetOrder. index is the table index it should pick, the
    // booleans say which label and grid title turn bold, and column is the grid column it should
    // select.
    ViewHarness h;
    struct Case {
        int order;
        const char* index;
        bool labelClassificacao, labelNome, titleClassificacao, titleNome;
        int column;
    };
    // Ultimo nivel selects the name column 3 but bolds neither label nor title, while
    // classification bolds column 0 and its label.
    const Case cases[] = {
        {kOrderNome, store::kIndexNome, false, true, false, true, 3},
        {kOrderUltimoNivel, store::kIndexUltimoNivel, false, false, false, false, 3},
        {kOrderClassificacao, store::kIndexClassificacao, true, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        EXPECT_TRUE(h.view->SetOrder(c.order));
        EXPECT_TRUE(h.parts.orderItems[static_cast<size_t>(c.order - 1)]->isChecked());
        EXPECT_TRUE(h.parts.popOrderItems[static_cast<size_t>(c.order - 1)]->isChecked());
        // Ticking is exclusive: only the item at index order - 1 is ticked.
        for (size_t k = 0; k < 3; ++k) EXPECT_EQ(h.parts.orderItems[k]->isChecked(), static_cast<int>(k) == c.order - 1);
        EXPECT_EQ(h.LabelClassificacao->font().bold(), c.labelClassificacao);
        EXPECT_EQ(h.LabelNome->font().bold(), c.labelNome);
        EXPECT_EQ(h.model().TitleBold(0), c.titleClassificacao);
        EXPECT_EQ(h.model().TitleBold(3), c.titleNome);
        EXPECT_EQ(h.grid->SelectedColumn(), c.column);
        EXPECT_EQ(h.company.store.tblPlano.IndexName(), c.index);
    }
}

TEST(ChartOrder, NameOrderListsTheAccountsByNameAndKeepsTheSelection) {
    ViewHarness h;
    h.company.Select("321");
    h.view->SetOrder(kOrderNome);
    // All 11 accounts, listed by name instead of classification.
    EXPECT_EQ(h.company.Shown(),
              (Shown{"311206", "41", "311", "4", "311205", "32", "321", "31", "3112", "3", "312"}));
    EXPECT_EQ(h.company.Selected(), "321");
    // Column 3 holds the name. The grid's current row is still account 321, whose name is Juros.
    EXPECT_EQ(h.model().index(h.model().CurrentRow(), 3).data().toString(), "Juros");
}

TEST(ChartOrder, OrdersOutsideOneToThreeAndTheAnAndCoTitlesChangeNothing) {
    ViewHarness h;
    h.view->SetOrder(kOrderNome);
    // SetOrder returns false for 0 and 4 and keeps the name order.
    EXPECT_FALSE(h.view->SetOrder(0));
    EXPECT_FALSE(h.view->SetOrder(4));
    // Clicks on header sections 1 and 2 leave the order alone. A click on section 0 switches to
    // classification order.
    emit h.grid->horizontalHeader()->sectionClicked(1);
    emit h.grid->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(h.view->Order(), kOrderNome);
    EXPECT_EQ(h.company.store.tblPlano.IndexName(), store::kIndexNome);
    emit h.grid->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(h.view->Order(), kOrderClassificacao);
}

// ---------------------------------------------------------------- menus

TEST(ChartMenus, LevelMenusHoldEveryLevelWithTheDeepestTicked) {
    ViewHarness h;
    // A seven-level mask gives items "1" to "7" in both level menus.
    const QStringList levels{"1", "2", "3", "4", "5", "6", "7"};
    EXPECT_EQ(h.Items(h.mnuFiltrarNivel), levels);
    EXPECT_EQ(h.Items(h.popFiltrarNivel), levels);
    EXPECT_EQ(h.Checked(h.mnuFiltrarNivel)->text(), "7");
    // The deepest level is both the ticked item and the menu's default action.
    EXPECT_EQ(h.mnuFiltrarNivel->defaultAction()->text(), "7");
    QAction* second = h.mnuFiltrarNivel->actions()[1];
    EXPECT_EQ(second->toolTip(), "Filtrar contas até o nível 2");
    EXPECT_EQ(second->statusTip(), "Exibe as contas que pertencem até o nível 2");
    // Triggering a menu item sets the level filter and ticks the same level in the popup menu.
    second->trigger();
    EXPECT_EQ(h.view->LevelFilter(), 2);
    EXPECT_EQ(h.Checked(h.popFiltrarNivel)->text(), "2");

    // The rebuild replaces the items rather than appending, so the menu still holds exactly seven.
    h.view->BuildLevelMenus();  // rebuilt from scratch
    EXPECT_EQ(h.Items(h.mnuFiltrarNivel), levels);
}

TEST(ChartMenus, SyntheticsCountMenuHoldsAutoAndTheLevelsAboveTheDeepest) {
    ViewHarness h;
    // Only the levels above the deepest are offered, since the deepest level has no level below it
    // that would need a synthetic. Count 3 is ticked at start.
    EXPECT_EQ(h.Items(h.mnuSinteticas), (QStringList{"<Auto>", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(h.Checked(h.mnuSinteticas)->text(), "3");
    EXPECT_EQ(h.mnuSinteticas->defaultAction()->text(), "3");
    QAction* one = h.mnuSinteticas->actions()[1];
    EXPECT_EQ(one->toolTip(), "Quantidade de Níveis = 1");
    EXPECT_EQ(one->statusTip(), "Exibe até 1 sintéticas da conta selecionada");
    one->trigger();
    EXPECT_EQ(h.view->SyntheticsCount(), 1);
    h.mnuSinteticas0->trigger();
    EXPECT_EQ(h.view->SyntheticsCount(), 0);
    EXPECT_EQ(h.Checked(h.mnuSinteticas), h.mnuSinteticas0);
}

// ---------------------------------------------------------------- synthetics panel

TEST(SyntheticsPanel, ListsTheNearestSyntheticsFromTheTopDownWithItsHeight) {
    ViewHarness h;
    h.company.Select("311205");
    // 3.1.1.2.05 is at level 5. With count 3 the panel lists its nearest three synthetics, levels
    // 2 to 4, starting with the topmost.
    EXPECT_EQ(h.view->SyntheticsLines(),
              (QStringList{"3.1 - Operacionais", "3.1.1 - Contraprestações", "3.1.1.2 - Planos coletivos"}));
    // The expected heights fit 10 + 13 pixels per line: 3 lines give 49, 4 give 62 and 1 gives 23.
    EXPECT_EQ(h.panel->height(), 49);
    EXPECT_TRUE(h.panel->isVisible());

    // Count 0 (auto) lists every synthetic up to level 1, and the height grows to four lines.
    h.view->SetSyntheticsCount(0);
    EXPECT_EQ(h.view->SyntheticsLines(), (QStringList{"3 - Receitas", "3.1 - Operacionais", "3.1.1 - Contraprestações",
                                                       "3.1.1.2 - Planos coletivos"}));
    EXPECT_EQ(h.panel->height(), 62);
}

TEST(SyntheticsPanel, CountOneShowsTheParentOfALevelFourAccountIn23Pixels) {
    ViewHarness h;
    h.view->SetSyntheticsCount(1);
    h.company.Select("3112");
    EXPECT_EQ(h.view->SyntheticsLines(), (QStringList{"3.1.1 - Contraprestações"}));
    EXPECT_EQ(h.panel->height(), 23);
}

// With count 3 the panel keeps its three-line height of 49 even with no lines. Only auto hides it
// when nothing is listed.
TEST(SyntheticsPanel, AFirstLevelAccountHasNoLinesAndAutoHidesThePanel) {
    ViewHarness h;
    h.company.Select("4");
    EXPECT_TRUE(h.view->SyntheticsLines().isEmpty());
    EXPECT_TRUE(h.panel->isVisible());
    EXPECT_EQ(h.panel->height(), 49);
    h.view->SetSyntheticsCount(0);
    EXPECT_FALSE(h.panel->isVisible());
}

TEST(SyntheticsPanel, AMissingSyntheticGivesNoLineAndTheWalkGoesOn) {
    auto accounts = orvel::testing::SampleChart();
    // Element 2 of the sample chart is 3.1.1. Its line is skipped and the walk goes on upward, so
    // count 3 is filled with levels 1, 2 and 4.
    accounts.erase(accounts.begin() + 2);  // 3.1.1
    ViewHarness h(accounts);
    h.company.Select("311205");
    EXPECT_EQ(h.view->SyntheticsLines(), (QStringList{"3 - Receitas", "3.1 - Operacionais", "3.1.1.2 - Planos coletivos"}));
}

TEST(SyntheticsPanel, WithAOneLevelMaskOnlyAutoIsOfferedAndNothingIsListed) {
    // With mask "0" there is one level: no synthetics count besides auto, one level item, and no
    // lines for any account.
    ViewHarness h({{1, "1", "Ativo", 1}, {2, "2", "Passivo", 1}}, "0");
    EXPECT_EQ(h.Items(h.mnuSinteticas), QStringList{"<Auto>"});
    EXPECT_EQ(h.Items(h.mnuFiltrarNivel), QStringList{"1"});
    h.company.Select("2");
    EXPECT_TRUE(h.view->SyntheticsLines().isEmpty());
}

TEST(SyntheticsPanel, SwitchedOffItHidesAndIsNoLongerRefreshed) {
    ViewHarness h;
    h.company.Select("311205");
    h.actExibirPainelSinteticas->setChecked(false);
    // While the panel is switched off, row changes do not rebuild its lines. Switching it back on
    // refreshes them for the current account 4, which has none.
    h.view->actExibirPainelSinteticasExecute();
    EXPECT_FALSE(h.panel->isVisible());
    h.company.Select("4");
    EXPECT_EQ(h.view->SyntheticsLines().size(), 3);  // still the old lines
    h.actExibirPainelSinteticas->setChecked(true);
    h.view->actExibirPainelSinteticasExecute();
    EXPECT_TRUE(h.panel->isVisible());
    EXPECT_TRUE(h.view->SyntheticsLines().isEmpty());
}

// The panel looks up synthetics through tblPlanoClone. The test gives that cursor no index and
// leaves it on its last record, then checks that the lookup leaves it in Classificacao order and
// on the same bookmark.
TEST(SyntheticsPanel, TheSecondCursorIsLeftOnItsRecordInClassificationOrder) {
    ViewHarness h;
    store::DataSet& clone = h.company.store.tblPlanoClone;
    clone.SetIndexName("");
    clone.Last();
    const auto before = clone.GetBookmark();
    h.company.Select("311205");
    EXPECT_EQ(h.view->SyntheticsLines().size(), 3);
    EXPECT_EQ(clone.IndexFieldNames(), "Classificacao");
    EXPECT_EQ(clone.GetBookmark(), before);
}

// Giving the panel the focus ends with the focus on the grid.
TEST(SyntheticsPanel, EnteringThePanelGivesTheFocusToTheGrid) {
    ViewHarness h;
    QApplication::setActiveWindow(&h.window);
    h.panel->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(h.grid->hasFocus());
}

// ---------------------------------------------------------------- row change

TEST(RowChange, RunsItsStepsInOrder) {
    // Hooks replaced with lambdas that record their calls. The protection hook already sees the
    // new account's value, and the annotation and tab repaint follow it in that order.
    ViewHarness h;
    std::vector<std::string> steps;
    h.view->RefreshEditProtection = [&] { steps.push_back("protection " + h.company.current.Value()); };
    h.view->PositionAnnotation = [&] { steps.push_back("annotation"); };
    h.view->RepaintTabs = [&] { steps.push_back("tabs"); };
    h.company.Select("311205");
    EXPECT_EQ(steps, (std::vector<std::string>{"protection 311205", "annotation", "tabs"}));
    EXPECT_EQ(h.actFiltrarNivelSelecionado->text(), "Filtrar Nível 5");
    EXPECT_EQ(h.view->SyntheticsLines().size(), 3);
}

// Whatever moves the cursor or changes its record, the view follows it: a
// filter lifted and put back (as the field search does), a new account
// posted.
TEST(RowChange, FollowsTheCursorWithoutAScrollEventToo) {
    ViewHarness h;
    store::DataSet& chart = h.company.store.tblPlano;
    // Checks the current account, the level caption, the synthetics lines and the model row
    // against the table position all at once.
    auto expectShown = [&](const std::string& account, const std::string& caption, const QStringList& lines) {
        EXPECT_EQ(h.company.current.Value(), account);
        EXPECT_EQ(h.actFiltrarNivelSelecionado->text().toStdString(), caption);
        EXPECT_EQ(h.view->SyntheticsLines(), lines);
        EXPECT_EQ(h.model().CurrentRow(), chart.Position());
    };
    h.company.Select("3");
    h.view->SetLevelFilter(1);
    // Lifting the filter and putting it back moves the cursor without a selection made through the
    // grid. At level 1 the cursor then sits on a level 1 account, which has no synthetics.
    chart.SetFiltered(false);
    h.company.Select("311205");
    chart.SetFiltered(true);
    expectShown(h.company.Selected(), "Filtrar Nível 1", {});

    h.view->SetLevelFilter(h.company.maxLevel);
    // While the new record is being inserted its classification is empty, so the caption shows
    // level 0 and no lines.
    chart.Insert();
    h.company.store.tblPlanoCodigo->SetAsInteger(12);
    h.company.store.tblPlanoClassificacao->SetAsString("42");
    h.company.store.tblPlanoNome->SetAsString("Administrativas");
    h.company.store.tblPlanoNivel->SetAsInteger(2);
    expectShown("", "Filtrar Nível 0", {});
    // After the post the view follows the new account 42 at level 2, whose only synthetic is
    // account 4.
    chart.Post();
    expectShown("42", "Filtrar Nível 2", {"4 - Despesas"});
}

TEST(RowChange, GridActionGivesTheGridTheFocus) {
    ViewHarness h;
    QApplication::setActiveWindow(&h.window);
    h.LabelNome->setFocusPolicy(Qt::StrongFocus);
    h.LabelNome->setFocus();
    // actGradeExecute moves the focus from the label to the grid.
    h.view->actGradeExecute();
    QApplication::processEvents();
    EXPECT_TRUE(h.grid->hasFocus());
}

/*
 * Tests the field search dialog and its helpers: upper-casing of A to Z only, the three kinds of
 * match, and placement beside the focused control. It also tests the dialog's behaviour on the
 * sample chart. The dialog lists the chart's visible fields and searches first, next, previous or
 * last through Search(0) to Search(3). It matches either through a RecordMatcher set on the chart
 * or, for memos and calculated fields, by scanning records itself, and it moves the default button
 * to follow the search direction. While the dialog is open, the chart's filter and filter callback
 * are lifted and a focused grid selects whole rows; both are put back when it closes.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "browse/dlg_localizar.h"
#include "common/modal_watcher.h"
#include "search_fixture.h"
#include "store/schemas.h"

using namespace orvel;
namespace fixture = orvel::testing;
using browse::MatchKind;
using browse::TDlgLocalizar;

namespace {

TEST(FieldSearchMatching, OnlyTheLettersAToZAreUpperCased) {
    // Only a to z change, so the accented ç and ã stay lower case and ação becomes AçãO. Letters
    // that are already upper case and non-letters pass through unchanged.
    EXPECT_EQ(browse::UpperCaseAToZ("ação"), "AçãO");
    EXPECT_EQ(browse::UpperCaseAToZ("AÇÃO"), "AÇÃO");
    EXPECT_EQ(browse::UpperCaseAToZ("função 3.1-x"), "FUNçãO 3.1-X");
}

TEST(FieldSearchMatching, KindsOfMatch) {
    const struct {
        MatchKind kind;
        const char* text;
        const char* value;
        bool matches;
    } cases[] = {
        {MatchKind::WholeField, "CAIXA", "CAIXA", true},
        {MatchKind::WholeField, "CAIXA GERAL", "CAIXA", false},
        {MatchKind::WholeField, "", "", true},
        {MatchKind::StartOfField, "CAIXA GERAL", "CAIXA", true},
        {MatchKind::StartOfField, "CAI", "CAIXA", false},
        {MatchKind::StartOfField, "QUALQUER", "", true},
        {MatchKind::AnyPart, "CAIXA GERAL", "GER", true},
        {MatchKind::AnyPart, "CAIXA GERAL", "BANCO", false},
        {MatchKind::AnyPart, "CAIXA", "", false},
        {MatchKind::AnyPart, "", "", false},
    };
    // An empty value matches at the start of any text, but it never matches in any part, not even
    // in an empty text. A whole-field match needs equal strings, and CAI does not start with
    // CAIXA.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.value);
        EXPECT_EQ(browse::TextMatches(c.kind, c.text, c.value), c.matches);
    }
}

TEST(FieldSearchPlacement, BesideTheFocusedControl) {
    const QRect screen(0, 0, 1000, 800);
    const QRect secondScreen(1000, 0, 1000, 800);
    const QSize dialog(300, 200);
    const struct {
        QRect control;
        QRect screen;
        QPoint at;
    } cases[] = {
        {{100, 100, 200, 20}, screen, {302, 122}},   // right of it and below it
        {{600, 100, 200, 20}, screen, {298, 122}},   // no room on the right: left of it
        {{50, 100, 800, 20}, screen, {700, 122}},    // room on neither side: against the right edge
        {{100, 600, 200, 20}, screen, {302, 398}},   // no room below (50 pixels kept free): above
        {{100, 50, 200, 600}, screen, {302, 550}},   // room neither below nor above
        {{1100, 100, 200, 20}, secondScreen, {1302, 122}},  // the rule holds on a second screen
        {{1600, 100, 200, 20}, secondScreen, {1298, 122}},
    };
    // The dialog goes 2 pixels right of the control and 2 below it, so a 200x20 control at 100,100
    // puts it at 302,122. If that would pass the right edge, it goes 2 pixels left of the control
    // (600-300-2 = 298), and if neither side fits it sits at 1000-300 = 700. Below, 50 pixels stay
    // free: from y 622 it would end at 822, past 750, so it goes above at 398. With no room above
    // either, y becomes 750-200 = 550.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.control.x()) + "," + std::to_string(c.control.y()));
        EXPECT_EQ(browse::DialogPlacement(c.control, dialog, c.screen), c.at);
    }
}

struct DlgLocalizarTest : ::testing::Test {
    fixture::SearchFixture company;

    // The dialog on the chart, shown, with a field, value, kind and case.
    std::unique_ptr<TDlgLocalizar> Open(const store::Field* focused = nullptr) {
        // No grid is given, and the optional field stands for the control that had focus. The
        // dialog is shown so that the focus checks can hold.
        auto dialog = std::make_unique<TDlgLocalizar>(company.chart(), nullptr, focused);
        dialog->show();
        return dialog;
    }
    static void Criteria(TDlgLocalizar& dialog, const char* label, const char* value, MatchKind kind,
                         bool caseSensitive) {
        // The field is chosen by its display label, and each MatchKind value is the id of its
        // button in EditTipo.
        dialog.EditCampo->setCurrentIndex(dialog.EditCampo->findText(QString::fromUtf8(label)));
        dialog.EditValor->setText(QString::fromUtf8(value));
        dialog.EditTipo->button(static_cast<int>(kind))->setChecked(true);
        dialog.EditCase->setChecked(caseSensitive);
    }
    // Every record found by "Primeiro" and then "Próximo" until none.
    std::vector<int> AllFound(TDlgLocalizar& dialog) {
        std::vector<int> found;
        // Each search that finds nothing writes one message to the scripted interface log, so a
        // growing log marks the end. The records reached before that are returned in order.
        const size_t before = company.ui.log.size();
        dialog.Search(0);
        while (company.ui.log.size() == before) {
            found.push_back(company.Current());
            dialog.Search(1);
        }
        return found;
    }
};

TEST_F(DlgLocalizarTest, OffersTheVisibleFieldsInOrder) {
    auto dialog = Open();
    QStringList labels;
    for (int i = 0; i < dialog->EditCampo->count(); ++i) labels << dialog->EditCampo->itemText(i);
    EXPECT_EQ(labels, QString::fromUtf8("Classificação|Classificação Sem Máscara|Nome|Analítica|Natureza|Sintética|"
                                        "Sintética Sem Máscara|Nível|Função|Funcionamento|Observação|"
                                        "Comentário Dodoza Brasil|Exemplo Dodoza Brasil|Legislação Dodoza Brasil|"
                                        "Comentário Vurarezev|Exemplo Vurarezev|Legislação Vurarezev|Tipo|"
                                        "Class.Anterior|Status")
                          .split('|'));
    // FieldNames runs parallel to the combo's labels: entry 8 is Funcao, shown as Função, and
    // there are 20 of each.
    EXPECT_EQ(dialog->FieldNames().front(), "Classificacao");
    EXPECT_EQ(dialog->FieldNames()[8], "Funcao");
    EXPECT_EQ(dialog->FieldNames().size(), 20u);
}

TEST_F(DlgLocalizarTest, StartsWithStartOfFieldCaseIgnoredAndFirstAsDefault) {
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Localizar"));
    // Without a focused field nothing is preselected, so focus starts in the field combo.
    EXPECT_EQ(dialog->EditTipo->checkedId(), static_cast<int>(MatchKind::StartOfField));
    EXPECT_FALSE(dialog->EditCase->isChecked());
    EXPECT_TRUE(dialog->BotPrimeiro->isDefault());
    EXPECT_EQ(dialog->EditCampo->currentIndex(), -1);
    EXPECT_EQ(dialog->focusWidget(), dialog->EditCampo);
}

TEST_F(DlgLocalizarTest, PreselectsTheFocusedControlsField) {
    // A focused field of the chart preselects its own label and sends focus to the value edit.
    auto dialog = Open(company.store.tblPlanoFuncao2);
    EXPECT_EQ(dialog->EditCampo->currentText(), QStringLiteral("Comentário Dodoza Brasil"));
    EXPECT_EQ(dialog->focusWidget(), dialog->EditValor);
    // A field of another data set is matched by its display label.
    store::DataSet other;
    auto* nome = other.AddField<store::StringField>("NomeDaConta", 50);
    // The chart has no field called NomeDaConta, so only its label, Nome, can pick the entry.
    nome->SetDisplayLabel("Nome");
    auto second = std::make_unique<TDlgLocalizar>(company.chart(), nullptr, nome);
    EXPECT_EQ(second->EditCampo->currentText(), QStringLiteral("Nome"));
}

TEST_F(DlgLocalizarTest, FindsByWholeFieldStartOrAnyPartWithTheCaseRule) {
    const struct {
        const char* label;
        const char* value;
        MatchKind kind;
        bool caseSensitive;
        std::vector<int> found;
        bool scanMode;
    } cases[] = {
        // Case ignored: ação and Ação both read AçãO; AÇÃO does not.
        {"Nome", "ação", MatchKind::WholeField, false, {9}, false},
        {"Nome", "AÇÃO", MatchKind::WholeField, false, {10}, false},
        {"Nome", "ação", MatchKind::WholeField, true, {}, false},
        {"Nome", "Ação", MatchKind::WholeField, true, {9}, false},
        {"Nome", "caixa", MatchKind::StartOfField, false, {4, 5}, false},
        {"Nome", "Caixa", MatchKind::WholeField, false, {4}, false},
        {"Nome", "IXA", MatchKind::AnyPart, false, {4, 5}, false},
        {"Nome", "", MatchKind::AnyPart, false, {}, false},
        {"Nome", "", MatchKind::StartOfField, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
        // The classification is searched in its masked display text.
        {"Classificação", "1.1.1", MatchKind::StartOfField, false, {3, 4, 5}, false},
        // The memos and the calculated fields are read by the dialog itself.
        {"Função", "ação", MatchKind::WholeField, false, {3}, true},
        {"Função", "ção", MatchKind::AnyPart, true, {3, 7}, true},
        {"Função", "", MatchKind::WholeField, false, {1, 2, 4, 6, 8, 9, 10}, true},
        {"Classificação Sem Máscara", "111", MatchKind::StartOfField, false, {3, 4, 5}, true},
        {"Sintética Sem Máscara", "3", MatchKind::WholeField, false, {9, 10}, true},
    };
    // One dialog serves every case, so each case relies on Criteria setting field, value, kind and
    // case afresh.
    auto dialog = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " [" + c.value + "] kind " + std::to_string(int(c.kind)) +
                     (c.caseSensitive ? " case" : ""));
        Criteria(*dialog, c.label, c.value, c.kind, c.caseSensitive);
        EXPECT_EQ(AllFound(*dialog), c.found);
        // Memos and calculated fields switch the dialog to scan mode and leave no RecordMatcher on
        // the chart. The other fields are searched through a RecordMatcher set on the chart.
        EXPECT_EQ(dialog->ScanMode(), c.scanMode);
        EXPECT_EQ(static_cast<bool>(company.chart().RecordMatcher), !c.scanMode);
    }
}

TEST_F(DlgLocalizarTest, BackwardSearchWithoutMatchStaysOnTheCurrentRecord) {
    for (bool scan : {true, false}) {
        SCOPED_TRACE(scan ? "memo" : "name");
        auto dialog = Open();
        company.GoTo(8);
        Criteria(*dialog, scan ? "Função" : "Nome", "inexistente", MatchKind::AnyPart, false);
        company.ui.log.clear();
        dialog->BotAnterior->setFocus();
        // The backward search from record 8 finds nothing, so the record stays and one message is
        // logged, and Último becomes the default and takes focus. Search(3) then reports that no
        // record matches at all.
        dialog->Search(2);
        EXPECT_EQ(company.Current(), 8);
        EXPECT_EQ(company.ui.log, std::vector<std::string>{
                                      "information: Não há mais nenhum registro correspondente à pesquisa indicada!"});
        EXPECT_TRUE(dialog->BotUltimo->isDefault());
        EXPECT_FALSE(dialog->BotAnterior->isDefault());
        EXPECT_EQ(dialog->focusWidget(), dialog->BotUltimo);
        dialog->Search(3);
        EXPECT_EQ(company.ui.log.back(), "information: Não há nenhum registro correspondente à pesquisa indicada!");
        EXPECT_EQ(company.Current(), 8);
    }
}

TEST_F(DlgLocalizarTest, DefaultButtonFollowsTheDirectionOfTheLastSearch) {
    auto dialog = Open();
    Criteria(*dialog, "Função", "ção", MatchKind::AnyPart, false);
    company.GoTo(10);
    dialog->BotUltimo->setFocus();
    // Searching backward from the end lands on 7, and Anterior becomes the default so that the
    // next press continues backward.
    dialog->Search(3);
    EXPECT_EQ(company.Current(), 7);
    EXPECT_TRUE(dialog->BotAnterior->isDefault());
    EXPECT_EQ(dialog->focusWidget(), dialog->BotAnterior);
    dialog->Search(2);
    EXPECT_EQ(company.Current(), 3);  // not 5: its AÇÃO keeps the capital Ç and Ã
    dialog->BotPrimeiro->setFocus();
    // Primeiro finds 3 and hands the default to Próximo. A forward search from 8 with no match
    // hands the default back to Primeiro.
    dialog->Search(0);
    EXPECT_EQ(company.Current(), 3);
    EXPECT_TRUE(dialog->BotProximo->isDefault());
    EXPECT_FALSE(dialog->BotPrimeiro->isDefault());
    EXPECT_EQ(dialog->focusWidget(), dialog->BotProximo);
    // Forward without a match: "Primeiro" becomes the default again.
    company.GoTo(8);
    dialog->Search(1);
    EXPECT_TRUE(dialog->BotPrimeiro->isDefault());
    EXPECT_EQ(dialog->focusWidget(), dialog->BotPrimeiro);
}

TEST_F(DlgLocalizarTest, ErrorsLeaveTheDialogUsable) {
    auto dialog = Open();
    // With no field chosen, the search reports an error through the handler and sends focus back
    // to the field combo, leaving the dialog open.
    QTest::mouseClick(dialog->BotPrimeiro, Qt::LeftButton);
    EXPECT_EQ(fixture::HandlerErrors(), std::vector<std::string>{
                                            "Você precisa selecionar um campo do arquivo onde será realizada a pesquisa!"});
    EXPECT_EQ(dialog->focusWidget(), dialog->EditCampo);
    EXPECT_TRUE(dialog->isVisible());

    fixture::HandlerErrors().clear();
    Criteria(*dialog, "Nome", "banco", MatchKind::StartOfField, false);
    QTest::mouseClick(dialog->BotPrimeiro, Qt::LeftButton);
    EXPECT_TRUE(fixture::HandlerErrors().empty());
    // The search finds banco at the start of Nome, with case ignored, on record 8.
    EXPECT_EQ(company.Current(), 8);
}

TEST_F(DlgLocalizarTest, FilterIsLiftedWhileOpenAndBackAfterwards) {
    store::DataSet& chart = company.chart();
    chart.SetFilter("(Nivel<=1)");
    chart.SetFiltered(true);
    company.GoTo(6);
    int filteredCount = chart.RecordCount();
    bool filteredWhileOpen = true;
    int foundWhileOpen = 0;
    fixture::ModalWatcher watcher([&](QWidget* modal) {
        auto* dialog = qobject_cast<TDlgLocalizar*>(modal);
        if (!dialog) return;
        // Either the filter flag or leftover filter text counts as still filtered.
        filteredWhileOpen = chart.Filtered() || !chart.Filter().empty();
        Criteria(*dialog, "Nome", "caixa geral", MatchKind::WholeField, false);
        QTest::mouseClick(dialog->BotPrimeiro, Qt::LeftButton);
        foundWhileOpen = company.Current();
        QTest::mouseClick(dialog->BotFechar, Qt::LeftButton);
    });
    // The dialog runs modally here, so the watcher searches and closes it before RunFieldSearch
    // returns.
    browse::RunFieldSearch(chart, nullptr, nullptr, nullptr);
    EXPECT_FALSE(filteredWhileOpen);
    EXPECT_EQ(foundWhileOpen, 5);  // a level-5 account
    // After closing, the filter text, the flag and the record count come back, and the
    // RecordMatcher is cleared.
    EXPECT_TRUE(chart.Filtered());
    EXPECT_EQ(chart.Filter(), "(Nivel<=1)");
    EXPECT_EQ(chart.RecordCount(), filteredCount);
    EXPECT_FALSE(chart.RecordMatcher);
    // The account found is filtered out: the nearest one that passes.
    EXPECT_EQ(company.Current(), 6);
}

TEST_F(DlgLocalizarTest, RecordFilterCallbackIsKeptToo) {
    store::DataSet& chart = company.chart();
    chart.SetOnFilterRecord([](store::DataSet& table, bool& accept) {
        // This callback filter keeps level-2 accounts; the dialog must lift and restore it just as
        // it does a filter text.
        accept = table.FieldByName("Nivel")->AsInteger() == 2;
    });
    chart.SetFiltered(true);
    {
        auto dialog = Open();
        // While the dialog exists, the Filtered flag and the callback are both off, so the search
        // covers the whole chart.
        EXPECT_FALSE(chart.Filtered());
        EXPECT_FALSE(chart.HasOnFilterRecord());
        Criteria(*dialog, "Nome", "Ação", MatchKind::WholeField, true);
        dialog->Search(0);
        dialog->close();
    }
    EXPECT_TRUE(chart.Filtered());
    EXPECT_TRUE(chart.HasOnFilterRecord());
    // Destroying the dialog puts the callback and the flag back, and the chart again holds its
    // four level-2 accounts.
    EXPECT_EQ(chart.RecordCount(), 4);  // 11, 21, 31, 32
    EXPECT_EQ(company.Current(), 9);    // found and passing: stays
}

TEST_F(DlgLocalizarTest, FocusedGridShowsWholeRowsWhileOpen) {
    QStandardItemModel model(3, 4);
    QTableView grid;
    grid.setModel(&model);
    // The grid starts in item selection with the current cell at row 1, column 3, so both changes
    // can be seen.
    grid.setSelectionBehavior(QAbstractItemView::SelectItems);
    grid.setCurrentIndex(model.index(1, 3));
    {
        TDlgLocalizar dialog(company.chart(), &grid, company.store.tblPlanoNome);
        // While the dialog exists the grid selects whole rows. Destroying the dialog restores item
        // selection and keeps the current cell.
        EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(dialog.EditCampo->currentText(), QStringLiteral("Nome"));
        dialog.close();
    }
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_EQ(grid.currentIndex(), model.index(1, 3));
}

}  // namespace

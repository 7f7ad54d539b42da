/*
 * Tests for RecordPages, the editors and comment memos shown below the chart. PagesHarness builds
 * a five-tab QTabWidget and puts its tab widgets in RecordPages::Pages. It then creates
 * RecordPages from the company's store and its chart and auxiliary data sources, plugging in the
 * application's focus-colour helper and a hint collector. Tests move the cursor with Select or
 * give editors the focus, then check texts, tooltips, label tags, memo colours and editability,
 * tab marks, tab colours and painted pixels.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "app/ui_helpers.h"
#include "browse/data_controls.h"
#include "browse/record_pages.h"
#include "common/browse_fixture.h"

using namespace orvel;
using namespace orvel::browse;
using orvel::testing::BrowseCompany;

namespace {

struct PagesHarness {
    PagesHarness() {
        window.resize(800, 300);
        pgcBottom = new QTabWidget(&window);
        pgcBottom->setGeometry(0, 100, 800, 200);
        const char* captions[] = {"Cadastro", "ANS", "Dodoza Brasil", "Vurarezev", "Anotações pessoais"};
        // Pointers to the Pages fields, in the same order as the captions, so tab i is stored in
        // the field that matches its caption.
        QWidget** tabs[] = {&parts.tabCadastro, &parts.tabANS, &parts.tabUnBR, &parts.tabDozazezez, &parts.tabAnotacao};
        for (int i = 0; i < 5; ++i) {
            *tabs[i] = new QWidget(pgcBottom);
            pgcBottom->addTab(*tabs[i], QString::fromUtf8(captions[i]));
        }
        parts.pgcBottom = pgcBottom;
        focusTarget = new QLineEdit(&window);
        // RecordPages is built only after every tab is stored in parts.
        pages = std::make_unique<RecordPages>(company.store, company.dtsPlano, company.dtsAuxiliar, parts);
        pages->SetFocusColour = app::SetFocusColour;
        // Every hint shown is appended, and the tests read the last one.
        pages->ShowHint = [this](const QString& hint) { hints << hint; };
        window.show();
    }
    // Runs before any member is destroyed, so the tab widget and its children are deleted while
    // pages and window still exist.
    ~PagesHarness() { delete pgcBottom; }

    BrowseCompany company;
    QWidget window;
    QTabWidget* pgcBottom;
    QLineEdit* focusTarget;
    RecordPages::Pages parts;
    std::unique_ptr<RecordPages> pages;
    QStringList hints;
};

}  // namespace

TEST(RecordPages, CadastroEditorsShowTheSelectedAccount) {
    PagesHarness h;
    h.company.Select("311205");
    EXPECT_EQ(h.pages->edtClassificacao->text(), "3.1.1.2.05");
    EXPECT_EQ(h.pages->edtNome->text(), "Empresariais");
    EXPECT_TRUE(h.pages->ckbAnalitica->isChecked());
    EXPECT_EQ(h.pages->rdgNatureza->ItemIndex(), 0);
    EXPECT_EQ(h.pages->rdgNatureza->Button(1)->text(), "Credora");
    EXPECT_TRUE(h.pages->edtSintetica->isReadOnly());
    EXPECT_EQ(h.pages->edtClassificacao->toolTip(),
              "Código de classificação da conta na estrutura do plano, de acordo com a máscara informada nas "
              "configurações do sistema");
    EXPECT_EQ(h.pages->edtClassAnterior->toolTip(), h.pages->edtClassificacao->toolTip());
    EXPECT_EQ(h.pages->rdgNatureza->toolTip(), "Natureza do saldo da conta");
}

TEST(RecordPages, LabelsOrderByTheirTagAndAskForTheSearch) {
    PagesHarness h;
    std::vector<int> orders, searches;
    h.pages->OnOrderRequested = [&](int tag) { orders.push_back(tag); };
    h.pages->OnSearchRequested = [&](int tag) { searches.push_back(tag); };
    // The tags are 1 for classification, 2 for name and 0 for the other two labels. Each label
    // shows a pointing hand and asks for its order on a click.
    for (OrderLabel* label : {h.pages->LabelClassificacao, h.pages->LabelNome, h.pages->Label1, h.pages->lblClassAnterior}) {
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(label, Qt::LeftButton);
    }
    // The double-click adds one more order request with tag 2 and is the only one to ask for a
    // search.
    QTest::mouseDClick(h.pages->LabelNome, Qt::LeftButton);
    EXPECT_EQ(orders, (std::vector<int>{1, 2, 0, 0, 2}));
    EXPECT_EQ(searches, std::vector<int>{2});
    EXPECT_EQ(h.pages->LabelClassificacao->text(), "Classificação");
    // The classification label is bold, which matches the classification order; the name label is
    // not. Both are underlined as clickable.
    EXPECT_TRUE(h.pages->LabelClassificacao->font().bold());
    EXPECT_TRUE(h.pages->LabelClassificacao->font().underline());
    EXPECT_FALSE(h.pages->LabelNome->font().bold());
    EXPECT_TRUE(h.pages->LabelNome->font().underline());
    EXPECT_EQ(h.pages->lblClassAnterior->text(), "Classificação Anterior");
}

TEST(RecordPages, NineCommentMemosWithTheirPagesColoursAndEditability) {
    PagesHarness h;
    // One colour family per inner page control, in steps from light to dark: blues, then greens,
    // then reds.
    const QColor colours[9] = {{192, 192, 255}, {160, 160, 255}, {128, 128, 255}, {192, 255, 192}, {160, 255, 160},
                               {128, 255, 128}, {255, 192, 192}, {255, 160, 160}, {255, 128, 128}};
    const QStringList captions{"Função", "Funcionamento", "Observações", "Comentários", "Exemplos", "Legislação",
                               "Comentários", "Exemplos", "Legislação"};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        DBMemo* memo = h.pages->CommentMemos[static_cast<size_t>(i)];
        EXPECT_EQ(memo->palette().color(QPalette::Base), colours[i]);
        EXPECT_TRUE(memo->isReadOnly());
        // Memo i sits on page control i / 3 at tab i % 3. For example, memo 8 is on control 2, tab
        // 2, "Legislação".
        EXPECT_EQ(h.pages->PageControls[static_cast<size_t>(i / 3)]->tabText(i % 3), captions[i]);
    }
    EXPECT_EQ(h.pages->CommentMemos[8]->toolTip(), "Legislação que trata sobre a utilização da conta segundo a Vurarezev");
    h.pages->PrepareAtStartUp();
    // Before PrepareAtStartUp every memo is read-only. Afterwards only the last three stay
    // read-only.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(h.pages->CommentMemos[static_cast<size_t>(i)]->isReadOnly(), i < 6) << i;
    h.company.Select("312");
    EXPECT_EQ(h.pages->CommentMemos[0]->toPlainText(), "Função da zeladoria");
    EXPECT_EQ(h.pages->mmoAnotacao->toolTip(), "Anotações pessoais sobre a conta");
}

TEST(RecordPages, TabMarksFollowTheRow) {
    PagesHarness h;
    h.pages->PrepareAtStartUp();
    struct Case {
        const char* account;
        std::vector<bool> marked;  // tabs 0..4
    };
    // Record 9 is put current on the auxiliary table, and account 321 is expected to carry its
    // annotation mark on tab 4.
    h.company.store.tblAuxiliar.FindKey({store::Value{int64_t{9}}});
    // Outer tabs 0 to 4. 312 marks tab 1 by its Funcao text, 32 marks tab 1 by its Observacao
    // text, and 41 marks tab 3 by Funcao3. Account 3 has no text and marks nothing.
    const Case cases[] = {
        {"312", {false, true, false, false, false}},    // Funcao
        {"32", {false, true, false, false, false}},     // Observacao
        {"321", {false, false, true, false, true}},     // Funcao2 and the annotation in front
        {"41", {false, false, false, true, false}},     // Funcao3
        {"3", {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        h.company.Select(c.account);
        for (int tab = 0; tab < 5; ++tab) EXPECT_EQ(h.pages->PageMarked(tab), c.marked[static_cast<size_t>(tab)]) << tab;
    }
}

TEST(RecordPages, TabColoursOfMarkedAndUnmarkedTabs) {
    PagesHarness h;
    ChartColours colours;
    colours.markedTabBackground = QColor(255, 255, 0);
    h.pages->SetColours(colours);
    h.company.Select("312");
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor text = QApplication::palette().color(QPalette::ButtonText);
    auto same = [](const TabColours& a, const TabColours& b) {
        return a.activeFont == b.activeFont && a.activeBrush == b.activeBrush && a.inactiveFont == b.inactiveFont &&
               a.inactiveBrush == b.inactiveBrush;
    };
    const QColor red(255, 0, 0), yellow(255, 255, 0);
    // TabColoursOf takes the page control first, 0 being the outer one, and the tab second. An
    // unmarked tab keeps the button colours, and the marked tab 1 shows red on the chosen yellow.
    EXPECT_TRUE(same(h.pages->TabColoursOf(0, 0), {text, face, text, face}));
    EXPECT_TRUE(same(h.pages->TabColoursOf(0, 1), {red, yellow, red, yellow}));
    EXPECT_TRUE(same(h.pages->TabColoursOf(0, 2), {text, face, text, face}));
    // Inner tabs: the active one white on the page control's colour, an
    // inactive one marked when its memo has text.
    EXPECT_TRUE(same(h.pages->TabColoursOf(1, 0), {Qt::white, QColor(0, 0, 255), red, yellow}));
    EXPECT_TRUE(same(h.pages->TabColoursOf(1, 1), {Qt::white, QColor(0, 0, 255), text, face}));
    // The active inner tab takes the dark colour of its page control: blue, green, then red.
    EXPECT_EQ(h.pages->TabColoursOf(2, 0).activeBrush, QColor(0, 128, 0));
    EXPECT_EQ(h.pages->TabColoursOf(3, 0).activeBrush, QColor(128, 0, 0));
}

TEST(RecordPages, OwnerDrawnTabsPaintTheMarkColour) {
    PagesHarness h;
    ChartColours colours;
    colours.markedTabBackground = QColor(255, 255, 0);
    h.pages->SetColours(colours);
    h.pages->PrepareAtStartUp();
    h.company.Select("312");
    QApplication::processEvents();
    QTabBar* bar = h.pgcBottom->tabBar();
    // The pixel is taken 3 pixels inside the tab's bottom-right corner, away from the caption. It
    // is yellow on the marked tab 1 and the button face on tab 2.
    const QImage image = bar->grab().toImage();
    const QRect ans = bar->tabRect(1);
    EXPECT_EQ(image.pixelColor(ans.right() - 3, ans.bottom() - 3), QColor(255, 255, 0));
    const QRect dodoza = bar->tabRect(2);
    EXPECT_EQ(image.pixelColor(dodoza.right() - 3, dodoza.bottom() - 3), QApplication::palette().color(QPalette::Button));

    // Moving to an account with no text repaints tab 1 in the button face.
    h.company.Select("3");
    QApplication::processEvents();
    const QImage after = bar->grab().toImage();
    EXPECT_EQ(after.pixelColor(ans.right() - 3, ans.bottom() - 3), QApplication::palette().color(QPalette::Button));
}

TEST(RecordPages, EditorsTakeTheFocusColourAndShowTheirHint) {
    PagesHarness h;
    QApplication::setActiveWindow(&h.window);
    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor face = QApplication::palette().color(QPalette::Button);
    h.pages->edtNome->setFocus();
    QApplication::processEvents();
    // The focused editor turns (136, 255, 255), and its hint is handed to ShowHint.
    EXPECT_EQ(h.pages->edtNome->palette().color(QPalette::Base), QColor(136, 255, 255));
    EXPECT_EQ(h.hints.value(h.hints.size() - 1), "Nome de identificação da conta");

    h.pages->edtSintetica->setFocus();
    QApplication::processEvents();
    // Once the focus leaves, an editable editor goes back to the base colour and the read-only
    // edtSintetica to the button face.
    EXPECT_EQ(h.pages->edtNome->palette().color(QPalette::Base), window);
    h.focusTarget->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(h.pages->edtSintetica->palette().color(QPalette::Base), face);

    // A comment memo goes back to its page's colour.
    h.pgcBottom->setCurrentIndex(1);
    h.pages->CommentMemos[0]->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(h.hints.value(h.hints.size() - 1), "Função da conta segundo a ANS");
    h.focusTarget->setFocus();
    QApplication::processEvents();
    // A comment memo goes back to its page's colour, here the first blue of the nine.
    EXPECT_EQ(h.pages->CommentMemos[0]->palette().color(QPalette::Base), QColor(192, 192, 255));
}

TEST(RecordPages, TheNameEditorFollowsTheWindowsWidth) {
    PagesHarness h;
    h.window.resize(800, 300);
    QApplication::processEvents();
    // The name editor stays 26 pixels narrower than the window: 800 gives 774 and 700 gives 674.
    EXPECT_EQ(h.pages->edtNome->width(), 774);
    h.window.resize(700, 300);
    QApplication::processEvents();
    EXPECT_EQ(h.pages->edtNome->width(), 674);
}

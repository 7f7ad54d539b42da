/*
 * Tests the indexed search dialog, and the jump to a synthetic account, on the sample chart from
 * SearchFixture. The dialog takes its label and input mask from the chart's current index and the
 * caller's edit mask. It searches on each Procurar click or Return press, moves to the nearest
 * record and stays open until it is closed or Escape is pressed. Tests that open it through
 * RunIndexedSearch use ModalWatcher to read the modal dialog and close it, so that the call
 * returns.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "browse/dlg_localizar_indexado.h"
#include "common/modal_watcher.h"
#include "search_fixture.h"
#include "store/schemas.h"
#include "store/table_file.h"

using namespace orvel;
namespace fixture = orvel::testing;
using browse::TDlgLocalizarIndexado;

namespace {

// This is the Qt input mask that the dialog's edit reports for the classification field, under
// both the classification index and the last-level index.
const char* const kClassificationQtMask = "0.0.0.0.0.0.00.0.0.0.00.0000;_";

// The text handed on by the masked edit, as typed.
TEST(DlgLocalizarIndexado, TextWithAndWithoutTheMasksLiterals) {
    fixture::SearchFixture company;
    const struct {
        const char* editMask;
        const char* typed;
        const char* text;
    } cases[] = {
        {"", "abc ", "abc "},
        {"9.9.9.9.9.9.99.9.9.9.99.9999;0", "31", "31"},
        {"9.9.9.9.9.9.99.9.9.9.99.9999;0", "", ""},
        {"00/00/0099;1", "120320", "12/03/20"},
        {"00/00/0099;1", "", ""},
    };
    // With ;0 the mask's literals are dropped from the text, and with ;1 they are kept, so typing
    // 120320 gives 12/03/20. An empty entry stays empty either way, and without a mask a trailing
    // space survives.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.editMask) + " [" + c.typed + "]");
        // A fresh dialog for each case keeps earlier text out of the next case.
        TDlgLocalizarIndexado dialog(company.chart(), c.editMask);
        QTest::keyClicks(dialog.Texto, QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog.SearchText(), c.text);
    }
}

// What the dialog shows when it opens, through the action's own path.
TEST(DlgLocalizarIndexado, LabelAndMaskFollowTheIndex) {
    fixture::SearchFixture company;
    const std::string classificationMask = company.store.tblPlanoClassificacao->EditMask();
    const struct {
        const char* index;
        const char* label;
        QString mask;
    } cases[] = {
        {store::kIndexNome, "Nome:", ""},
        {store::kIndexClassificacao, "Classificação:", kClassificationQtMask},
        {store::kIndexUltimoNivel, "Último Nível:", kClassificationQtMask},
        {"", "Código:", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // An empty index name selects the primary index, labelled Código:. Only the two
        // classification indexes get a mask.
        company.chart().SetIndexName(c.index);
        QString label, mask;
        bool textFocused = false;
        // RunIndexedSearch shows the dialog modally, so its state is read inside the watcher,
        // which then clicks Fechar so that the call can return.
        fixture::ModalWatcher watcher([&](QWidget* modal) {
            auto* dialog = qobject_cast<TDlgLocalizarIndexado*>(modal);
            if (!dialog) return;
            label = dialog->Etiqueta->text();
            mask = dialog->Texto->inputMask();
            textFocused = dialog->focusWidget() == dialog->Texto;
            dialog->BotFechar->click();
        });
        // The classification mask is passed for every index; the cases show that it reaches the
        // edit only under the classification indexes.
        browse::RunIndexedSearch(company.chart(), classificationMask, nullptr);
        EXPECT_EQ(label, QString::fromUtf8(c.label));
        EXPECT_EQ(mask, c.mask);
        EXPECT_TRUE(textFocused);
    }
}

TEST(DlgLocalizarIndexado, DateIndexWithoutMaskGetsTheDateMask) {
    fixture::TempFolder folder;
    store::TableSchema schema;
    // This builds a standalone table whose second index is on a date field.
    schema.fields = {{"Codigo", store::FieldType::Integer, 0, true, "", ""},
                     {"DataInclusao", store::FieldType::DateTime, 0, false, "", ""}};
    schema.indexes = {{"", {"Codigo"}, true, false}, {"por Data de Inclusão", {"DataInclusao"}, false, false}};
    store::CreateTableFile(folder.str() + "Datas.DAT", schema, {1, 0}, store::kLanguagePortugueseBrazil);
    store::Database database("Datas");
    database.SetFolder(folder.str());
    store::DataSet table;
    table.SetDatabase(&database);
    table.SetTableName("Datas");
    table.SetIndexName("por Data de Inclusão");
    table.Open();

    TDlgLocalizarIndexado dialog(table, "");
    dialog.Prepare();
    // The index named por Data de Inclusão is labelled Data de Inclusão:. With no mask given, the
    // date mask 99/99/9900 is used.
    EXPECT_EQ(dialog.Etiqueta->text(), QString::fromUtf8("Data de Inclusão:"));
    EXPECT_EQ(dialog.Texto->inputMask(), QStringLiteral("99/99/9900;_"));
    // A mask given by the caller stays.
    TDlgLocalizarIndexado masked(table, "9999;0");
    masked.Prepare();
    // The caller's 9999;0 appears in Qt form, with each 9 turned into 0 and _ as the blank
    // character.
    EXPECT_EQ(masked.Texto->inputMask(), QStringLiteral("0000;_"));
}

struct DlgLocalizarIndexadoTest : ::testing::Test {
    fixture::SearchFixture company;

    void Procurar(TDlgLocalizarIndexado& dialog, const QString& typed) {
        // Clearing first makes the typed text replace whatever a previous search left selected.
        dialog.Texto->clear();
        QTest::keyClicks(dialog.Texto, typed);
        QTest::mouseClick(dialog.BotProcurar, Qt::LeftButton);
    }
};

TEST_F(DlgLocalizarIndexadoTest, MovesToTheNearestRecordAndStaysOpen) {
    company.chart().SetIndexName(store::kIndexClassificacao);
    TDlgLocalizarIndexado dialog(company.chart(), company.store.tblPlanoClassificacao->EditMask());
    dialog.Prepare();
    dialog.show();
    Procurar(dialog, "31");
    EXPECT_EQ(dialog.SearchText(), "31");
    EXPECT_EQ(company.Current(), 9);
    // A classification with no exact match lands on the nearest record in index order, here record
    // 6, without reporting an error.
    Procurar(dialog, "12");  // between 11111 and 2
    EXPECT_EQ(company.Current(), 6);
    EXPECT_TRUE(fixture::HandlerErrors().empty());
    // After a search the dialog stays open, with focus back on the text and all of the text
    // selected, ready for the next entry.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.Texto);
    EXPECT_EQ(dialog.Texto->selectedText(), dialog.Texto->displayText());
}

TEST_F(DlgLocalizarIndexadoTest, EmptyTextAndRejectedKeyAreReportedAndTheDialogStaysUsable) {
    company.chart().SetIndexName("");  // the primary index: Codigo, a number
    TDlgLocalizarIndexado dialog(company.chart(), "");
    dialog.DefaultDescription = QStringLiteral("por Código");
    dialog.Prepare();
    dialog.show();
    company.GoTo(3);

    Procurar(dialog, "");
    // Empty text and a non-numeric key on the numeric index each report one error and leave the
    // current record at 3. The rejected text stays selected so that it can be retyped.
    Procurar(dialog, "abc");
    EXPECT_EQ(fixture::HandlerErrors(),
              (std::vector<std::string>{"Texto a localizar não informado!",
                                        "A procura será feita na ordem escolhida. Tente entrar com um número! "}));
    EXPECT_EQ(company.Current(), 3);
    EXPECT_EQ(dialog.focusWidget(), dialog.Texto);
    EXPECT_EQ(dialog.Texto->selectedText(), QStringLiteral("abc"));
    EXPECT_TRUE(dialog.isVisible());

    fixture::HandlerErrors().clear();
    Procurar(dialog, "7");
    EXPECT_TRUE(fixture::HandlerErrors().empty());
    EXPECT_EQ(company.Current(), 7);
}

TEST_F(DlgLocalizarIndexadoTest, EnterSearchesAndEscapeCloses) {
    company.chart().SetIndexName(store::kIndexNome);
    TDlgLocalizarIndexado dialog(company.chart(), "");
    dialog.Prepare();
    dialog.show();
    QTest::keyClicks(dialog.Texto, "cai");
    // Return searches without closing the dialog. Escape closes it with Rejected as its result.
    QTest::keyClick(dialog.Texto, Qt::Key_Return);
    EXPECT_EQ(company.Current(), 4);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(dialog.Texto, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The jump from an account to its synthetic account.
TEST(JumpToSynthetic, MovesToTheSyntheticWhenVisibleAndKeepsTheOrder) {
    const struct {
        int from;
        const char* filter;
        int to;
    } cases[] = {
        {5, "", 4},
        {9, "", 8},
        {1, "", 1},             // a first-level account has no synthetic
        {3, "(Nivel<>2)", 3},   // its synthetic is filtered out: stays
        {4, "(Nivel<>2)", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.filter);
        // A new fixture for each case keeps one case's filter or position from leaking into the
        // next.
        fixture::SearchFixture company;
        company.chart().SetIndexName(store::kIndexNome);
        if (*c.filter) {
            company.chart().SetFilter(c.filter);
            company.chart().SetFiltered(true);
        }
        company.GoTo(c.from);
        browse::JumpToSynthetic(company.chart(), *company.store.tblPlanoSintetica);
        // The jump moves only when the synthetic account passes the current filter. Afterwards it
        // restores the index name and enables the controls again.
        EXPECT_EQ(company.Current(), c.to);
        EXPECT_EQ(company.chart().IndexName(), store::kIndexNome);
        EXPECT_FALSE(company.chart().ControlsDisabled());
    }
}

}  // namespace

// The commands that walk the chart, in the main window: where they sit, their
// keys, what they say, and their errors.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <filesystem>

#include "app/form_principal.h"
#include "app/import_wiring.h"
#include "app/view_wiring.h"
#include "app/walk_commands_wiring.h"
#include "browse/data_controls.h"
#include "browse/record_pages.h"
#include "common/browse_fixture.h"
#include "common/shell_fixture.h"
#include "exchange/companion_export.h"

using namespace orvel;
namespace fixture = orvel::testing;

namespace {

// The window is started on company EMP with accounts 1, 11 and 111 and waited on until active. The
// wiring's companion and model folders are redirected into the temporary folder, and a bookkeeping
// model is created there. Each test starts on account 11 with an empty UI log, so Calls only sees
// the test's own messages.
struct WalkCommandsTest : ::testing::Test {
    fixture::ShellFixture machine;
    std::unique_ptr<app::TFormPrincipal> window;
    app::WalkCommandsWiring* wiring = nullptr;

    void SetUp() override {
        fixture::HandlerErrors().clear();
        machine.AddCompany("EMP", "Empresa", {{"1", "ATIVO"}, {"11", "CIRCULANTE"}, {"111", "DISPONIVEL"}});
        window = machine.NewWindow();
        ASSERT_TRUE(window->Start());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        wiring = window->findChild<app::WalkCommandsWiring*>();
        ASSERT_TRUE(wiring);
        wiring->companionFolder = machine.folder.str();
        wiring->modelFolder = (machine.folder / "Modelo").string();
        std::filesystem::create_directory(wiring->modelFolder);
        exchange::CreateBookkeepingModel(wiring->modelFolder);
        ASSERT_TRUE(window->store.tblPlano.Locate("Classificacao", store::Value{std::string("11")}));
        machine.ui.log.clear();
    }
    // Walks the clone dataset, so the main tblPlano cursor stays on 11. Tests check that
    // classification after calling this.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        store::DataSet& chart = window->store.tblPlanoClone;
        for (chart.First(); !chart.Eof(); chart.Next()) names.push_back(window->store.tblPlanoCloneNome->AsString());
        return names;
    }
    // Separators appear as "-". With visibleOnly set, hidden items are left out, which is how the
    // hyphen item's absence is seen.
    QStringList Captions(QMenu* menu, bool visibleOnly) {
        QStringList captions;
        for (QAction* item : menu->actions())
            if (!visibleOnly || item->isVisible()) captions << (item->isSeparator() ? "-" : item->text());
        return captions;
    }
};

// The hyphen item is hidden until ShowMaintenanceCommands and then appears third in the
// maintenance menu. The two exports are reachable only through their shortcuts, since the window
// is their only associated object.
TEST_F(WalkCommandsTest, TheCommandsSitInTheirMenusAndTheHyphenItemOnlyForMaintenance) {
    EXPECT_EQ(Captions(window->mnuUtilitarios, true),
              (QStringList{"Gerar Back-up...", "Restaurar Back-up...", "-", QString::fromUtf8("Ajustar Sintéticas..."),
                           QString::fromUtf8("Comparar com Plano Padrão...")}));
    const QStringList maintenance{QString::fromUtf8("Criar contas até nível 11"),
                                  QString::fromUtf8("Importar comentários"),
                                  QString::fromUtf8("Ajustar Analíticas..."),
                                  "Ajustar \"Continua na Folha Seguinte\"...",
                                  QString::fromUtf8("Ajustar nível 13 para 2 dígitos..."),
                                  "Excluir contas \"Exterior\"...",
                                  QString::fromUtf8("Ajustar nível 7...")};
    EXPECT_EQ(Captions(window->mnuManutencao, true), maintenance);
    EXPECT_FALSE(wiring->Ajustarhfen1->isVisible());
    window->ShowMaintenanceCommands();
    QStringList shown = maintenance;
    shown.insert(2, QString::fromUtf8("Ajustar hífen / \"CONTINUA...\""));
    EXPECT_EQ(Captions(window->mnuManutencao, true), shown);
    // The two exports have keys and no place in a menu.
    EXPECT_EQ(window->actExportarBrisum->shortcut(), QKeySequence("Ctrl+J"));
    EXPECT_EQ(window->actExportarKelvra->shortcut(), QKeySequence("Ctrl+Shift+J"));
    EXPECT_TRUE(window->actExportarBrisum->associatedObjects().size() == 1);  // the window alone
}

// One command is fired through QAction::trigger and the other through Execute, which returns
// success. Each only shows its message, leaving the names and the cursor on 11 as they were.
TEST_F(WalkCommandsTest, TheCommandsKeptForOlderVersionsSaySoAndChangeNothing) {
    const std::vector<std::string> before = Names();
    wiring->Criarcontasatnvel111->trigger();
    ASSERT_TRUE(window->actAjustarNivel13->Execute());
    EXPECT_EQ(machine.ui.Calls("information"),
              (std::vector<std::string>{"information: Função desabilitada nessa versão do sistema.",
                                        "information: Opção não disponível!"}));
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(window->store.tblPlanoClassificacao->AsString(), "11");
}

// Each export's progress maximum is 3, one step per account. Both run without an information
// message and leave the cursor on 11.
TEST_F(WalkCommandsTest, TheKeysExportToTheCompanionFolders) {
    QTest::keyClick(window.get(), Qt::Key_J, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(std::filesystem::exists(machine.folder / "Brisum" / "Plano.DAT"));
    const std::string unit = fixture::ReadTextFile(machine.folder / "Kelvra" / "Plano.txt");
    EXPECT_NE(unit.find("    AppendRecord(['01/01/2007','111','DISPONIVEL']);\r\n"), std::string::npos);
    EXPECT_EQ(machine.ui.Calls("progress"),
              (std::vector<std::string>{"progress: Exportando para o Brisum max=3 caption=Exportar",
                                        "progress: Exportando para o Kelvra max=3 caption=Exportar"}));
    EXPECT_TRUE(machine.ui.Calls("information").empty());  // done quietly
    EXPECT_TRUE(fixture::HandlerErrors().empty());
    EXPECT_EQ(window->store.tblPlanoClassificacao->AsString(), "11");

    // A companion folder that cannot be made is named in the error.
    fixture::WriteTextFile(machine.folder / "ocupado", "x");
    wiring->companionFolder = (machine.folder / "ocupado").string() + "/";
    QTest::keyClick(window.get(), Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(fixture::HandlerErrors().size(), 1u);
    EXPECT_EQ(fixture::HandlerErrors()[0],
              "Não foi possível criar a pasta \"" + wiring->companionFolder + "Kelvra\": pasta inexistente.");
    EXPECT_FALSE(machine.ui.progressVisible);
}

// The item only acts when a comment memo has focus. Triggered from the grid, it leaves the text
// untouched.
TEST_F(WalkCommandsTest, TheHyphenItemCleansTheFocusedCommentMemo) {
    window->ShowMaintenanceCommands();
    store::DataSet& chart = window->store.tblPlano;
    chart.Edit();
    window->store.tblPlanoFuncao->SetAsString("a \u2013 b\r\nCONTINUA NA FOLHA SEGUINTE\r\nc");
    chart.Post();
    // With the grid focused, nothing.
    window->grdPlano->setFocus();
    wiring->Ajustarhfen1->trigger();
    EXPECT_EQ(window->store.tblPlanoFuncao->AsString(), "a \u2013 b\r\nCONTINUA NA FOLHA SEGUINTE\r\nc");

    browse::RecordPages& pages = window->findChild<app::ViewWiring*>()->pages();
    browse::DBMemo* memo = pages.CommentMemos[0];
    // The tab holding the memo is made current first so the memo can take focus. The en dash then
    // becomes a hyphen, the "CONTINUA NA FOLHA SEGUINTE" line is dropped, and the record is posted
    // back to Browse.
    window->pgcBottom->setCurrentWidget(window->tabANS);
    memo->setFocus();
    ASSERT_EQ(window->focusWidget(), memo);
    wiring->Ajustarhfen1->trigger();
    EXPECT_EQ(window->store.tblPlanoFuncao->AsString(), "a - b\r\nc");
    EXPECT_EQ(chart.State(), store::DataSetState::Browse);
    EXPECT_TRUE(fixture::HandlerErrors().empty());
}

// While tblPlano is in Edit, all three actions are disabled after UpdateActions. Once cancelled,
// the synthetic adjustment runs on this small chart with no error, no progress display and the
// cursor still on 11.
TEST_F(WalkCommandsTest, TheAdjustmentsAreDisabledWhileEditingAndRunOtherwise) {
    window->store.tblPlano.Edit();
    window->UpdateActions();
    for (QAction* action : {static_cast<QAction*>(window->actAjustarSinteticas), static_cast<QAction*>(window->actAjustarNivel7),
                            static_cast<QAction*>(window->actExportarKelvra)})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    window->store.tblPlano.Cancel();
    window->UpdateActions();
    ASSERT_TRUE(window->actAjustarSinteticas->Execute());
    EXPECT_TRUE(fixture::HandlerErrors().empty());
    EXPECT_TRUE(machine.ui.Calls("progress").empty());
    EXPECT_EQ(window->store.tblPlanoClassificacao->AsString(), "11");
}

}  // namespace

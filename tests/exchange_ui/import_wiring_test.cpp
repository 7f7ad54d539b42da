// The two imports from the main window: the way in (--manutencao), the file
// dialogs, the top progress bar, the messages and the errors.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMenu>
#include <QTest>

#include "app/command_line.h"
#include "app/dlg_progresso.h"
#include "app/form_principal.h"
#include "app/import_wiring.h"
#include "common/browse_fixture.h"
#include "common/modal_watcher.h"
#include "common/shell_fixture.h"

using namespace orvel;
namespace fixture = orvel::testing;

namespace {

// Each test gets EMP with accounts 1, 11 and 111 in a started, shown and active window. The wiring
// object is found as a child of the window, and the UI log is cleared so tests see only their own
// calls.
struct ImportWiringTest : ::testing::Test {
    fixture::ShellFixture machine;
    std::unique_ptr<app::TFormPrincipal> window;
    // Found as a child of the window, so the window owns it.
    app::ImportWiring* wiring = nullptr;
    // What the file dialog showed: its title and filters, and whether it
    // picks an existing file.
    QString dialogTitle;
    QStringList dialogFilters;
    bool dialogOpensExistingFile = false;

    void SetUp() override {
        fixture::HandlerErrors().clear();
        machine.AddCompany("EMP", "Empresa", {{"1", "ATIVO"}, {"11", "CIRCULANTE"}, {"111", "DISPONIVEL"}});
        window = machine.NewWindow();
        ASSERT_TRUE(window->Start());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        wiring = window->findChild<app::ImportWiring*>();
        ASSERT_TRUE(wiring);
        machine.ui.log.clear();
    }

    // The file dialog answered with this file, or cancelled when empty.
    fixture::ModalWatcher Choose(const std::string& path) {
        return fixture::ModalWatcher([this, path](QWidget* modal) {
            auto dialog = qobject_cast<QFileDialog*>(modal);
            // Inside the lambda, a failed ASSERT_TRUE fails the test and leaves only the lambda.
            ASSERT_TRUE(dialog);
            dialogTitle = dialog->windowTitle();
            dialogFilters = dialog->nameFilters();
            // True only when the dialog both accepts for opening and requires an existing file.
            dialogOpensExistingFile =
                dialog->acceptMode() == QFileDialog::AcceptOpen && dialog->fileMode() == QFileDialog::ExistingFile;
            if (path.empty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(dialog)->accept();  // as the Open button does
        });
    }
    std::string Write(const std::string& name, const std::string& content) {
        const auto file = machine.folder / name;
        fixture::WriteTextFile(file, content);
        return file.string();
    }
    // Looks the undotted classification up in the clone table, for example "1111" for 1.1.1.1.
    bool Exists(const std::string& classification) {
        return window->store.tblPlanoClone.KeyExists({store::Value{classification}});
    }
};

}  // namespace

TEST(MaintenanceSwitch, IsAProgramSwitch) {
    const app::CommandLine line = app::ParseCommandLine({"--manutencao", "EMP"});
    EXPECT_TRUE(line.Has(app::kMaintenance));
    EXPECT_EQ(line.companyCode, QString("EMP"));
    EXPECT_FALSE(app::ParseCommandLine({"EMP"}).Has(app::kMaintenance));
    EXPECT_NE(app::ProgramHelpText().find("--manutencao"), std::string::npos);
}

// While the commands are hidden, Execute returns false and runs nothing.
TEST_F(ImportWiringTest, TheCommandsAreHiddenUntilTheMaintenanceCommandsAreShown) {
    EXPECT_FALSE(window->actImportar->isVisible());
    // Hidden, it does not run, not even from a key.
    EXPECT_FALSE(window->actImportar->Execute());
    EXPECT_FALSE(window->mnuManutencao->menuAction()->isVisible());
    EXPECT_TRUE(window->mnuManutencao->actions().contains(wiring->Importarcomentrios1));
    EXPECT_EQ(wiring->Importarcomentrios1->text(), QString::fromUtf8("Importar comentários"));
    window->ShowMaintenanceCommands();
    EXPECT_TRUE(window->actImportar->isVisible());
    EXPECT_TRUE(window->mnuManutencao->menuAction()->isVisible());
    EXPECT_TRUE(wiring->Importarcomentrios1->isVisible());
}

TEST_F(ImportWiringTest, ImportsTheAccountsOfTheChosenFile) {
    window->ShowMaintenanceCommands();
    // The second line differs by the final X and is not imported.
    const std::string file = Write("contas.txt",
                                   "0,\"Caixa geral\",A,1.1.1.1,D,,,4,,,\r\n"
                                   "0,\"Excluída\",A,1.1.1.2,D,,,4,,,X\r\n");
    auto watcher = Choose(file);
    EXPECT_TRUE(window->actImportar->Execute());
    EXPECT_EQ(dialogTitle, QString::fromUtf8("Importar arquivo"));
    EXPECT_TRUE(dialogFilters.value(0).startsWith(QString::fromUtf8("Todos os arquivos")));
    EXPECT_TRUE(dialogOpensExistingFile);
    EXPECT_TRUE(Exists("1111"));
    EXPECT_FALSE(Exists("1112"));
    // Both lines count as progress steps, including the one not imported.
    EXPECT_EQ(window->pgbTop->Maximum(), 2);
    EXPECT_EQ(window->pgbTop->value(), 2);
    EXPECT_EQ(machine.ui.Calls("information:"), std::vector<std::string>{"information: Importação concluída!"});
    EXPECT_TRUE(fixture::HandlerErrors().empty());
    // The records went through the record page; the grid has the focus back.
    EXPECT_EQ(window->focusWidget(), window->grdPlano);
}

TEST_F(ImportWiringTest, AFailingLineReachesTheErrorHandlerAndLeavesNoRecordOpen) {
    window->ShowMaintenanceCommands();
    const std::string file = Write("contas.txt",
                                   "0,\"Caixa geral\",A,1.1.1.1,D,,,4,,,\n"
                                   "0,\"Bancos\",A,1.1.1.2,D,,,quatro,,,\n");
    auto watcher = Choose(file);
    window->actImportar->Execute();
    EXPECT_EQ(fixture::HandlerErrors(),
              std::vector<std::string>{"Linha 2: 'quatro' is not a valid integer value for field 'Nível'"});
    // The failing record is not left open in edit, and no completion message is shown.
    EXPECT_FALSE(window->store.tblPlano.Editing());
    EXPECT_TRUE(Exists("1111"));
    EXPECT_FALSE(Exists("1112"));
    EXPECT_TRUE(machine.ui.Calls("information:").empty());
}

TEST_F(ImportWiringTest, ImportsTheAnnexComments) {
    window->ShowMaintenanceCommands();
    // The file's bytes are written as they stand. The text under the last heading becomes the
    // Função of account 111, with its line end kept.
    const std::string file = Write("anexo.txt",
                                   "PLANO DE CONTAS\r\nCLASSIFICA\xC7\xC3O\r\n|111|\r\nCONCEITUA\xC7\xC3O\r\n"
                                   "FUN\xC7\xC3O\r\nRegistra o dispon\xEDvel.\r\n");
    auto watcher = Choose(file);
    wiring->Importarcomentrios1->trigger();
    EXPECT_EQ(dialogTitle, QString::fromUtf8("Importar do arquivo"));
    EXPECT_EQ(dialogFilters, QStringList{"Arquivos texto (*.txt)"});
    EXPECT_TRUE(dialogOpensExistingFile);
    ASSERT_TRUE(window->store.tblPlano.Locate("Classificacao", store::Value{std::string("111")}));
    EXPECT_EQ(window->store.tblPlanoFuncao->AsString(), "Registra o disponível.\r\n");
    // The comments import leaves the top progress bar at 0.
    EXPECT_EQ(window->pgbTop->value(), 0);
    EXPECT_EQ(machine.ui.Calls("information:"), std::vector<std::string>{"information: Concluído!"});
    EXPECT_TRUE(fixture::HandlerErrors().empty());
}

TEST_F(ImportWiringTest, NothingHappensWhenTheDialogIsCancelledOrAnAccountIsBeingEdited) {
    window->ShowMaintenanceCommands();
    {
        auto watcher = Choose("");
        window->actImportar->Execute();
        // Both commands open a dialog and are cancelled. The title seen is the comments dialog's
        // because it ran last.
        wiring->Importarcomentrios1->trigger();
        EXPECT_EQ(dialogTitle, QString::fromUtf8("Importar do arquivo"));
    }
    // Cancelling either dialog produces no message at all.
    EXPECT_TRUE(machine.ui.log.empty());

    // With the record in edit, neither command opens a file dialog. Execute returns false and the
    // record stays in edit.
    window->store.tblPlano.Edit();
    dialogTitle.clear();
    auto watcher = Choose("");
    EXPECT_FALSE(window->actImportar->Execute());
    wiring->Importarcomentrios1->trigger();
    // The wait gives a queued dialog time to appear before the title is checked.
    QTest::qWait(50);
    EXPECT_TRUE(dialogTitle.isEmpty());
    EXPECT_EQ(window->store.tblPlano.State(), store::DataSetState::Edit);
    // Cancels the edit that the test began.
    window->store.tblPlano.Cancel();
}

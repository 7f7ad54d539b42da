// "Gerar Back-up..." and "Restaurar Back-up..." in the main window: the
// company chosen, closed while the dialog works on it and open again
// afterwards on its account, also after a failure or a cancel; the default
// archive in the Backup folder; a cancelled choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <deque>
#include <functional>

#include "app/dlg_empresa.h"
#include "app/form_principal.h"
#include "backup/ui/dlg_backup.h"
#include "backup_ui_fixture.h"
#include "common/browse_fixture.h"
#include "common/integrity_check.h"
#include "common/modal_watcher.h"

using namespace orvel;
using namespace orvel::testing;
using backup::TDlgBackup;
namespace fs = std::filesystem;

namespace {

// Distinct from -1, which keeps the row the chooser shows, and from row indexes, which start at 0.
constexpr int kCancel = -2;

// Answers the modal windows of a command as a person would, and records what
// each showed: the chooser (a row, -1 for the one it shows, or a cancel), the
// file dialog (a file, the proposal when empty, or a cancel) and the backup
// dialog (what the person does once the file dialog is done: "Processar" by
// default).
struct CommandScript {
    // Consumed one per chooser, from the front; an empty queue cancels the chooser.
    std::deque<int> chooserRows;
    // Consumed one per file dialog. "cancel" rejects it, an empty string accepts the proposed
    // file, and anything else is selected first.
    std::deque<QString> files;
    std::function<void(TDlgBackup&)> onDialog = [](TDlgBackup& dialog) { dialog.BotOK->click(); };
    // Dereferenced when the backup dialog appears, so it must be set before any command runs;
    // Start sets it.
    app::TFormPrincipal* window = nullptr;
    std::vector<std::string> seen;
    std::vector<std::string> enabledWhileClosed;  // the window's commands, each time the dialog showed

    // watcher_ is declared last, so it is built after every other member its callback uses.
    CommandScript() : watcher_([this](QWidget* modal) { Answer(modal); }) {}

private:
    void Answer(QWidget* modal) {
        if (auto* chooser = qobject_cast<app::TDlgEmpresa*>(modal)) {
            // Recorded before the row changes, so the line names the company the chooser proposed.
            seen.push_back("chooser " + chooser->windowTitle().toStdString() + " on " +
                           chooser->grdEmpresa->currentIndex().siblingAtColumn(0).data().toString().toStdString());
            const int row = chooserRows.empty() ? kCancel : chooserRows.front();
            if (!chooserRows.empty()) chooserRows.pop_front();
            if (row == kCancel) return chooser->BotCancelar->click();
            // -1 leaves the current row as it is, as at start-up on the given code.
            if (row >= 0) chooser->grdEmpresa->setCurrentIndex(chooser->grdEmpresa->model()->index(row, 0));
            return chooser->BotOk->click();
        }
        if (auto* fileDialog = qobject_cast<QFileDialog*>(modal)) {
            // Recorded before any selection, so the last field is the file the dialog proposes
            // (empty when it proposes none).
            seen.push_back("files " + fileDialog->windowTitle().toStdString() + " | " +
                           fileDialog->selectedNameFilter().toStdString() + " | " +
                           fileDialog->defaultSuffix().toStdString() + " | " +
                           fileDialog->selectedFiles().value(0).toStdString());
            const QString file = files.empty() ? QString() : files.front();
            if (!files.empty()) files.pop_front();
            if (file == "cancel") return fileDialog->reject();
            if (!file.isEmpty()) fileDialog->selectFile(file);
            // accept is virtual, so the file dialog's own accept runs through the QDialog pointer.
            return static_cast<QDialog*>(fileDialog)->accept();
        }
        auto* dialog = qobject_cast<TDlgBackup*>(modal);
        if (!dialog) return;
        // Shows whether the window had closed the company by the time the dialog appeared: the
        // tests expect an empty code and a closed chart.
        seen.push_back("dialog " + dialog->windowTitle().toStdString() + ", open company \"" +
                       window->CompanyCode().toStdString() + "\", chart " +
                       (window->store.tblPlano.Active() ? "open" : "closed"));
        // Once its file dialog is done, the dialog is the modal window again.
        auto* poll = new QTimer(dialog);
        QObject::connect(poll, &QTimer::timeout, dialog, [this, dialog, poll] {
            if (QApplication::activeModalWidget() != dialog) return;
            // Stopped before onDialog runs, so a tick inside a nested event loop started by a
            // click cannot run the script a second time.
            poll->stop();
            // With no company open, nothing of a record may be done.
            std::string enabled;
            // Lists the enabled data-set actions other than backup and restore. With the company
            // closed the tests expect only " actSair actOrdenar actGrade actPermitirAlterarAns".
            for (browse::TLXDataSetAction* action : window->DataSetActions())
                if (action->isEnabled() && action->objectName() != "actBackup" && action->objectName() != "actRestore")
                    enabled += " " + action->objectName().toStdString();
            enabledWhileClosed.push_back(enabled);
            onDialog(*dialog);
        });
        poll->start(5);
    }
    ModalWatcher watcher_;
};

// What the script saw of one kind of window ("chooser", "files", "dialog"),
// in order; the dialog and its file dialog may be noticed in either order.
std::vector<std::string> Seen(const std::vector<std::string>& seen, const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& line : seen)
        if (line.starts_with(kind + " ")) out.push_back(line);
    return out;
}

struct BackupWiringTest : ::testing::Test {
    BackupMachine machine;
    CommandScript script;
    std::unique_ptr<app::TFormPrincipal> window;

    void SetUp() override {
        // Cleared so each test sees only the handler errors its own commands raise.
        HandlerErrors().clear();
        machine.AddCompany("EMP", "Empresa");
        machine.AddCompany("OUTRA", "Outra", {{"1", "ATIVO"}, {"2", "PASSIVO"}});
    }
    void Start(std::deque<int> chooserRows) {
        // The first chooser appears during Start and keeps EMP; the rows passed in answer the
        // choosers of later commands, in order.
        script.chooserRows = {-1};  // start-up, on the code given
        script.chooserRows.insert(script.chooserRows.end(), chooserRows.begin(), chooserRows.end());
        window = machine.NewWindow();
        script.window = window.get();
        ASSERT_TRUE(window->Start("EMP"));
        window->show();
        // Positions the chart on account 11 so ExpectOpenOnItsAccount can check that the reopened
        // company returns to the same record.
        ASSERT_TRUE(window->store.tblPlano.Locate("Classificacao", store::Value{std::string("11")}));
        // Drops the start-up chooser's line, so tests see only what their commands showed.
        script.seen.clear();
    }
    void ExpectOpenOnItsAccount() {
        EXPECT_EQ(window->CompanyCode(), "EMP");
        ASSERT_TRUE(window->store.tblPlano.Active());
        EXPECT_EQ(window->store.tblPlanoClassificacao->AsString(), "11");
        EXPECT_EQ(window->store.tblEmpresa.FieldByName("Codigo")->AsString(), "EMP");
    }
};

}  // namespace

TEST_F(BackupWiringTest, TheOpenCompanyClosesForTheDialogWhichWritesTheDefaultArchiveAndOpensAgain) {
    Start({-1});
    window->actBackup->trigger();
    EXPECT_EQ(Seen(script.seen, "chooser"), std::vector<std::string>{"chooser Gerar Back-up on EMP"});
    EXPECT_EQ(Seen(script.seen, "dialog"),
              std::vector<std::string>{"dialog Gerar Back-up, open company \"\", chart closed"});
    // Only these commands stay enabled while the dialog has the company closed.
    EXPECT_EQ(script.enabledWhileClosed, std::vector<std::string>{" actSair actOrdenar actGrade actPermitirAlterarAns"});
    const auto files = Seen(script.seen, "files");
    ASSERT_EQ(files.size(), 1u);
    // The folder is matched literally: a temporary path may hold regex characters.
    const QRegularExpression proposal(QRegularExpression::anchoredPattern(
        "files Salvar arquivo de Back-up em: \\| Arquivos de Back-up \\(\\*\\.bck \\*\\.bkx\\) \\| bck \\| " +
        QRegularExpression::escape(QString::fromStdString((machine.BackupFolder() / "EMP").string())) +
        "/BackupOrvel[0-9]{14}\\.bck"));
    EXPECT_TRUE(proposal.match(QString::fromStdString(files[0])).hasMatch()) << files[0];
    const std::vector<std::string> archives = FilesBelowFolder(machine.BackupFolder() / "EMP");
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern("BackupOrvel[0-9]{14}\\.bck"))
                    .match(QString::fromStdString(archives[0]))
                    .hasMatch())
        << archives[0];
    EXPECT_EQ(FilesIn(machine.BackupFolder() / "EMP" / archives[0]),
              (std::vector<std::string>{"auxiliar.dat", "configuracoes.ini", "planocontas.dat"}));
    EXPECT_EQ(machine.ui.Calls("information:"), std::vector<std::string>{"information: O back-up foi gerado com sucesso!"});
    ExpectOpenOnItsAccount();
}

TEST_F(BackupWiringTest, AfterACancelOrAFailureTheCompanyIsOpenAgain) {
    WriteTextFile(machine.folder / "lixo.bck", "não é um back-up");
    // One chooser answer for each of the two commands below.
    Start({-1, -1});
    script.files = {"cancel"};
    script.onDialog = [](TDlgBackup& dialog) { dialog.BotCancelar->click(); };
    window->actBackup->trigger();
    // Chooser, file dialog and backup dialog: the cancelled file dialog does not stop the backup
    // dialog from showing.
    EXPECT_EQ(script.seen.size(), 3u);
    ExpectOpenOnItsAccount();

    script.files = {QString::fromStdString((machine.folder / "lixo.bck").string())};
    script.onDialog = [](TDlgBackup& dialog) {
        dialog.BotOK->click();  // fails, and the dialog stays
        // A failed restore leaves the dialog open with Processar enabled, so the script cancels
        // it.
        if (dialog.isVisible() && dialog.BotOK->isEnabled()) dialog.BotCancelar->click();
    };
    window->actRestore->trigger();
    // Cumulative, since seen is not cleared between the two commands: three more lines for the
    // restore.
    EXPECT_EQ(script.seen.size(), 6u);
    EXPECT_EQ(machine.ui.Calls("warning:"),
              std::vector<std::string>{"warning: Erro ao tentar restaurar o arquivo:\r\nFalhou ao restaurar o arquivo "
                                       "ou o usuário cancelou a operação!\r\nErro ao ler o pacote\r\nNenhum arquivo da "
                                       "empresa foi alterado."});
    ExpectOpenOnItsAccount();
    EXPECT_TRUE(HandlerErrors().empty());
}

TEST_F(BackupWiringTest, ACancelledChoiceSaysSoAndAnotherCompanyIsSavedWithTheOpenOneLeftOpen) {
    // The first backup's chooser is cancelled; the second picks row 1, so the backup dialog shows
    // with EMP still open.
    Start({kCancel, 1});
    window->actBackup->trigger();
    EXPECT_EQ(HandlerErrors(), std::vector<std::string>{"Operação cancelada!"});
    // After a cancelled choice neither the file dialog nor the backup dialog appears.
    EXPECT_EQ(script.seen, std::vector<std::string>{"chooser Gerar Back-up on EMP"});
    ExpectOpenOnItsAccount();

    script.seen.clear();
    window->actBackup->trigger();
    EXPECT_EQ(Seen(script.seen, "dialog"),
              std::vector<std::string>{"dialog Gerar Back-up, open company \"EMP\", chart open"});
    // The archive is written to the chosen company's own folder under Backup.
    EXPECT_EQ(FilesBelowFolder(machine.BackupFolder() / "OUTRA").size(), 1u);
    ExpectOpenOnItsAccount();
}

TEST_F(BackupWiringTest, ARestoreReplacesTheCompanyWhichOpensAgainSound) {
    TBackupFile writer;
    ASSERT_TRUE(writer.WriteArchive({(machine.Company("OUTRA") / "*.*").string()}, (machine.folder / "outra.bck").string()));
    Start({-1});
    script.files = {QString::fromStdString((machine.folder / "outra.bck").string())};
    window->actRestore->trigger();
    EXPECT_EQ(Seen(script.seen, "chooser"), std::vector<std::string>{"chooser Restaurar Back-up on EMP"});
    EXPECT_EQ(Seen(script.seen, "dialog"),
              std::vector<std::string>{"dialog Restaurar Back-up, open company \"\", chart closed"});
    EXPECT_EQ(Seen(script.seen, "files"),
              std::vector<std::string>{"files Abrir arquivo de Back-up | Arquivos de Back-up (*.bck *.bkx) | bck | "});
    EXPECT_TRUE(machine.ui.Calls("warning:").empty() && machine.ui.Calls("information:").empty()) << "no message";
    EXPECT_EQ(window->CompanyCode(), "EMP");
    // Two records, the two accounts OUTRA's archive carried, now in EMP's chart.
    EXPECT_EQ(window->store.tblPlano.RecordCount(), 2);
    EXPECT_EQ(window->store.tblPlanoClassificacao->AsString(), "2") << "on the account of the same code";
    EXPECT_EQ(IntegrityCheck((machine.Company("EMP") / "PlanoContas.DAT").string()), "ok");
}

// The backup dialog as a person uses it: captions and file dialogs by mode,
// the last folder, ".bck", the overwrite question, "Parar" and the close box
// while the work runs, volumes, a damaged archive, and a company another
// copy of the program holds.
#include "backup/ui/dlg_backup.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <map>
#include <memory>

#include "backup/company_backup.h"
#include "backup_ui_fixture.h"

using namespace orvel;
using namespace orvel::testing;
using backup::TDlgBackup;
namespace fs = std::filesystem;

namespace {

// Fixture for every test here: a fresh BackupMachine with the company "EMP", plus a file dialog
// that the test drives through `requests`, `proposals` and `answer`.
struct BackupDialogTest : ::testing::Test {
    BackupMachine machine;
    fs::path company;
    // Each request the dialog made, in order, so a test can check its title, filter, default
    // extension, starting folder and whether an existing file is wanted.
    std::vector<backup::FileDialogRequest> requests;
    // The file name the dialog passed in each time it opened the file dialog, kept in step with
    // `requests`.
    QStringList proposals;
    QString answer;  // what the file dialog gives; empty: it is cancelled

    // Each test gets its own fixture, so `company` is always the freshly created EMP folder.
    void SetUp() override { company = machine.AddCompany("EMP", "Empresa"); }

    // The injected file dialog records the request and the proposal. While `answer` is empty it
    // returns false and leaves the name untouched, as a cancel would. Otherwise it writes `answer`
    // into the name and returns true. Patterns and destination are set before show(), because
    // showing the dialog opens the file dialog.
    std::unique_ptr<TDlgBackup> NewDialog(TDlgBackup::TMode mode, const fs::path& proposal = {}) {
        auto dialog = std::make_unique<TDlgBackup>(
            mode, [this](QString& fileName, const backup::FileDialogRequest& request, QWidget*) {
                requests.push_back(request);
                proposals << fileName;
                if (answer.isEmpty()) return false;
                fileName = answer;
                return true;
            });
        // The proposal has to be in the edit before show(): the file dialog opened on showing
        // receives this text, as the first test's `proposals` shows.
        dialog->EditArquivo->setText(QString::fromStdString(proposal.string()));
        dialog->SetPatterns(backup::IncludePattern(machine.folder.str(), "EMP"),
                            backup::ExcludePattern(machine.folder.str(), "EMP"));
        dialog->SetDestinationFolder(company.string());
        dialog->show();
        QCoreApplication::processEvents();  // the file dialog comes at once
        return dialog;
    }
    // Adds a trailing "/", the form in which both LastBackupFolder() and initialFolder are
    // compared.
    QString Folder(const fs::path& folder) const { return QString::fromStdString(folder.string() + "/"); }
};

// True when the dialog is still open and ready for another try. That means no work is running, OK
// is enabled, the cancel button reads "&Cancelar" rather than "Parar", and the file name can be
// edited. It is used after a refusal or a failure.
bool Idle(const TDlgBackup& dialog) {
    return dialog.isVisible() && !dialog.Working() && dialog.BotOK->isEnabled() &&
           dialog.BotCancelar->text() == "&Cancelar" && dialog.EditArquivo->isEnabled();
}

// Every file below a folder with a digest of its bytes.
std::map<std::string, size_t> Contents(const fs::path& folder) {
    // Maps each path, relative to the folder, to a hash of its contents. Two equal maps show that
    // no file was added, removed or rewritten.
    std::map<std::string, size_t> all;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            all[entry.path().lexically_relative(folder).string()] = std::hash<std::string>()(ReadTextFile(entry.path()));
    return all;
}

}  // namespace

TEST_F(BackupDialogTest, CaptionsAndFileDialogsByModeStartingInTheLastFolder) {
    // One filter string serves both modes: pairs of a caption and a pattern, separated by "|".
    const QString filter = "Arquivos de Back-up (*.bck;*.bkx)|*.bck;*.bkx|Todos os arquivos (*.*)|*.*";
    {
        auto dialog = NewDialog(TDlgBackup::kBackup, "/proposta/BackupOrvel20240131174502");
        EXPECT_EQ(dialog->windowTitle(), "Gerar Back-up");
        EXPECT_EQ(dialog->Label1->text(), "Salvar back-up no arquivo:");
        EXPECT_EQ(dialog->BotOK->text(), "&Processar");
        EXPECT_TRUE(dialog->BotOK->isDefault());
        EXPECT_EQ(dialog->BotCancelar->text(), "&Cancelar");
        EXPECT_FALSE(dialog->gbxProgresso->isVisible());
        EXPECT_TRUE(dialog->ckbVolumes->isVisible());
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].title, "Salvar arquivo de Back-up em:");
        EXPECT_EQ(requests[0].defaultExtension, "bck");
        EXPECT_EQ(requests[0].filter, filter);
        EXPECT_FALSE(requests[0].existingFile);
        // No Backup folder yet: the dialog starts in the base folder above it.
        EXPECT_EQ(requests[0].initialFolder, Folder(machine.folder.path()));
        EXPECT_EQ(proposals, QStringList{"/proposta/BackupOrvel20240131174502"});
        EXPECT_EQ(dialog->EditArquivo->text(), "/proposta/BackupOrvel20240131174502") << "a cancel keeps the proposal";
        // With an answer set, the folder button opens the file dialog again and its choice
        // replaces the edit text.
        answer = "/escolhido/copia.bck";
        dialog->BotArquivo->click();
        EXPECT_EQ(dialog->EditArquivo->text(), "/escolhido/copia.bck");
    }
    // Once the Backup folder exists and nothing else is remembered, it is reported as the last
    // folder. A folder remembered explicitly then overrides it as the restore dialog's starting
    // point.
    fs::create_directories(machine.BackupFolder());
    EXPECT_EQ(backup::LastBackupFolder(), Folder(machine.BackupFolder()));
    fs::create_directories(machine.folder / "copias");
    backup::SetLastBackupFolder(Folder(machine.folder / "copias"));
    requests.clear();
    proposals.clear();
    answer.clear();
    // Restore asks for an existing file and starts with an empty proposal. The cancel (`answer` is
    // cleared) leaves the edit empty.
    auto dialog = NewDialog(TDlgBackup::kRestore);
    EXPECT_EQ(dialog->windowTitle(), "Restaurar Back-up");
    EXPECT_EQ(dialog->Label1->text(), "Restaurar back-up a partir do arquivo:");
    EXPECT_FALSE(dialog->ckbVolumes->isVisible());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Abrir arquivo de Back-up");
    EXPECT_EQ(requests[0].filter, filter);
    EXPECT_TRUE(requests[0].existingFile);
    EXPECT_EQ(requests[0].initialFolder, Folder(machine.folder / "copias"));
    EXPECT_EQ(proposals, QStringList{""});
    EXPECT_TRUE(dialog->EditArquivo->text().isEmpty());
}

TEST_F(BackupDialogTest, ZipBecomesBckAndNoToTheOverwriteQuestionLeavesTheDialogIdle) {
    // A hidden file and an old ".dbk" copy sit in the company. The expected archive list below
    // holds the hidden file and no ".dbk" entry.
    WriteTextFile(company / ".oculto", "oculto");
    WriteTextFile(company / "PlanoContas.dbk", "cópia antiga");
    WriteTextFile(machine.folder / "copia.bck", "antiga");
    // The proposal ends in ".zip", yet the overwrite question names "copia.bck". The extension is
    // replaced before the existence check.
    auto dialog = NewDialog(TDlgBackup::kBackup, machine.folder / "copia.zip");
    const std::string question =
        "ask: O arquivo \"" + (machine.folder / "copia.bck").string() + "\" já existe! Sobrescrever?";

    // After the "no", the old archive is untouched, and the dialog stays idle with the file name
    // focused and fully selected for editing. The last folder is not updated.
    machine.ui.AnswerNext(false);
    dialog->BotOK->click();
    EXPECT_EQ(machine.ui.log, std::vector<std::string>{question});
    EXPECT_EQ(ReadTextFile(machine.folder / "copia.bck"), "antiga");
    EXPECT_TRUE(Idle(*dialog));
    EXPECT_FALSE(dialog->gbxProgresso->isVisible());
    EXPECT_EQ(dialog->focusWidget(), dialog->EditArquivo);
    EXPECT_EQ(dialog->EditArquivo->selectedText(), dialog->EditArquivo->text());
    EXPECT_EQ(backup::LastBackupFolder(), Folder(machine.BackupFolder())) << "nothing remembered";

    // The second press asks again and the backup then goes ahead. The success message, the dialog
    // closing as Accepted and the new archive all show this, and the archive's folder becomes the
    // last backup folder.
    machine.ui.log.clear();
    dialog->BotOK->click();
    EXPECT_EQ(machine.ui.log, (std::vector<std::string>{question, "information: O back-up foi gerado com sucesso!"}));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Member names appear in lower case in the archive listing.
    EXPECT_EQ(FilesIn(machine.folder / "copia.bck"),
              (std::vector<std::string>{".oculto", "configuracoes.ini", "planocontas.dat"}));
    EXPECT_EQ(backup::LastBackupFolder(), Folder(machine.folder.path()));
}

TEST_F(BackupDialogTest, PararAnsweredNoLetsTheWorkGoOnAndYesStopsItLeavingNoArchive) {
    // Four million random bytes, so the work lasts long enough for a press of "Parar" to land
    // while this file is being processed.
    WriteRandomFile(company / "Anexo.bin", 4000000);
    auto dialog = NewDialog(TDlgBackup::kBackup, machine.folder / "grande");
    std::vector<std::string> seenWhileWorking;
    int asked = 0;
    // The first stop question is answered no, the second yes.
    machine.ui.answers = {false, true};
    // onRecord runs as each message is logged, that is, while the stop question is being asked.
    // The first time, it snapshots the working state and queues another press of "Parar".
    machine.ui.onRecord = [&](const std::string& line) {
        if (line != "ask: Você deseja interromper o processo?") return;
        // Only the first question is handled, so the second question, answered yes, does not queue
        // yet another press.
        if (++asked > 1) return;
        seenWhileWorking = {dialog->BotCancelar->text().toStdString(), dialog->BotOK->isEnabled() ? "on" : "off",
                            dialog->gbxProgresso->isVisible() ? "shown" : "hidden",
                            dialog->gbxProgresso->title().toStdString()};
        // The question comes again only after "Parar" is pressed again.
        QTimer::singleShot(0, dialog.get(), [&] { dialog->BotCancelar->click(); });
    };
    // "Parar" once a file is being processed.
    QTimer press;
    // A zero-interval timer polls on every pass of the event loop until the progress title starts
    // with "Processando". The press therefore lands during a file, not before the work starts.
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (!dialog->gbxProgresso->title().startsWith("Processando")) return;
        press.stop();
        dialog->BotCancelar->click();
    });
    press.start(0);
    // Both timers fire inside this click, because the work runs the event loop. By the time
    // click() returns, both questions have been asked and the work has stopped.
    dialog->BotOK->click();
    EXPECT_EQ(asked, 2);
    // While working, the cancel button reads "Parar", OK is disabled, and the progress box is
    // shown with the file's name as its title.
    EXPECT_EQ(seenWhileWorking, (std::vector<std::string>{"Parar", "off", "shown", "Processando \"Anexo.bin\""}));
    // The stop is reported as a single warning ending in the line saying the backup was aborted.
    EXPECT_EQ(machine.ui.Calls("warning:"),
              std::vector<std::string>{
                  "warning: Erro ao tentar restaurar o arquivo:\r\nErro ao gerar o back-up. Operação abortada!"});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(fs::exists(machine.folder / "grande.bck")) << "a stopped backup leaves nothing that looks like one";
}

TEST_F(BackupDialogTest, TheCloseBoxWhileWorkingAsksTheSameQuestion) {
    WriteRandomFile(company / "Anexo.bin", 2000000);
    auto dialog = NewDialog(TDlgBackup::kBackup, machine.folder / "grande");
    // Answering no to the question raised by the close box lets the backup finish. The dialog then
    // closes Accepted with a complete archive.
    machine.ui.AnswerNext(false);
    // Queued before the click, so close() fires while the work runs inside click().
    QTimer::singleShot(0, dialog.get(), [&] { dialog->close(); });
    dialog->BotOK->click();
    EXPECT_EQ(machine.ui.Calls("ask:"), std::vector<std::string>{"ask: Você deseja interromper o processo?"});
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(FilesIn(machine.folder / "grande.bck"),
              (std::vector<std::string>{"anexo.bin", "configuracoes.ini", "planocontas.dat"}));
}

TEST_F(BackupDialogTest, VolumesOnADisketteWithItsPromptsOrOfTheSizeChosenRemembered) {
    // Three million bytes, split at 1,4 MB, give three volumes: ".bck", ".002" and ".003". `sizes`
    // checks each one is at most 1,400,000 bytes.
    WriteRandomFile(company / "Anexo.bin", 3000000);
    fs::create_directories(machine.folder / "midia");
    // The volumes written to "A:" are looked for under this remembered folder, in "midia/A:".
    backup::SetLastBackupFolder(Folder(machine.folder / "midia"));
    // Lists a folder's file names sorted, and fails the test for any file over 1,400,000 bytes.
    auto sizes = [](const fs::path& folder) {
        std::vector<std::string> volumes;
        for (const auto& entry : fs::directory_iterator(folder)) {
            volumes.push_back(entry.path().filename().string());
            EXPECT_LE(entry.file_size(), 1400000u) << entry.path();
        }
        std::sort(volumes.begin(), volumes.end());
        return volumes;
    };
    {
        // A path on drive A: is split into volumes without the checkbox. A warning asks for an
        // empty disk first, then an OK/cancel prompt asks for each further disk, numbered 2 and 3.
        auto dialog = NewDialog(TDlgBackup::kBackup, "A:\\copia");
        dialog->BotOK->click();
        EXPECT_EQ(machine.ui.log,
                  (std::vector<std::string>{
                      "warning: O Back-up será feito na unidade A:, insira um disco vazio e clique em OK!",
                      "ok/cancel: Por favor, insira o disquete 2 e clique OK para continuar.",
                      "ok/cancel: Por favor, insira o disquete 3 e clique OK para continuar.",
                      "information: O back-up foi gerado com sucesso!"}));
        EXPECT_EQ(sizes(machine.folder / "midia" / "A:"),
                  (std::vector<std::string>{"copia.002", "copia.003", "copia.bck"}));
    }
    {
        machine.ui.log.clear();
        // Elsewhere, splitting needs the checkbox. The size box is enabled only while it is
        // checked, the default is "1,4 MB", and no disk prompts appear.
        auto dialog = NewDialog(TDlgBackup::kBackup, machine.folder / "partes" / "copia");
        EXPECT_FALSE(dialog->cbxTamanhoVolume->isEnabled());
        dialog->ckbVolumes->setChecked(true);
        EXPECT_TRUE(dialog->cbxTamanhoVolume->isEnabled());
        EXPECT_EQ(dialog->cbxTamanhoVolume->currentText(), "1,4 MB");
        dialog->BotOK->click();
        EXPECT_EQ(machine.ui.log, std::vector<std::string>{"information: O back-up foi gerado com sucesso!"});
        EXPECT_EQ(sizes(machine.folder / "partes"), (std::vector<std::string>{"copia.002", "copia.003", "copia.bck"}));
    }
    machine.ui.log.clear();
    // The checkbox state and the chosen size carry over from the previous dialog.
    auto dialog = NewDialog(TDlgBackup::kBackup, machine.folder / "outra");
    EXPECT_TRUE(dialog->ckbVolumes->isChecked()) << "the split is remembered";
    EXPECT_EQ(dialog->cbxTamanhoVolume->currentText(), "1,4 MB");
    // A size that is not a number is refused with a warning giving the 0,1 to 2000 MB range. The
    // dialog stays idle and no archive is written.
    dialog->cbxTamanhoVolume->setCurrentText("muito");
    dialog->BotOK->click();
    EXPECT_EQ(machine.ui.log, std::vector<std::string>{
                                  "warning: Informe o tamanho dos volumes em MB, de 0,1 a 2000 (por exemplo, 1,4 MB)."});
    EXPECT_TRUE(Idle(*dialog));
    EXPECT_FALSE(fs::exists(machine.folder / "outra.bck"));
}

TEST_F(BackupDialogTest, ADamagedArchiveSaysSoInThreeLinesAndLeavesTheCompanyAsItWas) {
    // Another company's archive, its last segment marker broken: the members
    // before it read well, yet none of them may replace anything.
    const fs::path other = machine.AddCompany("OUTRA", "Outra", {{"1", "ATIVO"}, {"2", "PASSIVO"}});
    // Writes a valid archive of OUTRA, then overwrites the last occurrence of the 4-byte marker.
    // The archive only breaks at its end.
    TBackupFile writer;
    ASSERT_TRUE(writer.WriteArchive({(other / "*.*").string()}, (machine.folder / "boa.bck").string()));
    std::string bytes = ReadTextFile(machine.folder / "boa.bck");
    // rfind, so only the final marker is broken and the members before it still read.
    const size_t marker = bytes.rfind(std::string("EC2\0", 4));
    ASSERT_NE(marker, std::string::npos);
    bytes.replace(marker, 4, "XXXX");
    WriteTextFile(machine.folder / "estragada.bck", bytes);
    // A file only this company has. It must survive both the failed and the successful restore.
    WriteTextFile(company / "nota.txt", "minha");
    const auto before = Contents(company);

    // Set before NewDialog, so the file dialog opened on showing fills the edit with the damaged
    // archive.
    answer = QString::fromStdString((machine.folder / "estragada.bck").string());
    auto dialog = NewDialog(TDlgBackup::kRestore);
    dialog->BotOK->click();
    // One warning: a heading, then the failure, the reason and the assurance that no company file
    // changed, joined by "\r\n".
    EXPECT_EQ(machine.ui.log, std::vector<std::string>{
                                  "warning: Erro ao tentar restaurar o arquivo:\r\n"
                                  "Falhou ao restaurar o arquivo ou o usuário cancelou a operação!\r\n"
                                  "Tipo de arquivo inválido\r\nNenhum arquivo da empresa foi alterado."});
    EXPECT_TRUE(Idle(*dialog));
    EXPECT_EQ(Contents(company), before);

    machine.ui.log.clear();
    // The same dialog, left idle by the failure, is reused with the intact archive.
    dialog->EditArquivo->setText(QString::fromStdString((machine.folder / "boa.bck").string()));
    dialog->BotOK->click();
    EXPECT_TRUE(machine.ui.log.empty()) << "no message on success";
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The archived file replaces the company's, while "nota.txt", which is not in the archive,
    // stays as it was.
    EXPECT_EQ(ReadTextFile(company / "PlanoContas.DAT"), ReadTextFile(other / "PlanoContas.DAT"));
    EXPECT_EQ(ReadTextFile(company / "nota.txt"), "minha");
}

TEST_F(BackupDialogTest, ACompanyAnotherCopyHoldsIsRefusedWithoutChangingAnything) {
    TBackupFile writer;
    // The archive is written before another copy opens the company, so the restore below has a
    // valid file to try.
    ASSERT_TRUE(writer.WriteArchive({(company / "*.*").string()}, (machine.folder / "copia.bck").string()));
    // OtherCopy holds the company open for the rest of the test; ready() confirms the hold is in
    // place.
    OtherCopy other(company);
    ASSERT_TRUE(other.ready());
    const auto before = Contents(company);
    // The sentence naming the file in use, appended to both refusal messages.
    const std::string held =
        "\r\nO arquivo \"Auxiliar.DAT\" está em uso por outro programa ou janela e não pode ser aberto agora.";

    // A backup and a restore are both tried while the company is held. Each is refused with its
    // own message, both dialogs stay idle, no archive appears and the company is unchanged.
    auto backupDialog = NewDialog(TDlgBackup::kBackup, machine.folder / "nova");
    backupDialog->BotOK->click();
    answer = QString::fromStdString((machine.folder / "copia.bck").string());
    auto restoreDialog = NewDialog(TDlgBackup::kRestore);
    restoreDialog->BotOK->click();
    EXPECT_EQ(machine.ui.log,
              (std::vector<std::string>{"warning: Erro ao tentar restaurar o arquivo:\r\nA empresa está aberta em outra "
                                        "cópia do Orvel (ou em outro programa) e o back-up não pode ser gerado agora." +
                                            held,
                                        "warning: Erro ao tentar restaurar o arquivo:\r\nA empresa está aberta em outra "
                                        "cópia do Orvel (ou em outro programa) e não pode ser restaurada agora." +
                                            held}));
    EXPECT_TRUE(Idle(*backupDialog));
    EXPECT_TRUE(Idle(*restoreDialog));
    EXPECT_FALSE(fs::exists(machine.folder / "nova.bck"));
    EXPECT_EQ(Contents(company), before);
}

#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "backup/backup_file.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orvel::backup {

// One of the dialog's file dialogs, as the program's file prompt opens it.
struct FileDialogRequest {
    QString objectName;
    QString title;
    QString initialFolder;
    QString defaultExtension;
    // "Description|patterns|..." pairs; the first is selected.
    QString filter;
    // The open dialog: only an existing file is accepted.
    bool existingFile = false;
};

// The save or open dialog: the proposed name in, the chosen path out; false
// when cancelled.
using FilePrompt = std::function<bool(QString& fileName, const FileDialogRequest& dialog, QWidget* parent)>;

// Where the backup dialog keeps what it remembers: the last folder used
// ("Diretório") and the split into volumes, in the user's settings of
// "Lorvantix" / "Back-up".
QString LastBackupFolder();
void SetLastBackupFolder(const QString& folder);

// The backup and restore dialog: the archive's path with the button that
// opens the file dialog (at once when the dialog shows), "&Processar" and
// "&Cancelar", which becomes "Parar" while the work runs; the "Progresso"
// group with the file being processed and the bar. In backup mode a check
// box splits the archive into volumes of the size chosen. The work is the
// company backup and restore procedure (company_backup.h) on the dialog's
// archive component.
class TDlgBackup : public QDialog {
    Q_OBJECT
public:
    enum TMode { kBackup = 0, kRestore = 1 };

    TDlgBackup(TMode mode, FilePrompt prompt, QWidget* parent = nullptr);

    TMode Mode() const { return mode_; }
    // Backup: the files taken (patterns, ";" between several).
    void SetPatterns(const std::string& include, const std::string& exclude);
    // Restore: the company folder the archive goes into.
    void SetDestinationFolder(const std::string& folder) { destination_ = folder; }

    bool Working() const { return working_; }
    bool StopRequested() const { return stopRequested_; }

    // The file dialog; a confirmed choice becomes the archive's path.
    void BotArquivoClick();
    // Runs the backup or the restore; closes the dialog on success.
    void BotOKClick();
    // Idle: closes with the cancel result. Working: asks to stop (the
    // question comes at the next progress report).
    void BotCancelarClick();

    // Esc and the close box while the work runs ask to stop, as "Parar" does.
    void reject() override;

    QLabel* Label1;
    QLineEdit* EditArquivo;
    QPushButton* BotArquivo;
    QCheckBox* ckbVolumes;
    QComboBox* cbxTamanhoVolume;
    QGroupBox* gbxProgresso;
    QProgressBar* ProgressBar1;
    QPushButton* BotOK;
    QPushButton* BotCancelar;
    FileDialogRequest SaveDialog1;
    FileDialogRequest OpenDialog1;
    TBackupFile Backup;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void ReadVolumeSettings();
    void SaveVolumeSettings();
    // The size chosen in bytes, 0 without the split; raises for a size
    // that can't be one.
    std::int32_t ChosenVolumeSize() const;
    void SetWorking(bool working);
    void BackupProgress(const std::string& fileName, int percent, bool& continueWork);
    // Answers false when the person declined to replace the archive.
    bool RunBackup(std::int32_t volumeSize);
    void RunRestore();

    TMode mode_;
    FilePrompt prompt_;
    std::string include_;
    std::string exclude_;
    std::string destination_;
    bool working_ = false;
    bool stopRequested_ = false;
    bool stopConfirmed_ = false;
    bool shownOnce_ = false;
};

// The dialog in backup mode with the proposed archive path and the patterns
// of the files to take; answers whether a backup was made.
bool ShowBackupDialog(const QString& archivePath, const std::string& include, const std::string& exclude,
                      FilePrompt prompt, QWidget* parent = nullptr);
// The dialog in restore mode into the company folder; answers whether a
// restore was made.
bool ShowRestoreDialog(const std::string& destinationFolder, FilePrompt prompt, QWidget* parent = nullptr);

}  // namespace orvel::backup

/*
 * The backup and restore window: one dialog class serves both commands, picked by the mode, and
 * hands the real work to BackupCompany and RestoreCompany over a single archive component it owns.
 * The last archive folder and the volume choice are kept in the user's settings and read back on
 * the next opening. On first show the dialog centres itself and opens the file prompt at once. The
 * work runs on the window's thread: the archive's progress callback pumps events, so a press of
 * Stop (or closing the window) only sets a flag, which the next progress call turns into a
 * confirmation question.
 */
#include "backup/ui/dlg_backup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "backup/company_backup.h"
#include "browse/error_boundary.h"
#include "store/company_settings.h"
#include "util/errors.h"
#include "util/text.h"
#include "util/userinterface.h"

namespace fs = std::filesystem;

namespace orvel::backup {

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }
QString Qs(const std::string& text) { return QString::fromStdString(text); }

// Pairs of caption and patterns separated by "|": backup archives first, then every file.
const char* const kFilter = "Arquivos de Back-up (*.bck;*.bkx)|*.bck;*.bkx|Todos os arquivos (*.*)|*.*";
const char* const kCancelCaption = "&Cancelar";

// The user's settings of the backup ("registry" of the program).
QSettings BackupSettings() { return QSettings(QStringLiteral("Lorvantix"), QStringLiteral("Back-up")); }
// Keys of the backup settings: the folder of the last archive, whether to split, and the size text
// as typed, which is put back into the combo box as it was.
const char* const kFolderKey = "Diretório";
const char* const kSplitKey = "DividirEmVolumes";
const char* const kVolumeSizeKey = "TamanhoDoVolume";

// Sizes offered for the volumes: a diskette, e-mail attachments, a CD.
const char* const kVolumeSizes[] = {"1,4 MB", "10 MB", "20 MB", "100 MB", "700 MB"};
// Decimal megabytes, so the offered "1,4 MB" gives 1.4 × 1000000 = 1400000 bytes, the same as
// kDisketteVolumeSize.
constexpr double kBytesPerMegabyte = 1000000.0;
constexpr double kSmallestVolume = 0.1;  // MB: room for a few blocks
constexpr double kLargestVolume = 2000;  // MB: below the archive's 2 GiB

// The folder of a path, with its trailing "/".
QString FolderOf(const std::string& path) {
    // For "/x/Backup/EMP/BackupOrvel1.bck" this answers "/x/Backup/EMP/", the form stored as the
    // last folder.
    return Qs(WithTrailingDelimiter(fs::path(path).parent_path().string()));
}

// The folder, or the nearest one above it that is there (the default Backup
// folder is made by the first backup).
QString ExistingFolder(const QString& folder) {
    std::error_code ec;
    fs::path path = fs::path(folder.toStdString()).lexically_normal();
    while (path.has_relative_path() && !fs::is_directory(path, ec)) path = path.parent_path();
    return Qs(WithTrailingDelimiter(path.string()));
}

}  // namespace

QString LastBackupFolder() {
    const QString folder = BackupSettings().value(Utf8(kFolderKey)).toString();
    // Nothing stored yet: the default Backup folder under the base folder, which may not exist
    // until the first backup.
    return folder.isEmpty() ? Qs(BackupFolder(store::ReadBaseFolder())) : folder;
}

void SetLastBackupFolder(const QString& folder) { BackupSettings().setValue(Utf8(kFolderKey), folder); }

TDlgBackup::TDlgBackup(TMode mode, FilePrompt prompt, QWidget* parent)
    : QDialog(parent), mode_(mode), prompt_(std::move(prompt)) {
    setObjectName(QStringLiteral("DlgBackup"));
    setWindowTitle(Utf8(mode == kBackup ? "Gerar Back-up" : "Restaurar Back-up"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    CreateControls();
    // The initial folder is left empty here and filled in on each browse from the last folder
    // used.
    SaveDialog1 = {QStringLiteral("SaveDialog1"), Utf8("Salvar arquivo de Back-up em:"), {}, QStringLiteral("bck"),
                   Utf8(kFilter), false};
    OpenDialog1 = {QStringLiteral("OpenDialog1"), Utf8("Abrir arquivo de Back-up"), {}, QStringLiteral("bck"),
                   Utf8(kFilter), true};
    // Both processors compress; the archive is the same whatever the number.
    Backup.SetCompressionThreads(0);
    // Every progress report goes through BackupProgress, which is also where a stop request is
    // answered.
    Backup.OnProgress = [this](TBackupFile&, const std::string& fileName, int percent, bool& continueWork) {
        BackupProgress(fileName, percent, continueWork);
    };
    // Must follow CreateControls, since it sets the check box and combo box; a restore hides both
    // and reads no setting.
    if (mode == kBackup) ReadVolumeSettings();
}

void TDlgBackup::CreateControls() {
    Label1 = new QLabel(Utf8(mode_ == kBackup ? "Salvar back-up no arquivo:" : "Restaurar back-up a partir do arquivo:"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EditArquivo = new QLineEdit(this);
    EditArquivo->setObjectName(QStringLiteral("EditArquivo"));
    EditArquivo->setMinimumWidth(420);
    Label1->setBuddy(EditArquivo);
    BotArquivo = new QPushButton(this);
    BotArquivo->setObjectName(QStringLiteral("BotArquivo"));
    BotArquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    BotArquivo->setToolTip(Utf8(mode_ == kBackup ? "Escolher onde salvar o back-up" : "Escolher o arquivo de back-up"));
    BotArquivo->setAutoDefault(false);

    ckbVolumes = new QCheckBox(Utf8("&Dividir em volumes de"), this);
    ckbVolumes->setObjectName(QStringLiteral("ckbVolumes"));
    cbxTamanhoVolume = new QComboBox(this);
    cbxTamanhoVolume->setObjectName(QStringLiteral("cbxTamanhoVolume"));
    cbxTamanhoVolume->setEditable(true);
    for (const char* size : kVolumeSizes) cbxTamanhoVolume->addItem(Utf8(size));
    cbxTamanhoVolume->setEnabled(false);
    // Only while idle; SetWorking derives the combo box's state again from the check box when the
    // work ends.
    connect(ckbVolumes, &QCheckBox::toggled, cbxTamanhoVolume, &QWidget::setEnabled);

    gbxProgresso = new QGroupBox(Utf8("Progresso"), this);
    gbxProgresso->setObjectName(QStringLiteral("gbxProgresso"));
    ProgressBar1 = new QProgressBar(gbxProgresso);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    auto* progressLayout = new QVBoxLayout(gbxProgresso);
    progressLayout->addWidget(ProgressBar1);
    // Hidden until the work starts, without the dialog changing size.
    QSizePolicy keepPlace = gbxProgresso->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    gbxProgresso->setSizePolicy(keepPlace);
    gbxProgresso->setVisible(false);

    BotOK = new QPushButton(Utf8("&Processar"), this);
    BotOK->setObjectName(QStringLiteral("BotOK"));
    BotOK->setDefault(true);
    BotCancelar = new QPushButton(Utf8(kCancelCaption), this);
    BotCancelar->setObjectName(QStringLiteral("BotCancelar"));
    BotCancelar->setAutoDefault(false);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(EditArquivo, 1);
    pathRow->addWidget(BotArquivo);
    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(ckbVolumes);
    volumeRow->addWidget(cbxTamanhoVolume);
    volumeRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BotOK);
    buttons->addWidget(BotCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(pathRow);
    layout->addLayout(volumeRow);
    layout->addWidget(gbxProgresso);
    layout->addLayout(buttons);
    // The window takes its layout's size; with the progress box keeping its place while hidden,
    // showing it does not resize the dialog.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (mode_ == kRestore) {
        // A restore reads whatever volumes the archive has.
        ckbVolumes->hide();
        cbxTamanhoVolume->hide();
    }

    // Each handler is wrapped by browse::GuardedSlot for this dialog.
    connect(BotArquivo, &QPushButton::clicked, this, browse::GuardedSlot(this, [this] { BotArquivoClick(); }));
    connect(BotOK, &QPushButton::clicked, this, browse::GuardedSlot(this, [this] { BotOKClick(); }));
    connect(BotCancelar, &QPushButton::clicked, this, browse::GuardedSlot(this, [this] { BotCancelarClick(); }));
}

void TDlgBackup::SetPatterns(const std::string& include, const std::string& exclude) {
    include_ = include;
    exclude_ = exclude;
}

void TDlgBackup::ReadVolumeSettings() {
    QSettings settings = BackupSettings();
    ckbVolumes->setChecked(settings.value(Utf8(kSplitKey), false).toBool());
    const QString size = settings.value(Utf8(kVolumeSizeKey)).toString();
    if (!size.isEmpty()) cbxTamanhoVolume->setCurrentText(size);
}

void TDlgBackup::SaveVolumeSettings() {
    QSettings settings = BackupSettings();
    settings.setValue(Utf8(kSplitKey), ckbVolumes->isChecked());
    settings.setValue(Utf8(kVolumeSizeKey), cbxTamanhoVolume->currentText().trimmed());
}

// " 1,4 mb" becomes "1,4 ", then "1.4", then 1.4 MB, answered as 1400000; "0,05", "abc" or a value
// that is not a number fail the range test and raise. Unchecked answers 0, a single volume.
std::int32_t TDlgBackup::ChosenVolumeSize() const {
    if (!ckbVolumes->isChecked()) return 0;
    QString text = cbxTamanhoVolume->currentText().trimmed();
    if (text.endsWith(QStringLiteral("MB"), Qt::CaseInsensitive)) text.chop(2);
    bool number = false;
    const double megabytes = text.trimmed().replace(',', '.').toDouble(&number);
    if (!number || !(megabytes >= kSmallestVolume && megabytes <= kLargestVolume))
        throw Error("Informe o tamanho dos volumes em MB, de 0,1 a 2000 (por exemplo, 1,4 MB).");
    return static_cast<std::int32_t>(std::lround(megabytes * kBytesPerMegabyte));
}

void TDlgBackup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show centres the window and opens the prompt; later shows (after the prompt
    // itself) do nothing.
    if (shownOnce_) return;
    shownOnce_ = true;
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The file dialog opens at once, as the button beside the path does.
    QTimer::singleShot(0, this, browse::GuardedSlot(this, [this] { BotArquivoClick(); }));
}

void TDlgBackup::BotArquivoClick() {
    // Without a prompt, or while working, the button does nothing. A backup proposes the path
    // typed; a restore starts the prompt empty, and a cancelled prompt leaves the text as it was.
    if (!prompt_ || working_) return;
    if (mode_ == kBackup) {
        SaveDialog1.initialFolder = ExistingFolder(LastBackupFolder());
        QString fileName = EditArquivo->text();
        if (prompt_(fileName, SaveDialog1, this)) EditArquivo->setText(fileName);
    } else {
        OpenDialog1.initialFolder = ExistingFolder(LastBackupFolder());
        QString fileName;
        if (prompt_(fileName, OpenDialog1, this)) EditArquivo->setText(fileName);
    }
}

// Turns Cancel into Stop and locks every choice while the work runs; starting clears the stop
// flags left by an earlier run and resets the progress display.
void TDlgBackup::SetWorking(bool working) {
    working_ = working;
    BotOK->setEnabled(!working);
    BotCancelar->setText(working ? Utf8("Parar") : Utf8(kCancelCaption));
    for (QWidget* choice : {static_cast<QWidget*>(EditArquivo), static_cast<QWidget*>(BotArquivo),
                            static_cast<QWidget*>(ckbVolumes)})
        choice->setEnabled(!working);
    cbxTamanhoVolume->setEnabled(!working && ckbVolumes->isChecked());
    if (working) {
        stopRequested_ = false;
        stopConfirmed_ = false;
        gbxProgresso->setTitle(Utf8("Progresso"));
        ProgressBar1->setValue(0);
        gbxProgresso->setVisible(true);
        BotCancelar->setFocus();
    }
}

// The size is checked before SetWorking, so an invalid size leaves the dialog idle with the focus
// on the combo box.
void TDlgBackup::BotOKClick() {
    if (working_) return;
    std::int32_t volumeSize = 0;
    if (mode_ == kBackup) {
        try {
            volumeSize = ChosenVolumeSize();
        } catch (const std::exception& error) {
            ShowWarning(error.what());
            cbxTamanhoVolume->setFocus();
            return;
        }
    }
    SetWorking(true);
    try {
        if (mode_ == kBackup && !RunBackup(volumeSize)) {
            // "Não" to replacing the archive: back as before the press.
            SetWorking(false);
            gbxProgresso->setVisible(false);
            EditArquivo->setFocus();
            EditArquivo->selectAll();
            return;
        }
        if (mode_ == kRestore) RunRestore();
    } catch (const std::exception& error) {
        ShowWarning(std::string("Erro ao tentar restaurar o arquivo:\r\n") + error.what());
        SetWorking(false);
        if (stopConfirmed_) QDialog::reject();
        return;
    }
    working_ = false;
    accept();
}

bool TDlgBackup::RunBackup(std::int32_t volumeSize) {
    const BackupRequest request{EditArquivo->text().toStdString(), LastBackupFolder().toStdString(), include_, exclude_,
                                volumeSize};
    // The folder and volume settings are saved only once the path is settled, after the overwrite
    // question, so answering "Não" stores nothing; an empty answer means that refusal.
    return BackupCompany(Backup, request, [this](const std::string& archivePath) {
               SetLastBackupFolder(FolderOf(archivePath));
               SaveVolumeSettings();
           }).has_value();
}

void TDlgBackup::RunRestore() {
    // A relative path is taken below the last backup folder; the folder is remembered before the
    // restore runs, so a failed restore still remembers it.
    const std::string archive = TypedArchivePath(EditArquivo->text().toStdString(), LastBackupFolder().toStdString());
    SetLastBackupFolder(FolderOf(archive));
    RestoreCompany(Backup, archive, destination_);
}

void TDlgBackup::BackupProgress(const std::string& fileName, int percent, bool& continueWork) {
    // Lets the Stop button and a close of the window reach stopRequested_ while the work holds the
    // thread.
    QCoreApplication::processEvents();
    gbxProgresso->setTitle(fileName.empty() ? QString()
                                            : Utf8("Processando \"%1\"").arg(Qs(fs::path(fileName).filename().string())));
    // Clamped, since the bar's range ends at 100.
    ProgressBar1->setValue(std::min(percent, 100));
    // A request is answered once: "Não" lets the work go on and asks again only on a further
    // press; "Sim" tells the archive to stop and makes BotOKClick close the dialog after the error
    // the stop raises.
    if (!stopRequested_) return;
    stopRequested_ = false;
    if (AskConfirmation("Você deseja interromper o processo?")) {
        continueWork = false;
        stopConfirmed_ = true;
        setResult(QDialog::Rejected);
    }
}

void TDlgBackup::BotCancelarClick() {
    if (working_) {
        stopRequested_ = true;
    } else {
        QDialog::reject();
    }
}

// Esc or closing the window while working only asks to stop, so the dialog is never closed under a
// running archive.
void TDlgBackup::reject() {
    if (working_) {
        stopRequested_ = true;
        return;
    }
    QDialog::reject();
}

// True only when the backup finished and the dialog was accepted; a cancelled or failed backup
// answers false.
bool ShowBackupDialog(const QString& archivePath, const std::string& include, const std::string& exclude,
                      FilePrompt prompt, QWidget* parent) {
    TDlgBackup dialog(TDlgBackup::kBackup, std::move(prompt), parent);
    dialog.EditArquivo->setText(archivePath);
    dialog.SetPatterns(include, exclude);
    return dialog.exec() == QDialog::Accepted;
}

bool ShowRestoreDialog(const std::string& destinationFolder, FilePrompt prompt, QWidget* parent) {
    TDlgBackup dialog(TDlgBackup::kRestore, std::move(prompt), parent);
    // The restore has no archive path to propose: the prompt opened on first show supplies it.
    dialog.SetDestinationFolder(destinationFolder);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace orvel::backup

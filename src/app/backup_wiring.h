#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace orvel::backup {
struct FileDialogRequest;
}

namespace orvel::app {

class TFormPrincipal;

// "Gerar Back-up..." (actBackup) and "Restaurar Back-up..." (actRestore) in
// the main window: the company chosen (the only one, or through the chooser
// under the command's caption), closed while the backup dialog works on it
// when it is the open one and opened again afterwards, also after a failure
// or a cancel, on the account it was on.
class BackupWiring final : public QObject {
    Q_OBJECT
public:
    explicit BackupWiring(TFormPrincipal& form);

    void actBackupExecute();
    void actRestoreExecute();

    // The program's file dialog for the backup dialog's save and open dialogs.
    static bool PromptBackupFile(QString& fileName, const backup::FileDialogRequest& dialog, QWidget* parent);

private:
    // The company's code; "Operação cancelada!" when the chooser is cancelled.
    std::string ChooseCompany(const QString& caption);
    void WithCompanyClosed(const std::string& code, const std::function<void()>& body);

    TFormPrincipal& form_;
};

}  // namespace orvel::app

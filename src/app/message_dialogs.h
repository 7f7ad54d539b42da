#pragma once
#include <QMessageBox>
#include <QString>
#include <memory>

#include "util/userinterface.h"

namespace orvel::app {

class TDlgProgresso;

enum class MessageKind { Warning, Error, Information, Confirmation, Custom };

// A message box in Portuguese: the caption by kind ("Aviso", "Erro",
// "Informação", "Confirmação"; a custom box keeps Qt's), the buttons renamed
// ("&Sim", "&Não", "&Cancelar", "&Abortar", "&Repetir", "&Ignorar", "&Todos"
// for YesToAll, "A&juda"; OK stays "OK") and the keyboard focus on the
// focused button, so Enter presses it. The text is shown as plain text, line
// breaks "\r\n" included. The help context is kept in the box's property
// "helpContext" for the help handler.
std::unique_ptr<QMessageBox> BuildMessageDialog(const QString& text, MessageKind kind,
                                                QMessageBox::StandardButtons buttons, int helpContext,
                                                QMessageBox::StandardButton focusedButton);
// Builds, shows modally and returns the button pressed (the escape button when
// the box is closed otherwise). The normal arrow shows over the box even while
// the hourglass is on.
QMessageBox::StandardButton ShowMessageDialog(const QString& text, MessageKind kind,
                                              QMessageBox::StandardButtons buttons, int helpContext,
                                              QMessageBox::StandardButton focusedButton);

// The error box of the application's handler: the error beep, then the text
// with one OK button.
void ShowErrorBox(const QString& text);

// The real dialogs and progress window behind orvel::UserInterface. Installs
// itself for its lifetime (the main window owns it) and owns the progress
// window, created hidden.
class QtUserInterface final : public UserInterface {
public:
    QtUserInterface();
    ~QtUserInterface() override;
    QtUserInterface(const QtUserInterface&) = delete;
    QtUserInterface& operator=(const QtUserInterface&) = delete;

    TDlgProgresso& ProgressWindow() { return *progress_; }

    bool AskConfirmation(const std::string& text, bool focusYes) override;
    void ShowWarning(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
    void ShowError(const std::string& text) override;

    void ShowProgress(const std::string& text, int maximum, const std::optional<std::string>& caption) override;
    void StepProgress(int delta) override;
    void SetProgressPosition(int position, const std::optional<std::string>& text) override;
    void HideProgress() override;
    void ShowProgressDetail(const std::string& text, int maximum, bool reset) override;
    void StepProgressDetail(int delta) override;
    void SetProgressDetail(int position, const std::optional<std::string>& text) override;
    void HideProgressDetail() override;

    void ProcessMessages() override;
    void BeginBusyCursor() override;
    void EndBusyCursor() override;

private:
    std::unique_ptr<TDlgProgresso> progress_;
    int busyDepth_ = 0;
};

}  // namespace orvel::app

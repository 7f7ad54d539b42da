/*
 * Builds Portuguese message boxes and puts the UserInterface dialogs and progress calls on top of
 * them. BuildMessageDialog assembles a box and ShowMessageDialog runs it modally. Each
 * QtUserInterface message method beeps, then goes through ShowMessageDialog. The progress methods
 * convert their strings to QString, turn each optional into a pointer or null, and forward to the
 * owned TDlgProgresso. The busy depth is the one piece of state: it is shared by BeginBusyCursor,
 * EndBusyCursor and the destructor, which ends whatever sections are still open.
 */
#include "app/message_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QPushButton>

#include "app/dlg_progresso.h"

namespace orvel::app {

namespace {

// A custom box gets the empty caption, which BuildMessageDialog never applies because it skips
// setWindowTitle for MessageKind::Custom.
QString CaptionOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning: return QStringLiteral("Aviso");
    case MessageKind::Error: return QStringLiteral("Erro");
    case MessageKind::Information: return QString::fromUtf8("Informação");
    case MessageKind::Confirmation: return QString::fromUtf8("Confirmação");
    case MessageKind::Custom: break;
    }
    return {};
}

// A custom box has no icon; each other kind maps to one standard icon (Error shows as Critical,
// Confirmation as Question).
QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Confirmation: return QMessageBox::Question;
    case MessageKind::Custom: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonCaption {
    QMessageBox::StandardButton button;
    const char* caption;
};
// Applied to whichever of these buttons the box actually has; box->button returns null for the
// others, so they are skipped.
const ButtonCaption kButtonCaptions[] = {
    {QMessageBox::Yes, "&Sim"},        {QMessageBox::No, "&Não"},         {QMessageBox::Cancel, "&Cancelar"},
    {QMessageBox::Abort, "&Abortar"},  {QMessageBox::Retry, "&Repetir"},  {QMessageBox::Ignore, "&Ignorar"},
    {QMessageBox::YesToAll, "&Todos"}, {QMessageBox::Help, "A&juda"},     {QMessageBox::Ok, "OK"},
};

// A box shown while the always-on-top progress window is up must not open
// behind it.
bool StayOnTopWindowVisible() {
    // Only a visible window with the hint counts, so a hidden progress window does not lift the
    // box.
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return true;
    return false;
}

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

std::unique_ptr<QMessageBox> BuildMessageDialog(const QString& text, MessageKind kind,
                                                QMessageBox::StandardButtons buttons, int helpContext,
                                                QMessageBox::StandardButton focusedButton) {
    auto box = std::make_unique<QMessageBox>();
    box->setTextFormat(Qt::PlainText);
    // The text is const, so a copy is made before replacing; each "\r\n" becomes one "\n", so
    // plain text shows a single break and not two.
    box->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box->setIcon(IconOf(kind));
    box->setStandardButtons(buttons);
    // Kept as a dynamic property, so it is there only for code that reads "helpContext" by name; 0
    // is what every caller in this file passes.
    box->setProperty("helpContext", helpContext);
    if (kind != MessageKind::Custom) box->setWindowTitle(CaptionOf(kind));
    for (const ButtonCaption& entry : kButtonCaptions)
        if (QAbstractButton* button = box->button(entry.button)) button->setText(QString::fromUtf8(entry.caption));
    // If focusedButton is not among the box's buttons, button() gives null and the box keeps Qt's
    // own default button.
    if (QAbstractButton* focused = box->button(focusedButton)) {
        if (auto push = qobject_cast<QPushButton*>(focused)) box->setDefaultButton(push);
        focused->setFocus();
    }
    // Checked when the box is built, not when it is shown, so a progress window that opens in
    // between is not taken into account.
    if (StayOnTopWindowVisible()) box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

QMessageBox::StandardButton ShowMessageDialog(const QString& text, MessageKind kind,
                                              QMessageBox::StandardButtons buttons, int helpContext,
                                              QMessageBox::StandardButton focusedButton) {
    auto box = BuildMessageDialog(text, kind, buttons, helpContext, focusedButton);
    // Only when an override cursor is already set: the arrow is pushed on Qt's cursor stack for
    // the time of exec and popped after, so the previous cursor comes back.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = box->exec();
    if (busy) QApplication::restoreOverrideCursor();
    // For standard buttons exec returns the StandardButton value, which is why the cast is enough.
    return static_cast<QMessageBox::StandardButton>(result);
}

void ShowErrorBox(const QString& text) {
    QApplication::beep();
    ShowMessageDialog(text, MessageKind::Error, QMessageBox::Ok, 0, QMessageBox::Ok);
}

// --- QtUserInterface -------------------------------------------------------

QtUserInterface::QtUserInterface() : progress_(std::make_unique<TDlgProgresso>()) { InstallUserInterface(this); }

// The interface is uninstalled in the destructor body, before progress_ is destroyed with the
// members. The loop then pops only the override cursors this object pushed.
QtUserInterface::~QtUserInterface() {
    InstallUserInterface(nullptr);
    while (busyDepth_ > 0) EndBusyCursor();
}

// Any answer but Yes gives false, Escape or closing the box included; focusYes only chooses which
// button Enter presses.
bool QtUserInterface::AskConfirmation(const std::string& text, bool focusYes) {
    QApplication::beep();
    return ShowMessageDialog(ToQString(text), MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::No, 0,
                             focusYes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

void QtUserInterface::ShowWarning(const std::string& text) {
    QApplication::beep();
    ShowMessageDialog(ToQString(text), MessageKind::Warning, QMessageBox::Ok, 0, QMessageBox::Ok);
}

void QtUserInterface::ShowInformation(const std::string& text) {
    QApplication::beep();
    ShowMessageDialog(ToQString(text), MessageKind::Information, QMessageBox::Ok, 0, QMessageBox::Ok);
}

// Shown with the Information icon and caption; only Ok gives true.
bool QtUserInterface::AskOkCancel(const std::string& text) {
    QApplication::beep();
    return ShowMessageDialog(ToQString(text), MessageKind::Information, QMessageBox::Ok | QMessageBox::Cancel, 0,
                             QMessageBox::Ok) == QMessageBox::Ok;
}

void QtUserInterface::ShowError(const std::string& text) { ShowErrorBox(ToQString(text)); }

// The pointer to captionText is valid only during the call, since the local QString ends when this
// method returns.
void QtUserInterface::ShowProgress(const std::string& text, int maximum, const std::optional<std::string>& caption) {
    const QString captionText = caption ? ToQString(*caption) : QString();
    progress_->ShowProgress(ToQString(text), maximum, caption ? &captionText : nullptr);
}

void QtUserInterface::StepProgress(int delta) { progress_->StepProgress(delta); }

void QtUserInterface::SetProgressPosition(int position, const std::optional<std::string>& text) {
    const QString mainText = text ? ToQString(*text) : QString();
    progress_->SetProgressPosition(position, text ? &mainText : nullptr);
}

void QtUserInterface::HideProgress() { progress_->HideProgress(); }

void QtUserInterface::ShowProgressDetail(const std::string& text, int maximum, bool reset) {
    progress_->ShowProgressDetail(ToQString(text), maximum, reset);
}

void QtUserInterface::StepProgressDetail(int delta) { progress_->StepProgressDetail(delta); }

void QtUserInterface::SetProgressDetail(int position, const std::optional<std::string>& text) {
    const QString detailText = text ? ToQString(*text) : QString();
    progress_->SetProgressDetail(position, text ? &detailText : nullptr);
}

void QtUserInterface::HideProgressDetail() { progress_->HideProgressDetail(); }

// Unlike the top bar's repaint in the import wiring, user input is processed here as well.
void QtUserInterface::ProcessMessages() { QCoreApplication::processEvents(); }

// Qt keeps a stack of override cursors, so nested busy sections restore in
// order; the depth guards against ending more sections than were begun.
void QtUserInterface::BeginBusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busyDepth_;
}

void QtUserInterface::EndBusyCursor() {
    // An End with no matching Begin is ignored, so the cursor stack is never popped below what
    // this object pushed.
    if (busyDepth_ == 0) return;
    --busyDepth_;
    QApplication::restoreOverrideCursor();
}

}  // namespace orvel::app

#pragma once
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

namespace orvel::testing {

// Answers modal windows while the code under test runs their event loop:
// every new modal widget is handed once to the callback, which inspects it
// and closes it.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> onModal);

private:
    std::function<void(QWidget*)> onModal_;
    QPointer<QWidget> handled_;
    QTimer timer_;
};

// What a person saw in a message box.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat textFormat = Qt::AutoText;
    QStringList buttons;       // in the box's order
    QString focusedButton;     // the text of the button that has the focus
    QString defaultButton;
    Qt::CursorShape cursor = Qt::ArrowCursor;  // the override cursor while shown
};

// Records every message box and answers it with a key typed on the focused
// button (Enter by default).
class MessageBoxAnswerer {
public:
    explicit MessageBoxAnswerer(int key = Qt::Key_Return);
    std::vector<SeenBox> seen;

private:
    int key_;
    ModalWatcher watcher_;
};

}  // namespace orvel::testing

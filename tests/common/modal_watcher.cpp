/*
 * Polls every 5 ms for Qt's active modal widget and hands each new visible one, once, to a
 * callback. Polling works because the code under test runs the modal's own event loop, which still
 * fires this timer. MessageBoxAnswerer builds on the watcher: it snapshots a message box into a
 * SeenBox and then closes it with a key press.
 */
#include "common/modal_watcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace orvel::testing {

ModalWatcher::ModalWatcher(std::function<void(QWidget*)> onModal) : onModal_(std::move(onModal)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        // handled_ is a QPointer, so it becomes null when the last widget is deleted; a later
        // modal is then never mistaken for the one already answered.
        if (!modal || !modal->isVisible() || modal == handled_) return;
        // The widget is marked before the callback runs, so a modal the callback ignores is not
        // offered again on later ticks.
        handled_ = modal;
        onModal_(modal);
    });
    timer_.start();
}

MessageBoxAnswerer::MessageBoxAnswerer(int key)
    : key_(key), watcher_([this](QWidget* modal) {
          auto box = qobject_cast<QMessageBox*>(modal);
          if (!box) return;
          SeenBox s;
          s.caption = box->windowTitle();
          s.text = box->text();
          s.icon = box->icon();
          s.textFormat = box->textFormat();
          for (QAbstractButton* button : box->buttons()) s.buttons << button->text();
          if (auto focused = qobject_cast<QAbstractButton*>(box->focusWidget())) s.focusedButton = focused->text();
          if (box->defaultButton()) s.defaultButton = box->defaultButton()->text();
          if (QApplication::overrideCursor()) s.cursor = QApplication::overrideCursor()->shape();
          seen.push_back(s);
          // Sending the key to the focused widget lets Enter press the focused button; the box
          // itself is the fallback when nothing inside it has focus.
          QWidget* target = box->focusWidget() ? box->focusWidget() : box;
          QTest::keyClick(target, static_cast<Qt::Key>(key_));
      }) {}

}  // namespace orvel::testing

/*
 * Checks the message boxes the program builds and shows through QtUserInterface: the caption
 * chosen by MessageKind, the Portuguese button texts, plain text, which button has focus and is
 * the default, and the answer each asking helper returns. Some tests call BuildMessageDialog
 * directly and inspect the box it returns. The others go through orvel::AskConfirmation,
 * ShowWarningFmt and similar helpers. Those tests first create a QtUserInterface, which installs
 * itself as orvel::ui() while it lives, and then a MessageBoxAnswerer. The answerer records each
 * box it sees in `seen`, including the cursor shown at that moment, and answers it with the key it
 * was given.
 */
#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QTest>

#include "app/message_dialogs.h"
#include "common/modal_watcher.h"
#include "common/qtest_registry.h"

using orvel::app::BuildMessageDialog;
using orvel::app::MessageKind;
using orvel::app::QtUserInterface;
using orvel::testing::MessageBoxAnswerer;

namespace {
// Returns a sorted copy, so two button lists compare equal whatever order the box lays its buttons
// out in.
QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}
}  // namespace

class MessageDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a MessageKind with the caption it must produce. The Custom row expects an
    // empty title, meaning no caption is set and the box keeps Qt's own.
    void CaptionsByKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("warning") << int(MessageKind::Warning) << "Aviso";
        QTest::newRow("error") << int(MessageKind::Error) << "Erro";
        QTest::newRow("information") << int(MessageKind::Information) << QString::fromUtf8("Informação");
        QTest::newRow("confirmation") << int(MessageKind::Confirmation) << QString::fromUtf8("Confirmação");
        QTest::newRow("custom keeps Qt's") << int(MessageKind::Custom) << "";
    }
    void CaptionsByKind() {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        // The arguments after the text and kind are the buttons, a help context and the button to
        // focus. The "Ok" row shape is the smallest call that still builds a full box.
        auto box = BuildMessageDialog("texto", MessageKind(kind), QMessageBox::Ok, 0, QMessageBox::Ok);
        QCOMPARE(box->windowTitle(), caption);
    }

    void ButtonsArePortuguese() {
        auto box = BuildMessageDialog("texto", MessageKind::Custom,
                                      QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel |
                                          QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore |
                                          QMessageBox::YesToAll | QMessageBox::Help,
                                      7, QMessageBox::Retry);
        // Every standard button passed in must come back with its Portuguese text. The & marks the
        // accelerator letter, and OK has none.
        const struct {
            QMessageBox::StandardButton button;
            const char* text;
        } expected[] = {{QMessageBox::Ok, "OK"},           {QMessageBox::Yes, "&Sim"},
                        {QMessageBox::No, "&Não"},         {QMessageBox::Cancel, "&Cancelar"},
                        {QMessageBox::Abort, "&Abortar"},  {QMessageBox::Retry, "&Repetir"},
                        {QMessageBox::Ignore, "&Ignorar"}, {QMessageBox::YesToAll, "&Todos"},
                        {QMessageBox::Help, "A&juda"}};
        for (const auto& e : expected) QCOMPARE(box->button(e.button)->text(), QString::fromUtf8(e.text));
        // The last argument decides both the focused and the default button, so Retry wins here
        // even though it is not the first button in the set.
        QCOMPARE(box->focusWidget(), box->button(QMessageBox::Retry));
        QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Retry));
        // The help context number is kept on the box as a dynamic property named helpContext.
        QCOMPARE(box->property("helpContext").toInt(), 7);
    }

    // Message texts are never read as markup, and the program's CR LF line
    // breaks show as line breaks.
    void TextIsPlain() {
        // The <b> tag must survive as literal characters, and the CR LF pair must become a single
        // LF in the box's text.
        auto box = BuildMessageDialog("Conta <b>1</b>\r\nlinha 2", MessageKind::Warning, QMessageBox::Ok, 0,
                                      QMessageBox::Ok);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), QString("Conta <b>1</b>\nlinha 2"));
    }

    // focusYes picks which button starts focused, and key is what the answerer presses. Enter
    // answers with the focused button, so "Enter on Não" gives false. Esc gives false even when
    // Sim is focused.
    void AskConfirmationAnswersWithTheFocusedButton_data() {
        QTest::addColumn<bool>("focusYes");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter on Sim") << true << int(Qt::Key_Return) << "&Sim" << true;
        QTest::newRow("Enter on Não") << false << int(Qt::Key_Return) << QString::fromUtf8("&Não") << false;
        QTest::newRow("Esc") << true << int(Qt::Key_Escape) << "&Sim" << false;
    }
    void AskConfirmationAnswersWithTheFocusedButton() {
        QFETCH(bool, focusYes);
        QFETCH(int, key);
        QFETCH(QString, focused);
        QFETCH(bool, answer);
        // The interface must exist before the call so that orvel::AskConfirmation reaches a Qt
        // box. The answerer then presses the row's key on that box.
        QtUserInterface ui;
        MessageBoxAnswerer answerer(key);
        QCOMPARE(orvel::AskConfirmation("Excluir a conta?", focusYes), answer);
        // Exactly one box must have been shown, and the focused and default buttons must both be
        // the one focusYes chose.
        QCOMPARE(answerer.seen.size(), size_t(1));
        const auto& box = answerer.seen[0];
        QCOMPARE(box.caption, QString::fromUtf8("Confirmação"));
        QCOMPARE(box.text, QString("Excluir a conta?"));
        QCOMPARE(box.icon, QMessageBox::Question);
        // Only Sim and Não are offered; the order is not checked.
        QCOMPARE(Sorted(box.buttons), Sorted({"&Sim", QString::fromUtf8("&Não")}));
        QCOMPARE(box.focusedButton, focused);
        QCOMPARE(box.defaultButton, focused);
    }

    void NoticesHaveOneOkButton() {
        QtUserInterface ui;
        MessageBoxAnswerer answerer;
        // The format's %s is filled before showing, so the recorded text is the finished sentence.
        orvel::ShowWarningFmt("Conta %s protegida!", "3.1");
        orvel::ShowInformation("Pronto.");
        QCOMPARE(answerer.seen.size(), size_t(2));
        QCOMPARE(answerer.seen[0].caption, QString("Aviso"));
        QCOMPARE(answerer.seen[0].text, QString("Conta 3.1 protegida!"));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
        // Each notice carries a single OK button with no accelerator, whatever its kind.
        QCOMPARE(answerer.seen[0].buttons, QStringList{"OK"});
        QCOMPARE(answerer.seen[1].caption, QString::fromUtf8("Informação"));
        QCOMPARE(answerer.seen[1].icon, QMessageBox::Information);
        QCOMPARE(answerer.seen[1].buttons, QStringList{"OK"});
    }

    void ErrorBox() {
        QtUserInterface ui;
        MessageBoxAnswerer answerer;
        // The app-level ShowErrorBox and orvel::ShowError must both produce the same Critical box
        // captioned Erro with one OK.
        orvel::app::ShowErrorBox("Falhou.");
        orvel::ShowError("Erro ao ler um arquivo");
        QCOMPARE(answerer.seen.size(), size_t(2));
        for (const auto& box : answerer.seen) {
            QCOMPARE(box.caption, QString("Erro"));
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.buttons, QStringList{"OK"});
        }
        QCOMPARE(answerer.seen[1].text, QString("Erro ao ler um arquivo"));
    }

    // The disk prompt: OK goes on, Cancel (or Esc) stops.
    void OkCancelQuestion_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter presses OK") << int(Qt::Key_Return) << true;
        QTest::newRow("Esc cancels") << int(Qt::Key_Escape) << false;
    }
    void OkCancelQuestion() {
        QFETCH(int, key);
        QFETCH(bool, answer);
        QtUserInterface ui;
        // AskOkCancel shows an Information box with OK and Cancelar. OK holds focus, so Enter
        // returns true and Esc returns false.
        MessageBoxAnswerer answerer(key);
        QCOMPARE(orvel::AskOkCancel("Insira o disquete 2."), answer);
        QCOMPARE(answerer.seen.size(), size_t(1));
        QCOMPARE(answerer.seen[0].caption, QString::fromUtf8("Informação"));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Information);
        QCOMPARE(Sorted(answerer.seen[0].buttons), Sorted({"OK", "&Cancelar"}));
        QCOMPARE(answerer.seen[0].focusedButton, QString("OK"));
    }

    // The hourglass nests, ends only what was begun, and gives way to the
    // arrow while a question waits for the person.
    void BusyCursor() {
        QtUserInterface ui;
        {
            // Each BusyCursor pushes the wait cursor when built and pops it when destroyed. When
            // the inner one ends, the outer one's hourglass must remain.
            orvel::BusyCursor outer;
            {
                orvel::BusyCursor inner;
                QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            }
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

            // While the question waits, the box must see the arrow cursor. Once it is answered,
            // the hourglass must be back unchanged.
            MessageBoxAnswerer answerer;
            orvel::AskConfirmation("Continuar?", true);
            QCOMPARE(answerer.seen.at(0).cursor, Qt::ArrowCursor);
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // After both scopes end, no override cursor may remain: every begin was matched by exactly
        // one end.
        QVERIFY(!QApplication::overrideCursor());

        // An end without a matching begin must leave a cursor pushed by someone else in place.
        QApplication::setOverrideCursor(Qt::CrossCursor);
        ui.EndBusyCursor();  // not begun: leaves another owner's cursor alone
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // Pops the test's own cross cursor, so later tests start with an empty cursor stack.
        QApplication::restoreOverrideCursor();
    }

    void InstallsItselfForItsLifetime() {
        {
            QtUserInterface ui;
            // While ui lives, orvel::ui() must return that very object.
            QCOMPARE(&orvel::ui(), static_cast<orvel::UserInterface*>(&ui));
        }
        // Once ui is destroyed, orvel::ui() must return some other interface, never the dead
        // QtUserInterface.
        QVERIFY(dynamic_cast<QtUserInterface*>(&orvel::ui()) == nullptr);
    }
};

// Registers the class with the project's QTest registry. The moc include supplies the Q_OBJECT
// code for a class declared in a .cpp file.
ORVEL_REGISTER_QTEST(MessageDialogsTest);
#include "message_dialogs_test.moc"

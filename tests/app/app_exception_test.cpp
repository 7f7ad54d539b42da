/*
 * Tests how errors become message texts and how they reach the message box. AppExceptionText maps
 * an error's class and message to the text to show, or to nothing when the error stays silent, and
 * HandleAppException shows that text in an "Erro" box with one OK button. Errors thrown in guarded
 * slots, timers and key handlers, and one let out of an unguarded event handler, all end in that
 * box. MessageBoxAnswerer records every box it answers, so the tests count boxes through its seen
 * list.
 */
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "app/app_exception.h"
#include "browse/error_boundary.h"
#include "common/modal_watcher.h"
#include "common/qtest_registry.h"
#include "util/errors.h"

using orvel::testing::MessageBoxAnswerer;

namespace {

// Selects the exception class Throw raises; it crosses the Qt data table as an int.
enum ErrorClass { kPlain, kValidate, kConvert, kAbort, kStd };

[[noreturn]] void Throw(ErrorClass errorClass, const std::string& message) {
    switch (errorClass) {
    case kPlain: throw orvel::Error(message);
    case kValidate: throw orvel::EValidateError(message);
    case kConvert: throw orvel::EConvertError(message);
    case kAbort: throw orvel::EAbort();
    case kStd: throw std::runtime_error(message);
    }
    // Reached only with a value outside the enum, since every case throws.
    throw std::logic_error("unknown error class");
}

// Expected after validation-type messages in AppExceptionText's result; the box tests expect the
// shown text to carry it after a single "\n".
const char* const kHint = "\r\nCorrija ou pressione ESC para cancelar.";

// A widget whose key handler fails, as an editor whose rule refuses a key,
// through the error boundary as every handler of the program does.
class FailingEditor : public QWidget {
protected:
    void keyPressEvent(QKeyEvent*) override {
        // Guarded catches the error and passes it to the handler, so the key press ends in a box
        // instead of leaving the event loop.
        orvel::browse::Guarded(this, [] { throw orvel::Error("Key violation."); });
    }
};

// An object whose event handler lets an error out: what the application
// object catches as the last net. (A plain object and event, so that the
// error passes through no clean-up of Qt's.)
class UnguardedObject : public QObject {
public:
    bool event(QEvent* event) override {
        // Only user events throw; all others go on to QObject's own handling.
        if (event->type() == QEvent::User) throw orvel::Error("Key violation.");
        return QObject::event(event);
    }
};

}  // namespace

class AppExceptionTest : public QObject {
    Q_OBJECT
private slots:
    void Translation_data() {
        QTest::addColumn<int>("errorClass");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        const QString duplicate = QString::fromUtf8(
            "Você está tentando cadastrar um item com um código chave já existente! Informe um novo código ou "
            "abandone a operação.");
        const QString hint = kHint;
        // These cases give no text: a grid index error, an abort, a plain "Abortar" and an empty
        // message.
        QTest::newRow("grid index") << int(kPlain) << "Grid index out of range" << false << "";
        QTest::newRow("silent abort") << int(kAbort) << "" << false << "";
        QTest::newRow("Abortar as a plain error") << int(kPlain) << "Abortar" << false << "";
        QTest::newRow("empty message") << int(kPlain) << "" << false << "";
        // A message that begins with "Key violation" becomes the duplicate-key text, without the
        // hint even for a validation error; the same words later in the message or in lower case
        // leave it unchanged.
        QTest::newRow("key violation") << int(kPlain) << "Key violation." << true << duplicate;
        QTest::newRow("key violation, validation: no hint")
            << int(kValidate) << "Key violation in PlanoContas" << true << duplicate;
        QTest::newRow("key violation not first") << int(kPlain) << "Erro: Key violation" << true
                                                 << "Erro: Key violation";
        QTest::newRow("key violation lower case") << int(kPlain) << "key violation" << true << "key violation";
        // Required-field and invalid-input messages, and date and time conversion errors, are
        // replaced by fixed texts with the hint; an integer conversion error is shown unchanged.
        QTest::newRow("required field") << int(kPlain) << "Field 'Nome' must have a value" << true
                                        << QString::fromUtf8("O campo \"Nome\" precisa ser preenchido.") + hint;
        QTest::newRow("invalid input") << int(kPlain) << "Field 'Nome': Invalid input value" << true
                                       << QString::fromUtf8("Conteúdo inválido!") + hint;
        QTest::newRow("invalid date") << int(kConvert) << "'31/02/24' is not a valid date" << true
                                      << QString::fromUtf8("Data inválida!") + hint;
        QTest::newRow("invalid date and time") << int(kConvert) << "'x' is not a valid date and time" << true
                                               << QString::fromUtf8("Data inválida!") + hint;
        QTest::newRow("invalid time") << int(kConvert) << "'25:61' is not a valid time" << true
                                      << QString::fromUtf8("Hora inválida!") + hint;
        // A validation error keeps its own text and gains the hint; plain and library errors are
        // shown as they are, with no hint.
        QTest::newRow("validation") << int(kValidate) << QString::fromUtf8("Nível inválido!") << true
                                    << QString::fromUtf8("Nível inválido!") + hint;
        QTest::newRow("plain error") << int(kPlain) << "Conta protegida!" << true << "Conta protegida!";
        QTest::newRow("conversion error") << int(kConvert) << "'x1' is not a valid integer value" << true
                                          << "'x1' is not a valid integer value";
        QTest::newRow("library error") << int(kStd) << "disk full" << true << "disk full";
    }
    void Translation() {
        QFETCH(int, errorClass);
        QFETCH(QString, message);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        try {
            // Every class is caught as std::exception, so the translation sees each error only
            // through that base.
            Throw(ErrorClass(errorClass), message.toStdString());
        } catch (const std::exception& e) {
            auto result = orvel::app::AppExceptionText(e);
            // has_value tells whether a box would be shown at all.
            QCOMPARE(result.has_value(), shown);
            if (shown) QCOMPARE(QString::fromStdString(*result), text);
        }
    }

    void HandlerShowsTheErrorBox() {
        MessageBoxAnswerer answerer;
        orvel::app::HandleAppException(nullptr, orvel::EValidateError("Nome não informado!"));
        // EAbort shows no box, so only one box is recorded.
        orvel::app::HandleAppException(nullptr, orvel::EAbort());
        QCOMPARE(answerer.seen.size(), size_t(1));
        QCOMPARE(answerer.seen[0].caption, QString("Erro"));
        QCOMPARE(answerer.seen[0].text,
                 QString::fromUtf8("Nome não informado!\nCorrija ou pressione ESC para cancelar."));
        QCOMPARE(answerer.seen[0].buttons, QStringList{"OK"});
    }

    // Errors raised in a slot, a timer or a key handler reach the handler
    // through the boundary, and the program goes on.
    void ErrorsInEventHandlersReachTheHandler() {
        using orvel::browse::GuardedSlot;
        MessageBoxAnswerer answerer;

        QPushButton button("Gravar");
        // GuardedSlot wraps the lambda, so the exception stops at the boundary and goes to the
        // handler.
        connect(&button, &QPushButton::clicked,
                GuardedSlot(&button, [] { throw orvel::EValidateError("Classificação inválida!"); }));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        // QTRY_COMPARE keeps processing events until the count is reached or the wait times out.
        QTRY_COMPARE(answerer.seen.size(), size_t(1));
        QCOMPARE(answerer.seen[0].caption, QString("Erro"));
        QCOMPARE(answerer.seen[0].text,
                 QString::fromUtf8("Classificação inválida!\nCorrija ou pressione ESC para cancelar."));

        // Even without a context object, the timer's error reaches the handler, and the library
        // message is shown unchanged.
        QTimer::singleShot(0, GuardedSlot(nullptr, [] { throw std::runtime_error("disk full"); }));
        QTRY_COMPARE(answerer.seen.size(), size_t(2));
        QCOMPARE(answerer.seen[1].text, QString("disk full"));

        FailingEditor editor;
        // The editor's "Key violation." error becomes the duplicate-key text.
        QTest::keyClick(&editor, Qt::Key_A);
        QTRY_COMPARE(answerer.seen.size(), size_t(3));
        QVERIFY(answerer.seen[2].text.startsWith(QString::fromUtf8("Você está tentando cadastrar")));
    }

    // A handler that is not guarded still ends in the handler, not in a
    // crash: the application object is the last net.
    void TheApplicationObjectIsTheLastNet() {
        MessageBoxAnswerer answerer;
        UnguardedObject receiver;
        QEvent event(QEvent::User);
        auto* application = static_cast<orvel::app::OrvelApplication*>(qApp);
        // The qualified call runs the application's notify directly; it catches the error, shows
        // the box and returns false.
        QVERIFY(!application->OrvelApplication::notify(&receiver, &event));
        QCOMPARE(answerer.seen.size(), size_t(1));
        QVERIFY(answerer.seen[0].text.startsWith(QString::fromUtf8("Você está tentando cadastrar")));
    }

    // Qt's own buttons and dialogs speak the program's language (when Qt's
    // translations are installed, as the package recommends).
    void QtsOwnButtonsSpeakPortuguese() {
        // Skips when Qt's Brazilian Portuguese base translation file is not installed.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_pt_BR.qm"))
            QSKIP("Qt's translations are not installed");
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        QVERIFY(box.button(QDialogButtonBox::Cancel)->text().contains("Cancelar"));
    }

    void SilentAbortInAnEventHandlerShowsNothing() {
        MessageBoxAnswerer answerer;
        bool after = false;
        // Abort raises the silent abort; the second timer fires later, so the first one has run
        // before the box count is checked.
        QTimer::singleShot(0, orvel::browse::GuardedSlot(nullptr, [] { orvel::Abort(); }));
        QTimer::singleShot(20, [&] { after = true; });
        QTRY_VERIFY(after);
        QCOMPARE(answerer.seen.size(), size_t(0));
    }
};

ORVEL_REGISTER_QTEST(AppExceptionTest);
#include "app_exception_test.moc"

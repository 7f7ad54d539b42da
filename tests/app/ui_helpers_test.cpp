/*
 * Tests the shared form helpers. These cover the colour a control takes when gaining and losing
 * focus, turning pipe-separated file filters into Qt name filters, the file-name prompt, a
 * simulated key press, and date parsing and formatting with a two-digit year window. The
 * file-dialog tests depend on ModalWatcher, which hands each modal widget that opens to a
 * callback. That callback reads the dialog's settings and accepts or rejects it, so PromptFileName
 * returns without a person. The year window is global state set by SetTwoDigitYearWindow, so the
 * date test sets it before each parse and leaves it at 50.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/app_exception.h"
#include "app/ui_helpers.h"
#include "common/temp_folder.h"
#include "common/modal_watcher.h"
#include "common/qtest_registry.h"
#include "util/errors.h"

using namespace orvel::app;

namespace {

// These are the control kinds SetFocusColour is tried on. MakeControl builds one of each, with a
// read-only line edit and a group box for the radio group row.
enum Control { kEdit, kReadOnlyEdit, kMemo, kCheckBox, kButton, kRadioGroup };

std::unique_ptr<QWidget> MakeControl(Control control) {
    switch (control) {
    case kEdit: return std::make_unique<QLineEdit>();
    case kReadOnlyEdit: {
        auto edit = std::make_unique<QLineEdit>();
        edit->setReadOnly(true);
        return edit;
    }
    case kMemo: return std::make_unique<QPlainTextEdit>();
    case kCheckBox: return std::make_unique<QCheckBox>("Analítica");
    case kButton: return std::make_unique<QPushButton>("OK");
    case kRadioGroup: return std::make_unique<QGroupBox>("Natureza");
    }
    // This is reached only for a value outside the enum.
    return nullptr;
}

// Window reads the palette's Base role, to which editable controls return. ButtonFace reads the
// Button role, taken by controls that are not editable text.
QColor Window(const QWidget* w) { return QApplication::palette(w).color(QPalette::Base); }
QColor ButtonFace(const QWidget* w) { return QApplication::palette(w).color(QPalette::Button); }

}  // namespace

class UiHelpersTest : public QObject {
    Q_OBJECT
private slots:
    // Mode 1 is the losing-focus call, and buttonFace names the colour the control must return to.
    // A line edit ignores the readOnly argument and goes back to the window colour, while a
    // read-only edit takes the button face from its own state. A memo follows the argument. Check
    // boxes, buttons and groups take the button face. Mode 2 gives the window colour even for a
    // check box.
    void FocusColour_data() {
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("buttonFace");  // else the window colour
        QTest::newRow("edit, losing focus") << int(kEdit) << 1 << false << false;
        QTest::newRow("edit, argument ignored") << int(kEdit) << 1 << true << false;
        QTest::newRow("read-only edit") << int(kReadOnlyEdit) << 1 << false << true;
        QTest::newRow("memo, argument read-only") << int(kMemo) << 1 << true << true;
        QTest::newRow("memo, argument editable") << int(kMemo) << 1 << false << false;
        QTest::newRow("check box") << int(kCheckBox) << 1 << false << true;
        QTest::newRow("push button") << int(kButton) << 1 << false << true;
        QTest::newRow("radio group") << int(kRadioGroup) << 1 << false << true;
        QTest::newRow("other mode") << int(kCheckBox) << 2 << true << false;
    }
    void FocusColour() {
        QFETCH(int, control);
        QFETCH(int, mode);
        QFETCH(bool, readOnly);
        QFETCH(bool, buttonFace);
        auto widget = MakeControl(Control(control));
        // Every row gains focus first, so the second call is seen to move the colour away from
        // kFocusColour.
        SetFocusColour(widget.get(), kGainingFocus, kFocusColour, false);
        QCOMPARE(ControlColour(widget.get()), kFocusColour);
        SetFocusColour(widget.get(), mode, kFocusColour, readOnly);
        QCOMPARE(ControlColour(widget.get()), buttonFace ? ButtonFace(widget.get()) : Window(widget.get()));
    }

    // Gaining focus with the window colour is ignored, so the control keeps the focus colour it
    // already had.
    void GainingFocusWithTheWindowColourChangesNothing() {
        QLineEdit edit;
        SetFocusColour(&edit, kGainingFocus, kFocusColour, false);
        SetFocusColour(&edit, kGainingFocus, Window(&edit), false);
        QCOMPARE(ControlColour(&edit), kFocusColour);
    }

    void NameFilters() {
        // 'Arquivos texto (*.txt;*.csv)|*.txt;*.csv' yields 'Arquivos texto (*.txt *.csv)'.
        // Semicolons become spaces, *.* becomes *, and the pattern list appears once. An empty
        // string gives no filters at all.
        QCOMPARE(QtNameFilters("Arquivos texto (*.txt;*.csv)|*.txt;*.csv|Todos os arquivos (*.*)|*.*"),
                 QStringList({"Arquivos texto (*.txt *.csv)", "Todos os arquivos (*)"}));
        QCOMPARE(QtNameFilters("Todos os arquivos|*.*"), QStringList{"Todos os arquivos (*)"});
        QCOMPARE(QtNameFilters(""), QStringList{});
    }

    void PromptFileNameShowsTheSettingsAndReturnsTheChoice() {
        orvel::testing::TempFolder folder;
        const QString dir = QString::fromStdString(folder.path().string());
        // An existing contas.txt lets the test show that choosing it asks no overwrite question.
        orvel::testing::WriteTextFile(folder / "contas.txt", "existe\n");
        QString title, directory, nameFilter, suffix;
        bool confirmsOverwrite = true;
        // Runs when the dialog opens modally. It records the dialog's settings, then types contas
        // without a suffix and accepts.
        orvel::testing::ModalWatcher watcher([&](QWidget* modal) {
            auto dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) return;
            title = dialog->windowTitle();
            directory = dialog->directory().absolutePath();
            nameFilter = dialog->selectedNameFilter();
            suffix = dialog->defaultSuffix();
            confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            dialog->selectFile("contas");
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as its Save button
        });
        QString fileName;
        // The filter index counts from 1, so 2 selects the second pair, Arquivos texto. The last
        // argument is the extension the dialog adds.
        QVERIFY(PromptFileName(fileName, "Importar arquivo", dir, "txt",
                               "Todos os arquivos|*.*|Arquivos texto|*.txt", 2));
        QCOMPARE(title, QString("Importar arquivo"));
        QCOMPARE(directory, dir);
        QCOMPARE(nameFilter, QString("Arquivos texto (*.txt)"));
        QCOMPARE(suffix, QString("txt"));
        QVERIFY(!confirmsOverwrite);  // an existing file is picked without a question
        // The default suffix is appended to the typed name, and the result is an absolute path
        // inside the chosen folder.
        QCOMPARE(fileName, dir + "/contas.txt");
    }

    // On cancel the prompt returns false and leaves the caller's fileName as it was, even when
    // OverwritePrompt is asked for.
    void PromptFileNameCancelled() {
        orvel::testing::ModalWatcher watcher([](QWidget* modal) {
            if (auto dialog = qobject_cast<QFileDialog*>(modal)) dialog->reject();
        });
        QString fileName = "anterior.txt";
        QVERIFY(!PromptFileName(fileName, "Exportar", QDir::tempPath(), "txt", "Todos os arquivos|*.*", 1,
                                PromptOption::OverwritePrompt));
        QCOMPARE(fileName, QString("anterior.txt"));
    }

    void SendKeyPressMovesTheFocusLikeTab() {
        QWidget window;
        auto layout = new QVBoxLayout(&window);
        auto first = new QLineEdit(&window);
        auto second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        // The window must be active before focus is set, or the focus change and the key would not
        // reach the edit.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QCOMPARE(QApplication::focusWidget(), first);
        // The Tab must move focus to the next edit and type nothing into the first one.
        SendKeyPress(Qt::Key_Tab);
        // The check retries because the key can be delivered through the event loop after
        // SendKeyPress returns.
        QTRY_COMPARE(QApplication::focusWidget(), second);
        QCOMPARE(first->text(), QString());
    }

    // A two-digit year lands in the hundred years starting at currentYear - window. With window 50
    // in 2025 that is 1975..2074, so 75 gives 1975 and 74 gives 2074. Window 10 gives 2015..2114,
    // so 5 gives 2105. A window of 0, or a negative one, keeps the current century. A year above
    // two digits is returned as is.
    void TwoDigitYears_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("currentYear");
        QTest::addColumn<int>("full");
        QTest::newRow("window 50, later part") << 30 << 50 << 2025 << 2030;
        QTest::newRow("window 50, first year") << 75 << 50 << 2025 << 1975;
        QTest::newRow("window 50, last year") << 74 << 50 << 2025 << 2074;
        QTest::newRow("window 0, current century") << 99 << 0 << 2025 << 2099;
        QTest::newRow("window 0, year 0") << 0 << 0 << 2025 << 2000;
        QTest::newRow("window 10, next century") << 5 << 10 << 2025 << 2105;
        QTest::newRow("negative window as 0") << 80 << -5 << 2025 << 2080;
        QTest::newRow("full year stays") << 1999 << 50 << 2025 << 1999;
    }
    void TwoDigitYears() {
        QFETCH(int, year);
        QFETCH(int, window);
        QFETCH(int, currentYear);
        QFETCH(int, full);
        QCOMPARE(ExpandTwoDigitYear(year, window, currentYear), full);
    }

    void DatesTypedByThePerson() {
        // thisYear keeps the expectations right in whatever year the test runs.
        const int thisYear = QDate::currentDate().year();
        SetTwoDigitYearWindow(50);
        QCOMPARE(StrToDate("05/03/30"), QDate(ExpandTwoDigitYear(30, 50, thisYear), 3, 5));
        SetTwoDigitYearWindow(0);
        // One-digit day and month are accepted as well.
        QCOMPARE(StrToDate("5/3/30"), QDate(thisYear / 100 * 100 + 30, 3, 5));
        QCOMPARE(StrToDate(" 05/03/0030 "), QDate(30, 3, 5));  // four digits: no window
        SetTwoDigitYearWindow(50);
        // Formatting writes a two-digit day and month and only the last two digits of the year.
        QCOMPARE(DateToStr(QDate(2024, 3, 5)), QString("05/03/24"));

        // Each text must throw: an impossible day, letters, an empty string, a missing year, month
        // 13 and a five-digit year.
        for (const char* text : {"31/02/24", "abc", "", "1/2", "01/13/2024", "1/1/12345"}) {
            try {
                StrToDate(text);
                QFAIL(text);
            } catch (const orvel::EConvertError& e) {
                QCOMPARE(QString::fromStdString(e.what()), QString("'%1' is not a valid date").arg(text));
                QCOMPARE(QString::fromStdString(*AppExceptionText(e)),
                         QString::fromUtf8("Data inválida!\r\nCorrija ou pressione ESC para cancelar."));
            }
        }
    }
};

ORVEL_REGISTER_QTEST(UiHelpersTest);
#include "ui_helpers_test.moc"

// The main window's start-up, company opening and shut-down, as a person
// meets them: which company opens, what the chooser shows, which messages
// appear, and what the next start finds.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "app/dlg_empresa.h"
#include "app/form_principal.h"
#include "app/ui_helpers.h"
#include "common/modal_watcher.h"
#include "common/qtest_registry.h"
#include "common/shell_fixture.h"
#include "store/company_settings.h"
#include "util/errors.h"
#include "util/version.h"

using orvel::app::TFormPrincipal;
using orvel::testing::ChooserAnswer;
using orvel::testing::MessageBoxAnswerer;
using orvel::testing::ModalWatcher;
using orvel::testing::ShellFixture;

namespace {

// Shorthand for building QStrings from the accented literals these tests compare against.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Reads the current chart record's code as an integer and prints it as text, so it compares with
// strings such as "30".
QString CurrentChartCode(TFormPrincipal& window) {
    return QString::number(window.store.tblPlanoCodigo->AsInteger());
}

}  // namespace

class FormPrincipalTest : public QObject {
    Q_OBJECT
private slots:
    // Each row leaves nothing to list. In "long", the only folder has a name longer than a company
    // code, so the list skips it.
    void NothingToOpenEndsTheProgram_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no Dados folder") << "missing";
        QTest::newRow("empty Dados folder") << "empty";
        QTest::newRow("only folder names too long for a code") << "long";
    }
    void NothingToOpenEndsTheProgram() {
        QFETCH(QString, situation);
        ShellFixture machine;
        // Only the "missing" row deletes the machine's Dados folder. The "empty" row keeps the
        // folder but adds no company.
        if (situation == "missing") std::filesystem::remove_all(machine.folder / "Dados");
        if (situation == "long") machine.AddCompany("NOMELONGO9", "Longa");
        ChooserAnswer chooser;
        auto window = machine.NewWindow();
        // False from Start means the program ends. The chooser is never shown, and exactly one
        // warning, with this text, is recorded.
        QVERIFY(!window->Start());
        QCOMPARE(chooser.shown, 0);
        QCOMPARE(machine.ui.Calls("warning:"),
                 std::vector<std::string>{"warning: Não há arquivos disponíveis para exibição!"});
    }

    // One company opens without the chooser, whatever the saved and the
    // command-line codes say, and "Abrir..." is off.
    void OneCompanyOpensWithoutTheChooser() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        // The saved code B and the command-line code C both name companies that do not exist, and
        // A still opens.
        machine.WriteIni("Iniciar", "Codigo", "B");
        ChooserAnswer chooser;
        auto window = machine.NewWindow();
        QVERIFY(window->Start("C"));
        QCOMPARE(chooser.shown, 0);
        QCOMPARE(window->CompanyCode(), QString("A"));
        QCOMPARE(window->StatusPanelText(0), QString("A - Alpha"));
        // A company added without an account list has five chart records. Compare the one-account
        // company B in OpenCommandChoosesAnotherCompany.
        QCOMPARE(window->store.tblPlano.RecordCount(), 5);
        QVERIFY(!window->actAbrir->isEnabled());
        // The empty mask has twelve groups (0.0.0.0.0.9.00.0.0.0.00.0000), which matches MaxLevel
        // 12. All three classification structures get the same mask.
        QCOMPARE(window->MaxLevel, 12);
        for (const orvel::TLXAccountStructure* structure :
             {&window->BeforeEditClassification, &window->CurrentClassification, &window->BranchClassification})
            QCOMPARE(structure->EmptyMask(), std::string("0.0.0.0.0.9.00.0.0.0.00.0000"));
        QCOMPARE(window->windowTitle(),
                 Utf8("Orvel VURAREZEV (versão %1)").arg(QString::fromStdString(orvel::GetVersionText(""))));
        QCOMPARE(window->actSair->toolTip(), Utf8("Encerra o sistema Orvel"));
        QCOMPARE(window->actSair->statusTip(), Utf8("Encerra o sistema Orvel"));
        QVERIFY(machine.ui.Calls("warning:").empty());
    }

    void StartUpPreparesThePagesAndCommands() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        auto window = machine.NewWindow();
        // The spies are attached before Start, so each signal emitted during start-up is counted.
        // Each must come exactly once.
        QSignalSpy levelMenus(window.get(), &TFormPrincipal::LevelMenusRequested);
        QSignalSpy transient(window.get(), &TFormPrincipal::TransientStateReset);
        QSignalSpy pages(window.get(), &TFormPrincipal::RecordPagesPrepared);
        QVERIFY(window->Start());
        QCOMPARE(levelMenus.count(), 1);
        QCOMPARE(transient.count(), 1);
        QCOMPARE(pages.count(), 1);
        QTabWidget* pgc = window->pgcBottom;
        QStringList shown;
        // Only visible tabs are collected, so pages hidden for this company are left out of the
        // list.
        for (int i = 0; i < pgc->count(); ++i)
            if (pgc->isTabVisible(i)) shown << pgc->tabText(i);
        QCOMPARE(shown, (QStringList{"Cadastro", "ANS", "Dodoza Brasil", "Vurarezev"}));
        QVERIFY(window->store.tblAuxiliar.Active());  // the annotations, for the page when it is shown
        QVERIFY(window->actPermitirAlterarAns->isVisible());
        QVERIFY(window->actAnsLimparComentarios->isVisible());
        QVERIFY(!window->actAnsLimparComentarios->isEnabled());  // waits for the ANS switch
        // "Importar..." is hidden in the menus as well, as MenusHoldEveryCommandInItsPlace shows.
        QVERIFY(!window->actImportar->isVisible());
    }

    // Several companies: the chooser opens on the command-line code, else on
    // the saved one, else (or when the code is not listed) on the first.
    void ChooserOpensOnTheStartCode_data() {
        // The companies are added in the order C, A, B, yet every fallback row expects A, so the
        // chooser's "first" is the lowest code, not the first one added.
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("shown");
        QTest::newRow("saved code") << "B" << "" << "B";
        QTest::newRow("command line wins") << "B" << "C" << "C";
        // A command-line code that is not listed falls back to the first company, not to the saved
        // B.
        QTest::newRow("command-line code not listed") << "B" << "Z" << "A";
        QTest::newRow("saved code not listed") << "Z" << "" << "A";
        QTest::newRow("no code") << "" << "" << "A";
    }
    void ChooserOpensOnTheStartCode() {
        QFETCH(QString, saved);
        QFETCH(QString, commandLine);
        QFETCH(QString, shown);
        ShellFixture machine;
        machine.AddCompany("C", "Gama");
        machine.AddCompany("A", "Alpha");
        machine.AddCompany("B", "Beta");
        machine.WriteIni("Iniciar", "Codigo", saved.toStdString());
        ChooserAnswer chooser;
        auto window = machine.NewWindow();
        QVERIFY(window->Start(commandLine));
        // With more than one company the chooser appears exactly once, on the expected code, and
        // "Abrir..." stays enabled afterwards.
        QCOMPARE(chooser.shown, 1);
        QCOMPARE(chooser.shownCode, shown);
        QCOMPARE(window->CompanyCode(), shown);
        QVERIFY(window->actAbrir->isEnabled());
        QVERIFY(window->store.tblPlano.Active());
    }

    void CancellingTheChooserEndsTheProgramSilently() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        machine.AddCompany("B", "Beta");
        // This chooser answers with a cancel. Start returns false with no message box and no
        // warning, and no chart is ever opened.
        ChooserAnswer chooser(false);
        MessageBoxAnswerer boxes;
        auto window = machine.NewWindow();
        QVERIFY(!window->Start());
        QCOMPARE(chooser.shown, 1);
        QCOMPARE(boxes.seen.size(), size_t(0));
        QVERIFY(machine.ui.Calls("warning:").empty());
        QVERIFY(!window->store.tblPlano.Active());
    }

    // The program no longer vanishes without a word when the chosen company
    // cannot be opened: the error and its cause are shown before it ends.
    void FailingChosenCompanyIsShownBeforeTheEnd() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        // The saved code makes the broken company B the chooser's default, and the default
        // ChooserAnswer accepts it.
        machine.AddBrokenCompany("B");
        machine.WriteIni("Iniciar", "Codigo", "B");
        ChooserAnswer chooser;
        MessageBoxAnswerer boxes;
        auto window = machine.NewWindow();
        QVERIFY(!window->Start());
        QCOMPARE(boxes.seen.size(), size_t(1));
        QCOMPARE(boxes.seen[0].caption, QString("Erro"));
        const QString text = boxes.seen[0].text;
        const QString first = Utf8("Houve um erro na inicialização da empresa \"B\"!\n");
        // The fixed first line must be followed by more text, which holds the cause of the
        // failure.
        QVERIFY2(text.startsWith(first) && text.size() > first.size(), qPrintable(text));
    }

    // The only company failing leaves the window open without a chart.
    void FailingOnlyCompanyLeavesTheWindowWithoutAChart() {
        // With one company there is no chooser. Its failure is shown in a box, yet Start returns
        // true and the window stays.
        ShellFixture machine;
        machine.AddBrokenCompany("B");
        MessageBoxAnswerer boxes;
        auto window = machine.NewWindow();
        QSignalSpy levelMenus(window.get(), &TFormPrincipal::LevelMenusRequested);
        QVERIFY(window->Start());
        QCOMPARE(boxes.seen.size(), size_t(1));
        QCOMPARE(boxes.seen[0].caption, QString("Erro"));
        QVERIFY(!boxes.seen[0].text.isEmpty());
        QVERIFY(!window->store.tblPlano.Active());
        QCOMPARE(window->CompanyCode(), QString());
        QCOMPARE(window->StatusPanelText(0), Utf8("[Nenhuma empresa aberta]"));
        // No chart means the level menus are never requested.
        QCOMPARE(levelMenus.count(), 0);
    }

    // "Abrir..." works on the company list itself: after a cancel the list
    // stays where the person left it while the open chart stays open; a
    // choice opens the other company.
    void OpenCommandChoosesAnotherCompany() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        // B's chart holds a single account, code "1", named "ATIVO".
        machine.AddCompany("B", "Beta", {{"1", "ATIVO"}});
        machine.WriteIni("Iniciar", "Codigo", "A");
        auto window = machine.NewWindow();
        {
            ChooserAnswer chooser;
            QVERIFY(window->Start());
        }
        QCOMPARE(window->CompanyCode(), QString("A"));
        {
            // This cancel leaves the company table's current record on B, as checked below, while
            // A's chart and code stay as they were.
            ChooserAnswer chooser(false, 1);
            MessageBoxAnswerer boxes;
            // The silent abort, which the application's handler keeps quiet.
            window->actAbrir->trigger();
            QCOMPARE(chooser.shown, 1);
            QCOMPARE(chooser.shownCode, QString("A"));
            QCOMPARE(boxes.seen.size(), size_t(0));
        }
        QCOMPARE(window->CompanyCode(), QString("A"));
        QCOMPARE(window->store.tblPlano.RecordCount(), 5);
        QCOMPARE(QString::fromStdString(window->store.tblEmpresa.FieldByName("Codigo")->AsString()), QString("B"));
        {
            ChooserAnswer chooser(true, 1);
            window->actAbrir->trigger();
        }
        QCOMPARE(window->CompanyCode(), QString("B"));
        QCOMPARE(window->StatusPanelText(0), QString("B - Beta"));
        // B's chart has its one account, which shows that the switch really reloaded the chart.
        QCOMPARE(window->store.tblPlano.RecordCount(), 1);
    }

    // A switch that fails leaves no company open, and says so: choosing the
    // previous company again opens it again.
    void FailedSwitchLeavesNoCompanyOpen() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        machine.AddBrokenCompany("B");
        machine.WriteIni("Iniciar", "Codigo", "A");
        auto window = machine.NewWindow();
        {
            ChooserAnswer chooser;
            QVERIFY(window->Start());
        }
        {
            ChooserAnswer chooser;
            try {
                // A failed open throws CompanyOpenError, whose what() is the first line of the
                // start-up error message. If the call returns normally, the test fails.
                window->ChooseAndOpenCompany("B");
                QFAIL("the broken company opened");
            } catch (const orvel::app::CompanyOpenError& error) {
                QCOMPARE(QString::fromUtf8(error.what()), Utf8("Houve um erro na inicialização da empresa \"B\"!"));
            }
        }
        // The failed switch has already closed A, so no company is open and the status panel says
        // so.
        QCOMPARE(window->CompanyCode(), QString());
        QCOMPARE(window->StatusPanelText(0), Utf8("[Nenhuma empresa aberta]"));
        {
            ChooserAnswer chooser;
            // Choosing A again opens it normally, so the failed attempt left no state behind that
            // blocks a later open.
            window->ChooseAndOpenCompany("A");
        }
        QCOMPARE(window->CompanyCode(), QString("A"));
        QVERIFY(window->store.tblPlano.Active());
    }

    // Closing the window or switching companies during an edit asks what
    // becomes of it: Sim posts it and goes on, Não drops it and goes on,
    // Cancelar keeps the edit and the window (or the company).
    void PendingEditIsConfirmedDroppedOrKept_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("switching");  // "Abrir..." rather than closing
        QTest::addColumn<QString>("name");    // the account's name afterwards
        QTest::addColumn<bool>("goesOn");
        // The same three answers are built once for closing and once for "Abrir...", with row
        // names such as "close: Sim".
        for (bool switching : {false, true}) {
            const char* what = switching ? "Abrir: " : "close: ";
            // The expected name shows the outcome. Sim posts "NOVO NOME". Não drops it, so "ATIVO"
            // returns. Cancelar keeps the unposted "NOVO NOME" in the edit buffer. The answer
            // keeps the "&" mnemonic because QAbstractButton::text() returns it.
            QTest::addRow("%sSim", what) << "&Sim" << switching << "NOVO NOME" << true;
            QTest::addRow("%sNão", what) << Utf8("&Não") << switching << "ATIVO" << true;
            QTest::addRow("%sCancelar", what) << "&Cancelar" << switching << "NOVO NOME" << false;
        }
    }
    void PendingEditIsConfirmedDroppedOrKept() {
        QFETCH(QString, answer);
        QFETCH(bool, switching);
        QFETCH(QString, name);
        QFETCH(bool, goesOn);
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        machine.AddCompany("B", "Beta");
        machine.WriteIni("Iniciar", "Codigo", "A");
        auto window = machine.NewWindow();
        {
            ChooserAnswer chooser;
            QVERIFY(window->Start());
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        orvel::store::DataSet& chart = window->store.tblPlano;
        chart.First();
        chart.Edit();
        window->store.tblPlanoNome->SetAsString("NOVO NOME");

        QStringList asked;
        // The watcher is called for modal widgets. Only message boxes are recorded, and only the
        // button whose text equals the row's answer is clicked.
        ModalWatcher watcher([&](QWidget* modal) {
            auto box = qobject_cast<QMessageBox*>(modal);
            if (!box) return;
            asked << box->text();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer) button->click();
        });
        // This chooser picks the company at index 1, B. It is reached only when a switch goes on.
        ChooserAnswer chooser(true, 1);
        bool closed = false;
        if (switching) {
            window->actAbrir->trigger();
        } else {
            closed = window->close();
        }
        QCOMPARE(asked, QStringList{Utf8("Confirmar as alterações?")});
        // The chooser appears only when switching and the answer lets the switch go on. close()
        // succeeds only when closing was not cancelled.
        QCOMPARE(chooser.shown, switching && goesOn ? 1 : 0);
        QCOMPARE(closed, !switching && goesOn);
        QCOMPARE(window->CompanyCode(), QString(switching && goesOn ? "B" : "A"));
        if (goesOn) {
            // After a switch to B, A is reopened so the first account's stored name can be read
            // back.
            if (switching) window->OpenCompany("A");
            QVERIFY(!chart.Editing());
            chart.First();
        } else {
            // Cancelar leaves the chart still in Edit with its change pending.
            QCOMPARE(chart.State(), orvel::store::DataSetState::Edit);
        }
        QCOMPARE(QString::fromStdString(window->store.tblPlanoNome->AsString()), name);
        // The kept edit is dropped before the window goes out of scope.
        if (chart.Editing()) chart.Cancel();
    }

    void ResizingLaysOutThePanelAndTheNameColumn() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        auto window = machine.NewWindow();
        QVERIFY(window->Start());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->resize(800, 500);
        // QTRY waits for the resize to be laid out. At a width of 800 the first status panel takes
        // 530 pixels, and the name column fills what the first column and 92 pixels leave.
        QTRY_COMPARE(window->findChild<QLabel*>("stbTopPanel0")->width(), 530);
        QCOMPARE(window->grdPlano->columnWidth(3), 800 - window->grdPlano->columnWidth(0) - 92);
    }

    // "Conteúdo da ajuda" is there when the help file is beside the program.
    void HelpCommandFollowsTheHelpFile() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        // The help file sits in the program data folder. It is removed first, so the first window
        // starts without it.
        const std::filesystem::path help = orvel::store::ProgramDataFolder() + "Orvel.hlp";
        std::filesystem::remove(help);
        {
            auto window = machine.NewWindow();
            QVERIFY(window->Start());
            // Without the file the item is disabled, but its Ctrl+F1 shortcut is still set.
            QVERIFY(!window->mnuConteudoAjuda->isEnabled());
            QCOMPARE(window->mnuConteudoAjuda->shortcut(), QKeySequence("Ctrl+F1"));
        }
        orvel::testing::WriteTextFile(help, "ajuda");
        auto window = machine.NewWindow();
        QVERIFY(window->Start());
        QVERIFY(window->mnuConteudoAjuda->isEnabled());
        QCOMPARE(window->HelpFile(), QString::fromStdString(help.string()));
        std::filesystem::remove(help);
    }

    // Opening the code that is already open emits no CompanyChanged. CloseCompany emits it once
    // and resets MaxLevel to 0.
    void OpeningTheOpenCompanyDoesNothing() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        auto window = machine.NewWindow();
        QVERIFY(window->Start());
        QSignalSpy changed(window.get(), &TFormPrincipal::CompanyChanged);
        window->OpenCompany("A");
        QCOMPARE(changed.count(), 0);
        window->CloseCompany();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!window->store.tblPlano.Active());
        QCOMPARE(window->StatusPanelText(0), Utf8("[Nenhuma empresa aberta]"));
        QCOMPARE(window->MaxLevel, 0);
    }

    // A company folder that the list does not hold (its name is longer than
    // a code) is named as not registered.
    void UnlistedCompanyIsNamedAsNotRegistered() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        // The long name cannot be a code, so the company list lacks it, yet its folder still opens
        // by name.
        machine.AddCompany("NOMELONGO9", "Longa");
        auto window = machine.NewWindow();
        QVERIFY(window->Start());
        window->OpenCompany("NOMELONGO9");
        QCOMPARE(window->StatusPanelText(0), Utf8("NOMELONGO9 - Empresa não cadastrada"));
    }

    // What the person leaves is what the next start shows: the company, the
    // account and the height of the pages.
    void NextStartComesBackWhereTheLastEnded() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        machine.AddCompany("B", "Beta");
        int pageHeight = 0;
        {
            auto window = machine.NewWindow();
            // Index 1 in the list is B. MoveTo(2) then selects the third chart record, whose code
            // is 30.
            ChooserAnswer chooser(true, 1);
            QVERIFY(window->Start());
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            window->store.tblPlano.MoveTo(2);
            const int total = window->Splitter1->height();
            // The bottom pages get 200 pixels. Their resulting height is what must be saved.
            window->Splitter1->setSizes({total - 200, 200});
            pageHeight = window->pgcBottom->height();
        }
        // The window was destroyed when the block ended, and these values are read back only after
        // that.
        QCOMPARE(machine.ReadIni("Iniciar", "Codigo"), std::string("B"));
        QCOMPARE(machine.ReadIni("FormPrincipal", "IniciarEm"), std::string("30"));
        QCOMPARE(machine.ReadIni("FormPrincipal", "pgcBottomHeight"), std::to_string(pageHeight));

        auto window = machine.NewWindow();
        ChooserAnswer chooser;
        QVERIFY(window->Start());
        QCOMPARE(chooser.shownCode, QString("B"));
        // The next start offers B in the chooser and opens on account 30.
        QCOMPARE(CurrentChartCode(*window), QString("30"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->pgcBottom->height(), pageHeight);
    }

    void StartAccountThatIsGoneOpensOnTheFirst() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        // A start account that no longer exists opens on the first account in classification
        // order, code 10.
        machine.WriteIni("FormPrincipal", "IniciarEm", "999");
        auto window = machine.NewWindow();
        QVERIFY(window->Start());
        QCOMPARE(CurrentChartCode(*window), QString("10"));
        QCOMPARE(QString::fromStdString(window->store.tblPlano.IndexName()), Utf8("por Classificação"));
    }

    // A program that ended at start-up leaves the settings as they were.
    void EndedStartUpSavesNothing() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        machine.AddCompany("B", "Beta");
        machine.WriteIni("Iniciar", "Codigo", "A");
        {
            // A cancel at start-up writes neither the company code nor the start account.
            ChooserAnswer chooser(false, 1);
            auto window = machine.NewWindow();
            QVERIFY(!window->Start());
        }
        QCOMPARE(machine.ReadIni("Iniciar", "Codigo"), std::string("A"));
        QCOMPARE(machine.ReadIni("FormPrincipal", "IniciarEm"), std::string());
    }

    // Enter moves on like Tab, except in a memo, where it breaks the line.
    void EnterActsAsTab() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        auto window = machine.NewWindow();
        QVERIFY(window->Start());
        // The editors are children of the window, so its key handling applies to them. Their
        // geometry is stacked so they lie one after another in focus order.
        auto first = new QLineEdit(window->tabCadastro);
        auto second = new QLineEdit(window->tabCadastro);
        auto memo = new QPlainTextEdit(window->tabCadastro);
        first->setGeometry(0, 0, 80, 20);
        second->setGeometry(0, 25, 80, 20);
        memo->setGeometry(0, 50, 80, 40);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        first->setFocus();
        // QTRY waits for the focus move that Return triggers in a line edit.
        QTest::keyClick(first, Qt::Key_Return);
        QTRY_VERIFY(second->hasFocus());
        memo->setFocus();
        QTest::keyClicks(memo, "a");
        // In a plain-text edit, Return inserts a line break and focus stays on the editor.
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "b");
        QCOMPARE(memo->toPlainText(), QString("a\nb"));
        QVERIFY(memo->hasFocus());
    }

    // An editor does not keep a command's key for itself (Ctrl+Backspace
    // cancels rather than deleting a word), and the keypad's Enter confirms
    // like the main one.
    void CommandKeysComeBeforeTheEditors() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        auto window = machine.NewWindow();
        QVERIFY(window->Start());
        auto editor = new QLineEdit("ab cd", window->tabCadastro);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        editor->setFocus();
        // The cursor is at the end, where Ctrl+Backspace would normally delete the word "cd".
        editor->end(false);
        orvel::store::DataSet& chart = window->store.tblPlano;
        chart.Edit();
        QCoreApplication::processEvents();
        // The window's Ctrl+Backspace shortcut for Cancelar wins over the editor: the chart
        // returns to Browse and the text is untouched.
        QTest::keyClick(editor, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(chart.State(), orvel::store::DataSetState::Browse);
        QCOMPARE(editor->text(), QString("ab cd"));
        chart.Edit();
        QCoreApplication::processEvents();
        // The keypad Enter with Ctrl matches the Ctrl+Enter shortcut of Confirmar, which posts the
        // edit.
        QTest::keyClick(editor, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(chart.State(), orvel::store::DataSetState::Browse);
    }

    // No company is opened, so the menus are checked as the window builds them. "|" marks a
    // separator and " (hidden)" marks an item that is not visible.
    void MenusHoldEveryCommandInItsPlace() {
        ShellFixture machine;
        auto window = machine.NewWindow();
        auto describe = [](QMenu* menu) {
            QStringList items;
            for (QAction* action : menu->actions())
                items << (action->isSeparator() ? QString("|")
                                                : action->text() + (action->isVisible() ? "" : " (hidden)"));
            return items.join(", ");
        };
        QStringList titles;
        for (QAction* menu : window->mnuMaster->actions())
            titles << menu->text() + (menu->isVisible() ? "" : " (hidden)");
        QCOMPARE(titles, (QStringList{"&Arquivo", "E&xibir", "&Registro", Utf8("&Manutenção (hidden)"),
                                      Utf8("&Utilitários"), "Ajuda"}));
        QCOMPARE(describe(window->mnuArquivo),
                 Utf8("Abrir..., |, &Ordenar, Filtrar por Nível, Filtrar Nível, Limpar Filtro por Nível, Filtrar por "
                      "Classificação, Exibir Contas Ocultas, |, &Imprimir..., |, Importar... (hidden), Importar da "
                      "Empresa..., E&xportar..., |, Permitir alterar/excluir ANS (hidden), Preencher Sintéticas "
                      "Inexistentes, |, &Sair"));
        QCOMPARE(describe(window->mnuExibir), Utf8("Painel das Sintéticas, Quantidade de Sinteticas"));
        QCOMPARE(describe(window->mnuRegistro),
                 Utf8("&Localizar..., Localizar especial..., Localizar Sintética, |, &Primeiro, &Anterior, &Seguinte, "
                      "&Último, |, &Incluir, A&lterar, Ocultar, Excluir definitivamente, Limpar comentários da ANS "
                      "(hidden), |, &Confirmar, Ca&ncelar"));
        QCOMPARE(describe(window->mnuUtilitarios),
                 Utf8("Gerar Back-up..., Restaurar Back-up..., |, Ajustar Sintéticas..., Comparar com Plano Padrão..."));
        QCOMPARE(describe(window->mnuAjuda), Utf8("Conteúdo da ajuda, |, Sobre..."));
        QCOMPARE(describe(window->mnuOrdenar),
                 Utf8("por &Classificação, por &Nome, por Nome do &último nível (hidden)"));
        QCOMPARE(describe(window->popOrdenar),
                 Utf8("por Classi&ficação, por &Nome, por Nome do &último nível (hidden)"));
        QCOMPARE(describe(window->popPlano),
                 Utf8("Localizar Sintética, |, Filtrar Nível, Limpar Filtro por Nível, Filtrar por Classificação, |, "
                      "&Incluir, A&lterar, Ocultar, Excluir definitivamente"));
        // The sintéticas menu holds only an "<Auto>" item while no company is open.
        QCOMPARE(describe(window->mnuSinteticas), QString("<Auto>"));
        // Ordenar and Filtrar Nível open their submenus through the action's own menu.
        QCOMPARE(window->actOrdenar->menu<QMenu*>(), window->mnuOrdenar);
        QCOMPARE(window->actFiltrarNivel->menu<QMenu*>(), window->mnuFiltrarNivel);
    }

    void CommandsCarryTheirKeysAndHints_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("statusTip");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("Localizar") << "actLocalizar" << "Registro" << "Localizar..."
                                   << Utf8("Localiza uma conta utilizando a ordenação atual") << QStringList{"Ctrl+L"};
        // For this command the tool tip and the status tip are the same text.
        QTest::newRow("Kelvra: one text for both") << "actExportarKelvra" << "Brisum" << "Exportar para o Kelvra"
                                                   << "Exportar para o Kelvra" << QStringList{"Ctrl+Shift+J"};
        QTest::newRow("Anterior") << "actAnterior" << "Registro" << "Anterior" << "Move para a conta anterior"
                                  << QStringList{"Ctrl+PgUp"};
        QTest::newRow("Seguinte") << "actProximo" << "Registro" << "Seguinte" << "Move para a conta seguinte"
                                  << QStringList{"Ctrl+PgDown"};
        QTest::newRow("Excluir") << "actExcluir" << "Registro" << "Excluir definitivamente" << "Exclui o registro atual"
                                 << QStringList{"Ctrl+Shift+Del"};
        // Both Enter keys are bound, so the keypad Enter confirms too.
        QTest::newRow("Confirmar: both Enter keys")
            << "actConfirmar" << "Registro" << "Confirmar" << "Confirma as informações do registro"
            << QStringList{"Ctrl+Enter", "Ctrl+Return"};
        QTest::newRow("Cancelar") << "actCancelar" << "Registro" << "Cancelar"
                                  << Utf8("Cancela as alterações realizadas no registro") << QStringList{"Ctrl+Backspace"};
        QTest::newRow("Grade, no item") << "actGrade" << "Exibir" << "Grade" << "Move o foco para a grade"
                                        << QStringList{"F9"};
        QTest::newRow("Painel, plain") << "actExibirPainelSinteticas" << "Exibir" << Utf8("Exibir Painel das Sintéticas")
                                       << Utf8("Exibe/Oculta o painel que mostra as contas sintéticas da conta selecionada")
                                       << QStringList{"Shift+F3"};
        QTest::newRow("Anotação") << "actAnotacaoCancelar" << Utf8("Anotação") << "Cancelar Anotação"
                                  << Utf8("Cancela a anotação pessoal da conta selecionada") << QStringList{"Alt+Backspace"};
        // Importar has no status tip and no shortcut.
        QTest::newRow("Importar, no hint") << "actImportar" << "Plano de Contas" << "Importar" << "" << QStringList{};
    }
    void CommandsCarryTheirKeysAndHints() {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, toolTip);
        QFETCH(QString, statusTip);
        QFETCH(QStringList, keys);
        ShellFixture machine;
        auto window = machine.NewWindow();
        auto action = window->findChild<QAction*>(name);
        QVERIFY(action);
        // The category is a dynamic property on the action.
        QCOMPARE(action->property("category").toString(), category);
        QCOMPARE(action->toolTip(), toolTip);
        QCOMPARE(action->statusTip(), statusTip);
        QStringList actual;
        // PortableText gives key names that do not depend on the platform, such as "Ctrl+PgUp".
        for (const QKeySequence& key : action->shortcuts()) actual << key.toString(QKeySequence::PortableText);
        QCOMPARE(actual, keys);
        QVERIFY(window->actions().contains(action));  // its key works without a menu item
    }
};

// Registers the test class so the shared test runner executes it.
ORVEL_REGISTER_QTEST(FormPrincipalTest);
#include "form_principal_test.moc"

/*
 * Tests the progress window by finding its labels and bars by object name and checking them after
 * each call to ShowProgress, StepProgress, SetProgressPosition, the detail-line methods and
 * HideProgress. The last slot drives the same window through the orvel free functions, which reach
 * it via QtUserInterface. The slots share no state, so they can run in any order.
 */
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/dlg_progresso.h"
#include "app/message_dialogs.h"
#include "common/qtest_registry.h"

using orvel::app::TDlgProgresso;

namespace {

// Looks up the four child widgets by object name once. A renamed widget leaves its pointer null,
// and only CreatedHidden checks for that before the pointers are used.
struct Controls {
    explicit Controls(TDlgProgresso& window)
        : lblAcao(window.findChild<QLabel*>("lblAcao")),
          ProgressBar1(window.findChild<QProgressBar*>("ProgressBar1")),
          lblDetail(window.findChild<QLabel*>("lblDetail")),
          pbrDetail(window.findChild<QProgressBar*>("pbrDetail")) {}
    QLabel* lblAcao;
    QProgressBar* ProgressBar1;
    QLabel* lblDetail;
    QProgressBar* pbrDetail;
};

}  // namespace

class DlgProgressoTest : public QObject {
    Q_OBJECT
private slots:
    void CreatedHidden() {
        TDlgProgresso window;
        Controls c(window);
        // All four lookups must succeed, because the other slots dereference these pointers
        // without checking them.
        QVERIFY(c.lblAcao && c.ProgressBar1 && c.lblDetail && c.pbrDetail);
        QCOMPARE(window.windowTitle(), QString::fromUtf8("Orvel - Atualização de versão"));
        QVERIFY(!window.isVisible());
        QCOMPARE(c.lblAcao->text(), QString("Atualizando"));
        QCOMPARE(c.lblDetail->text(), QString("Atualizando"));
        QVERIFY(c.lblDetail->isHidden());
        QVERIFY(c.pbrDetail->isHidden());
        QCOMPARE(c.ProgressBar1->maximum(), 100);
        QCOMPARE(c.ProgressBar1->value(), 0);
        // Without a detail line the window has the short height, kHeight.
        QCOMPARE(window.size(), QSize(TDlgProgresso::kWidth, TDlgProgresso::kHeight));
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        // NonModal: other windows of the application still take input while this one is shown.
        QCOMPARE(window.windowModality(), Qt::NonModal);
    }

    void ShowProgress() {
        TDlgProgresso window;
        Controls c(window);
        const QString caption = "Exportar";
        // The caption is optional and passed by pointer. When it is given, it replaces the default
        // text after "Orvel - " in the title.
        window.ShowProgress("Exportando contas", 10, &caption);
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowTitle(), QString("Orvel - Exportar"));
        // ShowProgress appends " ..." to the action text.
        QCOMPARE(c.lblAcao->text(), QString("Exportando contas ..."));
        QCOMPARE(c.ProgressBar1->maximum(), 10);
        // Every ShowProgress restarts the bar at zero, whatever its previous position.
        QCOMPARE(c.ProgressBar1->value(), 0);

        window.ShowProgress("Atualizando tabelas", 100);
        // With no caption the title goes back to a default, which spells "Versão" with a capital
        // letter, unlike the title the constructor sets.
        QCOMPARE(window.windowTitle(), QString::fromUtf8("Orvel - Atualização de Versão"));

        window.HideProgress();
        QVERIFY(!window.isVisible());
    }

    void MainBarClampsAndTakesText() {
        TDlgProgresso window;
        Controls c(window);
        window.ShowProgress("Importando", 3);
        // With no argument, StepProgress steps by one. Here 1 + 5 = 6 passes the maximum of 3, so
        // the bar stays at 3.
        window.StepProgress();
        window.StepProgress(5);
        QCOMPARE(c.ProgressBar1->value(), 3);  // beyond the maximum: full
        // A negative position is clamped to the minimum, 0.
        window.SetProgressPosition(-4);
        QCOMPARE(c.ProgressBar1->value(), 0);
        const QString text = "Conta 3.1";
        // The optional text replaces the action label and also gets the " ..." suffix.
        window.SetProgressPosition(2, &text);
        QCOMPARE(c.ProgressBar1->value(), 2);
        QCOMPARE(c.lblAcao->text(), QString("Conta 3.1 ..."));

        // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator, so a total
        // of zero must still leave the maximum above the minimum. A step then leaves the value at
        // 0.
        window.ShowProgress("Nada a fazer", 0);  // an empty bar, not a busy indicator
        window.StepProgress();
        QVERIFY(c.ProgressBar1->maximum() > c.ProgressBar1->minimum());
        QCOMPARE(c.ProgressBar1->value(), 0);
    }

    void DetailLine() {
        TDlgProgresso window;
        Controls c(window);
        window.ShowProgress("Atualizando", 100);
        window.ShowProgressDetail("Tabela PlanoContas", 5, true);
        // Showing the detail line grows the window to kHeightWithDetail.
        QCOMPARE(window.height(), TDlgProgresso::kHeightWithDetail);
        QVERIFY(c.lblDetail->isVisible());
        QVERIFY(c.pbrDetail->isVisible());
        QCOMPARE(c.lblDetail->text(), QString("Tabela PlanoContas"));
        QCOMPARE(c.pbrDetail->maximum(), 5);

        // The detail bar reaches 4 by stepping. SetProgressDetail then sets the same 4 and changes
        // only the text.
        window.StepProgressDetail(4);
        const QString text = "Tabela Auxiliar";
        window.SetProgressDetail(4, &text);
        QCOMPARE(c.lblDetail->text(), text);  // no " ..." on the detail line
        // The boolean decides whether the detail bar restarts. With false, the value 4 is kept but
        // clamped to the new maximum of 3. With true, it goes back to 0.
        window.ShowProgressDetail("Tabela Auxiliar", 3, false);
        QCOMPARE(c.pbrDetail->value(), 3);  // kept, clamped to the new maximum
        window.ShowProgressDetail("Tabela Auxiliar", 3, true);
        QCOMPARE(c.pbrDetail->value(), 0);

        window.HideProgressDetail();
        QCOMPARE(window.height(), TDlgProgresso::kHeight);
        QVERIFY(c.lblDetail->isHidden());
        QVERIFY(c.pbrDetail->isHidden());
    }

    // A new ShowProgress also hides an open detail line and shrinks the window, besides resetting
    // the main bar to 0 of the new total.
    void ShowProgressHidesTheDetailAndResetsTheBar() {
        TDlgProgresso window;
        Controls c(window);
        window.ShowProgress("Primeira", 10);
        window.StepProgress(7);
        window.ShowProgressDetail("Detalhe", 10, true);
        window.ShowProgress("Segunda", 20);
        QCOMPARE(c.ProgressBar1->value(), 0);
        QCOMPARE(c.ProgressBar1->maximum(), 20);
        QCOMPARE(window.height(), TDlgProgresso::kHeight);
        QVERIFY(c.lblDetail->isHidden());
    }

    // A loop that never returns to the event loop still sees the window
    // repaint: changing the texts processes pending events.
    void TextChangesProcessPendingEvents() {
        TDlgProgresso window;
        int processed = 0;
        const QString text = "Conta";
        const std::function<void()> operations[] = {
            [&] { window.ShowProgress("Gravando", 10); },
            [&] { window.SetProgressPosition(1, &text); },
            [&] { window.ShowProgressDetail("Detalhe", 5, true); },
            [&] { window.HideProgressDetail(); },
        };
        for (const auto& operation : operations) {
            const int before = processed;
            // A zero-delay single shot fires only when events are processed. The test never enters
            // the event loop, so the counter grows only if the operation itself processes pending
            // events, and exactly once for each operation.
            QTimer::singleShot(0, [&] { ++processed; });
            operation();
            QCOMPARE(processed, before + 1);
        }
    }

    void ReachedThroughTheUserInterface() {
        // The free functions take the caption and detail text as std::string values rather than
        // pointers, and they act on this object's ProgressWindow.
        orvel::app::QtUserInterface ui;
        Controls c(ui.ProgressWindow());
        orvel::ShowProgress("Exportando", 4, std::string("Exportar"));
        orvel::StepProgress(2);
        orvel::ShowProgressDetail("Contas", 8, true);
        orvel::SetProgressDetail(5, std::string("Contas 5"));
        QCOMPARE(ui.ProgressWindow().windowTitle(), QString("Orvel - Exportar"));
        QCOMPARE(c.lblAcao->text(), QString("Exportando ..."));
        // StepProgress(2) from 0 leaves the main bar at 2 of 4.
        QCOMPARE(c.ProgressBar1->value(), 2);
        QCOMPARE(c.lblDetail->text(), QString("Contas 5"));
        QCOMPARE(c.pbrDetail->value(), 5);
        orvel::HideProgress();
        QVERIFY(!ui.ProgressWindow().isVisible());
    }
};

// Registers the test class so the shared test runner executes it.
ORVEL_REGISTER_QTEST(DlgProgressoTest);
#include "dlg_progresso_test.moc"

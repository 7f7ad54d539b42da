// Commands bound to a data set: when they are enabled, what they do, and the
// main window's commands on a closed, an empty, a filled and an edited chart.
#include <QTest>
#include <functional>

#include "app/form_principal.h"
#include "browse/dataset_action.h"
#include "common/qtest_registry.h"
#include "common/shell_fixture.h"

using namespace orvel::browse;
using orvel::app::TFormPrincipal;
using orvel::store::DataSet;
using orvel::store::DataSetState;
using orvel::testing::ShellFixture;

namespace {

// A started main window on one company with the given accounts.
struct StartedWindow {
    // With no accounts given the chart gets the default accounts, which hold five records
    // (positions 0 to 4, as the tests below rely on).
    explicit StartedWindow(const std::vector<std::pair<std::string, std::string>>& accounts =
                               ShellFixture::DefaultAccounts()) {
        machine.AddCompany("A", "Alpha", accounts);
        window = machine.NewWindow();
        started = window->Start();
        // Lets queued updates run, so the window's commands already reflect the opened chart when
        // a test begins.
        QCoreApplication::processEvents();
    }
    DataSet& chart() { return window->store.tblPlano; }

    ShellFixture machine;
    std::unique_ptr<TFormPrincipal> window;
    bool started = false;
};

// Returns the object names of the actions whose enabled state equals the flag, so an empty list
// means every action is as expected.
QStringList Enabled(const QList<QAction*>& actions, bool enabled) {
    QStringList names;
    for (QAction* action : actions)
        if (action->isEnabled() == enabled) names << action->objectName();
    return names;
}

}  // namespace

class DataSetActionTest : public QObject {
    Q_OBJECT
private slots:
    void CurrentReasons() {
        StartedWindow w;
        QVERIFY(w.started);
        DataSet& chart = w.chart();
        // A null data set reports every reason a closed, empty, read-only set would: both ends,
        // read-only, not editing and empty.
        QCOMPARE(CurrentDisableReasons(nullptr), (TLXDisableReasons{drBof, drEof, drReadOnly, drNotEditing, drEmpty}));
        chart.First();
        // On the first record only the start is reached; drNotEmpty says the chart has records.
        QCOMPARE(CurrentDisableReasons(&chart), (TLXDisableReasons{drBof, drNotEmpty, drNotEditing}));
        chart.Next();
        QCOMPARE(CurrentDisableReasons(&chart), (TLXDisableReasons{drNotEmpty, drNotEditing}));
        chart.Edit();
        // Editing swaps drNotEditing for drEditing; the position reasons stay as they were.
        QCOMPARE(CurrentDisableReasons(&chart), (TLXDisableReasons{drNotEmpty, drEditing}));
        chart.Cancel();
        chart.Last();
        QCOMPARE(CurrentDisableReasons(&chart), (TLXDisableReasons{drEof, drNotEmpty, drNotEditing}));
        w.window->CloseCompany();
        // Once the company is closed, the chart reports the same reasons as a null data set.
        QCOMPARE(CurrentDisableReasons(&chart), (TLXDisableReasons{drBof, drEof, drReadOnly, drNotEditing, drEmpty}));
    }

    // A type brings its reasons; explicit reasons make the action custom
    // again, and a custom action without a handler does nothing.
    void TypeAndReasonsExcludeEachOther() {
        StartedWindow w;
        TLXDataSetAction action;
        action.SetDataSource(&w.window->dtsPlano);
        action.SetActionType(atPost);
        // The atPost type brings just drNotEditing, so posting is possible only while editing.
        QCOMPARE(action.DisableReasons(), TLXDisableReasons{drNotEditing});
        action.SetDisableReasons({drEmpty});
        QCOMPARE(action.ActionType(), atCustom);
        w.chart().Edit();
        // Enabled, since the chart is not empty, but with no handler the custom action leaves the
        // chart in Edit where atPost would have posted.
        QVERIFY(action.Execute());
        QCOMPARE(w.chart().State(), DataSetState::Edit);
        w.chart().Cancel();
    }

    void ActionTypeOperations_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("position");   // of the chart after the operation
        QTest::addColumn<int>("state");
        QTest::newRow("next") << int(atNext) << 2 << int(DataSetState::Browse);
        QTest::newRow("prior") << int(atPrior) << 0 << int(DataSetState::Browse);
        QTest::newRow("last") << int(atLast) << 4 << int(DataSetState::Browse);
        QTest::newRow("first") << int(atFirst) << 0 << int(DataSetState::Browse);
        QTest::newRow("edit") << int(atEdit) << 1 << int(DataSetState::Edit);
        // A negative position skips the position check, since only the Insert state is compared
        // for an insert.
        QTest::newRow("insert") << int(atInsert) << -2 << int(DataSetState::Insert);
    }
    void ActionTypeOperations() {
        QFETCH(int, type);
        QFETCH(int, position);
        QFETCH(int, state);
        StartedWindow w;
        // Every operation starts from the second record, so next gives 2, prior and first give 0
        // and last gives 4 of the five records.
        w.chart().MoveTo(1);
        TLXDataSetAction action;
        action.SetDataSource(&w.window->dtsPlano);
        action.SetActionType(TLXActionType(type));
        QVERIFY(action.Execute());
        QCOMPARE(int(w.chart().State()), state);
        if (position >= 0) QCOMPARE(w.chart().Position(), position);
        if (w.chart().Editing()) w.chart().Cancel();
    }

    void InactiveActionIsDisabledWithoutAskingTheFilter() {
        StartedWindow w;
        TLXDataSetAction action;
        action.SetDataSource(&w.window->dtsPlano);
        int asked = 0;
        bool disable = false;
        action.SetOnDisableFilter([&](TLXDataSetAction&, bool& d) {
            ++asked;
            d = disable;
        });
        // By now the filter has been asked once.
        QVERIFY(action.isEnabled());
        QCOMPARE(asked, 1);
        // Deactivating disables the action without consulting the filter; reactivating asks it
        // again.
        action.SetActive(false);
        QVERIFY(!action.isEnabled());
        QCOMPARE(asked, 1);
        action.SetActive(true);
        QCOMPARE(asked, 2);
        disable = true;
        // The filter now sets the disable flag, so this third evaluation turns the action off.
        action.Evaluate();
        QVERIFY(!action.isEnabled());
        // Reasons that already disable: the filter is not asked.
        action.SetDisableReasons({drNotEditing});
        QVERIFY(!action.isEnabled());
        // The count stays at 3: drNotEditing already disables the browsing chart, so the filter is
        // skipped.
        QCOMPARE(asked, 3);
    }

    // Executing evaluates first: a command that has just become disabled
    // does nothing, not even toggle its tick.
    void DisabledActionDoesNothing() {
        StartedWindow w;
        TLXDataSetAction action;
        action.SetDataSource(&w.window->dtsPlano);
        action.SetDisableReasons({drEditing});
        action.setCheckable(true);
        int runs = 0;
        action.OnExecute = [&](TLXDataSetAction&) { ++runs; };
        // The chart is browsing, so drEditing does not apply; the handler runs once and the tick
        // is set.
        QVERIFY(action.Execute());
        QVERIFY(action.isChecked());
        QCOMPARE(runs, 1);
        w.chart().Edit();  // the state is now stale until the event loop runs
        QVERIFY(action.isEnabled());
        // Qt toggles the tick before the action runs; the action evaluates, finds itself disabled
        // by the edit, restores the tick and skips the handler.
        action.trigger();  // as from a menu item or key
        QVERIFY(action.isChecked());  // Qt's toggle taken back
        QCOMPARE(runs, 1);
        // Execute reports false once evaluation disables the action.
        QVERIFY(!action.Execute());
        QCOMPARE(runs, 1);
        w.chart().Cancel();
    }

    // The states follow the data set by themselves once control returns to
    // the event loop.
    void StatesFollowTheDataSet() {
        StartedWindow w;
        TFormPrincipal& f = *w.window;
        QVERIFY(!f.actConfirmar->isEnabled());
        w.chart().Edit();
        // The command states change only after the event loop runs, hence processEvents after each
        // change.
        QCoreApplication::processEvents();
        QVERIFY(f.actConfirmar->isEnabled());
        QVERIFY(!f.actAlterar->isEnabled());
        w.chart().Cancel();
        QCoreApplication::processEvents();
        QVERIFY(!f.actConfirmar->isEnabled());
    }

    // The main window's commands on a closed chart: what any closed-chart
    // reason disables is off; what only editing disables stays on.
    void ClosedChart() {
        StartedWindow w;
        TFormPrincipal& f = *w.window;
        f.CloseCompany();
        // Lets the commands re-evaluate against the closed chart before they are checked.
        QCoreApplication::processEvents();
        const QList<QAction*> off{f.actPrimeiro, f.actAnterior, f.actProximo, f.actUltimo, f.actIncluir,
                                  f.actAlterar, f.actExcluir, f.actConfirmar, f.actCancelar, f.actLocalizar,
                                  f.actImprimir, f.actExportar, f.actImportarDaEmpresa, f.actExibirOcultas,
                                  f.actAjustarSinteticas};
        const QList<QAction*> on{f.actSair, f.actOrdenar, f.actGrade, f.actBackup, f.actRestore,
                                 f.actPermitirAlterarAns};
        QCOMPARE(Enabled(off, true), QStringList());
        QCOMPARE(Enabled(on, false), QStringList());
        // The annotation commands wait for their table, which is closed.
        QVERIFY(!f.store.tblAuxiliar.Active());
        QCOMPARE(Enabled({f.actAnotacaoIncluir, f.actAnotacaoConfirmar}, true), QStringList());
    }

    void EmptyChart() {
        // An empty account list opens a chart with no records: moving, changing, deleting and
        // searching are off, adding stays on.
        StartedWindow w(std::vector<std::pair<std::string, std::string>>{});
        QVERIFY(w.started);
        TFormPrincipal& f = *w.window;
        QVERIFY(w.chart().IsEmpty());
        QCOMPARE(Enabled({f.actPrimeiro, f.actProximo, f.actAlterar, f.actExcluir, f.actLocalizar}, true),
                 QStringList());
        QVERIFY(f.actIncluir->isEnabled());
    }

    void FilledChartAtEitherEnd() {
        StartedWindow w;
        TFormPrincipal& f = *w.window;
        // On the last record first and prior stay on while next and last go off; going to the
        // first reverses this.
        QVERIFY(f.actUltimo->Execute());
        QCoreApplication::processEvents();
        QCOMPARE(Enabled({f.actPrimeiro, f.actAnterior}, false), QStringList());
        QCOMPARE(Enabled({f.actProximo, f.actUltimo}, true), QStringList());
        QVERIFY(f.actPrimeiro->Execute());
        QCoreApplication::processEvents();
        QCOMPARE(Enabled({f.actPrimeiro, f.actAnterior}, true), QStringList());
        QCOMPARE(Enabled({f.actProximo, f.actUltimo}, false), QStringList());
    }

    void EditedChart() {
        StartedWindow w;
        TFormPrincipal& f = *w.window;
        w.chart().MoveTo(1);
        w.chart().Edit();
        QCoreApplication::processEvents();
        // While a record is edited only confirm and cancel stay on; moving, searching, filtering,
        // printing, adding and leaving are off.
        QCOMPARE(Enabled({f.actConfirmar, f.actCancelar}, false), QStringList());
        QCOMPARE(Enabled({f.actPrimeiro, f.actAnterior, f.actProximo, f.actUltimo, f.actLocalizar,
                          f.actLocalizarEspecial, f.actLocalizarSintetica, f.actImprimir, f.actFiltrarNivel,
                          f.actFiltrarClassificacao, f.actFiltrarNivelSelecionado, f.actLimparFiltroNivel,
                          f.actExibirOcultas, f.actIncluir, f.actAlterar, f.actExcluir, f.actSair},
                         true),
                 QStringList());

        // A key of a disabled command does nothing.
        f.show();
        // Shortcuts reach the window only once it is active.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_Home, Qt::ControlModifier);
        // The disabled command's key leaves the chart editing on the same record.
        QCOMPARE(w.chart().State(), DataSetState::Edit);
        QCOMPARE(w.chart().Position(), 1);
        QTest::keyClick(&f, Qt::Key_Backspace, Qt::ControlModifier);  // Cancelar
        // Cancelar stays enabled while editing, so its key ends the edit.
        QCOMPARE(w.chart().State(), DataSetState::Browse);
    }
};

ORVEL_REGISTER_QTEST(DataSetActionTest);
#include "dataset_action_test.moc"

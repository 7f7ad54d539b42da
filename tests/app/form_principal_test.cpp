#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "app/form_principal.h"
#include "modal_watcher.h"
#include "qtest_registry.h"
#include "shell_fixture.h"

using orvel::app::TFormPrincipal;
using orvel::testing::ShellFixture;

class FormPrincipalTest : public QObject {
    Q_OBJECT
private slots:
    void OneCompanyOpensWithoutChooser() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        auto window = machine.NewWindow();
        QVERIFY(window->Start());
        QCOMPARE(window->CompanyCode(), QString("A"));
        QCOMPARE(window->StatusPanelText(0), QString("A - Alpha"));
        QVERIFY(window->store.tblPlano.Active());
        QCOMPARE(window->store.tblPlano.RecordCount(), 5);
    }
};

ORVEL_REGISTER_QTEST(FormPrincipalTest);
#include "form_principal_test.moc"

// The company chooser as the person uses it: incremental search by code, Esc,
// double click and Enter, and the column that follows the dialog's width.
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

#include "app/dlg_empresa.h"
#include "common/qtest_registry.h"
#include "store/company_store.h"

using orvel::app::TDlgEmpresa;

namespace {

// A company list of codes whose folders need not exist (each company is then
// named after its code).
std::unique_ptr<orvel::store::CompanyStore> CompanyList(const std::vector<std::string>& codes) {
    // The folders do not exist, so each company is named after its code; First puts the list on
    // its first company.
    auto store = std::make_unique<orvel::store::CompanyStore>();
    store->FillCompanyList("/nonexistent/Dados/", codes);
    store->tblEmpresa.First();
    return store;
}

QString CurrentCode(orvel::store::CompanyStore& store) {
    return QString::fromStdString(store.tblEmpresa.FieldByName("Codigo")->AsString());
}

// Reads the code from the grid's current row, to compare what the dialog shows with where the data
// set stands.
QString ShownCode(TDlgEmpresa& chooser) {
    return chooser.grdEmpresa->currentIndex().siblingAtColumn(0).data().toString();
}

}  // namespace

class DlgEmpresaTest : public QObject {
    Q_OBJECT
private slots:
    void Layout() {
        auto store = CompanyList({"A", "B"});
        TDlgEmpresa chooser(store->tblEmpresa);
        QCOMPARE(chooser.windowTitle(), QString("Orvel - Abrir Plano de Contas"));
        // A fixed border: 477 x 240, neither resized nor maximised.
        QCOMPARE(chooser.minimumSize(), QSize(477, 240));
        QCOMPARE(chooser.maximumSize(), QSize(477, 240));
        QAbstractItemModel* model = chooser.grdEmpresa->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Código"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("Nome"));
        QVERIFY(model->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        // Code cells are centred in their column.
        QCOMPARE(model->data(model->index(1, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(model->data(model->index(1, 1)).toString(), QString("B"));
        QCOMPARE(chooser.grdEmpresa->columnWidth(0), 61);
        QCOMPARE(chooser.BotOk->text(), QString("Selecionar"));
        QVERIFY(chooser.BotOk->isDefault());
        QCOMPARE(chooser.BotCancelar->text(), QString("Cancelar"));
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        // The name column is sized only once the dialog is shown, taking the width less 232.
        QCOMPARE(chooser.grdEmpresa->columnWidth(1), chooser.width() - 232);
    }

    void IncrementalSearch_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");  // "<" stands for Backspace
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("searchText");
        QTest::addColumn<bool>("searching");
        // The search goes to the first code at or after the typed text: from "05", typing "1"
        // reaches "10".
        QTest::newRow("one character") << "05" << "1" << "10" << "1" << true;
        QTest::newRow("exact code") << "05" << "12" << "12" << "12" << true;
        // "13" matches no code, so the next one, "20", is chosen.
        QTest::newRow("nearest after") << "05" << "13" << "20" << "13" << true;
        // Backspace shortens "12" to "1", which lands on "10" again.
        QTest::newRow("1, 2, Backspace: nearest at or after 1") << "05" << "12<" << "10" << "1" << true;
        // "9" sorts after every code, so the search stops on the last, "20".
        QTest::newRow("past the last code: the last") << "05" << "9" << "20" << "9" << true;
        // Backspace with nothing typed goes to the first code and leaves search mode.
        QTest::newRow("Backspace with an empty text: the first code") << "12" << "<" << "05" << "" << false;
    }
    void IncrementalSearch() {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, searchText);
        QFETCH(bool, searching);
        auto store = CompanyList({"05", "10", "12", "20"});
        // Places the list on the start code before the chooser opens, since the chooser opens
        // where the list stands.
        store->tblEmpresa.FindKey({orvel::store::Value{start.toStdString()}});
        TDlgEmpresa chooser(store->tblEmpresa);
        // Each "<" becomes a Backspace key; any other character is typed as is.
        for (QChar c : typed) {
            if (c == '<') {
                QTest::keyClick(chooser.grdEmpresa, Qt::Key_Backspace);
            } else {
                QTest::keyClicks(chooser.grdEmpresa, QString(c));
            }
        }
        QCOMPARE(CurrentCode(*store), code);
        QCOMPARE(ShownCode(chooser), code);
        QCOMPARE(chooser.SearchText(), searchText);
        QCOMPARE(chooser.Searching(), searching);
    }

    // Moving in the grid moves the company list itself.
    void TheListFollowsTheGrid() {
        auto store = CompanyList({"A", "B", "C"});
        TDlgEmpresa chooser(store->tblEmpresa);
        QTest::keyClick(chooser.grdEmpresa, Qt::Key_Down);
        QTest::keyClick(chooser.grdEmpresa, Qt::Key_Down);
        // Two moves down from "A" move the data set itself to "C".
        QCOMPARE(CurrentCode(*store), QString("C"));
    }

    // The chooser opens where the list stands.
    void OpensOnTheListsCompany() {
        auto store = CompanyList({"A", "B", "C"});
        store->tblEmpresa.FindKey({orvel::store::Value{std::string("B")}});
        TDlgEmpresa chooser(store->tblEmpresa);
        QCOMPARE(ShownCode(chooser), QString("B"));
    }

    // The first Esc only ends the search; the next one cancels.
    void EscEndsTheSearchBeforeClosing() {
        auto store = CompanyList({"05", "10", "12"});
        TDlgEmpresa chooser(store->tblEmpresa);
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        chooser.grdEmpresa->setFocus();
        QTest::keyClicks(chooser.grdEmpresa, "1");
        QVERIFY(chooser.Searching());
        // The first Esc only clears the search and leaves the dialog open.
        QTest::keyClick(chooser.grdEmpresa, Qt::Key_Escape);
        QVERIFY(chooser.isVisible());
        QVERIFY(!chooser.Searching());
        QCOMPARE(chooser.SearchText(), QString());
        // With no search running, Esc rejects the dialog.
        QTest::keyClick(chooser.grdEmpresa, Qt::Key_Escape);
        QVERIFY(!chooser.isVisible());
        QCOMPARE(chooser.result(), int(QDialog::Rejected));
        QCOMPARE(CurrentCode(*store), QString("10"));  // the list stays where the search left it
    }

    void LeavingTheGridEndsTheSearch() {
        auto store = CompanyList({"05", "10"});
        TDlgEmpresa chooser(store->tblEmpresa);
        chooser.show();
        // The search ends when the grid loses focus, so the window must be active for focus to
        // move.
        QVERIFY(QTest::qWaitForWindowActive(&chooser));
        chooser.grdEmpresa->setFocus();
        QTest::keyClicks(chooser.grdEmpresa, "1");
        QVERIFY(chooser.Searching());
        chooser.BotCancelar->setFocus();
        // Waits, since the focus change reaches the grid through the event loop.
        QTRY_VERIFY(!chooser.Searching());
        QCOMPARE(chooser.SearchText(), QString());
    }

    void DoubleClickAndEnterSelect_data() {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("double click") << true;
        QTest::newRow("Enter") << false;
    }
    void DoubleClickAndEnterSelect() {
        QFETCH(bool, doubleClick);
        auto store = CompanyList({"A", "B"});
        TDlgEmpresa chooser(store->tblEmpresa);
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        chooser.grdEmpresa->setFocus();
        if (doubleClick) {
            QTableView* grid = chooser.grdEmpresa;
            // Clicks the centre of the second row's name cell, then double-clicks it there, which
            // selects and accepts "B".
            const QPoint cell = grid->visualRect(grid->model()->index(1, 1)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        } else {
            QTest::keyClick(chooser.grdEmpresa, Qt::Key_Down);
            // Return presses the default Selecionar button after Down has moved to "B".
            QTest::keyClick(chooser.grdEmpresa, Qt::Key_Return);
        }
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentCode(*store), QString("B"));
    }
};

ORVEL_REGISTER_QTEST(DlgEmpresaTest);
#include "dlg_empresa_test.moc"

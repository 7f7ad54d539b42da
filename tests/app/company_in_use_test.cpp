// Two copies of the program on one company: the second copy says the company
// is open in another copy and lets another be chosen, never ending or failing
// without a word; "Abrir..." into a company in use keeps the open one.
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <deque>

#include "app/company_in_use.h"
#include "app/dlg_empresa.h"
#include "app/form_principal.h"
#include "common/modal_watcher.h"
#include "common/qtest_registry.h"
#include "common/shell_fixture.h"

using orvel::app::TDlgEmpresa;
using orvel::app::TFormPrincipal;
using orvel::testing::MessageBoxAnswerer;
using orvel::testing::ModalWatcher;
using orvel::testing::ShellFixture;

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// A copy of the program holding a company until the object goes.
class OtherCopy {
public:
    explicit OtherCopy(const std::string& companyFolder, bool exclusive = false) {
        QStringList arguments{QString::fromStdString(companyFolder)};
        if (exclusive) arguments << "--exclusive";
        process_.start(ORVEL_HOLD_COMPANY, arguments);
        ready_ = process_.waitForReadyRead(10000) && process_.readAllStandardOutput().startsWith("pronto");
    }
    ~OtherCopy() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    bool ready() const { return ready_; }

private:
    QProcess process_;
    bool ready_ = false;
};

// Answers the company chooser each time it opens from a script: a row to
// choose (-1: the one it shows) or a cancel; records the code it showed.
class ChooserScript {
public:
    static constexpr int kCancel = -2;
    explicit ChooserScript(std::deque<int> rows)
        : rows_(std::move(rows)), watcher_([this](QWidget* modal) {
              auto chooser = qobject_cast<TDlgEmpresa*>(modal);
              if (!chooser) return;
              shown << chooser->grdEmpresa->currentIndex().siblingAtColumn(0).data().toString();
              const int row = rows_.empty() ? kCancel : rows_.front();
              if (!rows_.empty()) rows_.pop_front();
              if (row == kCancel) {
                  chooser->BotCancelar->click();
                  return;
              }
              if (row >= 0) chooser->grdEmpresa->setCurrentIndex(chooser->grdEmpresa->model()->index(row, 0));
              chooser->BotOk->click();
          }) {}
    QStringList shown;

private:
    std::deque<int> rows_;
    ModalWatcher watcher_;
};

const char* const kInUseB =
    "A empresa \"B - Beta\" está aberta em outra cópia do Orvel (ou em outro programa) e não pode ser aberta agora.\n";
const char* const kAnnotationsInUse =
    "O arquivo \"Auxiliar.DAT\" está em uso por outro programa ou janela e não pode ser aberto agora.";
const char* const kChartInUse =
    "O arquivo \"PlanoContas.DAT\" está em uso por outro programa ou janela e não pode ser aberto agora.";

}  // namespace

class CompanyInUseTest : public QObject {
    Q_OBJECT
private slots:
    // Started on a company another copy has open: the message, then the
    // chooser again; another company opens, or a cancel ends the start
    // (which the program ends with a failure status).
    void StartUpSaysSoAndOffersTheChooserAgain_data() {
        QTest::addColumn<bool>("chooseAnother");
        QTest::newRow("another company chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void StartUpSaysSoAndOffersTheChooserAgain() {
        QFETCH(bool, chooseAnother);
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        const std::string b = machine.AddCompany("B", "Beta");
        OtherCopy other(b);
        QVERIFY(other.ready());
        ChooserScript chooser({-1, chooseAnother ? 0 : ChooserScript::kCancel});
        MessageBoxAnswerer boxes;
        auto window = machine.NewWindow();
        QCOMPARE(window->Start("B"), chooseAnother);
        QCOMPARE(chooser.shown, (QStringList{"B", "B"}));
        QCOMPARE(boxes.seen.size(), size_t(1));
        QCOMPARE(boxes.seen[0].caption, QString("Erro"));
        QCOMPARE(boxes.seen[0].text, Utf8(kInUseB) + Utf8(kAnnotationsInUse));
        QCOMPARE(window->CompanyCode(), chooseAnother ? QString("A") : QString());
        QCOMPARE(window->store.tblPlano.Active(), chooseAnother);
    }

    // The only company in use: nothing else to choose, the start ends with
    // the message.
    void OnlyCompanyInUseEndsTheStartWithTheMessage() {
        ShellFixture machine;
        const std::string b = machine.AddCompany("B", "Beta");
        OtherCopy other(b);
        QVERIFY(other.ready());
        MessageBoxAnswerer boxes;
        auto window = machine.NewWindow();
        QVERIFY(!window->Start());
        QCOMPARE(boxes.seen.size(), size_t(1));
        QCOMPARE(boxes.seen[0].text, Utf8(kInUseB) + Utf8(kAnnotationsInUse));
        QVERIFY(!window->store.tblPlano.Active());
    }

    // "Abrir..." into a company another program holds: the message, and the
    // company open before stays open with the company list on it.
    void OpeningACompanyInUseKeepsTheOpenOne() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        const std::string b = machine.AddCompany("B", "Beta", {{"1", "ATIVO"}});
        machine.WriteIni("Iniciar", "Codigo", "A");
        auto window = machine.NewWindow();
        {
            ChooserScript chooser({-1});
            QVERIFY(window->Start());
        }
        OtherCopy other(b, true);
        QVERIFY(other.ready());
        ChooserScript chooser({1});
        QString message;
        try {
            window->ChooseAndOpenCompany(window->CompanyCode());
        } catch (const orvel::app::CompanyInUseError& error) {
            message = QString::fromStdString(error.what());
        }
        QCOMPARE(message, Utf8(kInUseB).replace("\n", "\r\n") + Utf8(kChartInUse));
        QCOMPARE(window->CompanyCode(), QString("A"));
        QCOMPARE(window->StatusPanelText(0), QString("A - Alpha"));
        QCOMPARE(window->store.tblPlano.RecordCount(), 5);
        QCOMPARE(QString::fromStdString(window->store.tblEmpresa.FieldByName("Codigo")->AsString()), QString("A"));
    }
};

ORVEL_REGISTER_QTEST(CompanyInUseTest);

#include "company_in_use_test.moc"

// "Imprimir..." in the main window: the catalogue over the open company,
// and the grid back on its account after a report read the whole chart.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include "app/form_principal.h"
#include "app/reports_wiring.h"
#include "common/browse_fixture.h"
#include "common/modal_watcher.h"
#include "common/shell_fixture.h"
#include "reports/dm_relatorio.h"
#include "reports/template_xml.h"
#include "reports/ui/dlg_fast_report.h"
#include "reports/ui/preview_window.h"

namespace orvel {
namespace {

using namespace reports;

TEST(Imprimir, TheCatalogueListsTheReportsAndTheGridComesBackToItsAccount) {
    // Errors from earlier tests are dropped, so the final check sees only this run's.
    testing::HandlerErrors().clear();
    testing::ShellFixture machine;
    machine.AddCompany("EMP", "Empresa");
    auto window = machine.NewWindow();
    ASSERT_TRUE(window->Start());
    // The grid's current account is 111, and it must be back in place after the report has gone
    // over the whole chart.
    ASSERT_TRUE(window->store.tblPlano.Locate("Classificacao", store::Value{std::string("111")}));
    EXPECT_EQ(window->actImprimir->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    // A list of the chart with a fresh data module's reports folder.
    const QString folder = QString::fromStdString((machine.folder / "Relatorios").string());
    std::filesystem::create_directories(machine.folder / "Relatorios");
    ReportTemplate report;
    report.options.name = "Lista";
    Band band;
    band.type = BandType::MasterData;
    band.name = "Contas";
    // The band runs over dstPlano, and each record prints its classification, its name and the
    // company's Fantasia field.
    band.dataSet = "dstPlano";
    ReportObject name;
    name.name = "Nome";
    name.text = "[dstPlano.Classificacao] [dstPlano.Nome] - [dstEmpresa.Fantasia]";
    name.bounds = QRectF(0, 0, 150, 5);
    band.objects.push_back(name);
    report.bands.push_back(band);
    SaveTemplateFile(report, folder + "/lista.fr3");

    QStringList listed;
    testing::ModalWatcher watcher([&](QWidget* modal) {
        if (auto catalogue = qobject_cast<TDlgFastReport*>(modal)) {
            // Later: the watcher answers the preview while this runs.
            QTimer::singleShot(0, catalogue, [catalogue, folder] {
                // The catalogue is pointed at the test's folder before the template is selected.
                catalogue->SetReportsFolder(folder);
                catalogue->SelectReportNode("Lista");
                catalogue->btnPreview->click();
                catalogue->btnClose->click();
            });
        } else if (auto preview = qobject_cast<TReportPreview*>(modal)) {
            auto poll = new QTimer(preview);
            QObject::connect(poll, &QTimer::timeout, preview, [preview, poll] {
                // The preview is closed only once preparing has finished, so the prepared pages
                // are complete when read below.
                if (preview->Preparing()) return;
                poll->stop();
                preview->close();
            });
            poll->start(10);
        }
    });
    window->actImprimir->trigger();

    // The prepared report is read from the data module owned by the main window's ReportsWiring
    // child.
    const PreparedReport& prepared = window->findChild<app::ReportsWiring*>()->DataModule().frRelatorio.Prepared();
    ASSERT_EQ(prepared.PageCount(), 1);
    for (const DrawRecord& record : prepared.pages[0].records) listed << prepared.TextOf(record);
    EXPECT_EQ(listed, QStringList({"1 ATIVO - Empresa", "1.1 ATIVO CIRCULANTE - Empresa", "1.1.1 DISPONÍVEL - Empresa",
                                   "2 PASSIVO - Empresa", "2.1 CIRCULANTE - Empresa"}));
    // The account grid is back on 111, with its controls enabled again.
    EXPECT_EQ(window->store.tblPlanoClassificacao->PlainValue(), "111");
    EXPECT_FALSE(window->store.tblPlano.ControlsDisabled());
    EXPECT_TRUE(testing::HandlerErrors().empty());
}

}  // namespace
}  // namespace orvel

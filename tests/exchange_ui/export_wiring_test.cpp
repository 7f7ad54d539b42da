/*
 * Checks that the main window's Exportar action opens the export dialog, which opens its save
 * dialog at once, and that the export writes the chart to the chosen file. A ModalWatcher answers
 * both modals. The file dialog's title, filter, suffix and overwrite option are recorded before it
 * is given the destination. The export dialog gets a timer that clicks Exportar once the dialog is
 * the active modal again and its destination is filled. Afterwards the test reads the file and
 * checks the window's current record and controls.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/form_principal.h"
#include "common/modal_watcher.h"
#include "common/shell_fixture.h"
#include "common/temp_folder.h"
#include "exchange/ui/dlg_exportacao.h"

using namespace orvel;
namespace fixture = orvel::testing;

namespace {

// "Exportar..." in the main window: the dialog on the chart, its save dialog
// opened at once, the export as the grid shows the chart.
TEST(ExportWiring, ExportarExportsTheChartThroughTheDialogAndItsSaveDialog) {
    fixture::ShellFixture machine;
    machine.AddCompany("EMP", "Empresa", {{"1", "ATIVO"}, {"11", "CIRCULANTE"}, {"2", "PASSIVO"}});
    auto window = machine.NewWindow();
    ASSERT_TRUE(window->Start());
    window->show();
    // Making 11 current lets the test check afterwards that the export leaves the current record
    // where it was.
    ASSERT_TRUE(window->store.tblPlano.Locate("Classificacao", store::Value{std::string("11")}));
    const std::string destination = (machine.folder / "plano.txt").string();

    QStringList seen;
    QString suffix;
    bool confirmsOverwrite = false;
    // Titles and the filter may arrive in either modal's order, so seen is sorted before it is
    // compared.
    fixture::ModalWatcher watcher([&](QWidget* modal) {
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            seen << files->windowTitle() << files->selectedNameFilter();
            suffix = files->defaultSuffix();
            confirmsOverwrite = !files->testOption(QFileDialog::DontConfirmOverwrite);
            files->selectFile(QString::fromStdString(destination));
            // Calls the public QDialog::accept; being virtual, it still runs QFileDialog's own
            // accept.
            static_cast<QDialog*>(files)->accept();
            return;
        }
        auto* dialog = qobject_cast<exchange::TDlgExportacao*>(modal);
        if (!dialog) return;
        seen << dialog->windowTitle();
        // Exports once the save dialog has given the destination.
        auto* poll = new QTimer(dialog);
        QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll] {
            if (QApplication::activeModalWidget() != dialog || dialog->EditDestino->text().isEmpty()) return;
            poll->stop();
            dialog->BotExportar->click();
        });
        poll->start(5);
    });
    ASSERT_TRUE(window->actExportar->isEnabled());
    window->actExportar->trigger();

    seen.sort();
    EXPECT_EQ(seen, (QStringList{"Arquivos texto (*.txt *.csv)", "Exportar Plano de Contas",
                                 "Exportar Plano de Contas - escolha o arquivo a ser gerado"}));
    EXPECT_EQ(suffix, "txt");
    EXPECT_TRUE(confirmsOverwrite);
    const std::string text = fixture::ReadTextFile(destination);
    // Four blocks of 374 characters. The second block begins with the first classification, padded
    // to 30 characters.
    EXPECT_EQ(text.size(), 4u * 374);  // the title and three accounts of every field
    EXPECT_EQ(text.substr(374, 30), "1                             ");
    EXPECT_EQ(window->store.tblPlanoClassificacao->AsString(), "11");
    // The table's controls end enabled and the current record is still 11 after the export.
    EXPECT_FALSE(window->store.tblPlano.ControlsDisabled());
}

}  // namespace

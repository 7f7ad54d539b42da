/*
 * Connects the main window's export command to the text export dialog. The constructor sets
 * actExportar's handler, which runs actExportarExecute inside the window's error boundary. That
 * handler passes the chart table and PromptExportFile to the dialog, and the dialog calls
 * PromptExportFile whenever it needs a file name.
 */
#include "app/export_wiring.h"

#include <QFileInfo>

#include "app/form_principal.h"
#include "app/ui_helpers.h"
#include "browse/error_boundary.h"
#include "exchange/ui/dlg_exportacao.h"

namespace orvel::app {

ExportWiring::ExportWiring(TFormPrincipal& form) : QObject(&form), form_(form) {
    setObjectName("ExportWiring");
    form_.actExportar->OnExecute = [this](browse::TLXDataSetAction&) {
        browse::Guarded(&form_, [this] { actExportarExecute(); });
    };
}

void ExportWiring::actExportarExecute() {
    exchange::ShowExportDialog(QStringLiteral("Exportar Plano de Contas"), form_.store.tblPlano, &PromptExportFile,
                               &form_);
}

bool ExportWiring::PromptExportFile(QString& fileName, QWidget* parent) {
    // Replacing an existing file is asked first: the export empties it.
    const QString folder = fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath();
    return PromptFileName(fileName, QString::fromUtf8("Exportar Plano de Contas - escolha o arquivo a ser gerado"),
                          folder, QStringLiteral("txt"),
                          QStringLiteral("Arquivos texto (*.txt;*.csv)|*.txt;*.csv|Todos os arquivos (*.*)|*.*"), 1,
                          PromptOption::OverwritePrompt, parent);
}

}  // namespace orvel::app

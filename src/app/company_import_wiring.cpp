/*
 * Connects "Importar da Empresa..." to the import dialog. The action builds a context from the
 * main window's store, base folder, open company, fonts and ini file, and passes the dialog the
 * classification of the current account. Afterwards it brings the chart view's order control into
 * line with the chart's index and refreshes the window's actions.
 */
#include "app/company_import_wiring.h"

#include "app/form_principal.h"
#include "browse/chart_view.h"
#include "browse/error_boundary.h"
#include "exchange/ui/dlg_plano_importar_parcial.h"
#include "store/company_settings.h"
#include "store/schemas.h"

namespace orvel::app {

CompanyImportWiring::CompanyImportWiring(TFormPrincipal& form) : QObject(&form), form_(form) {
    setObjectName("CompanyImportWiring");
    form_.actImportarDaEmpresa->OnExecute = [this](browse::TLXDataSetAction&) {
        browse::Guarded(&form_, [this] { actImportarDaEmpresaExecute(); });
    };
}

void CompanyImportWiring::actImportarDaEmpresaExecute() {
    exchange::CompanyImportContext context;
    context.store = &form_.store;
    context.baseFolder = form_.BaseFolder();
    context.companyCode = form_.CompanyCode().toStdString();
    context.analyticFont = form_.Settings.analyticFont;
    context.syntheticFont = form_.Settings.syntheticFont;
    context.iniFile = store::OrvelIniFile();
    store::DataSet& plano = form_.store.tblPlano;
    // An empty chart gives an empty classification instead of reading a field that has no record.
    const std::string current = plano.IsEmpty() ? std::string() : form_.store.tblPlanoClassificacao->PlainValue();
    exchange::ShowCompanyImportDialog(context, current, &form_);
    // An import, done or undone, leaves the chart in classification order.
    auto* view = form_.findChild<browse::ChartView*>();
    // The view's order is changed only when the chart's index is already classification and the
    // view shows another order, so the control follows the data without reordering it.
    if (view && view->Order() != browse::kOrderClassificacao && plano.IndexName() == store::kIndexClassificacao)
        view->SetOrder(browse::kOrderClassificacao);
    form_.UpdateActions();
}

}  // namespace orvel::app

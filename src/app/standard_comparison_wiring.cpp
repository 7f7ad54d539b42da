/*
 * Wires "Comparar plano padrão" to the comparison dialog. The action fills a
 * StandardComparisonContext from the main window: the store, the editing rules, folders, the
 * company code and name, and a callback for choosing files. It then shows the dialog modally and
 * returns the focus to the grid.
 */
#include "app/standard_comparison_wiring.h"

#include <QDir>

#include "app/editing_wiring.h"
#include "app/form_principal.h"
#include "app/ui_helpers.h"
#include "browse/error_boundary.h"
#include "exchange/ui/dlg_comparar_plano_padrao.h"
#include "store/company_settings.h"

namespace orvel::app {

StandardComparisonWiring::StandardComparisonWiring(TFormPrincipal& form) : QObject(&form), form_(form) {
    setObjectName("StandardComparisonWiring");
    form_.actCompararPlanoPadrao->OnExecute = [this](browse::TLXDataSetAction&) {
        browse::Guarded(&form_, [this] { actCompararPlanoPadraoExecute(); });
    };
}

void StandardComparisonWiring::actCompararPlanoPadraoExecute() {
    auto* editing = form_.findChild<EditingWiring*>();
    // The rules come from the EditingWiring child, so without it, or with the chart closed, the
    // action does nothing.
    if (!editing || !form_.store.tblPlano.Active()) return;
    exchange::StandardComparisonContext context;
    context.store = &form_.store;
    context.rules = &editing->rules();
    context.baseFolder = form_.BaseFolder();
    context.companyCode = form_.CompanyCode().toStdString();
    // The company name is taken from the text shown in status panel 0.
    context.companyName = form_.StatusPanelText(0).toStdString();
    context.iniFile = store::OrvelIniFile();
    // Returns the empty string when the person cancels. Saving asks before overwriting and
    // defaults to "txt"; opening requires an existing file.
    context.promptFile = [this](const std::string& title, const std::string& filter, bool save) {
        QString fileName;
        if (!PromptFileName(fileName, QString::fromStdString(title), QDir::homePath(), save ? "txt" : QString(),
                            QString::fromStdString(filter), 1,
                            save ? PromptOption::OverwritePrompt : PromptOption::ExistingFile, &form_))
            return std::string();
        return fileName.toStdString();
    };
    exchange::ShowStandardComparisonDialog(context, &form_);
    // After the dialog closes, the grid gets the focus back and the actions are recomputed for the
    // chart's current state.
    form_.grdPlano->setFocus(Qt::OtherFocusReason);
    form_.UpdateActions();
}

}  // namespace orvel::app

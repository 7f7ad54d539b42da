/*
 * Wires "Imprimir..." to the report catalogue. The constructor makes the report data module on the
 * window's store and replaces the designer's ShowModal with ShowReportDesigner. actImprimirExecute
 * freezes the grid, bookmarks the current account and opens the catalogue. A local guard undoes
 * both when the method leaves, whether by a normal return or by an exception.
 */
#include "app/reports_wiring.h"

#include "app/form_principal.h"
#include "browse/error_boundary.h"
#include "reports/dm_relatorio.h"
#include "reports/ui/dlg_fast_report.h"
#include "reports/ui/report_designer.h"

namespace orvel::app {

using browse::TLXDataSetAction;

ReportsWiring::ReportsWiring(TFormPrincipal& form)
    : QObject(&form), form_(form), dataModule_(std::make_unique<reports::TDmRelatorio>(form.store)) {
    setObjectName("ReportsWiring");
    dataModule_->frDesigner1.ShowModal = reports::ShowReportDesigner;
    form.actImprimir->OnExecute = [this](TLXDataSetAction&) {
        browse::Guarded(&form_, [this] { actImprimirExecute(); });
    };
}

// The window's members (and its actions) are gone by now; nothing of them is
// touched.
ReportsWiring::~ReportsWiring() = default;

void ReportsWiring::actImprimirExecute() {
    store::DataSet& chart = form_.store.tblPlano;
    chart.DisableControls();
    const store::DataSet::Bookmark bookmark = chart.GetBookmark();
    // bookmark is a reference to the local declared above, which is destroyed after restore. The
    // destructor reaches EnableControls even when GotoBookmark throws, so DisableControls is
    // always balanced.
    struct Restore {
        store::DataSet& chart;
        const store::DataSet::Bookmark& bookmark;
        ~Restore() {
            try {
                if (chart.Active() && chart.BookmarkValid(bookmark)) chart.GotoBookmark(bookmark);
            } catch (...) {
                // The account is gone: the grid stays where the chart is.
            }
            chart.EnableControls();
        }
    } restore{chart, bookmark};
    reports::TDmRelatorio& dm = *dataModule_;
    reports::ShowReportCatalogue(dm.frRelatorio, dm.frDesigner1, QString::fromStdString(dm.ReportsFolder()),
                                 QString::fromStdString(dm.TemplatesFolder()), QString(), QString(), true, true, &form_);
}

}  // namespace orvel::app

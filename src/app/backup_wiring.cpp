/*
 * Connects the main window's backup and restore actions to the backup dialogs. Each action picks a
 * company through ChooseCompany and passes the dialog call to WithCompanyClosed. WithCompanyClosed
 * closes the company first only when it is the one the window has open. A local guard object then
 * reopens that company in its destructor, so the reopening happens both when the dialog returns
 * and when it throws. On reopening it reapplies the chart view's order and filters and returns to
 * the account that was current. PromptBackupFile adapts the backup dialog's file request to the
 * program's PromptFileName.
 */
#include "app/backup_wiring.h"

#include <ctime>

#include "app/dlg_empresa.h"
#include "app/form_principal.h"
#include "app/ui_helpers.h"
#include "backup/company_backup.h"
#include "backup/ui/dlg_backup.h"
#include "browse/chart_view.h"
#include "browse/error_boundary.h"
#include "store/company_settings.h"
#include "store/dataset.h"
#include "util/errors.h"

namespace orvel::app {

BackupWiring::BackupWiring(TFormPrincipal& form) : QObject(&form), form_(form) {
    setObjectName("BackupWiring");
    // Each handler runs inside Guarded, so an error, including the chooser's "Operação
    // cancelada!", is handled at the Qt boundary instead of escaping into Qt's event dispatch.
    form_.actBackup->OnExecute = [this](browse::TLXDataSetAction&) {
        browse::Guarded(&form_, [this] { actBackupExecute(); });
    };
    form_.actRestore->OnExecute = [this](browse::TLXDataSetAction&) {
        browse::Guarded(&form_, [this] { actRestoreExecute(); });
    };
}

void BackupWiring::actBackupExecute() {
    const std::string code = ChooseCompany(QString::fromUtf8("Gerar Back-up"));
    const std::string& base = form_.BaseFolder();
    WithCompanyClosed(code, [&] {
        // The default archive name is built from the base folder, the code and the current time.
        // The include and exclude patterns limit the archive to that company's files.
        backup::ShowBackupDialog(QString::fromStdString(backup::DefaultArchiveName(base, code, std::time(nullptr))),
                                 backup::IncludePattern(base, code), backup::ExcludePattern(base, code),
                                 &PromptBackupFile, &form_);
    });
}

void BackupWiring::actRestoreExecute() {
    const std::string code = ChooseCompany(QString::fromUtf8("Restaurar Back-up"));
    WithCompanyClosed(code, [&] {
        // A restore works on the company's folder under the base folder rather than on file
        // patterns.
        backup::ShowRestoreDialog(store::CompanyFolder(form_.BaseFolder(), code), &PromptBackupFile, &form_);
    });
}

std::string BackupWiring::ChooseCompany(const QString& caption) {
    store::DataSet& companies = form_.store.tblEmpresa;
    const std::string open = form_.CompanyCode().toStdString();
    // With a single company there is nothing to choose: the open company's code is used, or, when
    // none is open, the list's current record.
    if (companies.RecordCount() == 1) return open.empty() ? companies.FieldByName("Codigo")->AsString() : open;
    // Positioning the list on the open company makes the chooser start on it.
    if (!open.empty()) companies.FindKey({store::Value{open}});
    TDlgEmpresa chooser(companies, &form_);
    chooser.setWindowTitle(caption);
    const bool chosen = chooser.exec() == QDialog::Accepted;
    // This is read before the list is moved back, because the chooser leaves the list on the row
    // the person moved to.
    const std::string code = companies.FieldByName("Codigo")->AsString();
    // The list stays on the open company, whose code the program keeps at the end.
    if (!open.empty()) companies.FindKey({store::Value{open}});
    // The error is raised only after the list is repositioned, so a cancel still leaves the list
    // on the open company.
    if (!chosen) throw Error("Operação cancelada!");
    return code;
}

void BackupWiring::WithCompanyClosed(const std::string& code, const std::function<void()>& body) {
    const QString company = QString::fromStdString(code);
    // A company other than the open one is worked on directly; only the open company has to be
    // closed for the dialog.
    if (company != form_.CompanyCode()) {
        body();
        return;
    }
    store::DataSet& chart = form_.store.tblPlano;
    // The current account's code is remembered so it can be found again; 0 means there is nothing
    // to return to, because the chart is closed or empty.
    const std::int64_t account = chart.Active() && !chart.IsEmpty() ? form_.store.tblPlanoCodigo->AsInteger() : 0;
    form_.CloseCompany();
    // Opened again whatever the dialog did; a failure to open is reported,
    // not raised over the dialog's own error.
    struct Reopen {
        BackupWiring& wiring;
        QString company;
        std::int64_t account;
        // An exception that leaves a destructor during unwinding ends the program, so the whole
        // reopening runs inside Guarded and any failure is only reported.
        ~Reopen() {
            browse::Guarded(&wiring.form_, [this] {
                wiring.form_.OpenCompany(company);
                store::DataSet& chart = wiring.form_.store.tblPlano;
                if (auto* view = wiring.form_.findChild<browse::ChartView*>()) {
                    // Setting the order the view already has reapplies it to the freshly opened
                    // chart; the filters are then applied again.
                    view->SetOrder(view->Order());
                    view->ApplyFilters();
                }
                if (account != 0 && chart.Active()) {
                    const std::string index = chart.IndexName();
                    // The account is searched with no index name set and the previous index is
                    // restored afterwards. When the account is no longer there, the chart goes to
                    // its first record.
                    chart.SetIndexName("");
                    const bool found = chart.FindKey({store::Value{account}});
                    chart.SetIndexName(index);
                    if (!found) chart.First();
                }
                wiring.form_.UpdateActions();
            });
        }
    } reopen{*this, company, account};
    body();
}

bool BackupWiring::PromptBackupFile(QString& fileName, const backup::FileDialogRequest& dialog, QWidget* parent) {
    // Open requests, which set existingFile, ask for an existing file; save requests pass no
    // option.
    return PromptFileName(fileName, dialog.title, dialog.initialFolder, dialog.defaultExtension, dialog.filter, 1,
                          dialog.existingFile ? PromptOption::ExistingFile : PromptOption::None, parent);
}

}  // namespace orvel::app

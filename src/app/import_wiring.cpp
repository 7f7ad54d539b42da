#include "app/import_wiring.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>

#include "app/dlg_progresso.h"
#include "app/form_principal.h"
#include "app/ui_helpers.h"
#include "browse/error_boundary.h"
#include "exchange/account_import.h"
#include "exchange/annex_import.h"

namespace orvel::app {

namespace {

// The top bar of the main window; the window repaints at each step, without
// taking the person's input while the import runs.
class TopBarProgress final : public exchange::ImportProgress {
public:
    explicit TopBarProgress(ClampedProgressBar& bar) : bar_(bar) {}
    void Start(int maximum) override {
        bar_.SetMaximum(maximum);
        bar_.SetPosition(0);
        Repaint();
    }
    void Step() override {
        bar_.Step(1);
        Repaint();
    }
    void SetPosition(int position) override {
        bar_.SetPosition(position);
        Repaint();
    }

private:
    static void Repaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    ClampedProgressBar& bar_;
};

}  // namespace

ImportWiring::ImportWiring(TFormPrincipal& form) : QObject(&form), form_(form) {
    setObjectName("ImportWiring");
    form.actImportar->OnExecute = [this](browse::TLXDataSetAction&) {
        browse::Guarded(this, [this] { actImportarExecute(); });
    };

    Importarcomentrios1 = new QAction(QString::fromUtf8("Importar comentários"), this);
    Importarcomentrios1->setObjectName("Importarcomentrios1");
    const QList<QAction*> items = form.mnuManutencao->actions();
    form.mnuManutencao->insertAction(items.isEmpty() ? nullptr : items.first(), Importarcomentrios1);
    connect(Importarcomentrios1, &QAction::triggered, this,
            browse::GuardedSlot(this, [this] { Importarcomentrios1Click(); }));
}

void ImportWiring::actImportarExecute() {
    Run(QString::fromUtf8("Importar arquivo"), QString(), QString::fromUtf8("Todos os arquivos|*.*"),
        exchange::ImportAccountsFile);
}

void ImportWiring::Importarcomentrios1Click() {
    // The item is always there; an account being edited would be posted by
    // the walk, and a closed chart has nothing to receive the texts.
    store::DataSet& chart = form_.store.tblPlano;
    if (!chart.Active() || chart.Editing()) {
        QApplication::beep();
        return;
    }
    Run(QString::fromUtf8("Importar do arquivo"), "txt", QString::fromUtf8("Arquivos texto (*.txt)|*.txt"),
        exchange::ImportAnnexFile);
}

void ImportWiring::Run(const QString& title, const QString& defaultExtension, const QString& filter,
                       const ImportFunction& import) {
    QString fileName;
    if (!PromptFileName(fileName, title, QDir::homePath(), defaultExtension, filter, 1, PromptOption::ExistingFile,
                        &form_))
        return;
    // The records pass through the record page as if typed; the person gets
    // the grid back, also after an error.
    struct GridFocusAtEnd {
        QWidget* grid;
        ~GridFocusAtEnd() { grid->setFocus(Qt::OtherFocusReason); }
    } focus{form_.grdPlano};
    TopBarProgress progress(*form_.pgbTop);
    import(form_.store, fileName.toStdString(), progress);
}

}  // namespace orvel::app

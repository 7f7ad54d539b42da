/*
 * Hooks the companion exports and the batch adjustments to the main window's data-set actions,
 * each run through browse::Guarded, and adds two plain items to the maintenance menu. The
 * adjustments that need chart rules fetch them on each run from the window's EditingWiring child,
 * so that wiring must exist by the time a command runs. The export folders are fixed when this
 * object is built.
 */
#include "app/walk_commands_wiring.h"

#include <QAction>
#include <QMenu>

#include "app/editing_wiring.h"
#include "app/form_principal.h"
#include "browse/data_controls.h"
#include "browse/error_boundary.h"
#include "exchange/batch_adjustments.h"
#include "exchange/chart_walk.h"
#include "exchange/companion_export.h"
#include "exchange/text_export.h"
#include "store/company_settings.h"
#include "util/userinterface.h"

namespace orvel::app {

using browse::TLXDataSetAction;

WalkCommandsWiring::WalkCommandsWiring(TFormPrincipal& form)
    : QObject(&form),
      companionFolder(store::WritableProgramFolder()),
      modelFolder(store::ProgramDataFolder() + exchange::kModelFolderName),
      form_(form) {
    setObjectName("WalkCommandsWiring");
    // The command is moved into the handler, so each action owns its own copy.
    auto wire = [this](TLXDataSetAction* action, std::function<void()> command) {
        action->OnExecute = [this, command = std::move(command)](TLXDataSetAction&) { browse::Guarded(&form_, command); };
    };
    store::CompanyStore& store = form_.store;
    wire(form_.actExportarBrisum, [this] { actExportarBrisumExecute(); });
    wire(form_.actExportarKelvra, [this] { actExportarKelvraExecute(); });
    wire(form_.actAjustarSinteticas, [&store] { exchange::AdjustSynthetics(store); });
    wire(form_.actAjustarAnaliticas, [&store] { exchange::AdjustAnalytics(store); });
    wire(form_.actAjustarContinua, [&store] { exchange::AdjustContinua(store); });
    wire(form_.actExcluirExterior, [this, &store] { exchange::DeleteExterior(store, Rules()); });
    wire(form_.actAjustarNivel7, [this, &store] { exchange::AdjustLevel7(store, Rules()); });
    wire(form_.actAjustarNivel13, [] { ShowInformation(exchange::kAjustarNivel13Message); });

    // The two items without an action, always enabled.
    Criarcontasatnvel111 = new QAction(QString::fromUtf8("Criar contas até nível 11"), this);
    Criarcontasatnvel111->setObjectName("Criarcontasatnvel111");
    connect(Criarcontasatnvel111, &QAction::triggered, this,
            browse::GuardedSlot(this, [] { ShowInformation(exchange::kCriarContasNivel11Message); }));
    Ajustarhfen1 = new QAction(QString::fromUtf8("Ajustar hífen / \"CONTINUA...\""), this);
    Ajustarhfen1->setObjectName("Ajustarhfen1");
    Ajustarhfen1->setVisible(false);
    connect(Ajustarhfen1, &QAction::triggered, this, browse::GuardedSlot(this, [this] { Ajustarhfen1Click(); }));
    QMenu& menu = *form_.mnuManutencao;
    const QList<QAction*> items = menu.actions();
    // On an empty menu a null position appends the item; otherwise it goes before the first item.
    menu.insertAction(items.isEmpty() ? nullptr : items.first(), Criarcontasatnvel111);
    // Qt appends the item when the given action is not in this menu.
    menu.insertAction(form_.actAjustarAnaliticas, Ajustarhfen1);
}

// Looked up on every call rather than kept, so it uses whichever wiring exists when the command
// runs.
chart::ChartRules& WalkCommandsWiring::Rules() { return form_.findChild<EditingWiring*>()->rules(); }

void WalkCommandsWiring::actExportarBrisumExecute() {
    exchange::ProgressWindow progress(exchange::kBrisumProgressText, exchange::kCompanionProgressCaption);
    exchange::ExportToBrisum(form_.store, modelFolder, companionFolder + exchange::kBrisumFolderName, &progress);
}

void WalkCommandsWiring::actExportarKelvraExecute() {
    exchange::ProgressWindow progress(exchange::kKelvraProgressText, exchange::kCompanionProgressCaption);
    // Counts the characters the export had to replace in names; the export fills it through the
    // pointer.
    size_t replaced = 0;
    // This export gets a full file path (companion folder, Kelvra folder, file name); the Brisum
    // export gets a folder plus the model folder.
    exchange::ExportToKelvra(form_.store, companionFolder + exchange::kKelvraFolderName + "/" + exchange::kKelvraFileName,
                             &progress, &replaced);
    // Done quietly, unless a name lost characters on the way.
    if (replaced > 0) ShowWarning(exchange::ReplacedCharactersMessage(replaced));
}

void WalkCommandsWiring::Ajustarhfen1Click() {
    // Only a focused DBMemo linked to the chart table counts; any other focused widget, or none,
    // returns at once.
    auto* memo = qobject_cast<browse::DBMemo*>(form_.focusWidget());
    if (!memo || memo->link().dataSet() != &form_.store.tblPlano) return;
    store::Field* field = memo->link().field();
    if (!field || !form_.store.tblPlano.Active() || form_.store.tblPlano.IsEmpty()) return;
    // What was typed into the memo goes into the field first.
    if (memo->link().Editing()) memo->link().UpdateRecord();
    exchange::AdjustHyphens(*field);
}

}  // namespace orvel::app

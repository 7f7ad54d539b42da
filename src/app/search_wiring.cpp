/*
 * Connects the main window's three search actions, the grid's keys and exit, the window's reset
 * signal and the record pages' search request to the browse search code. incremental_ receives two
 * callbacks, SetOrder and the window's hint line, and keys_ feeds it the grid's keys. incremental_
 * is declared before keys_, so it exists when keys_ is built around it. The destructor removes
 * each hook whose target still exists, which the QPointer members let it check.
 */
#include "app/search_wiring.h"

#include <QApplication>
#include <QRadioButton>

#include "app/form_principal.h"
#include "browse/chart_grid.h"
#include "browse/chart_view.h"
#include "browse/data_controls.h"
#include "browse/dlg_localizar.h"
#include "browse/error_boundary.h"
#include "browse/dlg_localizar_indexado.h"
#include "browse/record_pages.h"

namespace orvel::app {

using browse::TLXDataSetAction;

SearchWiring::SearchWiring(TFormPrincipal& form)
    : QObject(&form),
      form_(form),
      view_(form.findChild<browse::ChartView*>()),
      grid_(form.grdPlano),
      pages_(form.findChild<browse::RecordPages*>()),
      actions_{form.actLocalizar, form.actLocalizarEspecial, form.actLocalizarSintetica},
      incremental_(form.store.tblPlano, [this](int order) { return SetOrder(order); },
                   [this](const QString& text) { form_.ShowHint(text); }),
      keys_(incremental_, this) {
    setObjectName("SearchWiring");
    form_.actLocalizar->OnExecute = [this](TLXDataSetAction&) { actLocalizarExecute(); };
    form_.actLocalizarEspecial->OnExecute = [this](TLXDataSetAction&) { actLocalizarEspecialExecute(); };
    form_.actLocalizarSintetica->OnExecute = [this](TLXDataSetAction&) { actLocalizarSinteticaExecute(); };
    form_.grdPlano->installEventFilter(&keys_);
    form_.grdPlano->OnExit = [this] { incremental_.Exit(); };
    // A reset of the window's transient state also ends any incremental search in progress.
    connect(&form_, &TFormPrincipal::TransientStateReset, this, browse::GuardedSlot(this, [this] { incremental_.Exit(); }));
    if (pages_) pages_->OnSearchRequested = [this](int) { actLocalizarExecute(); };
}

SearchWiring::~SearchWiring() {
    if (grid_) {
        grid_->OnExit = nullptr;
        grid_->removeEventFilter(&keys_);
    }
    if (pages_) pages_->OnSearchRequested = nullptr;
    for (const auto& action : actions_)
        if (action) action->OnExecute = nullptr;
}

// With the chart view gone, no order can be set and the search is told it failed.
bool SearchWiring::SetOrder(int order) { return view_ && view_->SetOrder(order); }

void SearchWiring::actLocalizarExecute() {
    browse::RunIndexedSearch(form_.store.tblPlano, form_.store.tblPlanoClassificacao->EditMask(), &form_);
}

void SearchWiring::actLocalizarEspecialExecute() {
    // When focus is in another top-level window, such as a dialog, the main window's own last
    // focused child is used. That may be null, in which case FieldOfControl returns nullptr and
    // the search has no preselected field.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window() != &form_) focused = form_.focusWidget();
    browse::RunFieldSearch(form_.store.tblPlano, focused, FieldOfControl(focused), &form_);
}

void SearchWiring::actLocalizarSinteticaExecute() {
    browse::JumpToSynthetic(form_.store.tblPlano, *form_.store.tblPlanoSintetica);
}

// Checked in order: chart grid, data-aware control, radio button inside a data-aware parent. A
// null control fails every cast and gives nullptr.
store::Field* SearchWiring::FieldOfControl(QWidget* control) {
    if (auto* grid = qobject_cast<browse::ChartGrid*>(control))
        return grid->chartModel()->FieldOf(grid->SelectedColumn());
    if (auto* bound = dynamic_cast<browse::DataAwareControl*>(control)) return bound->link().field();
    // A radio button answers for the data-aware group around it.
    if (qobject_cast<QRadioButton*>(control))
        if (auto* group = dynamic_cast<browse::DataAwareControl*>(control->parentWidget())) return group->link().field();
    return nullptr;
}

}  // namespace orvel::app

/*
 * Builds the main window's record pages and chart view from the window's own widgets, actions and
 * state, and links the two: the view asks the pages to repaint their tabs, and the pages ask the
 * view to change order. It then routes menu items and data-set actions to the view and reacts to
 * the window's start-up and company signals. Unbind clears the cross-links before the window's
 * members go away.
 */
#include "app/view_wiring.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "app/form_principal.h"
#include "app/ui_helpers.h"
#include "browse/chart_grid.h"
#include "browse/chart_view.h"
#include "browse/data_controls.h"
#include "browse/error_boundary.h"
#include "browse/record_pages.h"

namespace orvel::app {

using browse::TLXDataSetAction;

ViewWiring::ViewWiring(TFormPrincipal& form) : QObject(&form), form_(form) {
    setObjectName("ViewWiring");
    browse::RecordPages::Pages pages;
    pages.pgcBottom = form.pgcBottom;
    pages.tabCadastro = form.tabCadastro;
    pages.tabANS = form.tabANS;
    pages.tabUnBR = form.tabUnBR;
    pages.tabDozazezez = form.tabDozazezez;
    pages.tabAnotacao = form.tabAnotacao;
    pages_ = new browse::RecordPages(form.store, form.dtsPlano, form.dtsAuxiliar, pages, &form);
    // Colours are applied again on RecordPagesPrepared, from the settings as they are at that
    // point.
    pages_->SetColours(form.Settings.chart);
    pages_->SetFocusColour = SetFocusColour;
    pages_->ShowHint = [this](const QString& hint) { form_.ShowHint(hint); };
    pages_->ToolBar2->addActions({form.actAnotacaoIncluir, form.actAnotacaoAlterar, form.actAnotacaoExcluir});
    pages_->ToolBar2->addSeparator();
    pages_->ToolBar2->addActions({form.actAnotacaoConfirmar, form.actAnotacaoCancelar});

    browse::ChartView::Parts parts;
    parts.grdPlano = form.grdPlano;
    parts.mmoSinteticas = form.mmoSinteticas;
    // The view is handed the addresses of the window's own classification, branch and level
    // fields, not their values.
    parts.currentClassification = &form.CurrentClassification;
    parts.branch = &form.BranchClassification;
    parts.maxLevel = &form.MaxLevel;
    parts.actFiltrarNivelSelecionado = form.actFiltrarNivelSelecionado;
    parts.actFiltrarClassificacao = form.actFiltrarClassificacao;
    parts.actExibirOcultas = form.actExibirOcultas;
    parts.actExibirPainelSinteticas = form.actExibirPainelSinteticas;
    // These are the menu-bar and popup order items; WireCommands hands each item's data value to
    // SetOrder.
    parts.orderItems = {form.mnuPorClassificacao, form.mnuPorNome, form.mnuPorUltimoNivel};
    parts.popOrderItems = {form.popPorClassificacao, form.popPorNome, form.popPorUltimoNivel};
    parts.mnuFiltrarNivel = form.mnuFiltrarNivel;
    parts.popFiltrarNivel = form.popFiltrarNivel;
    parts.mnuSinteticas = form.mnuSinteticas;
    parts.mnuSinteticas0 = form.mnuSinteticas0;
    // The labels belong to the record pages, which is why the pages are built before the view.
    parts.LabelClassificacao = pages_->LabelClassificacao;
    parts.LabelNome = pages_->LabelNome;
    view_ = new browse::ChartView(form.store, parts, &form);
    // The two callbacks make the pages and the view call each other, so both objects must exist
    // before either hook is set.
    view_->RepaintTabs = [this] { pages_->RepaintTabs(); };
    pages_->OnOrderRequested = [this](int tag) { view_->SetOrder(tag); };
    // Starts in classification order; a company opened later keeps whatever order is current by
    // then.
    view_->SetOrder(browse::kOrderClassificacao);

    WireCommands();
    WireStartUp();
}

// The window's members are gone by now; Unbind has let go of them.
ViewWiring::~ViewWiring() = default;

void ViewWiring::Unbind() {
    // The record pages' hooks call into the window and the view.
    pages_->ShowHint = nullptr;
    pages_->OnOrderRequested = nullptr;
    view_->RepaintTabs = nullptr;
    view_->Detach();
    form_.grdPlano->SetDataSource(nullptr);
    browse::UnbindDataControls(&form_);
}

void ViewWiring::WireCommands() {
    for (QAction* item : {form_.mnuPorClassificacao, form_.mnuPorNome, form_.mnuPorUltimoNivel, form_.popPorClassificacao,
                          form_.popPorNome, form_.popPorUltimoNivel})
        connect(item, &QAction::triggered, view_,
                browse::GuardedSlot(view_, [this, item] { view_->SetOrder(item->data().toInt()); }));

    // Builds a disable filter from a ChartView predicate. It only ever adds a reason to disable,
    // so an action already disabled by an earlier filter stays disabled.
    auto disableWhen = [](bool (browse::ChartView::*disabled)() const, browse::ChartView* view) {
        return [view, disabled](TLXDataSetAction&, bool& disable) { disable = disable || (view->*disabled)(); };
    };
    // Only the two level-filter actions get a predicate from the view; the other actions set here
    // get only an execute handler.
    form_.actFiltrarNivelSelecionado->OnExecute = [this](TLXDataSetAction&) { view_->actFiltrarNivelSelecionadoExecute(); };
    form_.actFiltrarNivelSelecionado->SetOnDisableFilter(
        disableWhen(&browse::ChartView::FiltrarNivelSelecionadoDisabled, view_));
    form_.actLimparFiltroNivel->OnExecute = [this](TLXDataSetAction&) { view_->actLimparFiltroNivelExecute(); };
    form_.actLimparFiltroNivel->SetOnDisableFilter(disableWhen(&browse::ChartView::LimparFiltroNivelDisabled, view_));
    form_.actFiltrarClassificacao->OnExecute = [this](TLXDataSetAction&) { view_->actFiltrarClassificacaoExecute(); };
    form_.actExibirOcultas->OnExecute = [this](TLXDataSetAction&) { view_->actExibirOcultasExecute(); };
    connect(form_.actExibirPainelSinteticas, &QAction::triggered, view_,
            browse::GuardedSlot(view_, [this] { view_->actExibirPainelSinteticasExecute(); }));
    form_.actGrade->OnExecute = [this](TLXDataSetAction&) { view_->actGradeExecute(); };
}

void ViewWiring::WireStartUp() {
    using browse::GuardedSlot;
    // With view_ (or pages_) as the context object, Qt drops each connection once that object is
    // destroyed.
    connect(&form_, &TFormPrincipal::LevelMenusRequested, view_, GuardedSlot(view_, [this] { view_->BuildLevelMenus(); }));
    connect(&form_, &TFormPrincipal::TransientStateReset, view_, GuardedSlot(view_, [this] { view_->ResetFilters(); }));
    connect(&form_, &TFormPrincipal::RecordPagesPrepared, pages_, GuardedSlot(pages_, [this] {
                // Colours come first, then the start-up preparation, then the tab repaint, so the
                // tabs show both.
                pages_->SetColours(form_.Settings.chart);
                pages_->PrepareAtStartUp();
                pages_->RepaintTabs();
            }));
    // A company opened later keeps the order the person chose: the menus,
    // labels and titles never contradict the table.
    connect(&form_, &TFormPrincipal::CompanyChanged, view_, GuardedSlot(view_, [this] {
                // Reapplies the current order to the newly opened table; this is skipped while the
                // table is inactive.
                if (form_.store.tblPlano.Active()) view_->SetOrder(view_->Order());
            }));
}

}  // namespace orvel::app

/*
 * Connects the main window's editing commands and editors to chart::ChartRules. rules_ is built
 * with the store and with this object. The remaining methods read window state (the maximum level,
 * menu checks, grid focus) and change the window (the shown page, focus, edit protection, the
 * annotation tab). The constructor throws at once when the window has no record pages or chart
 * view, before any handler is set. The destructor clears every handler and callback that could
 * still call into this object after it is gone.
 */
#include "app/editing_wiring.h"

#include <QApplication>
#include <QTabWidget>

#include "app/form_principal.h"
#include "app/ui_helpers.h"
#include "browse/chart_grid.h"
#include "browse/chart_view.h"
#include "browse/data_controls.h"
#include "browse/record_pages.h"

namespace orvel::app {

using browse::TLXDataSetAction;

namespace {
template <class T>
T& ChildOf(TFormPrincipal& form) {
    // findChild searches all descendants, and the first match found is used.
    T* child = form.findChild<T*>();
    if (!child) throw Error("A edição do plano precisa das páginas de cadastro e da visão do plano.");
    return *child;
}
}  // namespace

EditingWiring::EditingWiring(TFormPrincipal& form)
    : QObject(&form),
      form_(form),
      pages_(ChildOf<browse::RecordPages>(form)),
      view_(ChildOf<browse::ChartView>(form)),
      rules_(form.store, *this) {
    setObjectName("EditingWiring");
    // Actions are wired first, then editors; WireEditors ends by applying edit protection for the
    // record current at this moment.
    WireActions();
    WireEditors();
}

EditingWiring::~EditingWiring() {
    for (TLXDataSetAction* action : form_.DataSetActions()) {
        // The handlers of every data-set action are cleared, including any this class did not set.
        action->OnExecute = nullptr;
        action->OnUpdate = nullptr;
        action->SetOnDisableFilter(nullptr);
    }
    pages_.mmoAnotacao->link().OnAutoEdit = nullptr;
    view_.RefreshEditProtection = nullptr;
    view_.PositionAnnotation = nullptr;
}

void EditingWiring::WireActions() {
    // Incluir, Alterar, Confirmar, Cancelar and Excluir are the data set's
    // own operations; the rules run in its events.
    auto run = [](void (chart::ChartRules::*handler)(), chart::ChartRules& rules) {
        // Turns a ChartRules member function into an action handler. The rules are captured by
        // reference, so the handler must not outlive rules_, which is why the destructor clears
        // it.
        return [handler, &rules](TLXDataSetAction&) { (rules.*handler)(); };
    };
    using R = chart::ChartRules;
    form_.actOcultar->OnExecute = run(&R::actOcultarExecute, rules_);
    // Ocultar's own update replaces its reasons: enabled but while a new
    // account is being typed (hiding would post it half-typed), ticked for a
    // hidden account.
    form_.actOcultar->OnUpdate = [this](TLXDataSetAction& action) {
        action.setEnabled(form_.store.tblPlano.State() != store::DataSetState::Insert);
        action.setChecked(rules_.actOcultarChecked());
    };
    // The new update is applied at once, so the action's enabled and checked state match the rules
    // before anything else updates it.
    form_.actOcultar->UpdateState();
    form_.actIncluirMesmoNome->OnExecute = run(&R::actIncluirMesmoNomeExecute, rules_);
    form_.actPermitirAlterarAns->OnExecute = run(&R::actPermitirAlterarAnsExecute, rules_);
    form_.actAnsLimparComentarios->OnExecute = run(&R::actAnsLimparComentariosExecute, rules_);

    form_.actAnotacaoIncluir->OnExecute = run(&R::actAnotacaoIncluirExecute, rules_);
    form_.actAnotacaoAlterar->OnExecute = run(&R::actAnotacaoAlterarExecute, rules_);
    form_.actAnotacaoExcluir->OnExecute = run(&R::actAnotacaoExcluirExecute, rules_);
    form_.actAnotacaoConfirmar->OnExecute = run(&R::actAnotacaoConfirmarExecute, rules_);
    form_.actAnotacaoCancelar->OnExecute = run(&R::actAnotacaoCancelarExecute, rules_);
    auto filter = [this](bool (chart::ChartRules::*disabled)() const) {
        // A disable filter sets disable to the answer of the given ChartRules predicate.
        return [this, disabled](TLXDataSetAction&, bool& disable) { disable = (rules_.*disabled)(); };
    };
    form_.actAnotacaoIncluir->SetOnDisableFilter(filter(&R::actAnotacaoIncluirDisableFilter));
    form_.actAnotacaoAlterar->SetOnDisableFilter(filter(&R::actAnotacaoAlterarDisableFilter));
    form_.actAnotacaoExcluir->SetOnDisableFilter(filter(&R::actAnotacaoExcluirDisableFilter));
}

void EditingWiring::WireEditors() {
    // When the annotation memo puts its data set into editing on its own, the rules start the
    // annotation edit.
    pages_.mmoAnotacao->link().OnAutoEdit = [this](store::DataSet&) { rules_.StartAnnotationTyping(); };
    view_.RefreshEditProtection = [this] { rules_.RefreshEditProtection(); };
    view_.PositionAnnotation = [this] { rules_.PositionAnnotation(); };
    // Applied once now, since the view's callback only covers later changes.
    rules_.RefreshEditProtection();
}

int EditingWiring::MaxLevel() const { return form_.MaxLevel; }

bool EditingWiring::FillMissingSynthetics() const { return form_.mnuPreencherSinteticasInexistentes->isChecked(); }

bool EditingWiring::AnsChangesAllowed() const { return form_.actPermitirAlterarAns->isChecked(); }

bool EditingWiring::GridFocused() const { return form_.grdPlano->hasFocus(); }

void EditingWiring::FocusGrid() { form_.grdPlano->setFocus(Qt::OtherFocusReason); }

void EditingWiring::ShowRecordPageForInsert() {
    // The record page is shown before the focus is set, because a hidden editor cannot take it.
    form_.pgcBottom->setCurrentWidget(form_.tabCadastro);
    // As if tabbed into: the masked editor's caret on its first position.
    pages_.edtClassificacao->setFocus(Qt::TabFocusReason);
}

void EditingWiring::FocusRecordPageForEdit() {
    // The first control of the current page that takes the focus by Tab.
    QWidget* page = form_.pgcBottom->currentWidget();
    if (!page) return;
    // The focus chain covers the whole window, so the walk skips widgets outside the page and
    // stops on returning to the page. When no control qualifies, the focus is left where it is.
    for (QWidget* next = page->nextInFocusChain(); next && next != page; next = next->nextInFocusChain()) {
        if (!page->isAncestorOf(next)) continue;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(page)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void EditingWiring::SetEditProtection(bool isProtected) {
    for (browse::DBEdit* editor : {pages_.edtClassificacao, pages_.edtNome}) {
        editor->setReadOnly(isProtected);
        // Button face when read-only, the window colour when editable; the
        // editor that has the focus (a new account's classification) keeps
        // the focus colour.
        const bool focused = QApplication::focusWidget() == editor;
        SetFocusColour(editor, focused ? kGainingFocus : kLosingFocus, kFocusColour, isProtected);
    }
}

void EditingWiring::SetAnsCommentsEditable(bool editable) {
    form_.actAnsLimparComentarios->SetActive(editable);
    // Each memo MemosOf(0) returns follows the same switch as the clear-comments action, read-only
    // when comments are not editable.
    for (browse::DBMemo* memo : pages_.MemosOf(0)) memo->setReadOnly(!editable);
}

void EditingWiring::ShowAnnotationEditor() {
    const int tab = form_.pgcBottom->indexOf(form_.tabAnotacao);
    // The annotation tab may be hidden; it is made visible before it is selected and its memo
    // focused.
    form_.pgcBottom->setTabVisible(tab, true);
    form_.pgcBottom->setCurrentIndex(tab);
    pages_.mmoAnotacao->setFocus(Qt::OtherFocusReason);
}

}  // namespace orvel::app

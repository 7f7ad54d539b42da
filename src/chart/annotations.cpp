// Personal annotations: one free text per account in the table Auxiliar,
// whose record with code 0 is the placeholder that stands for "no
// annotation".
#include "chart/chart_rules.h"
#include "util/errors.h"
#include "util/text.h"

namespace orvel::chart {

namespace {
constexpr int64_t kPlaceholder = 0;
}

int64_t ChartRules::AnnotationCodigo() const {
    const store::DataSet& auxiliar = store_.tblAuxiliar;
    if (!auxiliar.Active() || (auxiliar.IsEmpty() && !auxiliar.Editing())) return kPlaceholder;
    return auxiliar.FieldByName("Codigo")->AsInteger();
}

int64_t ChartRules::CurrentAccountCodigo() const {
    const store::DataSet& plano = store_.tblPlano;
    if (!plano.Active() || (plano.IsEmpty() && !plano.Editing())) return kPlaceholder;
    return store_.tblPlanoCodigo->AsInteger();
}

void ChartRules::PositionAnnotation() {
    store::DataSet& auxiliar = store_.tblAuxiliar;
    if (!auxiliar.Active()) return;
    // Moving to another account saves an unconfirmed annotation.
    if (auxiliar.Editing()) auxiliar.Post();
    if (!auxiliar.FindKey({store::Value{CurrentAccountCodigo()}})) auxiliar.FindKey({store::Value{kPlaceholder}});
}

void ChartRules::actAnotacaoIncluirExecute() {
    if (store_.tblAuxiliar.Active()) store_.tblAuxiliar.Append();
}

void ChartRules::actAnotacaoAlterarExecute() {
    if (store_.tblAuxiliar.Active()) store_.tblAuxiliar.Edit();
}

void ChartRules::actAnotacaoExcluirExecute() {
    if (store_.tblAuxiliar.Active()) store_.tblAuxiliar.Delete();
}

void ChartRules::actAnotacaoConfirmarExecute() {
    if (store_.tblAuxiliar.Active()) store_.tblAuxiliar.Post();
}

void ChartRules::actAnotacaoCancelarExecute() {
    if (store_.tblAuxiliar.Active()) store_.tblAuxiliar.Cancel();
}

bool ChartRules::actAnotacaoIncluirDisableFilter() const {
    return !store_.tblAuxiliar.Active() || AnnotationCodigo() == CurrentAccountCodigo();
}

bool ChartRules::actAnotacaoAlterarDisableFilter() const {
    return !store_.tblAuxiliar.Active() || AnnotationCodigo() != CurrentAccountCodigo();
}

bool ChartRules::actAnotacaoExcluirDisableFilter() const { return actAnotacaoAlterarDisableFilter(); }

void ChartRules::StartAnnotationTyping() {
    store::DataSet& auxiliar = store_.tblAuxiliar;
    if (!auxiliar.Active() || auxiliar.Editing()) return;
    const int64_t account = CurrentAccountCodigo();
    if (account != kPlaceholder && AnnotationCodigo() == account) {
        auxiliar.Edit();
    } else if (account != kPlaceholder) {
        auxiliar.Append();
    }
}

void ChartRules::tblAuxiliarNewRecord() {
    store_.tblAuxiliar.FieldByName("Codigo")->SetAsInteger(CurrentAccountCodigo());
}

void ChartRules::tblAuxiliarBeforeEdit() {
    // The placeholder stands for "no annotation" and keeps its empty text.
    if (AnnotationCodigo() == kPlaceholder) Abort();
}

void ChartRules::tblAuxiliarBeforeDelete() {
    if (AnnotationCodigo() == kPlaceholder) Abort();
}

void ChartRules::tblAuxiliarAfterPost() {
    store::DataSet& auxiliar = store_.tblAuxiliar;
    if (Trim(auxiliar.FieldByName("Anotacao")->AsString()).empty()) {
        // An emptied annotation disappears.
        if (AnnotationCodigo() != kPlaceholder) auxiliar.Delete();
    } else {
        auxiliar.FlushBuffers();
    }
    RefreshChart();
}

void ChartRules::tblAuxiliarAfterDelete() {
    store_.tblAuxiliar.FlushBuffers();
    RefreshChart();
    // The cursor moved on to another account's annotation: back to this
    // account's (now the placeholder), so the memo does not show a stranger's
    // text.
    PositionAnnotation();
}

void ChartRules::dtsAuxiliarStateChange() { host_.ShowAnnotationEditor(); }

}  // namespace orvel::chart

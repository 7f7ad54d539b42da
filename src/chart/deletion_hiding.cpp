// Deletion (with a synthetic account's sub-accounts), hiding and showing,
// the protection of regulator and Dodoza accounts, and "Incluir com mesmo
// nome".
#include "chart/chart_rules.h"
#include "chart/cursor_scopes.h"
#include "store/schemas.h"
#include "util/errors.h"
#include "util/userinterface.h"

namespace orvel::chart {

namespace {

constexpr const char* kSyntheticSentence =
    "Você confirma a exclusão definitiva dessa conta sintética e de todas as suas subcontas (não é possível desfazer)?";
constexpr const char* kAnalyticSentence = "Você confirma a exclusão definitiva dessa conta (não é possível desfazer)?";

}  // namespace

// In batch mode the confirmation is skipped entirely. Tipo 1 and 2 get the ANS wording and tipo 3
// the Dodoza wording. Any other account is named by classification and name.
void ChartRules::tblPlanoBeforeDelete() {
    const int64_t tipo = store_.tblPlanoTipo->AsInteger();
    const bool analytic = store_.tblPlanoAnalitica->AsBoolean();
    if (!BatchMode) {
        std::string question;
        if (tipo == 1 || tipo == 2) {
            question = Format("Essa é uma conta criada pela ANS! %s", analytic ? kAnalyticSentence : kSyntheticSentence);
        } else if (tipo == 3) {
            question = Format("Essa é uma conta criada pela Dodoza do Brasil! %s",
                              analytic ? kAnalyticSentence : kSyntheticSentence);
        } else if (analytic) {
            question = Format("Você deseja excluir definitivamente a conta \"%s - %s\"?",
                              store_.tblPlanoClassificacao->DisplayText(), store_.tblPlanoNome->DisplayText());
        } else {
            question = Format("Você deseja excluir definitivamente a conta sintética \"%s - %s\" e todas as suas sub-contas?",
                              store_.tblPlanoClassificacao->DisplayText(), store_.tblPlanoNome->DisplayText());
        }
        // A refusal calls Abort before any sub-account or annotation is touched.
        if (!AskConfirmation(question, true)) Abort();
    }
    // Runs while tblPlano still sits on the account, because DeleteSubAccounts reads its
    // classification and level to build the filter.
    if (!analytic) DeleteSubAccounts();
    DeleteAnnotationOf(store_.tblPlanoCodigo->AsInteger());
}

void ChartRules::DeleteSubAccounts() {
    store::DataSet& clone = store_.tblPlanoClone;
    BusyCursor busy;
    detail::FilterScope filter(clone, detail::SubAccountFilter(store_.tblPlanoClassificacao->AsString(),
                                                               static_cast<int>(store_.tblPlanoNivel->AsInteger())));
    // The record count is read after the filter is on, so the progress maximum is the number of
    // sub-accounts. The scopes are destroyed in reverse order: rollback first, then controls
    // re-enabled, progress hidden and filter removed.
    detail::ProgressScope progress(BatchMode, "Excluindo sub-contas definitivamente", clone.RecordCount(),
                                   "Conta sintética excluída definitivamente");
    detail::ControlsDisabledScope quiet(store_.tblPlano);
    // All the sub-accounts go, or none: a failure rolls them all back. Their
    // annotations go with them, or a new account given a freed code would
    // show a stranger's note.
    detail::OwnTransaction transaction(store_.conMaster);
    clone.First();
    // The loop never calls Next; it relies on each Delete leaving the filtered clone on the
    // following record until none remain.
    while (!clone.Eof()) {
        ProcessMessages();
        DeleteAnnotationOf(store_.tblPlanoCloneCodigo->AsInteger());
        clone.Delete();
        progress.Step();
    }
    transaction.Commit();
}

void ChartRules::DeleteAnnotationOf(int64_t codigo) {
    store::DataSet& auxiliar = store_.tblAuxiliar;
    // An inactive annotations table, or a code that has no note, is silently skipped.
    if (auxiliar.Active() && auxiliar.FindKey({store::Value{codigo}})) auxiliar.Delete();
}

void ChartRules::tblPlanoAfterDelete() { store_.tblPlano.FlushBuffers(); }

void ChartRules::actOcultarExecute() {
    store::DataSet& plano = store_.tblPlano;
    store::DataSet& clone = store_.tblPlanoClone;
    // Nothing happens on a closed chart, or on an empty one that is not holding a record being
    // inserted.
    if (!plano.Active() || (plano.IsEmpty() && !plano.Editing())) return;
    // This is a toggle: status 0 becomes 1, and any other status becomes 0.
    const int target = store_.tblPlanoStatus->AsInteger() == 0 ? 1 : 0;
    const std::string classification = store_.tblPlanoClassificacao->AsString();
    // Read before the post: a hidden account may leave the grid's filter.
    const bool analytic = store_.tblPlanoAnalitica->AsBoolean();
    plano.Edit();
    store_.tblPlanoStatus->SetAsInteger(target);
    plano.Post();
    // An analytic account has no sub-accounts to carry the new status to.
    if (analytic) return;
    {
        BusyCursor busy;
        // In classification order the sub-accounts follow the account itself, so the walk from
        // FindKey ends at the first classification that does not begin with it. For example, "12"
        // covers "12", "121" and "1299" and stops at "13"; "12" itself already has the target
        // status and is skipped.
        clone.SetIndexName(store::kIndexClassificacao);
        if (clone.FindKey({store::Value{classification}})) {
            while (!clone.Eof() && store_.tblPlanoCloneClassificacao->AsString().starts_with(classification)) {
                if (store_.tblPlanoCloneStatus->AsInteger() != target) {
                    clone.Edit();
                    store_.tblPlanoCloneStatus->SetAsInteger(target);
                    // PostOrCancel keeps a refused post from leaving the clone in edit state.
                    detail::PostOrCancel(clone);
                }
                clone.Next();
            }
        }
    }
    // tblPlano is refreshed so that it shows the statuses changed through the clone.
    plano.Refresh();
}

bool ChartRules::actOcultarChecked() const {
    const store::DataSet& plano = store_.tblPlano;
    return plano.Active() && !plano.IsEmpty() && store_.tblPlanoStatus->AsInteger() == 1;
}

bool ChartRules::IsProtectedForEditing() const {
    if (!store_.tblPlano.Active()) return false;
    const int64_t tipo = store_.tblPlanoTipo->AsInteger();
    // Tipo 1 and 2 are editable only while ANS changes are allowed; tipo 3 is always protected.
    return ((tipo == 1 || tipo == 2) && !AnsChangesAllowed()) || tipo == 3;
}

void ChartRules::RefreshEditProtection() { host_.SetEditProtection(IsProtectedForEditing()); }

void ChartRules::actPermitirAlterarAnsExecute() {
    RefreshEditProtection();
    host_.SetAnsCommentsEditable(host_.AnsChangesAllowed());
}

void ChartRules::actAnsLimparComentariosExecute() {
    store::DataSet& plano = store_.tblPlano;
    if (!host_.AnsChangesAllowed() || !plano.Active() || (plano.IsEmpty() && !plano.Editing())) return;
    if (!AskConfirmation("Confirma a exclusão dos comentários da ANS para a conta selecionada?", true)) return;
    // When this method opens the edit it also posts it; a user's own open edit is joined and left
    // open.
    const bool startedEdit = !plano.Editing();
    if (startedEdit) plano.Edit();
    store_.tblPlanoFuncao->Clear();
    store_.tblPlanoFuncionamento->Clear();
    store_.tblPlanoObservacao->Clear();
    // Inside the user's own edit the change waits for Confirmar or Cancelar.
    if (startedEdit) plano.Post();
}

void ChartRules::actIncluirMesmoNomeExecute() {
    store::DataSet& plano = store_.tblPlano;
    if (!plano.Active()) return;
    const std::string name = store_.tblPlanoNome->AsString();
    // The name was read beforehand because Insert moves the cursor to a new, blank record.
    plano.Insert();
    store_.tblPlanoNome->SetAsString(name);
}

}  // namespace orvel::chart

// Account entry and validation: codes and defaults of a new account, the
// classification and name rules, the synthetic parent and the move of a
// synthetic account's sub-accounts.
#include <algorithm>

#include "chart/chart_rules.h"
#include "chart/cursor_scopes.h"
#include "store/schemas.h"
#include "util/errors.h"
#include "util/userinterface.h"

namespace orvel::chart {

namespace {

using store::DataSetState;
using store::Value;

Value Text(const std::string& text) { return Value{text}; }

// Natures of the chart's first-level groups: assets and expenses are debit,
// liabilities and revenues credit.
const char* NatureOfFirstLevel(char digit) {
    switch (digit) {
        case '2':
        case '3': return "C";
        default: return "D";
    }
}

}  // namespace

void ChartRules::tblPlanoBeforeInsert() { gridWasFocused_ = host_.GridFocused(); }

void ChartRules::tblPlanoNewRecord() {
    store::DataSet& clone = store_.tblPlanoClone;
    clone.SetIndexFieldNames("Codigo");
    clone.Last();
    const int last = clone.IsEmpty() ? 0 : static_cast<int>(store_.tblPlanoCloneCodigo->AsInteger());
    store_.tblPlanoCodigo->SetAsInteger(NextCodigo(last));
    store_.tblPlanoTipo->SetAsInteger(0);
    store_.tblPlanoClassificacao->SetPlainValue("");
    UseCompanyMask(startOfEdit_);
    startOfEdit_.SetValue("");
    startOfEditStored_.clear();
    RefreshEditProtection();
}

void ChartRules::tblPlanoAfterInsert() { host_.ShowRecordPageForInsert(); }

void ChartRules::tblPlanoBeforeEdit() {
    gridWasFocused_ = host_.GridFocused();
    startOfEditStored_ = store_.tblPlanoClassificacao->AsString();
    UseCompanyMask(startOfEdit_);
    startOfEdit_.SetValue(startOfEditStored_);
}

void ChartRules::tblPlanoAfterEdit() {
    if (host_.GridFocused()) host_.FocusRecordPageForEdit();
}

void ChartRules::tblPlanoClassificacaoValidate() {
    if (!store_.tblPlano.Editing()) return;
    CheckClassification();
    SetLevelAndAnalyticFlag();
}

void ChartRules::CheckClassification() {
    store::DataSet& plano = store_.tblPlano;
    store::DataSet& clone = store_.tblPlanoClone;
    const int64_t tipo = store_.tblPlanoTipo->AsInteger();
    if ((tipo == 1 || tipo == 2) && !AnsChangesAllowed())
        throw Error("Não é permitido alterar a Classificação de contas definidas pela ANS!");
    if (tipo == 3) throw Error("Não é permitido alterar a Classificação de contas definidas pela Dodoza do Brasil!");

    // The scratch structures live with the rules: a batch of entries (an
    // import) would otherwise build two of them per account.
    TLXAccountStructure& entered = scratchEntered_;
    TLXAccountStructure& parent = scratchParent_;
    UseCompanyMask(entered);
    UseCompanyMask(parent);
    entered.SetValue(store_.tblPlanoClassificacao->AsString());

    if (plano.State() == DataSetState::Edit) {
        const int64_t level = store_.tblPlanoNivel->AsInteger();
        if (level != entered.LevelCount() && level > 0 && !store_.tblPlanoAnalitica->AsBoolean())
            throw EValidateError(
                "Você não pode alterar o NÍVEL dessa conta!\r\n"
                "Exclua esta conta definitivamente e inclua uma nova conta com a classificação desejada.");
    }

    clone.SetIndexName(store::kIndexClassificacao);
    if (entered.Value() != startOfEdit_.Value() && clone.KeyExists({Text(entered.Value())}))
        throw Error(Format("A classificação %s já existe!", entered.MaskedValue()));

    if (entered.LevelCount() > 1) {
        parent.SetValue(entered.ValueUpToLevel(entered.LevelCount() - 1));
        if (!clone.FindKey({Text(parent.Value())})) {
            // Walk up to the nearest existing ancestor, listing the missing
            // levels from the immediate parent upwards.
            std::vector<std::string> missing;
            do {
                missing.push_back(parent.Value());
                if (parent.LevelCount() == 1) break;
                parent.SetValue(parent.ValueUpToLevel(parent.LevelCount() - 1));
            } while (!clone.FindKey({Text(parent.Value())}));
            if (clone.IsEmpty() || store_.tblPlanoCloneClassificacao->AsString() != parent.Value())
                throw Error("Não foi encontrada nenhuma conta sintética correspondente à classificação informada!");
            if (host_.FillMissingSynthetics()) CreateMissingSynthetics(missing);
        }
        // The second cursor stands on the parent, the nearest ancestor or the
        // last synthetic created, which all carry the same nature.
        if (plano.State() == DataSetState::Insert)
            store_.tblPlanoNatureza->SetAsString(store_.tblPlanoCloneNatureza->AsString());
    } else if (entered.LevelCount() == 1) {
        store_.tblPlanoNatureza->SetAsString(NatureOfFirstLevel(entered.Value()[0]));
    }
}

void ChartRules::CreateMissingSynthetics(const std::vector<std::string>& missing) {
    store::DataSet& clone = store_.tblPlanoClone;
    // Written through the second cursor, whose declared widths cut the name
    // to 50 characters and the nature to one.
    const std::string name = store_.tblPlanoCloneNome->AsString();
    const std::string nature = store_.tblPlanoCloneNatureza->AsString();
    TLXAccountStructure level(store_.tblPlanoClassificacao->EmptyMask());
    // Codes after the record's own and after every code in use: an edited
    // account's code is an old one, and an earlier entry of this record may
    // already have created accounts after it.
    int codigo = std::max(static_cast<int>(store_.tblPlanoCodigo->AsInteger()), HighestCodigo());
    for (auto entry = missing.rbegin(); entry != missing.rend(); ++entry) {
        if (clone.KeyExists({Text(*entry)})) continue;
        codigo = NextCodigo(codigo);
        level.SetValue(*entry);
        clone.Append();
        try {
            store_.tblPlanoCloneCodigo->SetAsInteger(codigo);
            store_.tblPlanoCloneClassificacao->SetPlainValue(*entry);
            store_.tblPlanoCloneNome->SetAsString(name);
            store_.tblPlanoCloneAnalitica->SetAsBoolean(false);
            store_.tblPlanoCloneNatureza->SetAsString(nature);
            store_.tblPlanoCloneSintetica->SetAsString(*entry);
            store_.tblPlanoCloneNivel->SetAsInteger(level.LevelCount());
        } catch (...) {
            clone.Cancel();
            throw;
        }
        detail::PostOrCancel(clone);
    }
}

void ChartRules::SetLevelAndAnalyticFlag() {
    const int64_t oldLevel = store_.tblPlanoNivel->AsInteger();
    const int newLevel = store_.tblPlanoClassificacao->LevelCount();
    store_.tblPlanoNivel->SetAsInteger(newLevel);
    // A new account of the deepest level is analytic, any other synthetic;
    // an analytic account moved up a level becomes synthetic.
    if (oldLevel < newLevel) {
        if (!store_.tblPlanoAnalitica->AsBoolean()) store_.tblPlanoAnalitica->SetAsBoolean(newLevel == host_.MaxLevel());
    } else if (oldLevel > newLevel) {
        store_.tblPlanoAnalitica->SetAsBoolean(newLevel == host_.MaxLevel());
    }
}

void ChartRules::tblPlanoNomeValidate() {
    if (!store_.tblPlano.Editing()) return;
    const int64_t tipo = store_.tblPlanoTipo->AsInteger();
    if ((tipo == 1 || tipo == 2) && !AnsChangesAllowed())
        throw Error("Não é permitido alterar o Nome de contas definidas pela ANS!");
    if (tipo == 3) throw Error("Não é permitido alterar o Nome de contas definidas pela Dodoza do Brasil!");
}

void ChartRules::tblPlanoBeforePost() {
    FillSyntheticParent();
    MoveSubAccounts();
}

void ChartRules::FillSyntheticParent() {
    if (!store_.tblPlanoSintetica->IsNull() || !classificationChanged_ || syntheticChanged_) return;
    const std::string parent =
        FindSyntheticParent(*store_.tblPlanoClassificacao, store_.tblPlanoNivel->AsInteger(), store_.tblPlanoClone);
    if (!parent.empty()) store_.tblPlanoSintetica->SetAsString(parent);
}

std::string FindSyntheticParent(store::TLXAccountStructureField& classification, int64_t level, store::DataSet& clone) {
    // A first-level account has no parent.
    if (level <= 1) return {};
    clone.SetIndexName(store::kIndexClassificacao);
    const int levels = classification.LevelCount();
    // The nearest existing level above, taken as it is or, in a chart that
    // skipped a level, with that level at its empty value.
    for (int i = 1; level - i > 0 && levels - i >= 1; ++i) {
        const int k = levels - i;
        for (const std::string& candidate : {classification.ValueUpToLevel(k), classification.ValueWithEmptyLevel(k)})
            if (clone.KeyExists({Text(candidate)})) return candidate;
    }
    return {};
}

void ChartRules::MoveSubAccounts() {
    store::DataSet& plano = store_.tblPlano;
    store::DataSet& clone = store_.tblPlanoClone;
    if (plano.State() != DataSetState::Edit) return;
    const std::string moved = store_.tblPlanoClassificacao->PlainValue();
    if (moved == startOfEdit_.Value() || store_.tblPlanoAnalitica->AsBoolean()) return;

    clone.SetIndexName(store::kIndexClassificacao);
    if (!clone.FindKey({Text(startOfEditStored_)})) return;
    const int64_t level = store_.tblPlanoCloneNivel->AsInteger();

    // Everything up to the post of the account itself is one transaction:
    // sub-accounts under a classification whose account was never written
    // would break the hierarchy.
    moveTransaction_ = std::make_unique<detail::OwnTransaction>(store_.conMaster);
    try {
        const std::string mask = store_.tblPlanoCloneClassificacao->EmptyMask();
        TLXAccountStructure target(mask);
        TLXAccountStructure destination(mask);
        destination.SetValue(moved);
        const int movedLevels = destination.LevelCount();

        detail::FilterScope filter(clone, detail::SubAccountFilter(startOfEditStored_, static_cast<int>(level)));
        detail::ProgressScope progress(BatchMode, "Adequando as sub-contas", clone.RecordCount(),
                                       "Classificação de conta sintética alterada");
        detail::ControlsDisabledScope quiet(plano);
        clone.First();
        while (!clone.Eof()) {
            clone.Edit();
            try {
                target.SetValue(store_.tblPlanoCloneClassificacao->AsString());
                for (int i = 1; i <= movedLevels; ++i)
                    target.Structure().Levels(i).SetValue(destination.Structure().Levels(i).Value());
                store_.tblPlanoCloneClassificacao->SetPlainValue(target.Value());
                store_.tblPlanoCloneSintetica->SetAsString(store_.tblPlanoCloneAnalitica->AsBoolean() ? moved
                                                                                                    : target.Value());
            } catch (...) {
                clone.Cancel();
                throw;
            }
            detail::PostOrCancel(clone);
            progress.Step();
            // The record just moved has left the filter.
            if (!clone.Eof()) clone.First();
        }
    } catch (...) {
        moveTransaction_.reset();
        throw;
    }
}

void ChartRules::tblPlanoAfterPost() {
    if (moveTransaction_) {
        auto transaction = std::move(moveTransaction_);
        transaction->Commit();
    }
    ResetChangeFlags();
    store_.tblPlano.FlushBuffers();
    ReturnFocusToGrid();
}

void ChartRules::tblPlanoPostError() {
    // The account was not written: its sub-accounts go back where they were.
    moveTransaction_.reset();
}

void ChartRules::tblPlanoAfterCancel() {
    ResetChangeFlags();
    ReturnFocusToGrid();
}

}  // namespace orvel::chart

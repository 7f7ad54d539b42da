#include "exchange/standard_apply.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "accounts/classification.h"
#include "chart/cursor_scopes.h"
#include "exchange/chart_batch.h"
#include "store/schemas.h"
#include "util/format.h"
#include "util/userinterface.h"

namespace orvel::exchange {

namespace {

using store::DataSet;
using store::Value;

// Pending window messages are let through once per this many changes, so
// that the progress window repaints without slowing the work down.
constexpr int kMessagesEvery = 64;

const char* const kChangedSince = "a conta foi alterada depois da comparação. Compare de novo com o plano padrão.";

// The rules as a batch procedure has them, given back at the end.
class LiftedProtection {
public:
    explicit LiftedProtection(chart::ChartRules& rules)
        : rules_(rules), batch_(std::exchange(rules.BatchMode, true)),
          lifted_(std::exchange(rules.AnsProtectionLifted, true)) {}
    ~LiftedProtection() {
        rules_.BatchMode = batch_;
        rules_.AnsProtectionLifted = lifted_;
    }
    LiftedProtection(const LiftedProtection&) = delete;
    LiftedProtection& operator=(const LiftedProtection&) = delete;

private:
    chart::ChartRules& rules_;
    bool batch_;
    bool lifted_;
};

std::string AnalyticText(bool analitica) { return analitica ? "S" : "N"; }

// The column's value in the chart, as the comparison writes it.
std::string CurrentText(store::CompanyStore& store, const Difference& d) {
    store::Field& field = *store.tblPlano.FieldByName(d.field);
    switch (d.kind) {
        case DifferenceKind::Analytic: return AnalyticText(field.AsBoolean());
        case DifferenceKind::Level: return std::to_string(field.AsInteger());
        default: return field.AsString();
    }
}

void SetStandardValue(store::CompanyStore& store, const Difference& d) {
    store::Field& field = *store.tblPlano.FieldByName(d.field);
    switch (d.kind) {
        case DifferenceKind::Analytic: field.SetAsBoolean(d.standard == "S"); break;
        case DifferenceKind::Level: field.SetAsInteger(std::stoi(d.standard)); break;
        default: field.SetAsString(d.standard); break;
    }
}

void AddAccount(store::CompanyStore& store, const ComparedAccount& account) {
    DataSet& plano = store.tblPlano;
    if (plano.KeyExists({Value{account.classificacao}})) throw Error(kChangedSince);
    plano.Append();
    // In this order, as the account import enters an account: the entry
    // rules check the classification with the name and the analytic flag
    // set, and the standard's values set afterwards replace what they derive.
    store.tblPlanoNome->SetAsString(account.nome);
    store.tblPlanoAnalitica->SetAsBoolean(account.analitica);
    store.tblPlanoClassificacao->SetAsString(account.classificacao);
    store.tblPlanoAnalitica->SetAsBoolean(account.analitica);
    if (!account.natureza.empty()) store.tblPlanoNatureza->SetAsString(account.natureza);
    if (account.nivel > 0) store.tblPlanoNivel->SetAsInteger(account.nivel);
    for (size_t i = 0; i < kAnsComments.size(); ++i)
        if (!account.comments[i].empty()) plano.FieldByName(kAnsComments[i])->SetAsString(account.comments[i]);
    store.tblPlanoTipo->SetAsInteger(account.tipo);
    plano.Post();
}

// The chart's account of a classification, put in edit; it must still be the
// regulator's account the comparison read.
void EditAccount(store::CompanyStore& store, const std::string& classificacao) {
    DataSet& plano = store.tblPlano;
    if (!plano.FindKey({Value{classificacao}}) || !IsRegulatorAccount(static_cast<int>(store.tblPlanoTipo->AsInteger())))
        throw Error(kChangedSince);
    plano.Edit();
}

// The differences of one account: one post for all of them.
void ApplyAccount(store::CompanyStore& store, const std::vector<const Difference*>& group, StandardApplyResult& result) {
    const Difference& first = *group.front();
    if (first.kind == DifferenceKind::Added) {
        AddAccount(store, *first.account);
        return;
    }
    EditAccount(store, first.classificacao);
    bool hide = false;
    for (const Difference* d : group) {
        if (d->kind == DifferenceKind::Withdrawn) {
            if (store.tblPlanoStatus->AsInteger() != 0) throw Error(kChangedSince);
            hide = true;
            continue;
        }
        if (CurrentText(store, *d) != d->current) throw Error(kChangedSince);
        SetStandardValue(store, *d);
    }
    if (hide) store.tblPlanoStatus->SetAsInteger(1);
    store.tblPlano.Post();
    ++(hide ? result.hidden : result.changed);
}

}  // namespace

StandardApplyError::StandardApplyError(const std::string& classification, const std::string& cause)
    : Error(Format("Erro ao aplicar o plano padrão na conta %s:\r\n%s\r\nNenhuma alteração foi feita.", classification,
                   cause)),
      classification_(classification),
      cause_(cause) {}

StandardApplyResult ApplyStandard(store::CompanyStore& store, chart::ChartRules& rules,
                                  const std::vector<Difference>& chosen) {
    DataSet& plano = store.tblPlano;
    if (!plano.Active()) throw Error("Nenhuma empresa está aberta.");
    // The command is unavailable while an account is being edited; the work
    // must not post or drop that edit.
    if (plano.Editing()) throw Error("Confirme ou cancele a conta em edição antes de aplicar o plano padrão.");

    // Account by account, in classification order; an account's own changes
    // in the order listed.
    std::vector<const Difference*> ordered;
    for (const Difference& d : chosen)
        if (d.Applicable()) ordered.push_back(&d);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Difference* a, const Difference* b) { return a->classificacao < b->classificacao; });

    StandardApplyResult result;
    std::string applying;
    std::optional<std::string> failure;
    {
        ChartRestorer chart(plano, *store.tblPlanoClassificacao);
        plano.SetIndexName(store::kIndexClassificacao);
        SuspendedEvents quiet(plano, {&DataSet::AfterInsert, &DataSet::AfterEdit, &DataSet::AfterScroll});
        {
            // Lifted for the work only: the row change that follows it sees the
            // protection the person has.
            LiftedProtection lifted(rules);
            const int before = plano.RecordCount();
            failure = RunAllOrNothing(store.conMaster, plano, [&] {
                chart::detail::ProgressScope progress(false, "Aplicando o plano padrão",
                                                      static_cast<int>(ordered.size()), "Comparar com Plano Padrão");
                for (size_t i = 0; i < ordered.size();) {
                    applying = ordered[i]->classificacao;
                    std::vector<const Difference*> group;
                    while (i < ordered.size() && ordered[i]->classificacao == applying) group.push_back(ordered[i++]);
                    ApplyAccount(store, group, result);
                    for (size_t step = 0; step < group.size(); ++step) progress.Step();
                    if (i / kMessagesEvery != (i - group.size()) / kMessagesEvery) ProcessMessages();
                }
                result.added = plano.RecordCount() - before;
            });
        }
        quiet.Restore();
        chart.ReturnToCurrent();
    }
    if (failure) throw StandardApplyError(FormatClassification(store.tblPlanoClassificacao->EditMask(), applying), *failure);
    return result;
}

}  // namespace orvel::exchange

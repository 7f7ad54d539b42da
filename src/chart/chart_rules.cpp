/*
 * Wires the chart rules into the store's cursor and field events for the object's lifetime, and
 * supplies helpers that the entry and annotation handlers share. The constructor assigns each
 * handler as a lambda over this, and the destructor clears the same events. NextCodigo falls back
 * on HighestCodigo when given 0. HighestCodigo reads the second cursor in code order and restores
 * that cursor's order and position even when the read throws.
 */
#include "chart/chart_rules.h"

#include "chart/cursor_scopes.h"
#include "util/text.h"

namespace orvel::chart {

// The handlers capture this, so the disconnect in the destructor is what stops the store from
// calling into a destroyed object.
ChartRules::ChartRules(store::CompanyStore& store, ChartRulesHost& host) : store_(store), host_(host) { Connect(); }

ChartRules::~ChartRules() { Disconnect(); }

void ChartRules::Connect() {
    using store::DataSet;
    using store::Field;
    DataSet& plano = store_.tblPlano;
    // Each assignment replaces whatever handler the event held before.
    plano.BeforeInsert = [this](DataSet&) { tblPlanoBeforeInsert(); };
    plano.OnNewRecord = [this](DataSet&) { tblPlanoNewRecord(); };
    plano.AfterInsert = [this](DataSet&) { tblPlanoAfterInsert(); };
    plano.BeforeEdit = [this](DataSet&) { tblPlanoBeforeEdit(); };
    plano.AfterEdit = [this](DataSet&) { tblPlanoAfterEdit(); };
    plano.BeforePost = [this](DataSet&) { tblPlanoBeforePost(); };
    plano.AfterPost = [this](DataSet&) { tblPlanoAfterPost(); };
    plano.OnPostError = [this](DataSet&) { tblPlanoPostError(); };
    plano.AfterCancel = [this](DataSet&) { tblPlanoAfterCancel(); };
    plano.BeforeDelete = [this](DataSet&) { tblPlanoBeforeDelete(); };
    plano.AfterDelete = [this](DataSet&) { tblPlanoAfterDelete(); };
    store_.tblPlanoClassificacao->OnValidate = [this](Field&) { tblPlanoClassificacaoValidate(); };
    store_.tblPlanoClassificacao->OnChange = [this](Field&) { tblPlanoClassificacaoChange(); };
    store_.tblPlanoSintetica->OnChange = [this](Field&) { tblPlanoSinteticaChange(); };
    store_.tblPlanoNome->OnValidate = [this](Field&) { tblPlanoNomeValidate(); };

    DataSet& auxiliar = store_.tblAuxiliar;
    auxiliar.OnNewRecord = [this](DataSet&) { tblAuxiliarNewRecord(); };
    auxiliar.BeforeEdit = [this](DataSet&) { tblAuxiliarBeforeEdit(); };
    auxiliar.BeforeDelete = [this](DataSet&) { tblAuxiliarBeforeDelete(); };
    auxiliar.AfterPost = [this](DataSet&) { tblAuxiliarAfterPost(); };
    auxiliar.AfterDelete = [this](DataSet&) { tblAuxiliarAfterDelete(); };
    // Both the insert and the edit of an annotation lead to the same handler, which shows the
    // annotation editor.
    auxiliar.AfterInsert = [this](DataSet&) { dtsAuxiliarStateChange(); };
    auxiliar.AfterEdit = [this](DataSet&) { dtsAuxiliarStateChange(); };
}

// Clears exactly the events Connect set: eleven cursor events and four field events on the chart,
// and seven events on the annotations table.
void ChartRules::Disconnect() {
    store::DataSet& plano = store_.tblPlano;
    for (auto* event : {&plano.BeforeInsert, &plano.OnNewRecord, &plano.AfterInsert, &plano.BeforeEdit, &plano.AfterEdit,
                        &plano.BeforePost, &plano.AfterPost, &plano.OnPostError, &plano.AfterCancel, &plano.BeforeDelete,
                        &plano.AfterDelete})
        *event = nullptr;
    store_.tblPlanoClassificacao->OnValidate = nullptr;
    store_.tblPlanoClassificacao->OnChange = nullptr;
    store_.tblPlanoSintetica->OnChange = nullptr;
    store_.tblPlanoNome->OnValidate = nullptr;
    store::DataSet& auxiliar = store_.tblAuxiliar;
    for (auto* event : {&auxiliar.OnNewRecord, &auxiliar.BeforeEdit, &auxiliar.BeforeDelete, &auxiliar.AfterPost,
                        &auxiliar.AfterDelete, &auxiliar.AfterInsert, &auxiliar.AfterEdit})
        *event = nullptr;
}

int ChartRules::NextCodigo(int previous) {
    // On an empty table the highest code is also 0, which gives stem 1.
    const int n = previous != 0 ? previous : HighestCodigo();
    // The stored code's last digit is dropped, so any previous code from 10 to 19 gives stem 2 and
    // leads to 24.
    const int stem = n / 10 + 1;
    // The digit is that of the stem after the stored one: 16, 24, 32, 49...
    return stem * 10 + Mod10CheckDigit(std::to_string(stem + 1));
}

int ChartRules::HighestCodigo() {
    store::DataSet& clone = store_.tblPlanoClone;
    // The cursor may be ordered by an index name or by field names, so both are saved; the restore
    // prefers the field names when they are set.
    const std::string indexName = clone.IndexName();
    const std::string indexFields = clone.IndexFieldNames();
    const auto bookmark = clone.GetBookmark();
    auto restore = [&] {
        if (!indexFields.empty()) {
            clone.SetIndexFieldNames(indexFields);
        } else {
            clone.SetIndexName(indexName);
        }
        // When the bookmark is no longer valid, the cursor stays where Last left it, on the
        // highest code.
        if (clone.BookmarkValid(bookmark)) clone.GotoBookmark(bookmark);
    };
    int highest = 0;
    try {
        clone.SetIndexFieldNames("Codigo");
        clone.Last();
        // An empty table leaves the result at 0.
        if (!clone.IsEmpty()) highest = static_cast<int>(store_.tblPlanoCloneCodigo->AsInteger());
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return highest;
}

void ChartRules::UseCompanyMask(TLXAccountStructure& structure) const {
    // The mask is read from the classification field on every call, so the structures follow
    // whatever mask the field currently carries.
    const std::string mask = store_.tblPlanoClassificacao->EmptyMask();
    if (structure.EmptyMask() != mask) structure.SetEmptyMask(mask);
}

void ChartRules::ResetChangeFlags() {
    // FillSyntheticParent consults these flags on the next post, so they must not carry over from
    // a finished or cancelled edit.
    classificationChanged_ = false;
    syntheticChanged_ = false;
}

void ChartRules::ReturnFocusToGrid() {
    // The flag is taken when an insert or edit begins, so focus returns only to a grid that had it
    // then.
    if (gridWasFocused_) host_.FocusGrid();
}

void ChartRules::RefreshChart() {
    store::DataSet& plano = store_.tblPlano;
    if (plano.Active() && !plano.Editing()) plano.Refresh();
}

}  // namespace orvel::chart

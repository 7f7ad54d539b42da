/*
 * Builds the filter text for an account's sub-accounts and implements the scoped helpers that
 * group operations keep on the stack. Each constructor switches something on (a filter, the
 * progress window, a transaction) and its destructor undoes it, so leaving the scope by return or
 * by exception restores the cursor or the database. The FilterScope and OwnTransaction destructors
 * swallow errors so that unwinding is not interrupted.
 */
#include "chart/cursor_scopes.h"

#include "util/format.h"
#include "util/userinterface.h"

namespace orvel::chart::detail {

std::string SubAccountFilter(const std::string& classification, int level) {
    // For example, classification "12" at level 2 gives (Classificacao>'12') and
    // (Classificacao<'12A') and (Nivel>2). That selects "121" and "1299" but not "12" itself or
    // "13".
    return Format("(Classificacao>'%s') and (Classificacao<'%sA') and (Nivel>%d)", classification, classification, level);
}

void PostOrCancel(store::DataSet& dataSet) {
    try {
        dataSet.Post();
    } catch (...) {
        dataSet.Cancel();
        // The cursor is back in browse state, and the caller still receives the original failure.
        throw;
    }
}

FilterScope::FilterScope(store::DataSet& dataSet, const std::string& filter) : dataSet_(dataSet) {
    dataSet_.SetFilter(filter);
    dataSet_.SetFiltered(true);
}

FilterScope::~FilterScope() {
    try {
        dataSet_.SetFiltered(false);
    } catch (...) {
    }
}

ProgressScope::ProgressScope(bool batchMode, const std::string& text, int maximum, const std::string& caption)
    : shown_(!batchMode) {
    if (shown_) ShowProgress(text, maximum, caption);
}

ProgressScope::~ProgressScope() {
    if (shown_) HideProgress();
}

void ProgressScope::Step() {
    if (shown_) StepProgress(1);
}

OwnTransaction::OwnTransaction(store::Database& database) : database_(database), owns_(!database.InTransaction()) {
    if (owns_) database_.StartTransaction();
}

OwnTransaction::~OwnTransaction() {
    if (!owns_) return;
    try {
        database_.Rollback();
    } catch (...) {
    }
}

void OwnTransaction::Commit() {
    if (!owns_) return;
    database_.Commit();
    // Clearing owns_ makes the destructor skip its rollback. If Commit throws, owns_ stays true
    // and the destructor rolls back.
    owns_ = false;
}

}  // namespace orvel::chart::detail

/*
 * Keeps a chart cursor's state across batch work. SuspendedEvents takes chosen event handlers off
 * a data set and gives them back. ChartRestorer notes the filter, index and current account, then
 * unfilters the chart with its controls disabled. RunAllOrNothing runs the work in one
 * transaction. Both classes give back in their destructors what their constructors took, so
 * leaving their scope through an exception still restores the cursor.
 */
#include "exchange/chart_batch.h"

#include "store/schemas.h"

namespace orvel::exchange {

using store::DataSet;
using store::Value;

SuspendedEvents::SuspendedEvents(DataSet& dataSet, std::initializer_list<DataSet::Event DataSet::*> events)
    : dataSet_(dataSet) {
    // Each handler is moved out and the member left null, so the data set fires nothing for these
    // events until Restore.
    for (auto event : events) saved_.emplace_back(event, std::exchange(dataSet_.*event, nullptr));
}

void SuspendedEvents::Restore() {
    // Cleared afterwards, so the destructor's call after an explicit Restore puts nothing back a
    // second time.
    for (auto& [event, handler] : saved_) dataSet_.*event = std::move(handler);
    saved_.clear();
}

ChartRestorer::ChartRestorer(DataSet& chart, store::TLXAccountStructureField& classification)
    : chart_(chart), filtered_(chart.Filtered()), index_(chart.IndexName()) {
    if (!chart_.IsEmpty()) current_ = classification.AsString();
    chart_.DisableControls();
    chart_.SetFiltered(false);
}

ChartRestorer::~ChartRestorer() {
    // Errors here are swallowed so that EnableControls always runs and balances the constructor's
    // DisableControls.
    try {
        if (chart_.Editing()) chart_.Cancel();
        chart_.SetFiltered(filtered_);
        chart_.SetIndexName(index_);
    } catch (...) {
    }
    chart_.EnableControls();
}

void ChartRestorer::ReturnToCurrent() {
    chart_.SetFiltered(filtered_);
    // The saved account is looked up by classification whatever order the grid had; with no saved
    // account (the chart was empty) the first record is taken.
    chart_.SetIndexName(store::kIndexClassificacao);
    if (!current_) {
        chart_.First();
    } else if (!chart_.FindKey({Value{*current_}})) {
        chart_.FindNearest({Value{*current_}});
    }
    chart_.SetIndexName(index_);
}

std::optional<std::string> RunAllOrNothing(store::Database& database, DataSet& chart,
                                           const std::function<void()>& work) {
    database.StartTransaction();
    try {
        work();
        database.Commit();
        return std::nullopt;
    } catch (const std::exception& e) {
        // An open edit is cancelled before the rollback, so the transaction does not end with a
        // record still in edit.
        if (chart.Editing()) chart.Cancel();
        database.Rollback();
        return std::string(e.what());
    }
}

}  // namespace orvel::exchange

#pragma once
// What the procedures that change many accounts of the open chart at once
// (the import from another company, applying a standard chart) do to the
// chart cursor while they run, and undo at their end, also after an error.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/account_structure_field.h"
#include "store/database.h"
#include "store/dataset.h"

namespace orvel::exchange {

// Events of a data set put aside while the work runs and given back at its
// end: the window's reactions to each record (the row-change sequence, the
// record page and focus on a new or edited record) are for the person's own
// edits, not for a procedure's thousands of accounts.
class SuspendedEvents {
public:
    SuspendedEvents(store::DataSet& dataSet, std::initializer_list<store::DataSet::Event store::DataSet::*> events);
    ~SuspendedEvents() { Restore(); }
    SuspendedEvents(const SuspendedEvents&) = delete;
    SuspendedEvents& operator=(const SuspendedEvents&) = delete;
    void Restore();

private:
    store::DataSet& dataSet_;
    std::vector<std::pair<store::DataSet::Event store::DataSet::*, store::DataSet::Event>> saved_;
};

// The chart as the person left it, put back when the work ends: its order,
// its filter (the work looks at every account, hidden or filtered out), the
// account that was current, and its controls, told once of every change.
// While the work runs the chart is unfiltered, in its current order.
class ChartRestorer {
public:
    ChartRestorer(store::DataSet& chart, store::TLXAccountStructureField& classification);
    ~ChartRestorer();
    ChartRestorer(const ChartRestorer&) = delete;
    ChartRestorer& operator=(const ChartRestorer&) = delete;

    // Back on the account that was current (the nearest one in
    // classification order when it is no longer shown), in the order it had,
    // with the window's events in place again, so that its row change runs
    // once.
    void ReturnToCurrent();

private:
    store::DataSet& chart_;
    bool filtered_;
    std::string index_;
    std::optional<std::string> current_;
};

// Runs the work in one transaction of the database, all or nothing:
// committed when the work ends, otherwise an edit of the chart it left open is
// cancelled and everything rolled back. Answers the message of the error that
// stopped the work, or nothing.
std::optional<std::string> RunAllOrNothing(store::Database& database, store::DataSet& chart,
                                           const std::function<void()>& work);

}  // namespace orvel::exchange

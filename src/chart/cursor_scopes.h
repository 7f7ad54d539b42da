#pragma once
// Scoped pieces shared by the group operations of the chart rules: each
// restores what it changed when the operation ends, also after an error.
#include <optional>
#include <string>

#include "store/database.h"
#include "store/dataset.h"

namespace orvel::chart::detail {

// The filter of the accounts below an account: every classification that
// begins with its own and has a deeper level (every digit sorts below "A").
std::string SubAccountFilter(const std::string& classification, int level);

// Posts a record of the second cursor; a refused post cancels it, so the
// cursor is never left in edit state by an error.
void PostOrCancel(store::DataSet& dataSet);

// A filter switched on for the scope's lifetime, switched off at its end.
class FilterScope {
public:
    FilterScope(store::DataSet& dataSet, const std::string& filter);
    ~FilterScope();
    FilterScope(const FilterScope&) = delete;
    FilterScope& operator=(const FilterScope&) = delete;

private:
    store::DataSet& dataSet_;
};

// The progress window for the scope's lifetime, unless in batch mode.
class ProgressScope {
public:
    ProgressScope(bool batchMode, const std::string& text, int maximum, const std::string& caption);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    void Step();

private:
    bool shown_;
};

// Bound controls (the grid) not told about each row a group operation
// changes; they are told once at the end.
class ControlsDisabledScope {
public:
    explicit ControlsDisabledScope(store::DataSet& dataSet) : dataSet_(dataSet) { dataSet_.DisableControls(); }
    ~ControlsDisabledScope() { dataSet_.EnableControls(); }
    ControlsDisabledScope(const ControlsDisabledScope&) = delete;
    ControlsDisabledScope& operator=(const ControlsDisabledScope&) = delete;

private:
    store::DataSet& dataSet_;
};

// A transaction of the company database started unless one is already
// active (then the outer one decides); rolled back unless committed.
class OwnTransaction {
public:
    explicit OwnTransaction(store::Database& database);
    ~OwnTransaction();
    OwnTransaction(const OwnTransaction&) = delete;
    OwnTransaction& operator=(const OwnTransaction&) = delete;
    void Commit();

private:
    store::Database& database_;
    bool owns_;
};

}  // namespace orvel::chart::detail

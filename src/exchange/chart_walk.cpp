/*
 * Implements three helpers for commands that walk a data set. PostBatches opens a transaction only
 * when none is open, commits it every so many posts and once more when it is destroyed. ChartWalk
 * turns off the controls, sets the batch flag and remembers the current record when it is built,
 * and Restore undoes all of that when it is destroyed. Run and RunFromCurrent move the cursor and
 * let the visitor delete records, while Read visits records by index and leaves the cursor where
 * it is. In every mode, messages are processed every messagesEvery visited records, and a stop
 * request there ends the walk with false.
 */
#include "exchange/chart_walk.h"

#include <algorithm>

#include "util/userinterface.h"

namespace orvel::exchange {

// A count of 0 or less becomes 1, so the object then commits after every post. owns_ is fixed
// here, so a transaction the caller already opened is never committed or restarted by this object.
PostBatches::PostBatches(store::Database& database, int postsPerTransaction)
    : database_(database), postsPerTransaction_(std::max(postsPerTransaction, 1)), owns_(!database.InTransaction()) {
    if (owns_) database_.StartTransaction();
}

PostBatches::~PostBatches() {
    if (!owns_) return;
    // The destructor also runs while an error unwinds, so a failing commit must not throw out of
    // it.
    try {
        database_.Commit();
    } catch (...) {
    }
}

void PostBatches::Posted() {
    // With the default of 1000, the 1000th post commits and starts a new transaction, and the
    // count starts again from zero.
    if (!owns_ || ++pending_ < postsPerTransaction_) return;
    database_.Commit();
    database_.StartTransaction();
    pending_ = 0;
}

void ProgressWindow::Begin(int maximum) { ShowProgress(text_, maximum, caption_); }
void ProgressWindow::Step() { StepProgress(1); }
void ProgressWindow::End() { HideProgress(); }

ChartWalk::ChartWalk(store::DataSet& dataSet, WalkProgress* progress, Options options)
    : dataSet_(dataSet), progress_(progress), options_(std::move(options)) {
    // A value below 1 would make the modulo in AfterRecord and Read divide by zero.
    if (options_.messagesEvery < 1) options_.messagesEvery = 1;
    if (options_.disableControls) {
        dataSet_.DisableControls();
        controlsDisabled_ = true;
    }
    if (options_.batchMode) {
        *options_.batchMode = true;
        batchModeSet_ = true;
    }
    bookmark_ = dataSet_.GetBookmark();
}

ChartWalk::~ChartWalk() { Restore(); }

// Each step has its own try, so one failure does not skip the others. Each flag is cleared before
// its step, so a second call does nothing more.
void ChartWalk::Restore() noexcept {
    if (progressShown_) {
        progressShown_ = false;
        try {
            progress_->End();
        } catch (...) {
        }
    }
    try {
        if (dataSet_.Editing()) dataSet_.Cancel();
    } catch (...) {
    }
    try {
        // A remembered record that the walk deleted leaves the cursor where
        // the walk ended.
        if (dataSet_.Active() && dataSet_.BookmarkValid(bookmark_) && dataSet_.GetBookmark() != bookmark_)
            dataSet_.GotoBookmark(bookmark_);
    } catch (...) {
    }
    if (controlsDisabled_) {
        controlsDisabled_ = false;
        try {
            dataSet_.EnableControls();
        } catch (...) {
        }
    }
    if (batchModeSet_) {
        batchModeSet_ = false;
        *options_.batchMode = false;
    }
}

void ChartWalk::Begin() {
    if (progress_ && !progressShown_) {
        progress_->Begin(dataSet_.RecordCount());
        progressShown_ = true;
    }
}

void ChartWalk::Step() {
    ++visited_;
    if (progress_) progress_->Step();
}

bool ChartWalk::MessagesAndStop() {
    ProcessMessages();
    return !(options_.stopRequested && options_.stopRequested());
}

bool ChartWalk::AfterRecord() {
    Step();
    // With messagesEvery 100, records 100, 200 and so on process messages; every other record
    // returns true at once.
    return visited_ % options_.messagesEvery != 0 || MessagesAndStop();
}

bool ChartWalk::Run(const std::function<WalkStep(store::DataSet&)>& visit) {
    dataSet_.First();
    return RunFromCurrent(visit);
}

bool ChartWalk::RunFromCurrent(const std::function<WalkStep(store::DataSet&)>& visit) {
    Begin();
    // The last record visited that is still there: a deletion of the last
    // records leaves the cursor on it (the data set does not report its end
    // then).
    store::DataSet::Bookmark lastKept;
    while (!dataSet_.Eof()) {
        const store::DataSet::Bookmark visiting = dataSet_.GetBookmark();
        const WalkStep step = visit(dataSet_);
        if (step == WalkStep::Stop) break;
        bool end = false;
        if (step == WalkStep::Next) {
            dataSet_.Next();
        } else {
            // On Stay, landing back on the last surviving record means the deleted records were
            // the final ones.
            end = lastKept && dataSet_.GetBookmark() == lastKept;
        }
        // A record the visitor deleted never becomes lastKept.
        if (dataSet_.BookmarkValid(visiting)) lastKept = visiting;
        if (!AfterRecord()) return false;
        if (end) break;
    }
    return true;
}

bool ChartWalk::Read(const std::function<void(store::DataSet&)>& visit) {
    Begin();
    // In runs between the message points: the records of a run are read
    // with the data set's look-ahead.
    for (int first = 0; first < dataSet_.RecordCount();) {
        // Each run ends where visited_ reaches the next multiple. With messagesEvery 100 and 30
        // records already visited by an earlier walk, the first run covers indexes 0 to 69.
        const int last = std::min(first + options_.messagesEvery - visited_ % options_.messagesEvery,
                                  dataSet_.RecordCount()) - 1;
        dataSet_.ReadRecords(first, last, [&](int) {
            visit(dataSet_);
            Step();
        });
        first = last + 1;
        // A final short run that stops at RecordCount is not followed by a message check.
        if (visited_ % options_.messagesEvery == 0 && !MessagesAndStop()) return false;
    }
    return true;
}

}  // namespace orvel::exchange

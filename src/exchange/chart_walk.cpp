#include "exchange/chart_walk.h"

#include <algorithm>

#include "util/userinterface.h"

namespace orvel::exchange {

void ProgressWindow::Begin(int maximum) { ShowProgress(text_, maximum, caption_); }
void ProgressWindow::Step() { StepProgress(1); }
void ProgressWindow::End() { HideProgress(); }

ChartWalk::ChartWalk(store::DataSet& dataSet, WalkProgress* progress, Options options)
    : dataSet_(dataSet), progress_(progress), options_(std::move(options)) {
    if (options_.messagesEvery < 1) options_.messagesEvery = 1;
    if (options_.disableControls) {
        dataSet_.DisableControls();
        controlsDisabled_ = true;
    }
    bookmark_ = dataSet_.GetBookmark();
}

ChartWalk::~ChartWalk() { Restore(); }

void ChartWalk::Restore() noexcept {
    if (progressShown_) {
        progressShown_ = false;
        try {
            progress_->End();
        } catch (...) {
        }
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
    return visited_ % options_.messagesEvery != 0 || MessagesAndStop();
}

bool ChartWalk::Run(const std::function<WalkStep(store::DataSet&)>& visit) {
    dataSet_.First();
    return RunFromCurrent(visit);
}

bool ChartWalk::RunFromCurrent(const std::function<WalkStep(store::DataSet&)>& visit) {
    Begin();
    while (!dataSet_.Eof()) {
        const WalkStep step = visit(dataSet_);
        if (step == WalkStep::Stop) break;
        if (step == WalkStep::Next) dataSet_.Next();
        if (!AfterRecord()) return false;
    }
    return true;
}

bool ChartWalk::Read(const std::function<void(store::DataSet&)>& visit) {
    Begin();
    // In runs between the message points: the records of a run are read
    // with the data set's look-ahead.
    for (int first = 0; first < dataSet_.RecordCount();) {
        const int last = std::min(first + options_.messagesEvery - visited_ % options_.messagesEvery,
                                  dataSet_.RecordCount()) - 1;
        dataSet_.ReadRecords(first, last, [&](int) {
            visit(dataSet_);
            Step();
        });
        first = last + 1;
        if (visited_ % options_.messagesEvery == 0 && !MessagesAndStop()) return false;
    }
    return true;
}

}  // namespace orvel::exchange

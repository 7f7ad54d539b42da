#pragma once
#include <functional>
#include <optional>
#include <string>

#include "store/database.h"
#include "store/dataset.h"

namespace orvel::exchange {

// How often the commands that walk the chart let pending window messages be
// processed: every record would repaint the progress window for each (a
// walk of 30,000 accounts then takes half a minute instead of a second or
// two), while a hundred records pass in about a millisecond.
inline constexpr int kWalkMessagesEvery = 100;

// The posts of a batch command grouped into transactions of a database, so
// that thousands of changed records do not each wait for the disk: a
// transaction is committed after every so many posts and when the object
// goes, also after an error (what was posted stays, as it would have post by
// post). Not for changes that open transactions of their own (the rules'
// sub-account moves and deletions), whose all-or-nothing an outer
// transaction would take over. Inside a transaction already open, the outer
// one decides.
class PostBatches {
public:
    explicit PostBatches(store::Database& database, int postsPerTransaction = 1000);
    ~PostBatches();
    PostBatches(const PostBatches&) = delete;
    PostBatches& operator=(const PostBatches&) = delete;
    // After each post.
    void Posted();

private:
    store::Database& database_;
    int postsPerTransaction_;
    bool owns_;
    int pending_ = 0;
};

// Where a walk shows how far it got.
class WalkProgress {
public:
    virtual ~WalkProgress() = default;
    virtual void Begin(int maximum) = 0;
    virtual void Step() = 0;
    // Also when an error or a stop ends the walk.
    virtual void End() = 0;
};

// The shared progress window: ShowProgress with the text, the record count
// and the caption; StepProgress(1) per record; HideProgress at the end.
class ProgressWindow final : public WalkProgress {
public:
    explicit ProgressWindow(std::string text, std::optional<std::string> caption = std::nullopt)
        : text_(std::move(text)), caption_(std::move(caption)) {}
    void Begin(int maximum) override;
    void Step() override;
    void End() override;

private:
    std::string text_;
    std::optional<std::string> caption_;
};

// What a visitor tells the walk after a record.
enum class WalkStep {
    Next,  // go on with the following record
    // The visitor already stands on the record to visit next (it deleted the
    // last one). Standing on a record visited before means the deleted
    // records were the last ones: the walk ends.
    Stay,
    Stop,  // the walk ends here
};

// The frame of every command that walks a data set as its controls show it:
// in its current order and under its current filter, from the first record
// to the last. While the object lives the current record is remembered and
// the bound controls are off (unless asked otherwise); when it goes, also
// after an error, the progress ends, the remembered record comes back and the
// controls are on again.
class ChartWalk {
public:
    struct Options {
        // The grid does not follow every record of the walk.
        bool disableControls = true;
        // Pending window messages are processed after every so many records,
        // so that the windows repaint and a stop request can be noticed.
        int messagesEvery = 1;
        // Asked right after the messages were processed: true ends the walk
        // (quietly: Run answers false).
        std::function<bool()> stopRequested;
        // A flag on while the walk lives (the chart rules' BatchMode: no
        // questions, no progress windows of their own), off again at its end.
        bool* batchMode = nullptr;
    };

    // progress may be null (no progress shown).
    ChartWalk(store::DataSet& dataSet, WalkProgress* progress, Options options);
    ChartWalk(store::DataSet& dataSet, WalkProgress* progress) : ChartWalk(dataSet, progress, Options{}) {}
    ~ChartWalk();
    ChartWalk(const ChartWalk&) = delete;
    ChartWalk& operator=(const ChartWalk&) = delete;

    // Moves the cursor over the records from the first, for commands that
    // change them (edits and posts run the data set's events as the user's
    // own would). Answers false when a stop request ended the walk.
    bool Run(const std::function<WalkStep(store::DataSet&)>& visit);
    // The same from the record the cursor stands on.
    bool RunFromCurrent(const std::function<WalkStep(store::DataSet&)>& visit);
    // Reads the records in place, for commands that only read them: the
    // fields answer for each record in turn while the cursor stays where it
    // is, so no row change runs for the records passed over.
    bool Read(const std::function<void(store::DataSet&)>& visit);

    // Records visited so far.
    int Visited() const { return visited_; }

private:
    void Begin();
    void Step();
    // Processes the pending messages; false when a stop was asked for.
    bool MessagesAndStop();
    // After each record: the progress step, and the messages at their turn.
    bool AfterRecord();
    void Restore() noexcept;

    store::DataSet& dataSet_;
    WalkProgress* progress_;
    Options options_;
    store::DataSet::Bookmark bookmark_;
    bool controlsDisabled_ = false;
    bool batchModeSet_ = false;
    bool progressShown_ = false;
    int visited_ = 0;
};

}  // namespace orvel::exchange

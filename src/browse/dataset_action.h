#pragma once
#include <QAction>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

namespace orvel::store {
class DataSet;
class DataSource;
}  // namespace orvel::store

namespace orvel::browse {

// States of a data set in which an action is disabled.
enum TLXDisableReason { drBof, drEof, drReadOnly, drNotEditing, drEditing, drEmpty, drNotEmpty };

// A small set of reasons: bit n for the n-th value.
class TLXDisableReasons {
public:
    constexpr TLXDisableReasons() = default;
    constexpr TLXDisableReasons(std::initializer_list<TLXDisableReason> reasons) {
        for (TLXDisableReason reason : reasons) bits_ |= Bit(reason);
    }
    constexpr bool Contains(TLXDisableReason reason) const { return (bits_ & Bit(reason)) != 0; }
    constexpr void Include(TLXDisableReason reason) { bits_ |= Bit(reason); }
    constexpr bool Intersects(TLXDisableReasons other) const { return (bits_ & other.bits_) != 0; }
    constexpr bool IsEmpty() const { return bits_ == 0; }
    constexpr uint8_t Bits() const { return bits_; }
    constexpr bool operator==(const TLXDisableReasons&) const = default;

private:
    static constexpr uint8_t Bit(TLXDisableReason reason) { return static_cast<uint8_t>(1u << reason); }
    uint8_t bits_ = 0;
};

// The standard data-set operation an action performs when it has no execute
// handler of its own.
enum TLXActionType { atCustom, atFirst, atPrior, atNext, atLast, atAppend, atInsert, atEdit, atDelete, atPost, atCancel, atRefresh };

// The reasons an action type imposes (empty for atCustom).
TLXDisableReasons ActionTypeReasons(TLXActionType type);
// The reasons that hold for a data set as it stands; a missing or closed
// data set counts as at its beginning and end, read-only, empty and not
// being edited.
TLXDisableReasons CurrentDisableReasons(const store::DataSet* dataSet);

// An action bound to a data source: it enables and disables itself from the
// state of the source's data set by its DisableReasons, optionally narrowed
// by OnDisableFilter, and performs its ActionType's operation when it has no
// OnExecute handler.
//
// Its state follows the data set: every change the data source reports
// schedules a re-evaluation, run when control returns to the event loop
// (so a handler that fails there reaches the application's error handler,
// and a loop over many records evaluates once). Executing an action first
// evaluates it at once; triggered() from a menu, tool button or key goes
// through the same path, so a key pressed for a command that has just become
// disabled does nothing.
class TLXDataSetAction : public QAction {
    Q_OBJECT
public:
    using DisableFilterEvent = std::function<void(TLXDataSetAction& sender, bool& disable)>;
    using ActionEvent = std::function<void(TLXDataSetAction& sender)>;

    explicit TLXDataSetAction(QObject* parent = nullptr);
    ~TLXDataSetAction() override;

    store::DataSource* DataSource() const { return dataSource_; }
    // The action watches the source from now on; nullptr forgets it (the
    // owner does so before the source goes away).
    void SetDataSource(store::DataSource* dataSource);
    // The data set of the action's own source; none without one.
    store::DataSet* DataSet() const;

    TLXDisableReasons DisableReasons() const { return disableReasons_; }
    // Also makes the action atCustom.
    void SetDisableReasons(TLXDisableReasons reasons);
    bool Active() const { return active_; }
    void SetActive(bool active);
    TLXActionType ActionType() const { return actionType_; }
    // A type other than atCustom replaces the disable reasons by its own.
    void SetActionType(TLXActionType type);
    void SetOnDisableFilter(DisableFilterEvent handler);
    const DisableFilterEvent& OnDisableFilter() const { return onDisableFilter_; }

    // The action's own handlers: OnExecute replaces the type's operation;
    // OnUpdate replaces the evaluation altogether.
    ActionEvent OnExecute;
    ActionEvent OnUpdate;

    // The update: OnUpdate when assigned, otherwise the evaluation.
    void UpdateState();
    // The evaluation of the enabled state from the data set.
    void Evaluate();
    // Updates, then, when enabled, toggles the tick of a checkable action
    // and runs OnExecute or the type's operation, through the error boundary
    // (an error goes to the error handler, as from a menu). Answers whether
    // it ran.
    bool Execute();

private:
    class Link;
    void Triggered(bool checked);
    void Perform();
    void ScheduleUpdate();
    void EvaluateIfBound();

    store::DataSource* dataSource_ = nullptr;
    std::unique_ptr<Link> link_;
    TLXDisableReasons disableReasons_;
    bool active_ = true;
    TLXActionType actionType_ = atCustom;
    DisableFilterEvent onDisableFilter_;
    bool updatePending_ = false;
    bool executing_ = false;
};

}  // namespace orvel::browse

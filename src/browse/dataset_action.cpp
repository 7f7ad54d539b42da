/*
 * Keeps a QAction's enabled state in step with a data set and runs the data-set operation the
 * action stands for. A Link registered with the data source turns every reported change into
 * ScheduleUpdate, which queues one UpdateState on the event loop. UpdateState runs OnUpdate or
 * Evaluate, and Evaluate enables the action only when the data set's current reasons share none
 * with the action's own and the filter does not object. Execute and a plain trigger both
 * re-evaluate first, then Triggered calls Perform; executing_ tells Triggered that Execute has
 * already evaluated.
 */
#include "browse/dataset_action.h"

#include <QMetaObject>

#include "browse/error_boundary.h"
#include "store/dataset.h"

namespace orvel::browse {

// Maps each standard type to the states that make its operation pointless. For example, atNext is
// off at end of file, during an edit or on an empty set. atCustom falls through to the empty set.
TLXDisableReasons ActionTypeReasons(TLXActionType type) {
    switch (type) {
    case atCustom: break;
    case atFirst:
    case atPrior: return {drBof, drEditing, drEmpty};
    case atNext:
    case atLast: return {drEof, drEditing, drEmpty};
    case atAppend:
    case atInsert: return {drReadOnly, drEditing};
    case atEdit:
    case atDelete: return {drReadOnly, drEditing, drEmpty};
    case atPost:
    case atCancel: return {drNotEditing};
    case atRefresh: return {drEditing};
    }
    return {};
}

TLXDisableReasons CurrentDisableReasons(const store::DataSet* dataSet) {
    // A missing or closed set reports every reason but drEditing and drNotEmpty. For example,
    // atNext (drEof) and atPost (drNotEditing) come out disabled.
    if (!dataSet || !dataSet->Active()) return {drBof, drEof, drReadOnly, drNotEditing, drEmpty};
    TLXDisableReasons reasons;
    const bool bof = dataSet->Bof();
    const bool eof = dataSet->Eof();
    if (bof) reasons.Include(drBof);
    if (eof) reasons.Include(drEof);
    if (!dataSet->CanModify()) reasons.Include(drReadOnly);
    // Empty means Bof and Eof at once. An active set always carries exactly one of
    // drEmpty/drNotEmpty and one of drEditing/drNotEditing.
    reasons.Include(bof && eof ? drEmpty : drNotEmpty);
    reasons.Include(dataSet->Editing() ? drEditing : drNotEditing);
    return reasons;
}

// Every change the data source reports may change the action's state.
class TLXDataSetAction::Link final : public store::DataLink {
public:
    // The link is owned by the action through link_, so the reference it holds never outlives the
    // action.
    explicit Link(TLXDataSetAction& action) : action_(action) {}
    void ActiveChanged() override { action_.ScheduleUpdate(); }
    void DataSetChanged() override { action_.ScheduleUpdate(); }
    void DataSetScrolled() override { action_.ScheduleUpdate(); }
    void RecordChanged(store::Field*) override { action_.ScheduleUpdate(); }
    void StateChanged() override { action_.ScheduleUpdate(); }

private:
    TLXDataSetAction& action_;
};

TLXDataSetAction::TLXDataSetAction(QObject* parent) : QAction(parent), link_(std::make_unique<Link>(*this)) {
    // Menus, buttons, shortcuts and Execute all reach Perform through this one slot.
    connect(this, &QAction::triggered, this, &TLXDataSetAction::Triggered);
}

// Detaching first stops the source from calling link_ once it is destroyed.
TLXDataSetAction::~TLXDataSetAction() { SetDataSource(nullptr); }

void TLXDataSetAction::SetDataSource(store::DataSource* dataSource) {
    // Binding the same source twice is a no-op, so the link is never added twice.
    if (dataSource == dataSource_) return;
    if (dataSource_) dataSource_->RemoveLink(link_.get());
    dataSource_ = dataSource;
    if (dataSource_) {
        dataSource_->AddLink(link_.get());
        // Unbinding with nullptr schedules nothing and leaves the enabled state as it was.
        ScheduleUpdate();
    }
}

store::DataSet* TLXDataSetAction::DataSet() const { return dataSource_ ? dataSource_->dataSet() : nullptr; }

void TLXDataSetAction::SetDisableReasons(TLXDisableReasons reasons) {
    disableReasons_ = reasons;
    actionType_ = atCustom;
    // Re-evaluates at once only when a data set is bound; otherwise the state waits for the next
    // scheduled update.
    EvaluateIfBound();
}

void TLXDataSetAction::SetActive(bool active) {
    active_ = active;
    EvaluateIfBound();
}

void TLXDataSetAction::SetActionType(TLXActionType type) {
    actionType_ = type;
    // Unlike the other setters this does not re-evaluate; the new reasons apply at the next
    // update.
    if (type != atCustom) disableReasons_ = ActionTypeReasons(type);
}

void TLXDataSetAction::SetOnDisableFilter(DisableFilterEvent handler) {
    onDisableFilter_ = std::move(handler);
    EvaluateIfBound();
}

void TLXDataSetAction::EvaluateIfBound() {
    if (DataSet()) Evaluate();
}

void TLXDataSetAction::UpdateState() {
    // OnUpdate takes over entirely: reasons and filter are not consulted unless the handler calls
    // Evaluate itself.
    if (OnUpdate) {
        OnUpdate(*this);
    } else {
        Evaluate();
    }
}

void TLXDataSetAction::Evaluate() {
    store::DataSet* dataSet = DataSet();
    bool enabled = active_ && dataSet != nullptr;
    // Example: atPrior's {drBof, drEditing, drEmpty} against a set with Bof true, not empty, not
    // editing gives {drBof, drNotEmpty, drNotEditing}. drBof is shared, so the action is disabled.
    if (enabled) enabled = !CurrentDisableReasons(dataSet).Intersects(disableReasons_);
    // The filter only narrows: it is not asked about an action the reasons
    // already disable.
    if (enabled && onDisableFilter_) {
        bool disable = false;
        onDisableFilter_(*this, disable);
        enabled = !disable;
    }
    setEnabled(enabled);
}

bool TLXDataSetAction::Execute() {
    UpdateState();
    if (!isEnabled()) return false;
    // The Reset guard clears executing_ on every exit from Execute, so a later menu trigger
    // evaluates again.
    executing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{executing_};
    trigger();  // toggles a checkable action, then Triggered runs the handler
    return true;
}

// Runs inside Qt's signal emission (also for Execute, which triggers):
// whatever the handler raises goes to the error handler from here.
void TLXDataSetAction::Triggered(bool) {
    Guarded(this, [this] {
        if (!executing_) {
            // From a menu, button or key: the state may have changed since it
            // was last evaluated. Qt has already toggled a checkable action.
            UpdateState();
            if (!isEnabled()) {
                // Qt toggled the check before emitting, so undoing it leaves a refused action's
                // check mark unchanged.
                if (isCheckable()) setChecked(!isChecked());
                return;
            }
        }
        Perform();
    });
}

void TLXDataSetAction::Perform() {
    // OnExecute replaces the type's operation entirely; without it, a missing data set or atCustom
    // does nothing.
    if (OnExecute) {
        OnExecute(*this);
        return;
    }
    store::DataSet* dataSet = DataSet();
    if (!dataSet) return;
    switch (actionType_) {
    case atCustom: break;
    case atFirst: dataSet->First(); break;
    case atPrior: dataSet->Prior(); break;
    case atNext: dataSet->Next(); break;
    case atLast: dataSet->Last(); break;
    case atAppend: dataSet->Append(); break;
    case atInsert: dataSet->Insert(); break;
    case atEdit: dataSet->Edit(); break;
    case atDelete: dataSet->Delete(); break;
    case atPost: dataSet->Post(); break;
    case atCancel: dataSet->Cancel(); break;
    case atRefresh: dataSet->Refresh(); break;
    }
}

void TLXDataSetAction::ScheduleUpdate() {
    // However many changes arrive before the event loop runs, only one update is queued.
    if (updatePending_) return;
    updatePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before updating, so a change reported during the update queues another one.
            updatePending_ = false;
            Guarded(this, [this] { UpdateState(); });
        },
        Qt::QueuedConnection);
}

}  // namespace orvel::browse

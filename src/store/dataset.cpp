/*
 * Binds a cursor to a table of a Database and serves rows through a "view", which is either the
 * table's sorted slots for the cursor's order key or a filtered copy the cursor keeps itself. The
 * current record is tracked by slot, row id and layout generation, with a cached position checked
 * against a stamp. Edits stay in per-column buffers until Post writes them to the table. The table
 * calls the cursor as an observer around row changes and reloads, so the filtered view and
 * position follow writes from other cursors. DataSource and the links relay notifications, which
 * DisableControls holds back until EnableControls.
 */
#include "store/dataset.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "store/collation.h"
#include "store/database.h"
#include "store/file_system.h"
#include "util/errors.h"
#include "util/format.h"

namespace orvel::store {

namespace {

// Past this many changes made by other cursors without this one being read,
// a large filtered view is rebuilt when next needed instead of kept in step.
constexpr int kViewBurstLimit = 32;
// Views of at most this many slots are always kept in step however many changes arrive; only
// larger ones count toward kViewBurstLimit in AfterRowChange.
constexpr size_t kSmallView = 4096;

[[noreturn]] void ThrowClosed() { throw Error("Cannot perform this operation on a closed dataset"); }

// Sets a bool to true for the life of the scope and restores its earlier value on exit, also when
// an exception leaves the scope. Nested flags therefore keep an outer true.
struct Flag {
    explicit Flag(bool& f) : flag(f), old(f) { flag = true; }
    ~Flag() { flag = old; }
    bool& flag;
    bool old;
};

}  // namespace

// ---------------------------------------------------------------- DataSource

DataSource::DataSource(DataSet* dataSet) { SetDataSet(dataSet); }

// Unlinks this source so the data set never notifies it after it is destroyed.
DataSource::~DataSource() {
    if (dataSet_) dataSet_->RemoveLink(this);
}

// Setting the same data set does nothing and fires no event. Switching unlinks from the old set
// before linking to the new one. Null just detaches. ActiveChanged then lets every link see the
// new state.
void DataSource::SetDataSet(DataSet* dataSet) {
    if (dataSet_ == dataSet) return;
    if (dataSet_) dataSet_->RemoveLink(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->AddLink(this);
    ActiveChanged();
}

void DataSource::AddLink(DataLink* link) { links_.push_back(link); }
// Removes every copy of the link, so a link added twice goes in one call.
void DataSource::RemoveLink(DataLink* link) { links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end()); }
DataSetState DataSource::State() const { return dataSet_ ? dataSet_->State() : DataSetState::Inactive; }

// Each relay loops over a copy of links_, so a link that adds or removes links in its callback
// cannot break the loop. Links are told before the handler.
void DataSource::ActiveChanged() {
    for (auto* link : std::vector<DataLink*>(links_)) link->ActiveChanged();
    if (OnStateChange) OnStateChange(*this);
}
void DataSource::DataSetChanged() {
    for (auto* link : std::vector<DataLink*>(links_)) link->DataSetChanged();
    if (OnDataChange) OnDataChange(*this, nullptr);
}
void DataSource::DataSetScrolled() {
    for (auto* link : std::vector<DataLink*>(links_)) link->DataSetScrolled();
    if (OnDataChange) OnDataChange(*this, nullptr);
}
void DataSource::RecordChanged(Field* field) {
    for (auto* link : std::vector<DataLink*>(links_)) link->RecordChanged(field);
    if (OnDataChange) OnDataChange(*this, field);
}
void DataSource::StateChanged() {
    for (auto* link : std::vector<DataLink*>(links_)) link->StateChanged();
    if (OnStateChange) OnStateChange(*this);
}
// Unlike the other relays, this one calls no handler: it only asks the links to push their pending
// values.
void DataSource::UpdateData() {
    for (auto* link : std::vector<DataLink*>(links_)) link->UpdateData();
}

// ---------------------------------------------------------------- DataSet

DataSet::DataSet() = default;

// Errors from Close are swallowed because a destructor must not throw. Then each remaining field's
// back pointer is cleared.
DataSet::~DataSet() {
    try {
        Close();
    } catch (...) {
    }
    for (auto* field : fieldList_) field->dataSet_ = nullptr;
}

// Open reads the database, table name, mode and fields, so these setters are refused while open.
void DataSet::SetDatabase(Database* database) {
    if (Active()) throw Error("Cannot perform this operation on an open dataset");
    database_ = database;
}

void DataSet::SetTableName(const std::string& name) {
    if (Active()) throw Error("Cannot perform this operation on an open dataset");
    tableName_ = name;
}

void DataSet::SetExclusive(bool exclusive) {
    if (Active()) throw Error("Cannot perform this operation on an open dataset");
    exclusive_ = exclusive;
}

void DataSet::SetReadOnly(bool readOnly) {
    if (Active()) throw Error("Cannot perform this operation on an open dataset");
    readOnly_ = readOnly;
}

// index_ is the field's position in fieldList_ and indexes the calculated-value buffers. Any
// adopted field stops BindFields from making default fields.
void DataSet::AdoptField(std::unique_ptr<Field> field) {
    if (Active()) throw Error("Cannot perform this operation on an open dataset");
    field->dataSet_ = this;
    field->index_ = static_cast<int>(fieldList_.size());
    fieldList_.push_back(field.get());
    ownedFields_.push_back(std::move(field));
}

// Matches names case-insensitively and returns the first match, or nullptr when none matches.
Field* DataSet::FindField(const std::string& name) const {
    for (auto* field : fieldList_)
        if (strcasecmp(field->FieldName().c_str(), name.c_str()) == 0) return field;
    return nullptr;
}

Field* DataSet::FieldByName(const std::string& name) const {
    Field* field = FindField(name);
    if (!field) throw Error(Format("Field '%s' not found", name));
    return field;
}

// With no adopted fields, makes one field per schema column, in schema order, and marks them
// default so Close discards them. Then it maps each non-calculated field to its column by name,
// throwing if the column is missing. A field of size 0 takes the column's size. Calculated fields
// get column -1.
void DataSet::BindFields() {
    const TableSchema& schema = table_->schema();
    if (fieldList_.empty()) {
        defaultFields_ = true;
        for (const auto& def : schema.fields) {
            std::unique_ptr<Field> field;
            switch (def.type) {
                case FieldType::Integer: field = std::make_unique<IntegerField>(def.name); break;
                case FieldType::Smallint: field = std::make_unique<SmallintField>(def.name); break;
                case FieldType::Boolean: field = std::make_unique<BooleanField>(def.name); break;
                case FieldType::Memo: field = std::make_unique<MemoField>(def.name); break;
                case FieldType::Float: field = std::make_unique<FloatField>(def.name); break;
                case FieldType::DateTime: field = std::make_unique<DateTimeField>(def.name); break;
                case FieldType::String: field = std::make_unique<StringField>(def.name, def.size); break;
            }
            field->SetRequired(def.required);
            field->dataSet_ = this;
            field->index_ = static_cast<int>(fieldList_.size());
            fieldList_.push_back(field.get());
            ownedFields_.push_back(std::move(field));
        }
    }
    for (auto* field : fieldList_) {
        if (field->Calculated()) {
            field->tableField_ = -1;
            continue;
        }
        field->tableField_ = schema.FieldIndex(field->FieldName());
        if (field->tableField_ < 0) throw Error(Format("Field '%s' not found", field->FieldName()));
        if (field->Size() == 0) field->SetSize(schema.fields[static_cast<size_t>(field->tableField_)].size);
    }
}

// Every operation that needs an open cursor goes through here.
void DataSet::CheckActive() const {
    if (!Active()) ThrowClosed();
}

void DataSet::CheckCanModify() const {
    if (!CanModify()) throw Error("Cannot modify a read-only dataset");
}

std::string DataSet::TablePath() const {
    if (!database_) throw Error(Format("A tabela \"%s\" não tem banco de dados.", tableName_));
    return database_->TablePath(tableName_);
}

// ---------------------------------------------------------------- open/close

void DataSet::Open() {
    // Opening an open cursor does nothing. BeforeOpen runs before the database check, so it can
    // still set the database.
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    if (!database_) throw Error(Format("A tabela \"%s\" não tem banco de dados.", tableName_));
    table_ = database_->OpenTable(tableName_, exclusive_ ? OpenMode::Exclusive : OpenMode::Shared);
    try {
        BindFields();
        if (!indexFieldNames_.empty()) {
            SetIndexFieldNames(indexFieldNames_);
        } else {
            SetIndexName(indexName_);
        }
        // The filter text is parsed even when filtering is off, so bad text fails Open.
        filter_ = CompiledFilter::Parse(filterText_, table_->schema());
    } catch (...) {
        // Releasing table_ on failure keeps the cursor inactive; the observer and registration
        // come only after success.
        table_.reset();
        throw;
    }
    table_->AddObserver(this);
    database_->Register(this);
    state_ = DataSetState::Browse;
    viewStale_ = true;
    curRowId_ = 0;
    curKey_.clear();
    cachedFor_ = 0;
    ResetCalcCache();
    // Starts on the first row of the view; eof_ is true only for an empty view.
    if (!IsEmpty()) SetCurrent(0);
    bof_ = true;
    eof_ = IsEmpty();
    NotifyActive();
    if (AfterOpen) AfterOpen(*this);
    if (!IsEmpty() && AfterScroll) AfterScroll(*this);
}

// Pending edits are dropped without posting. The cursor leaves the table's observers and the
// database's registry before it releases table_.
void DataSet::Close() {
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    state_ = DataSetState::Inactive;
    editValues_.clear();
    modified_ = false;
    table_->RemoveObserver(this);
    if (database_) database_->Unregister(this);
    table_.reset();
    ownView_.clear();
    viewStale_ = true;
    curRowId_ = 0;
    curKey_.clear();
    readSlot_.reset();
    ResetCalcCache();
    // Default fields go away, so the next Open rebuilds them from the table's schema at that time;
    // adopted fields stay.
    if (defaultFields_) {
        for (auto* field : fieldList_) field->dataSet_ = nullptr;
        fieldList_.clear();
        ownedFields_.clear();
        defaultFields_ = false;
    }
    NotifyActive();
    if (AfterClose) AfterClose(*this);
}

// Links hear of a state change only when the state really changes.
void DataSet::SetState(DataSetState state) {
    if (state_ == state) return;
    state_ = state;
    NotifyState();
}

// ---------------------------------------------------------------- the view

const std::vector<uint32_t>& DataSet::ViewSlots() const {
    // The cursor uses its own view only while filtering is on and there is a filter expression or
    // an OnFilterRecord handler; otherwise it uses the table's sorted slots. Reading the view
    // resets the burst count, so a view read between changes is kept in step rather than dropped.
    static const std::vector<uint32_t> empty;
    if (!table_) return empty;
    bool own = filtered_ && (!filter_.Empty() || onFilterRecord_);
    if (!own) return table_->SortedSlots(orderKey_);
    if (viewStale_) RebuildView();
    viewBurst_ = 0;
    return ownView_;
}

// The filter expression is tried first, then the handler. readSlot_ points at the candidate so
// field reads in the handler see that row, and it is restored also when the handler throws. The
// handler's accept starts true.
bool DataSet::Passes(uint32_t slot) const {
    if (!filtered_) return true;
    if (!filter_.Matches(*table_, slot)) return false;
    if (!onFilterRecord_) return true;
    bool accept = true;
    auto previous = readSlot_;
    readSlot_ = slot;
    try {
        onFilterRecord_(const_cast<DataSet&>(*this), accept);
    } catch (...) {
        readSlot_ = previous;
        throw;
    }
    readSlot_ = previous;
    return accept;
}

// Rebuilds ownView_ in the cursor's order and bumps viewGeneration_, which makes every cached
// position stale.
void DataSet::RebuildView() const {
    ownView_.clear();
    // A range on a text column (as the branch filters give) is cut from the
    // column's order by two searches instead of testing every row.
    int rangeField = -1;
    const Value* low = nullptr;
    const Value* high = nullptr;
    for (const auto& c : filter_.conditions()) {
        // Only bounds on text columns with non-null literals count, and only for the first such
        // column met. A later bound of the same direction replaces an earlier one.
        if (table_->schema().fields[static_cast<size_t>(c.field)].type != FieldType::String || IsNull(c.literal)) continue;
        bool lower = c.op == CompiledFilter::Op::Greater || c.op == CompiledFilter::Op::GreaterEqual;
        bool upper = c.op == CompiledFilter::Op::Less || c.op == CompiledFilter::Op::LessEqual;
        if (!lower && !upper) continue;
        if (rangeField >= 0 && rangeField != c.field) continue;
        rangeField = c.field;
        (lower ? low : high) = &c.literal;
    }
    bool done = false;
    if (rangeField >= 0) {
        // The column's own order, compared case-sensitively, is what the two searches need.
        OrderKey byField{{rangeField}, {false}};
        const auto& column = table_->SortedSlots(byField);
        auto first = column.begin(), last = column.end();
        if (low) {
            // First slot not below the low bound.
            first = std::lower_bound(column.begin(), column.end(), 0, [&](uint32_t slot, int) {
                return table_->CompareField(rangeField, false, slot, *low) < 0;
            });
        }
        if (high) {
            // First slot above the high bound, so rows equal to it are in the range. Passes still
            // tests every condition, strict ones included, so the range may be wider than the
            // result.
            last = std::upper_bound(first, column.end(), 0, [&](int, uint32_t slot) {
                return table_->CompareField(rangeField, false, slot, *high) > 0;
            });
        }
        // The cut is used only when it keeps under half the column. For example, with 10000 rows a
        // range of 3000 is walked, while one of 6000 falls back to testing every row in cursor
        // order.
        if (static_cast<size_t>(last - first) * 2 < column.size()) {
            for (auto it = first; it != last; ++it)
                if (Passes(*it)) ownView_.push_back(*it);
            // The column's order is most often the cursor's order already
            // (a branch of classifications in classification order).
            auto less = [&](uint32_t a, uint32_t b) { return table_->CompareSlots(orderKey_, a, b) < 0; };
            // The check saves a sort when the column's order already matches the cursor's.
            if (!std::is_sorted(ownView_.begin(), ownView_.end(), less)) std::sort(ownView_.begin(), ownView_.end(), less);
            done = true;
        }
    }
    // Walking the table's slots in cursor order leaves ownView_ sorted with no further work.
    if (!done) {
        for (uint32_t slot : table_->SortedSlots(orderKey_))
            if (Passes(slot)) ownView_.push_back(slot);
    }
    viewStale_ = false;
    viewBurst_ = 0;
    ++viewGeneration_;
}

// Resolves the current record to an index in the view and returns -1 only when closed or empty.
int DataSet::Position() const {
    if (!table_) return -1;
    const auto& view = ViewSlots();
    if (view.empty()) return -1;
    // The stamp mixes table generation, layout generation and view generation. A change in any of
    // them, or a different slot at the cached index, forces the search below.
    const uint64_t stamp = table_->generation() * 1000003ull + table_->layoutGeneration() * 7919ull + viewGeneration_;
    if (cachedFor_ == stamp && cachedPosition_ >= 0 && static_cast<size_t>(cachedPosition_) < view.size() &&
        view[static_cast<size_t>(cachedPosition_)] == curSlot_)
        return cachedPosition_;

    // In an unchanged layout the old slot is kept if it is alive and still holds the same row id.
    // After a layout change the slot is looked up by row id.
    std::optional<uint32_t> slot;
    if (curRowId_ != 0) {
        if (curLayout_ == table_->layoutGeneration()) {
            if (table_->Alive(curSlot_) && table_->RowId(curSlot_) == curRowId_) slot = curSlot_;
        } else {
            // Nothing is found when the row is gone; then the key saved by BeforeRowChange or
            // BeforeReload decides the spot.
            slot = table_->SlotOf(curRowId_);
        }
    }
    size_t position = 0;
    if (slot) {
        auto it = std::lower_bound(view.begin(), view.end(), *slot,
                                   [&](uint32_t a, uint32_t b) { return table_->CompareSlots(orderKey_, a, b) < 0; });
        position = static_cast<size_t>(it - view.begin());
    } else if (!curKey_.empty()) {
        // Lands on the first row at or after the saved key values, the nearest place to a vanished
        // record. With neither a slot nor a key, the position is 0.
        auto it = std::lower_bound(view.begin(), view.end(), 0, [&](uint32_t a, int) {
            return table_->CompareSlotToKey(orderKey_, a, curKey_) < 0;
        });
        position = static_cast<size_t>(it - view.begin());
    }
    // Clamped to the last row. For example, in a view of 5 whose last row was deleted, the search
    // gives 5 and the cursor goes to 4.
    if (position >= view.size()) position = view.size() - 1;
    SetCurrent(static_cast<int>(position));
    return cachedPosition_;
}

// Ignores an empty view or a negative position. Stores slot, row id, layout and stamp, so the next
// Position returns at once without searching.
void DataSet::SetCurrent(int position) const {
    const auto& view = ViewSlots();
    if (view.empty() || position < 0) return;
    curSlot_ = view[static_cast<size_t>(position)];
    curRowId_ = table_->RowId(curSlot_);
    curLayout_ = table_->layoutGeneration();
    curKey_.clear();
    cachedPosition_ = position;
    cachedFor_ = table_->generation() * 1000003ull + table_->layoutGeneration() * 7919ull + viewGeneration_;
}

// Goes through Position, so it may move the cursor to the nearest row if the current one is gone.
std::optional<uint32_t> DataSet::CurrentSlot() const {
    if (Position() < 0) return std::nullopt;
    return curSlot_;
}

bool DataSet::IsEmpty() const { return !table_ || ViewSlots().empty(); }
int DataSet::RecordCount() const {
    CheckActive();
    return static_cast<int>(ViewSlots().size());
}
// Both flags are also true when the cursor is closed or the view is empty.
bool DataSet::Bof() const { return !Active() || bof_ || IsEmpty(); }
bool DataSet::Eof() const { return !Active() || eof_ || IsEmpty(); }

// ---------------------------------------------------------------- observers

void DataSet::BeforeRowChange(uint32_t slot) {
    // Runs before the table changes slot. When that slot is the current record, its order-key
    // values are saved so Position can find its place if the row moves or disappears.
    if (slot == curSlot_ && curLayout_ == table_->layoutGeneration() && curRowId_ == table_->RowId(slot)) {
        curKey_.clear();
        for (int f : orderKey_.fields) curKey_.push_back(table_->Get(slot, f));
    }
    // Finding the old entry needs the row's values before the change, since the view is ordered by
    // them.
    pendingRemoval_.reset();
    bool own = filtered_ && (!filter_.Empty() || onFilterRecord_);
    if (own && !viewStale_) {
        auto it = std::lower_bound(ownView_.begin(), ownView_.end(), slot,
                                   [&](uint32_t a, uint32_t b) { return table_->CompareSlots(orderKey_, a, b) < 0; });
        if (it != ownView_.end() && *it == slot) pendingRemoval_ = static_cast<size_t>(it - ownView_.begin());
    }
}

void DataSet::AfterRowChange(uint32_t slot) {
    bool own = filtered_ && (!filter_.Empty() || onFilterRecord_);
    if (own && !viewStale_) {
        // Only changes this cursor did not make count toward the burst. Past kViewBurstLimit in a
        // view above kSmallView, the view is dropped and rebuilt on its next read.
        if (!writing_ && ownView_.size() > kSmallView && ++viewBurst_ > kViewBurstLimit) {
            viewStale_ = true;
            ownView_.clear();
        } else {
            // Removes the old entry, then puts the slot back at its new place if it still exists
            // and still passes the filter.
            if (pendingRemoval_) ownView_.erase(ownView_.begin() + static_cast<std::ptrdiff_t>(*pendingRemoval_));
            if (table_->Alive(slot) && Passes(slot)) {
                auto it = std::lower_bound(ownView_.begin(), ownView_.end(), slot,
                                           [&](uint32_t a, uint32_t b) { return table_->CompareSlots(orderKey_, a, b) < 0; });
                ownView_.insert(it, slot);
            }
        }
        // Bumped either way, so cached positions are recomputed.
        ++viewGeneration_;
    }
    pendingRemoval_.reset();
    // Drops the cached calculated values only when they belong to the changed row.
    if (calcSlot_ == slot) calcSlot_.reset();
    // Post, Delete and EmptyTable notify once themselves, so changes made while writing_ is set
    // stay silent here.
    if (!writing_) NotifyChanged();
}

// A reload may renumber slots, so the current record's key values are saved first while its slot
// is still valid.
void DataSet::BeforeReload() {
    if (curRowId_ != 0 && curLayout_ == table_->layoutGeneration() && table_->Alive(curSlot_)) {
        curKey_.clear();
        for (int f : orderKey_.fields) curKey_.push_back(table_->Get(curSlot_, f));
    }
}

// The view is rebuilt on next use. The edit buffer's slot is found again through the current row
// id.
void DataSet::AfterReload() {
    viewStale_ = true;
    ownView_.clear();
    ResetCalcCache();
    if (editSlot_ && curRowId_ != 0) editSlot_ = table_->SlotOf(curRowId_);
    NotifyChanged();
}

// ---------------------------------------------------------------- navigation

void DataSet::CheckBrowseMode() {
    // Pulls pending values from the controls, then posts the edit if anything changed and cancels
    // it otherwise. Every navigation thus ends an edit first, and a failing Post stops the
    // navigation.
    CheckActive();
    if (!Editing()) return;
    for (auto* link : std::vector<DataLink*>(links_)) link->UpdateData();
    if (modified_) {
        Post();
    } else {
        Cancel();
    }
}

// eof_ is true only for an empty view.
void DataSet::First() {
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    if (!IsEmpty()) SetCurrent(0);
    bof_ = true;
    eof_ = IsEmpty();
    NotifyScrolled();
    if (AfterScroll) AfterScroll(*this);
}

// bof_ is true only for an empty view.
void DataSet::Last() {
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    if (!IsEmpty()) SetCurrent(static_cast<int>(ViewSlots().size()) - 1);
    eof_ = true;
    bof_ = IsEmpty();
    NotifyScrolled();
    if (AfterScroll) AfterScroll(*this);
}

// Moves only if the edge flag for that direction is not set. For example, at position 3 of 5,
// MoveBy(5) aims at 8, clamps to 4, sets eof_ and returns 1; a further Next then returns 0. Scroll
// events fire even when nothing moves.
int DataSet::MoveBy(int distance) {
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    int moved = 0;
    if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
        bof_ = false;
        eof_ = false;
        int size = static_cast<int>(ViewSlots().size());
        if (size == 0) {
            bof_ = eof_ = true;
        } else {
            int position = Position();
            int target = position + distance;
            // Hitting an edge clamps the target and sets that edge's flag.
            if (target >= size) {
                target = size - 1;
                eof_ = true;
            } else if (target < 0) {
                target = 0;
                bof_ = true;
            }
            moved = target - position;
            SetCurrent(target);
        }
    }
    NotifyScrolled();
    if (AfterScroll) AfterScroll(*this);
    return moved;
}

void DataSet::Next() { MoveBy(1); }
void DataSet::Prior() { MoveBy(-1); }

// Goes through MoveBy, so scroll events and edge flags apply. It does nothing when the view is
// empty or the position is already current.
void DataSet::MoveTo(int position) {
    CheckActive();
    int current = Position();
    if (current < 0 || position == current) return;
    MoveBy(position - current);
}

// ---------------------------------------------------------------- editing

void DataSet::LoadEditBuffer(std::optional<uint32_t> slot) {
    // Buffers are sized by table columns, while calculated values are sized by fields.
    const size_t n = table_->schema().fields.size();
    editValues_.assign(n, Value{});
    editModified_.assign(n, false);
    editLoaded_.assign(n, false);
    editCalcValues_.assign(fieldList_.size(), Value{});
    for (size_t f = 0; f < n; ++f) {
        const FieldDef& def = table_->schema().fields[f];
        if (slot) {
            // For an existing row, every non-memo column is copied now and memos are left unloaded
            // until first read.
            if (!IsMemo(def.type)) {
                editValues_[f] = table_->Get(*slot, static_cast<int>(f));
                editLoaded_[f] = true;
            }
        } else {
            // For a new row, column defaults are normalized by the table, and memos count as
            // loaded and empty.
            if (!def.defaultValue.empty()) editValues_[f] = table_->Normalize(static_cast<int>(f), Value{def.defaultValue});
            editLoaded_[f] = true;
        }
    }
    editSlot_ = slot;
    modified_ = false;
}

// Edit on an empty view turns into Insert.
void DataSet::Edit() {
    CheckActive();
    if (Editing()) return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    if (BeforeEdit) BeforeEdit(*this);
    // Asks the table to check for outside changes before the buffer is loaded from the current
    // slot.
    table_->CheckExternalChanges();
    auto slot = CurrentSlot();
    if (!slot) ThrowClosed();
    LoadEditBuffer(slot);
    SetState(DataSetState::Edit);
    NotifyRecord(nullptr);
    if (AfterEdit) AfterEdit(*this);
}

void DataSet::Insert() {
    CheckBrowseMode();
    CheckCanModify();
    if (BeforeInsert) BeforeInsert(*this);
    if (BeforeScroll) BeforeScroll(*this);
    // Remembers the current record's slot in insertReturnSlot_.
    insertReturnSlot_ = CurrentSlot();
    LoadEditBuffer(std::nullopt);
    SetState(DataSetState::Insert);
    try {
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        editValues_.clear();
        modified_ = false;
        SetState(DataSetState::Browse);
        NotifyChanged();
        throw;
    }
    // Values set by OnNewRecord alone leave modified_ false, so an untouched new record is
    // cancelled, not posted, by CheckBrowseMode.
    modified_ = false;
    NotifyChanged();
    if (AfterInsert) AfterInsert(*this);
    if (AfterScroll) AfterScroll(*this);
}

// Same as Insert; the new record has no place in the view until it is posted.
void DataSet::Append() { Insert(); }

// A failure in the checks or in the write calls OnPostError and rethrows, which leaves the cursor
// in its edit state with the buffer intact.
void DataSet::Post() {
    CheckActive();
    if (!Editing()) return;
    for (auto* link : std::vector<DataLink*>(links_)) link->UpdateData();
    if (BeforePost) BeforePost(*this);
    uint32_t slot;
    try {
        // Required by the field object, or by the table's own definition
        // whatever cursor writes.
        const auto& columns = table_->schema().fields;
        for (auto* field : fieldList_) {
            if (field->Calculated() || field->ReadOnly()) continue;
            const auto column = static_cast<size_t>(field->tableField_);
            // Only non-calculated fields that are not read-only are checked.
            if ((field->Required() || columns[column].required) && IsNull(editValues_[column]))
                throw Error(Format("Field '%s' must have a value", field->DisplayName()));
        }
        // While writing_ is set, the observer callbacks caused by this write do not notify; one
        // notification follows at the end.
        Flag writing(writing_);
        if (state_ == DataSetState::Insert) {
            // Non-memo columns are always sent. Memos are sent only if they were loaded, by a read
            // or a set.
            std::vector<bool> present(editValues_.size(), false);
            for (size_t f = 0; f < editValues_.size(); ++f)
                present[f] = !IsMemo(table_->schema().fields[f].type) || editLoaded_[f];
            slot = table_->Insert(editValues_, present);
        } else {
            slot = *editSlot_;
            // An update is sent only if some column changed, and it passes only the changed
            // columns.
            if (std::find(editModified_.begin(), editModified_.end(), true) != editModified_.end())
                table_->Update(slot, editValues_, editModified_);
        }
    } catch (...) {
        if (OnPostError) OnPostError(*this);
        throw;
    }
    editValues_.clear();
    modified_ = false;
    // The written row becomes current, and the cleared stamp makes Position find its place in the
    // view.
    curSlot_ = slot;
    curRowId_ = table_->RowId(slot);
    curLayout_ = table_->layoutGeneration();
    curKey_.clear();
    cachedFor_ = 0;
    bof_ = eof_ = false;
    ResetCalcCache();
    SetState(DataSetState::Browse);
    Position();
    NotifyChanged();
    if (AfterPost) AfterPost(*this);
}

// Discards the buffer. After a cancelled insert AfterScroll fires, as Insert fired one.
void DataSet::Cancel() {
    CheckActive();
    if (!Editing()) return;
    if (BeforeCancel) BeforeCancel(*this);
    bool wasInsert = state_ == DataSetState::Insert;
    editValues_.clear();
    modified_ = false;
    ResetCalcCache();
    SetState(DataSetState::Browse);
    NotifyChanged();
    if (AfterCancel) AfterCancel(*this);
    if (wasInsert && AfterScroll) AfterScroll(*this);
}

// Deleting during an insert just cancels it.
void DataSet::Delete() {
    CheckActive();
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (IsEmpty()) throw Error("Cannot perform this operation on an empty dataset");
    CheckCanModify();
    for (auto* link : std::vector<DataLink*>(links_)) link->UpdateData();
    if (BeforeDelete) BeforeDelete(*this);
    if (BeforeScroll) BeforeScroll(*this);
    int position = Position();
    // CurrentSlot exists here because the view is not empty.
    auto slot = CurrentSlot();
    {
        Flag writing(writing_);
        table_->Delete(*slot);
    }
    editValues_.clear();
    modified_ = false;
    SetState(DataSetState::Browse);
    int size = static_cast<int>(ViewSlots().size());
    // Stays at the same index, clamped. For example, deleting position 4 of 5 leaves 4 rows and
    // makes position 3 current.
    if (size > 0) SetCurrent(std::min(position, size - 1));
    bof_ = eof_ = false;
    ResetCalcCache();
    NotifyChanged();
    if (AfterDelete) AfterDelete(*this);
    if (AfterScroll) AfterScroll(*this);
}

// Values fill non-calculated fields in field order. Extra values are ignored, and fields left over
// keep their defaults. Post still runs the required checks.
void DataSet::AppendRecord(const std::vector<Value>& values) {
    Append();
    size_t i = 0;
    for (auto* field : fieldList_) {
        if (field->Calculated()) continue;
        if (i >= values.size()) break;
        field->SetValue(values[i++]);
    }
    Post();
}

void DataSet::Refresh() {
    CheckBrowseMode();
    table_->CheckExternalChanges();
    ResetCalcCache();
    NotifyChanged();
}

// Does nothing beyond the open check.
void DataSet::FlushBuffers() { CheckActive(); }

// ---------------------------------------------------------------- fields

void DataSet::ResetCalcCache() const {
    // Called from const paths, so the cache members it touches are mutable.
    calcSlot_.reset();
    ++calcGeneration_;
}

// Clears this row's calculated values and runs OnCalcFields with readSlot_ on the row and
// calculating_ set, so SetFieldValue on calculated fields writes into calcValues_. If it throws,
// the cache is dropped.
void DataSet::Calculate(uint32_t slot) const {
    calcValues_.assign(fieldList_.size(), Value{});
    calcSlot_ = slot;
    if (!OnCalcFields) return;
    auto previous = readSlot_;
    readSlot_ = slot;
    bool wasCalculating = calculating_;
    calculating_ = true;
    try {
        OnCalcFields(const_cast<DataSet&>(*this));
    } catch (...) {
        readSlot_ = previous;
        calculating_ = wasCalculating;
        calcSlot_.reset();
        throw;
    }
    readSlot_ = previous;
    calculating_ = wasCalculating;
}

// Order of sources. Calculated fields: inside OnCalcFields, the buffer being filled. While editing
// the current row, a fresh OnCalcFields run on every read. Otherwise values cached per slot. Data
// fields: a readSlot_ set by RowScope, ReadRecords or a filter handler beats the edit buffer,
// which loads unloaded memos on demand. With no current record the value is empty.
Value DataSet::GetFieldValue(const Field& field) const {
    if (!Active()) ThrowClosed();
    if (field.Calculated()) {
        if (calculating_) {
            const auto& buffer = (Editing() && !readSlot_) ? editCalcValues_ : calcValues_;
            return static_cast<size_t>(field.Index()) < buffer.size() ? buffer[static_cast<size_t>(field.Index())] : Value{};
        }
        if (Editing() && !readSlot_) {
            if (OnCalcFields) {
                auto& self = const_cast<DataSet&>(*this);
                self.editCalcValues_.assign(fieldList_.size(), Value{});
                Flag flag(calculating_);
                OnCalcFields(self);
            }
            return editCalcValues_[static_cast<size_t>(field.Index())];
        }
        std::optional<uint32_t> slot = readSlot_ ? readSlot_ : CurrentSlot();
        if (!slot) return Value{};
        if (calcSlot_ != slot) Calculate(*slot);
        return calcValues_[static_cast<size_t>(field.Index())];
    }
    const int f = field.tableField_;
    if (readSlot_) return table_->Get(*readSlot_, f);
    if (Editing()) {
        auto& self = const_cast<DataSet&>(*this);
        if (!editLoaded_[static_cast<size_t>(f)]) {
            if (editSlot_) self.editValues_[static_cast<size_t>(f)] = table_->Get(*editSlot_, f);
            self.editLoaded_[static_cast<size_t>(f)] = true;
        }
        return editValues_[static_cast<size_t>(f)];
    }
    auto slot = CurrentSlot();
    if (!slot) return Value{};
    return table_->Get(*slot, f);
}

// Outside editing, a data field's null test goes straight to the table's slot, not through
// GetFieldValue.
bool DataSet::FieldIsNull(const Field& field) const {
    if (!Active()) ThrowClosed();
    const int f = field.tableField_;
    if (field.Calculated() || (Editing() && !readSlot_)) return store::IsNull(GetFieldValue(field));
    std::optional<uint32_t> slot = readSlot_ ? readSlot_ : CurrentSlot();
    return !slot || table_->IsNull(*slot, f);
}

// Calculated fields can be set only inside OnCalcFields, and an index beyond the buffer is
// ignored. Data fields need edit or insert state and a field that is not read-only.
void DataSet::SetFieldValue(Field& field, const Value& value) {
    if (!Active()) ThrowClosed();
    if (field.Calculated()) {
        if (!calculating_) throw Error(Format("Field '%s' cannot be modified", field.DisplayName()));
        auto& buffer = (Editing() && !readSlot_) ? editCalcValues_ : calcValues_;
        if (static_cast<size_t>(field.Index()) < buffer.size()) buffer[static_cast<size_t>(field.Index())] = value;
        return;
    }
    if (!Editing()) throw Error("Dataset not in edit or insert mode");
    if (field.ReadOnly()) throw Error(Format("Field '%s' cannot be modified", field.DisplayName()));
    const size_t f = static_cast<size_t>(field.tableField_);
    Value normalized = table_->Normalize(field.tableField_, value);
    // The value is normalized by the table before it is cut and before OnValidate sees it.
    if (auto* text = std::get_if<std::string>(&normalized); text && field.DataType() == FieldType::String && field.Size() > 0) {
        // Cut to the field's width, counting characters, not bytes.
        size_t chars = 0, i = 0;
        // Steps by UTF-8 lead bytes, and a stray continuation byte counts as one character. For
        // example, with size 3, "ação!" stops at byte 5 and keeps "açã".
        while (i < text->size()) {
            if (chars == static_cast<size_t>(field.Size())) {
                text->resize(i);
                break;
            }
            unsigned char c = static_cast<unsigned char>((*text)[i]);
            i += c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            ++chars;
        }
    }
    // The stored value is loaded first, so a failing OnValidate restores the real stored value and
    // not an empty placeholder.
    if (!editLoaded_[f] && editSlot_) editValues_[f] = table_->Get(*editSlot_, field.tableField_);
    Value old = editValues_[f];
    editValues_[f] = normalized;
    editLoaded_[f] = true;
    if (field.OnValidate) {
        try {
            field.OnValidate(field);
        } catch (...) {
            // The modified flags stay untouched when validation fails.
            editValues_[f] = old;
            throw;
        }
    }
    editModified_[f] = true;
    modified_ = true;
    if (field.OnChange) field.OnChange(field);
    NotifyRecord(&field);
}

// ---------------------------------------------------------------- indexes

OrderKey DataSet::OrderKeyForFields(const std::vector<std::string>& names, bool insensitive) const {
    // Throws on an unknown column, and all columns share one case setting.
    OrderKey orderKey;
    for (const auto& name : names) {
        int f = table_->schema().FieldIndex(name);
        if (f < 0) throw Error(Format("Field '%s' not found", name));
        orderKey.fields.push_back(f);
        orderKey.insensitive.push_back(insensitive);
    }
    return orderKey;
}

void DataSet::ApplyOrderKey(const OrderKey& orderKey) {
    if (Active()) {
        // Keep standing on the current record in the new order.
        CurrentSlot();
    }
    // CurrentSlot just above pins the current row under the old order, so Position can find it
    // again in the new one.
    orderKey_ = orderKey;
    viewStale_ = true;
    ++viewGeneration_;
    cachedFor_ = 0;
    if (Active()) NotifyChanged();
}

// The name is stored even while closed, and Open applies it. When several indexes match, the last
// one wins.
void DataSet::SetIndexName(const std::string& name) {
    indexName_ = name;
    indexFieldNames_.clear();
    if (!table_) return;
    if (Active()) CheckBrowseMode();
    const IndexDef* index = nullptr;
    for (const auto& def : table_->schema().indexes) {
        if (strcasecmp(def.name.c_str(), name.c_str()) == 0) index = &def;
    }
    // An empty name that matches no index means the table's natural order, an empty key.
    if (!index && name.empty()) {
        ApplyOrderKey(OrderKey{});
        return;
    }
    if (!index) throw Error(Format("Index '%s' not found", name));
    ApplyOrderKey(OrderKeyForFields(index->fields, index->caseInsensitive));
}

void DataSet::SetIndexFieldNames(const std::string& names) {
    indexFieldNames_ = names;
    indexName_.clear();
    if (!table_) return;
    if (Active()) CheckBrowseMode();
    std::vector<std::string> fields;
    size_t start = 0;
    // Splits on ';' and skips empty parts, so "Code;;Name" gives Code and Name. Text after the
    // last ';' is taken because the loop runs up to the end.
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string::npos) end = names.size();
        if (end > start) fields.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    // An index on exactly these columns lends its options; otherwise text
    // compares by character code.
    bool insensitive = false;
    // Takes the case setting of the last index with exactly these columns in this order.
    for (const auto& def : table_->schema().indexes) {
        if (def.fields.size() != fields.size()) continue;
        bool same = true;
        for (size_t i = 0; i < fields.size(); ++i) same = same && strcasecmp(def.fields[i].c_str(), fields[i].c_str()) == 0;
        if (same) insensitive = def.caseInsensitive;
    }
    ApplyOrderKey(OrderKeyForFields(fields, insensitive));
}

std::vector<std::string> DataSet::IndexNames() const {
    std::vector<std::string> names;
    // While closed, the names come from definitions_; unnamed indexes are left out.
    const TableSchema& schema = table_ ? table_->schema() : definitions_;
    for (const auto& def : schema.indexes)
        if (!def.name.empty()) names.push_back(def.name);
    return names;
}

// Binary search over the view by the order key. Exact mode gives -1 unless the row found compares
// equal. Otherwise it gives the insertion point, which may equal the view size.
int DataSet::FindInView(const std::vector<Value>& key, bool exact) const {
    const auto& view = ViewSlots();
    auto it = std::lower_bound(view.begin(), view.end(), 0,
                               [&](uint32_t slot, int) { return table_->CompareSlotToKey(orderKey_, slot, key) < 0; });
    if (exact) {
        if (it == view.end() || table_->CompareSlotToKey(orderKey_, *it, key) != 0) return -1;
    }
    return static_cast<int>(it - view.begin());
}

// BeforeScroll fires even when nothing is found, while AfterScroll fires only on a match. A miss
// leaves the cursor where it was.
bool DataSet::FindKey(const std::vector<Value>& key) {
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    int position = FindInView(key, true);
    if (position < 0) return false;
    SetCurrent(position);
    bof_ = eof_ = false;
    NotifyScrolled();
    if (AfterScroll) AfterScroll(*this);
    return true;
}

bool DataSet::KeyExists(const std::vector<Value>& key) {
    CheckActive();
    return FindInView(key, true) >= 0;
}

// A key past the last row puts the cursor on the last row with eof_ set. For example, in a view of
// 10, position 10 gives current 9 and eof_ true.
void DataSet::FindNearest(const std::vector<Value>& key) {
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    int size = static_cast<int>(ViewSlots().size());
    int position = FindInView(key, false);
    bof_ = false;
    eof_ = position >= size;
    if (size > 0) SetCurrent(std::min(position, size - 1));
    NotifyScrolled();
    if (AfterScroll) AfterScroll(*this);
}

// Linear scan in view order that needs no index. Each row is read through a RowScope and compared
// by its text form. A partial key compares only the first wanted.size() characters. The
// insensitive compare also needs equal lengths. Scroll events fire only on a hit.
bool DataSet::Locate(const std::string& fieldName, const Value& value, bool caseInsensitive, bool partialKey) {
    CheckBrowseMode();
    Field* field = FieldByName(fieldName);
    std::string wanted = ValueToText(value);
    const auto& view = ViewSlots();
    for (size_t p = 0; p < view.size(); ++p) {
        RowScope scope(*this, static_cast<int>(p));
        std::string text = field->AsString();
        if (partialKey) text = text.substr(0, wanted.size());
        bool equal = caseInsensitive ? CompareTextInsensitive(text, wanted) == 0 && text.size() == wanted.size()
                                     : text == wanted;
        if (!equal) continue;
        if (BeforeScroll) BeforeScroll(*this);
        SetCurrent(static_cast<int>(p));
        bof_ = eof_ = false;
        NotifyScrolled();
        if (AfterScroll) AfterScroll(*this);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- filters

void DataSet::SetFilter(const std::string& text) {
    // Parsing comes first, so bad text throws before anything changes. CurrentSlot pins the
    // current row for the new view. While closed, the text is only stored and is parsed at Open.
    if (table_) {
        CheckBrowseMode();
        CompiledFilter compiled = CompiledFilter::Parse(text, table_->schema());
        CurrentSlot();
        filter_ = std::move(compiled);
    }
    filterText_ = text;
    viewStale_ = true;
    ++viewGeneration_;
    if (Active()) NotifyChanged();
}

// Turns the filter expression and the OnFilterRecord handler on or off together, since both count
// only while filtered_ is set.
void DataSet::SetFiltered(bool filtered) {
    if (filtered_ == filtered) return;
    if (table_) {
        CheckBrowseMode();
        CurrentSlot();
    }
    filtered_ = filtered;
    viewStale_ = true;
    ++viewGeneration_;
    if (Active()) NotifyChanged();
}

// Unlike SetFilter, this does not end a pending edit first.
void DataSet::SetOnFilterRecord(std::function<void(DataSet&, bool&)> handler) {
    if (table_) CurrentSlot();
    onFilterRecord_ = std::move(handler);
    viewStale_ = true;
    ++viewGeneration_;
    if (Active()) NotifyChanged();
}

// Walks the view from start in step's direction and shows each row to RecordMatcher through a
// RowScope. A start outside the view, or no matcher, gives false without moving.
bool DataSet::ScanForMatch(int start, int step) {
    CheckBrowseMode();
    if (!RecordMatcher) return false;
    const int size = static_cast<int>(ViewSlots().size());
    for (int p = start; p >= 0 && p < size; p += step) {
        bool match;
        {
            RowScope scope(*this, p);
            match = RecordMatcher(*this);
        }
        if (!match) continue;
        if (BeforeScroll) BeforeScroll(*this);
        SetCurrent(p);
        bof_ = eof_ = false;
        NotifyScrolled();
        if (AfterScroll) AfterScroll(*this);
        return true;
    }
    return false;
}

bool DataSet::FindFirst() { return ScanForMatch(0, 1); }
// With an empty view Position is -1, so the scan starts at 0 and finds nothing.
bool DataSet::FindNext() { return ScanForMatch(Position() + 1, 1); }
bool DataSet::FindPrior() { return ScanForMatch(Position() - 1, -1); }
bool DataSet::FindLast() {
    CheckActive();
    return ScanForMatch(static_cast<int>(ViewSlots().size()) - 1, -1);
}

// Gives the first view position from start, in step's direction, whose memo text accept takes, or
// -1. A step of 0 is refused because the walk would never move.
int DataSet::FindMemoPosition(const Field& memo, int start, int step,
                              const std::function<bool(std::string_view)>& accept) {
    CheckBrowseMode();
    const auto& view = ViewSlots();
    const int size = static_cast<int>(view.size());
    if (start < 0 || start >= size || step == 0) return -1;
    // Each slot starts with accept's answer for empty text, which rows with no memo text keep. One
    // pass over the memo column then overrides the rest.
    std::vector<char> accepted(table_->SlotCount(), accept(std::string_view()) ? 1 : 0);
    table_->ForEachMemo(memo.TableField(), [&](uint32_t slot, std::string_view text) { accepted[slot] = accept(text); });
    for (int p = start; p >= 0 && p < size; p += step)
        if (accepted[view[static_cast<size_t>(p)]]) return p;
    return -1;
}

// ---------------------------------------------------------------- bookmarks

DataSet::Bookmark DataSet::GetBookmark() const {
    // Position runs first so curRowId_ names the record actually current; closed or empty gives no
    // bookmark.
    if (!Active() || IsEmpty()) return std::nullopt;
    Position();
    return curRowId_;
}

// Inside a RowScope or ReadRecords, gives the row being read rather than the current one.
DataSet::Bookmark DataSet::RecordBookmark() const {
    if (readSlot_ && Active()) return table_->RowId(*readSlot_);
    return GetBookmark();
}

// Checks the table, not the view, so a bookmark to a row hidden by the filter is still valid.
bool DataSet::BookmarkValid(const Bookmark& bookmark) const {
    return Active() && bookmark && table_->SlotOf(*bookmark).has_value();
}

// A null bookmark does nothing, and a row gone from the table throws. A row present but filtered
// out leaves the cursor at its place in the view order, on the nearest row.
void DataSet::GotoBookmark(const Bookmark& bookmark) {
    CheckBrowseMode();
    if (!bookmark) return;
    auto slot = table_->SlotOf(*bookmark);
    if (!slot) throw Error("Record not found");
    if (BeforeScroll) BeforeScroll(*this);
    curSlot_ = *slot;
    curRowId_ = *bookmark;
    curLayout_ = table_->layoutGeneration();
    curKey_.clear();
    cachedFor_ = 0;
    Position();
    bof_ = eof_ = false;
    NotifyScrolled();
    if (AfterScroll) AfterScroll(*this);
}

// ---------------------------------------------------------------- row scope

DataSet::RowScope::RowScope(DataSet& dataSet, int position) : dataSet_(dataSet), previous_(dataSet.readSlot_) {
    const auto& view = dataSet.ViewSlots();
    if (position < 0 || static_cast<size_t>(position) >= view.size()) throw Error("Grid index out of range");
    dataSet.readSlot_ = view[static_cast<size_t>(position)];
}

DataSet::RowScope::~RowScope() { dataSet_.readSlot_ = previous_; }

// Visits first..last inclusive with readSlot_ on each row. Prefetch(slot, false) runs 16 rows
// ahead and Prefetch(slot, true) 8 ahead. For example, with first 0 in a view of 1000, rows 0-15
// are warmed before the loop, then at p=0 row 16 gets the false call and row 8 the true call.
void DataSet::ReadRecords(int first, int last, const std::function<void(int position)>& visit) {
    // Texts are fetched in two steps: their holders, then their characters.
    constexpr int kHolderDistance = 16;
    constexpr int kTextDistance = 8;
    const std::vector<uint32_t>& view = ViewSlots();
    const int count = static_cast<int>(view.size());
    if (first < 0 || last >= count) throw Error("Grid index out of range");
    for (int p = first; p < std::min(first + kHolderDistance, count); ++p) table_->Prefetch(view[static_cast<size_t>(p)], false);
    const auto previous = readSlot_;
    try {
        for (int p = first; p <= last; ++p) {
            if (p + kHolderDistance < count) table_->Prefetch(view[static_cast<size_t>(p + kHolderDistance)], false);
            if (p + kTextDistance < count) table_->Prefetch(view[static_cast<size_t>(p + kTextDistance)], true);
            readSlot_ = view[static_cast<size_t>(p)];
            visit(p);
        }
    } catch (...) {
        readSlot_ = previous;
        throw;
    }
    readSlot_ = previous;
}

// Preloads only memo fields of this data set that are bound to a column. The held table pointer
// keeps the table alive until release even if the cursor closes.
DataSet::MemoPreload::MemoPreload(DataSet& dataSet, const std::vector<const Field*>& fields) : table_(dataSet.table_) {
    if (!table_) return;
    std::vector<int> columns;
    for (const Field* field : fields)
        if (field->dataSet() == &dataSet && field->TableField() >= 0 && field->DataType() == FieldType::Memo)
            columns.push_back(field->TableField());
    table_->PreloadMemos(columns);
}

DataSet::MemoPreload::~MemoPreload() {
    if (table_) table_->ReleaseMemos();
}

// ---------------------------------------------------------------- links

void DataSet::AddLink(DataLink* link) { links_.push_back(link); }
void DataSet::RemoveLink(DataLink* link) { links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end()); }

// Calls nest, and each needs a matching EnableControls.
void DataSet::DisableControls() { ++disableCount_; }

// Extra calls at zero are ignored. On the last one, if anything was held back, every link gets one
// StateChanged and one DataSetChanged instead of a replay.
void DataSet::EnableControls() {
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && changedWhileDisabled_) {
        changedWhileDisabled_ = false;
        for (auto* link : std::vector<DataLink*>(links_)) link->StateChanged();
        for (auto* link : std::vector<DataLink*>(links_)) link->DataSetChanged();
    }
}

// While controls are disabled, each notifier only marks that something changed.
void DataSet::NotifyChanged() {
    if (disableCount_ > 0) {
        changedWhileDisabled_ = true;
        return;
    }
    for (auto* link : std::vector<DataLink*>(links_)) link->DataSetChanged();
}

void DataSet::NotifyScrolled() {
    if (disableCount_ > 0) {
        changedWhileDisabled_ = true;
        return;
    }
    for (auto* link : std::vector<DataLink*>(links_)) link->DataSetScrolled();
}

void DataSet::NotifyRecord(Field* field) {
    if (disableCount_ > 0) {
        changedWhileDisabled_ = true;
        return;
    }
    for (auto* link : std::vector<DataLink*>(links_)) link->RecordChanged(field);
}

void DataSet::NotifyState() {
    if (disableCount_ > 0) {
        changedWhileDisabled_ = true;
        return;
    }
    for (auto* link : std::vector<DataLink*>(links_)) link->StateChanged();
}

// Open and close are always told at once, even while controls are disabled.
void DataSet::NotifyActive() {
    for (auto* link : std::vector<DataLink*>(links_)) link->ActiveChanged();
}

// ---------------------------------------------------------------- maintenance

bool DataSet::Exists() const {
    // False when there is no database.
    if (!database_) return false;
    return database_->TableExists(tableName_);
}

// Builds from definitions_. In the in-memory database, version and language play no part.
void DataSet::CreateTable(TableVersion version, int language) {
    if (Active()) throw Error("Cannot perform this operation on an open dataset");
    if (!database_) throw Error(Format("A tabela \"%s\" não tem banco de dados.", tableName_));
    if (database_->inMemory()) {
        database_->CreateMemoryTable(tableName_, definitions_);
        return;
    }
    CreateTableFile(TablePath(), definitions_, version, language);
}

// The exclusive lock is taken before the companion files and the table file go. An error removing
// the file is ignored, and the lock is released at return.
void DataSet::DeleteTable() {
    if (Active()) throw Error("Cannot perform this operation on an open dataset");
    if (!database_) return;
    if (database_->inMemory()) {
        database_->DeleteMemoryTable(tableName_);
        return;
    }
    const std::string path = TablePath();
    auto lock = database_->LockTableFile(path, OpenMode::Exclusive, FileNameOf(path));
    RemoveTableCompanions(path);
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// While open, all rows go through the table with writing_ set, so one notification replaces one
// per row. While closed, a temporary exclusive cursor does the work and closes as it leaves scope.
void DataSet::EmptyTable() {
    if (Active()) {
        CheckBrowseMode();
        Flag writing(writing_);
        table_->DeleteAll();
        NotifyChanged();
        return;
    }
    DataSet other;
    other.SetDatabase(database_);
    other.SetTableName(tableName_);
    other.SetExclusive(true);
    other.Open();
    other.EmptyTable();
}

// Under the exclusive lock, opens the file itself on its own connection as "main" and sets its
// journal before restructuring.
void DataSet::RestructureTable(const TableSchema& schema, TableVersion version, int language) {
    if (Active()) throw Error("Cannot perform this operation on an open dataset");
    const std::string path = TablePath();
    const std::string displayName = FileNameOf(path);
    auto lock = database_->LockTableFile(path, OpenMode::Exclusive, displayName);
    Connection connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, displayName);
    UseTableJournal(connection, "main", path);
    store::RestructureTable(connection, "main", displayName, schema, version, language, OnProgress);
}

// While open, returns the loaded schema; otherwise it reads the file through a connection of its
// own.
TableSchema DataSet::ReadDefinitions() const {
    if (table_) return table_->schema();
    const std::string path = TablePath();
    Connection connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, FileNameOf(path));
    return ReadTableInfo(connection, "main", FileNameOf(path)).schema;
}

// Always reads the file, open or not.
TableVersion DataSet::UserVersion() const {
    const std::string path = TablePath();
    Connection connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, FileNameOf(path));
    return ReadTableInfo(connection, "main", FileNameOf(path)).version;
}

std::string DataSet::FormatVersion() const { return ReadTableFormatVersion(TablePath()); }

// Runs under the exclusive file lock.
void DataSet::UpgradeTable() {
    if (Active()) throw Error("Cannot perform this operation on an open dataset");
    const std::string path = TablePath();
    auto lock = database_->LockTableFile(path, OpenMode::Exclusive, FileNameOf(path));
    UpgradeTableFile(path, OnProgress, OnLog);
}

// The destination path is built from folder and name as for any table.
void DataSet::CopyTable(const std::string& destinationFolder, const std::string& destinationName) const {
    CopyTableFile(TablePath(), ResolveTablePath(destinationFolder, destinationName));
}

}  // namespace orvel::store

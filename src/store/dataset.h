#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/field.h"
#include "store/file_lock.h"
#include "store/filter.h"
#include "store/table_data.h"
#include "store/table_file.h"

namespace orvel::store {

class Database;
class DataSet;

enum class DataSetState { Inactive, Browse, Edit, Insert, SetKey, CalcFields, Filter };

// A data-aware control's view of a data set (the grid model, bound editors).
class DataLink {
public:
    virtual ~DataLink() = default;
    virtual void ActiveChanged() {}
    // Rows, order or filter may have changed: show everything again.
    virtual void DataSetChanged() {}
    // The current record moved.
    virtual void DataSetScrolled() {}
    // A field of the current record changed (nullptr: the whole record).
    virtual void RecordChanged(Field*) {}
    virtual void StateChanged() {}
    // Before a post: editors hand their pending text to their fields.
    virtual void UpdateData() {}
};

// Links controls to a data set; controls link to the source, the source to
// the data set, so a source can be pointed at another data set.
class DataSource : private DataLink {
public:
    explicit DataSource(DataSet* dataSet = nullptr);
    ~DataSource() override;
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    DataSet* dataSet() const { return dataSet_; }
    void SetDataSet(DataSet* dataSet);
    void AddLink(DataLink* link);
    void RemoveLink(DataLink* link);
    DataSetState State() const;

    std::function<void(DataSource&)> OnStateChange;
    std::function<void(DataSource&, Field*)> OnDataChange;

private:
    friend class DataSet;
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled() override;
    void RecordChanged(Field* field) override;
    void StateChanged() override;
    void UpdateData() override;

    DataSet* dataSet_ = nullptr;
    std::vector<DataLink*> links_;
};

// A cursor on a table: the classic data set with a current record, states,
// events, field objects, index selection, filters and bookmarks. Several
// cursors on one table share its rows and see each other's changes at once.
class DataSet : private TableObserver {
public:
    using Event = std::function<void(DataSet&)>;
    using Bookmark = std::optional<int64_t>;

    DataSet();
    ~DataSet() override;
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // --- configuration (while closed)
    void SetDatabase(Database* database);
    Database* database() const { return database_; }
    void SetTableName(const std::string& name);
    const std::string& TableName() const { return tableName_; }
    void SetExclusive(bool exclusive);
    bool Exclusive() const { return exclusive_; }
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }
    bool CanModify() const { return Active() && !readOnly_; }
    std::string Name;  // for messages and tests

    // --- fields. Fields added before opening are the persistent fields;
    // without any, opening creates one per table column.
    template <class F, class... Args>
    F* AddField(Args&&... args) {
        auto field = std::make_unique<F>(std::forward<Args>(args)...);
        F* raw = field.get();
        AdoptField(std::move(field));
        return raw;
    }
    Field* FindField(const std::string& name) const;
    Field* FieldByName(const std::string& name) const;  // raises when absent
    const std::vector<Field*>& Fields() const { return fieldList_; }
    int FieldCount() const { return static_cast<int>(fieldList_.size()); }

    // Column and index definitions, for creating tables (in-memory ones too).
    TableSchema& Definitions() { return definitions_; }

    // --- state
    void Open();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    DataSetState State() const { return state_; }
    bool Editing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert || state_ == DataSetState::SetKey; }
    bool Modified() const { return modified_; }

    // --- navigation
    bool Bof() const;
    bool Eof() const;
    bool IsEmpty() const;
    int RecordCount() const;
    // 0-based position of the current record in the current order and
    // filter; -1 when empty.
    int Position() const;
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    void MoveTo(int position);

    // --- editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void AppendRecord(const std::vector<Value>& values);
    void Refresh();
    // Every posted change is already on disk; kept for the callers that ask
    // for it explicitly.
    void FlushBuffers();

    // --- indexes and searches
    void SetIndexName(const std::string& name);
    const std::string& IndexName() const { return indexName_; }
    void SetIndexFieldNames(const std::string& names);
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    std::vector<std::string> IndexNames() const;
    // Exact search on the current index (the first key.size() fields); the
    // cursor moves only when found.
    bool FindKey(const std::vector<Value>& key);
    // Moves to the first record whose key is equal or greater (the last
    // record when there is none).
    void FindNearest(const std::vector<Value>& key);
    bool Locate(const std::string& fieldName, const Value& value, bool caseInsensitive = false, bool partialKey = false);
    // Whether a record with this key exists, without moving.
    bool KeyExists(const std::vector<Value>& key);

    // --- filters
    void SetFilter(const std::string& text);
    const std::string& Filter() const { return filterText_; }
    void SetFiltered(bool filtered);
    bool Filtered() const { return filtered_; }
    void SetOnFilterRecord(std::function<void(DataSet&, bool& accept)> handler);
    bool HasOnFilterRecord() const { return static_cast<bool>(onFilterRecord_); }
    const std::function<void(DataSet&, bool& accept)>& OnFilterRecord() const { return onFilterRecord_; }

    // The record matcher of FindFirst/FindNext/FindPrior/FindLast, which move
    // to the next matching record without filtering.
    std::function<bool(DataSet&)> RecordMatcher;
    bool FindFirst();
    bool FindNext();
    bool FindPrior();
    bool FindLast();
    // The position of the first record, from `start` on by `step` (1 forward,
    // -1 backward), whose memo text passes `accept` (a null memo reads as an
    // empty text); -1 when none. The cursor does not move, and the memo
    // column is read in one pass instead of record by record.
    int FindMemoPosition(const Field& memo, int start, int step, const std::function<bool(std::string_view)>& accept);

    // --- bookmarks
    Bookmark GetBookmark() const;
    // The bookmark of the record the fields read now: the one read in place
    // (RowScope, ReadRecords), else the current one.
    Bookmark RecordBookmark() const;
    void GotoBookmark(const Bookmark& bookmark);
    bool BookmarkValid(const Bookmark& bookmark) const;

    // --- bound controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    void AddLink(DataLink* link);
    void RemoveLink(DataLink* link);

    // Reads the record at a position (grid painting) without moving: the
    // fields answer for that record while the object lives.
    class RowScope {
    public:
        RowScope(DataSet& dataSet, int position);
        ~RowScope();
        RowScope(const RowScope&) = delete;
        RowScope& operator=(const RowScope&) = delete;

    private:
        DataSet& dataSet_;
        std::optional<uint32_t> previous_;
    };

    // Reads the records at the positions first to last in turn, each as a
    // RowScope, handing its position to visit, which must not change the
    // data set. The values of the records ahead are brought towards the
    // processor's cache meanwhile: in an order the rows are scattered.
    void ReadRecords(int first, int last, const std::function<void(int position)>& visit);

    // While the object lives, the texts of these memo fields are read from
    // memory, all read in one pass when it is made: for walks that read the
    // memos of every record. Other fields are ignored.
    class MemoPreload {
    public:
        MemoPreload(DataSet& dataSet, const std::vector<const Field*>& fields);
        ~MemoPreload();
        MemoPreload(const MemoPreload&) = delete;
        MemoPreload& operator=(const MemoPreload&) = delete;

    private:
        std::shared_ptr<TableData> table_;
    };

    // --- events, in the classic order
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforeEdit, AfterEdit;
    Event BeforePost, AfterPost;
    // The write of a post failed after BeforePost ran (a missing required
    // value, a key violation, a file error); the error passes on afterwards.
    // Lets BeforePost work that must land with the record be undone.
    Event OnPostError;
    Event BeforeCancel, AfterCancel;
    Event BeforeDelete, AfterDelete;
    Event BeforeScroll, AfterScroll;
    Event OnCalcFields;

    // --- table maintenance (on a closed data set)
    bool Exists() const;
    void CreateTable(TableVersion version = {}, int language = kLanguagePortugueseBrazil);
    void DeleteTable();
    void EmptyTable();
    // Adds the columns and indexes of `schema` the table lacks, stores
    // descriptions and defaults, sets the language and the user version.
    void RestructureTable(const TableSchema& schema, TableVersion version, int language = kLanguagePortugueseBrazil);
    TableVersion UserVersion() const;
    std::string FormatVersion() const;
    void UpgradeTable();
    void CopyTable(const std::string& destinationFolder, const std::string& destinationName) const;
    // The present column and index definitions of the table.
    TableSchema ReadDefinitions() const;
    ProgressFunction OnProgress;  // restructuring and upgrading, in percent
    LogFunction OnLog;            // upgrading

    // Used by the fields.
    Value GetFieldValue(const Field& field) const;
    // Without reading the value (a memo's text stays on disk).
    bool FieldIsNull(const Field& field) const;
    void SetFieldValue(Field& field, const Value& value);
    const TableData* tableData() const { return table_.get(); }

private:
    struct ViewState;

    void AdoptField(std::unique_ptr<Field> field);
    void BindFields();
    void CheckActive() const;
    void CheckBrowseMode();
    void CheckCanModify() const;
    void SetState(DataSetState state);
    const std::vector<uint32_t>& ViewSlots() const;
    void RebuildView() const;
    bool Passes(uint32_t slot) const;
    std::optional<uint32_t> CurrentSlot() const;
    void SetCurrent(int position) const;
    void ResetCalcCache() const;
    void Calculate(uint32_t slot) const;
    void LoadEditBuffer(std::optional<uint32_t> slot);
    void ApplyOrderKey(const OrderKey& orderKey);
    OrderKey OrderKeyForFields(const std::vector<std::string>& names, bool insensitive) const;
    void NotifyChanged();
    void NotifyScrolled();
    void NotifyRecord(Field* field);
    void NotifyState();
    void NotifyActive();
    int FindInView(const std::vector<Value>& key, bool exact) const;
    bool ScanForMatch(int start, int step);
    std::string TablePath() const;

    // TableObserver
    void BeforeRowChange(uint32_t slot) override;
    void AfterRowChange(uint32_t slot) override;
    void BeforeReload() override;
    void AfterReload() override;

    Database* database_ = nullptr;
    std::string tableName_;
    bool exclusive_ = false;
    bool readOnly_ = false;
    TableSchema definitions_;

    std::vector<std::unique_ptr<Field>> ownedFields_;
    std::vector<Field*> fieldList_;
    bool defaultFields_ = false;

    DataSetState state_ = DataSetState::Inactive;
    std::shared_ptr<TableData> table_;
    std::string indexName_;
    std::string indexFieldNames_;
    std::string filterText_;
    bool filtered_ = false;
    std::function<void(DataSet&, bool&)> onFilterRecord_;
    CompiledFilter filter_;

    // Current order and the rows that pass the filter, in order.
    mutable OrderKey orderKey_;
    mutable std::vector<uint32_t> ownView_;  // used while filtering
    mutable bool viewStale_ = true;
    mutable int viewBurst_ = 0;
    mutable uint64_t viewGeneration_ = 0;
    std::optional<size_t> pendingRemoval_;

    // The current record: its slot and row id, the key it had when last
    // seen (to find its place after it changed or went away), and Bof/Eof.
    mutable uint32_t curSlot_ = 0;
    mutable int64_t curRowId_ = 0;
    mutable uint64_t curLayout_ = 0;
    mutable std::vector<Value> curKey_;
    mutable int cachedPosition_ = -1;
    mutable uint64_t cachedFor_ = 0;
    mutable bool bof_ = true;
    mutable bool eof_ = true;

    // Edit buffer (one value per table column) while editing.
    std::vector<Value> editValues_;
    std::vector<bool> editModified_;
    std::vector<bool> editLoaded_;
    std::optional<uint32_t> editSlot_;  // the record being edited; none for an insert
    bool modified_ = false;
    std::optional<uint32_t> insertReturnSlot_;

    // Calculated values of the record being read, by slot.
    mutable std::optional<uint32_t> calcSlot_;
    mutable uint64_t calcGeneration_ = 0;
    mutable std::vector<Value> calcValues_;
    mutable bool calculating_ = false;
    std::vector<Value> editCalcValues_;

    // The record the fields read when it is not the current one.
    mutable std::optional<uint32_t> readSlot_;

    bool writing_ = false;  // this cursor is writing: keep its own view in step
    int disableCount_ = 0;
    bool changedWhileDisabled_ = false;
    std::vector<DataLink*> links_;
};

}  // namespace orvel::store

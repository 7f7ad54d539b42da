#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/file_lock.h"
#include "store/schema.h"
#include "store/sqlite.h"
#include "store/value.h"

namespace orvel::store {

class Database;

// The key of an order: fields compared in turn (text either ignoring case and
// accents or by character code), ties broken by the row's identity.
struct OrderKey {
    std::vector<int> fields;
    std::vector<bool> insensitive;
    bool operator<(const OrderKey& other) const {
        return fields != other.fields ? fields < other.fields : insensitive < other.insensitive;
    }
    bool operator==(const OrderKey& other) const { return fields == other.fields && insensitive == other.insensitive; }
};

// Cursors follow the rows through these notifications.
class TableObserver {
public:
    virtual ~TableObserver() = default;
    // A row is about to change or go away; its old values are still readable.
    virtual void BeforeRowChange(uint32_t slot) = 0;
    // A row was inserted, changed or deleted (then it is no longer alive).
    virtual void AfterRowChange(uint32_t slot) = 0;
    // Every row is about to be read again (slots are renumbered).
    virtual void BeforeReload() = 0;
    virtual void AfterReload() = 0;
};

// The rows of one open table, shared by every cursor on it in this database.
// All columns but memos are held in memory column by column, so moving a
// cursor, searching a key and filtering cost no file access; memo texts are
// read from the file when asked for. Every change is written to the file
// first (and so is durable once it returns, unless a transaction is open),
// then applied here, then announced to the cursors.
class TableData {
public:
    // A table file attached to the database's connection under `alias`.
    TableData(Database& database, std::string name, std::string displayName, std::string alias,
              std::shared_ptr<FileLock> lock);
    // An in-memory table.
    TableData(Database& database, std::string name, TableSchema schema);
    ~TableData();
    TableData(const TableData&) = delete;
    TableData& operator=(const TableData&) = delete;

    const std::string& name() const { return name_; }
    const std::string& displayName() const { return displayName_; }
    const std::string& alias() const { return alias_; }
    const TableSchema& schema() const { return schema_; }
    bool InMemory() const { return alias_.empty(); }
    OpenMode openMode() const { return lock_ ? lock_->mode() : OpenMode::Exclusive; }
    Database& database() const { return database_; }

    uint32_t SlotCount() const { return static_cast<uint32_t>(rowids_.size()); }
    bool Alive(uint32_t slot) const { return slot < rowids_.size() && rowids_[slot] != 0; }
    int64_t RowId(uint32_t slot) const { return rowids_[slot]; }
    std::optional<uint32_t> SlotOf(int64_t rowid) const;
    size_t RowCount() const { return rowCount_; }
    // Changes whenever slots are renumbered (a reload).
    uint64_t layoutGeneration() const { return layoutGeneration_; }
    // Changes with every change of any row.
    uint64_t generation() const { return generation_; }

    bool IsNull(uint32_t slot, int field) const { return (nulls_[slot] >> field) & 1u; }
    int64_t Int(uint32_t slot, int field) const { return columns_[static_cast<size_t>(field)].ints[slot]; }
    double Real(uint32_t slot, int field) const { return columns_[static_cast<size_t>(field)].reals[slot]; }
    std::string_view Text(uint32_t slot, int field) const { return columns_[static_cast<size_t>(field)].texts[slot]; }
    // The value of any field; memo texts are read from the file.
    Value Get(uint32_t slot, int field) const;
    std::string ReadMemo(uint32_t slot, int field) const;
    // Hands every live row's memo text to `visit`, the whole column read in
    // one pass; rows whose memo is null are left out.
    void ForEachMemo(int field, const std::function<void(uint32_t slot, std::string_view text)>& visit) const;
    // Reads these memo columns of every row in one pass and answers their
    // texts from memory until as many ReleaseMemos calls, or until a row
    // changes: a walk that reads the memos of every record in an order of
    // its own would otherwise seek the file for each.
    void PreloadMemos(const std::vector<int>& fields);
    void ReleaseMemos();
    // Brings a row's values towards the processor's cache, for a walk that
    // reads rows of an order one after another (their slots are scattered).
    // With `texts`, also the characters of its texts, whose holders must
    // already have been fetched by an earlier call.
    void Prefetch(uint32_t slot, bool texts) const;

    // Writes. `values` has one entry per field; only entries whose `present`
    // flag is set are written (an insert leaves the others null).
    uint32_t Insert(const std::vector<Value>& values, const std::vector<bool>& present);
    void Update(uint32_t slot, const std::vector<Value>& values, const std::vector<bool>& present);
    void Delete(uint32_t slot);
    void DeleteAll();

    // All rows in the order of `orderKey`.
    const std::vector<uint32_t>& SortedSlots(const OrderKey& orderKey);
    int CompareSlots(const OrderKey& orderKey, uint32_t a, uint32_t b) const;
    // Compares the first key.size() fields of the order with a key.
    int CompareSlotToKey(const OrderKey& orderKey, uint32_t slot, const std::vector<Value>& key) const;
    int CompareField(int field, bool insensitive, uint32_t slot, const Value& value) const;
    // A key whose byte order is the order of `orderKey` (ties aside).
    void AppendSortKey(const OrderKey& orderKey, uint32_t slot, std::string& out) const;

    void AddObserver(TableObserver* observer);
    void RemoveObserver(TableObserver* observer);

    // Reads the rows again when another program changed the file.
    void CheckExternalChanges();
    // Reads every row again (after a rollback or an outside change).
    void Reload();

    // Converts a value to the field's storage kind (raises for a text that
    // is not a number in a numeric field).
    Value Normalize(int field, const Value& value) const;

private:
    struct Column {
        std::vector<int64_t> ints;
        std::vector<double> reals;
        std::vector<std::string> texts;
    };
    struct Order {
        std::vector<uint32_t> sorted;  // not "slots": a Qt keyword macro
        bool stale = false;
        int burst = 0;  // changes applied since the order was last read
        // Rows changed since a burst of changes stopped the order from
        // following them one by one; merged back when the order is next read.
        std::vector<uint32_t> changed;
    };

    void Load();
    void ClearRows();
    uint32_t AppendSlot(int64_t rowid);
    void StoreValue(uint32_t slot, int field, const Value& value);
    void NotifyBefore(uint32_t slot);
    void NotifyAfter(uint32_t slot);
    void FollowChangeInOrders(uint32_t slot, const std::vector<std::optional<size_t>>& oldPositions);
    std::vector<std::optional<size_t>> PositionsInOrders(uint32_t slot);
    size_t LowerBound(const Order& order, const OrderKey& orderKey, uint32_t slot) const;
    void MergeChangedRows(const OrderKey& orderKey, Order& order);
    Statement& InsertStatement(const std::vector<bool>& present);
    Statement& UpdateStatement(const std::vector<bool>& present);
    void BeforeWrite();
    void AfterWrite();
    std::string Qualified(const std::string& object) const;

    Database& database_;
    std::string name_;
    std::string displayName_;
    std::string alias_;
    std::shared_ptr<FileLock> lock_;
    TableSchema schema_;

    std::vector<int64_t> rowids_;  // 0: a deleted row's slot
    std::vector<uint64_t> nulls_;  // bit per field
    std::vector<Column> columns_;
    std::unordered_map<int64_t, uint32_t> slotOfRowId_;
    size_t rowCount_ = 0;
    int64_t nextMemoryRowId_ = 1;
    uint64_t layoutGeneration_ = 1;
    uint64_t generation_ = 1;
    int64_t dataVersion_ = 0;

    std::map<OrderKey, Order> orders_;
    std::vector<TableObserver*> observers_;

    std::map<std::vector<bool>, Statement> insertStatements_;
    std::map<std::vector<bool>, Statement> updateStatements_;
    mutable std::vector<std::unique_ptr<Statement>> memoStatements_;
    // Preloaded memo texts: every text one after another, and where each
    // one lies, row by row (a row's memos side by side, so that a walk
    // fetches them together); length 0 for a null memo. Valid while the
    // generation is the one they were read at.
    struct MemoCache {
        std::vector<int> fields;
        std::vector<int> indexOfField;  // by field; -1 when not preloaded
        std::string texts;
        std::vector<std::pair<uint32_t, uint32_t>> spans;  // slot * fields.size() + index: offset, length
        uint64_t generation = 0;
    };
    // The span of a preloaded memo; null when the field is not preloaded.
    const std::pair<uint32_t, uint32_t>* PreloadedMemo(uint32_t slot, int field) const;
    MemoCache memoCache_;
    int memoPreloads_ = 0;
    std::unique_ptr<Statement> deleteStatement_;
    std::unique_ptr<Statement> dataVersionStatement_;
};

}  // namespace orvel::store

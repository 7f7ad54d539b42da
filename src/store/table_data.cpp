/*
 * Holds a table's rows in memory in columnar form and keeps them in step with a SQLite file,
 * unless the table was built from a schema alone. Each row occupies a slot: rowids_ maps slot to
 * rowid (0 once deleted), nulls_ holds one bit per field, and columns_ holds integers, reals or
 * texts per field. Memo columns of file tables keep only their null bit and are read on demand or
 * preloaded into memoCache_. A write goes to the file first, then to the slot, then to the cached
 * sort orders, which are patched in place, deferred or rebuilt; observers hear before and after. A
 * data_version check before writes reloads everything when another connection changed the file.
 */
#include "store/table_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "store/collation.h"
#include "store/database.h"
#include "store/table_file.h"
#include "util/errors.h"
#include "util/format.h"

namespace orvel::store {

namespace {

// Past this many changes in a row without anyone reading a large order, the
// order is dropped and sorted again when next needed: keeping it in step
// would cost a move of the whole order per change.
constexpr int kBurstLimit = 32;
// Only orders longer than this defer their changes in bursts, and the same amount pads the limit
// at which deferred changes turn an order stale.
constexpr size_t kSmallOrder = 4096;

// Boolean is kept as an integer 0 or 1 alongside Integer and Smallint.
bool IsIntegerKind(FieldType type) {
    return type == FieldType::Integer || type == FieldType::Smallint || type == FieldType::Boolean;
}
bool IsRealKind(FieldType type) { return type == FieldType::Float || type == FieldType::DateTime; }

}  // namespace

TableData::TableData(Database& database, std::string name, std::string displayName, std::string alias,
                     std::shared_ptr<FileLock> lock)
    : database_(database),
      name_(std::move(name)),
      displayName_(std::move(displayName)),
      alias_(std::move(alias)),
      lock_(std::move(lock)) {
    // ReadTableInfo reads the schema stored in the attached file. More than 64 fields are refused
    // because each row's null mask is one 64-bit word.
    TableInfo info = ReadTableInfo(database_.connection(), alias_, displayName_);
    schema_ = std::move(info.schema);
    if (schema_.fields.size() > 64) throw Error(Format("O arquivo \"%s\" tem campos demais.", displayName_));
    Load();
}

// Starts empty with nothing loaded; the same 64-field limit applies.
TableData::TableData(Database& database, std::string name, TableSchema schema)
    : database_(database), name_(name), displayName_(std::move(name)), schema_(std::move(schema)) {
    if (schema_.fields.size() > 64) throw Error(Format("A tabela \"%s\" tem campos demais.", displayName_));
    ClearRows();
}

TableData::~TableData() {
    // The cached statements are finalized before the table is handed back to the database.
    insertStatements_.clear();
    updateStatements_.clear();
    memoStatements_.clear();
    deleteStatement_.reset();
    dataVersionStatement_.reset();
    if (!InMemory()) database_.ReleaseTable(alias_, std::move(lock_));
}

// Names an object inside the attached file: for alias t1, "records" becomes "t1".records.
std::string TableData::Qualified(const std::string& object) const { return QuoteIdentifier(alias_) + "." + object; }

// Both generation counters change, so anything tied to earlier slots, the memo cache included,
// sees the table as new.
void TableData::ClearRows() {
    rowids_.clear();
    nulls_.clear();
    columns_.assign(schema_.fields.size(), Column{});
    slotOfRowId_.clear();
    rowCount_ = 0;
    orders_.clear();
    ++layoutGeneration_;
    ++generation_;
}

uint32_t TableData::AppendSlot(int64_t rowid) {
    uint32_t slot = static_cast<uint32_t>(rowids_.size());
    rowids_.push_back(rowid);
    // A new slot starts with every field null; callers fill in the values afterwards.
    nulls_.push_back(~0ull);
    for (size_t f = 0; f < schema_.fields.size(); ++f) {
        FieldType type = schema_.fields[f].type;
        if (IsIntegerKind(type)) {
            columns_[f].ints.push_back(0);
        } else if (IsRealKind(type)) {
            columns_[f].reals.push_back(0);
        } else if (type == FieldType::String || InMemory()) {
            columns_[f].texts.emplace_back();
        }
    }
    slotOfRowId_[rowid] = slot;
    ++rowCount_;
    return slot;
}

void TableData::Load() {
    ClearRows();
    std::string sql = "SELECT rowid";
    for (const auto& field : schema_.fields) {
        if (IsMemo(field.type)) {
            // The type alone says whether a memo holds text, without reading it.
            sql += ", typeof(" + QuoteIdentifier(field.name) + ")";
        } else {
            sql += ", " + QuoteIdentifier(field.name);
        }
    }
    sql += " FROM " + Qualified("records");
    {
        // Room for every row at once, and for the rows a session adds:
        // growing the columns row by row would copy them over and over, and
        // the first insert after opening a large table would move them all.
        Statement count = database_.connection().Prepare("SELECT count(*) FROM " + Qualified("records"), displayName_);
        size_t rows = count.Step() ? static_cast<size_t>(count.ColumnInt(0)) : 0;
        // Example: 8000 rows reserve 8000 + 1000 + 64 = 9064 entries.
        rows += rows / 8 + 64;
        rowids_.reserve(rows);
        nulls_.reserve(rows);
        slotOfRowId_.reserve(rows);
        for (size_t f = 0; f < schema_.fields.size(); ++f) {
            FieldType type = schema_.fields[f].type;
            if (IsIntegerKind(type)) columns_[f].ints.reserve(rows);
            else if (IsRealKind(type)) columns_[f].reals.reserve(rows);
            else if (type == FieldType::String) columns_[f].texts.reserve(rows);
        }
    }
    Statement select = database_.connection().Prepare(sql, displayName_);
    while (select.Step()) {
        uint32_t slot = AppendSlot(select.ColumnInt(0));
        uint64_t nulls = 0;
        for (size_t f = 0; f < schema_.fields.size(); ++f) {
            int column = static_cast<int>(f) + 1;
            FieldType type = schema_.fields[f].type;
            bool isNull;
            if (IsMemo(type)) {
                const char* kind = reinterpret_cast<const char*>(sqlite3_column_text(select.handle(), column));
                // A memo counts as null when its typeof is "null"; its text is never fetched here.
                isNull = !kind || std::strcmp(kind, "null") == 0;
            } else {
                isNull = select.ColumnIsNull(column);
                if (!isNull) {
                    if (IsIntegerKind(type)) {
                        columns_[f].ints[slot] = select.ColumnInt(column);
                    } else if (IsRealKind(type)) {
                        columns_[f].reals[slot] = select.ColumnDouble(column);
                    } else {
                        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select.handle(), column));
                        int size = sqlite3_column_bytes(select.handle(), column);
                        if (text) columns_[f].texts[slot].assign(text, static_cast<size_t>(size));
                        // Empty text is stored as null, so '' and NULL load the same way.
                        isNull = size == 0;
                    }
                }
            }
            // Field f sets bit f: a null third field sets bit 2.
            if (isNull) nulls |= (1ull << f);
        }
        nulls_[slot] = nulls;
    }
    // data_version changes when another connection commits to the file; the value seen here is
    // what CheckExternalChanges compares with.
    dataVersionStatement_ = std::make_unique<Statement>(
        database_.connection().Prepare("PRAGMA " + QuoteIdentifier(alias_) + ".data_version", displayName_));
    dataVersionStatement_->Step();
    dataVersion_ = dataVersionStatement_->ColumnInt(0);
    dataVersionStatement_->Reset();
}

std::optional<uint32_t> TableData::SlotOf(int64_t rowid) const {
    auto it = slotOfRowId_.find(rowid);
    if (it == slotOfRowId_.end()) return std::nullopt;
    return it->second;
}

Value TableData::Get(uint32_t slot, int field) const {
    // Booleans come back as bool, and a memo of a file table goes through ReadMemo, which may
    // query the file.
    if (IsNull(slot, field)) return Value{};
    FieldType type = schema_.fields[static_cast<size_t>(field)].type;
    switch (type) {
        case FieldType::Integer:
        case FieldType::Smallint:
            return Value{Int(slot, field)};
        case FieldType::Boolean:
            return Value{Int(slot, field) != 0};
        case FieldType::Float:
        case FieldType::DateTime:
            return Value{Real(slot, field)};
        case FieldType::String:
            return Value{std::string(Text(slot, field))};
        case FieldType::Memo:
            return Value{ReadMemo(slot, field)};
    }
    return Value{};
}

// Sources are tried in turn: in-memory text, then the preloaded cache, then a per-field statement
// prepared once and kept. A row missing from the file gives empty text.
std::string TableData::ReadMemo(uint32_t slot, int field) const {
    if (IsNull(slot, field)) return {};
    if (InMemory()) return std::string(columns_[static_cast<size_t>(field)].texts[slot]);
    if (const auto* span = PreloadedMemo(slot, field)) return memoCache_.texts.substr(span->first, span->second);
    if (memoStatements_.size() < schema_.fields.size()) memoStatements_.resize(schema_.fields.size());
    auto& statement = memoStatements_[static_cast<size_t>(field)];
    if (!statement) {
        statement = std::make_unique<Statement>(database_.connection().Prepare(
            "SELECT " + QuoteIdentifier(schema_.fields[static_cast<size_t>(field)].name) + " FROM " +
            Qualified("records") + " WHERE rowid=?", displayName_));
    }
    statement->BindInt(1, RowId(slot));
    std::string text = statement->Step() ? statement->ColumnText(0) : std::string();
    // The reset lets the cached statement be bound again for the next read.
    statement->Reset();
    return text;
}

const std::pair<uint32_t, uint32_t>* TableData::PreloadedMemo(uint32_t slot, int field) const {
    const MemoCache& cache = memoCache_;
    // The cache holds only while no write or reload has bumped generation_ since it was filled,
    // and only for the fields it loaded.
    if (cache.generation != generation_ || static_cast<size_t>(field) >= cache.indexOfField.size()) return nullptr;
    const int index = cache.indexOfField[static_cast<size_t>(field)];
    if (index < 0 || cache.spans.size() != rowids_.size() * cache.fields.size()) return nullptr;
    // Spans are laid out row by row: with cached fields {7, 9}, field 9 of slot 3 is spans[3*2+1].
    return &cache.spans[slot * cache.fields.size() + static_cast<size_t>(index)];
}

void TableData::PreloadMemos(const std::vector<int>& fields) {
    // The count rises even when nothing is loaded, so each call pairs with one ReleaseMemos.
    ++memoPreloads_;
    if (InMemory()) return;
    // Checking first means a reload bumps generation_ before the cache is rebuilt, not after.
    CheckExternalChanges();
    MemoCache& cache = memoCache_;
    // Fields already cached stay wanted while the cache is current, and non-memo fields are
    // ignored; if nothing new is asked for, the cache is kept as is.
    std::vector<int> wanted = cache.generation == generation_ ? cache.fields : std::vector<int>{};
    for (int field : fields)
        if (IsMemo(schema_.fields[static_cast<size_t>(field)].type) &&
            std::find(wanted.begin(), wanted.end(), field) == wanted.end())
            wanted.push_back(field);
    if (cache.generation == generation_ && wanted.size() == cache.fields.size()) return;
    // Otherwise the cache is rebuilt from scratch for the union of fields.
    cache = MemoCache{};
    cache.generation = generation_;
    if (wanted.empty()) return;
    cache.fields = wanted;
    cache.indexOfField.assign(schema_.fields.size(), -1);
    std::string sql = "SELECT rowid";
    for (size_t i = 0; i < wanted.size(); ++i) {
        cache.indexOfField[static_cast<size_t>(wanted[i])] = static_cast<int>(i);
        sql += ", " + QuoteIdentifier(schema_.fields[static_cast<size_t>(wanted[i])].name);
    }
    cache.spans.assign(rowids_.size() * wanted.size(), {0, 0});
    Statement select = database_.connection().Prepare(sql + " FROM " + Qualified("records"), displayName_);
    while (select.Step()) {
        auto slot = SlotOf(select.ColumnInt(0));
        // Rows the file gained since the load have no slot and are skipped.
        if (!slot) continue;
        for (size_t i = 0; i < wanted.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.handle(), column));
            const int bytes = sqlite3_column_bytes(select.handle(), column);
            // Null or empty memos keep the {0, 0} span, which reads back as empty text.
            if (!text || bytes <= 0) continue;
            cache.spans[*slot * wanted.size() + i] = {static_cast<uint32_t>(cache.texts.size()), static_cast<uint32_t>(bytes)};
            cache.texts.append(text, static_cast<size_t>(bytes));
        }
    }
}

void TableData::ReleaseMemos() {
    // Only the release that brings the count to zero drops the cache; a release when the count is
    // already zero drops it too.
    if (memoPreloads_ > 0 && --memoPreloads_ > 0) return;
    memoCache_ = MemoCache{};
}

// Prefetches are hints only and change no result. texts chooses between fetching the text bytes
// and only the string objects or span entries.
void TableData::Prefetch(uint32_t slot, bool texts) const {
    if (slot >= rowids_.size()) return;
    __builtin_prefetch(&nulls_[slot]);
    for (const Column& column : columns_) {
        if (!column.ints.empty()) {
            __builtin_prefetch(&column.ints[slot]);
        } else if (!column.reals.empty()) {
            __builtin_prefetch(&column.reals[slot]);
        } else if (!column.texts.empty()) {
            if (texts)
                __builtin_prefetch(column.texts[slot].data());
            else
                __builtin_prefetch(&column.texts[slot]);
        }
    }
    const MemoCache& cache = memoCache_;
    if (cache.generation != generation_ || cache.fields.empty() || cache.spans.size() != rowids_.size() * cache.fields.size())
        return;
    const auto* spans = &cache.spans[slot * cache.fields.size()];
    if (!texts) {
        __builtin_prefetch(spans);
        // The first and last span of the row cover the row's whole span block.
        __builtin_prefetch(spans + cache.fields.size() - 1);
        return;
    }
    for (size_t i = 0; i < cache.fields.size(); ++i)
        if (spans[i].second > 0) __builtin_prefetch(cache.texts.data() + spans[i].first);
}

void TableData::ForEachMemo(int field, const std::function<void(uint32_t, std::string_view)>& visit) const {
    // A table kept in memory visits its own texts, skipping deleted slots and nulls.
    if (InMemory()) {
        for (uint32_t slot = 0; slot < SlotCount(); ++slot)
            if (Alive(slot) && !IsNull(slot, field)) visit(slot, Text(slot, field));
        return;
    }
    const std::string column = QuoteIdentifier(schema_.fields[static_cast<size_t>(field)].name);
    Statement statement = database_.connection().Prepare(
        "SELECT rowid, " + column + " FROM " + Qualified("records") + " WHERE " + column + " IS NOT NULL", displayName_);
    while (statement.Step()) {
        auto slot = SlotOf(statement.ColumnInt(0));
        if (!slot) continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.handle(), 1));
        const int bytes = sqlite3_column_bytes(statement.handle(), 1);
        visit(*slot, std::string_view(text ? text : "", static_cast<size_t>(bytes)));
    }
}

// Converts a value to the field's storage kind so StoreValue can take it as is. Examples: 2.5 for
// an Integer field rounds to 3, "S" for a Boolean is true, and "12x" raises EConvertError because
// stoll stops before the end.
Value TableData::Normalize(int field, const Value& value) const {
    const FieldDef& def = schema_.fields[static_cast<size_t>(field)];
    if (store::IsNull(value)) return Value{};
    if (IsIntegerKind(def.type)) {
        if (auto* i = std::get_if<int64_t>(&value)) return def.type == FieldType::Boolean ? Value{*i != 0} : value;
        if (auto* b = std::get_if<bool>(&value)) return def.type == FieldType::Boolean ? value : Value{int64_t(*b)};
        if (auto* d = std::get_if<double>(&value)) return Value{static_cast<int64_t>(std::llround(*d))};
        const auto& s = std::get<std::string>(value);
        // Any text other than these four is false.
        if (def.type == FieldType::Boolean) return Value{s == "True" || s == "true" || s == "1" || s == "S"};
        try {
            size_t used = 0;
            long long n = std::stoll(s, &used);
            if (used == s.size()) return Value{static_cast<int64_t>(n)};
        } catch (...) {
        }
        throw EConvertError(Format("'%s' is not a valid integer value for field '%s'", s, def.name));
    }
    if (IsRealKind(def.type)) {
        if (std::holds_alternative<double>(value)) return value;
        if (auto* i = std::get_if<int64_t>(&value)) return Value{static_cast<double>(*i)};
        if (auto* b = std::get_if<bool>(&value)) return Value{*b ? 1.0 : 0.0};
        try {
            return Value{std::stod(std::get<std::string>(value))};
        } catch (...) {
            throw EConvertError(Format("'%s' is not a valid floating point value for field '%s'",
                                       std::get<std::string>(value), def.name));
        }
    }
    // Text fields take any value's text form, and empty text becomes null.
    std::string text = ValueToText(value);
    if (text.empty()) return Value{};
    return Value{std::move(text)};
}

// Expects a value already normalized for the field; another alternative makes std::get throw.
void TableData::StoreValue(uint32_t slot, int field, const Value& value) {
    uint64_t bit = 1ull << field;
    if (store::IsNull(value)) {
        nulls_[slot] |= bit;
        FieldType type = schema_.fields[static_cast<size_t>(field)].type;
        if (type == FieldType::String || (InMemory() && IsMemo(type))) columns_[static_cast<size_t>(field)].texts[slot].clear();
        return;
    }
    nulls_[slot] &= ~bit;
    FieldType type = schema_.fields[static_cast<size_t>(field)].type;
    auto& column = columns_[static_cast<size_t>(field)];
    if (IsIntegerKind(type)) {
        column.ints[slot] = std::holds_alternative<bool>(value) ? int64_t(std::get<bool>(value)) : std::get<int64_t>(value);
    } else if (IsRealKind(type)) {
        column.reals[slot] = std::get<double>(value);
    } else if (type == FieldType::String || InMemory()) {
        // A text column with fewer entries than slots is grown before the write.
        if (column.texts.size() < rowids_.size()) column.texts.resize(rowids_.size());
        column.texts[slot] = std::get<std::string>(value);
    }
}

void TableData::BeforeWrite() {
    // A reload here refreshes slots and rowids before the write is applied.
    if (!InMemory()) CheckExternalChanges();
}

void TableData::AfterWrite() {
    // The generation bump invalidates the memo cache.
    ++generation_;
    if (!InMemory()) database_.NoteWrite(this);
}

uint32_t TableData::Insert(const std::vector<Value>& rawValues, const std::vector<bool>& present) {
    BeforeWrite();
    // Fields not marked in present stay null.
    std::vector<Value> values(schema_.fields.size());
    for (size_t f = 0; f < values.size(); ++f)
        if (present[f]) values[f] = Normalize(static_cast<int>(f), rawValues[f]);
    int64_t rowid;
    if (InMemory()) {
        // The primary index is unique: refuse a duplicate like the files do.
        if (const IndexDef* primary = schema_.PrimaryIndex()) {
            OrderKey orderKey;
            for (const auto& name : primary->fields) {
                orderKey.fields.push_back(schema_.FieldIndex(name));
                orderKey.insensitive.push_back(primary->caseInsensitive);
            }
            std::vector<Value> key;
            for (int f : orderKey.fields) key.push_back(values[static_cast<size_t>(f)]);
            // The primary order is binary searched by key; a slot that compares equal on every key
            // field is a duplicate.
            const auto& sorted = SortedSlots(orderKey);
            auto it = std::lower_bound(sorted.begin(), sorted.end(), 0, [&](uint32_t slot, int) {
                return CompareSlotToKey(orderKey, slot, key) < 0;
            });
            if (it != sorted.end() && CompareSlotToKey(orderKey, *it, key) == 0)
                throw Error(Format("Key violation in the table \"%s\"", displayName_));
        }
        // Rows of a table kept in memory take rowids from a counter.
        rowid = nextMemoryRowId_++;
    } else {
        // The statement is cached per present mask and binds only marked fields, in field order.
        Statement& insert = InsertStatement(present);
        int index = 1;
        for (size_t f = 0; f < values.size(); ++f)
            if (present[f]) insert.Bind(index++, values[f]);
        insert.Run();
        insert.Reset();
        // The rowid SQLite assigned becomes the new slot's rowid.
        rowid = sqlite3_last_insert_rowid(database_.connection().handle());
    }
    uint32_t slot = AppendSlot(rowid);
    for (size_t f = 0; f < values.size(); ++f) {
        if (present[f]) {
            StoreValue(slot, static_cast<int>(f), values[f]);
        } else if (!InMemory() && !schema_.fields[f].defaultValue.empty()) {
            // The file filled in the column's default.
            StoreValue(slot, static_cast<int>(f), Normalize(static_cast<int>(f), Value{schema_.fields[f].defaultValue}));
        }
    }
    AfterWrite();
    // Empty old positions make every order insert the new slot rather than move it.
    FollowChangeInOrders(slot, std::vector<std::optional<size_t>>(orders_.size()));
    NotifyAfter(slot);
    return slot;
}

Statement& TableData::InsertStatement(const std::vector<bool>& present) {
    auto it = insertStatements_.find(present);
    if (it != insertStatements_.end()) return it->second;
    std::string columns, marks;
    for (size_t f = 0; f < present.size(); ++f) {
        if (!present[f]) continue;
        if (!columns.empty()) {
            columns += ", ";
            marks += ", ";
        }
        columns += QuoteIdentifier(schema_.fields[f].name);
        marks += "?";
    }
    // With no marked field the row is inserted with DEFAULT VALUES; with mask {1,0,1} the columns
    // are the first and third fields with two "?" marks.
    std::string sql = "INSERT INTO " + Qualified("records") +
                      (columns.empty() ? " DEFAULT VALUES" : " (" + columns + ") VALUES (" + marks + ")");
    return insertStatements_.emplace(present, database_.connection().Prepare(sql, displayName_)).first->second;
}

Statement& TableData::UpdateStatement(const std::vector<bool>& present) {
    auto it = updateStatements_.find(present);
    if (it != updateStatements_.end()) return it->second;
    std::string sets;
    for (size_t f = 0; f < present.size(); ++f) {
        if (!present[f]) continue;
        if (!sets.empty()) sets += ", ";
        sets += QuoteIdentifier(schema_.fields[f].name) + "=?";
    }
    // The rowid is bound after the SET values, at the next parameter index.
    std::string sql = "UPDATE " + Qualified("records") + " SET " + sets + " WHERE rowid=?";
    return updateStatements_.emplace(present, database_.connection().Prepare(sql, displayName_)).first->second;
}

void TableData::Update(uint32_t slot, const std::vector<Value>& rawValues, const std::vector<bool>& present) {
    BeforeWrite();
    // The slot must still hold a row, which a reload in BeforeWrite may have changed.
    if (!Alive(slot)) throw Error(Format("O registro foi excluído do arquivo \"%s\" por outro programa.", displayName_));
    std::vector<Value> values(schema_.fields.size());
    bool any = false;
    for (size_t f = 0; f < values.size(); ++f) {
        if (!present[f]) continue;
        values[f] = Normalize(static_cast<int>(f), rawValues[f]);
        any = true;
    }
    // Nothing marked means no write and no notification.
    if (!any) return;
    if (InMemory()) {
        if (const IndexDef* primary = schema_.PrimaryIndex()) {
            OrderKey orderKey;
            std::vector<Value> key;
            bool touched = false;
            for (const auto& name : primary->fields) {
                int f = schema_.FieldIndex(name);
                orderKey.fields.push_back(f);
                orderKey.insensitive.push_back(primary->caseInsensitive);
                touched = touched || present[static_cast<size_t>(f)];
                // The key joins new values for marked fields with stored ones for the rest, and is
                // checked only when a key field changes.
                key.push_back(present[static_cast<size_t>(f)] ? values[static_cast<size_t>(f)] : Get(slot, f));
            }
            if (touched) {
                // Every other slot is compared, so the check is linear in the row count.
                for (uint32_t other : SortedSlots(orderKey)) {
                    if (other != slot && CompareSlotToKey(orderKey, other, key) == 0)
                        throw Error(Format("Key violation in the table \"%s\"", displayName_));
                }
            }
        }
    } else {
        Statement& update = UpdateStatement(present);
        int index = 1;
        for (size_t f = 0; f < values.size(); ++f)
            if (present[f]) update.Bind(index++, values[f]);
        update.BindInt(index, RowId(slot));
        update.Run();
        update.Reset();
        // No changed row means the row is gone from the file.
        if (sqlite3_changes(database_.connection().handle()) == 0)
            throw Error(Format("O registro foi excluído do arquivo \"%s\" por outro programa.", displayName_));
    }
    // Observers hear before the slot changes, and positions are taken with the old values because
    // the binary search needs the slot where its old key puts it.
    NotifyBefore(slot);
    auto positions = PositionsInOrders(slot);
    for (size_t f = 0; f < values.size(); ++f)
        if (present[f]) StoreValue(slot, static_cast<int>(f), values[f]);
    AfterWrite();
    FollowChangeInOrders(slot, positions);
    NotifyAfter(slot);
}

void TableData::Delete(uint32_t slot) {
    BeforeWrite();
    if (!Alive(slot)) return;
    if (!InMemory()) {
        if (!deleteStatement_) {
            deleteStatement_ =
                std::make_unique<Statement>(database_.connection().Prepare("DELETE FROM " + Qualified("records") + " WHERE rowid=?", displayName_));
        }
        deleteStatement_->BindInt(1, RowId(slot));
        deleteStatement_->Run();
        deleteStatement_->Reset();
    }
    NotifyBefore(slot);
    // Positions are taken before the rowid is cleared because CompareSlots breaks ties by rowid.
    auto positions = PositionsInOrders(slot);
    // The slot is not reused: rowid 0 marks it dead, SortedSlots skips it, and its column values
    // stay.
    slotOfRowId_.erase(RowId(slot));
    rowids_[slot] = 0;
    --rowCount_;
    AfterWrite();
    FollowChangeInOrders(slot, positions);
    NotifyAfter(slot);
}

void TableData::DeleteAll() {
    if (!InMemory()) {
        // Only file tables write; both kinds drop every slot and tell observers as for a reload.
        BeforeWrite();
        database_.connection().Prepare("DELETE FROM " + Qualified("records"), displayName_).Run();
        AfterWrite();
    }
    for (auto* observer : observers_) observer->BeforeReload();
    ClearRows();
    for (auto* observer : observers_) observer->AfterReload();
}

std::vector<std::optional<size_t>> TableData::PositionsInOrders(uint32_t slot) {
    std::vector<std::optional<size_t>> positions;
    positions.reserve(orders_.size());
    for (auto& [orderKey, order] : orders_) {
        // Stale orders and orders with pending changes need no position; they will be rebuilt or
        // merged.
        if (order.stale || !order.changed.empty()) {
            positions.emplace_back();
            continue;
        }
        size_t pos = LowerBound(order, orderKey, slot);
        // CompareSlots never returns 0 for distinct rows, so the lower bound lands exactly on the
        // slot when it is in the order.
        positions.emplace_back(pos < order.sorted.size() && order.sorted[pos] == slot ? std::optional<size_t>(pos)
                                                                                    : std::nullopt);
    }
    return positions;
}

size_t TableData::LowerBound(const Order& order, const OrderKey& orderKey, uint32_t slot) const {
    auto it = std::lower_bound(order.sorted.begin(), order.sorted.end(), slot,
                               [&](uint32_t a, uint32_t b) { return CompareSlots(orderKey, a, b) < 0; });
    return static_cast<size_t>(it - order.sorted.begin());
}

// oldPositions must follow the iteration order of orders_, as PositionsInOrders builds it, with no
// order added between the two calls.
void TableData::FollowChangeInOrders(uint32_t slot, const std::vector<std::optional<size_t>>& oldPositions) {
    size_t i = 0;
    for (auto& [orderKey, order] : orders_) {
        constexpr size_t kNowhere = SIZE_MAX;
        const size_t old = i < oldPositions.size() && oldPositions[i] ? *oldPositions[i] : kNowhere;
        ++i;
        if (order.stale) continue;
        auto& slots = order.sorted;
        if (!order.changed.empty()) {
            order.changed.push_back(slot);
            // Past a quarter of the rows, sorting them all again costs no more.
            if (order.changed.size() > rowCount_ / 4 + kSmallOrder) {
                // Example: with 100000 rows the order goes stale after more than 25000 + 4096 =
                // 29096 pending changes.
                order.stale = true;
                order.changed.clear();
                slots.clear();
                slots.shrink_to_fit();
            }
            continue;
        }
        if (old != kNowhere && Alive(slot)) {
            // A change that leaves the key's place unchanged moves nothing.
            size_t p = old;
            // Neighbours are compared strictly; rowid tie-breaking rules out ties between distinct
            // rows.
            bool inPlace = (p == 0 || CompareSlots(orderKey, slots[p - 1], slot) < 0) &&
                           (p + 1 >= slots.size() || CompareSlots(orderKey, slot, slots[p + 1]) < 0);
            if (inPlace) continue;
        }
        // Only orders longer than kSmallOrder count bursts; the 33rd change without a read defers
        // the slot to changed instead of erasing and inserting.
        if (slots.size() > kSmallOrder && ++order.burst > kBurstLimit) {
            order.changed.push_back(slot);
            continue;
        }
        // A deleted slot is only erased; a live one is reinserted where its new key belongs.
        if (old != kNowhere) slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(old));
        if (Alive(slot)) {
            size_t pos = LowerBound(order, orderKey, slot);
            slots.insert(slots.begin() + static_cast<std::ptrdiff_t>(pos), slot);
        }
    }
}

const std::vector<uint32_t>& TableData::SortedSlots(const OrderKey& orderKey) {
    // The first request for a key creates the order empty, and the size test below then builds it.
    Order& order = orders_[orderKey];
    // A read ends the current burst.
    order.burst = 0;
    if (!order.stale && !order.changed.empty()) MergeChangedRows(orderKey, order);
    if (order.stale || order.sorted.size() != rowCount_) {
        order.sorted.clear();
        order.sorted.reserve(rowCount_);
        for (uint32_t slot = 0; slot < rowids_.size(); ++slot)
            if (rowids_[slot] != 0) order.sorted.push_back(slot);
        // Rows are often stored in the order of the chart already; otherwise
        // sort by keys made once per row, not per comparison.
        auto less = [&](uint32_t a, uint32_t b) { return CompareSlots(orderKey, a, b) < 0; };
        if (!std::is_sorted(order.sorted.begin(), order.sorted.end(), less)) {
            std::vector<std::pair<std::string, uint32_t>> keyed;
            keyed.reserve(order.sorted.size());
            for (uint32_t slot : order.sorted) {
                keyed.emplace_back(std::string(), slot);
                AppendSortKey(orderKey, slot, keyed.back().first);
            }
            // Keys compare as bytes, with ties broken by rowid as in CompareSlots.
            std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
                int c = a.first.compare(b.first);
                return c != 0 ? c < 0 : RowId(a.second) < RowId(b.second);
            });
            for (size_t i = 0; i < keyed.size(); ++i) order.sorted[i] = keyed[i].second;
        }
        order.stale = false;
    }
    return order.sorted;
}

// The rows that did not change are still in order: the changed ones are
// taken out, sorted on their own and merged back, which costs a pass over the
// order instead of a sort of every row.
void TableData::MergeChangedRows(const OrderKey& orderKey, Order& order) {
    // A flag per slot absorbs duplicates in changed and makes each membership test constant time.
    std::vector<char> changed(rowids_.size(), 0);
    for (uint32_t slot : order.changed) changed[slot] = 1;
    order.changed.clear();
    auto& sorted = order.sorted;
    sorted.erase(std::remove_if(sorted.begin(), sorted.end(), [&](uint32_t slot) { return changed[slot] != 0; }),
                 sorted.end());
    const auto kept = static_cast<std::ptrdiff_t>(sorted.size());
    // Changed slots return in slot order, leaving out deleted ones. Example: 10000 kept and 40
    // changed cost a sort of 40 and one merge.
    for (uint32_t slot = 0; slot < changed.size(); ++slot)
        if (changed[slot] && Alive(slot)) sorted.push_back(slot);
    auto less = [&](uint32_t a, uint32_t b) { return CompareSlots(orderKey, a, b) < 0; };
    std::sort(sorted.begin() + kept, sorted.end(), less);
    std::inplace_merge(sorted.begin(), sorted.begin() + kept, sorted.end(), less);
}

// std::string compares chars as unsigned bytes. Each field starts with byte 0 when null and 1
// otherwise, so nulls sort first, as in CompareSlots.
void TableData::AppendSortKey(const OrderKey& orderKey, uint32_t slot, std::string& out) const {
    for (size_t k = 0; k < orderKey.fields.size(); ++k) {
        const int field = orderKey.fields[k];
        if (IsNull(slot, field)) {
            out += '\0';
            continue;
        }
        out += '\1';
        FieldType type = schema_.fields[static_cast<size_t>(field)].type;
        if (IsIntegerKind(type) || IsRealKind(type)) {
            // Big-endian with the sign flipped: byte order is number order.
            uint64_t bits;
            if (IsIntegerKind(type)) {
                // Flipping the sign bit: -1 becomes 0x7FFF...FF, 0 becomes 0x8000...00 and 1
                // becomes 0x8000...01.
                bits = static_cast<uint64_t>(Int(slot, field)) ^ (1ull << 63);
            } else {
                double d = Real(slot, field);
                std::memcpy(&bits, &d, sizeof bits);
                // Negative doubles have every bit inverted, so larger magnitudes sort lower;
                // non-negative ones get the sign bit set so they sort above every negative.
                bits = (bits & (1ull << 63)) ? ~bits : bits ^ (1ull << 63);
            }
            for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((bits >> shift) & 0xFF);
        } else if (orderKey.insensitive[k]) {
            AppendInsensitiveSortKey(out, Text(slot, field));
        } else {
            // The 0 terminator makes a prefix sort first: "ab" comes before "abc".
            out += Text(slot, field);
            out += '\0';
        }
    }
}

int TableData::CompareField(int field, bool insensitive, uint32_t slot, const Value& value) const {
    bool slotNull = IsNull(slot, field);
    bool valueNull = store::IsNull(value);
    if (slotNull || valueNull) return slotNull == valueNull ? 0 : (slotNull ? -1 : 1);
    FieldType type = schema_.fields[static_cast<size_t>(field)].type;
    if (IsIntegerKind(type)) {
        int64_t a = Int(slot, field);
        int64_t b = std::holds_alternative<bool>(value) ? int64_t(std::get<bool>(value))
                    : std::holds_alternative<int64_t>(value) ? std::get<int64_t>(value)
                                                             : std::get<int64_t>(Normalize(field, value));
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (IsRealKind(type)) {
        double a = Real(slot, field);
        double b = std::holds_alternative<double>(value) ? std::get<double>(value) : std::get<double>(Normalize(field, value));
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    std::string text;
    const std::string* b = std::get_if<std::string>(&value);
    if (!b) {
        text = ValueToText(value);
        b = &text;
    }
    return insensitive ? CompareTextInsensitive(Text(slot, field), *b) : CompareTextBinary(Text(slot, field), *b);
}

int TableData::CompareSlots(const OrderKey& orderKey, uint32_t a, uint32_t b) const {
    for (size_t k = 0; k < orderKey.fields.size(); ++k) {
        int field = orderKey.fields[k];
        bool nullA = IsNull(a, field), nullB = IsNull(b, field);
        int c;
        if (nullA || nullB) {
            c = nullA == nullB ? 0 : (nullA ? -1 : 1);
        } else {
            FieldType type = schema_.fields[static_cast<size_t>(field)].type;
            if (IsIntegerKind(type)) {
                int64_t x = Int(a, field), y = Int(b, field);
                c = x < y ? -1 : (x > y ? 1 : 0);
            } else if (IsRealKind(type)) {
                double x = Real(a, field), y = Real(b, field);
                c = x < y ? -1 : (x > y ? 1 : 0);
            } else {
                c = orderKey.insensitive[k] ? CompareTextInsensitive(Text(a, field), Text(b, field))
                                        : CompareTextBinary(Text(a, field), Text(b, field));
            }
        }
        if (c != 0) return c;
    }
    // Equal keys fall back to rowid, giving every live slot a distinct place.
    int64_t x = RowId(a), y = RowId(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int TableData::CompareSlotToKey(const OrderKey& orderKey, uint32_t slot, const std::vector<Value>& key) const {
    // Only as many fields as the key supplies are compared, with no rowid tie-break, so a shorter
    // key matches a whole range.
    for (size_t k = 0; k < key.size() && k < orderKey.fields.size(); ++k) {
        int c = CompareField(orderKey.fields[k], orderKey.insensitive[k], slot, key[k]);
        if (c != 0) return c;
    }
    return 0;
}

void TableData::AddObserver(TableObserver* observer) { observers_.push_back(observer); }

void TableData::RemoveObserver(TableObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TableData::NotifyBefore(uint32_t slot) {
    // Observers are called over a copy, so one may add or remove observers during its callback.
    for (auto* observer : std::vector<TableObserver*>(observers_)) observer->BeforeRowChange(slot);
}

void TableData::NotifyAfter(uint32_t slot) {
    for (auto* observer : std::vector<TableObserver*>(observers_)) observer->AfterRowChange(slot);
}

void TableData::CheckExternalChanges() {
    if (InMemory() || !dataVersionStatement_) return;
    dataVersionStatement_->Step();
    int64_t version = dataVersionStatement_->ColumnInt(0);
    dataVersionStatement_->Reset();
    // Any difference means another connection committed, and the whole table is reloaded.
    if (version != dataVersion_) Reload();
}

void TableData::Reload() {
    if (InMemory()) return;
    // Load numbers slots from zero again, so observers must drop slot references between these two
    // calls.
    for (auto* observer : std::vector<TableObserver*>(observers_)) observer->BeforeReload();
    // Cached statements are dropped and prepared again on next use.
    insertStatements_.clear();
    updateStatements_.clear();
    memoStatements_.clear();
    deleteStatement_.reset();
    Load();
    for (auto* observer : std::vector<TableObserver*>(observers_)) observer->AfterReload();
}

}  // namespace orvel::store

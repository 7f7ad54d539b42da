#include "store/database.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "store/dataset.h"
#include "store/file_system.h"
#include "store/table_data.h"
#include "store/table_file.h"
#include "util/errors.h"
#include "util/format.h"

namespace orvel::store {

namespace {

std::set<std::string>& Passwords() {
    static std::set<std::string> passwords;
    return passwords;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

void AddPassword(const std::string& password) { Passwords().insert(password); }
bool HasPassword(const std::string& password) { return Passwords().count(password) > 0; }

Database::Database(std::string name) : name_(std::move(name)), inMemory_(name_ == "Memory") {}

Database::~Database() {
    try {
        Disconnect();
    } catch (...) {
    }
}

Database& Database::Memory() {
    static Database memory("Memory");
    return memory;
}

void Database::SetFolder(const std::string& folder) {
    if (connected_) throw Error(Format("Não é possível mudar a pasta do banco de dados \"%s\" enquanto ele está conectado.", name_));
    folder_ = folder;
}

void Database::SetReadOnly(bool readOnly) {
    if (connected_ || connection_)
        throw Error(Format("Não é possível mudar o modo do banco de dados \"%s\" enquanto ele está conectado.", name_));
    readOnly_ = readOnly;
}

void Database::Connect() {
    if (connected_ || inMemory_) {
        connected_ = true;
        return;
    }
    if (OnBeforeConnect) OnBeforeConnect(*this);
    EnsureConnection();
    connected_ = true;
}

void Database::EnsureConnection() {
    if (connection_) return;
    // Every table file is attached to one connection, so one transaction
    // spans all tables of the folder; its main database in the folder makes
    // the commit atomic across them. A read-only database commits nothing.
    if (readOnly_ || folder_.empty()) {
        connection_ = Connection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, name_);
        if (readOnly_) connection_.Exec("PRAGMA query_only=1");
        return;
    }
    RecoverInterruptedTransactions(folder_);
    connection_ = OpenFolderConnection(folder_, name_);
}

void Database::Disconnect() {
    if (!connected_ && !connection_) return;
    for (DataSet* dataSet : std::vector<DataSet*>(dataSets_)) dataSet->Close();
    if (inTransaction_) Rollback();
    FinishPendingDetaches();
    tables_.clear();
    connection_.Close();
    connected_ = false;
}

Connection& Database::connection() {
    EnsureConnection();
    return connection_;
}

void Database::StartTransaction() {
    if (inTransaction_) throw Error(Format("Já existe uma transação ativa no banco de dados \"%s\".", name_));
    if (!inMemory_) BeginWriting(true);
    inTransaction_ = true;
    writtenInTransaction_.clear();
}

void Database::BeginWriting(bool mayTurnJournals) {
    // BEGIN IMMEDIATE would begin writing the main file too, which SQLite
    // would then initialise: the transaction takes the write lock of every
    // table instead, at once, so that another program writing a table is
    // waited for here rather than met half-way through.
    Connection& sql = connection();
    sql.Exec("BEGIN");
    if (readOnly_) return;
    std::vector<std::pair<std::string, std::string>> turned;  // alias, path
    try {
        for (auto& [key, weak] : tables_) {
            auto table = weak.lock();
            if (!table) continue;
            const std::string alias = QuoteIdentifier(table->alias());
            sql.Prepare("UPDATE " + alias + ".lx_table SET key=key WHERE 0", table->displayName()).Run();
            // Another program (an older copy of this one) may have turned the
            // table to the write-ahead log since it was opened, which would
            // commit that file on its own. The lock has read the file's
            // header, so the journal mode is up to date here.
            if (!KeepsTableJournal(sql, table->alias())) turned.emplace_back(table->alias(), TablePath(table->name()));
        }
    } catch (...) {
        sqlite3_exec(sql.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (turned.empty()) return;
    // A journal changes only outside a transaction; while that program holds
    // the table, the change is refused as "bloqueado".
    sqlite3_exec(sql.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    if (!mayTurnJournals) ThrowSqliteError(SQLITE_BUSY, sql.handle(), FileNameOf(turned.front().second));
    for (const auto& [alias, path] : turned) UseTableJournal(sql, alias, path);
    BeginWriting(false);
}

void Database::Commit() {
    if (!inTransaction_) return;
    if (!inMemory_) connection().Exec("COMMIT");
    inTransaction_ = false;
    writtenInTransaction_.clear();
    FinishPendingDetaches();
}

void Database::Rollback() {
    if (!inTransaction_) return;
    if (!inMemory_) sqlite3_exec(connection().handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
    // The rows in memory still show the undone changes: read them again.
    std::set<TableData*> written;
    written.swap(writtenInTransaction_);
    for (auto& [path, weak] : tables_) {
        if (auto table = weak.lock(); table && written.count(table.get())) table->Reload();
    }
    FinishPendingDetaches();
}

void Database::NoteWrite(TableData* table) {
    if (inTransaction_) writtenInTransaction_.insert(table);
}

std::string Database::TablePath(const std::string& tableName) const { return ResolveTablePath(folder_, tableName); }

bool Database::TableExists(const std::string& tableName) const {
    if (inMemory_) return MemoryTableExists(tableName);
    return TableFileExists(folder_, tableName);
}

namespace {
std::string PathKey(const std::string& path) {
    std::error_code ec;
    return Lower(std::filesystem::weakly_canonical(path, ec).string());
}
}  // namespace

std::shared_ptr<FileLock> Database::HoldExclusive(const std::string& tableName) {
    const std::string path = TablePath(tableName);
    auto lock = LockTableFile(path, OpenMode::Exclusive, FileNameOf(path));
    held_[PathKey(path)] = lock;
    return lock;
}

std::shared_ptr<FileLock> Database::LockTableFile(const std::string& path, OpenMode mode, const std::string& displayName) {
    if (auto it = held_.find(PathKey(path)); it != held_.end()) {
        if (auto lock = it->second.lock()) return lock;
        held_.erase(it);
    }
    return FileLock::Acquire(path, mode, displayName);
}

std::shared_ptr<TableData> Database::OpenTable(const std::string& tableName, OpenMode mode) {
    if (inMemory_) {
        auto it = memoryTables_.find(Lower(tableName));
        if (it == memoryTables_.end())
            throw Error(Format("A tabela \"%s\" não existe no banco de dados \"%s\".", tableName, name_));
        return it->second;
    }
    if (!connected_) Connect();
    const std::string path = TablePath(tableName);
    const std::string displayName = FileNameOf(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw Error(Format("O arquivo \"%s\" não foi encontrado na pasta \"%s\".", displayName, folder_));
    const std::string key = PathKey(path);
    if (auto it = tables_.find(key); it != tables_.end()) {
        if (auto table = it->second.lock()) {
            if (mode == OpenMode::Exclusive || table->openMode() == OpenMode::Exclusive) ThrowTableInUse(displayName);
            return table;
        }
    }
    auto lock = LockTableFile(path, mode, displayName);
    // Look at the file's header before SQLite does: a foreign or damaged
    // file must be refused without a single byte of it changed.
    const std::string header = lock->ReadPrefix(100);
    auto byteAt = [&](size_t i) { return static_cast<unsigned char>(header[i]); };
    if (header.size() < 100 || header.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0)
        throw Error(Format("O arquivo \"%s\" está danificado ou não é uma tabela do Orvel.", displayName));
    const uint32_t applicationId = (uint32_t(byteAt(68)) << 24) | (uint32_t(byteAt(69)) << 16) |
                                   (uint32_t(byteAt(70)) << 8) | uint32_t(byteAt(71));
    if (applicationId == static_cast<uint32_t>(kFirstFormatApplicationId))
        throw Error(Format("O arquivo \"%s\" está num formato antigo e precisa ser atualizado.", displayName));
    if (applicationId != static_cast<uint32_t>(kApplicationId))
        throw Error(Format("O arquivo \"%s\" está danificado ou não é uma tabela do Orvel.", displayName));

    const std::string alias = "t" + std::to_string(nextAlias_++);
    Statement attach = connection().Prepare("ATTACH DATABASE ? AS " + QuoteIdentifier(alias), displayName);
    attach.BindText(1, path);
    attach.Run();
    try {
        // A read-only database changes nothing of the file, its journal neither.
        if (!readOnly_) UseTableJournal(connection(), alias, path);
        auto table = std::make_shared<TableData>(*this, tableName, displayName, alias, lock);
        tables_[key] = table;
        return table;
    } catch (const Error& e) {
        sqlite3_exec(connection().handle(), ("DETACH DATABASE " + QuoteIdentifier(alias)).c_str(), nullptr, nullptr, nullptr);
        const std::string message = e.what();
        if (message.find(displayName) != std::string::npos) throw;
        throw Error(Format("O arquivo \"%s\" está danificado ou não é uma tabela do Orvel.", displayName));
    }
}

void Database::ReleaseTable(const std::string& alias, std::shared_ptr<FileLock> lock) {
    if (inTransaction_) {
        // Files cannot be detached inside a transaction.
        pendingDetaches_.emplace_back(alias, std::move(lock));
        return;
    }
    if (connection_)
        sqlite3_exec(connection_.handle(), ("DETACH DATABASE " + QuoteIdentifier(alias)).c_str(), nullptr, nullptr, nullptr);
    lock.reset();
}

void Database::FinishPendingDetaches() {
    auto pending = std::move(pendingDetaches_);
    pendingDetaches_.clear();
    for (auto& [alias, lock] : pending) ReleaseTable(alias, std::move(lock));
}

std::shared_ptr<TableData> Database::CreateMemoryTable(const std::string& tableName, const TableSchema& schema) {
    auto table = std::make_shared<TableData>(*this, tableName, schema);
    memoryTables_[Lower(tableName)] = table;
    return table;
}

void Database::DeleteMemoryTable(const std::string& tableName) { memoryTables_.erase(Lower(tableName)); }

bool Database::MemoryTableExists(const std::string& tableName) const { return memoryTables_.count(Lower(tableName)) > 0; }

void Database::Register(DataSet* dataSet) {
    if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end()) dataSets_.push_back(dataSet);
}

void Database::Unregister(DataSet* dataSet) {
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

}  // namespace orvel::store

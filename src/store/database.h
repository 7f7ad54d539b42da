#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "store/file_lock.h"
#include "store/schema.h"
#include "store/sqlite.h"

namespace orvel::store {

class DataSet;
class TableData;

// Passwords registered once for the whole program; protected tables open
// without a prompt when their password is among them.
void AddPassword(const std::string& password);
bool HasPassword(const std::string& password);

// A named database bound to a folder: one SQLite connection with the table
// files of the folder attached, so that a transaction spans them and commits
// in all of them or in none (see file_system.h). The in-memory database
// "Memory" holds tables that live only while open.
class Database {
public:
    explicit Database(std::string name);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The engine's in-memory database, named "Memory".
    static Database& Memory();

    const std::string& name() const { return name_; }
    bool inMemory() const { return inMemory_; }
    const std::string& folder() const { return folder_; }
    // Only while disconnected.
    void SetFolder(const std::string& folder);
    // A read-only database reads its folder's tables and never writes to
    // them: its connection refuses every write, and a table file is opened
    // as it is (an older journal mode is not converted). Only while
    // disconnected.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }

    bool Connected() const { return connected_; }
    void Connect();
    // Closes every data set open in the database first.
    void Disconnect();
    // Runs just before the database connects (the table-file upgrade).
    std::function<void(Database&)> OnBeforeConnect;

    void StartTransaction();
    void Commit();
    // Undoes the transaction's changes in the files and in every open table.
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

    // Table files of the folder.
    std::string TablePath(const std::string& tableName) const;
    bool TableExists(const std::string& tableName) const;

    // Keeps a table of the folder exclusively for this database while the
    // answer lives, so that work of several steps (each opening or changing
    // the table) is never interleaved with another program's. Openings and
    // maintenance of the table through this database take the held lock;
    // everyone else is refused. Raises the "em uso" error when the table is
    // held elsewhere.
    std::shared_ptr<FileLock> HoldExclusive(const std::string& tableName);
    // The lock for opening or changing a table file of the folder: the held
    // one when the table is held, else a new one in this mode.
    std::shared_ptr<FileLock> LockTableFile(const std::string& path, OpenMode mode, const std::string& displayName);

    // Used by the data sets.
    std::shared_ptr<TableData> OpenTable(const std::string& tableName, OpenMode mode);
    std::shared_ptr<TableData> CreateMemoryTable(const std::string& tableName, const TableSchema& schema);
    void DeleteMemoryTable(const std::string& tableName);
    bool MemoryTableExists(const std::string& tableName) const;
    void Register(DataSet* dataSet);
    void Unregister(DataSet* dataSet);
    Connection& connection();
    void NoteWrite(TableData* table);
    void ReleaseTable(const std::string& alias, std::shared_ptr<FileLock> lock);

private:
    void EnsureConnection();
    void BeginWriting(bool mayTurnJournals);
    void FinishPendingDetaches();

    std::string name_;
    bool inMemory_ = false;
    bool readOnly_ = false;
    std::string folder_;
    bool connected_ = false;
    bool inTransaction_ = false;
    Connection connection_;
    int nextAlias_ = 1;
    std::map<std::string, std::weak_ptr<TableData>> tables_;        // by lower-case path
    std::map<std::string, std::shared_ptr<TableData>> memoryTables_;  // by lower-case name
    std::vector<DataSet*> dataSets_;
    std::set<TableData*> writtenInTransaction_;
    std::vector<std::pair<std::string, std::shared_ptr<FileLock>>> pendingDetaches_;
    std::map<std::string, std::weak_ptr<FileLock>> held_;  // by lower-case path
};

}  // namespace orvel::store

#pragma once
#include <memory>
#include <string>
#include <vector>

#include "store/file_lock.h"

// The tables among a company's files, as the backup and the restore see
// them: which names are tables and companions of tables, holding them against
// other programs while the files are read or replaced, and bringing a table's
// last changes into its file before it is copied.
namespace orvel::backup {

// A table file ("x.DAT", any case).
bool IsTableFileName(const std::string& name);
// The table a companion file ("x.DAT-wal", "-shm", "-journal") belongs to, or
// empty when the name is not a companion's.
std::string CompanionTableOf(const std::string& name);

using HeldTables = std::vector<std::shared_ptr<store::FileLock>>;
// Every table among the paths, locked exclusively in name order; one that
// another program (or another part of this one) holds raises the store's
// TableInUseError, nothing held.
HeldTables HoldTables(std::vector<std::string> paths);
// The tables directly in a folder, held as HoldTables does.
HeldTables HoldTablesIn(const std::string& folder);

// Writes the table's write-ahead log into its file, or rolls back the
// half-done transaction a killed program left in its journal, so that the
// file alone holds the table; its companions are then gone. The caller holds
// the table. A file SQLite can't open or write (a damaged table, a read-only
// folder) is left as it is: a copy takes it with its companions.
void SettleTable(const std::string& path);

}  // namespace orvel::backup

#pragma once
#include <functional>
#include <string>

#include "store/sqlite.h"

namespace orvel::store {

// Where a table file lives decides its journal. SQLite's write-ahead log keeps
// its index in memory shared by the processes of one machine, so two
// machines writing through one shared folder would damage the table: on a
// network file system (NFS, SMB/CIFS and the like) the tables use SQLite's
// rollback journal, whose locks the file system carries between machines.

// Whether a statfs file-system type is a network or cluster one.
bool IsNetworkFileSystemType(long type);
// Whether the folder (or the folder of the file) lies on such a file system.
bool OnNetworkFileSystem(const std::string& path);
// Answers OnNetworkFileSystem instead of statfs, for tests; an empty function
// gives the question back to statfs.
void SetNetworkFileSystemProbe(std::function<bool(const std::string& folder)> probe);

// "WAL" for a table file on a local disk, "DELETE" (the rollback journal) on a
// network file system.
const char* JournalModeFor(const std::string& tablePath);
// Sets the table file's journal (JournalModeFor) and full syncs at every
// commit on a connection where the file is attached as `alias` ("main" for a
// connection of its own).
void UseTableJournal(Connection& connection, const std::string& alias, const std::string& tablePath);

}  // namespace orvel::store

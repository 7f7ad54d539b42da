#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "store/sqlite.h"

namespace orvel::store {

// How the table files are journalled, and where a database's transactions
// leave their traces.
//
// A transaction of a company database spans several table files, and must
// commit in all of them or in none, also when the process is killed or the
// power fails during the commit. SQLite gives that only to files that use its
// rollback journal, attached to a connection whose main database is a real
// file: at commit it writes a super-journal beside the main file naming every
// table's journal, and every journal names the super-journal by path; a hot
// journal whose super-journal still exists is rolled back. So every table uses
// the rollback journal (the write-ahead log commits each file on its own, and
// on a network file system would even damage a table written from two
// machines, its index being memory shared by one machine's processes), and the
// main file of a folder's database lies in the folder itself
// (OpenFolderConnection), on the company's own storage, where the journals
// find the super-journal after a crash.

// Whether a statfs file-system type is a network or cluster one.
bool IsNetworkFileSystemType(long type);
// Whether the folder (or the folder of the file) lies on such a file system.
bool OnNetworkFileSystem(const std::string& path);
// Answers OnNetworkFileSystem instead of statfs, for tests; an empty function
// gives the question back to statfs.
void SetNetworkFileSystemProbe(std::function<bool(const std::string& folder)> probe);

// The rollback journal, removed at each commit ("DELETE": no file stays
// beside a table between transactions), and full syncs including the
// removal of the journal ("EXTRA"), so that a commit is durable once it
// returns.
inline constexpr const char* kTableJournalMode = "DELETE";
inline constexpr const char* kTableSynchronous = "EXTRA";
// The same as statements, for a connection of its own on a table file.
std::string TableJournalPragmas();
// Sets both on a connection where the file is attached as `alias` ("main" for
// a connection of its own). A file another program keeps in the write-ahead
// log cannot change its journal: the table is then "bloqueado".
void UseTableJournal(Connection& connection, const std::string& alias, const std::string& tablePath);
// Whether the file attached as `alias` still uses the rollback journal
// (another program may have turned it to the write-ahead log since).
bool KeepsTableJournal(const Connection& connection, const std::string& alias);

// The main database file of a folder's database, in the folder. SQLite never
// writes it: it only gives the super-journal ("<file>-mj<hex>") its place. On
// a local disk it is removed as soon as it is opened, so a folder shows it
// only while a transaction commits or after a crash; on a network file
// system, where removing an open file leaves a stand-in behind, it stays,
// empty. Like a table's journal, none of them is ever restored from a backup.
inline constexpr const char* kTransactionFileName = ".orvel.lck";
// Whether a file name is the main file or one of its super-journals.
bool IsTransactionFileName(std::string_view name);

// The connection of a database on a folder: its main database is the folder's
// transaction file, so a transaction over the folder's tables is atomic. A
// folder where nothing can be written gets an in-memory main database (no
// transaction can commit there anyway).
Connection OpenFolderConnection(const std::string& folder, const std::string& nameForMessages);

// Finishes what a process killed in the middle of a transaction left in the
// folder: rolls back every table whose journal is hot (in all its files, when
// the transaction spanned several), and removes the super-journals that no
// table needs and no live commit uses. Best effort: a table another program is
// writing is left for later.
void RecoverInterruptedTransactions(const std::string& folder);

}  // namespace orvel::store

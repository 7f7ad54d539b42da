#pragma once
#include <functional>
#include <string>
#include <vector>

#include "store/schema.h"
#include "store/sqlite.h"
#include "store/value.h"

namespace orvel::store {

// Our table files. Each table is one SQLite file "<Table>.DAT":
//   records      the rows, one column per field (memo texts too), empty texts
//                stored as null;
//   lx_table     key/value: format ("2.0"), user_major, user_minor, language;
//   lx_fields    the field definitions in order, with description and default;
//   lx_indexes   the index definitions (the primary index has no name);
// and one SQLite index per table index. The file carries the application id
// below, so a foreign SQLite file is recognised.
//
// The first format ("1.x") is the layout our earlier versions wrote: a
// table "header" (name/value: format, version, fields, indexes, language)
// and a table "rows" holding each record as one text of field values
// separated by the unit separator (0x1F), null written as 0x1E; no indexes.
// UpgradeTableFile converts it to the current format.
inline constexpr const char* kFormatVersion = "2.0";
inline constexpr const char* kFirstFormatVersion = "1.0";
inline constexpr int kApplicationId = 0x4F52564C;            // "ORVL"
inline constexpr int kFirstFormatApplicationId = 0x4F525631;  // "ORV1"

using ProgressFunction = std::function<void(int percent)>;
using LogFunction = std::function<void(const std::string& line)>;

struct TableInfo {
    TableSchema schema;
    TableVersion version;
    int language = 0;
    std::string format;
};

// The file of a table in a folder: "<folder>/<name>.DAT" found ignoring case
// (the name may already carry ".DAT"); the plain path when there is none yet.
std::string ResolveTablePath(const std::string& folder, const std::string& name);
bool TableFileExists(const std::string& folder, const std::string& name);
// The file name shown in messages ("PlanoContas.DAT").
std::string FileNameOf(const std::string& path);

// On a connection where the file is attached as `alias` ("main" for a
// connection of its own).
void WriteTableDefinition(Connection& connection, const std::string& alias, const TableSchema& schema,
                          TableVersion version, int language);
TableInfo ReadTableInfo(const Connection& connection, const std::string& alias, const std::string& displayName);
// Adds the fields and indexes of `schema` that the table lacks (existing rows
// take a new field's default), stores the descriptions, defaults and required
// flags of all fields, and sets the language and the user version; one
// transaction.
void RestructureTable(Connection& connection, const std::string& alias, const std::string& displayName,
                      const TableSchema& schema, TableVersion version, int language,
                      const ProgressFunction& progress);
std::string SqlTypeOf(FieldType type);

// SQLite's companions of a table file: the rollback journal ("-journal") and
// the write-ahead log and its index ("-wal", "-shm") that files written by
// older versions may carry. They belong to their file alone: at the next
// opening SQLite rolls a hot journal back (or replays a log) onto whatever
// file then has the name, so a file created, replaced or deleted goes with
// its companions removed. The caller holds the file exclusively (or it does
// not exist).
void RemoveTableCompanions(const std::string& path);
// The companion suffixes, for callers that place a table's files themselves.
inline constexpr const char* kTableCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Whole-file operations; the caller holds the file exclusively.
void CreateTableFile(const std::string& path, const TableSchema& schema, TableVersion version, int language);
// The engine format a file was written in ("2.0", "1.0"); raises for a file
// that is not one of our tables.
std::string ReadTableFormatVersion(const std::string& path);
void UpgradeTableFile(const std::string& path, const ProgressFunction& progress, const LogFunction& log);
void CopyTableFile(const std::string& source, const std::string& destination);
void WriteFirstFormatTableFile(const std::string& path, const TableSchema& schema, TableVersion version,
                               const std::vector<std::vector<Value>>& rows);

}  // namespace orvel::store

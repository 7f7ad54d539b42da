#pragma once
#include <sqlite3.h>

#include <string>

namespace orvel::testing {

// SQLite's own verdict on a table file, read with SQLite alone: "ok" or the
// problems it finds.
inline std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    std::string result =
        sqlite3_step(check) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
    sqlite3_finalize(check);
    sqlite3_close(db);
    return result;
}

}  // namespace orvel::testing

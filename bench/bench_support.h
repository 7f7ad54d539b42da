#pragma once
// What the benchmark programs share: one generated chart per run and a raw
// SQLite connection on it for the baselines.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "chart_generator.h"
#include "store/file_system.h"

namespace orvel::bench {

// A chart of `accounts` generated once per run in a temporary folder named
// after the program, removed at exit; with a trailing '/'.
inline const std::string& GeneratedChartFolder(const std::string& program, int accounts = 100000) {
    static std::string folder = [&] {
        std::string f = (std::filesystem::temp_directory_path() / ("orvel-" + program + "-" + std::to_string(getpid())))
                            .string();
        demo::GenerateChart(f, accounts, 7);
        std::atexit([] { std::filesystem::remove_all(folder); });
        return f + "/";
    }();
    return folder;
}

// Gives a baseline's connection the journal and syncs the store gives every
// table file, so that both commit the same way.
inline void UseStoreJournal(sqlite3* db) {
    sqlite3_exec(db, store::TableJournalPragmas().c_str(), nullptr, nullptr, nullptr);
}

// A plain SQLite connection on a table file, for the baselines.
struct RawDb {
    sqlite3* db = nullptr;
    explicit RawDb(const std::string& path, int flags = SQLITE_OPEN_READONLY) {
        sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    }
    ~RawDb() { sqlite3_close(db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        return s;
    }
};

}  // namespace orvel::bench

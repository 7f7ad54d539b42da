#include "backup/company_tables.h"

#include <algorithm>
#include <filesystem>

#include "store/sqlite.h"
#include "store/table_file.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace orvel::backup {

bool IsTableFileName(const std::string& name) {
    return name.size() > 4 && SameText(std::string_view(name).substr(name.size() - 4), ".dat");
}

std::string CompanionTableOf(const std::string& name) {
    for (const char* suffix : store::kTableCompanionSuffixes) {
        const std::string_view s(suffix);
        if (name.size() > s.size() && SameText(std::string_view(name).substr(name.size() - s.size()), s)) {
            std::string table = name.substr(0, name.size() - s.size());
            if (IsTableFileName(table)) return table;
        }
    }
    return {};
}

HeldTables HoldTables(std::vector<std::string> paths) {
    // In name order, so that a refusal names the same table every time.
    std::sort(paths.begin(), paths.end());
    HeldTables held;
    std::error_code ec;
    for (const std::string& path : paths) {
        const std::string name = fs::path(path).filename().string();
        if (IsTableFileName(name) && fs::is_regular_file(path, ec))
            held.push_back(store::FileLock::Acquire(path, store::OpenMode::Exclusive, name));
    }
    return held;
}

HeldTables HoldTablesIn(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        paths.push_back(it->path().string());
    return HoldTables(paths);
}

void SettleTable(const std::string& path) {
    try {
        store::Connection connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, fs::path(path).filename().string());
        // The first read replays or rolls back what the companions hold; the
        // checkpoint empties the log, which the close then removes.
        connection.Prepare("SELECT count(*) FROM sqlite_master").Step();
        connection.Prepare("PRAGMA wal_checkpoint(TRUNCATE)").Step();
    } catch (const std::exception&) {
        // Left as it is, companions and all.
    }
}

}  // namespace orvel::backup

#include "store/file_system.h"

#include <sys/statfs.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "store/table_file.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace orvel::store {

namespace {

std::function<bool(const std::string&)>& Probe() {
    static std::function<bool(const std::string&)> probe;
    return probe;
}

// The folder itself, or the folder of a file (which may not exist yet).
std::string FolderOf(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return path;
    const std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

constexpr std::string_view kJournalSuffix = "-journal";
constexpr std::string_view kSuperJournalMark = "-mj";

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Takes the table's write lock for a moment. SQLite first rolls back a hot
// journal of the file, and of every other file of its transaction (through
// the super-journal). False when another connection is writing the table (or
// the file cannot be opened).
bool TakeWriteLockOnce(const std::string& tablePath) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(tablePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// The journals a super-journal names (each followed by a zero byte).
std::vector<std::string> JournalsNamedIn(const fs::path& superJournal) {
    std::ifstream in(superJournal, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> journals;
    size_t start = 0;
    for (size_t end; (end = content.find('\0', start)) != std::string::npos; start = end + 1)
        if (end > start) journals.push_back(content.substr(start, end - start));
    return journals;
}

// A super-journal is created empty and filled at once, so an empty one is
// either being filled this very moment or was left by a process killed in
// between: only an old one is taken for the latter.
bool LongAgo(const fs::path& file) {
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    return !ec && fs::file_time_type::clock::now() - written > std::chrono::minutes(1);
}

}  // namespace

bool IsNetworkFileSystemType(long type) {
    switch (static_cast<unsigned long>(type) & 0xFFFFFFFFul) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2/3
        case 0x564C:      // NCP (NetWare)
        case 0x73757245:  // Coda
        case 0x5346414F:  // AFS
        case 0x6B414653:  // kAFS
        case 0x01021997:  // 9P
        case 0x00C36400:  // Ceph
        case 0x01161970:  // GFS2
        case 0x7461636F:  // OCFS2
        case 0x0BD00BD0:  // Lustre
        case 0x65735546:  // FUSE (sshfs, GlusterFS, ...)
            return true;
        default:
            return false;
    }
}

bool OnNetworkFileSystem(const std::string& path) {
    const std::string folder = FolderOf(path);
    if (Probe()) return Probe()(folder);
    struct statfs info {};
    return ::statfs(folder.c_str(), &info) == 0 && IsNetworkFileSystemType(static_cast<long>(info.f_type));
}

void SetNetworkFileSystemProbe(std::function<bool(const std::string& folder)> probe) { Probe() = std::move(probe); }

std::string TableJournalPragmas() {
    return std::string("PRAGMA journal_mode=") + kTableJournalMode + "; PRAGMA synchronous=" + kTableSynchronous + ";";
}

void UseTableJournal(Connection& connection, const std::string& alias, const std::string& tablePath) {
    const std::string schema = QuoteIdentifier(alias);
    const std::string displayName = FileNameOf(tablePath);
    connection.Prepare("PRAGMA " + schema + ".journal_mode=" + kTableJournalMode, displayName).Run();
    connection.Prepare("PRAGMA " + schema + ".synchronous=" + kTableSynchronous, displayName).Run();
}

bool KeepsTableJournal(const Connection& connection, const std::string& alias) {
    Statement mode = connection.Prepare("PRAGMA " + QuoteIdentifier(alias) + ".journal_mode");
    return mode.Step() && SameText(mode.ColumnText(0), kTableJournalMode);
}

bool IsTransactionFileName(std::string_view name) {
    // Ignoring case: a restored archive holds its names in lower case.
    const std::string_view main = kTransactionFileName;
    if (name.size() < main.size() || !SameText(name.substr(0, main.size()), main)) return false;
    const std::string_view rest = name.substr(main.size());
    return rest.empty() || SameText(rest.substr(0, kSuperJournalMark.size()), kSuperJournalMark);
}

Connection OpenFolderConnection(const std::string& folder, const std::string& nameForMessages) {
    constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0)
        return Connection(":memory:", kFlags, nameForMessages);
    const std::string path = (fs::path(folder) / kTransactionFileName).string();
    // Removing the file under another process that has it open costs that
    // process nothing: it needs only the name, to build its super-journals'.
    const bool keep = OnNetworkFileSystem(folder);
    if (!keep) ::unlink(path.c_str());  // whatever is there, SQLite must find it empty
    Connection connection(path, kFlags, nameForMessages);
    if (!keep) ::unlink(path.c_str());
    return connection;
}

void RecoverInterruptedTransactions(const std::string& folder) {
    std::error_code ec;
    std::vector<fs::path> superJournals;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsTransactionFileName(name) && name != kTransactionFileName) {
            superJournals.push_back(it->path());
        } else if (EndsWith(name, kJournalSuffix)) {
            const std::string table = it->path().string().substr(0, it->path().string().size() - kJournalSuffix.size());
            if (fs::is_regular_file(table, ec)) TakeWriteLockOnce(table);
        }
    }
    for (const fs::path& superJournal : superJournals) {
        if (!fs::exists(superJournal, ec)) continue;  // the rollbacks above have removed it
        const std::vector<std::string> journals = JournalsNamedIn(superJournal);
        if (journals.empty() && !LongAgo(superJournal)) continue;
        // A process committing with this super-journal holds the write lock
        // of every table it names until it has removed it. Journals name it
        // by its path, so journals of another folder (it was copied here)
        // never need it.
        bool inUse = false;
        for (const std::string& journal : journals) {
            if (!EndsWith(journal, kJournalSuffix)) continue;
            const fs::path table = journal.substr(0, journal.size() - kJournalSuffix.size());
            if (!fs::equivalent(table.parent_path(), folder, ec)) continue;
            if (fs::is_regular_file(table, ec) && !TakeWriteLockOnce(table.string())) inUse = true;
        }
        if (!inUse) fs::remove(superJournal, ec);
    }
}

}  // namespace orvel::store

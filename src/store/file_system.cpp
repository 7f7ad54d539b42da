#include "store/file_system.h"

#include <sys/statfs.h>

#include <filesystem>

#include "store/table_file.h"

namespace orvel::store {

namespace {

std::function<bool(const std::string&)>& Probe() {
    static std::function<bool(const std::string&)> probe;
    return probe;
}

// The folder itself, or the folder of a file (which may not exist yet).
std::string FolderOf(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return path;
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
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

const char* JournalModeFor(const std::string& tablePath) { return OnNetworkFileSystem(tablePath) ? "DELETE" : "WAL"; }

void UseTableJournal(Connection& connection, const std::string& alias, const std::string& tablePath) {
    const std::string schema = QuoteIdentifier(alias);
    const std::string displayName = FileNameOf(tablePath);
    connection.Prepare("PRAGMA " + schema + ".journal_mode=" + JournalModeFor(tablePath), displayName).Run();
    connection.Prepare("PRAGMA " + schema + ".synchronous=FULL", displayName).Run();
}

}  // namespace orvel::store

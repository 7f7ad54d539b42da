/*
 * Keeps one process-wide registry, keyed by device and inode, that maps each locked table file to
 * a single descriptor holding its flock and a count of FileLock holders. Acquire either joins an
 * existing shared entry or opens the file and takes a non-blocking flock. Any exclusive request
 * conflicts with an existing entry in the process. Each FileLock's destructor lowers the count,
 * and the last one closes the descriptor. A single mutex serializes Acquire, ReadPrefix and the
 * destructor.
 */
#include "store/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "util/errors.h"
#include "util/format.h"

namespace orvel::store {

namespace {

// One per locked file: its only descriptor, how many FileLock objects share it, and whether it was
// taken exclusively.
struct Entry {
    int fd = -1;
    int holders = 0;
    bool exclusive = false;
};

std::mutex registryMutex;
// Keyed by file identity, so different paths or links to the same file share one entry.
std::map<std::pair<unsigned long long, unsigned long long>, Entry> registry;

}  // namespace

void ThrowTableInUse(const std::string& displayName) {
    throw TableInUseError(
        Format("O arquivo \"%s\" está em uso por outro programa ou janela e não pode ser aberto agora.", displayName));
}

std::shared_ptr<FileLock> FileLock::Acquire(const std::string& path, OpenMode mode, const std::string& displayName) {
    std::lock_guard<std::mutex> guard(registryMutex);
    // Look the file up by identity without opening it: a descriptor opened
    // and closed here while SQLite holds the file would drop SQLite's locks.
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) throw Error(Format("Não foi possível abrir o arquivo \"%s\".", displayName));
    auto key = std::make_pair(static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
    auto it = registry.find(key);
    if (it != registry.end()) {
        // Inside the process, a second opening conflicts when either side is exclusive. Shared
        // with shared only adds a holder, without a new flock.
        if (mode == OpenMode::Exclusive || it->second.exclusive) ThrowTableInUse(displayName);
        ++it->second.holders;
        // Built with new because the constructor is private, which make_shared cannot reach.
        return std::shared_ptr<FileLock>(new FileLock(key.first, key.second, mode));
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error(Format("Não foi possível abrir o arquivo \"%s\".", displayName));
    // LOCK_NB fails at once instead of waiting for the other holder.
    int operation = (mode == OpenMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(fd, operation) != 0) {
        ::close(fd);
        ThrowTableInUse(displayName);
    }
    // The entry keeps the mode of its first holder, and later holders can only be shared.
    registry[key] = Entry{fd, 1, mode == OpenMode::Exclusive};
    return std::shared_ptr<FileLock>(new FileLock(key.first, key.second, mode));
}

std::string FileLock::ReadPrefix(size_t size) const {
    std::lock_guard<std::mutex> guard(registryMutex);
    auto it = registry.find(std::make_pair(device_, inode_));
    if (it == registry.end()) return {};
    std::string buffer(size, '\0');
    // pread at offset 0 leaves the descriptor's position alone. A short file gives fewer bytes,
    // and an error gives an empty string.
    ssize_t got = ::pread(it->second.fd, buffer.data(), size, 0);
    buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return buffer;
}

FileLock::~FileLock() {
    std::lock_guard<std::mutex> guard(registryMutex);
    auto it = registry.find(std::make_pair(device_, inode_));
    if (it == registry.end()) return;
    // The descriptor is closed, and the flock released, only when the last holder goes.
    if (--it->second.holders == 0) {
        ::close(it->second.fd);
        registry.erase(it);
    }
}

}  // namespace orvel::store

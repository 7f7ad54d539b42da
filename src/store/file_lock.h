#pragma once
#include <memory>
#include <string>

#include "util/errors.h"

namespace orvel::store {

enum class OpenMode { Shared, Exclusive };

// A table file another program, or another part of this one, holds in a
// way that excludes the opening asked for.
class TableInUseError : public Error {
public:
    using Error::Error;
};
// Raises it: "O arquivo "<name>" está em uso por outro programa ou janela...".
[[noreturn]] void ThrowTableInUse(const std::string& displayName);

// Shared and exclusive opening of a table file, held between processes with
// advisory locks (flock) and inside this process by a registry, so that a
// table opened exclusively by one program (or one part of this program) cannot
// be opened by another. Released when the last holder lets go.
//
// The lock descriptor is opened before SQLite opens the file and closed only
// after SQLite has let go of it: closing any descriptor of a file drops the
// process's POSIX locks on it, which SQLite relies on.
class FileLock {
public:
    static std::shared_ptr<FileLock> Acquire(const std::string& path, OpenMode mode, const std::string& displayName);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    OpenMode mode() const { return mode_; }
    // The first bytes of the file, read through the lock's own descriptor
    // (so no other descriptor is opened and closed while SQLite holds it).
    std::string ReadPrefix(size_t size) const;

private:
    FileLock(unsigned long long device, unsigned long long inode, OpenMode mode) : device_(device), inode_(inode), mode_(mode) {}
    unsigned long long device_;
    unsigned long long inode_;
    OpenMode mode_;
};

}  // namespace orvel::store

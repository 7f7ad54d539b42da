/*
 * Helpers for the backup tests. They set and read a file's modification time, list every file
 * below a folder as sorted relative paths, and record the error and disk-request events a
 * TBackupFile raises.
 */
#pragma once
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "backup/backup_file.h"
#include "common/temp_folder.h"

namespace orvel::testing {

inline void SetModificationTime(const std::filesystem::path& file, std::time_t time) {
    // Access and modification times both get the given second, with no nanoseconds.
    struct timespec times[2] = {{time, 0}, {time, 0}};
    utimensat(AT_FDCWD, file.c_str(), times, 0);
}

inline std::time_t ModificationTime(const std::filesystem::path& file) {
    struct stat st {};
    stat(file.c_str(), &st);
    return st.st_mtime;
}

// Every file below a folder, as paths relative to it, sorted.
inline std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code form turns a missing or unreadable folder into a shorter list instead of an
    // exception.
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory()) out.push_back(it->path().lexically_relative(folder).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The events a component raised, as lines ("error 4 Erro ao gravar no pacote").
struct EventLog {
    // The handlers capture this, so the log has to outlive every event the backup raises, and a
    // copy would still write into the original.
    explicit EventLog(TBackupFile& backup) {
        backup.OnError = [this](TBackupFile&, int code, const std::string& text) {
            errors.push_back("error " + std::to_string(code) + " " + text);
        };
        backup.OnNeedDisk = [this](TBackupFile&, std::uint16_t disk, bool& continueWork) {
            disks.push_back(disk);
            // Only the front of disksToRefuse is compared, so a test refuses one disk number at a
            // time.
            continueWork = disksToRefuse.empty() || disksToRefuse.front() != disk;
        };
    }
    std::vector<std::string> errors;
    std::vector<int> disks;
    std::vector<int> disksToRefuse;
};

}  // namespace orvel::testing

#include "backup/company_restore.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "backup/backup_platform.h"
#include "backup/company_tables.h"
#include "store/company_settings.h"
#include "store/file_system.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/format.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace orvel::backup {

namespace {

constexpr const char* kStagingMarker = ".restauracao-";
// The old folder renamed aside where folders can't be exchanged.
constexpr const char* kAsideSuffix = ".anterior";

// ".<name>.restauracao-": the staging folders of this company begin so.
std::string StagingPrefix(const fs::path& company) { return "." + company.filename().string() + kStagingMarker; }

// Where a file of this name goes in the company folder: over the file it
// replaces, spelt as it is, or under its usual spelling.
std::string TargetNameFor(const fs::path& companyFolder, const std::string& name) {
    const std::string usual = store::UsualCompanyFileName(name);
    std::error_code ec;
    if (fs::exists(companyFolder / usual, ec)) return usual;
    const std::string found = FindFileCaseInsensitive(companyFolder.string(), name);
    return found.empty() ? usual : fs::path(found).filename().string();
}

std::vector<std::string> EntriesIn(const fs::path& folder, bool filesOnly) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!filesOnly || it->is_regular_file(ec)) names.push_back(it->path().filename().string());
    return names;
}

void MoveInto(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    fs::rename(source, target, ec);
    if (ec)
        throw Error(Format("Não foi possível substituir o arquivo \"%s\": %s", target.filename().string(), ec.message()));
}

// Makes what was written to a file or folder durable.
void SyncPath(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A folder opened and locked (flock) for the lifetime of the object; a lock
// refused leaves it not held.
class FolderHold {
public:
    explicit FolderHold(const fs::path& folder) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderHold() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A folder beside the company folder, on its file system, held while this
// restore uses it (so no other restore takes it for a stale one) and removed
// with its contents at the end; once the folders are exchanged it holds the
// old company folder.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& companyFolder) {
        std::string pattern = (companyFolder.parent_path() / (StagingPrefix(companyFolder) + "XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw Error(Format("Não foi possível criar a pasta temporária da restauração em \"%s\".",
                               companyFolder.parent_path().string()));
        path_ = pattern;
        hold_ = std::make_unique<FolderHold>(path_);
        // It becomes the company folder: it takes that folder's permissions,
        // or a new folder's.
        struct stat company {};
        mode_t mode;
        if (::stat(companyFolder.c_str(), &company) == 0) {
            mode = company.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0777 & ~mask;
        }
        ::chmod(path_.c_str(), mode);
    }
    ~StagingFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    std::unique_ptr<FolderHold> hold_;
};

// What killed restores of this company left beside it: staging folders, and
// the old folder renamed aside, which goes back when the company folder is
// missing. A folder another restore holds is at work and stays.
void CleanUpAfterKilledRestores(const fs::path& company) {
    const std::string prefix = StagingPrefix(company);
    std::error_code ec;
    for (const std::string& name : EntriesIn(company.parent_path(), false)) {
        const fs::path folder = company.parent_path() / name;
        if (!name.starts_with(prefix) || fs::is_symlink(folder, ec) || !fs::is_directory(folder, ec)) continue;
        FolderHold hold(folder);
        if (!hold.held()) continue;
        if (name.ends_with(kAsideSuffix) && !fs::exists(company, ec)) {
            fs::rename(folder, company, ec);
            SyncPath(company.parent_path());
        } else {
            fs::remove_all(folder, ec);
        }
    }
}

// Another file or folder of the company, brought into the new folder as it
// is: files as hard links (a copy where the file system has none), folders
// with their contents, symbolic links as links.
void CarryOver(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(from, ec);
    if (fs::is_symlink(status)) {
        fs::copy_symlink(from, to, ec);
    } else if (fs::is_directory(status)) {
        fs::create_directory(to, from, ec);
        for (const std::string& name : EntriesIn(from, false)) {
            if (ec) break;
            CarryOver(from / name, to / name);
        }
        SyncPath(to);
    } else if (fs::is_regular_file(status)) {
        fs::create_hard_link(from, to, ec);
        if (ec) {
            ec.clear();
            fs::copy_file(from, to, ec);
        }
    }  // sockets, pipes and devices are no company's files
    if (ec) throw Error(Format("Não foi possível manter o arquivo \"%s\": %s", from.string(), ec.message()));
}

bool AnySameText(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& other : names)
        if (SameText(other, name)) return true;
    return false;
}

// Makes the staging folder, which holds the files just restored, the complete
// new company folder.
void PrepareNewFolder(const fs::path& staging, const fs::path& company) {
    std::error_code ec;
    std::vector<std::string> installed;  // the names the restored files take
    for (const std::string& name : EntriesIn(staging, true)) {
        if (!CompanionTableOf(name).empty()) continue;  // placed with its table, or left out
        if (store::IsTransactionFileName(name)) {
            // A super-journal names journals that are never restored.
            fs::remove(staging / name, ec);
            continue;
        }
        const std::string target = TargetNameFor(company, name);
        if (target != name) MoveInto(staging / name, staging / target);
        installed.push_back(target);
        // The log written with this very file holds its last changes.
        if (IsTableFileName(name) && fs::is_regular_file(staging / (name + "-wal"), ec) && name != target)
            MoveInto(staging / (name + "-wal"), staging / (target + "-wal"));
    }
    for (const std::string& name : EntriesIn(staging, true)) {
        const std::string table = CompanionTableOf(name);
        const bool logOfItsTable = !table.empty() && name == table + "-wal" &&
                                   std::find(installed.begin(), installed.end(), table) != installed.end();
        if (!table.empty() && !logOfItsTable) fs::remove(staging / name, ec);
    }
    for (const std::string& name : installed) SyncPath(staging / name);

    for (const std::string& name : EntriesIn(company, false)) {
        const fs::path entry = company / name;
        if (AnySameText(installed, name)) {
            if (fs::is_directory(fs::symlink_status(entry, ec)))
                throw Error(Format("Não foi possível substituir o arquivo \"%s\": há uma pasta com esse nome.", name));
            continue;  // replaced, in whatever spelling
        }
        const std::string table = CompanionTableOf(name);
        if (!table.empty() && AnySameText(installed, table)) continue;  // belongs to the file replaced
        CarryOver(entry, staging / name);
    }
    SyncPath(staging);
}

// Puts the prepared folder in the company folder's place, in one step where
// the file system can; the old folder is left at the staging path.
void PutInPlace(const fs::path& staging, const fs::path& company) {
    const fs::path parent = company.parent_path();
    std::error_code ec;
    if (!fs::exists(company, ec)) {
        MoveInto(staging, company);
        SyncPath(parent);
        return;
    }
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, company.c_str(), RENAME_EXCHANGE) == 0) {
        SyncPath(parent);
        return;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        throw Error(Format("Não foi possível substituir a pasta \"%s\": %s", company.string(), std::strerror(errno)));
    // Held, so that no other restore puts it back while it is aside.
    FolderHold hold(company);
    const fs::path aside = staging.string() + kAsideSuffix;
    MoveInto(company, aside);
    fs::rename(staging, company, ec);
    if (ec) {
        fs::rename(aside, company, ec);
        throw Error(Format("Não foi possível substituir a pasta \"%s\".", company.string()));
    }
    SyncPath(parent);
    fs::rename(aside, staging, ec);
}

// The archive's restore settings for the staged extraction, given back
// afterwards.
class StagedSettings {
public:
    StagedSettings(TBackupFile& archive, const fs::path& companyFolder)
        : archive_(archive),
          mode_(archive.RestoreMode()),
          fullPath_(archive.RestoreFullPath()),
          onRestoreFile_(archive.OnRestoreFile) {
        archive.SetRestoreMode(TBackupFile::rmAll);
        archive.SetRestoreFullPath(false);
        archive.OnRestoreFile = [this, companyFolder](TBackupFile& sender, const std::string& stagedPath,
                                                      std::int32_t date, bool& doRestore) {
            const std::string target =
                (companyFolder / TargetNameFor(companyFolder, fs::path(stagedPath).filename().string())).string();
            doRestore = TBackupFile::RestoreModeTakes(mode_, FilePackedDate(target), date);
            if (onRestoreFile_) onRestoreFile_(sender, target, date, doRestore);
        };
    }
    ~StagedSettings() {
        archive_.SetRestoreMode(mode_);
        archive_.SetRestoreFullPath(fullPath_);
        archive_.OnRestoreFile = onRestoreFile_;
    }
    StagedSettings(const StagedSettings&) = delete;
    StagedSettings& operator=(const StagedSettings&) = delete;

private:
    TBackupFile& archive_;
    TBackupFile::TRestoreMode mode_;
    bool fullPath_;
    TBackupFile::TRestoreFileEvent onRestoreFile_;
};

// The company folder as an absolute path without a trailing separator; a
// folder reached through a symbolic link is restored where it really is.
fs::path CompanyPath(const std::string& companyFolder) {
    std::error_code ec;
    fs::path company = fs::absolute(companyFolder, ec).lexically_normal();
    if (!company.has_filename()) company = company.parent_path();
    const fs::path real = fs::canonical(company, ec);
    return ec ? company : real;
}

}  // namespace

bool RestoreCompanyArchive(TBackupFile& archive, const std::string& archivePath, const std::string& companyFolder) {
    std::error_code ec;
    if (!fs::exists(archivePath, ec)) return false;
    const fs::path company = CompanyPath(companyFolder);
    fs::create_directories(company.parent_path(), ec);
    if (fs::exists(company, ec) && !fs::is_directory(company, ec))
        throw Error(Format("Não foi possível criar a pasta \"%s\".", company.string()));
    CleanUpAfterKilledRestores(company);
    // Held to the end: no other program opens the company while it is
    // restored, nor a table half-way through being replaced.
    const HeldTables held = HoldTablesIn(company.string());
    StagingFolder staging(company);
    bool restored;
    {
        StagedSettings settings(archive, company);
        restored = archive.ExtractArchive(archivePath, staging.path().string());
    }
    if (!restored) return false;
    PrepareNewFolder(staging.path(), company);
    PutInPlace(staging.path(), company);
    return true;
}

}  // namespace orvel::backup
